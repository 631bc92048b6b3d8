#pragma once
// Small drawing routines shared by the renderers, the design entities and the
// dialogs:
//  - styled lines (dash, dot, dash-dot, dash-dot-dot) of any width, drawn
//    point by point along the line walk so that the pattern keeps its
//    proportions at every width and on every device, and continues from one
//    segment to the next;
//  - the line-style text "style/width/colour";
//  - bitmap and placeable-metafile helpers used when section pictures are drawn;
//  - four-corner records for rotated rectangles.

#include "platform/Canvas.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// Line style codes: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (the
// pen styles of the same codes; 5 is the clear pen).
enum TLineStyle : int { lsSolid = 0, lsDash = 1, lsDot = 2, lsDashDot = 3, lsDashDotDot = 4 };

// Visits the points of the line from (x1, y1) towards (x2, y2), the end point
// itself excluded, in the order and with the pixel choices of the platform's
// line walker.
void LineDDA(int x1, int y1, int x2, int y2, const std::function<void(int x, int y)>& visit);

// Draws a styled line in device pixels. phase is the number of line points
// walked so far in the current run of styled segments (start at 0 for a new
// figure); it is handed back advanced. A vertical line is cut to the rows 0
// to clipBottom. Leaves the canvas with a solid brush of the colour and the
// pen style set to the style code.
void DrawStyledLine(int x1, int y1, int x2, int y2, int clipBottom, int& phase, plat::Canvas& canvas, int style,
                    plat::COLORREF colour, int width);
// A run of styled lines of one style, colour and width, each added line
// drawn as DrawStyledLine draws it, the pattern carried from one to the next
// (the phase starts at 0). Solid lines are gathered and drawn together
// through the canvas's lines at the latest when the run is finished or
// destroyed; the pixels are those of drawing each in turn. The canvas is
// left as DrawStyledLine leaves it once any line was added.
class TStyledLineRun {
public:
    TStyledLineRun(plat::Canvas& canvas, int style, plat::COLORREF colour, int width, int clipBottom);
    ~TStyledLineRun();
    TStyledLineRun(const TStyledLineRun&) = delete;
    TStyledLineRun& operator=(const TStyledLineRun&) = delete;
    void add(int x1, int y1, int x2, int y2);
    // Draws what is gathered.
    void finish();

private:
    plat::Canvas& m_canvas;
    int m_style, m_width, m_clipBottom;
    plat::COLORREF m_colour;
    int m_phase = 0;
    bool m_started = false;
    std::vector<plat::Point> m_ends;
};
// Whether the point at pattern phase n is drawn for a style and width.
bool StyledPointOn(int style, int width, int n);
// One styled line from each point to the next, the pattern carried along.
void DrawStyledPolyline(const std::vector<plat::Point>& points, int clipBottom, plat::Canvas& canvas, int style,
                        plat::COLORREF colour, int width);
// The edges top, right, bottom and left of a rectangle as one styled figure,
// after filling it with fillColour when fill is set.
void DrawStyledRect(const plat::Rect& rect, plat::Canvas& canvas, int style, plat::COLORREF colour, int width,
                    bool fill, plat::COLORREF fillColour);

// Reads "style/width/colour". False when one of the three is not an integer.
// A style from 0 to 4 is stored; another style leaves style unchanged and the
// result is still true.
bool ParseLineSpec(const QString& text, int& style, int& width, plat::COLORREF& colour);
// "%d/%d/%d" of style, width and colour (the colour as a signed 32-bit value).
QString LineSpecText(int style, int width, plat::COLORREF colour);
void AssignLineStyle(std::uint8_t& outStyle, int& outWidth, plat::COLORREF& outColour, int style, int width,
                     plat::COLORREF colour);

// A sample of a line style in a picture: a white box with a black frame and
// the line across its middle.
void DrawLineSample(int style, int width, plat::COLORREF colour, plat::Canvas& picture);
// A line sample across the middle of a rectangle of a canvas, on white.
// Nothing when the rectangle is lower than the width. The pen is kept.
void DrawLineStyleBox(int style, int width, plat::COLORREF colour, plat::Canvas& canvas, const plat::Rect& rect);

// Reads the size of a bitmap file from its header; returns the file size in
// bytes. Throws plat::FormatError for a file that is not a bitmap.
std::int64_t GetBitmapFileInfo(const QString& fileName, int& width, int& height);
// Copies a bitmap stretched to (x, y, width, height); nothing for an empty bitmap.
void StretchBitmapToDC(plat::Canvas& canvas, const QImage& bitmap, int x, int y, int width, int height);

// Plays a Windows metafile file into a bitmap of the picture's own size and
// draws that bitmap stretched into rect. A picture without width or height
// gives the warning "Unable to convert this Window's metafile (wmf)."; a file
// that cannot be read throws plat::FormatError.
void DrawMetafileFileAsBitmap(plat::Canvas& canvas, const plat::Rect& rect, const QString& fileName);

// Placeable metafile header: turns the bytes of a plain Windows metafile into
// a placeable metafile with the bounding box and the screen's units per inch.
void AddPlaceableHeader(QByteArray& stream, std::uint32_t sizeInWords, const plat::Rect& boundingBox);
// The exclusive-or of the first ten 16-bit words of a placeable header.
std::uint16_t PlaceableChecksum(const QByteArray& header);

// Four corners of a rectangle, top-left, top-right, bottom-right, bottom-left.
struct TDPoint {
    double x = 0;
    double y = 0;
};
struct TCorners {
    TDPoint p[4];
};
void TranslateCorners(TCorners& corners, double dx, double dy);
// A positive angle (degrees) turns the figure counter-clockwise on a screen
// whose y axis points down.
void RotateCornersAboutOrigin(TCorners& corners, double angle);
void RotateCorners(TCorners& corners, const TDPoint& centre, double angle);
void InitCorners(TCorners& corners, double left, double top, double right, double bottom);
// Floor of the smallest and ceiling of the largest coordinates.
plat::Rect CornersBounds(const TCorners& corners);
