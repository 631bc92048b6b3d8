#pragma once
// "Import Data To Page": the delimited text import's dialog. The target is
// the editor's active page (never SETUP); Back and Next move it.

#include "dataeditor/TextImport.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDataPage;
class TLogEditFrm;

// Moves the editor's active page by one (wrapping, SETUP skipped) and
// returns the caption the page panel shows.
void StepTargetPage(TLogEditFrm& editor, int delta);
// The target page of the import dialogs: the active page, SETUP turned into
// page 1 first.
TDataPage* ImportTargetPage(TLogEditFrm& editor);
QString TargetPageCaption(const TDataPage* page);
// The editor's page in front as an import dialog found it. Choosing the
// target brings a page forward (SETUP gives way to page 1, Back and Next
// step it); a dialog that ends without its OK puts the page the user was on
// back in front, and with it the editor's commands for that page: Cancel
// changes nothing.
class TPageInFront {
public:
    explicit TPageInFront(TLogEditFrm& editor);
    void PutBack(TLogEditFrm& editor) const;

private:
    int m_index = -1;
};
// The "Page" row of an import dialog's target box: back, the page panel
// (returned), next.
QLabel* AddTargetPageRow(QWidget* box, QVBoxLayout* layout, QToolButton*& back, QToolButton*& next);
// The "Starting At Row" line of the target box, starting at currentRow (at
// least 1).
QSpinBox* AddStartRowLine(QWidget* box, QVBoxLayout* layout, int currentRow);

class TImportFrm : public QDialog {
    Q_OBJECT
public:
    TImportFrm(TLogEditFrm& editor, int currentRow, QWidget* parent = nullptr);

    QLineEdit* ImportEd = nullptr;
    QComboBox* DelimiterCmb = nullptr;
    QSpinBox* SkipEd = nullptr;
    QPlainTextEdit* PreviewMem = nullptr;
    QLabel* PagePnl = nullptr;
    QCheckBox* ColumnsCb = nullptr;
    QTableWidget* MapGrid = nullptr; // "Column Name", "Data Column"
    QSpinBox* RowEd = nullptr;

    void UpdateImportControls();
    void ColumnsCbClick();
    void ImportEdChange();
    void BackClick() { step(-1); }
    void NextClick() { step(1); }
    // Checks the entries; accepts the dialog when they are complete.
    void OKBtnClick();

    TImportDelimiter Delimiter() const;
    const std::vector<int>& ColumnMap() const { return m_map; }
    TDataPage* Target() const;

protected:
    void done(int result) override;

private:
    TLogEditFrm& m_editor;
    TPageInFront m_pageBefore;
    std::vector<int> m_map;
    void step(int delta);
};

// Runs the dialog and, on OK, the import into the target page; true when a
// line was imported.
bool RunTextImport(TLogEditFrm& editor, int currentRow);
