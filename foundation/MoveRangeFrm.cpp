/*
 * Asks for a range of symbol numbers and the number it is to start at in the destination. Mode 0
 * moves symbols, and mode 1 imports them and also shows a source file to choose. ShowMoveRange
 * fills the dialog from the caller's variables, runs it and writes the fields back only after OK.
 * The symbols themselves are not touched here, and start and end are not compared, so a caller can
 * receive an end below the start.
 */
#include "foundation/MoveRangeFrm.h"
#include "foundation/ui/ChosenFileField.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/ValidateEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The field has no parent yet; the form layout it is added to gives it one, and with it an owner.
// The lowest number is 1, and no upper limit is set here.
TJvValidateEdit* NumberEdit(const char* name)
{
    auto* e = new TJvValidateEdit;
    e->setObjectName(QLatin1String(name));
    e->SetDisplayFormat(dfInteger);
    e->SetHasMinValue(true);
    e->SetMinValue(1);
    e->SetValue(1);
    return e;
}

} // namespace

TMoveRangeFrm::TMoveRangeFrm(int mode, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveRangeFrm"));
    SetDialogHelp(this, nullptr, HelpTopic(7037));
    setWindowTitle(mode == 0 ? QStringLiteral("Move Symbols") : QStringLiteral("Import Symbols"));
    auto* top = new QVBoxLayout(this);
    SourceFileGroup = new QGroupBox(QStringLiteral("Source File"));
    auto* fl = new QHBoxLayout(SourceFileGroup);
    SrcNameEd = new QLineEdit;
    SrcNameEd->setObjectName(QStringLiteral("SrcNameEd"));
    MakeChosenFileField(SrcNameEd);
    SrcNameEd->setMinimumWidth(260);
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    // A push button in a dialog is auto-default, so without this Enter could open the file choice
    // in place of OK.
    browse->setAutoDefault(false);
    fl->addWidget(SrcNameEd, 1);
    fl->addWidget(browse);
    top->addWidget(SourceFileGroup);
    // The group is built in both modes and only hidden in mode 0, so SetSource and ShowMoveRange
    // can use SrcNameEd without a test. It must be in the layout by now: shown without a parent,
    // it would open as a window of its own.
    SourceFileGroup->setVisible(mode == 1);
    connect(browse, &QPushButton::clicked, this, &TMoveRangeFrm::BrowseClick);

    auto* source = new QGroupBox(QStringLiteral("&Source"));
    auto* sl = new QFormLayout(source);
    FromStartEd = NumberEdit("FromStartEd");
    FromEndEd = NumberEdit("FromEndEd");
    sl->addRow(QStringLiteral("Start"), FromStartEd);
    sl->addRow(QStringLiteral("End"), FromEndEd);
    top->addWidget(source);
    auto* dest = new QGroupBox(QStringLiteral("&Destination"));
    auto* dl = new QFormLayout(dest);
    ToStartEd = NumberEdit("ToStartEd");
    dl->addRow(QStringLiteral("Starting At"), ToStartEd);
    top->addWidget(dest);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TMoveRangeFrm::SetSource(const QString& file)
{
    SrcNameEd->setText(file);
    SrcNameEd->setToolTip(file);
    // With the cursor at the end, a path too long for the field shows its file name rather than
    // its first folders.
    SrcNameEd->setCursorPosition(int(file.size()));
}

void TMoveRangeFrm::BrowseClick()
{
    const QStringList files =
        LibraryWindowHooks().openFiles(this, QStringLiteral("Import Symbols"),
                                       QStringLiteral("Symbol Files (*.sym);;All Files (*)"), SrcNameEd->text(), false);
    // An empty list leaves the name already in the field as it was.
    if (!files.isEmpty())
        SetSource(files.front());
}

bool ShowMoveRange(int mode, QString& sourceFile, int& sourceStart, int& sourceEnd, int& destStart, QWidget* parent)
{
    TMoveRangeFrm frm(mode, parent);
    frm.SetSource(sourceFile);
    frm.FromStartEd->SetValue(sourceStart);
    frm.FromEndEd->SetValue(sourceEnd);
    frm.ToStartEd->SetValue(destStart);
    // Leaves before any of the four references is written, so the caller's values survive a
    // cancelled dialog.
    if (ExecModal(frm) != QDialog::Accepted)
        return false;
    sourceFile = frm.SrcNameEd->text();
    sourceStart = frm.FromStartEd->AsInteger();
    sourceEnd = frm.FromEndEd->AsInteger();
    destStart = frm.ToStartEd->AsInteger();
    return true;
}
