#pragma once
// The one drawing interface of the programs. Everything that draws (pattern and
// symbol painters, text formatting, design entities, compiled-log renderers,
// page objects, plot files) draws on a Canvas, never on QPainter directly.
//
// The rules are those of the classic device context:
//  - a pen of width 0 or 1 draws one pixel wide; a line does not draw its end
//    pixel; cosmetic styled pens (dash, dot, ...) draw their on/off runs only
//    at width 0 or 1, wider styled pens draw solid;
//  - Rectangle, Ellipse and FillRect exclude the right and bottom edge;
//    Rectangle and Ellipse outline with the pen and fill with the brush;
//  - hatch brushes draw their lines in the brush colour and, with the opaque
//    background mode, their gaps in the background colour; pattern brushes
//    take the text colour for 0 bits and the background colour for 1 bits;
//    brush patterns are aligned to the device origin;
//  - text is placed by the text alignment flags at its reference point and
//    rotated by the font's escapement; the opaque background mode fills the
//    text cell with the background colour;
//  - the clip region is in device pixels and is not moved by the world
//    transform; SaveDC/RestoreDC save and restore all of the state.
//
// Back ends: QPainterCanvas (images, widgets, printers, PDF), the EMF and WMF
// writers, and RecordingCanvas for tests. Back ends implement the protected
// do* operations; the public operations keep the state and call them.

#include "platform/Gdi.h"
#include "platform/Region.h"

#include <QString>
#include <optional>
#include <vector>

namespace plat {

class Canvas {
public:
    Canvas();
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Device: pixels per inch and size in pixels.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual Size deviceSize() const = 0;

    // Selected objects and modes. Each setter returns the previous value.
    Pen setPen(const Pen& p);
    const Pen& pen() const { return m_state.pen; }
    Brush setBrush(const Brush& b);
    const Brush& brush() const { return m_state.brush; }
    Font setFont(const Font& f);
    const Font& font() const { return m_state.font; }
    COLORREF setTextColor(COLORREF c);
    COLORREF textColor() const { return m_state.textColor; }
    COLORREF setBkColor(COLORREF c);
    COLORREF bkColor() const { return m_state.bkColor; }
    int setBkMode(int mode);
    int bkMode() const { return m_state.bkMode; }
    unsigned setTextAlign(unsigned flags);
    unsigned textAlign() const { return m_state.textAlign; }
    int setPolyFillMode(int mode);
    int polyFillMode() const { return m_state.polyFillMode; }

    // Pen mode for interactive feedback: copy (the default) or not-XOR, where
    // every pixel drawn becomes the inverse of the XOR of the drawing colour
    // and the device, so drawing a shape twice leaves the device as it was.
    // Back ends that cannot combine with the device draw in copy mode.
    virtual void setNotXorMode(bool on) {}
    virtual bool notXorMode() const { return false; }

    // Current position.
    Point moveTo(int x, int y);
    Point currentPosition() const { return m_state.pos; }

    // Save and restore the whole state; restoreDC(-1) restores the last save.
    int saveDC();
    bool restoreDC(int id = -1);

    // Clipping, in device pixels. No clip region means the whole device.
    void selectClipRgn(const Region* rgn);
    void extSelectClipRgn(const Region& rgn, RegionOp op);
    void intersectClipRect(const Rect& r);
    void excludeClipRect(const Rect& r);
    // Intersects the clip with a polygon (device pixels) kept as a path, for
    // shapes whose region would be too costly to build (a self-crossing
    // polygon of thousands of vertices at printer resolution). Back ends
    // that cannot clip to a path get the polygon's region. The clip region
    // becomes its intersection with the polygon's bounding box; selecting a
    // region, or combining one other than by intersection, drops the path.
    void intersectClipPolygon(const std::vector<Point>& pts, int fillMode);
    bool hasClipRegion() const { return m_state.clip.has_value(); }
    std::optional<Region> clipRegion() const { return m_state.clip; }
    Rect clipBox() const;

    // World transform (applies to logical coordinates of drawing calls).
    void setWorldTransform(const XForm& x);
    const XForm& worldTransform() const { return m_state.xform; }

    // Drawing.
    void lineTo(int x, int y);
    void polyline(const std::vector<Point>& pts);
    void polygon(const std::vector<Point>& pts);
    void polyPolygon(const std::vector<std::vector<Point>>& polys);
    void rectangle(int l, int t, int r, int b);
    void rectangle(const Rect& r) { rectangle(r.left, r.top, r.right, r.bottom); }
    void ellipse(int l, int t, int r, int b);
    void fillRect(const Rect& r, const Brush& b);
    void frameRect(const Rect& r, const Brush& b);
    void fillRegion(const Region& rgn, const Brush& b);
    void setPixel(int x, int y, COLORREF c);
    // setPixel of each point in turn, in one call.
    void setPixels(const std::vector<Point>& pts, COLORREF c);
    // Pairs of points drawn in one call: each pair as moveTo(a), lineTo(b),
    // setPixel(b, endColor) (a line with its end pixel), or as setPixel(a,
    // endColor) when a and b are the same point. The result, the current
    // position included, is that of those calls in order.
    void lineSegments(const std::vector<Point>& ends, COLORREF endColor);
    // Pairs of points drawn in one call, each pair as moveTo(a), lineTo(b)
    // (a line without its end pixel). The result, the current position
    // included, is that of those calls in order.
    void lines(const std::vector<Point>& ends);
    // Reads a pixel where the device allows it (bitmaps); otherwise clNone.
    virtual COLORREF getPixel(int x, int y) const;

    // Text.
    void textOut(int x, int y, const QString& text);
    // dx: per-character advances in logical units (may be empty).
    void extTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                    const std::vector<int>& dx = {});
    // Word-wrapped text in a rectangle; returns the height of the text.
    // With DT_CALCRECT only measures and widens or shortens rect.
    int drawText(const QString& text, Rect& rect, unsigned flags);
    Size textExtent(const QString& text) const;
    int textWidth(const QString& text) const { return textExtent(text).cx; }
    int textHeight(const QString& text) const { return textExtent(text).cy; }
    TextMetrics textMetrics() const;

    // Bitmaps. The picture is drawn stretched into dest from the source
    // rectangle src (whole picture when src is empty). Pictures with an alpha
    // channel are blended; others are copied.
    void stretchDraw(const Rect& dest, const QImage& picture, const Rect& src = Rect{});

protected:
    struct State {
        Pen pen;
        Brush brush = Brush::solid(clWhite);
        Font font;
        COLORREF textColor = clBlack;
        COLORREF bkColor = clWhite;
        int bkMode = bkOpaque;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int polyFillMode = pfAlternate;
        Point pos;
        std::optional<Region> clip;
        XForm xform;
        // Polygons the clip is intersected with, as paths (intersectClipPolygon).
        std::vector<std::vector<Point>> clipPaths;
        std::vector<int> clipPathModes;
    };
    const State& state() const { return m_state; }

    // Called after any state change so the back end can follow it (metafile
    // writers emit their records here). `what` names the part that changed.
    // Position: the current position was set by moveTo (lineTo and text output
    // with TA_UPDATECP move it without a call).
    enum class StateChange { Pen, Brush, Font, TextColor, BkColor, BkMode, TextAlign, PolyFillMode, Clip, Transform, Save, Restore, Position };
    virtual void stateChanged(StateChange what) {}
    // True where the back end clips to the paths of intersectClipPolygon.
    virtual bool clipsToPaths() const { return false; }

    // Back-end primitives. Coordinates are logical (before the world transform).
    virtual void doLine(Point from, Point to) = 0;
    virtual void doPolyline(const std::vector<Point>& pts) = 0;
    virtual void doPolygons(const std::vector<std::vector<Point>>& polys) = 0;
    virtual void doRectangle(const Rect& r) = 0;
    virtual void doEllipse(const Rect& r) = 0;
    virtual void doFillRect(const Rect& r, const Brush& b) = 0;
    virtual void doFillRegion(const Region& rgn, const Brush& b) = 0;
    virtual void doSetPixel(int x, int y, COLORREF c) = 0;
    // lineSegments at once where the back end can; false: the calls are made
    // one by one.
    virtual bool doLineSegments(const std::vector<Point>& ends, COLORREF endColor) { return false; }
    // lines at once where the back end can; false: the calls are made one
    // by one.
    virtual bool doLines(const std::vector<Point>& ends) { return false; }
    // setPixels at once where the back end can; false: the calls are made
    // one by one.
    virtual bool doSetPixels(const std::vector<Point>& pts, COLORREF c) { return false; }
    virtual void doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                           const std::vector<int>& dx) = 0;
    virtual void doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src) = 0;
    // Measuring with the selected font, in logical units.
    virtual Size doTextExtent(const QString& text) const = 0;
    virtual TextMetrics doTextMetrics() const = 0;

private:
    // Puts `value` in a state field, tells the back end, and returns the old value.
    template <class T>
    T replaceState(T& field, const T& value, StateChange what)
    {
        T old = field;
        field = value;
        stateChanged(what);
        return old;
    }

    State m_state;
    std::vector<State> m_saved;
};

} // namespace plat
