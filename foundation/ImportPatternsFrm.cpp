/*
 * Runs a modal dialog that picks a source library, a record range and an insertion index, then has
 * ImportPatternRange copy those records into the target library fixed at construction. SetSource
 * fills the file field and decides whether OK is enabled. OkClick checks the entries again, since
 * both the file and the numbers may have changed by then. A refusal or failed copy returns with
 * the dialog still open, and accept() is reached only once the import has returned without
 * throwing.
 */
#include "foundation/ImportPatternsFrm.h"
#include "foundation/ui/ChosenFileField.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Responder.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edit is made without a parent; adding it to the form hands it to the dialog, which then
// deletes it.
TJvValidateEdit* IntegerEdit(const char* name, int min, int max, int value)
{
    auto* e = new TJvValidateEdit;
    e->setObjectName(QLatin1String(name));
    e->SetDisplayFormat(dfInteger);
    e->SetHasMinValue(true);
    e->SetMinValue(min);
    e->SetHasMaxValue(true);
    e->SetMaxValue(max);
    e->SetValue(value);
    return e;
}

} // namespace

TImportPatternsFrm::TImportPatternsFrm(const QString& targetFile, QWidget* parent)
    : QDialog(parent), m_target(targetFile)
{
    setObjectName(QStringLiteral("ImportPatternsFrm"));
    SetDialogHelp(this, nullptr, HelpTopic(7033));
    setWindowTitle(QStringLiteral("Import Patterns"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    top->addLayout(form);
    auto* fileRow = new QHBoxLayout;
    ImportFileNameEd = new QLineEdit;
    ImportFileNameEd->setObjectName(QStringLiteral("ImportFileNameEd"));
    MakeChosenFileField(ImportFileNameEd);
    ImportFileNameEd->setMinimumWidth(280);
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    // Push buttons in a QDialog are auto-default, so without this Enter could open the file
    // chooser instead of pressing OK.
    browse->setAutoDefault(false);
    fileRow->addWidget(ImportFileNameEd, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("File"), fileRow);
    // Record 0 exists in a library but cannot be chosen here, matching the 1 to 1000 that
    // ImportPatternRange accepts.
    ImportFromEd = IntegerEdit("ImportFromEd", 1, 1000, 1);
    ImportToEd = IntegerEdit("ImportToEd", 1, 1000, 1000);
    InsertToEd = IntegerEdit("InsertToEd", 1, 1000, 1);
    form->addRow(QStringLiteral("From"), ImportFromEd);
    form->addRow(QStringLiteral("To"), ImportToEd);
    form->addRow(QStringLiteral("Insert Starting At"), InsertToEd);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(buttons);
    // OK leads to OkClick and not straight to accept(), so that a refused range can keep the
    // dialog open.
    connect(OKBtn, &QPushButton::clicked, this, &TImportPatternsFrm::OkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TImportPatternsFrm::BrowseClick);
    SetSource(QString());
}

void TImportPatternsFrm::SetSource(const QString& file)
{
    ImportFileNameEd->setText(file);
    ImportFileNameEd->setToolTip(file);
    // With the cursor at the end, a path too long for the field shows its file name.
    ImportFileNameEd->setCursorPosition(int(file.size()));
    OKBtn->setEnabled(!file.isEmpty() && QFileInfo(file).isFile());
}

void TImportPatternsFrm::BrowseClick()
{
    const QStringList files =
        LibraryWindowHooks().openFiles(this, QStringLiteral("Import Patterns"),
                                       QStringLiteral("Kelvane Patterns (*.pat);;All Files (*)"),
                                       ImportFileNameEd->text(), false);
    // An empty list leaves the earlier source and the state of OK as they were.
    if (!files.isEmpty())
        SetSource(files.front());
}

void TImportPatternsFrm::OkClick()
{
    const QString source = ImportFileNameEd->text();
    if (!QFileInfo(source).isFile())
        return;
    const int from = ImportFromEd->AsInteger();
    const int to = ImportToEd->AsInteger();
    const int insertAt = InsertToEd->AsInteger();
    // Equal numbers pass and import a single record.
    if (to < from) {
        ShowWarningBox(QStringLiteral("The starting pattern index can't be greater than the ending index."));
        return;
    }
    if (SameLibraryFile(source, m_target)) {
        ShowWarningBox(QStringLiteral("Use the Edit Pattern/Import when the patterns are in the same file."));
        return;
    }
    const int count = to - from + 1;
    // Slots insertAt to 1000, both included: inserting at 990 leaves 11. For records 1 to 20 the
    // question then names 20 and 11. The count comes from the fields alone, however few records
    // the source holds.
    const int room = 1001 - insertAt;
    if (room < count) {
        const QString text = QString::asprintf(
            "You are importing more patterns (%d) then you have room for (%d).\r\nDescrease the number of patterns "
            "or move the insertion start index or\r\ncontinue and only import %d patterns.",
            count, room, room);
        if (plat::Ask(plat::MessageKind::Warning, QString(), text, plat::ansOk | plat::ansCancel, plat::ansCancel) !=
            plat::ansOk)
            return;
    }
    try {
        // The range goes in uncut, as ImportPatternRange trims it to the room itself: in the
        // example above it stops at record 11, which lands on 1000.
        ImportPatternRange(source, m_target, from, to, insertAt);
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    accept();
}

bool ShowImportPatterns(const QString& targetFile, QWidget* parent)
{
    TImportPatternsFrm frm(targetFile, parent);
    return ExecModal(frm) == QDialog::Accepted;
}
