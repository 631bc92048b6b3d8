#include "platform/MetafileCommon.h"

#include "platform/DibRows.h"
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
    putU32(b, kDibRgb);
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

// A bitmap record's header, refused through the record's reader.
DibHeader readHeader(ByteReader& outer, const QByteArray& info)
{
    return ReadDibHeader(info, kMaxPixels, [&outer](const QString& why) { outer.fail(why); });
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
    const DibHeader h = readHeader(r, info);
    return QSize(int(h.width), int(h.rows()));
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

// The one reader of bitmaps, its refusals through the record's reader: the
// colours as a device draws them, alpha only where the record asks for it.
class RecordDib : public DibRows {
public:
    RecordDib(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha)
        : DibRows(info, bits, DibRules{useAlpha ? DibAlpha::FourthByte : DibAlpha::None, false, kMaxPixels},
                  [&outer](const QString& why) { outer.fail(why); }),
          m_outer(outer), m_bits(bits)
    {
        if (header().infoSize > std::size_t(info.size()))
            outer.fail(QStringLiteral("The bitmap's colour table is cut short"));
    }

    // An embedded PNG or JPEG picture, whole: its reader has no rows to give.
    QImage embedded() const
    {
        QImage img = QImage::fromData(m_bits, header().compression == kDibPng ? "PNG" : "JPEG");
        if (img.isNull())
            m_outer.fail(QStringLiteral("Embedded picture cannot be read"));
        return img.convertToFormat(QImage::Format_ARGB32);
    }

private:
    ByteReader& m_outer;
    const QByteArray& m_bits;
};

// A part of a bitmap (within it, not empty) at its own size: only the file
// rows the part holds are made; the rows before the part (in the file's
// order) are read over, the rows after it not read.
QImage OwnSizePart(ByteReader& outer, DibRows& dib, const QRect& part)
{
    QImage img(part.width(), part.height(), QImage::Format_ARGB32);
    if (img.isNull())
        outer.fail(QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(part.width()).arg(part.height()));
    noteMade(img);
    const int firstFileRow = dib.topDown() ? part.top() : dib.height() - 1 - part.bottom();
    for (int fr = 0; fr < firstFileRow + part.height(); ++fr) {
        const QRgb* pixels = dib.next(fr >= firstFileRow);
        if (pixels)
            std::memcpy(img.scanLine(dib.upright(fr) - part.y()), pixels + part.x(), std::size_t(part.width()) * 4);
    }
    return img;
}

// The rows of the source rectangle `s` fed to a resampler in the file's
// order, the rows before them read over, a row the resampler does not want
// passed without being made; until the rows end or `going` turns false.
void FeedRows(DibRows& dib, RowResampler& sampler, const QRect& s, const bool& going = true)
{
    const int firstFileRow = dib.topDown() ? s.top() : dib.height() - 1 - s.bottom();
    for (int fr = 0; fr < firstFileRow + s.height() && going; ++fr) {
        const bool wanted = fr >= firstFileRow && sampler.wantsNext();
        const QRgb* pixels = dib.next(wanted);
        if (fr < firstFileRow)
            continue;
        if (pixels)
            sampler.addRow32(pixels + s.x());
        else
            sampler.passRow();
    }
}

} // namespace

QImage DecodeDib(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha, bool keepMono,
                 std::vector<COLORREF>* paletteOut, const QRect& area)
{
    RecordDib dib(outer, info, bits, useAlpha);
    if (paletteOut) {
        paletteOut->clear();
        for (QRgb c : dib.palette())
            paletteOut->push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
    }
    const QRect whole(0, 0, dib.width(), dib.height());
    const QRect part = area.isNull() ? whole : (area & whole);
    if (part.isEmpty())
        return QImage();
    const DibHeader& h = dib.header();
    if (h.embedded()) {
        QImage img = dib.embedded();
        return part == whole ? img : img.copy(part);
    }
    if (keepMono && h.bpp == 1 && h.compression == kDibRgb && part.x() == 0) {
        QImage img(part.width(), part.height(), QImage::Format_Mono);
        if (img.isNull())
            outer.fail(QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(part.width()).arg(part.height()));
        img.setColorCount(2);
        img.setColor(0, dib.colour(0) | 0xFF000000u);
        img.setColor(1, dib.colour(1) | 0xFF000000u);
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(img.scanLine(y), dib.rawRow(dib.fileRow(part.y() + y)),
                        std::min<std::size_t>(dib.stride(), std::size_t(img.bytesPerLine())));
        noteMade(img);
        return img;
    }
    return OwnSizePart(outer, dib, part);
}

void DecodeDibBands(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha, const QRect& src,
                    int width, int height, const QRect& part, int bandRows,
                    const std::function<bool(QImage& band, int top)>& take)
{
    RecordDib dib(outer, info, bits, useAlpha);
    const QRect s = src & QRect(0, 0, dib.width(), dib.height());
    const QRect made = part.isNull() ? QRect(0, 0, width, height) : (part & QRect(0, 0, width, height));
    if (s.isEmpty() || width <= 0 || height <= 0 || made.isEmpty() || bandRows <= 0)
        return;
    const int rows = std::min(bandRows, made.height());
    if (dib.header().embedded()) {
        // An embedded PNG or JPEG has no rows of ours: its reader gives the
        // picture whole, and the part drawn is handed on in bands from it.
        QImage img = dib.embedded();
        noteMade(img);
        QImage at = ResamplePart(img.copy(s), width, height, made, ResampleFilter::Nearest);
        img = QImage();
        for (int top = 0; top < at.height(); top += rows) {
            QImage band = at.copy(0, top, at.width(), std::min(rows, at.height() - top));
            if (!take(band, top))
                return;
        }
        return;
    }
    const bool up = !dib.topDown();
    if (width == s.width() && height == s.height()) {
        // At its own size: the part's rows as the bitmap holds them. The
        // bands follow the file's order: from the part's top down, or from
        // its bottom up for rows stored bottom first.
        const QRect area = made.translated(s.topLeft());
        QImage band(area.width(), rows, useAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (band.isNull())
            outer.fail(QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(area.width()).arg(rows));
        noteMade(band);
        const int firstFileRow = up ? dib.height() - 1 - area.bottom() : area.top();
        int bandStart = 0, filled = 0; // the band's first row in file order, rows filled
        for (int fr = 0; fr < firstFileRow + area.height(); ++fr) {
            const QRgb* pixels = dib.next(fr >= firstFileRow);
            if (!pixels)
                continue;
            const int n = fr - firstFileRow - bandStart; // the row's place in the band, in file order
            const int bandHeight = std::min(rows, area.height() - bandStart);
            std::memcpy(band.scanLine(up ? bandHeight - 1 - n : n), pixels + area.x(), std::size_t(area.width()) * 4);
            if (++filled < bandHeight)
                continue;
            // The band is whole: handed on with its top row's place in the part.
            QImage given = bandHeight == band.height() ? band : band.copy(0, 0, area.width(), bandHeight);
            const int top = up ? area.height() - bandStart - bandHeight : bandStart;
            if (!take(given, top))
                return;
            bandStart += bandHeight;
            filled = 0;
        }
        return;
    }
    // At another size: resampled as DecodeDibAt resamples, the target handed
    // on a band at a time as its rows are made. Rows stored bottom first
    // make the target upside down: each band is turned upright and handed
    // on at its place from the part's top.
    const QRect into = up ? QRect(made.x(), height - made.y() - made.height(), made.width(), made.height()) : made;
    bool going = true;
    RowBands bands;
    bands.rows = rows;
    bands.take = [&](const QImage& held, int firstRow) {
        if (!going)
            return;
        QImage band = up ? held.mirrored(false, true) : held.copy();
        if (band.format() != QImage::Format_ARGB32)
            band = std::move(band).convertToFormat(QImage::Format_ARGB32);
        if (!useAlpha)
            band.reinterpretAsFormat(QImage::Format_RGB32);
        noteMade(band);
        going = take(band, up ? made.height() - firstRow - band.height() : firstRow);
    };
    RowResampler sampler(s.width(), s.height(), width, height, ResampleFilter::Nearest, into, &bands);
    if (!sampler.ok())
        outer.fail(QStringLiteral("Out of memory for a bitmap drawn at %1 x %2").arg(made.width()).arg(rows));
    FeedRows(dib, sampler, s, going);
}

QImage DecodeDibAt(ByteReader& outer, const QByteArray& info, const QByteArray& bits, bool useAlpha, const QRect& src,
                   int width, int height, const QRect& part)
{
    RecordDib dib(outer, info, bits, useAlpha);
    const QRect s = src & QRect(0, 0, dib.width(), dib.height());
    const QRect made = part.isNull() ? QRect(0, 0, width, height) : (part & QRect(0, 0, width, height));
    if (s.isEmpty() || width <= 0 || height <= 0 || made.isEmpty())
        return QImage();
    if (qint64(made.width()) * made.height() > kMaxPixels)
        outer.fail(QStringLiteral("Bitmap drawn too large (%1 x %2)").arg(made.width()).arg(made.height()));
    if (dib.header().embedded()) {
        // An embedded PNG or JPEG has no rows of ours: its part at the size
        // drawn, from the picture its reader gives.
        QImage img = dib.embedded();
        noteMade(img);
        return ResamplePart(img.copy(s), width, height, made, ResampleFilter::Nearest);
    }
    // Without alpha every pixel made is opaque: the picture is handed on
    // as such, and a device copies it as it is.
    const auto flat = [useAlpha](QImage img) {
        if (!useAlpha && img.format() == QImage::Format_ARGB32)
            img.reinterpretAsFormat(QImage::Format_RGB32);
        return img;
    };
    if (width == s.width() && height == s.height()) {
        // At its own size: the part's rows as the bitmap holds them, each
        // put in its place, the rows before the part read over.
        return flat(OwnSizePart(outer, dib, made.translated(s.topLeft())));
    }
    // Rows stored bottom first make the picture upside down: sampled as
    // that, into the part turned upside down, and turned upright at the end.
    const bool bottomUp = !dib.topDown();
    const QRect into = bottomUp ? QRect(made.x(), height - made.y() - made.height(), made.width(), made.height()) : made;
    RowResampler sampler(s.width(), s.height(), width, height, ResampleFilter::Nearest, into);
    if (!sampler.ok())
        outer.fail(QStringLiteral("Out of memory for a bitmap drawn at %1 x %2").arg(made.width()).arg(made.height()));
    FeedRows(dib, sampler, s);
    QImage img = sampler.result(!useAlpha);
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
