// Targa: 18-byte header, image id, colour map, pixels (optionally run-length
// coded), bottom-up unless the descriptor says top-down. Read whole, or a
// row at a time straight into the size it is drawn at.
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plat {

namespace {

struct TgaLayout {
    int w = 0, h = 0, bpp = 0, base = 0, mapFirst = 0, pixelBytes = 0;
    bool rle = false, alpha = false, topDown = false, rightToLeft = false;
    std::vector<QRgb> map;
};

QRgb tgaDecode(const std::uint8_t* p, int bits)
{
    switch (bits) {
    case 15:
    case 16: {
        const int v = p[0] | (p[1] << 8);
        const int rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
        return qRgb(rr * 255 / 31, gg * 255 / 31, bb * 255 / 31);
    }
    case 24: return qRgb(p[2], p[1], p[0]);
    case 32: return qRgba(p[2], p[1], p[0], p[3]);
    default: return qRgb(p[0], p[0], p[0]);
    }
}

// Reads and checks the header, the image id and the colour map; leaves the
// reader at the pixels, which the file must be able to hold.
TgaLayout tgaLayout(ByteReader& r, const QString& source)
{
    TgaLayout l;
    r.setRecord(QStringLiteral("header"));
    const int idLength = r.u8();
    const int mapType = r.u8();
    const int type = r.u8();
    l.mapFirst = r.u16();
    const int mapLength = r.u16();
    const int mapBits = r.u8();
    r.u16(); // x origin
    r.u16(); // y origin
    l.w = r.u16();
    l.h = r.u16();
    l.bpp = r.u8();
    const int desc = r.u8();
    l.rle = type >= 9;
    l.base = l.rle ? type - 8 : type;
    if (!(l.base == 1 || l.base == 2 || l.base == 3) || mapType > 1)
        r.fail(QStringLiteral("Unsupported Targa picture type %1").arg(type));
    CheckPictureSize(source, l.w, l.h);
    if (l.base == 1 && !(l.bpp == 8 && mapType == 1))
        r.fail(QStringLiteral("Unsupported colour-mapped Targa layout"));
    if (l.base == 2 && !(l.bpp == 15 || l.bpp == 16 || l.bpp == 24 || l.bpp == 32))
        r.fail(QStringLiteral("Unsupported Targa pixel size %1").arg(l.bpp));
    if (l.base == 3 && l.bpp != 8)
        r.fail(QStringLiteral("Unsupported Targa grey pixel size %1").arg(l.bpp));
    r.skip(std::size_t(idLength));
    if (mapType == 1) {
        r.setRecord(QStringLiteral("colour map"));
        const int entryBytes = (mapBits + 7) / 8;
        if (!(mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32))
            r.fail(QStringLiteral("Unsupported Targa colour map entry size %1").arg(mapBits));
        r.requireCount(mapLength, std::size_t(entryBytes), "colour map");
        const QByteArray raw = r.bytes(std::size_t(mapLength) * std::size_t(entryBytes));
        for (int i = 0; i < mapLength; ++i)
            l.map.push_back(tgaDecode(reinterpret_cast<const std::uint8_t*>(raw.constData()) + i * entryBytes, mapBits));
    }
    l.pixelBytes = (l.bpp + 7) / 8;
    l.alpha = l.bpp == 32 && (desc & 0x0F) != 0;
    l.topDown = (desc & 0x20) != 0;
    l.rightToLeft = (desc & 0x10) != 0;
    // What the file has left must be able to hold the picture its header
    // claims before the picture is allocated: every pixel when uncompressed,
    // one packet (a head and a pixel) for every 128 pixels when run-length
    // coded.
    const qint64 total = qint64(l.w) * l.h;
    const qint64 least = l.rle ? (total + 127) / 128 * (1 + l.pixelBytes) : total * l.pixelBytes;
    if (qint64(r.remaining()) < least)
        r.fail(QStringLiteral("The file holds %1 bytes of pixels, fewer than its %2 x %3 picture needs (%4)")
                   .arg(r.remaining())
                   .arg(l.w)
                   .arg(l.h)
                   .arg(least));
    r.setRecord(QStringLiteral("pixels"));
    return l;
}

// The pixels in the file's order, a row at a time, run-length packets
// decoded (a packet may run on into the next row). Each packet's bytes are
// checked once and its pixels converted in one pass; a row passed over is
// stepped over without converting its pixels (a plain picture's row without
// touching its bytes).
class TgaPixels {
public:
    TgaPixels(ByteReader& r, const QByteArray& data, const TgaLayout& l)
        : m_r(r), m_data(reinterpret_cast<const std::uint8_t*>(data.constData())), m_l(l)
    {
    }
    // The next row's w pixels into `out`, or passed over when `out` is null.
    void row(QRgb* out)
    {
        const std::size_t pb = std::size_t(m_l.pixelBytes);
        if (!m_l.rle) {
            m_r.requireCount(m_l.w, pb, "pixel");
            if (out)
                convert(m_r.pos(), m_l.w, out);
            m_r.skip(std::size_t(m_l.w) * pb);
            return;
        }
        for (int x = 0; x < m_l.w;) {
            if (m_left == 0) {
                const int head = m_r.u8();
                m_left = (head & 0x7F) + 1;
                m_repeat = (head & 0x80) != 0;
                if (m_repeat) {
                    m_r.require(pb, "run");
                    convert(m_r.pos(), 1, &m_colour);
                    m_r.skip(pb);
                } else {
                    m_r.requireCount(m_left, pb, "raw packet");
                }
            }
            const int n = std::min(m_left, m_l.w - x);
            if (m_repeat) {
                if (out)
                    std::fill(out + x, out + x + n, m_colour);
            } else {
                if (out)
                    convert(m_r.pos(), n, out + x);
                m_r.skip(std::size_t(n) * pb);
            }
            m_left -= n;
            x += n;
        }
    }

private:
    // n pixels of the file from byte `at` on (which the caller checked the
    // file holds) as colours.
    void convert(std::size_t at, int n, QRgb* out) const
    {
        const std::uint8_t* p = m_data + at;
        if (m_l.base == 1) {
            const int entries = int(m_l.map.size());
            for (int i = 0; i < n; ++i) {
                const int idx = p[i] - m_l.mapFirst;
                if (idx < 0 || idx >= entries) {
                    m_r.seek(at + std::size_t(i) + 1);
                    m_r.fail(QStringLiteral("Colour index %1 outside the colour map").arg(p[i]));
                }
                out[i] = m_l.map[std::size_t(idx)];
            }
            return;
        }
        switch (m_l.bpp) {
        case 24:
            for (int i = 0; i < n; ++i, p += 3)
                out[i] = qRgb(p[2], p[1], p[0]);
            return;
        case 32:
            if (m_l.alpha)
                for (int i = 0; i < n; ++i, p += 4)
                    out[i] = qRgba(p[2], p[1], p[0], p[3]);
            else
                for (int i = 0; i < n; ++i, p += 4)
                    out[i] = qRgb(p[2], p[1], p[0]);
            return;
        default:
            for (int i = 0; i < n; ++i, p += m_l.pixelBytes)
                out[i] = tgaDecode(p, m_l.bpp) | 0xFF000000u;
            return;
        }
    }

    ByteReader& m_r;
    const std::uint8_t* m_data;
    const TgaLayout& m_l;
    int m_left = 0;
    bool m_repeat = false;
    QRgb m_colour = 0;
};

} // namespace

QImage ReadTga(const QByteArray& data, const QString& source)
{
    ByteReader r(data, source);
    const TgaLayout l = tgaLayout(r, source);
    QImage img(l.w, l.h, l.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for the picture"));
    TgaPixels pixels(r, data, l);
    for (int fileRow = 0; fileRow < l.h; ++fileRow) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(l.topDown ? fileRow : l.h - 1 - fileRow));
        pixels.row(row);
        if (l.rightToLeft)
            std::reverse(row, row + l.w);
    }
    return img;
}

QSize TgaHeaderSize(const QByteArray& data)
{
    if (data.size() < 18)
        return {};
    const auto u16 = [&](int at) { return int(std::uint8_t(data[at])) | int(std::uint8_t(data[at + 1])) << 8; };
    const int w = u16(12), h = u16(14);
    if (w <= 0 || h <= 0)
        return {};
    return QSize(w, h);
}

QImage ReadTgaResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0)
        return {};
    ByteReader r(data, source);
    const TgaLayout l = tgaLayout(r, source);
    RowSink into(l.w, l.h, width, height, part, rows, !l.topDown, l.rightToLeft, source);
    if (!into.ok())
        return {};
    TgaPixels pixels(r, data, l);
    std::vector<QRgb> row(std::size_t(l.w));
    for (int fileRow = 0; fileRow < l.h && !into.done(); ++fileRow) {
        if (into.takesNext()) {
            pixels.row(row.data());
            into.addRow32(row.data());
        } else {
            pixels.row(nullptr);
            into.skipRow();
        }
    }
    return into.result();
}

} // namespace plat
