/*
 * Shows the page picture under a small child window at another scale. Moving or resizing the
 * window, scrolling the page or picking a zoom only schedules a repaint; paintEvent then works
 * everything out from the current geometry. UnderRect maps the window onto the page image,
 * SourceRect scales that area about its centre, and MagnifiedPicture cuts it out and resamples it
 * to the window's size. No picture is kept between paints.
 */
#include "compiledlog/viewer/MagFrm.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "platform/Numeric.h"
#include "platform/Resample.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <algorithm>

TMagFrm* TMagFrm::CreateFor(QWidget* viewer, QScrollArea* scrollBox, TPageImage* pageImage)
{
    // The viewer becomes the Qt parent and so deletes the magnifier along with itself.
    return new TMagFrm(viewer, scrollBox, pageImage);
}

TMagFrm::TMagFrm(QWidget* viewer, QScrollArea* scrollBox, TPageImage* pageImage)
    : QWidget(viewer), m_scrollBox(scrollBox), m_pageImage(pageImage)
{
    setObjectName(QStringLiteral("MagFrm"));
    setCursor(Qt::SizeAllCursor);
    // paintEvent covers the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(300, 300);
    // The sizing frame: the user drags the lower right corner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* grip = new QSizeGrip(this);
    layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_group = new QActionGroup(this);
    const struct {
        const char* name;
        const char* text;
        double zoom;
    } items[] = {{"MagHalfmnu", "0.5X", 0.5}, {"Mag2mnu", "2X", 2}, {"Mag3mnu", "3X", 3}, {"Mag4mnu", "4X", 4}};
    for (const auto& it : items) {
        QAction* a = m_menu->addAction(QString::fromLatin1(it.text));
        a->setObjectName(QString::fromLatin1(it.name));
        a->setCheckable(true);
        a->setData(it.zoom);
        m_group->addAction(a);
        const double z = it.zoom;
        connect(a, &QAction::triggered, this, [this, z] { ChangeMag(z); });
    }
    // Index 1 is the 2X item and must agree with the initial m_zoom of 2.0. setChecked does not
    // emit triggered, so ChangeMag does not run here.
    m_group->actions().at(1)->setChecked(true);
    hide();
    // Scrolling shifts the page beneath a window that stays put, so no moveEvent arrives and the
    // scroll bars have to ask for the repaint.
    if (m_scrollBox) {
        auto repaint = [this] {
            if (isVisible())
                PaintMagnified();
        };
        connect(m_scrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(m_scrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    }
}

void TMagFrm::ChangeMag(double zoom)
{
    m_zoom = zoom;
    // Exact comparison works because 0.5, 2, 3 and 4 have exact binary values.
    for (QAction* a : m_group->actions())
        a->setChecked(a->data().value<double>() == zoom);
    PaintMagnified();
}

QRect TMagFrm::UnderRect() const
{
    if (!m_pageImage || !parentWidget())
        return QRect(QPoint(0, 0), size());
    // Where the magnifier's top left lies on the page image: the menu bar,
    // the toolbar and the scroll position are all accounted for.
    const QPoint at = m_pageImage->mapFrom(parentWidget(), pos());
    return QRect(at, size());
}

QRect TMagFrm::SourceRect() const
{
    QRect r = UnderRect();
    const int w = r.width(), h = r.height();
    // For a width of 300, 2X gives dx = 75 and a source 150 wide, while 0.5X gives dx = -150 and a
    // source 600 wide. At 4X, 112.5 rounds to the even 112, leaving 76 pixels rather than 75; the
    // resampling absorbs the difference.
    const int dx = plat::RoundHalfEven((w - w / m_zoom) / 2.0);
    const int dy = plat::RoundHalfEven((h - h / m_zoom) / 2.0);
    return r.adjusted(dx, dy, -dx, -dy);
}

QImage TMagFrm::MagnifiedPicture() const
{
    const QRect src = SourceRect();
    QImage area(std::max(1, src.width()), std::max(1, src.height()), QImage::Format_RGB32);
    // White remains wherever the source area reaches past the page's edge or there is no picture.
    area.fill(Qt::white);
    if (m_pageImage && m_pageImage->picture() && !m_pageImage->picture()->isNull()) {
        QPainter p(&area);
        p.drawImage(QPoint(0, 0), *m_pageImage->picture(), src);
    }
    QImage out = plat::Resample(area, std::max(1, width()), std::max(1, height()));
    // If resampling yields nothing, the unscaled area is returned and paintEvent stretches it to
    // the window.
    return out.isNull() ? area : out;
}

void TMagFrm::KeepInsidePageArea()
{
    auto* viewer = qobject_cast<QMainWindow*>(parentWidget());
    QRect area = parentWidget() ? parentWidget()->rect() : QRect();
    // The central widget's geometry and this window's geometry are both in the parent's
    // coordinates, so they compare directly.
    if (viewer && viewer->centralWidget())
        area = viewer->centralWidget()->geometry();
    QRect g = geometry();
    if (g.left() < area.left())
        g.moveLeft(area.left());
    if (g.right() > area.right())
        g.moveRight(std::max(area.left(), area.right()));
    if (g.top() < area.top())
        g.moveTop(area.top());
    if (g.bottom() > area.bottom())
        g.moveBottom(std::max(area.top(), area.bottom()));
    // A magnifier larger than the area cannot satisfy both edges, so left and top win. With an
    // area from 0 to 199 and a width of 300, the right-edge step puts left at -100 and this step
    // brings it back to 0.
    if (g.left() < area.left())
        g.moveLeft(area.left());
    if (g.top() < area.top())
        g.moveTop(area.top());
    move(g.topLeft());
}

void TMagFrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), MagnifiedPicture());
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMagFrm::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton)
        return; // the pop-up menu
    m_dragging = true;
    m_dragOffset = e->position().toPoint();
}

void TMagFrm::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    // Subtracting the grab point keeps it under the pointer: grabbed at x = 40 with the pointer
    // now at 50, the window moves 10 to the right. The move triggers moveEvent, which repaints.
    move(mapToParent(e->position().toPoint() - m_dragOffset));
}

void TMagFrm::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void TMagFrm::contextMenuEvent(QContextMenuEvent* e)
{
    m_menu->popup(e->globalPos());
}

void TMagFrm::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    PaintMagnified();
}

void TMagFrm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PaintMagnified();
}
