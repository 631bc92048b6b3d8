#pragma once
// Resampling of 32-bit pictures with a filter kernel, for symbols and pictures
// drawn at another size. The cosine filter weighs a source pixel at distance d
// (in source pixels, widened by the reduction factor when reducing) with
// (1 + cos(pi * d)) / 2 for |d| < 1, so enlarged pictures get smooth edges and
// reduced ones blend the pixels they cover. The Mitchell filter (a cubic
// with B = C = 1/3 over two source pixels each way) keeps pictures sharper
// when they are scaled to the page: the renderers use it for pictures and
// raster symbols. Nearest takes the source pixel under each target pixel's
// centre; Linear is the triangle over one source pixel each way, Spline the
// cubic B-spline over two and Lanczos the three-lobed windowed sinc. Every
// kernel is widened by the reduction factor when reducing.

#include <QImage>
#include <algorithm>
#include <functional>
#include <vector>

namespace plat {

enum class ResampleFilter { Cosine, Mitchell, Nearest, Linear, Spline, Lanczos };

// Returns `src` resampled to width x height as Format_ARGB32 (a null image
// when a size is not positive or src is null). Colours are blended with
// their alpha (premultiplied).
QImage Resample(const QImage& src, int width, int height, ResampleFilter filter = ResampleFilter::Cosine);

// The part (in target pixels) of `src` resampled to fullWidth x fullHeight:
// the pixels Resample(src, fullWidth, fullHeight).copy(part) would give,
// without making the whole picture. Memory is the part and one row of it,
// whatever the full size. A null image when the part misses the picture.
QImage ResamplePart(const QImage& src, int fullWidth, int fullHeight, const QRect& part,
                    ResampleFilter filter = ResampleFilter::Cosine);

// Resamples a picture handed over one row at a time, top to bottom, to
// width x height: a decoder feeds its rows straight in, so the picture is
// never held whole. Only the target and the target rows still being summed
// are kept (the kernel's reach: a few rows). Gives the same pixels as
// Resample up to rounding.
//
// With a part (in target pixels), only that part of the width x height
// target is made, as ResamplePart makes it: the screen keeps what it shows
// of a picture drawn far larger than the window.
// A target handed on a band of rows at a time as its rows are made, not
// held whole: `take` gets each band (at most `rows` rows, the last may be
// fewer) and the target row it starts at, top to bottom. A band is the
// rows as they are held (Format_ARGB32, or ARGB32_Premultiplied where they
// were resampled), valid during the call only.
struct RowBands {
    int rows = 0;
    std::function<void(const QImage& band, int firstRow)> take;
    // Asked before each source row is taken in, when given: a reading whose
    // output is to stop stops there (this throws) rather than at the next
    // band, however long a band takes to make. With no rows (or no take)
    // nothing is banded: the target is made whole, and `between` is still
    // asked before each source row.
    std::function<void()> between;
};

class RowResampler {
public:
    // With bands, only a band of the target is held: each is handed to
    // bands->take once its rows are made.
    RowResampler(int srcWidth, int srcHeight, int width, int height, ResampleFilter filter,
                 const QRect& part = QRect(), const RowBands* bands = nullptr);
    ~RowResampler();
    RowResampler(const RowResampler&) = delete;
    RowResampler& operator=(const RowResampler&) = delete;

    // False when the target cannot be made (no memory, a size not above 0).
    bool ok() const { return !m_out.isNull(); }
    // The next source row: srcWidth pixels of `channels` 8-bit samples each
    // (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), or of 32-bit ARGB pixels
    // (addRow32).
    void addRow(const unsigned char* samples, int channels);
    void addRow32(const QRgb* pixels);
    int rowsAdded() const { return m_next; }
    // True when the next source row is one the target is made of; a row
    // that is not may be passed over (passRow) without making its pixels.
    bool wantsNext() const;
    // The next source row, not wanted (wantsNext() was false): counted,
    // not read.
    void passRow();
    // The next `count` rows added are passed over: the picture resampled is
    // the rows after them (as many as srcHeight).
    void skipSourceRows(int count) { m_skip = std::max(count, 0); }
    // The target (Format_ARGB32, the part's size when a part was given) once
    // every source row was added; a null image before. The target is handed
    // over, unmultiplied in place (a picture drawn at a printer's resolution
    // is held once, not twice): asked for again, it is a null image. In
    // bands, the target's last row (every band was handed on). With
    // `opaque` (every source pixel was opaque), the target is handed over
    // as Format_RGB32, its bytes as they are.
    QImage result(bool opaque = false);

private:
    bool wanted(int sourceRow) const;
    void addLoaded(bool used);
    // At the source's own size: a source row is a target row as it is.
    void addOwnRow(const QRgb* pixels);
    // The nearest pixel: a source row is the target rows that take it, each
    // pixel the source pixel of its column; nullptr for a row passed over.
    void addNearestRow(const QRgb* pixels);
    // The target row being written, in the band held.
    QRgb* targetRow(int y) { return reinterpret_cast<QRgb*>(m_out.scanLine(y - m_bandFirst)); }
    // Hands on the band held once its last row is written.
    void passBand();
    int m_srcWidth, m_srcHeight;
    int m_width = 0, m_height = 0; // the target made (the part's size)
    int m_partX = 0, m_partY = 0;
    bool m_own = false; // the target is the source at its own size
    bool m_nearest = false; // every target pixel is one source pixel
    const RowBands* m_bands = nullptr;
    const RowBands* m_asked = nullptr; // its `between` is asked before each row
    int m_bandFirst = 0; // the target row the band held starts at
    std::vector<QRgb> m_ownRow;
    QImage m_lastRow; // in bands: the target's last row
    int m_srcX0 = 0, m_srcX1 = -1; // the source columns the target reaches
    int m_next = 0;
    int m_skip = 0;
    int m_firstOpen = 0; // the first target row not yet written
    std::vector<double> m_line; // the source row across: width x 4 channels
    std::vector<std::vector<double>> m_open; // sums of the open target rows
    std::vector<int> m_firstSource;           // per target row: its first source row
    std::vector<std::vector<double>> m_rowWeights;
    std::vector<int> m_colFirst;
    std::vector<std::vector<double>> m_colWeights;
    std::vector<double> m_row; // one source row as (a, r, g, b) premultiplied
    QImage m_out;
};

} // namespace plat
