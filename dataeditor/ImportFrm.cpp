/*
 * Runs the dialog that imports a delimited text file into a page, together with the free functions
 * for choosing a target page. The target is not stored: it is the editor's current page, so the
 * arrow buttons really switch pages in the editor and a dialog that is not accepted must switch
 * back. RunTextImport shows the dialog, and after OK reads the choices from its widgets and from
 * the column map that OKBtnClick built.
 */
#include "dataeditor/ImportFrm.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/Utils.h"
#include "foundation/ui/NumberFields.h"

#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "dataeditor/ui/WizardParts.h"
#include "foundation/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the row without behaviour: the caller connects back and next, which are returned by
// reference, and fills the returned label with the page name.
QLabel* AddTargetPageRow(QWidget* box, QVBoxLayout* layout, QToolButton*& back, QToolButton*& next)
{
    auto* pageRow = new QHBoxLayout;
    back = new QToolButton(box);
    back->setArrowType(Qt::LeftArrow);
    back->setToolTip(QStringLiteral("Previous Page"));
    next = new QToolButton(box);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Next Page"));
    auto* panel = new QLabel(box);
    panel->setFrameShape(QFrame::Panel);
    panel->setAlignment(Qt::AlignCenter);
    pageRow->addWidget(new QLabel(QStringLiteral("Page"), box));
    pageRow->addWidget(back);
    pageRow->addWidget(panel, 1);
    pageRow->addWidget(next);
    layout->addLayout(pageRow);
    return panel;
}

QSpinBox* AddStartRowLine(QWidget* box, QVBoxLayout* layout, int currentRow)
{
    auto* rowLine = new QHBoxLayout;
    auto* row = new TIntSpinBox(box);
    row->setRange(1, 99999999);
    // A current row below 1 is raised to 1, the lowest row an import may start at.
    row->setValue(std::max(currentRow, 1));
    rowLine->addWidget(new QLabel(QStringLiteral("Starting At Row"), box));
    rowLine->addWidget(row);
    rowLine->addStretch();
    layout->addLayout(rowLine);
    return row;
}

// May change the editor: when SETUP or no page is in front, page 1 is activated and becomes the
// target. Returns null when the document has fewer than two pages, so callers must test for it.
TDataPage* ImportTargetPage(TLogEditFrm& editor)
{
    TDataDocument& doc = editor.Document();
    if (doc.PageCount() < 2)
        return nullptr;
    TDataPage* page = editor.CurrentPage();
    if (!page || page == doc.Setup()) {
        page = doc.Page(1);
        editor.ActivatePage(page);
    }
    return page;
}

QString TargetPageCaption(const TDataPage* page)
{
    if (!page)
        return QString();
    // A page without a caption still gets a readable name here; only a null page gives an empty
    // text.
    return page->Caption.isEmpty() ? QStringLiteral("Multi Curve/Histogram") : page->Caption;
}

void StepTargetPage(TLogEditFrm& editor, int delta)
{
    TDataDocument& doc = editor.Document();
    const int n = doc.PageCount();
    if (n < 2)
        return;
    // Wraps round within 1 to n - 1, so SETUP at index 0 is not reached. With four pages, stepping
    // on from 3 gives 4 and then 1; stepping back from 1 gives 0 and then 3.
    int index = doc.IndexOf(ImportTargetPage(editor)) + delta;
    if (index >= n)
        index = 1;
    if (index < 1)
        index = n - 1;
    editor.ActivatePage(doc.Page(index));
}

// Remembers the page by index and not by pointer, so PutBack can test whether that position still
// exists.
TPageInFront::TPageInFront(TLogEditFrm& editor) : m_index(editor.Document().IndexOf(editor.CurrentPage())) {}

// Does nothing if there was no current page, if the index is past the end by now, or if that page
// is already in front.
void TPageInFront::PutBack(TLogEditFrm& editor) const
{
    if (m_index >= 0 && m_index < editor.Document().PageCount() && editor.CurrentPage() != editor.Document().Page(m_index))
        editor.ActivatePage(editor.Document().Page(m_index));
}

// m_pageBefore has to be set in the initialiser list: UpdateImportControls at the end of the body
// calls Target, which may already move the editor from SETUP to page 1.
TImportFrm::TImportFrm(TLogEditFrm& editor, int currentRow, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_pageBefore(editor)
{
    setWindowTitle(QStringLiteral("Import Data To Page"));
    SetDialogHelp(this, nullptr, HelpTopic(7040));
    auto* lay = new QVBoxLayout(this);
    auto* fileBox = new QGroupBox(QStringLiteral("&File to Import"), this);
    auto* fl = new QFormLayout(fileBox);
    auto* fileRow = new QHBoxLayout;
    ImportEd = new QLineEdit(fileBox);
    auto* browse = new QToolButton(fileBox);
    browse->setText(QStringLiteral("..."));
    fileRow->addWidget(ImportEd, 1);
    fileRow->addWidget(browse);
    fl->addRow(QStringLiteral("File"), fileRow);
    DelimiterCmb = new QComboBox(fileBox);
    // The order of the items is tied to the index numbers in Delimiter().
    DelimiterCmb->addItems({QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral("Comma Seperated Values")});
    fl->addRow(QStringLiteral("&Delimiter"), DelimiterCmb);
    SkipEd = new TIntSpinBox(fileBox);
    SkipEd->setRange(0, 999999);
    fl->addRow(QStringLiteral("&Skip Lines"), SkipEd);
    PreviewMem = new QPlainTextEdit(fileBox);
    PreviewMem->setReadOnly(true);
    PreviewMem->setLineWrapMode(QPlainTextEdit::NoWrap);
    fl->addRow(PreviewMem);
    lay->addWidget(fileBox);

    auto* toBox = new QGroupBox(QStringLiteral("&Import To"), this);
    auto* tl = new QVBoxLayout(toBox);
    QToolButton* back = nullptr;
    QToolButton* next = nullptr;
    PagePnl = AddTargetPageRow(toBox, tl, back, next);
    ColumnsCb = new QCheckBox(QStringLiteral("&Manually Select Columns"), toBox);
    tl->addWidget(ColumnsCb);
    // The 20 rows are only a start; ColumnsCbClick sets the count to the target page's columns
    // before the grid is used.
    MapGrid = new QTableWidget(20, 2, toBox);
    MapGrid->setHorizontalHeaderLabels({QStringLiteral("Column Name"), QStringLiteral("Data Column")});
    MapGrid->verticalHeader()->hide();
    MapGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tl->addWidget(MapGrid);
    RowEd = AddStartRowLine(toBox, tl, currentRow);
    lay->addWidget(toBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lay->addWidget(buttons);

    connect(browse, &QToolButton::clicked, this, [this] {
        const QString f = AskFileName(QStringLiteral("Import Data To Page"), ImportEd->text(), QStringLiteral("All Files (*)"), false);
        if (!f.isEmpty()) {
            // setText fires textChanged, which loads the preview. The cursor then goes to the end,
            // so the file name of a long path stays in view.
            ImportEd->setText(f);
            ImportEd->setCursorPosition(int(f.size()));
        }
    });
    connect(ImportEd, &QLineEdit::textChanged, this, [this] { ImportEdChange(); });
    connect(back, &QToolButton::clicked, this, [this] { BackClick(); });
    connect(next, &QToolButton::clicked, this, [this] { NextClick(); });
    connect(ColumnsCb, &QCheckBox::toggled, this, [this] { ColumnsCbClick(); });
    // OK does not close the dialog by itself: OKBtnClick checks the input first and calls accept
    // only when it holds.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKBtnClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateImportControls();
}

TDataPage* TImportFrm::Target() const { return ImportTargetPage(m_editor); }

// Accepting and rejecting both pass through here, so the page is put back in one place. After OK
// the chosen page stays in front, which RunTextImport relies on.
void TImportFrm::done(int result)
{
    if (result != QDialog::Accepted)
        m_pageBefore.PutBack(m_editor);
    QDialog::done(result);
}

void TImportFrm::UpdateImportControls()
{
    PagePnl->setText(TargetPageCaption(Target()));
    MapGrid->setVisible(ColumnsCb->isChecked());
}

// The column grid belongs to one page, so it is rebuilt after the step. Column numbers typed for
// the page before are replaced by the defaults.
void TImportFrm::step(int delta)
{
    StepTargetPage(m_editor, delta);
    UpdateImportControls();
    ColumnsCbClick();
}

void TImportFrm::ColumnsCbClick()
{
    UpdateImportControls();
    if (!ColumnsCb->isChecked())
        return;
    const TDataPage* page = Target();
    const int cols = page ? page->ColCount() : 0;
    // One grid row for each column of the target page.
    MapGrid->setRowCount(cols);
    for (int c = 0; c < cols; ++c) {
        SetTableCellText(MapGrid, c, 0, page->Titles().value(c));
        // Enabled but not editable: the user changes only the data column beside the name.
        MapGrid->item(c, 0)->setFlags(Qt::ItemIsEnabled);
        // Data columns count from 1, so by default page column 0 takes data column 1.
        SetTableCellText(MapGrid, c, 1, QString::number(c + 1));
    }
}

void TImportFrm::ImportEdChange()
{
    const QString f = ImportEd->text();
    ImportEd->setToolTip(f);
    if (f.isEmpty())
        return;
    PreviewMem->setPlainText(PreviewTextLines(f, SkipEd->value()).join(QLatin1Char('\n')));
    PreviewMem->moveCursor(QTextCursor::Start);
}

// Index 0 and the "nothing selected" index -1 both give Tab.
TImportDelimiter TImportFrm::Delimiter() const
{
    switch (DelimiterCmb->currentIndex()) {
    case 1: return TImportDelimiter::Space;
    case 2: return TImportDelimiter::Comma;
    default: return TImportDelimiter::Tab;
    }
}

void TImportFrm::OKBtnClick()
{
    if (ImportEd->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Select a file to import."));
        ImportEd->setFocus();
        return;
    }
    const TDataPage* page = Target();
    const int cols = page ? page->ColCount() : 0;
    // The default map has to have an entry for each page column, because the loop below writes
    // m_map[c] for each c below cols.
    m_map = DefaultTextColumnMap(cols);
    if (ColumnsCb->isChecked()) {
        bool any = false;
        for (int c = 0; c < cols; ++c) {
            int k = 0;
            // Text that is not a number maps its column to 0. Cells "3" and "x" give 3 and 0, and
            // any is true because of the first.
            const bool ok = TryTextToInt(TableCellText(MapGrid, c, 1), k);
            m_map[size_t(c)] = ok ? k : 0;
            any = any || ok;
        }
        // With no number in any row the dialog stays open, because accept is not reached.
        if (!any) {
            ShowWarning(QStringLiteral("No data will be imported."));
            MapGrid->setFocus();
            return;
        }
    }
    accept();
}

bool RunTextImport(TLogEditFrm& editor, int currentRow)
{
    TImportFrm dlg(editor, currentRow, &editor);
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    // The dialog is closed but still exists on the stack, so its fields can be read. Target gives
    // the page chosen in it, since done puts the old page back only when the dialog was not
    // accepted.
    TDataPage* page = dlg.Target();
    if (!page)
        return false;
    // Ends an open cell edit before the import writes to the page.
    editor.EndEdit();
    int imported = 0;
    QString error;
    if (!ImportTextFile(*page, dlg.ImportEd->text().trimmed(), dlg.SkipEd->value(), dlg.Delimiter(), dlg.ColumnMap(),
                        dlg.RowEd->value(), imported, error, ConfirmRowCount)) {
        // An empty message: the user declined the rows.
        if (!error.isEmpty())
            ShowWarningBox(error);
        return false;
    }
    editor.RefreshPage(page);
    // The page is refreshed even if nothing came in, but the result is then false and
    // TextASCII1Click leaves the document unmarked.
    return imported > 0;
}
