// PCX: 128-byte header, run-length coded scan lines (one plane after the
// other within a line), an optional 256-colour palette at the end. Read
// whole, or a line at a time straight into the size it is drawn at.
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <cstdint>
#include <vector>

namespace plat {

namespace {

// Filled once by pcxLayout and then only read. Exactly one of the five kind flags is set
// afterwards, as their conditions on bpp and planes exclude one another and a header matching none
// is refused.
struct PcxLayout {
    // bytesPerLine counts one plane only; lineBytes below covers all planes of a line.
    int encoding = 0, bpp = 0, planes = 0, bytesPerLine = 0;
    qint64 w = 0, h = 0;
    bool mono = false, ega = false, indexed4 = false, indexed8 = false, rgb = false;
    std::vector<QRgb> palette;
    std::size_t lineBytes = 0;
    // Offset just past the line data: the end of the file, or the start of the 769-byte palette
    // block for 256 colours.
    std::size_t dataEnd = 0;
};

// Reads and checks the header (and the palette); throws for a picture
// that cannot be read.
PcxLayout pcxLayout(const QByteArray& data, ByteReader& r, const QString& source)
{
    PcxLayout l;
    r.setRecord(QStringLiteral("header"));
    // The reads below follow the header's byte order, so a field that is not used must still be
    // read or skipped to keep the later ones in place.
    r.require(128, "PCX header");
    const int manufacturer = r.u8();
    r.u8(); // version
    l.encoding = r.u8();
    l.bpp = r.u8();
    const int xmin = r.u16();
    const int ymin = r.u16();
    const int xmax = r.u16();
    const int ymax = r.u16();
    r.skip(4); // resolution
    const QByteArray egaPalette = r.bytes(48);
    r.u8(); // reserved
    l.planes = r.u8();
    l.bytesPerLine = r.u16();
    // The fields above take 68 bytes; the rest of the header is passed over. Lines are read
    // through a separate position, and r then serves to report failures.
    r.seek(128);
    if (manufacturer != 0x0A || l.encoding > 1)
        r.fail(QStringLiteral("Not a PCX picture"));
    // Both corners belong to the picture: xmin 0 and xmax 639 give 640. Corners in the wrong order
    // give zero or less, which CheckPictureSize refuses.
    l.w = qint64(xmax) - xmin + 1;
    l.h = qint64(ymax) - ymin + 1;
    CheckPictureSize(source, l.w, l.h);
    l.mono = l.bpp == 1 && l.planes == 1;
    l.ega = l.bpp == 1 && l.planes >= 2 && l.planes <= 4;
    l.indexed4 = (l.bpp == 2 || l.bpp == 4) && l.planes == 1;
    l.indexed8 = l.bpp == 8 && l.planes == 1;
    l.rgb = l.bpp == 8 && (l.planes == 3 || l.planes == 4);
    if (!(l.mono || l.ega || l.indexed4 || l.indexed8 || l.rgb))
        r.fail(QStringLiteral("Unsupported PCX pixel layout (%1 bits, %2 planes)").arg(l.bpp).arg(l.planes));
    // Keeps the pixel lookups inside their plane's share of the line. Compared in bits: 10 pixels
    // of 1 bit fit 2 bytes (16 bits) but not 1.
    if (qint64(l.bytesPerLine) * 8 < l.w * l.bpp)
        r.fail(QStringLiteral("PCX line length %1 too short").arg(l.bytesPerLine));
    l.lineBytes = std::size_t(l.bytesPerLine) * std::size_t(l.planes);
    // 256-colour palette: the last 769 bytes, starting with 0x0C.
    l.dataEnd = r.size();
    if (l.indexed8) {
        if (r.size() < 128 + 769 || std::uint8_t(data[qsizetype(r.size() - 769)]) != 0x0C)
            r.fail(QStringLiteral("PCX palette missing"));
        // Stops pcxLine before the palette, so line data that runs short fails instead of being
        // filled with palette bytes.
        l.dataEnd = r.size() - 769;
        for (int i = 0; i < 256; ++i) {
            const char* p = data.constData() + (r.size() - 768) + i * 3;
            l.palette.push_back(qRgb(std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2])));
        }
    } else if (l.ega || l.indexed4) {
        // The header's 48 bytes are 16 entries of 3, enough for the highest index, 15, that four
        // planes or 4 bits can form.
        for (int i = 0; i < 16; ++i)
            l.palette.push_back(qRgb(std::uint8_t(egaPalette[i * 3]), std::uint8_t(egaPalette[i * 3 + 1]),
                                     std::uint8_t(egaPalette[i * 3 + 2])));
    } else if (l.mono) {
        l.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
    return l;
}

// The next line's bytes (every plane) from `pos` on.
void pcxLine(const QByteArray& data, const PcxLayout& l, std::size_t& pos, std::vector<std::uint8_t>& line,
             ByteReader& r, qint64 y)
{
    // Expects line to hold lineBytes already. A coded line's length is known only after decoding,
    // so pos carries over from call to call and lines must be read in order, starting at 128.
    r.setRecord(QStringLiteral("line %1").arg(y));
    std::size_t n = 0;
    while (n < l.lineBytes) {
        if (pos >= l.dataEnd)
            r.fail(QStringLiteral("Unexpected end of picture data"));
        std::uint8_t b = std::uint8_t(data[qsizetype(pos++)]);
        // Two set top bits mark a run: the low six bits are its length, the next byte its value,
        // so C5 1F gives five bytes of 1F. A single byte of C0 or above therefore has to be coded
        // as a run of one.
        if (l.encoding == 1 && (b & 0xC0) == 0xC0) {
            std::size_t count = b & 0x3F;
            if (pos >= l.dataEnd)
                r.fail(QStringLiteral("Unexpected end of picture data"));
            b = std::uint8_t(data[qsizetype(pos++)]);
            // A run may cross the end of a line; the rest is dropped.
            for (std::size_t k = 0; k < count && n < l.lineBytes; ++k)
                line[n++] = b;
        } else {
            line[n++] = b;
        }
    }
}

// The colour index of pixel x of a line of a picture without true colour.
int pcxIndex(const PcxLayout& l, const std::vector<std::uint8_t>& line, int x)
{
    if (l.indexed8)
        return line[std::size_t(x)];
    if (l.indexed4 || l.mono) {
        // Pixels are packed from the high bits down: with 4 bits, x = 3 has bitPos 12, so byte 1
        // with shift 0, its low half.
        const int bitPos = x * l.bpp;
        return (line[std::size_t(bitPos / 8)] >> (8 - l.bpp - bitPos % 8)) & ((1 << l.bpp) - 1);
    }
    // Each plane gives one bit of the index, plane 0 the lowest: bits 1, 0, 1 from planes 0 to 2
    // make 5.
    int v = 0;
    for (int p = 0; p < l.planes; ++p) {
        const int bit = (line[std::size_t(p) * std::size_t(l.bytesPerLine) + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
        v |= bit << p;
    }
    return v;
}

// Takes one byte per plane in the order red, green, blue and, with four planes, alpha; three
// planes give an opaque pixel.
QRgb pcxTrueColour(const PcxLayout& l, const std::vector<std::uint8_t>& line, int x)
{
    const std::size_t bpl = std::size_t(l.bytesPerLine);
    const int rr = line[std::size_t(x)];
    const int gg = line[bpl + std::size_t(x)];
    const int bb = line[2 * bpl + std::size_t(x)];
    const int aa = l.planes == 4 ? line[3 * bpl + std::size_t(x)] : 255;
    return qRgba(rr, gg, bb, aa);
}

} // namespace

QImage ReadPcx(const QByteArray& data, const QString& source)
{
    ByteReader r(data, source);
    const PcxLayout l = pcxLayout(data, r, source);
    // Mono pictures also start as 8-bit indexes, so one loop serves every palette kind; they are
    // packed to 1 bit at the end.
    QImage img(int(l.w), int(l.h), l.rgb ? (l.planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                                         : QImage::Format_Indexed8);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for the picture"));
    if (!l.rgb)
        img.setColorTable(QList<QRgb>(l.palette.begin(), l.palette.end()));
    std::vector<std::uint8_t> line(l.lineBytes);
    std::size_t pos = 128;
    for (int y = 0; y < int(l.h); ++y) {
        pcxLine(data, l, pos, line, r, y);
        if (l.rgb) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < int(l.w); ++x)
                row[x] = pcxTrueColour(l, line, x);
        } else {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < int(l.w); ++x)
                row[x] = uchar(pcxIndex(l, line, x));
        }
    }
    if (l.mono)
        return img.convertToFormat(QImage::Format_Mono);
    return img;
}

// Reads the header alone and returns an invalid size instead of throwing. Pixel layout, palette
// and size limit are not checked, so ReadPcx may still refuse a picture that has a size here.
QSize PcxHeaderSize(const QByteArray& data)
{
    if (data.size() < 128 || std::uint8_t(data[0]) != 0x0A || std::uint8_t(data[2]) > 1)
        return {};
    // Low byte first: 80 02 is 128 + 512 = 640. The casts keep bytes from 80 up from turning
    // negative where char is signed.
    const auto u16 = [&](int at) { return int(std::uint8_t(data[at])) | int(std::uint8_t(data[at + 1])) << 8; };
    const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1;
    if (w <= 0 || h <= 0)
        return {};
    return QSize(w, h);
}

// Holds one decoded line at a time instead of the whole source picture, and hands each wanted line
// to the RowSink as 32-bit colours.
QImage ReadPcxResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0)
        return {};
    ByteReader r(data, source);
    const PcxLayout l = pcxLayout(data, r, source);
    RowSink into(int(l.w), int(l.h), width, height, part, rows, false, false, source);
    if (!into.ok())
        return {};
    std::vector<std::uint8_t> line(l.lineBytes);
    std::vector<QRgb> row(std::size_t(l.w));
    std::size_t pos = 128;
    // Ends as soon as the sink needs no more lines, so data after that point is neither decoded
    // nor checked.
    for (qint64 y = 0; y < l.h && !into.done(); ++y) {
        pcxLine(data, l, pos, line, r, y);
        // Asked only after decoding, because even an unwanted line must be run through to find
        // where the next one starts.
        if (!into.takesNext()) {
            into.skipRow();
            continue;
        }
        for (int x = 0; x < int(l.w); ++x) {
            if (l.rgb) {
                row[std::size_t(x)] = pcxTrueColour(l, line, x);
            } else {
                const int i = pcxIndex(l, line, x);
                row[std::size_t(x)] = i < int(l.palette.size()) ? l.palette[std::size_t(i)] : qRgb(0, 0, 0);
            }
        }
        into.addRow32(row.data());
    }
    return into.result();
}

} // namespace plat
