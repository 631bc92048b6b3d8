#pragma once
// The page-layout program's text formatter. Every page object that prints
// text measures and draws it here, so that a page looks the same on the
// screen at any zoom, on the printer and in an exported picture: character
// widths are measured once at the font's design resolution (its EM square)
// and scaled to the requested size in floating point, and each character is
// placed at its own rounded position. A line therefore has the same width and
// breaks at the same words on every device.
//
// This is the page-layout program's own formatter (namespace qw); the log
// program's formatter in foundation/ has other operations and flags.

#include "platform/Canvas.h"
#include "platform/Gdi.h"

#include <QString>
#include <array>
#include <optional>

namespace qw {

// DrawText flags.
enum TPageTextFlags : int {
    ptCenter = 0x001,      // centre each line on the rectangle's middle
    ptRight = 0x002,       // right-align each line (when ptCenter is clear)
    ptWordBreak = 0x010,   // break lines only at blanks and after hyphens
    ptNoClip = 0x100,      // keep laying out lines below the rectangle's bottom
    ptMeasureOnly = 0x400, // draw nothing; return the needed rectangle
};

class TLineBreaker;

class TTextFormat {
public:
    // canvas: the target of all output, whose selected font is used for
    // drawing; font: the font measured; margins in inches.
    TTextFormat(plat::Canvas& canvas, const plat::Font& font, double pointSize, int resolution,
                double leftMargin = 0, double rightMargin = 0, double topMargin = 0, double bottomMargin = 0);

    double PointSize = 0;
    int Resolution = 96;
    double LineHeight = 0;
    std::array<double, 256> CharWidths{};
    int LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    bool WordBreak = false;
    // The width lines are broken against, in device pixels, when the caller
    // knows it exactly (a box in page units); otherwise the rectangle's
    // width less the margins. Widths rounded to whole pixels differ from
    // device to device and would break lines at other words.
    std::optional<double> LayoutWidth;
    int BackgroundMode = plat::bkTransparent;
    plat::COLORREF BackgroundColour = 0xFFFFFF;

    int InchesToDevice(double inches) const;
    // Fills LineHeight and CharWidths for a font of `pixelSize` pixels.
    void MeasureFont(double pixelSize);
    // Width: the sum of the widths of the characters of code 32 and above;
    // height: LineHeight. (0, 0) for an empty text.
    void TextExtent(const QString& text, double& width, double& height) const;
    double TextWidth(const QString& text) const;
    // Width of the characters first .. last - 1 of text.
    double PieceWidth(const QString& text, int first, int last) const;
    // One line at a device point with the canvas's alignment; every
    // character at its own rounded position.
    void TextOut(int x, int y, const QString& text);
    // Turned text: 91 to 269 degrees are drawn turned by 180 and
    // right-aligned, so that text never reads upside down.
    void TextOutAngle(int x, int y, const QString& text, int angle);
    // As TextOutAngle, with the caller's alignment for the call.
    void TextOutAligned(int x, int y, const QString& text, unsigned alignment, int angle);
    // Lays out and draws text in r (device pixels); see TPageTextFlags.
    void DrawText(const QString& text, plat::Rect& r, int flags);

    // The Windows-1252 code of a character (for the width table); '?' for a
    // character without one.
    static int CodeOf(QChar c);
    double CharWidth(QChar c) const { return CharWidths[std::size_t(CodeOf(c))]; }

private:
    plat::Canvas& m_canvas;
    plat::Font m_font;
};

// Breaks a text into lines for a TTextFormat. Positions are 0-based indices
// into Text; a line is the characters start .. end - 1.
class TLineBreaker {
public:
    explicit TLineBreaker(const QString& text) : Text(text) {}

    QString Text;
    int Position = 0;
    double LastWidth = 0;
    double LastHeight = 0;
    // The end of the previous line after its trailing blanks were dropped
    // (set by the caller); -1 when it was not trimmed.
    int TrimmedEnd = -1;

    bool NextLine(const TTextFormat& format, double maxWidth, int& start, int& end);
    bool SkipBlanks();
    void SkipWord();
    bool IsBreakPosition(int r) const;

private:
    bool isBlank(int i) const { return Text.at(i).unicode() <= 32; }
    bool isCR(int i) const { return i >= 0 && i < Text.size() && Text.at(i).unicode() == 13; }
    void measure(const TTextFormat& format, int first, int last);
};

// Turns integer points about an origin; on a device whose y axis points
// down a positive angle turns clockwise.
class T2DMath {
public:
    T2DMath(int angle, const plat::Point& origin) { SetAngle(angle); SetOrigin(origin); }
    void SetAngle(int angle);
    void SetOrigin(const plat::Point& origin) { Origin = origin; }
    plat::Point Rotate(const plat::Point& p) const;
    plat::Point ToOrigin(const plat::Point& p) const { return {p.x - Origin.x, p.y - Origin.y}; }
    plat::Point FromOrigin(const plat::Point& p) const { return {p.x + Origin.x, p.y + Origin.y}; }

    long double Sin = 0;
    long double Cos = 1;
    plat::Point Origin{0, 0};
};

} // namespace qw
