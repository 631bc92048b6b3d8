/*
 * Runs the dialog that picks a dBASE table, a target page and a page column for each field, then
 * imports the records. Next opens the table and fills the field grid from it and from the titles
 * of the target page, while Finish only accepts the dialog. RunDBFImport imports after the dialog
 * has closed, with the table the dialog still holds open and the map read from its combo boxes, so
 * the dialog object must outlive the import. Stepping to another target page acts on the editor
 * itself, which is why leaving without OK has to put the earlier page back.
 */
#include "dataeditor/DBFImportFrm.h"
#include "foundation/ui/DialogHelp.h"

#include "dataeditor/DBFImport.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "dataeditor/ui/WizardParts.h"
#include "foundation/Messages.h"
#include "foundation/ui/InteractiveResponder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// m_pageBefore is built from the editor before the user can step to another page, so it knows the
// page to return to.
TDBFImportFrm::TDBFImportFrm(TLogEditFrm& editor, int currentRow, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_pageBefore(editor)
{
    setWindowTitle(QStringLiteral("Import DBF"));
    SetDialogHelp(this, nullptr, HelpTopic(7041));
    m_table.ReadOnly = true;
    auto* lay = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    lay->addWidget(Pages);

    auto* first = new QWidget(Pages);
    auto* fl = new QVBoxLayout(first);
    auto* nameBox = new QGroupBox(QStringLiteral("&DBF Database Name"), first);
    auto* nl = new QHBoxLayout(nameBox);
    FilenameEd = new QLineEdit(nameBox);
    auto* browse = new QToolButton(nameBox);
    browse->setText(QStringLiteral("..."));
    nl->addWidget(FilenameEd, 1);
    nl->addWidget(browse);
    fl->addWidget(nameBox);
    auto* toBox = new QGroupBox(QStringLiteral("&Import to"), first);
    auto* tl = new QVBoxLayout(toBox);
    QToolButton* back = nullptr;
    QToolButton* next = nullptr;
    PagePnl = AddTargetPageRow(toBox, tl, back, next);
    RowEd = AddStartRowLine(toBox, tl, currentRow);
    fl->addWidget(toBox);
    fl->addStretch();
    Pages->addWidget(first);

    auto* final = new QWidget(Pages);
    auto* gl = new QVBoxLayout(final);
    FieldsLbl = new QLabel(final);
    gl->addWidget(FieldsLbl);
    // Column 0 receives a combo box per row in LoadDBFFields, and SetFieldColumn and ColumnMap
    // look for it there.
    FGrid = new QTableWidget(0, 5, final);
    FGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Column"), QStringLiteral("Field"), QStringLiteral("Type"), QStringLiteral("Length"), QStringLiteral("Decimals")});
    FGrid->verticalHeader()->hide();
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gl->addWidget(FGrid);
    Pages->addWidget(final);

    AddWizardButtons(this, lay, BackBtn, NextBtn);
    BackBtn->setEnabled(false);
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString f = AskFileName(QStringLiteral("Import DBF"), FilenameEd->text(), QStringLiteral("Database (*.dbf)"), false);
        // An empty answer leaves the name already in the field.
        if (!f.isEmpty()) {
            FilenameEd->setText(f);
            FilenameEd->setCursorPosition(int(f.size()));
        }
    });
    // textChanged fires for typing and for the setText of the browse button, so both bring Next up
    // to date.
    connect(FilenameEd, &QLineEdit::textChanged, this, [this] {
        FilenameEd->setToolTip(FilenameEd->text());
        UpdateDBFControls();
    });
    connect(back, &QToolButton::clicked, this, [this] { PageBackClick(); });
    connect(next, &QToolButton::clicked, this, [this] { PageNextClick(); });
    UpdateDBFControls();
}

// Cancel, Esc and the window's close button all end here, so this one override covers each way out
// without OK.
void TDBFImportFrm::done(int result)
{
    if (result != QDialog::Accepted)
        m_pageBefore.PutBack(m_editor);
    QDialog::done(result);
}

// Called after a change of wizard page, target page or file name, because the caption and the
// buttons do not follow these by themselves. A name of blanks alone keeps Next disabled.
void TDBFImportFrm::UpdateDBFControls()
{
    PagePnl->setText(TargetPageCaption(ImportTargetPage(m_editor)));
    BackBtn->setEnabled(Pages->currentIndex() == 1);
    NextBtn->setEnabled(!FilenameEd->text().trimmed().isEmpty());
}

void TDBFImportFrm::PageBackClick()
{
    // The step comes first, since the caption is then read back from the editor.
    StepTargetPage(m_editor, -1);
    UpdateDBFControls();
}

void TDBFImportFrm::PageNextClick()
{
    StepTargetPage(m_editor, 1);
    UpdateDBFControls();
}

// Pressed again after Back, it loads the table afresh, so columns chosen earlier return to the
// proposed ones.
bool TDBFImportFrm::NextClick()
{
    if (Pages->currentIndex() == 1) {
        accept();
        return true;
    }
    if (!LoadDBFFields())
        return false;
    // The index must change before UpdateDBFControls, which enables Back by it.
    Pages->setCurrentIndex(1);
    NextBtn->setText(QStringLiteral("&Finish"));
    FieldsLbl->setText(QStringLiteral("Select the Fields to Import from ") + FilenameEd->text());
    UpdateDBFControls();
    return true;
}

// The table stays open and the grid keeps its rows until the next NextClick loads them again.
void TDBFImportFrm::BackClick()
{
    Pages->setCurrentIndex(0);
    NextBtn->setText(QStringLiteral("&Next"));
    UpdateDBFControls();
}

QString TDBFImportFrm::TableFileName() const { return TypedFileName(FilenameEd->text(), m_editor.DocumentFolder()); }

bool TDBFImportFrm::LoadDBFFields()
{
    // The page taken here supplies the titles for the combo boxes and ColumnMap and receives the
    // import. The buttons that step to another page are on the first page, so a new choice leads
    // through here again.
    m_target = ImportTargetPage(m_editor);
    if (!m_target)
        return false;
    // A typed name without a folder is the file beside the document; what
    // is not a regular file is refused by name before it is opened.
    const QString file = TableFileName();
    if (!OpenSourceAccepted(file))
        return false;
    try {
        // Open drops the table held before, so after a refusal there are no fields to show and the
        // dialog stays on the first page.
        m_table.Open(file);
    } catch (const EDBFError& e) {
        ShowWarningBox(DBFErrorText(file, 0, e.Message()));
        return false;
    }
    QStringList columns{QStringLiteral("None")};
    columns << m_target->Titles();
    FGrid->setRowCount(m_table.FieldCount());
    for (int i = 0; i < m_table.FieldCount(); ++i) {
        const TDBFFieldDef& d = m_table.Structure().Get(i);
        auto* combo = new QComboBox(FGrid);
        combo->addItems(columns);
        // "None" is item 0, so page column i is item i + 1. With 5 fields and 3 page columns the
        // rows start at items 1, 2, 3, 0, 0, the same pairing as DefaultDBFColumnMap.
        combo->setCurrentIndex(i < m_target->ColCount() ? i + 1 : 0);
        // The grid takes ownership of the combo box and deletes the one it replaces when the
        // fields are loaded again.
        FGrid->setCellWidget(i, 0, combo);
        SetTableCellText(FGrid, i, 1, d.GetName());
        SetTableCellText(FGrid, i, 2, QString(QLatin1Char(d.Type())));
        SetTableCellText(FGrid, i, 3, QString::number(m_table.Fields(i).Def().Length()));
        SetTableCellText(FGrid, i, 4, QString::number(d.Decimals()));
    }
    return true;
}

// findText gives -1 for a title the list does not hold, which is raised to item 0, "None". A row
// without a combo box is left alone.
void TDBFImportFrm::SetFieldColumn(int fieldRow, const QString& column)
{
    if (auto* combo = qobject_cast<QComboBox*>(FGrid->cellWidget(fieldRow, 0)))
        combo->setCurrentIndex(std::max(0, combo->findText(column)));
}

// The choice travels as title text, not as a combo index, so the target's titles must still be
// those the combo boxes were filled with.
std::vector<int> TDBFImportFrm::ColumnMap() const
{
    QStringList texts;
    for (int i = 0; i < FGrid->rowCount(); ++i) {
        auto* combo = qobject_cast<QComboBox*>(FGrid->cellWidget(i, 0));
        // A row without a combo box still adds a text, because the position in the list is the
        // field index.
        texts << (combo ? combo->currentText() : QStringLiteral("None"));
    }
    return DBFColumnMapFromTitles(texts, m_target ? m_target->Titles() : QStringList());
}

bool RunDBFImport(TLogEditFrm& editor, int currentRow)
{
    TDBFImportFrm dlg(editor, currentRow, &editor);
    if (RunModalDialog(dlg) != QDialog::Accepted || !dlg.Target())
        return false;
    editor.EndEdit();
    // ImportDBFRecords updates this as it reads, so the handler below can name the record that
    // failed.
    long long record = 0;
    try {
        QString refusal;
        if (ImportDBFRecords(dlg.Table(), *dlg.Target(), dlg.ColumnMap(), dlg.RowEd->value(), &record, ConfirmRowCount,
                             &refusal) < 0) {
            // An empty message: the user declined the rows.
            if (!refusal.isEmpty())
                ShowWarningBox(refusal);
            return false;
        }
    } catch (const EDBFError& e) {
        ShowWarningBox(DBFErrorText(dlg.TableFileName(), e, record));
        return false;
    }
    // Reached only when every record is in. After a refusal or a table error the page holds what
    // it held before, so those paths return without a refresh.
    editor.RefreshPage(dlg.Target());
    return true;
}
