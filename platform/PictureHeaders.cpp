/*
 * Finds a raster picture's width and height from its header bytes. RasterHeaderSize asks
 * PictureHeaderSize first, then tries the parsers here, with Targa last because its header can
 * only be judged by plausible fields. Each parser checks the data's length before reading
 * little-endian numbers at fixed offsets, and passes the result through checked(), which makes a
 * zero, negative or too large size invalid.
 */
#include "platform/PictureHeaders.h"

#include "platform/PictureCodecs.h"

#include <cstdint>

namespace plat {

namespace {

std::uint32_t u8(const QByteArray& d, int at) { return std::uint8_t(d[at]); }
std::uint32_t u16(const QByteArray& d, int at) { return u8(d, at) | u8(d, at + 1) << 8; }
std::uint32_t u32(const QByteArray& d, int at) { return u16(d, at) | u16(d, at + 2) << 16; }

QSize checked(qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return {};
    return QSize(int(w), int(h));
}

QSize bmpSize(const QByteArray& d)
{
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M')
        return {};
    const std::uint32_t header = u32(d, 14);
    if (header == 12) // the old core header: 16-bit sizes
        return checked(u16(d, 18), u16(d, 20));
    if (header < 40)
        return {};
    // The sizes are widened to 64 bits before the sign is turned, so a height of -2147483648
    // becomes 2147483648, which checked() refuses, instead of overflowing.
    const qint64 w = std::int32_t(u32(d, 18)), h = std::int32_t(u32(d, 22));
    return checked(w, h < 0 ? -h : h); // a negative height is stored top down
}

QSize gifSize(const QByteArray& d)
{
    if (d.size() < 13 || !(d.startsWith("GIF87a") || d.startsWith("GIF89a")))
        return {};
    return checked(u16(d, 6), u16(d, 8));
}

QSize pcxSize(const QByteArray& d)
{
    if (d.size() < 128 || u8(d, 0) != 0x0A || u8(d, 2) > 1)
        return {};
    // The header holds inclusive corners: 0 to 639 is 640 pixels. Reversed corners give zero or
    // less and are refused.
    return checked(qint64(u16(d, 8)) - u16(d, 4) + 1, qint64(u16(d, 10)) - u16(d, 6) + 1);
}

QSize tgaSize(const QByteArray& d)
{
    if (d.size() < 18)
        return {};
    const std::uint32_t mapType = u8(d, 1), type = u8(d, 2), bits = u8(d, 16);
    // Types 9 to 11 are the run-length coded forms of 1 to 3, so 10 becomes 2.
    const std::uint32_t base = type >= 9 ? type - 8 : type;
    if (mapType > 1 || !(base == 1 || base == 2 || base == 3))
        return {};
    if (!(bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32))
        return {};
    return checked(u16(d, 12), u16(d, 14));
}

} // namespace

QSize RasterHeaderSize(const QByteArray& data)
{
    const QSize rows = PictureHeaderSize(data);
    if (rows.isValid())
        return rows;
    for (QSize (*kind)(const QByteArray&) : {bmpSize, gifSize, pcxSize})
        if (const QSize s = kind(data); s.isValid())
            return s;
    // Data marked as another kind is not taken for a Targa picture.
    if (data.startsWith("\x89PNG") || data.startsWith("\xFF\xD8") || data.startsWith("II") ||
        data.startsWith("MM") || data.startsWith("BM") || data.startsWith("GIF") ||
        data.startsWith(QByteArrayView("\xD7\xCD\xC6\x9A", 4)) || data.startsWith(QByteArrayView("\x01\0\0\0", 4)))
        return {};
    return tgaSize(data);
}

} // namespace plat
