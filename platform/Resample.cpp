#include "platform/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat {

namespace {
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
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}

double linearKernel(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Cubic B-spline: smooth, slightly soft.
double splineKernel(double x)
{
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
    if (std::fabs(x) < 1e-12)
        return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

// Lanczos with three lobes.
double lanczosKernel(double x)
{
    x = std::fabs(x);
    return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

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

struct Contribution {
    int first = 0;
    std::vector<double> weights;
    std::vector<float> fweights; // the same, for the wide first pass
};

// The weights of the source pixels for every destination pixel along one axis.
std::vector<Contribution> contributions(int srcSize, int dstSize, ResampleFilter filter)
{
    std::vector<Contribution> out(static_cast<std::size_t>(dstSize));
    const double scale = double(dstSize) / double(srcSize);
    if (filter == ResampleFilter::Nearest) {
        for (int i = 0; i < dstSize; ++i) {
            Contribution& c = out[std::size_t(i)];
            c.first = std::clamp(int(std::floor((i + 0.5) / scale)), 0, srcSize - 1);
            c.weights.assign(1, 1.0);
            c.fweights.assign(1, 1.0f);
        }
        return out;
    }
    const double widen = scale < 1.0 ? 1.0 / scale : 1.0; // reduction widens the kernel
    const double support = kernelSupport(filter) * widen;
    for (int i = 0; i < dstSize; ++i) {
        const double centre = (i + 0.5) / scale - 0.5; // in source pixel coordinates
        int lo = int(std::floor(centre - support));
        int hi = int(std::ceil(centre + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, srcSize - 1);
        Contribution& c = out[std::size_t(i)];
        c.first = lo;
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            const double w = kernelAt(filter, (s - centre) / widen);
            c.weights.push_back(w);
            sum += w;
        }
        if (!(sum > 1e-9)) {
            // Nearest pixel when the kernel misses every source pixel.
            int nearest = std::clamp(int(std::lround(centre)), 0, srcSize - 1);
            c.first = nearest;
            c.weights.assign(1, 1.0);
        } else {
            for (double& w : c.weights)
                w /= sum;
        }
        c.fweights.assign(c.weights.begin(), c.weights.end());
    }
    return out;
}

inline std::uint8_t clampByte(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return std::uint8_t(std::lround(v));
}
} // namespace

QImage Resample(const QImage& src, int width, int height, ResampleFilter filter)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return QImage();
    // 32-bit pictures are read as they are (premultiplied on the way);
    // others are converted first.
    const QImage::Format f = src.format();
    const bool direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                        f == QImage::Format_ARGB32_Premultiplied;
    const QImage in = direct ? src : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool premultiply = in.format() == QImage::Format_ARGB32;
    const int sw = in.width();
    const int sh = in.height();
    const auto cx = contributions(sw, width, filter);
    const auto cy = contributions(sh, height, filter);

    // One source pixel as premultiplied floating channels (a, r, g, b).
    const auto load = [premultiply](QRgb p, float w, float* acc) {
        const float al = float(qAlpha(p));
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
            const QRgb* row = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const Contribution& c = cx[std::size_t(x)];
                float acc[4] = {0, 0, 0, 0};
                for (std::size_t k = 0; k < c.fweights.size(); ++k)
                    load(row[c.first + int(k)], c.fweights[k], acc);
                std::copy(acc, acc + 4, &tmp[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]);
            }
        }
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
    return out.convertToFormat(QImage::Format_ARGB32);
}

} // namespace plat
