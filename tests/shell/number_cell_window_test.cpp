// The batch dialog's SETUP depths as a user meets them: Log > Batch Compile,
// Add, the Data File's "..." button and a data file chosen in the file
// dialog: its SETUP depths, typed with decimal commas, fill the depth fields
// with the numbers the compile reads from them.
#include <gtest/gtest.h>

#include "foundation/NumberText.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Responder.h"
#include "shell/BatchCompileDlg.h"
#include "shell/QN2007MainFrm.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/ProgramAtASite.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/UserScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using testsupport::WriteBytes;

namespace {

// Gives null both when no modal window is open and when the one open is of another class, so the
// script's steps can use it as their wait condition as well as to fetch the dialog.
template <class D>
D* ModalOf()
{
    return dynamic_cast<D*>(QApplication::activeModalWidget());
}

// No match is passed over silently: the dialog then stays open, and the test notices only when its
// wait for the script runs out.
void ClickButtonTitled(QWidget* w, const QString& title)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (test::PlainMenuTitle(b->text()) == title)
            test::ClickButton(b);
}

class NumberCellsInTheBatchDialog : public test::ProgramAtASiteAsUser {};

} // namespace

TEST_F(NumberCellsInTheBatchDialog, ChosenDataFilesSetupDepthsReadByTheRuleOfNumberCells)
{
    const QString data = site + QStringLiteral("Comma.dat");
    // Tabs part the fields, which leaves the comma free to be a decimal sign. The first two SETUP
    // numbers must stay the same texts as those given to ReadNumberCell below.
    WriteBytes(data, "SETUP:\t-0,6\t-12,5\t0\t0\t0\r\nCURVE:\tGR\r\n-1\t5\r\nEND-DATA:\r\nEND-LOG:\r\n");
    double wantTop = 0, wantBottom = 0;
    ASSERT_TRUE(ReadNumberCell(QStringLiteral("-0,6"), wantTop));
    ASSERT_TRUE(ReadNumberCell(QStringLiteral("-12,5"), wantBottom));
    ASSERT_NO_FATAL_FAILURE(start());
    QPointer<TBatchFrm> batch;
    QString chosen;
    // Neither start value equals a depth in the SETUP line, so a script that stops early cannot
    // pass the comparisons.
    double top = 1, bottom = 1;
    test::UserScript script;
    // The steps are laid down before the menu click that opens the first dialog. They capture
    // locals by reference, so those must outlive the run.
    script.then([] { return ModalOf<TBatchFrm>() != nullptr; },
                [&] {
                    batch = ModalOf<TBatchFrm>();
                    test::ClickToolBarButton(batch, QStringLiteral("Add"));
                });
    script.then([] { return ModalOf<TBatEditFrm>() != nullptr; },
                [&] {
                    // The Data File's "..." button: the first of the editor.
                    TBatEditFrm* e = ModalOf<TBatEditFrm>();
                    for (QToolButton* b : e->findChildren<QToolButton*>())
                        if (b->text() == QStringLiteral("...")) {
                            test::ClickButton(b);
                            break;
                        }
                });
    script.chooseInFileDialog(data);
    // The editor was already on top before the file was chosen; the filled Data File field is what
    // shows that the choice has arrived.
    script.then([] { return ModalOf<TBatEditFrm>() != nullptr && !ModalOf<TBatEditFrm>()->DataEd->text().isEmpty(); },
                [&] {
                    TBatEditFrm* e = ModalOf<TBatEditFrm>();
                    chosen = e->DataEd->text();
                    top = e->TopDepthRE->Value();
                    bottom = e->BottomDepthRe->Value();
                    // Cancel comes last, after the values are copied out, as the test checks them
                    // once the dialogs are closed.
                    ClickButtonTitled(e, QStringLiteral("Cancel"));
                });
    // The QPointer turns null if the batch dialog is destroyed, so this never compares against a
    // dangling pointer.
    script.then([&] { return batch && QApplication::activeModalWidget() == batch.data(); },
                [&] {
                    user->answer = plat::ansNo;
                    ClickButtonTitled(batch, QStringLiteral("Cancel"));
                });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Log"), QStringLiteral("BatchCompile1")));
    // EXPECT rather than ASSERT: after a timeout the answer is still reset and the remaining
    // checks still report.
    EXPECT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 20000));
    user->answer.reset();
    EXPECT_EQ(chosen, data);
    EXPECT_EQ(top, wantTop);
    EXPECT_EQ(bottom, wantBottom);
    for (const plat::Message& m : user->messages)
        ADD_FAILURE() << "unexpected message: " << m.text.toStdString();
}
