/*
 * Lets the mouse draw segments on a fixed-size picture and supplies the helpers that draw a grid
 * and stored segments. A press fixes the start at a grid point, moves shift only the end, and the
 * release hands both points to OnSegment. The widget leaves its picture unchanged throughout, so
 * the callback decides what becomes of the segment.
 */
#include "foundation/ui/UnitCellImage.h"

#include "foundation/PatternLibrary.h"
#include "platform/Canvas.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <algorithm>
#include <cmath>

TUnitCellImage::TUnitCellImage(int width, int height, QWidget* parent)
    : QWidget(parent), m_image(width, height, QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    setFixedSize(width, height);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
}

QPoint TUnitCellImage::Snap(QPoint p) const
{
    auto axis = [](int v, int size) {
        // A size of 100 gives step 9, so the last point is at 95.
        const int last = (size - 6) / 10; // the last grid point inside
        // Halves go to the even step in the default rounding mode: pixel 10 snaps to 5, pixel 20
        // to 25.
        const int step = int(std::nearbyint(std::max(0, v - 5) / 10.0));
        return std::clamp(step, 0, std::max(0, last)) * 10 + 5;
    };
    return QPoint(axis(p.x(), m_image.width()), axis(p.y(), m_image.height()));
}

void TUnitCellImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    if (m_dragging) {
        // XOR with white inverts what lies below, so the line shows on black and white alike.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(m_start, m_end);
    }
}

void TUnitCellImage::mousePressEvent(QMouseEvent* e)
{
    if (OnPress && !OnPress())
        return;
    m_start = m_end = Snap(e->position().toPoint());
    m_dragging = true;
    update();
}

void TUnitCellImage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    m_end = Snap(e->position().toPoint());
    update();
}

void TUnitCellImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    m_end = Snap(e->position().toPoint());
    // Cleared before the callback runs, so that dragging() is already false there.
    m_dragging = false;
    update();
    // A click without movement arrives as two equal points.
    if (OnSegment)
        OnSegment(m_start, m_end);
}

namespace unit_cell {

void Line(plat::Canvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
}

int RoundTen(double v)
{
    return int(std::nearbyint(v / 10.0));
}

std::vector<Segment> SegmentsOf(const TPatternSegment* segments, int count)
{
    std::vector<Segment> out;
    // A negative count would turn into a huge size_t; here it yields an empty list.
    out.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const TPatternSegment& s = segments[i];
        out.push_back({s.x1 * 10, s.y1 * 10, s.x2 * 10, s.y2 * 10});
    }
    return out;
}

void DrawGrid(plat::Canvas& canvas, int width, int height, int cols, int rows)
{
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    canvas.setBrush(plat::Brush::solid(plat::clWhite));
    canvas.rectangle(0, 0, width, height);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            canvas.setPixel(10 * i + 5, 10 * j + 5, 0x0000FF);
}

void DrawSegments(plat::Canvas& canvas, const std::vector<Segment>& segments, int originX, int originY)
{
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    for (const Segment& s : segments) {
        if (s[0] == s[2] && s[1] == s[3]) {
            Line(canvas, s[0] + originX - 1, originY - s[1], s[0] + originX + 2, originY - s[1]);
            Line(canvas, s[0] + originX, originY + 1 - s[1], s[0] + originX, originY - 2 - s[1]);
        } else {
            // Pixel rows grow downwards, so y is subtracted: with originY 95, y 30 lands on row
            // 65.
            Line(canvas, s[0] + originX, originY - s[1], s[2] + originX, originY - s[3]);
        }
    }
}

QPushButton* AddButton(QBoxLayout* row, const QString& text, const char* name)
{
    // Created without a parent; the layout supplies one once it belongs to a widget.
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace unit_cell
