#include "foundation/ui/UnitCellImage.h"

#include <QMouseEvent>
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
        const int last = (size - 6) / 10; // the last grid point inside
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
    m_dragging = false;
    update();
    if (OnSegment)
        OnSegment(m_start, m_end);
}
