#pragma once
// A canvas for tests: records every drawing call and every state change as one
// readable line, and measures text with the same measurer as the bitmap and
// printer canvas (platform/Fonts.h), so layouts computed on it are those drawn.
//
// Line format (one line a call, fields separated by one blank):
//   colours  the COLORREF value in upper-case hex, 6 digits (8 when the high
//            byte is set): RGB(255,0,0) is "0000FF", clWindow is "80000005"
//   pen      style/width/colour                     e.g. 0/1/000000
//   brush    solid/colour | clear | hatch/style/colour | pattern/WxH
//   font     face/height/width/escapement/weight/italic/underline/strikeout
//            with 0 or 1 for the last three         e.g. Arial/-13/0/0/400/0/0/0
//   point    x,y        rectangle  l,t,r,b (right and bottom excluded)
//   region   its rectangles l,t,r,b joined by ';' ("empty" when it has none)
//
//   State changes                     Drawing
//   SetPen <pen>                      Line x1,y1,x2,y2 pen=<pen>
//   SetBrush <brush>                  Polyline <point> <point> ... pen=<pen>
//   SetFont <font>                    Polygon <point> ... [| <point> ...] fill=alternate|winding pen=<pen> brush=<brush>
//   SetTextColor <colour>             Rectangle <rect> pen=<pen> brush=<brush>
//   SetBkColor <colour>               Ellipse <rect> pen=<pen> brush=<brush>
//   SetBkMode opaque|transparent      FillRect <rect> brush=<brush>
//   SetTextAlign <flags, decimal>     FillRegion <region> brush=<brush>
//   SetPolyFillMode alternate|winding SetPixel <point> <colour>
//   MoveTo <point>                    Text <point> "<text>" align=<flags> font=<font> color=<colour> bk=opaque|transparent/<colour>
//   Clip none | Clip <region>              [opts=<flags>] [rect=<rect>] [dx=a,b,...]
//   SetWorldTransform m11,m12,m21,m22,dx,dy
//   SaveDC                            StretchDraw <rect> src=<rect> picture=WxH[/alpha]
//   RestoreDC
//
// In the text of a Text line, '\' and '"' are escaped with '\', and CR, LF and
// tab are written \r, \n and \t. Coordinates are the logical ones of the call
// (before the world transform). frameRect records as four FillRect lines;
// drawText records the state changes it makes and one Text line a line.

#include "platform/Canvas.h"

#include <QString>
#include <vector>

namespace plat {

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(int dpi = 96, Size size = Size{1000, 1000});
    ~RecordingCanvas() override;

    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    Size deviceSize() const override { return m_size; }

    const std::vector<QString>& lines() const { return m_lines; }
    // All lines joined with '\n'.
    QString text() const;
    // The lines that start with a prefix (e.g. "Text ").
    std::vector<QString> linesStartingWith(const QString& prefix) const;
    void clear() { m_lines.clear(); }
    // Whether state changes are recorded (on by default).
    void setRecordState(bool on) { m_recordState = on; }

    // The pieces of the line format, for tests that build expected lines.
    static QString colorText(COLORREF c);
    static QString penText(const Pen& p);
    static QString brushText(const Brush& b);
    static QString fontText(const Font& f);
    static QString rectText(const Rect& r);

protected:
    void stateChanged(StateChange what) override;
    void doLine(Point from, Point to) override;
    void doPolyline(const std::vector<Point>& pts) override;
    void doPolygons(const std::vector<std::vector<Point>>& polys) override;
    void doRectangle(const Rect& r) override;
    void doEllipse(const Rect& r) override;
    void doFillRect(const Rect& r, const Brush& b) override;
    void doFillRegion(const Region& rgn, const Brush& b) override;
    void doSetPixel(int x, int y, COLORREF c) override;
    void doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                   const std::vector<int>& dx) override;
    void doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src) override;
    Size doTextExtent(const QString& text) const override;
    TextMetrics doTextMetrics() const override;

private:
    void add(const QString& line) { m_lines.push_back(line); }
    int m_dpi;
    Size m_size;
    bool m_recordState = true;
    std::vector<QString> m_lines;
};

} // namespace plat
