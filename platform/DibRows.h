#pragma once
// Device-independent bitmaps: the one reader of their pixels. A bitmap
// file (after its 14-byte file header) and a metafile's bitmap records hold
// the same header (12 bytes, or 40 to 124), colour masks, colour table and
// rows: 1, 4 and 8 bits with a palette (plain or run-length coded), 16 and
// 32 bits (5-5-5, 8-8-8 or with their masks), 24 bits; the rows come bottom
// first unless the height is negative. The header, masks and table are
// checked once, before anything is allocated; the rows are then read one at
// a time in the order the bits hold them, and only those asked for are
// made, so a caller holds one row of the picture, never the picture.

#include <QByteArray>
#include <QByteArrayView>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

constexpr std::uint32_t kDibRgb = 0, kDibRle8 = 1, kDibRle4 = 2, kDibBitfields = 3, kDibJpeg = 4, kDibPng = 5;

// How a refusal is given: the callback throws (FormatError naming the file
// and the record); it never returns.
using DibFail = std::function<void(const QString& why)>;

struct DibHeader {
    std::uint32_t headerSize = 0;
    bool core = false; // the 12-byte header of older programs
    qint64 width = 0;
    qint64 height = 0; // negative: the top row first
    int bpp = 0;
    std::uint32_t compression = kDibRgb;
    std::uint32_t colours = 0;            // entries of the colour table
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha as stated
    std::size_t infoSize = 0;              // header, masks after it and colour table

    qint64 rows() const { return height < 0 ? -height : height; }
    bool topDown() const { return height < 0; }
    bool runLength() const { return compression == kDibRle8 || compression == kDibRle4; }
    // A PNG or JPEG picture in place of the rows.
    bool embedded() const { return compression == kDibJpeg || compression == kDibPng; }
    // Where the colour table starts: after the header and the three masks a
    // 40-byte header with BI_BITFIELDS has behind it.
    std::size_t tableStart() const { return headerSize + (masksAfterHeader() ? 12 : 0); }
    bool masksAfterHeader() const { return !core && headerSize == 40 && compression == kDibBitfields; }
};

// The header at the start of `info` (its colour table may follow), checked
// against what `info` holds: a size of no pixels or above maxPixels, an
// unknown header size, a depth none of the layouts has, colour masks cut
// short are refused through `fail`.
DibHeader ReadDibHeader(QByteArrayView info, qint64 maxPixels, const DibFail& fail);

// What a colour of the bitmap's pixels becomes, where callers differ.
enum class DibAlpha {
    None,        // every pixel opaque
    StatedMask,  // from the alpha mask a BI_BITFIELDS header states
    FourthByte,  // that, or the fourth byte of 32-bit pixels; a channel all
                 // zero (pictures of programs that leave it so) is opaque
};
struct DibRules {
    DibAlpha alpha = DibAlpha::None;
    // Samples of fewer than 8 bits (16-bit pixels): shifted up (31 of 5
    // bits gives 248) as the toolkit's whole reader of bitmap files takes
    // them, so a bitmap file gives one picture whichever reader reads it;
    // else spread over the whole range (31 gives 255) as a device draws a
    // metafile's bitmap.
    bool shiftShortSamples = false;
    qint64 maxPixels = 0;
};

class DibRows {
public:
    // `info` holds the header and the colour table (entries it does not
    // hold are black), `bits` the rows. Uncompressed rows must all be
    // there; run-length codes are read as far as they go (rows they do not
    // reach, and pixels a code leaves out, are the first colour).
    DibRows(QByteArrayView info, QByteArrayView bits, const DibRules& rules, DibFail fail);
    DibRows(const DibRows&) = delete;
    DibRows& operator=(const DibRows&) = delete;

    const DibHeader& header() const { return m_h; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool topDown() const { return m_h.topDown(); }
    // The picture row (top first) of a file row.
    int upright(int fileRow) const { return topDown() ? fileRow : m_height - 1 - fileRow; }
    // The file row of a picture row.
    int fileRow(int uprightRow) const { return upright(uprightRow); }
    const std::vector<QRgb>& palette() const { return m_palette; }
    QRgb colour(int index) const
    {
        return index >= 0 && std::size_t(index) < m_palette.size() ? m_palette[std::size_t(index)] : qRgb(0, 0, 0);
    }
    // The bytes of an uncompressed file row, and of a row (padded to 4).
    const uchar* rawRow(int fileRow) const { return data() + m_stride * std::size_t(fileRow); }
    std::size_t stride() const { return m_stride; }

    // The next file row (0 first): its width() pixels (ARGB32, valid until
    // the next call) when `make` is set, else nullptr: the row is read over
    // without making a pixel. Past the last row, nullptr.
    const QRgb* next(bool make);
    // The same for a bitmap of 1, 4 or 8 bits: the next file row's colour
    // indices, one byte a pixel (valid until the next call), where a caller
    // keeps the bitmap's colour table; the first index where no code
    // reaches. For other depths, nullptr.
    const uchar* nextIndices(bool make);

private:
    const uchar* data() const { return reinterpret_cast<const uchar*>(m_bits.data()); }
    void convert(const uchar* src, QRgb* dst) const;
    // Reads the codes of the file row `row` (the one the codes are at) up to
    // its end, the pixels into m_row when `make`.
    // With `indices`, the colour indices go into m_index instead.
    void runLengthRow(int row, bool make, bool indices = false);
    void unpackIndices(const uchar* src, uchar* dst) const;

    DibHeader m_h;
    QByteArrayView m_bits;
    DibFail m_fail;
    std::vector<QRgb> m_palette;
    int m_width = 0, m_height = 0;
    std::size_t m_stride = 0;
    // Per colour: the mask moved down to bit 0, its shift and width.
    std::uint32_t m_mask[4] = {0, 0, 0, 0};
    int m_shift[4] = {0, 0, 0, 0}, m_bitCount[4] = {0, 0, 0, 0};
    bool m_shiftUp = false;
    std::vector<QRgb> m_row;
    std::vector<uchar> m_index;
    int m_next = 0;
    // Run-length codes: where they are read, the file row they draw into
    // (past the last once they end) and the column.
    qsizetype m_pos = 0;
    qint64 m_codeRow = 0, m_x = 0;
};

} // namespace plat
