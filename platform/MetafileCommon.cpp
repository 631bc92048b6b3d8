#include "platform/MetafileCommon.h"

#include "platform/Fonts.h"
#include "platform/Resample.h"

#include <QBuffer>
#include <QColor>
#include <QRectF>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace plat::mf {

namespace {

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5;
// The largest picture a metafile may hand us (pixels); larger ones are refused
// rather than allocated.
constexpr std::int64_t kMaxPixels = 64ll * 1024 * 1024;

void putU16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void putU32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray infoHeader(int w, int h, int bpp, std::uint32_t colours, std::uint32_t imageSize)
{
    QByteArray b;
    putU32(b, 40);
    putU32(b, std::uint32_t(w));
    putU32(b, std::uint32_t(h));
    putU16(b, 1);
    putU16(b, std::uint16_t(bpp));
    putU32(b, BI_RGB);
    putU32(b, imageSize);
    putU32(b, 3780); // 96 per inch in pixels per metre
    putU32(b, 3780);
    putU32(b, colours);
    putU32(b, 0);
    return b;
}

void putRgbQuad(QByteArray& b, COLORREF c)
{
    c = ResolveColor(c);
    b.append(char(GetBValue(c)));
    b.append(char(GetGValue(c)));
    b.append(char(GetRValue(c)));
    b.append('\0');
}

struct HeaderInfo {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: top-down
    int bpp = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours = 0; // entries in the colour table
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool core = false;
    std::size_t infoSize = 0;
};

HeaderInfo readHeader(ByteReader& outer, const QByteArray& info)
{
    ByteReader r(info);
    HeaderInfo h;
    if (info.size() < 12)
        outer.fail(QStringLiteral("Bitmap header too short"));
    h.headerSize = r.u32();
    if (h.headerSize == 12) {
        h.core = true;
        h.width = r.u16();
        h.height = r.u16();
        r.u16();
        h.bpp = r.u16();
    } else if (h.headerSize >= 40 && h.headerSize <= 124) {
        if (std::size_t(info.size()) < h.headerSize)
            outer.fail(QStringLiteral("Bitmap header too short"));
        h.width = r.i32();
        h.height = r.i32();
        r.u16();
        h.bpp = r.u16();
        h.compression = r.u32();
        r.u32(); // image size
        r.u32();
        r.u32();
        h.colours = r.u32();
        r.u32();
        if (h.headerSize >= 52) {
            h.masks[0] = r.u32();
            h.masks[1] = r.u32();
            h.masks[2] = r.u32();
            if (h.headerSize >= 56)
                h.masks[3] = r.u32();
        }
    } else {
        outer.fail(QStringLiteral("Unknown bitmap header size %1").arg(h.headerSize));
    }
    if (h.width <= 0 || h.height == 0)
        outer.fail(QStringLiteral("Bitmap of no size"));
    if (h.width * std::abs(h.height) > kMaxPixels)
        outer.fail(QStringLiteral("Bitmap too large (%1 x %2)").arg(h.width).arg(std::abs(h.height)));
    switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    case 0:
        if (h.compression == BI_JPEG || h.compression == BI_PNG)
            break;
        [[fallthrough]];
    default: outer.fail(QStringLiteral("Unsupported bitmap depth %1").arg(h.bpp));
    }
    std::size_t tableEntries = 0;
    if (h.bpp <= 8 && h.bpp > 0)
        tableEntries = (h.colours == 0 || h.colours > (1u << h.bpp)) ? (1u << h.bpp) : h.colours;
    else if (!h.core)
        tableEntries = std::min<std::uint32_t>(h.colours, 256);
    h.colours = std::uint32_t(tableEntries);
    std::size_t masksSize = (!h.core && h.headerSize == 40 && h.compression == BI_BITFIELDS) ? 12 : 0;
    h.infoSize = h.headerSize + masksSize + tableEntries * (h.core ? 3 : 4);
    if (masksSize) {
        if (std::size_t(info.size()) < 52)
            outer.fail(QStringLiteral("Bitmap colour masks missing"));
        ByteReader m(info);
        m.seek(40);
        h.masks[0] = m.u32();
        h.masks[1] = m.u32();
        h.masks[2] = m.u32();
    }
    return h;
}

int maskShift(std::uint32_t m)
{
    if (!m)
        return 0;
    int s = 0;
    while (!(m & 1u)) {
        m >>= 1;
        ++s;
    }
    return s;
}
int maskBits(std::uint32_t m)
{
    m >>= maskShift(m);
    int n = 0;
    while (m & 1u) {
        m >>= 1;
        ++n;
    }
    return n;
}
int scaleToByte(std::uint32_t v, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return int(v >> (bits - 8)) & 0xFF;
    std::uint32_t maxv = (1u << bits) - 1;
    return int((v * 255 + maxv / 2) / maxv);
}

} // namespace

Dib EncodeMonoDib(const QImage& mono, COLORREF color0, COLORREF color1)
{
    QImage m = mono.convertToFormat(QImage::Format_Mono);
    const int w = m.width(), h = m.height();
    const int stride = ((w + 31) / 32) * 4;
    Dib d;
    d.info = infoHeader(w, h, 1, 2, std::uint32_t(stride * h));
    putRgbQuad(d.info, color0);
    putRgbQuad(d.info, color1);
    d.bits.resize(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        char* row = d.bits.data() + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            if (m.pixelIndex(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    return d;
}

Dib EncodeDib(const QImage& picture, bool premultiplied)
{
    if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB) {
        QColor c0 = picture.colorCount() > 0 ? QColor::fromRgb(picture.color(0)) : QColor(Qt::black);
        QColor c1 = picture.colorCount() > 1 ? QColor::fromRgb(picture.color(1)) : QColor(Qt::white);
        return EncodeMonoDib(picture, RGB(c0.red(), c0.green(), c0.blue()), RGB(c1.red(), c1.green(), c1.blue()));
    }
    const int w = picture.width(), h = picture.height();
    Dib d;
    if (picture.hasAlphaChannel()) {
        QImage img = picture.convertToFormat(premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        const int stride = w * 4;
        d.info = infoHeader(w, h, 32, 0, std::uint32_t(stride * h));
        d.bits.resize(qsizetype(stride) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            char* row = d.bits.data() + qsizetype(h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                row[4 * x] = char(qBlue(src[x]));
                row[4 * x + 1] = char(qGreen(src[x]));
                row[4 * x + 2] = char(qRed(src[x]));
                row[4 * x + 3] = char(qAlpha(src[x]));
            }
        }
        return d;
    }
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int stride = ((w * 3) + 3) / 4 * 4;
    d.info = infoHeader(w, h, 24, 0, std::uint32_t(stride * h));
    d.bits.resize(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        char* row = d.bits.data() + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(src[x]));
            row[3 * x + 1] = char(qGreen(src[x]));
            row[3 * x + 2] = char(qRed(src[x]));
        }
    }
    return d;
}

std::size_t DibInfoSize(ByteReader& r, const QByteArray& info)
{
    return readHeader(r, info).infoSize;
}

QSize DibSize(ByteReader& r, const QByteArray& info)
{
    const HeaderInfo h = readHeader(r, info);
    return QSize(int(h.width), int(std::abs(h.height)));
}

namespace {

std::atomic<qint64> gLargestDib{0};

void noteMade(const QImage& img)
{
    const qint64 pixels = qint64(img.width()) * img.height();
    qint64 seen = gLargestDib.load();
    while (pixels > seen && !gLargestDib.compare_exchange_weak(seen, pixels)) {
    }
}

// A DIB read row after row in the order its bits hold them: the header, the
// colour table and the colour masks, checked once; the rows are made one at
// a time, and only those asked for.
class DibRows {
public:
    DibRows(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha)
        : m_outer(outer), m_bits(bits)
    {
        h = readHeader(outer, info);
        if (std::size_t(info.size()) < h.infoSize)
            outer.fail(QStringLiteral("Bitmap colour table truncated"));
        ByteReader p(info);
        p.seek(h.headerSize + ((!h.core && h.headerSize == 40 && h.compression == BI_BITFIELDS) ? 12 : 0));
        for (std::uint32_t i = 0; i < h.colours; ++i) {
            int b = p.u8(), g = p.u8(), rr = p.u8();
            if (!h.core)
                p.u8();
            palette.push_back(qRgb(rr, g, b));
        }
        width = int(h.width);
        height = int(std::abs(h.height));
        topDown = h.height < 0;
        if (compressed() || runLength())
            return;
        stride = (std::size_t(width) * std::size_t(h.bpp) + 31) / 32 * 4;
        if (stride * std::size_t(height) > std::size_t(bits.size()))
            outer.fail(QStringLiteral("Bitmap bits truncated"));
        for (int i = 0; i < 4; ++i)
            masks[i] = h.masks[i];
        const bool bitfields = h.compression == BI_BITFIELDS;
        if (!bitfields) {
            if (h.bpp == 16) {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
                masks[3] = 0;
            } else if (h.bpp == 32) {
                masks[0] = 0x00FF0000;
                masks[1] = 0x0000FF00;
                masks[2] = 0x000000FF;
                masks[3] = useAlpha ? 0xFF000000 : 0;
            }
        } else if (!useAlpha) {
            masks[3] = 0;
        }
        for (int i = 0; i < 4; ++i) {
            shifts[i] = maskShift(masks[i]);
            nbits[i] = maskBits(masks[i]);
        }
        if (useAlpha && h.bpp == 32 && masks[3]) {
            // Picture pixels with colour above alpha are not premultiplied;
            // an all-zero alpha channel means the picture has no alpha at all.
            bool anyAlpha = false;
            for (int fr = 0; fr < height && !anyAlpha; ++fr) {
                const uchar* src = data() + stride * std::size_t(fr);
                for (int x = 0; x < width; ++x)
                    if (scaleToByte((pixel32(src, x) & masks[3]) >> shifts[3], nbits[3]) != 0) {
                        anyAlpha = true;
                        break;
                    }
            }
            if (!anyAlpha)
                masks[3] = 0;
        }
    }

    HeaderInfo h;
    std::vector<QRgb> palette;
    int width = 0, height = 0;
    bool topDown = false;

    bool compressed() const { return h.compression == BI_JPEG || h.compression == BI_PNG; }
    bool runLength() const { return h.compression == BI_RLE8 || h.compression == BI_RLE4; }
    // The picture row (top first) of a file row.
    int upright(int fileRow) const { return topDown ? fileRow : height - 1 - fileRow; }
    QRgb pal(int i) const { return (i >= 0 && std::size_t(i) < palette.size()) ? palette[std::size_t(i)] : qRgb(0, 0, 0); }

    // An embedded PNG or JPEG picture, whole: its reader has no rows to give.
    QImage embedded() const
    {
        QImage img = QImage::fromData(m_bits, h.compression == BI_PNG ? "PNG" : "JPEG");
        if (img.isNull())
            m_outer.fail(QStringLiteral("Embedded picture cannot be read"));
        return img.convertToFormat(QImage::Format_ARGB32);
    }

    // Walks the file rows 0 .. end - 1 in order. want(fileRow) says whether
    // a row's pixels are made; take(fileRow, pixels) gets every row, its
    // `width` pixels (ARGB32) when they were made, else nullptr. Pixels of
    // run-length rows that no run reaches are black.
    template <class Want, class Take>
    void walk(int end, Want want, Take take)
    {
        end = std::min(end, height);
        m_row.assign(std::size_t(std::max(width, 1)), qRgb(0, 0, 0));
        if (runLength()) {
            walkRunLength(end, want, take);
            return;
        }
        for (int fr = 0; fr < end; ++fr) {
            if (!want(fr)) {
                take(fr, static_cast<const QRgb*>(nullptr));
                continue;
            }
            convert(data() + stride * std::size_t(fr), m_row.data());
            take(fr, static_cast<const QRgb*>(m_row.data()));
        }
    }

private:
    const uchar* data() const { return reinterpret_cast<const uchar*>(m_bits.constData()); }
    static std::uint32_t pixel32(const uchar* src, int x)
    {
        return std::uint32_t(src[4 * x]) | (std::uint32_t(src[4 * x + 1]) << 8) | (std::uint32_t(src[4 * x + 2]) << 16) |
               (std::uint32_t(src[4 * x + 3]) << 24);
    }

    void convert(const uchar* src, QRgb* dst) const
    {
        const int w = width;
        for (int x = 0; x < w; ++x) {
            switch (h.bpp) {
            case 1: dst[x] = pal((src[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: dst[x] = pal((x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4)); break;
            case 8: dst[x] = pal(src[x]); break;
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 16:
            case 32: {
                std::uint32_t v = h.bpp == 16 ? std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8)) : pixel32(src, x);
                int rr = scaleToByte((v & masks[0]) >> shifts[0], nbits[0]);
                int g = scaleToByte((v & masks[1]) >> shifts[1], nbits[1]);
                int b = scaleToByte((v & masks[2]) >> shifts[2], nbits[2]);
                int a = masks[3] ? scaleToByte((v & masks[3]) >> shifts[3], nbits[3]) : 255;
                dst[x] = qRgba(rr, g, b, a);
                break;
            }
            default: break;
            }
        }
    }

    // Run-length pictures: bounded by both the data and the picture. The
    // runs of rows not asked for are read over without making a pixel.
    template <class Want, class Take>
    void walkRunLength(int end, Want want, Take take)
    {
        const bool rle4 = h.compression == BI_RLE4;
        const uchar* d = data();
        const std::size_t size = std::size_t(m_bits.size());
        const int w = width;
        QRgb* row = m_row.data();
        int fr = 0, x = 0;
        bool made = end > 0 && want(0);
        // Hands on the rows before `to` (the one being written first).
        auto finishTo = [&](int to) {
            to = std::min(to, end);
            while (fr < to) {
                take(fr, made ? static_cast<const QRgb*>(row) : nullptr);
                ++fr;
                made = fr < end && want(fr);
                if (made)
                    std::fill(row, row + w, qRgb(0, 0, 0));
            }
        };
        std::size_t p = 0;
        while (p + 1 < size && fr < end) {
            int n = d[p], c = d[p + 1];
            p += 2;
            if (n > 0) {
                if (made)
                    for (int i = 0; i < n && x + i < w; ++i)
                        row[x + i] = pal(rle4 ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
                x += n;
            } else if (c == 0) {
                x = 0;
                finishTo(fr + 1);
            } else if (c == 1) {
                break;
            } else if (c == 2) {
                if (p + 1 >= size)
                    break;
                x += d[p];
                finishTo(fr + d[p + 1]);
                p += 2;
            } else {
                std::size_t bytesUsed = rle4 ? std::size_t((c + 1) / 2) : std::size_t(c);
                if (p + bytesUsed > size)
                    m_outer.fail(QStringLiteral("Run-length bitmap truncated"));
                if (made)
                    for (int i = 0; i < c && x + i < w; ++i)
                        row[x + i] = pal(rle4 ? ((i & 1) ? (d[p + std::size_t(i / 2)] & 0x0F) : (d[p + std::size_t(i / 2)] >> 4))
                                              : d[p + std::size_t(i)]);
                x += c;
                p += (bytesUsed + 1) & ~std::size_t(1);
            }
        }
        finishTo(end);
    }

    ByteReader& m_outer;
    const QByteArray& m_bits;
    std::size_t stride = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    int shifts[4] = {0, 0, 0, 0}, nbits[4] = {0, 0, 0, 0};
    std::vector<QRgb> m_row;
};

} // namespace

QImage DecodeDib(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha, bool keepMono,
                 std::vector<COLORREF>* paletteOut, const QRect& area)
{
    DibRows dib(outer, info, bits, useAlpha);
    if (paletteOut) {
        paletteOut->clear();
        for (QRgb c : dib.palette)
            paletteOut->push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
    }
    const QRect whole(0, 0, dib.width, dib.height);
    const QRect part = area.isNull() ? whole : (area & whole);
    if (part.isEmpty())
        return QImage();
    if (dib.compressed()) {
        QImage img = dib.embedded();
        return part == whole ? img : img.copy(part);
    }
    const HeaderInfo& h = dib.h;
    if (keepMono && h.bpp == 1 && h.compression == BI_RGB && part.x() == 0) {
        const std::size_t stride = std::size_t((dib.width + 31) / 32) * 4;
        QImage img(part.width(), part.height(), QImage::Format_Mono);
        if (img.isNull())
            outer.fail(QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(part.width()).arg(part.height()));
        img.setColorCount(2);
        img.setColor(0, dib.pal(0) | 0xFF000000u);
        img.setColor(1, dib.pal(1) | 0xFF000000u);
        for (int fr = 0; fr < dib.height; ++fr) {
            const int y = dib.upright(fr) - part.y();
            if (y < 0 || y >= part.height())
                continue;
            const uchar* src = reinterpret_cast<const uchar*>(bits.constData()) + stride * std::size_t(fr);
            std::memcpy(img.scanLine(y), src, std::min<std::size_t>(stride, std::size_t(img.bytesPerLine())));
        }
        noteMade(img);
        return img;
    }
    QImage img(part.width(), part.height(), QImage::Format_ARGB32);
    if (img.isNull())
        outer.fail(QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(part.width()).arg(part.height()));
    img.fill(qRgb(0, 0, 0));
    noteMade(img);
    // Only the file rows the part holds are made; the rows before the part
    // (in the file's order) are read over, the rows after it not read.
    const int lastFileRow = dib.topDown ? part.bottom() : dib.height - 1 - part.top();
    auto inPart = [&](int fr) {
        const int y = dib.upright(fr);
        return y >= part.top() && y <= part.bottom();
    };
    dib.walk(lastFileRow + 1, inPart, [&](int fr, const QRgb* pixels) {
        if (pixels)
            std::memcpy(img.scanLine(dib.upright(fr) - part.y()), pixels + part.x(), std::size_t(part.width()) * 4);
    });
    return img;
}

QImage DecodeDibAt(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha, const QRect& src,
                   int width, int height, const QRect& part)
{
    DibRows dib(outer, info, bits, useAlpha);
    const QRect s = src & QRect(0, 0, dib.width, dib.height);
    const QRect made = part.isNull() ? QRect(0, 0, width, height) : (part & QRect(0, 0, width, height));
    if (s.isEmpty() || width <= 0 || height <= 0 || made.isEmpty())
        return QImage();
    if (qint64(made.width()) * made.height() > kMaxPixels)
        outer.fail(QStringLiteral("Bitmap drawn too large (%1 x %2)").arg(made.width()).arg(made.height()));
    if (dib.compressed()) {
        // An embedded PNG or JPEG has no rows of ours: its part at the size
        // drawn, from the picture its reader gives.
        QImage img = dib.embedded();
        noteMade(img);
        return ResamplePart(img.copy(s), width, height, made, ResampleFilter::Nearest);
    }
    // Rows stored bottom first make the picture upside down: sampled as
    // that, into the part turned upside down, and turned upright at the end.
    const bool bottomUp = !dib.topDown;
    const QRect into = bottomUp ? QRect(made.x(), height - made.y() - made.height(), made.width(), made.height()) : made;
    RowResampler sampler(s.width(), s.height(), width, height, ResampleFilter::Nearest, into);
    if (!sampler.ok())
        outer.fail(QStringLiteral("Out of memory for a bitmap drawn at %1 x %2").arg(made.width()).arg(made.height()));
    const int firstFileRow = bottomUp ? dib.height - 1 - s.bottom() : s.top();
    const int endFileRow = firstFileRow + s.height();
    auto inSource = [&](int fr) { return fr >= firstFileRow && fr < endFileRow; };
    dib.walk(
        endFileRow, [&](int fr) { return inSource(fr) && sampler.wantsNext(); },
        [&](int fr, const QRgb* pixels) {
            if (!inSource(fr))
                return;
            if (pixels)
                sampler.addRow32(pixels + s.x());
            else
                sampler.passRow();
        });
    QImage img = sampler.result();
    if (img.isNull())
        outer.fail(QStringLiteral("Bitmap rows missing"));
    noteMade(img);
    if (bottomUp)
        img = std::move(img).mirrored(false, true);
    return img;
}

qint64 TakeLargestDibForTests()
{
    return gLargestDib.exchange(0);
}

void FlattenBezier(QPointF p0, QPointF c1, QPointF c2, QPointF p3, std::vector<QPointF>& out)
{
    double len = std::hypot(c1.x() - p0.x(), c1.y() - p0.y()) + std::hypot(c2.x() - c1.x(), c2.y() - c1.y()) +
                 std::hypot(p3.x() - c2.x(), p3.y() - c2.y());
    // The length is clamped as a double: a curve far off any device has no
    // int length.
    const int n = std::isfinite(len) ? int(std::clamp(std::ceil(len / 3.0), 2.0, 200.0)) : 2;
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.emplace_back(a * p0.x() + b * c1.x() + c * c2.x() + d * p3.x(), a * p0.y() + b * c1.y() + c * c2.y() + d * p3.y());
    }
}

std::vector<QPointF> EllipsePoints(const QRectF& r, int segments)
{
    std::vector<QPointF> pts;
    QPointF c = r.center();
    double rx = r.width() / 2, ry = r.height() / 2;
    for (int i = 0; i < segments; ++i) {
        double a = 2 * M_PI * i / segments;
        pts.emplace_back(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    return pts;
}

QColor ToQColor(COLORREF c)
{
    c = ResolveColor(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

BrushKey BrushKeyOf(const Brush& brush, COLORREF textColor, COLORREF bkColor)
{
    BrushKey key{brush.kind, brush.kind == BrushKind::Pattern ? 0 : ResolveColor(brush.color),
                 brush.kind == BrushKind::Hatch ? brush.hatch : 0, nullptr, 0, 0};
    if (brush.kind == BrushKind::Pattern) {
        if (!brush.pattern || brush.pattern->isNull()) {
            key = BrushKey{BrushKind::Clear};
        } else {
            key.pattern = brush.pattern.get();
            key.fore = ResolveColor(textColor);
            key.back = ResolveColor(bkColor);
        }
    }
    return key;
}

int WrittenPenStyle(const Pen& pen)
{
    if (pen.width > 1 && pen.style >= psDash && pen.style <= psDashDotDot)
        return psSolid;
    return pen.style;
}

std::vector<Point> CornersOf(const Rect& r)
{
    return {Point{r.left, r.top}, Point{r.right, r.top}, Point{r.right, r.bottom}, Point{r.left, r.bottom}};
}

std::vector<int> CompleteAdvances(const Font& font, int dpi, const QString& text, const std::vector<int>& given)
{
    std::vector<int> dx = given;
    if (dx.size() < std::size_t(text.size())) {
        std::vector<int> adv = TextMeasurer(font, dpi).advances(text);
        for (std::size_t i = dx.size(); i < adv.size(); ++i)
            dx.push_back(adv[i]);
    }
    return dx;
}

} // namespace plat::mf
