/*
 * Provides a preview drawn through a cached image and a selectable grid of square cells, with the
 * content left to callbacks. The preview redraws its image on a resize or on request, while the
 * grid asks for its cells during each paint. Grid indexes run row by row, and height, hit testing,
 * painting and scrolling all take the column count from one function, so they agree.
 */
#include "foundation/ui/LibraryGrid.h"

#include "platform/QPainterCanvas.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

QScrollArea* LibraryScrollArea(QWidget* w)
{
    auto* area = new QScrollArea;
    area->setWidget(w);
    // The widget follows the viewport's width, from which the grid works out its columns; its
    // minimum height is what makes the area scroll.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(360, 220);
    return area;
}

// ---- preview ----

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(64, 64);
}

// To be called when what OnDraw shows has changed: a paint at an unchanged size only copies the
// stored image.
void TPreviewImage::Redraw()
{
    // At least 1 by 1, since a null image cannot be painted on.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    if (OnDraw) {
        plat::QPainterCanvas canvas(&m_image);
        OnDraw(canvas, plat::Rect{0, 0, m_image.width(), m_image.height()});
    }
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*)
{
    if (m_image.size() != size())
        Redraw();
    QPainter(this).drawImage(0, 0, m_image);
}

void TPreviewImage::resizeEvent(QResizeEvent*)
{
    Redraw();
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* e)
{
    // The click counts on release inside the widget, so dragging off before letting go cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

// ---- cell grid ----

TLibraryGrid::TLibraryGrid(int cellSize, int count, QWidget* parent)
    : QWidget(parent), m_cell(cellSize), m_count(count)
{
    // Without tracking, moves arrive only while a button is held, and OnHover would miss plain
    // hovering.
    setMouseTracking(true);
    setMinimumWidth(cellSize + 1);
    updateHeight();
}

int TLibraryGrid::columns() const
{
    if (ColumnRule)
        return std::max(1, ColumnRule(width()));
    // A width of 330 with cells of 32 gives 330 / 33 = 10 columns. The floor of 1 matters because
    // other methods divide by the result.
    return std::max(1, width() / (m_cell + 1));
}

QSize TLibraryGrid::sizeHint() const
{
    return QSize(10 * (m_cell + 1), 4 * m_cell);
}

void TLibraryGrid::setCount(int count)
{
    m_count = std::max(0, count);
    // A selection past the new end is dropped without a call to OnSelect.
    if (m_selected >= m_count)
        m_selected = -1;
    updateHeight();
    update();
}

void TLibraryGrid::updateHeight()
{
    // Rounds up: 25 cells in 10 columns give 34 / 10 = 3 rows.
    const int rows = (m_count + columns() - 1) / columns();
    setMinimumHeight(std::max(1, rows) * m_cell);
}

void TLibraryGrid::resizeEvent(QResizeEvent*)
{
    // A new width can change the columns, and with them the rows needed.
    updateHeight();
}

int TLibraryGrid::cellAt(const QPoint& p) const
{
    // Division rounds toward zero, so x = -5 would otherwise land in column 0.
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int c = p.x() / m_cell;
    // Right of the last column the sum below would name a cell of the next row.
    if (c >= columns())
        return -1;
    const int index = c + (p.y() / m_cell) * columns();
    return index < m_count ? index : -1;
}

// Selects without calling OnSelect, which only a mouse press does; an index out of range leaves
// the selection as it was.
void TLibraryGrid::setSelected(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_selected = index;
    update();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const int c = columns();
            // Aims at the cell's centre with a margin of one cell, so the whole cell comes into
            // view. Index 25 in 10 columns of 32 gives x = 176, y = 80.
            area->ensureVisible((index % c) * m_cell + m_cell / 2, (index / c) * m_cell + m_cell / 2, m_cell, m_cell);
            break;
        }
}

void TLibraryGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::white);
    plat::QPainterCanvas canvas(&painter, plat::Size{width(), height()}, logicalDpiX(), logicalDpiY());
    const int c = columns();
    const int firstRow = e->rect().top() / m_cell;
    const int lastRow = e->rect().bottom() / m_cell;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < c; ++col) {
            const int index = col + row * c;
            // Indexes only rise from here, so the first one past the end finishes the paint.
            if (index >= m_count)
                return;
            const plat::Rect cell{col * m_cell, row * m_cell, (col + 1) * m_cell, (row + 1) * m_cell};
            if (OnDrawCell)
                OnDrawCell(canvas, cell, index, index == m_selected);
        }
}

void TLibraryGrid::mousePressEvent(QMouseEvent* e)
{
    const int index = cellAt(e->position().toPoint());
    if (index < 0 || index == m_selected)
        return;
    setSelected(index);
    if (OnSelect)
        OnSelect(index);
}

void TLibraryGrid::mouseMoveEvent(QMouseEvent* e)
{
    const int index = cellAt(e->position().toPoint());
    // Called for every move over a cell, also within the same one, and not when the pointer leaves
    // the cells.
    if (index >= 0 && OnHover)
        OnHover(index);
}


QDialogButtonBox* LibraryOkCancel(QDialog* dialog, bool noCancel)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(!noCancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void PopupMenuBelow(QPushButton* button, QMenu* menu)
{
    // With the menu as context object, the connection ends when the menu is destroyed.
    QObject::connect(button, &QPushButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
}
