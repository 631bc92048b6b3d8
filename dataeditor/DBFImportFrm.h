#pragma once
// "Import DBF": the dBASE import's two-page dialog: the table and the target
// page with its starting row, then one row per table field with the page
// column that receives it (or "None").

#include "dataeditor/DBFTable.h"
#include "dataeditor/ImportFrm.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class TDataPage;
class TLogEditFrm;

class TDBFImportFrm : public QDialog {
    Q_OBJECT
public:
    TDBFImportFrm(TLogEditFrm& editor, int currentRow, QWidget* parent = nullptr);

    QLineEdit* FilenameEd = nullptr;
    QLabel* PagePnl = nullptr;
    QSpinBox* RowEd = nullptr;
    QLabel* FieldsLbl = nullptr;
    QTableWidget* FGrid = nullptr; // "Column", "Field", "Type", "Length", "Decimals"
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QStackedWidget* Pages = nullptr;

    void UpdateDBFControls();
    // Next on the first page loads the fields; on the final page it closes
    // with OK. False (the first page stays) when the table is refused.
    bool NextClick();
    void BackClick();
    void PageBackClick();
    void PageNextClick();
    // Sets the "Column" of a field row (a page column title or "None").
    void SetFieldColumn(int fieldRow, const QString& column);

    // After OK: the map (field -> page column, -1 for none) and the target.
    std::vector<int> ColumnMap() const;
    TDataPage* Target() const { return m_target; }
    TDBFTable& Table() { return m_table; }
    // The table file named in the file field: a typed name without a
    // folder lies beside the document.
    QString TableFileName() const;

protected:
    void done(int result) override;

private:
    TLogEditFrm& m_editor;
    TPageInFront m_pageBefore;
    TDBFTable m_table;
    TDataPage* m_target = nullptr;
    bool LoadDBFFields();
};

// Runs the dialog and, on OK, the import; true when records were imported.
bool RunDBFImport(TLogEditFrm& editor, int currentRow);
