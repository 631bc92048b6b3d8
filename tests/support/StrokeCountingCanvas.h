#pragma once
// A canvas that draws nothing and counts the strokes it is given (lines and
// batched line segments), for tests that bound how much a drawing draws
// without keeping a record of every stroke.

#include "platform/Canvas.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class StrokeCountingCanvas : public plat::Canvas {
public:
    StrokeCountingCanvas(int dpi, plat::Size size) : m_dpi(dpi), m_size(size) {}
    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    plat::Size deviceSize() const override { return m_size; }
    std::int64_t strokes = 0;

protected:
    void doLine(plat::Point, plat::Point) override { ++strokes; }
    void doPolyline(const std::vector<plat::Point>&) override {}
    void doPolygons(const std::vector<std::vector<plat::Point>>&) override {}
    void doRectangle(const plat::Rect&) override {}
    void doEllipse(const plat::Rect&) override {}
    void doFillRect(const plat::Rect&, const plat::Brush&) override {}
    void doFillRegion(const plat::Region&, const plat::Brush&) override {}
    void doSetPixel(int, int, plat::COLORREF) override {}
    bool doLineSegments(const std::vector<plat::Point>& ends, plat::COLORREF) override
    {
        strokes += std::int64_t(ends.size() / 2);
        return true;
    }
    void doTextOut(int, int, unsigned, const plat::Rect*, const QString&, const std::vector<int>&) override {}
    void doStretchDraw(const plat::Rect&, const QImage&, const plat::Rect&) override {}
    plat::Size doTextExtent(const QString& text) const override { return {int(text.size()) * 8, 16}; }
    plat::TextMetrics doTextMetrics() const override { return {}; }

private:
    int m_dpi;
    plat::Size m_size;
};

} // namespace testsupport
