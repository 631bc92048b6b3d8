#pragma once
// The rows of a picture as its file stores them (bottom first, or each row
// right to left, as some kinds may), resampled into the size the picture
// is drawn at: the row readers of every kind feed their rows here in the
// file's order and take the target, upright, at the end.

#include "platform/PictureCodecs.h"
#include "platform/Resample.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

namespace plat {

class RowSink {
public:
    // A picture of srcWidth x srcHeight resampled to width x height (only
    // `part` of it when given), the picture rows `rows` only. Throws
    // FormatError naming the source when the target cannot be made; ok()
    // is false when the rows leave none.
    RowSink(int srcWidth, int srcHeight, int width, int height, const QRect& part, SourceRows rows, bool bottomUp,
            bool rightToLeft, const QString& source);
    RowSink(const RowSink&) = delete;
    RowSink& operator=(const RowSink&) = delete;

    bool ok() const { return m_into != nullptr; }
    // True when the next file row is one the target needs.
    bool takesNext() const { return m_next >= m_from && m_next < m_to; }
    // True once every file row the target needs was given: the decoder may
    // stop.
    bool done() const { return m_next >= m_to; }
    int nextFileRow() const { return m_next; }
    // The first file row the target needs.
    int firstFileRow() const { return m_from; }
    // The file row after the last one the target needs.
    int endFileRow() const { return m_to; }
    // The next file row: srcWidth pixels of `channels` 8-bit samples (1
    // grey, 2 grey and alpha, 3 RGB, 4 RGBA) or of 32-bit ARGB pixels.
    void addRow(const unsigned char* samples, int channels);
    void addRow32(const QRgb* pixels);
    // The next file row, not needed: passed over.
    void skipRow() { passRow(); }
    // The target, upright, handed over (asked for again, a null image); a
    // null image before every row it needs came.
    QImage result();

private:
    // Counts a file row; every few rows the pages of the picture file
    // passed so far are let go (LetGoOfPictureFilePages). A row the target
    // does not take is asked about as a taken one is (RowBands' between):
    // a reading that passes over many rows to reach its part stops too.
    int passRow();

    int m_width;
    int m_from = 0, m_to = 0; // the file rows the target needs
    int m_next = 0;
    bool m_bottomUp, m_rightToLeft;
    std::vector<unsigned char> m_flipped;
    RowBands m_upright; // bands of a picture stored bottom first, turned upright
    QImage m_uprightBand; // the band turned upright, its memory used again band after band
    std::function<void()> m_between;
    std::unique_ptr<RowResampler> m_into;
};

} // namespace plat
