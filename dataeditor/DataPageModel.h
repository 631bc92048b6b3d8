#pragma once
// The grid binding of a data page: rows of the model are the page's data rows
// (row 1 of the page is model row 0), the horizontal header shows the page's
// column titles. Cells are read from and written to the page directly; no
// item objects are kept, so a page of any length opens at once.

#include "dataeditor/DataPage.h"

#include <QAbstractTableModel>
#include <functional>

class TDataPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataPageModel(TDataPage* page, QObject* parent = nullptr);

    TDataPage* page() const { return m_page; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The text typed into a cell, as the in-cell editor gives it, put into
    // the page by the rule setData follows (one line, within its column's
    // limit); false when the cell takes nothing. `changed`: the cell's text
    // is another now. Only the page changes: no view is told and nothing is
    // shown (a refusal is said by setData), so this holds also once the
    // windows are gone.
    bool putTypedText(const QModelIndex& index, const QString& typed, bool& changed, bool* tooLong = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Called after a cell changed through the grid.
    std::function<void()> onChanged;
    // Longest text the in-cell editor accepts in a column (0: no limit).
    std::function<int(int column)> lengthLimit;

    // The page changed in shape or content: the views reread it. An open
    // cell editor is asked first (aboutToReload) to give its text to its
    // cell, so that a reset never drops what was typed.
    void reload();
    void beginInsertRowsPublic(int first, int last) { beginInsertRows({}, first, last); }
    void endInsertRowsPublic() { endInsertRows(); }
    // One cell changed (page row and column).
    void cellChanged(int pageRow, int col);

signals:
    // Emitted by reload() before the reset: a view commits its open editor.
    void aboutToReload();

private:
    TDataPage* m_page;
};
