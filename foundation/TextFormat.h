#pragma once
// Device-independent text formatting.
//
// Wrapped text (notes, text boxes, descriptions, interval texts) must break
// into the same lines, with the same character positions, on the screen, on a
// printer, in a bitmap and in a metafile, although hinting gives slightly
// different glyph widths at every size. TTextFormat therefore measures the
// font once at its design size (its EM square, unhinted), scales those
// advances to the target size and resolution, breaks lines with that width
// table (TLineBreaker) and draws every line with explicit character advances.
// The compiler measures with the same object, so the layout found at compile
// time is the layout drawn later.

#include "platform/Canvas.h"
#include "platform/Gdi.h"

#include <QString>
#include <memory>
#include <vector>

// Draw flags of TTextFormat::DrawText and DrawTextInBand.
enum TTextFormatFlags : int {
    tfCenter = 0x001,      // centre the lines between the left and right edges
    tfRight = 0x002,       // align the lines to the right edge (when tfCenter is clear)
    tfWordBreak = 0x010,   // break lines only at blanks and after hyphens
    tfNoBottom = 0x100,    // lay out and draw all lines, even below the rectangle
    tfMeasureOnly = 0x400, // draw nothing; the rectangle comes back holding the text
};

// Design metrics of one face: advances and cell height in font units at the
// EM square, shared by every TTextFormat of that face.
struct TFontDesignMetrics;

// One laid-out line of a band: its text and its top in device units.
struct TLineRec {
    QString text;
    double y = 0;
};

class TLineBreaker;

class TTextFormat {
public:
    // canvas: the target on which text is drawn (the caller selects the font
    // into it for drawing); font: the font to measure; pointSize: its size in
    // points; resolution: the target's device units per inch; margins in inches.
    TTextFormat(plat::Canvas& canvas, const plat::Font& font, double pointSize, int resolution,
                double leftMargin = 0, double rightMargin = 0, double topMargin = 0,
                double bottomMargin = 0);
    ~TTextFormat();
    TTextFormat(const TTextFormat&) = delete;
    TTextFormat& operator=(const TTextFormat&) = delete;

    // Width: the sum of the advances of every character above code 31;
    // height: the line height. Both in device units.
    void TextExtent(const QString& text, double& width, double& height) const;
    double TextWidth(const QString& text) const;

    // Lays out and draws text in rect (device units); see TTextFormatFlags.
    // With tfMeasureOnly the rectangle comes back describing the whole text
    // (margins included); otherwise it stays shrunk by the margins.
    void DrawText(const QString& text, plat::Rect& rect, int flags);

    // Lays out text in rect and draws only the lines lying wholly between
    // bandTop and bandBottom, after moving the lines so that no line is cut by
    // a band edge. Used for text running over page boundaries.
    void DrawTextInBand(const QString& text, plat::Rect& rect, int flags, int bandTop, int bandBottom);

    // The lines stored by the last DrawTextInBand.
    const std::vector<TLineRec>& BandLines() const { return m_lines; }

    // Advance of one character in device units (code 0..255 of Windows-1252
    // from the table; other characters measured from the same design metrics).
    double CharWidth(QChar c) const;
    // Advances of every character of a line with running rounding, as the
    // line is drawn.
    std::vector<int> LineAdvances(const QString& line) const;

    plat::Canvas& Canvas() const { return m_canvas; }
    const plat::Font& FontHandle() const { return m_font; }
    double PointSize() const { return m_pointSize; }
    int Resolution() const { return m_resolution; }
    double LineHeight() const { return m_lineHeight; }
    double LineHeightWithLeading() const { return m_lineHeightLeading; }
    const double* CharWidths() const { return m_widths; }
    int LeftMargin() const { return m_leftMargin; }
    int RightMargin() const { return m_rightMargin; }
    int TopMargin() const { return m_topMargin; }
    int BottomMargin() const { return m_bottomMargin; }
    int LineCount() const { return m_lineCount; }
    bool WordMode() const { return m_wordMode; }

    // Callers set these directly: 1 transparent (initial) or 2 opaque, and
    // the background colour used when opaque.
    int BackgroundMode = plat::bkTransparent;
    plat::COLORREF BackgroundColour = plat::clWhite;

private:
    friend class TLineBreaker;
    void measureFont();
    void drawLine(int x, int y, const QString& line);
    void applyBackground();
    int alignedX(const plat::Rect& r, int flags);
    // The rectangle less the four margins.
    void insetByMargins(plat::Rect& rect) const;

    plat::Canvas& m_canvas;
    plat::Font m_font;
    double m_pointSize;
    int m_resolution;
    double m_lineHeight = 0;
    double m_lineHeightLeading = 0;
    double m_widths[256] = {};
    std::shared_ptr<TFontDesignMetrics> m_metrics;
    int m_leftMargin, m_rightMargin, m_topMargin, m_bottomMargin;
    int m_lineCount = 0;
    bool m_wordMode = false;
    std::vector<TLineRec> m_lines;
};

class TLineBreaker {
public:
    explicit TLineBreaker(const QString& text);

    // The next line that fits maxWidth (device units), as 1-based positions:
    // the line is the characters from lineStart up to but not including
    // lineEnd. False when the text is used up. Lines break at blanks and, in
    // word mode, after hyphens; a single word is never broken.
    bool NextLine(const TTextFormat& format, int maxWidth, int& lineStart, int& lineEnd);

    int Position() const { return m_position; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }

private:
    // Width of the characters from lineStart up to p (exclusive), summed
    // from the left exactly as TextExtent sums them.
    double measure(const TTextFormat& format, int lineStart, int p);
    QChar at(int p) const { return m_text.at(p - 1); }

    QString m_text;
    int m_position = 1;
    double m_width = 0;
    double m_height = 0;
    std::vector<double> m_prefix; // prefix widths of the current line
    int m_prefixStart = 0;
};

// The vertical device distance size x pixelsPerInch in the canvas's logical
// units, made positive, divided by 72 and then by divisor (integer divisions).
int FontHeightForDC(const plat::Canvas& canvas, int size, int pixelsPerInch, int divisor);

// The design metrics of a font as TTextFormat measures them (exposed for
// tests and for callers that measure without a canvas): units per EM, cell
// height and external leading in font units, and the advance of a character.
struct TFontDesignInfo {
    double unitsPerEm = 2048;
    double cellHeight = 0;
    double externalLeading = 0;
};
TFontDesignInfo FontDesignInfo(const plat::Font& font);
