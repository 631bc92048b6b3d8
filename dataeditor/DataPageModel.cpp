/*
 * Serves a page's cells to Qt views and takes edits back, translating between model rows from 0
 * and page rows from 1. An edit runs from setData into putTypedText, which changes the page alone;
 * setData then signals the views and calls onChanged. No cell is cached here, so code that changes
 * the page directly has to announce it through reload or cellChanged.
 */
#include "dataeditor/DataPageModel.h"

#include "foundation/DescriptionEdit.h"
#include "foundation/Messages.h"

#include <QColor>

TDataPageModel::TDataPageModel(TDataPage* page, QObject* parent) : QAbstractTableModel(parent), m_page(page) {}

int TDataPageModel::rowCount(const QModelIndex& parent) const
{
    // The title row is left out: a page of 101 rows gives 100 model rows. A valid parent gives 0,
    // since the cells of a table have no children.
    return parent.isValid() ? 0 : m_page->RowCount() - 1;
}

int TDataPageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_page->ColCount();
}

QVariant TDataPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_page->Cell(index.row() + 1, index.column());
    if (role == Qt::BackgroundRole && index.column() < m_page->FixedCols)
        return QColor(0xC0, 0xC0, 0xC0); // silver name column
    if (role == Qt::TextAlignmentRole && index.column() < m_page->FixedCols)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TDataPageModel::putTypedText(const QModelIndex& index, const QString& typed, bool& changed, bool* tooLong)
{
    changed = false;
    // (An editor committing after the page lost rows or columns has no
    // cell left to write.)
    if (!index.isValid() || index.row() + 1 >= m_page->RowCount() || index.column() >= m_page->ColCount())
        return false;
    QString text = SingleLineCellText(typed);
    if (lengthLimit) {
        const int limit = lengthLimit(index.column());
        // Only a column whose limit is kMaxDescriptionLength refuses a text that is too long and
        // keeps its old one. Other positive limits cut: at 60, a text of 70 characters keeps its
        // first 60.
        if (limit == kMaxDescriptionLength && text.size() > limit) {
            if (tooLong)
                *tooLong = true;
            return false;
        }
        if (limit > 0 && text.size() > limit)
            text.truncate(limit);
    }
    // The same text is accepted with `changed` left false, so setData returns true without a
    // signal or a call of onChanged.
    if (text == m_page->Cell(index.row() + 1, index.column()))
        return true;
    m_page->SetCell(index.row() + 1, index.column(), text);
    changed = true;
    return true;
}

bool TDataPageModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    bool changed = false;
    bool tooLong = false;
    if (!putTypedText(index, value.toString(), changed, &tooLong)) {
        if (tooLong)
            ShowWarning(DescriptionTooLongMessage());
        return false;
    }
    if (!changed)
        return true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    if (onChanged)
        onChanged();
    return true;
}

QVariant TDataPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_page->Cell(0, section);
    return section + 1;
}

Qt::ItemFlags TDataPageModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() >= m_page->FixedCols)
        f |= Qt::ItemIsEditable;
    return f;
}

void TDataPageModel::reload()
{
    // What an open editor holds goes to its cell before the views let go
    // of their editors.
    emit aboutToReload();
    beginResetModel();
    endResetModel();
}

void TDataPageModel::cellChanged(int pageRow, int col)
{
    // The title row has no model index (its row would be -1), so its change goes out as a header
    // signal.
    if (pageRow == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex i = index(pageRow - 1, col);
    emit dataChanged(i, i);
}
