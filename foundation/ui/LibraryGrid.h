#pragma once
// The owner-drawn controls of the library windows: a preview picture and a
// grid of numbered cells.

#include "platform/Canvas.h"

#include <QImage>
#include <exception>
#include <QWidget>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QMenu;
class QPushButton;
class QScrollArea;

// Draws with a library that may be damaged: a failure leaves the picture as
// it is (the library has already said why once).
template <class F>
void DrawGuarded(F&& draw)
{
    try {
        draw();
    } catch (const std::exception&) {
    }
}

// The OK and Cancel buttons of a library window, wired to accept and reject;
// Cancel is disabled when the window must not be cancelled.
QDialogButtonBox* LibraryOkCancel(QDialog* dialog, bool noCancel);

// A click on the button pops the menu up under it.
void PopupMenuBelow(QPushButton* button, QMenu* menu);

// A vertical scroll area round a grid (no horizontal scrolling).
QScrollArea* LibraryScrollArea(QWidget* w);

// A picture the dialog draws into (a preview): a bitmap of the widget's
// client size on a white ground, repainted by `OnDraw`; a click runs
// `OnClick`.
class TPreviewImage : public QWidget {
public:
    explicit TPreviewImage(QWidget* parent = nullptr);
    // Clears the bitmap to white and runs OnDraw on it.
    void Redraw();
    const QImage& image() const { return m_image; }
    std::function<void(plat::Canvas& canvas, const plat::Rect& clip)> OnDraw;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage m_image;
};

// A grid of numbered cells drawn by `OnDrawCell`, as many columns as fit;
// a click selects a cell.
class TLibraryGrid : public QWidget {
public:
    TLibraryGrid(int cellSize, int count, QWidget* parent = nullptr);
    int selected() const { return m_selected; }
    // Selects cell `index` (0-based; ignored outside the grid) and scrolls
    // it into view.
    void setSelected(int index);
    int count() const { return m_count; }
    void setCount(int count);
    int columns() const;
    // The cell under a point, or -1.
    int cellAt(const QPoint& p) const;
    QSize sizeHint() const override;

    std::function<void(plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected)> OnDrawCell;
    std::function<void(int index)> OnSelect;
    std::function<void(int index)> OnHover;
    // The columns for a grid width (by default as many cells as fit).
    std::function<int(int width)> ColumnRule;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateHeight();
    int m_cell;
    int m_count;
    int m_selected = -1;
};
