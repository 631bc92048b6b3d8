/*
 * Decodes device-independent bitmaps row by row from header and pixel bytes that the caller keeps
 * alive. ReadDibHeader checks the header and settles the size of the colour table; the DibRows
 * constructor builds on it, making the palette, the row length and the shifts and widths of the
 * colour masks. After that next or nextIndices walks the file rows forward, both through the one
 * counter m_next, with no way back. Plain rows are found by their number, but run-length codes
 * have to be read in sequence, so a skipped row still moves the code position. Bad input leaves
 * through refuse, which does not return.
 */
#include "platform/DibRows.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace plat {

namespace {

// Going through quint8 keeps a byte such as 0xFF at 255; as a signed char it would become -1 and
// fill the higher bytes with ones. Callers make sure that four bytes are there.
std::uint32_t le32(QByteArrayView d, qsizetype at)
{
    return std::uint32_t(quint8(d[at])) | std::uint32_t(quint8(d[at + 1])) << 8 |
           std::uint32_t(quint8(d[at + 2])) << 16 | std::uint32_t(quint8(d[at + 3])) << 24;
}
int le16(QByteArrayView d, qsizetype at) { return int(quint8(d[at])) | int(quint8(d[at + 1])) << 8; }

// Code after a failed check relies on that check, so this must not come back: should the callback
// return, the logic_error still unwinds.
[[noreturn]] void refuse(const DibFail& fail, const QString& why)
{
    fail(why);
    throw std::logic_error("a bitmap's refusal returned");
}

} // namespace

DibHeader ReadDibHeader(QByteArrayView info, qint64 maxPixels, const DibFail& fail)
{
    DibHeader h;
    if (info.size() < 12)
        refuse(fail, QStringLiteral("The bitmap's header is cut short (%1 bytes)").arg(info.size()));
    h.headerSize = le32(info, 0);
    if (h.headerSize == 12) {
        h.core = true;
        h.width = le16(info, 4);
        h.height = le16(info, 6);
        h.bpp = le16(info, 10);
    } else if (h.headerSize >= 40 && h.headerSize <= 124) {
        if (info.size() < 40)
            refuse(fail, QStringLiteral("The bitmap's header is cut short (%1 bytes)").arg(info.size()));
        h.width = qint32(le32(info, 4));
        h.height = qint32(le32(info, 8));
        h.bpp = le16(info, 14);
        h.compression = le32(info, 16);
        h.colours = le32(info, 32);
        // The masks: inside a longer header, or after a 40-byte one.
        const qsizetype masksAt = 40;
        // Three masks follow a 40-byte header with bit fields; headers from 52 bytes hold three
        // themselves and those from 56 hold four. In each case they begin at byte 40.
        const int count = h.masksAfterHeader() ? 3 : h.headerSize >= 56 ? 4 : h.headerSize >= 52 ? 3 : 0;
        if (count && h.compression == kDibBitfields && info.size() < masksAt + 4 * count)
            refuse(fail, QStringLiteral("The bitmap ends before its colour masks"));
        // A header may claim more bytes than info holds. Where the pixels do not use the masks
        // that is no error, and masks beyond the end stay 0.
        for (int i = 0; i < count && masksAt + 4 * i + 4 <= info.size(); ++i)
            h.masks[i] = le32(info, masksAt + 4 * i);
    } else {
        refuse(fail, QStringLiteral("Unknown bitmap header size %1").arg(h.headerSize));
    }
    if (h.width <= 0 || h.height == 0)
        refuse(fail, QStringLiteral("Invalid picture size %1 x %2").arg(h.width).arg(h.height));
    // Both factors are 64-bit values read from fields of at most 32 bits, so the product cannot
    // overflow.
    if (h.width * h.rows() > maxPixels)
        refuse(fail, QStringLiteral("Picture too large (%1 x %2 pixels)").arg(h.width).arg(h.rows()));
    switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    case 0:
        if (h.embedded())
            break;
        [[fallthrough]];
    default: refuse(fail, QStringLiteral("Unsupported bitmap depth %1").arg(h.bpp));
    }
    // A palette depth with no count, or one too large, gets the full table: 4 bits with a stated
    // 200 gives 16 entries. Deeper pixels may still carry a table, counted up to 256. A 12-byte
    // header states no count, so its deeper bitmaps have none.
    std::size_t entries = 0;
    if (h.bpp > 0 && h.bpp <= 8)
        entries = (h.colours == 0 || h.colours > (1u << h.bpp)) ? (1u << h.bpp) : h.colours;
    else if (!h.core)
        entries = std::min<std::uint32_t>(h.colours, 256);
    h.colours = std::uint32_t(entries);
    h.infoSize = h.tableStart() + entries * (h.core ? 3 : 4);
    return h;
}

DibRows::DibRows(QByteArrayView info, QByteArrayView bits, const DibRules& rules, DibFail fail)
    : m_bits(bits), m_fail(std::move(fail)), m_shiftUp(rules.shiftShortSamples)
{
    m_h = ReadDibHeader(info, rules.maxPixels, m_fail);
    m_width = int(m_h.width);
    m_height = int(m_h.rows());
    // The colour table, as far as the header's bytes go.
    if (m_h.bpp <= 8) {
        const std::size_t entry = m_h.core ? 3 : 4, start = m_h.tableStart();
        // Only whole entries count: 54 bytes with the table at 40 leave 14, which is three entries
        // of 4. The comparison comes first because the unsigned subtraction would wrap.
        const std::size_t held = std::size_t(info.size()) > start ? (std::size_t(info.size()) - start) / entry : 0;
        const std::size_t n = std::min<std::size_t>(m_h.colours, held);
        for (std::size_t i = 0; i < n; ++i) {
            const qsizetype at = qsizetype(start + i * entry);
            m_palette.push_back(qRgb(quint8(info[at + 2]), quint8(info[at + 1]), quint8(info[at])));
        }
    }
    if (m_h.embedded())
        return;
    m_row.assign(std::size_t(m_width), qRgb(0, 0, 0));
    // Coded rows have no fixed length, so neither the stride nor the size check below applies to
    // them.
    if (m_h.runLength()) {
        m_codeRow = 0;
        return;
    }
    // Rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 = 3 words
    // make 12 bytes.
    m_stride = (std::size_t(m_width) * std::size_t(m_h.bpp) + 31) / 32 * 4;
    // This one check covers all the rows, since rawRow does none; the alpha scan further down
    // already relies on it.
    if (m_stride * std::size_t(m_height) > std::size_t(bits.size()))
        refuse(m_fail, QStringLiteral("The bitmap holds %1 bytes of pixels, fewer than its %2 x %3 pixels of %4 bits "
                                      "need (%5)")
                           .arg(bits.size())
                           .arg(m_width)
                           .arg(m_height)
                           .arg(m_h.bpp)
                           .arg(m_stride * std::size_t(m_height)));
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (m_h.compression == kDibBitfields && (m_h.bpp == 16 || m_h.bpp == 32)) {
        std::copy(m_h.masks, m_h.masks + 4, masks);
        if (rules.alpha == DibAlpha::None)
            masks[3] = 0;
    } else if (m_h.bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (m_h.bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        masks[3] = rules.alpha == DibAlpha::FourthByte ? 0xFF000000u : 0;
    }
    // Splits each mask into a shift, its low bits and their number: 0x7C00 gives shift 10, 0x1F
    // and 5 bits. An empty mask is skipped, as the shifting loop would never end on 0.
    for (int i = 0; i < 4; ++i) {
        std::uint32_t m = masks[i];
        if (!m)
            continue;
        while (!(m & 1u)) {
            m >>= 1;
            ++m_shift[i];
        }
        m_mask[i] = m;
        for (; m; m >>= 1)
            ++m_bitCount[i];
    }
    if (rules.alpha == DibAlpha::FourthByte && m_h.bpp == 32 && m_mask[3]) {
        // An alpha channel that is zero everywhere is no alpha at all.
        bool any = false;
        for (int fr = 0; fr < m_height && !any; ++fr) {
            const uchar* p = rawRow(fr);
            for (int x = 0; x < m_width && !any; ++x) {
                const std::uint32_t v = std::uint32_t(p[4 * x]) | std::uint32_t(p[4 * x + 1]) << 8 |
                                        std::uint32_t(p[4 * x + 2]) << 16 | std::uint32_t(p[4 * x + 3]) << 24;
                any = ((v >> m_shift[3]) & m_mask[3]) != 0;
            }
        }
        if (!any)
            m_mask[3] = 0;
    }
}

void DibRows::convert(const uchar* src, QRgb* dst) const
{
    const auto sample = [this](std::uint32_t v, int i) {
        const std::uint32_t s = (v >> m_shift[i]) & m_mask[i];
        const int n = m_bitCount[i];
        if (n >= 8)
            return int(s >> (n - 8)) & 0xFF;
        if (n == 0)
            return 0;
        if (m_shiftUp)
            return int(s << (8 - n));
        // Rounds to the nearest value: 16 of 5 bits gives (4080 + 15) / 31 = 132, where shifting
        // up gives 128.
        const std::uint32_t most = (1u << n) - 1;
        return int((s * 255 + most / 2) / most);
    };
    const int w = m_width;
    switch (m_h.bpp) {
    case 1:
        // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 5 of byte 1.
        for (int x = 0; x < w; ++x)
            dst[x] = colour((src[x / 8] >> (7 - x % 8)) & 1);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            dst[x] = colour((x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4));
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            dst[x] = colour(src[x]);
        break;
    case 24:
        for (int x = 0; x < w; ++x)
            dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
    case 16:
    case 32:
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = m_h.bpp == 16 ? std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                                                  : std::uint32_t(src[4 * x]) | std::uint32_t(src[4 * x + 1]) << 8 |
                                                        std::uint32_t(src[4 * x + 2]) << 16 |
                                                        std::uint32_t(src[4 * x + 3]) << 24;
            dst[x] = qRgba(sample(v, 0), sample(v, 1), sample(v, 2), m_mask[3] ? sample(v, 3) : 255);
        }
        break;
    default: break;
    }
}

void DibRows::unpackIndices(const uchar* src, uchar* dst) const
{
    const int w = m_width;
    switch (m_h.bpp) {
    case 1:
        for (int x = 0; x < w; ++x)
            dst[x] = uchar((src[x / 8] >> (7 - x % 8)) & 1);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            dst[x] = uchar((x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4));
        break;
    case 8: std::copy(src, src + w, dst); break;
    default: break;
    }
}

// Decodes from m_pos until the codes leave this row or end. The position, the column and m_codeRow
// outlast the call and move the same way when `make` is false, so the rows after a skipped one
// still decode correctly.
void DibRows::runLengthRow(int row, bool make, bool indices)
{
    const bool rle4 = m_h.compression == kDibRle4;
    const uchar* d = data();
    const qsizetype size = m_bits.size();
    QRgb* out = m_row.data();
    uchar* idx = indices ? m_index.data() : nullptr;
    const auto put = [this, out, idx](qint64 x, int index) {
        if (idx)
            idx[x] = uchar(index);
        else
            out[x] = colour(index);
    };
    const qint64 w = m_width;
    // No row number equals LLONG_MAX, so no later call reads codes.
    const auto ended = [this] { m_codeRow = LLONG_MAX; };
    for (;;) {
        if (m_pos + 2 > size)
            return ended();
        const int n = d[m_pos], c = d[m_pos + 1];
        m_pos += 2;
        if (n > 0) {
            // A run of n pixels of one index (two alternating for 4 bits).
            if (make)
                for (qint64 i = 0; i < n && m_x + i < w; ++i)
                    put(m_x + i, rle4 ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
            // The column also counts pixels past the right edge, though they are not drawn: at
            // column 8 of 10 a run of 5 draws two and ends at 13.
            m_x += n;
        } else if (c == 0) {
            m_codeRow = row + 1;
            m_x = 0;
            return;
        } else if (c == 1) {
            return ended();
        } else if (c == 2) {
            if (m_pos + 2 > size)
                return ended();
            // The column survives a jump down. From row 3 a jump of 2 resumes in row 5, and row 4
            // shows just its fill; a jump of 0 rows stays in this loop.
            m_x += d[m_pos];
            const int down = d[m_pos + 1];
            m_pos += 2;
            if (down > 0) {
                m_codeRow = row + down;
                return;
            }
        } else {
            // c pixels as they are, padded to a whole word.
            const qsizetype bytes = rle4 ? (c + 1) / 2 : c;
            // Missing literal pixels are refused, unlike a missing code pair, which just ends the
            // picture.
            if (m_pos + bytes > size)
                refuse(m_fail, QStringLiteral("The bitmap's run-length coded pixels end early (row %1 of %2)")
                                   .arg(row)
                                   .arg(m_height));
            if (make)
                for (qint64 i = 0; i < c && m_x + i < w; ++i) {
                    const int b = d[m_pos + (rle4 ? i / 2 : i)];
                    put(m_x + i, rle4 ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
                }
            m_x += c;
            // Five pixels of 4 bits take 3 bytes, and the position moves by 4.
            m_pos += (bytes + 1) / 2 * 2;
        }
    }
}

const QRgb* DibRows::next(bool make)
{
    if (m_next >= m_height || m_h.embedded())
        return nullptr;
    const int row = m_next++;
    if (!m_h.runLength()) {
        if (!make)
            return nullptr;
        convert(rawRow(row), m_row.data());
        return m_row.data();
    }
    if (make)
        std::fill(m_row.begin(), m_row.end(), colour(0));
    // Rows a jump or the end of the codes passed over keep the first colour.
    if (m_codeRow == row)
        runLengthRow(row, make);
    return make ? m_row.data() : nullptr;
}

const uchar* DibRows::nextIndices(bool make)
{
    if (m_next >= m_height || m_h.embedded() || m_h.bpp > 8)
        return nullptr;
    if (m_index.size() != std::size_t(m_width))
        m_index.assign(std::size_t(m_width), 0);
    const int row = m_next++;
    if (!m_h.runLength()) {
        if (!make)
            return nullptr;
        unpackIndices(rawRow(row), m_index.data());
        return m_index.data();
    }
    if (make)
        std::fill(m_index.begin(), m_index.end(), uchar(0));
    // Runs even when no row is wanted, to move past this row's codes.
    if (m_codeRow == row)
        runLengthRow(row, make, true);
    return make ? m_index.data() : nullptr;
}

} // namespace plat
