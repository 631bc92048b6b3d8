/*
 * Scales pictures one axis at a time with filter weights worked out once per axis by
 * contributions(). Resample() does a whole picture through a buffer between the two passes,
 * ResamplePart() a window of the scaled picture row by row, and RowResampler takes source rows
 * from top to bottom and keeps sums only for target rows still open. Filtered sums run on
 * premultiplied colours, so the colour of transparent pixels does not leak into their neighbours.
 * A RowResampler must be given or passed each source row in order before result() returns
 * anything, and with bands it hands finished rows on as it goes.
 */
#include "platform/Resample.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

namespace plat {

namespace {
// A raised cosine: 1 at 0, 0.5 at 0.5, 0 from 1 on. Two neighbours at distances d and 1 - d get
// weights that add up to 1.
double cosineKernel(double x)
{
    x = std::fabs(x);
    if (x >= 1.0)
        return 0.0;
    return (std::cos(x * M_PI) + 1.0) * 0.5;
}

// Mitchell-Netravali cubic with B = C = 1/3: sharp edges without ringing
// halos, support 2 source pixels.
double mitchellKernel(double x)
{
    // The two pieces meet at x = 1 with 1/18. At 0 the value is 8/9, not 1, so even a pixel hit
    // exactly is mixed with its neighbours.
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}

// A tent: a source pixel 0.25 away weighs 0.75.
double linearKernel(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Cubic B-spline: smooth, slightly soft.
double splineKernel(double x)
{
    // The pieces meet at x = 1 with 1/6, and the value at 0 is 2/3. It is never negative, so it
    // cannot overshoot.
    x = std::fabs(x);
    if (x < 1.0)
        return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

double sinc(double x)
{
    // At 0 the quotient would be 0/0; its limit is 1.
    if (std::fabs(x) < 1e-12)
        return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

// Lanczos with three lobes.
double lanczosKernel(double x)
{
    // Negative between 1 and 2, about -0.135 at 1.5, so sums can leave the range 0 to 255 and have
    // to be clamped when stored.
    x = std::fabs(x);
    return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// Has to agree with where each kernel falls to zero: a smaller value would cut off weights, a
// larger one would only add zeros. Nearest never gets this far, as contributions() handles it
// apart.
double kernelSupport(ResampleFilter f)
{
    switch (f) {
    case ResampleFilter::Mitchell:
    case ResampleFilter::Spline: return 2.0;
    case ResampleFilter::Lanczos: return 3.0;
    default: return 1.0;
    }
}

double kernelAt(ResampleFilter f, double x)
{
    switch (f) {
    case ResampleFilter::Mitchell: return mitchellKernel(x);
    case ResampleFilter::Spline: return splineKernel(x);
    case ResampleFilter::Lanczos: return lanczosKernel(x);
    case ResampleFilter::Linear: return linearKernel(x);
    default: return cosineKernel(x);
    }
}

// What one target pixel takes along one axis: weights[k] belongs to source pixel first + k, an
// unbroken run inside the source.
struct Contribution {
    int first = 0;
    std::vector<double> weights;
    std::vector<float> fweights; // the same, for the wide first pass
};

// The weights of the source pixels for the destination pixels first ..
// first + count - 1 of dstSize along one axis (all of them by default).
std::vector<Contribution> contributions(int srcSize, int dstSize, ResampleFilter filter, int first = 0,
                                        int count = -1)
{
    if (count < 0)
        count = dstSize;
    std::vector<Contribution> out(static_cast<std::size_t>(count));
    // Target pixels per source pixel, always from the full sizes, so that a part gets the same
    // weights as the whole would.
    const double scale = double(dstSize) / double(srcSize);
    // An axis kept at its own size keeps its own pixels: a picture read at
    // its own size is the picture, not the picture blurred by the filter.
    if (filter == ResampleFilter::Nearest || dstSize == srcSize) {
        for (int i = first; i < first + count; ++i) {
            Contribution& c = out[std::size_t(i - first)];
            // Picks the source pixel under the middle of the target pixel: from 4 to 2 pixels,
            // target 0 takes source 1 and target 1 takes source 3. The clamp catches rounding at
            // the far end.
            c.first = std::clamp(int(std::floor((i + 0.5) / scale)), 0, srcSize - 1);
            c.weights.assign(1, 1.0);
            c.fweights.assign(1, 1.0f);
        }
        return out;
    }
    // Halving a picture doubles the kernel's reach, so each source pixel counts somewhere instead
    // of being stepped over.
    const double widen = scale < 1.0 ? 1.0 / scale : 1.0; // reduction widens the kernel
    const double support = kernelSupport(filter) * widen;
    for (int i = first; i < first + count; ++i) {
        // Pixel centres lie at half positions, hence the two halves. From 4 to 2 pixels, target 0
        // has its centre at 0.5, midway between source pixels 0 and 1.
        const double centre = (i + 0.5) / scale - 0.5; // in source pixel coordinates
        int lo = int(std::floor(centre - support));
        int hi = int(std::ceil(centre + support));
        // Pixels beyond the border are left out, not repeated; the division by the sum below makes
        // up for their missing weight.
        lo = std::max(lo, 0);
        hi = std::min(hi, srcSize - 1);
        Contribution& c = out[std::size_t(i - first)];
        c.first = lo;
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            // Zero weights are kept as well, since the position in the list gives the source
            // pixel. With Linear from 4 to 2, target 0 gets 0.75, 0.75, 0.25, 0, divided by 1.75
            // below.
            const double w = kernelAt(filter, (s - centre) / widen);
            c.weights.push_back(w);
            sum += w;
        }
        // Written as a negation so that a sum that is not a number also ends here.
        if (!(sum > 1e-9)) {
            // Nearest pixel when the kernel misses every source pixel.
            int nearest = std::clamp(int(std::lround(centre)), 0, srcSize - 1);
            c.first = nearest;
            c.weights.assign(1, 1.0);
        } else {
            // With weights adding up to 1 an even colour keeps its value, also at the border.
            for (double& w : c.weights)
                w /= sum;
        }
        // Copied after the division, so both lists hold the same normalised weights.
        c.fweights.assign(c.weights.begin(), c.weights.end());
    }
    return out;
}

// Rounds to the nearest value rather than cutting off, which would darken the picture slightly.
inline std::uint8_t clampByte(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return std::uint8_t(std::lround(v));
}
// 32-bit pictures are read as they are (premultiplied on the way); others
// are converted first.
QImage Readable32(const QImage& src)
{
    // Callers test the result for Format_ARGB32, the one of the three whose colours still have to
    // be multiplied by alpha.
    const QImage::Format f = src.format();
    const bool direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                        f == QImage::Format_ARGB32_Premultiplied;
    return direct ? src : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

// Returns Format_ARGB32, or a null image for a null source, a size of zero or below, or when the
// target cannot be allocated.
QImage Resample(const QImage& src, int width, int height, ResampleFilter filter)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return QImage();
    const QImage in = Readable32(src);
    const bool premultiply = in.format() == QImage::Format_ARGB32;
    const int sw = in.width();
    const int sh = in.height();
    const auto cx = contributions(sw, width, filter);
    const auto cy = contributions(sh, height, filter);

    // One source pixel as premultiplied floating channels (a, r, g, b).
    const auto load = [premultiply](QRgb p, float w, float* acc) {
        const float al = float(qAlpha(p));
        // At weight 0.5, a pixel of alpha 128 and red 200 adds 64 to alpha and about 50.2 to red.
        // Colours already premultiplied, or opaque, take the weight alone.
        const float wa = premultiply ? w * al * (1.0f / 255.0f) : w;
        acc[0] += w * al;
        acc[1] += wa * float(qRed(p));
        acc[2] += wa * float(qGreen(p));
        acc[3] += wa * float(qBlue(p));
    };
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const auto store = [](const double* v, QRgb& px) {
        // A premultiplied colour may not exceed its alpha. Rounding and negative weights can push
        // it above, so each colour is held to A.
        const std::uint8_t A = clampByte(v[0]);
        px = qRgba(std::min(clampByte(v[1]), A), std::min(clampByte(v[2]), A), std::min(clampByte(v[3]), A), A);
    };

    // The two passes go through a floating buffer of 16 bytes a pixel. The
    // pass that shrinks the picture more goes first, so that the buffer is
    // the smaller of source height x target width and target height x
    // source width: never more than half the source and target together
    // (a tall strip put into a box is first shortened, not widened).
    if (qint64(sh) * width <= qint64(height) * sw) {
        // Across, then down.
        std::vector<float> tmp(std::size_t(sh) * std::size_t(width) * 4);
        for (int y = 0; y < sh; ++y) {
            // constScanLine reads in place; scanLine on a shared image would copy the whole
            // picture first.
            const QRgb* row = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const Contribution& c = cx[std::size_t(x)];
                float acc[4] = {0, 0, 0, 0};
                for (std::size_t k = 0; k < c.fweights.size(); ++k)
                    load(row[c.first + int(k)], c.fweights[k], acc);
                // The buffer holds four floats a pixel, row after row at the target width; the
                // second pass finds its pixels by the same formula.
                std::copy(acc, acc + 4, &tmp[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]);
            }
        }
        // The second pass runs down the buffer: source rows are now the ones weighted, each
        // already at the target width.
        for (int y = 0; y < height; ++y) {
            const Contribution& c = cy[std::size_t(y)];
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x) {
                double v[4] = {0, 0, 0, 0};
                for (std::size_t k = 0; k < c.weights.size(); ++k) {
                    const float* t = &tmp[(std::size_t(c.first + int(k)) * std::size_t(width) + std::size_t(x)) * 4];
                    for (int ch = 0; ch < 4; ++ch)
                        v[ch] += c.weights[k] * t[ch];
                }
                store(v, row[x]);
            }
        }
    } else {
        // Down, then across.
        std::vector<float> tmp(std::size_t(height) * std::size_t(sw) * 4);
        for (int y = 0; y < height; ++y) {
            const Contribution& c = cy[std::size_t(y)];
            float* t = &tmp[std::size_t(y) * std::size_t(sw) * 4];
            // Adds one whole source row after another instead of going down each column, so memory
            // is read along the rows. The buffer starts at zero and takes the sums directly.
            for (std::size_t k = 0; k < c.fweights.size(); ++k) {
                const QRgb* row = reinterpret_cast<const QRgb*>(in.constScanLine(c.first + int(k)));
                const float w = c.fweights[k];
                for (int x = 0; x < sw; ++x)
                    load(row[x], w, t + std::size_t(x) * 4);
            }
        }
        for (int y = 0; y < height; ++y) {
            const float* t = &tmp[std::size_t(y) * std::size_t(sw) * 4];
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The buffer is already at the target height here, so just the columns are left to
                // weigh.
                const Contribution& c = cx[std::size_t(x)];
                double v[4] = {0, 0, 0, 0};
                for (std::size_t k = 0; k < c.weights.size(); ++k) {
                    const float* p = t + std::size_t(c.first + int(k)) * 4;
                    for (int ch = 0; ch < 4; ++ch)
                        v[ch] += c.weights[k] * p[ch];
                }
                store(v, row[x]);
            }
        }
    }
    // Conversion divides the colours by alpha again; callers get straight, not premultiplied,
    // colours.
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Gives the pixels of a window in the picture scaled to fullWidth by fullHeight. A pixel's weights
// depend on its place in the full picture, not on the window, so neighbouring parts meet without a
// seam.
QImage ResamplePart(const QImage& src, int fullWidth, int fullHeight, const QRect& part, ResampleFilter filter)
{
    // The part is cut to the full picture, so the result can be smaller than asked for, and null
    // when nothing is left.
    const QRect want = part & QRect(0, 0, std::max(fullWidth, 0), std::max(fullHeight, 0));
    if (src.isNull() || want.isEmpty())
        return QImage();
    const QImage in = Readable32(src);
    const bool premultiply = in.format() == QImage::Format_ARGB32;
    const auto cx = contributions(in.width(), fullWidth, filter, want.x(), want.width());
    const auto cy = contributions(in.height(), fullHeight, filter, want.y(), want.height());
    // The source columns the part reaches.
    int x0 = in.width(), x1 = -1;
    // Finds the lowest and highest source column in use; the row buffer covers these and no more.
    for (const Contribution& c : cx) {
        x0 = std::min(x0, c.first);
        x1 = std::max(x1, c.first + int(c.weights.size()) - 1);
    }
    const int span = x1 - x0 + 1;
    QImage out(want.width(), want.height(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || span <= 0)
        return QImage();
    // One row at a time: down through the source rows of a target row (only
    // the columns the part reaches), then across. Nothing is kept but that
    // row.
    std::vector<double> row(std::size_t(span) * 4);
    for (int y = 0; y < want.height(); ++y) {
        // The row gathers sums, so the last target row's values have to go first.
        std::fill(row.begin(), row.end(), 0.0);
        const Contribution& c = cy[std::size_t(y)];
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            // Moved on by x0, so that s[0] and the first four values of the row both stand for
            // source column x0.
            const QRgb* s = reinterpret_cast<const QRgb*>(in.constScanLine(c.first + int(k))) + x0;
            const double w = c.weights[k];
            for (int x = 0; x < span; ++x) {
                const QRgb p = s[x];
                const double al = qAlpha(p);
                const double wa = premultiply ? w * al / 255.0 : w;
                double* acc = &row[std::size_t(x) * 4];
                acc[0] += w * al;
                acc[1] += wa * qRed(p);
                acc[2] += wa * qGreen(p);
                acc[3] += wa * qBlue(p);
            }
        }
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < want.width(); ++x) {
            const Contribution& h = cx[std::size_t(x)];
            double v[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < h.weights.size(); ++k) {
                // h.first counts from the picture's left edge, the buffer from x0.
                const double* p = &row[std::size_t(h.first - x0 + int(k)) * 4];
                for (int ch = 0; ch < 4; ++ch)
                    v[ch] += h.weights[k] * p[ch];
            }
            const std::uint8_t A = clampByte(v[0]);
            o[x] = qRgba(std::min(clampByte(v[1]), A), std::min(clampByte(v[2]), A), std::min(clampByte(v[3]), A), A);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Sets up weights and buffers for rows that arrive later. When it returns early m_out stays null,
// and then rows are ignored and result() is null. The bands object is kept by pointer and has to
// outlive this one; its two callbacks are used independently of each other.
RowResampler::RowResampler(int srcWidth, int srcHeight, int width, int height, ResampleFilter filter,
                           const QRect& part, const RowBands* bands)
    : m_srcWidth(srcWidth), m_srcHeight(srcHeight), m_bands(bands && bands->rows > 0 && bands->take ? bands : nullptr),
      m_asked(bands && bands->between ? bands : nullptr)
{
    if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
        return;
    const QRect whole(0, 0, width, height);
    // A null part stands for the whole target; one that misses the target altogether leaves the
    // object idle.
    const QRect want = part.isNull() ? whole : (part & whole);
    if (want.isEmpty())
        return;
    m_width = want.width();
    m_height = want.height();
    m_partX = want.x();
    m_partY = want.y();
    // With bands the picture holds only one band at a time: a target of 1000 rows and bands of 64
    // needs 64 rows.
    const int held = m_bands ? std::min(m_height, m_bands->rows) : m_height;
    if (srcWidth == width && srcHeight == height) {
        // At its own size the picture is its own pixels, not filtered.
        m_own = true;
        // As wide as the source, not the part: addRow converts the full row here and addOwnRow
        // cuts the part out.
        m_ownRow.resize(std::size_t(srcWidth));
        m_out = QImage(m_width, held, QImage::Format_ARGB32);
        return;
    }
    const auto cx = contributions(srcWidth, width, filter, want.x(), want.width());
    const auto cy = contributions(srcHeight, height, filter, want.y(), want.height());
    m_colFirst.reserve(cx.size());
    m_srcX0 = srcWidth;
    // Splits the column weights into two lists and finds the source columns the target reaches,
    // which sets the width of m_row.
    for (const Contribution& c : cx) {
        m_colFirst.push_back(c.first);
        m_colWeights.push_back(c.weights);
        m_srcX0 = std::min(m_srcX0, c.first);
        m_srcX1 = std::max(m_srcX1, c.first + int(c.weights.size()) - 1);
    }
    for (const Contribution& c : cy) {
        m_firstSource.push_back(c.first);
        m_rowWeights.push_back(c.weights);
    }
    // One source row across what the target reaches, as doubles: held to
    // 16M pixels (a picture wider than that is no row to hold).
    const qint64 span = qint64(m_srcX1) - m_srcX0 + 1;
    // Leaves before m_out is made, so that a row too wide to hold makes the object idle.
    if (span <= 0 || span > (qint64(1) << 24))
        return;
    m_row.assign(std::size_t(span) * 4, 0.0);
    m_line.assign(std::size_t(want.width()) * 4, 0.0);
    // One list of sums for each target row, empty until its first source row comes; memory follows
    // the rows open at one time, not the target height.
    m_open.resize(std::size_t(want.height()));
    m_out = QImage(want.width(), held, QImage::Format_ARGB32_Premultiplied);
    m_nearest = filter == ResampleFilter::Nearest;
}

RowResampler::~RowResampler() = default;

// Tells whether an open target row draws on source row s. The loop may stop at the first target
// row that starts below s, because the start rows never decrease. A target row starting at 3 with
// four weights reaches rows 3 to 6.
bool RowResampler::wanted(int s) const
{
    for (int y = m_firstOpen; y < m_height && m_firstSource[std::size_t(y)] <= s; ++y)
        if (s - m_firstSource[std::size_t(y)] < int(m_rowWeights[std::size_t(y)].size()))
            return true;
    return false;
}

// Lets the caller ask before preparing a row: on false the row's pixels are not needed, and
// passRow() can take its place.
bool RowResampler::wantsNext() const
{
    if (m_skip > 0 || m_out.isNull() || m_next >= m_srcHeight)
        return false;
    if (m_own)
        return m_next - m_partY >= 0 && m_next - m_partY < m_height;
    return wanted(m_next);
}

// Counts a source row without its pixels. It cannot simply be left out: later rows would land one
// place too early, and target rows ending here would not be written.
void RowResampler::passRow()
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_out.isNull() || m_next >= m_srcHeight)
        return;
    if (m_own)
        ++m_next;
    else if (m_nearest)
        addNearestRow(nullptr);
    else
        addLoaded(false);
}

void RowResampler::addRow(const unsigned char* samples, int channels)
{
    // Rows to be skipped are counted off before anything else and do not move m_next, so they take
    // no part in the source numbering.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_out.isNull() || m_next >= m_srcHeight)
        return;
    if (m_asked)
        m_asked->between();
    if (m_own) {
        QRgb* o = m_ownRow.data();
        // One channel is grey, two are grey and alpha, three are colour, and any other count is
        // read as colour with alpha.
        for (int x = 0; x < m_srcWidth; ++x, samples += channels) {
            switch (channels) {
            case 1: o[x] = qRgb(samples[0], samples[0], samples[0]); break;
            case 2: o[x] = qRgba(samples[0], samples[0], samples[0], samples[1]); break;
            case 3: o[x] = qRgb(samples[0], samples[1], samples[2]); break;
            default: o[x] = qRgba(samples[0], samples[1], samples[2], samples[3]); break;
            }
        }
        addOwnRow(o);
        return;
    }
    // An unused row skips the conversion but still goes through addLoaded(), which keeps the count
    // and closes rows.
    if (!wanted(m_next)) {
        addLoaded(false);
        return;
    }
    // Starts at the first source column in use, which is element 0 of m_row.
    samples += std::size_t(m_srcX0) * std::size_t(channels);
    double* r = m_row.data();
    for (int x = m_srcX0; x <= m_srcX1; ++x, r += 4, samples += channels) {
        double a = 255, red, green, blue;
        switch (channels) {
        case 1: red = green = blue = samples[0]; break;
        case 2: red = green = blue = samples[0]; a = samples[1]; break;
        case 3: red = samples[0]; green = samples[1]; blue = samples[2]; break;
        default: red = samples[0]; green = samples[1]; blue = samples[2]; a = samples[3]; break;
        }
        // Premultiplied here, once for each source pixel, so the sums in addLoaded() need only the
        // weights.
        const double f = a / 255.0;
        r[0] = a;
        r[1] = red * f;
        r[2] = green * f;
        r[3] = blue * f;
    }
    addLoaded(true);
}

// The same as addRow() for pixels in QRgb form with straight colours. Nearest has a shorter way
// here, as no sums are needed.
void RowResampler::addRow32(const QRgb* pixels)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_out.isNull() || m_next >= m_srcHeight)
        return;
    if (m_asked)
        m_asked->between();
    if (m_own) {
        addOwnRow(pixels);
        return;
    }
    if (m_nearest) {
        addNearestRow(pixels);
        return;
    }
    if (!wanted(m_next)) {
        addLoaded(false);
        return;
    }
    // Takes a column number of the source, so the two loops below can load either chosen columns
    // or the full run.
    auto load = [&](int x) {
        double* r = &m_row[std::size_t(x - m_srcX0) * 4];
        const QRgb p = pixels[x];
        const double a = qAlpha(p), f = a / 255.0;
        r[0] = a;
        r[1] = qRed(p) * f;
        r[2] = qGreen(p) * f;
        r[3] = qBlue(p) * f;
    };
    // A target far narrower than the columns it reaches, one source pixel a
    // column (the nearest pixel), reads those columns only.
    bool single = 2 * qint64(m_width) < qint64(m_srcX1) - m_srcX0 + 1;
    // Holds only if each target column has exactly one weight; a single column with more would
    // read pixels that were not loaded.
    for (std::size_t i = 0; single && i < m_colWeights.size(); ++i)
        single = m_colWeights[i].size() == 1;
    // Columns not loaded keep values of earlier rows in m_row. No target column reads them, since
    // each reads just its own m_colFirst entry.
    if (single) {
        for (int x : m_colFirst)
            load(x);
    } else {
        for (int x = m_srcX0; x <= m_srcX1; ++x)
            load(x);
    }
    addLoaded(true);
}

// The source row counts even when it lies outside the part. With a part starting at row 10, source
// row 12 becomes target row 2.
void RowResampler::addOwnRow(const QRgb* pixels)
{
    const int y = m_next++ - m_partY;
    if (y < 0 || y >= m_height)
        return;
    std::copy(pixels + m_partX, pixels + m_partX + m_width, targetRow(y));
    m_firstOpen = y + 1;
    passBand();
}

// Null pixels stand for a passed row: target rows that would take it become fully transparent.
void RowResampler::addNearestRow(const QRgb* pixels)
{
    // The same pixels the weighted sums give with one weight of 1: the
    // colours premultiplied and rounded, an opaque pixel as it is.
    const int s = m_next++;
    // One source row can fill several target rows: from 2 to 4 rows the start rows are 0, 0, 1, 1,
    // so each source row is written twice.
    while (m_firstOpen < m_height && m_firstSource[std::size_t(m_firstOpen)] <= s) {
        QRgb* o = targetRow(m_firstOpen);
        if (pixels && m_firstSource[std::size_t(m_firstOpen)] == s) {
            for (int x = 0; x < m_width; ++x) {
                const QRgb p = pixels[m_colFirst[std::size_t(x)]];
                const int a = qAlpha(p);
                if (a == 255) {
                    o[x] = p;
                } else {
                    const double f = a / 255.0;
                    const std::uint8_t A = clampByte(double(a));
                    o[x] = qRgba(std::min(clampByte(qRed(p) * f), A), std::min(clampByte(qGreen(p) * f), A),
                                 std::min(clampByte(qBlue(p) * f), A), A);
                }
            }
        } else {
            std::fill(o, o + m_width, QRgb(0));
        }
        ++m_firstOpen;
        passBand();
    }
}

// Moves one source row on. With used set, m_row must hold that row premultiplied; without it
// nothing is added, but target rows that end here are still closed.
void RowResampler::addLoaded(bool used)
{
    const int s = m_next++;
    const int width = m_width, height = m_height;
    if (used) {
        // Across first: the source row at the target's width.
        for (int x = 0; x < width; ++x) {
            double v[4] = {0, 0, 0, 0};
            const std::vector<double>& w = m_colWeights[std::size_t(x)];
            const double* p = &m_row[std::size_t(m_colFirst[std::size_t(x)] - m_srcX0) * 4];
            for (std::size_t k = 0; k < w.size(); ++k, p += 4)
                for (int ch = 0; ch < 4; ++ch)
                    v[ch] += w[k] * p[ch];
            std::copy(v, v + 4, &m_line[std::size_t(x) * 4]);
        }
        // Then into every target row whose reach holds this source row.
        for (int y = m_firstOpen; y < height && m_firstSource[std::size_t(y)] <= s; ++y) {
            const std::vector<double>& w = m_rowWeights[std::size_t(y)];
            // The place of this source row in the target row's weights: a row starting at 3 uses
            // weight 2 for source row 5.
            const int k = s - m_firstSource[std::size_t(y)];
            // Goes on instead of stopping, since a later target row can still reach this source
            // row.
            if (k >= int(w.size()))
                continue;
            std::vector<double>& sum = m_open[std::size_t(y)];
            if (sum.empty())
                sum.assign(std::size_t(width) * 4, 0.0);
            const double wk = w[std::size_t(k)];
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += wk * m_line[i];
        }
    }
    // A row whose last source row this is is written and let go.
    while (m_firstOpen < height &&
           m_firstSource[std::size_t(m_firstOpen)] + int(m_rowWeights[std::size_t(m_firstOpen)].size()) - 1 <= s) {
        // Rows close strictly from the top. One starting at 3 with four weights is complete once
        // source row 6 has been counted.
        std::vector<double>& sum = m_open[std::size_t(m_firstOpen)];
        QRgb* o = targetRow(m_firstOpen);
        for (int x = 0; x < width; ++x) {
            // No sums means that no source row reached this target row with pixels; it is written
            // as transparent.
            const double* v = sum.empty() ? nullptr : &sum[std::size_t(x) * 4];
            const std::uint8_t A = v ? clampByte(v[0]) : 0;
            o[x] = v ? qRgba(std::min(clampByte(v[1]), A), std::min(clampByte(v[2]), A), std::min(clampByte(v[3]), A), A)
                     : 0;
        }
        // Swapping with an empty vector frees the memory; clear() would keep it for each finished
        // row.
        std::vector<double>().swap(sum);
        ++m_firstOpen;
        // Called after m_firstOpen has moved on, because passBand() counts finished rows up to it.
        passBand();
    }
}

// Hands the held rows over once the band is full or the target is complete. A target of 150 rows
// in bands of 64 gives bands of 64, 64 and 22 rows, starting at 0, 64 and 128.
void RowResampler::passBand()
{
    if (!m_bands)
        return;
    const int rows = m_firstOpen - m_bandFirst;
    if (rows <= 0 || (rows < m_out.height() && m_firstOpen < m_height))
        return;
    // The rows held, seen in place: nothing is copied for the taker.
    const QImage band(m_out.constBits(), m_width, rows, m_out.bytesPerLine(), m_out.format());
    // The last row is copied while it is still in the buffer, since result() has nothing else to
    // return when bands are used.
    if (m_firstOpen == m_height)
        m_lastRow = band.copy(0, rows - 1, m_width, 1).convertToFormat(QImage::Format_ARGB32);
    // The band is a view of m_out, whose memory the next band uses again. A taker that wants to
    // keep the rows has to copy them during the call.
    m_bands->take(band, m_bandFirst);
    m_bandFirst = m_firstOpen;
}

// Null until each source row has been given or passed. The picture is moved out, so a second call
// returns null; with bands only the last target row comes back.
QImage RowResampler::result(bool opaque)
{
    if (m_out.isNull() || m_next < m_srcHeight)
        return QImage();
    if (m_bands)
        return std::exchange(m_lastRow, QImage());
    if (opaque) {
        QImage out = std::exchange(m_out, QImage());
        // Only renames the format and converts no pixel. This fits a picture whose alpha is 255
        // throughout, where premultiplied and straight colours are equal.
        out.reinterpretAsFormat(QImage::Format_RGB32);
        return out;
    }
    return std::exchange(m_out, QImage()).convertToFormat(QImage::Format_ARGB32);
}

} // namespace plat
