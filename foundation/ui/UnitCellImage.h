#pragma once
// The drawing surface of the pattern and symbol editors: a fixed-size
// picture on which the mouse draws segments between grid points 10 pixels
// apart (first point at 5, 5). A drag shows a rubber line from the pressed
// grid point to the grid point under the mouse.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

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
