#pragma once
// The symbol and pattern pickers of the item dialogs: "Select Symbol" on a
// vector symbol library and the raster symbols, "Select Pattern" on a
// pattern library with the fill's density, line width and colours. Both
// change their arguments only when the user ends them with OK.

#include "foundation/PatternLibrary.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QScrollArea;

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

// "Select Symbol": the reference is a vector reference "index\colour" or a
// raster reference "B\name\fg\bg\B|N"; the dialog starts on its page and
// selection. On OK the file receives the dialog's vector library and the
// reference is rebuilt from the active page. `showColor` shows the colour
// of a vector symbol; `noCancel` disables Cancel.
bool SelectSymbol(QString& vectorFile, QString& reference, bool showColor, bool noCancel);

// "Select Pattern": starts on the fill's pattern number, density, line
// width (at least 1) and colours. On OK the fill and the file take the
// dialog's values and, when a canvas is given, the new fill is painted into
// the rectangle (clipped, no outline) as a preview for the caller.
bool SelectPattern(QString& file, TPatternFill& fill, plat::Canvas* canvas, int left, int top, int right,
                   int bottom);
