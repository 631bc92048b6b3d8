// GIF pictures (the first picture of the file, on its screen) read whole,
// or a row at a time straight into the size they are drawn at. An interlaced picture stores
// its rows in four passes: it is read by one decoder for each pass, each
// passing over the passes before its own, so that the rows come together
// in the picture's order with no more than a row of each held.
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

namespace {

struct GifLayout {
    int screenW = 0, screenH = 0;
    int left = 0, top = 0, w = 0, h = 0;
    bool interlaced = false;
    int transparent = -1;
    std::vector<QRgb> palette;
    qint64 data = 0; // the code size byte of the first picture
};

int le16(const QByteArray& d, qint64 at) { return int(quint8(d[at])) | int(quint8(d[at + 1])) << 8; }

// The header, the colour table and the first picture's descriptor; false
// when the file has none (CheckGifComplete has said why before).
bool gifLayout(const QByteArray& d, GifLayout& l)
{
    const qint64 size = d.size();
    if (size < 13 || !d.startsWith("GIF8"))
        return false;
    l.screenW = le16(d, 6);
    l.screenH = le16(d, 8);
    const auto table = [&](qint64 at, int flags) {
        std::vector<QRgb> t;
        const int n = 1 << ((flags & 7) + 1);
        for (int i = 0; i < n && at + 3 * i + 2 < size; ++i)
            t.push_back(qRgb(quint8(d[at + 3 * i]), quint8(d[at + 3 * i + 1]), quint8(d[at + 3 * i + 2])));
        return t;
    };
    qint64 pos = 13;
    const int screenFlags = quint8(d[10]);
    if (screenFlags & 0x80) {
        l.palette = table(pos, screenFlags);
        pos += 3 * (qint64(1) << ((screenFlags & 7) + 1));
    }
    while (pos < size) {
        const int block = quint8(d[pos++]);
        if (block == 0x21) {
            if (pos >= size)
                return false;
            const int label = quint8(d[pos++]);
            // The control block before a picture names its clear colour.
            if (label == 0xF9 && pos + 5 <= size && quint8(d[pos]) >= 4 && (quint8(d[pos + 1]) & 1))
                l.transparent = quint8(d[pos + 4]);
            while (pos < size && quint8(d[pos]) != 0)
                pos += quint8(d[pos]) + 1;
            ++pos;
        } else if (block == 0x2C) {
            if (pos + 9 > size)
                return false;
            l.left = le16(d, pos);
            l.top = le16(d, pos + 2);
            l.w = le16(d, pos + 4);
            l.h = le16(d, pos + 6);
            const int flags = quint8(d[pos + 8]);
            l.interlaced = (flags & 0x40) != 0;
            pos += 9;
            if (flags & 0x80) {
                l.palette = table(pos, flags);
                pos += 3 * (qint64(1) << ((flags & 7) + 1));
            }
            l.data = pos;
            return pos < size;
        } else {
            return false;
        }
    }
    return false;
}

// The colour indices of a picture's LZW-coded sub-blocks, one after the
// other; none once the coded data ends.
class GifLzw {
public:
    GifLzw(const QByteArray& d, qint64 at) : m_d(reinterpret_cast<const std::uint8_t*>(d.constData())), m_size(d.size())
    {
        m_min = at < m_size ? std::clamp<int>(m_d[at], 2, 11) : 2;
        m_pos = at + 1;
        m_clear = 1 << m_min;
        reset();
    }
    // The next n indices into out; how many there were before the data
    // ended.
    qint64 next(std::uint8_t* out, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i) {
            if (m_sp == 0 && !decode())
                return i;
            out[i] = m_stack[std::size_t(--m_sp)];
        }
        return n;
    }
    bool skip(qint64 n)
    {
        std::uint8_t sink[256];
        while (n > 0) {
            const qint64 k = std::min<qint64>(n, 256);
            if (next(sink, k) < k)
                return false;
            n -= k;
        }
        return true;
    }

private:
    void reset()
    {
        m_codeSize = m_min + 1;
        m_next = m_clear + 2;
        m_prev = -1;
    }
    int byte()
    {
        if (m_ended)
            return -1;
        if (m_blockLeft == 0) {
            if (m_pos >= m_size || m_d[m_pos] == 0) {
                m_ended = true;
                return -1;
            }
            m_blockLeft = m_d[m_pos++];
        }
        if (m_pos >= m_size) {
            m_ended = true;
            return -1;
        }
        --m_blockLeft;
        return m_d[m_pos++];
    }
    int code()
    {
        while (m_bitCount < m_codeSize) {
            const int b = byte();
            if (b < 0)
                return -1;
            m_bits |= quint32(b) << m_bitCount;
            m_bitCount += 8;
        }
        const int c = int(m_bits & ((1u << m_codeSize) - 1));
        m_bits >>= m_codeSize;
        m_bitCount -= m_codeSize;
        return c;
    }
    // Puts the next code's string on the stack (reversed).
    bool decode()
    {
        for (;;) {
            int c = code();
            if (c < 0 || c == m_clear + 1)
                return false;
            if (c == m_clear) {
                reset();
                continue;
            }
            if (m_prev < 0) {
                if (c > m_clear)
                    return false;
                m_stack[std::size_t(m_sp++)] = std::uint8_t(c);
                m_first = c;
                m_prev = c;
                return true;
            }
            const int in = c;
            if (c >= m_next) {
                if (c > m_next)
                    return false;
                m_stack[std::size_t(m_sp++)] = std::uint8_t(m_first);
                c = m_prev;
            }
            while (c > m_clear && m_sp < 4096) {
                m_stack[std::size_t(m_sp++)] = m_suffix[std::size_t(c)];
                c = m_prefix[std::size_t(c)];
            }
            m_first = c;
            m_stack[std::size_t(m_sp++)] = std::uint8_t(c);
            if (m_next < 4096) {
                m_prefix[std::size_t(m_next)] = std::uint16_t(m_prev);
                m_suffix[std::size_t(m_next)] = std::uint8_t(m_first);
                ++m_next;
                if (m_next == (1 << m_codeSize) && m_codeSize < 12)
                    ++m_codeSize;
            }
            m_prev = in;
            return true;
        }
    }

    const std::uint8_t* m_d;
    qint64 m_size, m_pos = 0;
    int m_blockLeft = 0;
    bool m_ended = false;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    int m_min = 2, m_clear = 4, m_codeSize = 3, m_next = 6, m_prev = -1, m_first = 0;
    int m_sp = 0;
    std::array<std::uint16_t, 4096> m_prefix{};
    std::array<std::uint8_t, 4096> m_suffix{};
    std::array<std::uint8_t, 4097 + 1> m_stack{};
};

// The rows of each interlace pass: from row `start`, every `step`.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};
int passRows(int h, int pass) { return h > kPassStart[pass] ? (h - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0; }
int passOf(int row)
{
    if (row % 8 == 0)
        return 0;
    if (row % 8 == 4)
        return 1;
    return row % 2 ? 3 : 2;
}

} // namespace

QSize GifHeaderSize(const QByteArray& data)
{
    if (data.size() < 13 || !data.startsWith("GIF8"))
        return {};
    const int w = le16(data, 6), h = le16(data, 8);
    if (w <= 0 || h <= 0)
        return {};
    return QSize(w, h);
}

namespace {

// The screen's rows, top to bottom, each to `row` (screen width pixels) as
// long as `more` says; rows `wanted` declines are decoded but not coloured.
template <typename More, typename Wanted, typename Row>
void gifRows(const QByteArray& data, const GifLayout& l, More more, Wanted wanted, Row row)
{
    // Outside the picture and at its clear colour the screen is clear.
    std::vector<std::unique_ptr<GifLzw>> passes;
    for (int p = 0; p < (l.interlaced ? 4 : 1); ++p)
        passes.push_back(std::make_unique<GifLzw>(data, l.data));
    std::vector<bool> started(passes.size(), false);
    std::vector<bool> ended(passes.size(), false);
    std::vector<std::uint8_t> index(std::size_t(std::max(l.w, 1)));
    std::vector<QRgb> line(std::size_t(l.screenW), 0);
    std::vector<QRgb> colours(256, 0);
    for (std::size_t i = 0; i < l.palette.size() && i < 256; ++i)
        colours[i] = l.palette[i] | 0xFF000000u;
    if (l.transparent >= 0)
        colours[std::size_t(l.transparent)] = 0;
    for (int y = 0; y < l.screenH && more(); ++y) {
        const int fy = y - l.top;
        int got = 0; // the picture's pixels of this row decoded
        if (fy >= 0 && fy < l.h && l.w > 0) {
            const int p = l.interlaced ? passOf(fy) : 0;
            GifLzw& lzw = *passes[std::size_t(p)];
            if (!started[std::size_t(p)]) {
                started[std::size_t(p)] = true;
                for (int before = 0; before < p && !ended[std::size_t(p)]; ++before)
                    ended[std::size_t(p)] = !lzw.skip(qint64(passRows(l.h, before)) * l.w);
            }
            if (!ended[std::size_t(p)]) {
                const qint64 n = lzw.next(index.data(), l.w);
                ended[std::size_t(p)] = n < l.w;
                got = int(n);
            }
        }
        if (!wanted())
            continue;
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < got && l.left + x < l.screenW; ++x)
            line[std::size_t(l.left + x)] = colours[index[std::size_t(x)]];
        row(y, line.data());
    }
}

} // namespace

QImage ReadGif(const QByteArray& data, const QString& source)
{
    CheckGifComplete(data, source);
    GifLayout l;
    if (!gifLayout(data, l))
        FailPicture(source, QStringLiteral("Invalid GIF picture (no picture in the file)"));
    CheckPictureSize(source, l.screenW, l.screenH);
    QImage img(l.screenW, l.screenH, QImage::Format_ARGB32);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for %1 x %2 pixels").arg(l.screenW).arg(l.screenH));
    gifRows(
        data, l, [] { return true; }, [] { return true; },
        [&](int y, const QRgb* row) { std::memcpy(img.scanLine(y), row, std::size_t(l.screenW) * 4); });
    return img;
}

QImage ReadGifResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0 || !data.startsWith("GIF8"))
        return {};
    CheckGifComplete(data, source);
    GifLayout l;
    if (!gifLayout(data, l))
        FailPicture(source, QStringLiteral("Invalid GIF picture (no picture in the file)"));
    CheckPictureSize(source, l.screenW, l.screenH);
    RowSink into(l.screenW, l.screenH, width, height, part, rows, false, false, source);
    if (!into.ok())
        return {};
    gifRows(
        data, l, [&] { return !into.done(); },
        [&] {
            if (into.takesNext())
                return true;
            into.skipRow();
            return false;
        },
        [&](int, const QRgb* row) { into.addRow32(row); });
    return into.result();
}

} // namespace plat
