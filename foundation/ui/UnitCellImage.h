#pragma once
// The drawing surface of the pattern and symbol editors: a fixed-size
// picture on which the mouse draws segments between grid points 10 pixels
// apart (first point at 5, 5). A drag shows a rubber line from the pressed
// grid point to the grid point under the mouse.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QBoxLayout;
class QPushButton;
struct TPatternSegment;
namespace plat {
class Canvas;
}

class TUnitCellImage : public QWidget {
public:
    TUnitCellImage(int width, int height, QWidget* parent = nullptr);
    // The grid point nearest to a pixel: round((p - 5, at least 0) / 10) *
    // 10 + 5 on each axis, kept inside the picture.
    QPoint Snap(QPoint p) const;
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    bool dragging() const { return m_dragging; }

    // A press may be refused (false: no drag starts).
    std::function<bool()> OnPress;
    // The drag ended with a segment between two grid points (pixels).
    std::function<void(QPoint from, QPoint to)> OnSegment;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage m_image;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};

// What the pattern and symbol editors share around the cell.
namespace unit_cell {

// A segment in tenths of a grid step: x1, y1, x2, y2.
using Segment = std::array<int, 4>;

void Line(plat::Canvas& canvas, int x1, int y1, int x2, int y2);
// Whole grid steps of a value in tenths, rounded to nearest.
int RoundTen(double v);
// The stored segments of a library record, scaled to tenths.
std::vector<Segment> SegmentsOf(const TPatternSegment* segments, int count);
// White cell with a black frame and a blue dot on each of cols x rows grid
// points.
void DrawGrid(plat::Canvas& canvas, int width, int height, int cols, int rows);
// The segments in black with their origin at pixel (originX, originY), y up;
// a segment of one point shows as a small cross.
void DrawSegments(plat::Canvas& canvas, const std::vector<Segment>& segments, int originX, int originY);
// A push button of the editor's button row that does not take Enter.
QPushButton* AddButton(QBoxLayout* row, const QString& text, const char* name);

} // namespace unit_cell
