#pragma once
// A canvas that draws nothing and keeps a log of the drawing calls, for tests
// that check what is drawn where (text lines with their advances, pixels,
// squares and ellipses) without depending on a raster back end.

#include "platform/Canvas.h"

#include <QString>
#include <vector>

namespace testsupport {

class CallLogCanvas : public plat::Canvas {
public:
    struct TextCall {
        int x = 0, y = 0;
        QString text;
        std::vector<int> dx;
        unsigned align = 0;
        int bkMode = 0;
        plat::COLORREF bkColor = 0;
    };
    struct ShapeCall {
        enum Kind { Line, Rectangle, Ellipse, FillRect, Pixel } kind;
        plat::Rect r;        // line: left/top = from, right/bottom = to; pixel: left/top
        plat::COLORREF color; // pixel colour, fill brush colour or pen colour
        plat::Pen pen;
        plat::Brush brush;
    };

    explicit CallLogCanvas(int dpi = 96, plat::Size size = {2000, 2000}) : m_dpi(dpi), m_size(size) {}

    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    plat::Size deviceSize() const override { return m_size; }

    struct ImageCall {
        plat::Rect dest;
        QImage picture;
    };

    std::vector<TextCall> texts;
    std::vector<ShapeCall> shapes;
    std::vector<ImageCall> images;

protected:
    void doLine(plat::Point from, plat::Point to) override;
    void doPolyline(const std::vector<plat::Point>& pts) override;
    void doPolygons(const std::vector<std::vector<plat::Point>>&) override {}
    void doRectangle(const plat::Rect& r) override;
    void doEllipse(const plat::Rect& r) override;
    void doFillRect(const plat::Rect& r, const plat::Brush& b) override;
    void doFillRegion(const plat::Region&, const plat::Brush&) override {}
    void doSetPixel(int x, int y, plat::COLORREF c) override;
    void doTextOut(int x, int y, unsigned options, const plat::Rect* rect, const QString& text,
                   const std::vector<int>& dx) override;
    void doStretchDraw(const plat::Rect& dest, const QImage& picture, const plat::Rect&) override
    {
        images.push_back({dest, picture});
    }
    plat::Size doTextExtent(const QString&) const override { return {}; }
    plat::TextMetrics doTextMetrics() const override { return {}; }

private:
    int m_dpi;
    plat::Size m_size;
};

} // namespace testsupport
