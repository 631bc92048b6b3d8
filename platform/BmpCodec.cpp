// Bitmaps read a row at a time straight into the size they are drawn at:
// 1, 4 and 8 bits with a palette (plain or run-length coded), 16 and 32
// bits (5-5-5 or with their masks), 24 bits. The rows come bottom first
// unless the height is negative.
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

struct BmpLayout {
    qint64 w = 0, h = 0;
    bool topDown = false;
    int bpp = 0;
    quint32 compression = 0, offset = 0;
    std::vector<QRgb> palette;
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    qint64 stride = 0;
};

quint32 le32(const QByteArray& d, qint64 at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 | quint32(quint8(d[at + 2])) << 16 |
           quint32(quint8(d[at + 3])) << 24;
}
int le16(const QByteArray& d, qint64 at) { return int(quint8(d[at])) | int(quint8(d[at + 1])) << 8; }

// A sample under a mask as 8 bits, as the whole reader takes it: shorter
// samples shifted up (5 bits of 31 give 248), longer ones shifted down. The
// mask's place and width are worked out once per picture.
struct MaskField {
    quint32 mask = 0; // shifted down to bit 0
    int shift = 0, bits = 0;
    explicit MaskField(quint32 m)
    {
        if (!m)
            return;
        while (!(m & 1u)) {
            m >>= 1;
            ++shift;
        }
        mask = m;
        for (; m; m >>= 1)
            ++bits;
    }
    int sample(quint32 v) const
    {
        if (!mask)
            return 0;
        const quint32 s = (v >> shift) & mask;
        return int(bits <= 8 ? s << (8 - bits) : s >> (bits - 8));
    }
};

} // namespace

QSize BmpHeaderSize(const QByteArray& data)
{
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const quint32 headerSize = le32(data, 14);
    qint64 w = 0, h = 0;
    if (headerSize == 12) {
        w = le16(data, 18);
        h = le16(data, 20);
    } else if (headerSize >= 40 && data.size() >= 26) {
        w = qint32(le32(data, 18));
        h = std::abs(qint64(qint32(le32(data, 22))));
    }
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return {};
    return QSize(int(w), int(h));
}

QImage ReadBmpResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0 || data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const qint64 size = data.size();
    BmpLayout l;
    const quint32 headerSize = le32(data, 14);
    l.offset = le32(data, 10);
    int paletteEntry = 4;
    quint32 colours = 0;
    if (headerSize == 12) {
        l.w = le16(data, 18);
        l.h = le16(data, 20);
        l.bpp = le16(data, 24);
        paletteEntry = 3;
    } else if (headerSize >= 40 && size >= 54) {
        l.w = qint32(le32(data, 18));
        const qint64 h = qint32(le32(data, 22));
        l.topDown = h < 0;
        l.h = std::abs(h);
        l.bpp = le16(data, 28);
        l.compression = le32(data, 30);
        colours = le32(data, 46);
    } else {
        return LeaveToWholeReader(source, 0, 0, QStringLiteral("a bitmap header of %1 bytes").arg(headerSize));
    }
    CheckPictureSize(source, l.w, l.h);
    const bool rle8 = l.compression == 1 && l.bpp == 8, rle4 = l.compression == 2 && l.bpp == 4;
    const bool plain = l.compression == 0 && (l.bpp == 1 || l.bpp == 4 || l.bpp == 8 || l.bpp == 16 ||
                                              l.bpp == 24 || l.bpp == 32);
    const bool fields = l.compression == 3 && (l.bpp == 16 || l.bpp == 32);
    if (!(rle8 || rle4 || plain || fields) || ((rle8 || rle4) && l.topDown))
        return LeaveToWholeReader(source, l.w, l.h,
                                  QStringLiteral("A bitmap of %1 bits (compression %2)").arg(l.bpp).arg(l.compression));
    // The masks of 16 and 32 bits: after a 40-byte header, or inside a
    // longer one (alpha from its fourth).
    if (fields) {
        const qint64 masksEnd = headerSize >= 56 ? 14 + 40 + 16 : 14 + 40 + 12;
        if (size < masksEnd)
            FailPicture(source, QStringLiteral("The bitmap ends before its colour masks"));
        for (int i = 0; i < 3; ++i)
            l.masks[i] = le32(data, 54 + 4 * i);
        if (headerSize >= 56)
            l.masks[3] = le32(data, 66);
    } else if (l.bpp == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    } else if (l.bpp == 32) {
        l.masks[0] = 0xFF0000;
        l.masks[1] = 0xFF00;
        l.masks[2] = 0xFF;
    }
    if (l.bpp <= 8) {
        const qint64 start = 14 + qint64(headerSize) + (l.compression == 3 && headerSize == 40 ? 12 : 0);
        qint64 n = colours && colours <= (1u << l.bpp) ? colours : (qint64(1) << l.bpp);
        n = std::max<qint64>(0, std::min(n, (size - start) / paletteEntry));
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = start + i * paletteEntry;
            l.palette.push_back(qRgb(quint8(data[at + 2]), quint8(data[at + 1]), quint8(data[at])));
        }
    }
    const auto colour = [&](int index) { return index < int(l.palette.size()) ? l.palette[std::size_t(index)] : qRgb(0, 0, 0); };
    RowSink into(int(l.w), int(l.h), width, height, part, rows, !l.topDown, false, source);
    if (!into.ok())
        return {};
    std::vector<QRgb> row(std::size_t(l.w));
    if (rle8 || rle4) {
        CheckBmpRle(data, l.offset, l.w, l.h, rle8, source);
        // Run-length codes: pixels a code leaves out are the first colour.
        std::vector<std::uint8_t> index(std::size_t(l.w), 0);
        qint64 pos = l.offset, x = 0, fileRow = 0;
        const auto endRow = [&] {
            if (into.takesNext()) {
                for (qint64 i = 0; i < l.w; ++i)
                    row[std::size_t(i)] = colour(index[std::size_t(i)]);
                into.addRow32(row.data());
            } else {
                into.skipRow();
            }
            std::fill(index.begin(), index.end(), 0);
            ++fileRow;
        };
        const auto put = [&](int v) {
            if (x < l.w)
                index[std::size_t(x)] = std::uint8_t(v);
            ++x;
        };
        while (fileRow < l.h && !into.done() && pos + 2 <= size) {
            const int count = quint8(data[pos]), code = quint8(data[pos + 1]);
            pos += 2;
            if (count != 0) {
                for (int k = 0; k < count; ++k)
                    put(rle8 ? code : (k % 2 ? code & 0x0F : code >> 4));
            } else if (code == 0) {
                endRow();
                x = 0;
            } else if (code == 1) {
                break;
            } else if (code == 2) {
                if (pos + 2 > size)
                    break;
                const int dx = quint8(data[pos]), dy = quint8(data[pos + 1]);
                pos += 2;
                for (int k = 0; k < dy && fileRow < l.h; ++k)
                    endRow();
                x += dx;
            } else {
                const qint64 bytes = rle8 ? code : (code + 1) / 2;
                if (pos + bytes > size)
                    break;
                for (int k = 0; k < code; ++k) {
                    const int b = quint8(data[pos + (rle8 ? k : k / 2)]);
                    put(rle8 ? b : (k % 2 ? b & 0x0F : b >> 4));
                }
                pos += (bytes + 1) / 2 * 2;
            }
        }
        while (fileRow < l.h && !into.done())
            endRow();
        return into.result();
    }
    l.stride = (l.w * l.bpp + 31) / 32 * 4;
    if (qint64(l.offset) + l.stride * l.h > size)
        FailPicture(source, QStringLiteral("The bitmap holds %1 bytes, fewer than its header says (%2)")
                                .arg(size)
                                .arg(qint64(l.offset) + l.stride * l.h));
    const bool alpha = l.masks[3] != 0;
    const MaskField red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), opacity(l.masks[3]);
    for (qint64 f = 0; f < l.h && !into.done(); ++f) {
        if (!into.takesNext()) {
            into.skipRow();
            continue;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData()) + l.offset + f * l.stride;
        for (qint64 x = 0; x < l.w; ++x) {
            QRgb c;
            switch (l.bpp) {
            case 1: c = colour((p[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: c = colour(x % 2 ? p[x / 2] & 0x0F : p[x / 2] >> 4); break;
            case 8: c = colour(p[x]); break;
            case 24: c = qRgb(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]); break;
            default: {
                const quint32 v = l.bpp == 16 ? quint32(p[x * 2] | p[x * 2 + 1] << 8)
                                              : quint32(p[x * 4]) | quint32(p[x * 4 + 1]) << 8 |
                                                    quint32(p[x * 4 + 2]) << 16 | quint32(p[x * 4 + 3]) << 24;
                c = qRgba(red.sample(v), green.sample(v), blue.sample(v), alpha ? opacity.sample(v) : 255);
                break;
            }
            }
            row[std::size_t(x)] = c;
        }
        into.addRow32(row.data());
    }
    return into.result();
}

} // namespace plat
