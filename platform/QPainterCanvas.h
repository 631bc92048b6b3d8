#pragma once
// The QPainter back end of the canvas: draws with the device-context rules of
// Canvas.h onto any QPaintDevice (a QImage, a widget, a QPrinter or a PDF
// writer), and BitmapCanvas, a canvas that owns its picture.
//
// Drawing is aliased unless setAntialiasing(true) is asked for. On raster
// devices the pixel rules are exact: thin lines are walked pixel by pixel (the
// end pixel is left out, styled pens draw 18/6 dashes, 3/3 dots, 9/6/3/6
// dash-dots and 9/3/3/3/3/3 dash-dot-dots, their gaps in the background colour
// when the background mode is opaque), rectangles and ellipses are laid out on
// whole pixels inside their bounding box without the right and bottom edge.
// With a clear pen, Rectangle and Ellipse fill one pixel less in width and
// height, as the device context does. On vector devices (printers, PDF) the
// same shapes are drawn as Qt primitives.
//
// A world transform with rotation or shear is drawn with the QPainter
// transform. Pen widths above 1 are in logical units and scale with the
// transform; width 0 always draws one pixel. Brush patterns stay aligned to
// the device origin whatever the transform.

#include "platform/Canvas.h"

#include <QImage>
#include <QPainter>
#include <memory>

class QPaintDevice;

namespace plat {

class QPainterCanvas : public Canvas {
public:
    // Draws onto a device with a painter of its own, begun on the first drawing
    // call. dpi 0 takes the device's logical resolution.
    explicit QPainterCanvas(QPaintDevice* device, int dpiX = 0, int dpiY = 0);
    // Draws through a painter that is already active (a widget's paint event);
    // its transform at this point is kept as the base of the world transform.
    QPainterCanvas(QPainter* painter, Size deviceSize, int dpiX, int dpiY);
    ~QPainterCanvas() override;

    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    Size deviceSize() const override { return m_size; }

    // For a device larger than the picture drawn on (a window's visible part
    // of a larger page): the picture's top-left pixel shows the device pixel
    // (x, y). Drawing calls, clip regions and brush pattern alignment all
    // stay in the device's coordinates, as on the whole device; what falls
    // outside the picture is not drawn. (0, 0) unless set; nothing for a
    // canvas on a painter it borrowed.
    void setDeviceOrigin(int x, int y);

    // Smoothing for shapes, lines, text and stretched pictures (off by default).
    void setAntialiasing(bool on);
    bool antialiasing() const { return m_antialias; }

    void setNotXorMode(bool on) override;
    bool notXorMode() const override { return m_notXor; }

    // Begins the painter of its own now (a device that is to be written even
    // when nothing is drawn, a printed page); true when it is active.
    bool begin();
    // Ends the painter this canvas began (a later drawing call begins it
    // again); false when the device reported a failure as it ended.
    bool end();

protected:
    void stateChanged(StateChange what) override;
    bool clipsToPaths() const override { return true; }
    void doLine(Point from, Point to) override;
    void doPolyline(const std::vector<Point>& pts) override;
    void doPolygons(const std::vector<std::vector<Point>>& polys) override;
    void doRectangle(const Rect& r) override;
    void doEllipse(const Rect& r) override;
    void doFillRect(const Rect& r, const Brush& b) override;
    void doFillRegion(const Region& rgn, const Brush& b) override;
    void doSetPixel(int x, int y, COLORREF c) override;
    bool doLineSegments(const std::vector<Point>& ends, COLORREF endColor) override;
    bool doLines(const std::vector<Point>& ends) override;
    bool doSetPixels(const std::vector<Point>& pts, COLORREF c) override;
    void doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                   const std::vector<int>& dx) override;
    void doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src) override;
    Size doTextExtent(const QString& text) const override;
    TextMetrics doTextMetrics() const override;

    // For a derived canvas that owns its device: set the device before the
    // first drawing call.
    QPainterCanvas(int dpiX, int dpiY, Size size);
    void setDevice(QPaintDevice* device);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_dpiX = 96;
    int m_dpiY = 96;
    Size m_size;
    bool m_antialias = false;
    bool m_notXor = false;
};

// A canvas owning a picture (Format_RGB32 unless given) of a size and
// resolution, filled with a colour (white unless given; clNone fills an alpha
// format with transparency). A 1-bit or indexed format is drawn in colour and
// handed out converted (black and white without dithering for 1 bit).
class BitmapCanvas : public QPainterCanvas {
public:
    BitmapCanvas(int width, int height, int dpi = 96, QImage::Format format = QImage::Format_RGB32,
                 COLORREF fill = clWhite);
    ~BitmapCanvas() override;

    COLORREF getPixel(int x, int y) const override;
    // The picture as drawn so far, in the format asked for (ends the painter;
    // drawing may go on).
    const QImage& image();

private:
    QImage m_image;
    QImage::Format m_format;
    QImage m_converted;
};

} // namespace plat
