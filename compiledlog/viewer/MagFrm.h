#pragma once
// The magnifier: a borderless child window of the viewer that shows the page
// under it enlarged (0.5X, 2X, 3X or 4X from its pop-up menu). The user drags
// it with any mouse button and resizes it at its lower right corner.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QActionGroup;
class QMenu;
class QScrollArea;
class TPageImage;

class TMagFrm : public QWidget {
    Q_OBJECT
public:
    // Creates the magnifier inside the viewer, hidden, 300 x 300, zoom 2.
    static TMagFrm* CreateFor(QWidget* viewer, QScrollArea* scrollBox, TPageImage* pageImage);

    double Zoom() const { return m_zoom; }
    // Sets the factor (0.5, 2, 3 or 4), marks its menu item and repaints.
    void ChangeMag(double zoom);
    // The page-image pixels under the magnifier (where it sits over the
    // page, whatever lies above the scroll box) before the zoom.
    QRect UnderRect() const;
    // The page-image area shown: UnderRect shrunk (or grown for 0.5X) about
    // its centre by Round((w - w / zoom) / 2) and Round((h - h / zoom) / 2).
    QRect SourceRect() const;
    // The picture painted (the source area resampled to the client size).
    QImage MagnifiedPicture() const;
    // Moves it inside the viewer's page area (below the menu bar and the
    // toolbar).
    void KeepInsidePageArea();
    void PaintMagnified() { update(); }
    QMenu* PopupMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TMagFrm(QWidget* viewer, QScrollArea* scrollBox, TPageImage* pageImage);

    QScrollArea* m_scrollBox = nullptr;
    TPageImage* m_pageImage = nullptr;
    double m_zoom = 2.0;
    QMenu* m_menu = nullptr;
    QActionGroup* m_group = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
