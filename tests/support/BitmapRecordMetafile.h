#pragma once
// Placeable WMF files of StretchDIB records, each a side x side picture of
// 8-bit palette pixels in squares of `square` pixels: run-length (RLE8,
// rows bottom first, as a drawing program writes a large scan) or
// uncompressed with its rows top first. The colour of a picture pixel is
// BitmapRecordColour(x, y, square) (picture row 0 at the top), so a test can
// tell every pixel drawn without a decoder of ours.
#include "platform/WmfCanvas.h"

#include <QByteArray>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bitmaprecords {

// The palette index of a picture pixel, 1 to 8.
inline int BitmapRecordIndex(int x, int y, int square)
{
    return (x / square + 3 * (y / square)) % 8 + 1;
}

inline QRgb PaletteColour(int index)
{
    static const QRgb colours[9] = {qRgb(0, 0, 0),     qRgb(200, 30, 30),  qRgb(30, 160, 40), qRgb(40, 60, 210),
                                    qRgb(230, 200, 20), qRgb(20, 190, 200), qRgb(180, 40, 190), qRgb(120, 120, 120),
                                    qRgb(250, 140, 60)};
    return colours[index];
}

inline QRgb BitmapRecordColour(int x, int y, int square)
{
    return PaletteColour(BitmapRecordIndex(x, y, square));
}

namespace detail {
inline void u16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void u32(QByteArray& b, std::uint32_t v)
{
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
} // namespace detail

enum class Rows { RunLengthBottomUp, PlainTopDown };

// The DIB (BITMAPINFOHEADER, 256 colours, bits) of one picture.
inline QByteArray BitmapRecordDib(int side, int square, Rows rows)
{
    using namespace detail;
    QByteArray bits;
    if (rows == Rows::RunLengthBottomUp) {
        for (int fileRow = 0; fileRow < side; ++fileRow) {
            const int y = side - 1 - fileRow;
            // A square's pixels of the row are one colour: runs of at most
            // 255 pixels each.
            for (int x = 0; x < side; x += square) {
                const int index = BitmapRecordIndex(x, y, square);
                for (int left = std::min(square, side - x); left > 0;) {
                    const int n = std::min(left, 255);
                    bits.append(char(n));
                    bits.append(char(index));
                    left -= n;
                }
            }
            bits.append('\0');
            bits.append('\0'); // end of row
        }
        bits.append('\0');
        bits.append('\1'); // end of picture
    } else {
        const int stride = (side + 3) / 4 * 4;
        bits.resize(qsizetype(stride) * side, '\0');
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bits[qsizetype(y) * stride + x] = char(BitmapRecordIndex(x, y, square));
    }
    QByteArray dib;
    u32(dib, 40);
    u32(dib, std::uint32_t(side));
    u32(dib, rows == Rows::PlainTopDown ? std::uint32_t(-side) : std::uint32_t(side));
    u16(dib, 1);
    u16(dib, 8);
    u32(dib, rows == Rows::RunLengthBottomUp ? 1 : 0); // BI_RLE8 or BI_RGB
    u32(dib, std::uint32_t(bits.size()));
    u32(dib, 3780);
    u32(dib, 3780);
    u32(dib, 256);
    u32(dib, 0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i <= 8 ? PaletteColour(i) : qRgb(0, 0, 0);
        dib.append(char(qBlue(c)));
        dib.append(char(qGreen(c)));
        dib.append(char(qRed(c)));
        dib.append('\0');
    }
    return dib + bits;
}

// A record of a metafile: its function and its parameters.
struct WmfRecord {
    std::uint16_t function;
    QByteArray params;
};

// A StretchDIB record drawing the `source` rectangle of a DIB (header,
// colours and bits; picture pixels, rows counted from the bottom as the
// record gives them) into `dest` (logical units) with the raster operation
// `rop` (a copy unless given).
inline WmfRecord StretchDibRecord(const QByteArray& dib, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                                  int dh, std::uint32_t rop = 0x00CC0020)
{
    using namespace detail;
    QByteArray p;
    u32(p, rop);
    u16(p, 0); // colours from the table
    for (const int v : {sh, sw, sy, sx, dh, dw, dy, dx}) // source, then destination: height, width, y, x
        u16(p, std::uint32_t(v));
    p.append(dib);
    if (p.size() % 2)
        p.append('\0');
    return WmfRecord{0x0F43, p};
}

// An IntersectClipRect record (logical units).
inline WmfRecord IntersectClipRecord(int left, int top, int right, int bottom)
{
    QByteArray p;
    for (const int v : {bottom, right, top, left})
        detail::u16(p, std::uint32_t(v));
    return WmfRecord{0x0416, p};
}

// A placeable WMF whose frame is width x height units (at `unitsPerInch`),
// its window set to the frame, then the records given.
inline QByteArray RecordsMetafile(const std::vector<WmfRecord>& records, int width, int height, int unitsPerInch = 96)
{
    using namespace detail;
    QByteArray body;
    std::uint32_t largest = 0;
    auto record = [&](std::uint16_t function, const QByteArray& params) {
        const std::uint32_t words = std::uint32_t(3 + params.size() / 2);
        largest = std::max(largest, words);
        u32(body, words);
        u16(body, function);
        body.append(params);
    };
    QByteArray p;
    u16(p, 0);
    u16(p, 0);
    record(0x020B, p); // SetWindowOrg 0, 0
    p.clear();
    u16(p, std::uint32_t(height));
    u16(p, std::uint32_t(width));
    record(0x020C, p); // SetWindowExt
    for (const WmfRecord& r : records)
        record(r.function, r.params);
    record(0x0000, QByteArray()); // end of file
    QByteArray head;
    u16(head, 1);      // in memory
    u16(head, 9);      // header words
    u16(head, 0x0300); // version
    u32(head, std::uint32_t((18 + body.size()) / 2));
    u16(head, 0); // objects
    u32(head, largest);
    u16(head, 0);
    return plat::AddPlaceableHeader(head + body, plat::Rect{0, 0, width, height}, unitsPerInch);
}

// `records` StretchDIB records of one DIB (header, colours and bits) of
// width x height pixels, each drawn over the whole frame of width x height
// units (at `unitsPerInch`).
inline QByteArray DibRecordMetafile(const QByteArray& dib, int width, int height, int records, int unitsPerInch = 96)
{
    std::vector<WmfRecord> list;
    for (int i = 0; i < records; ++i)
        list.push_back(StretchDibRecord(dib, 0, 0, width, height, 0, 0, width, height));
    return RecordsMetafile(list, width, height, unitsPerInch);
}

// `records` StretchDIB records of the same picture, each drawn over the
// whole frame of side x side units (at `unitsPerInch`).
inline QByteArray BitmapRecordMetafile(int side, int records, int square, Rows rows, int unitsPerInch = 96)
{
    return DibRecordMetafile(BitmapRecordDib(side, square, rows), side, side, records, unitsPerInch);
}

} // namespace bitmaprecords
