// The message window and the text viewer, driven without a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QTest>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/TextViewDialog.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"
#include "foundation/ui/InteractiveResponder.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"
#include "support/PrintDialogInput.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <QDialog>

namespace {
int g_terminated = 0;
void CountTermination() { ++g_terminated; }
} // namespace

TEST(NotifierForm, CaptionIconAndButtonsByKind)
{
    struct Case {
        int kind;
        const char* caption;
        bool ok, cancel, yes, no;
    };
    const Case cases[] = {
        {nkInformation, "Information ...", true, false, false, false},
        {nkError, "ERROR", true, true, false, false},
        {nkWarning, "Warning", true, false, false, false},
        {nkConfirmation, "", false, false, true, true},
        {7, "Error!", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TNotifierForm f(c.kind, {"one", "", "three"});
        EXPECT_EQ(f.windowTitle(), QString(c.caption));
        EXPECT_EQ(!f.OkButton->isHidden(), c.ok);
        EXPECT_EQ(!f.CancelButton->isHidden(), c.cancel);
        EXPECT_EQ(!f.YesButton->isHidden(), c.yes);
        EXPECT_EQ(!f.NoButton->isHidden(), c.no);
        EXPECT_EQ(!f.error_icon->isHidden(), c.kind == nkError);
        EXPECT_EQ(!f.information_icon->isHidden(), c.kind == nkInformation);
        EXPECT_EQ(!f.warning_icon->isHidden(), c.kind == nkWarning);
        EXPECT_EQ(!f.check_icon->isHidden(), c.kind == nkConfirmation);
        EXPECT_EQ(f.memoLines(), (QStringList{"one", "", "three"}));
        EXPECT_TRUE(f.Memo->isReadOnly());
        EXPECT_EQ(f.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
    EXPECT_EQ(TNotifierForm(1, {}).CancelButton->text(), "&Cancel (Terminate Program)");
    EXPECT_EQ(TNotifierForm(1, {}).OkButton->text(), "O&k");
}

TEST(NotifierForm, Answers)
{
    struct Case {
        int kind;
        std::function<void(TNotifierForm&)> act;
        unsigned answer;
    };
    const Case cases[] = {
        {nkInformation, [](TNotifierForm& f) { f.OkButton->click(); }, plat::ansOk},
        {nkConfirmation, [](TNotifierForm& f) { f.YesButton->click(); }, plat::ansYes},
        {nkConfirmation, [](TNotifierForm& f) { f.NoButton->click(); }, plat::ansNo},
        {nkInformation, [](TNotifierForm& f) { f.reject(); }, plat::ansNone}, // the close box
    };
    for (const Case& c : cases) {
        TNotifierForm f(c.kind, {"text"});
        QTimer::singleShot(0, &f, [&] { c.act(f); });
        test::ExecWithin(f);
        EXPECT_EQ(f.answer(), c.answer);
    }
}

TEST(NotifierForm, TheWindowFitsItsLines)
{
    // Two short lines: a small window, wide enough for the longer line.
    const QStringList two = {"No default printer is selected or available.", "Corvane will use a default page size."};
    TNotifierForm small(nkWarning, two);
    const QFontMetrics fm(small.Memo->font());
    EXPECT_LT(small.height(), 8 * fm.lineSpacing() + small.OkButton->sizeHint().height());
    EXPECT_GE(small.width(), fm.horizontalAdvance(two[0]));
    EXPECT_LT(small.width(), 2 * fm.horizontalAdvance(two[0]) + 100);
    // Many lines: taller, but within the screen; the rest scrolls.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("line %1").arg(i);
    TNotifierForm big(nkInformation, many);
    EXPECT_GT(big.height(), small.height());
    EXPECT_LE(big.height(), 420 + big.OkButton->sizeHint().height() + 40);
}

TEST(NotifierForm, CancelEndsTheProgram)
{
    TNotifierForm::setTerminateAction(&CountTermination);
    TNotifierForm f(nkError, {"x"});
    f.CancelButton->click();
    TNotifierForm::setTerminateAction(nullptr);
    EXPECT_EQ(g_terminated, 1);
    // The window itself closes first, answering Cancel.
    EXPECT_EQ(f.answer(), unsigned(plat::ansCancel));
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

// "Cancel (Terminate Program)" clicked in the message window: the message
// routine answers "not confirmed" and returns; the program's own exit (its
// File > Exit, with the save questions) runs once the command that showed
// the message has returned, after any dialog still open was cancelled.
TEST(NotifierForm, CancelAsksTheProgramToEndOnceTheCommandHasReturned)
{
    InteractiveResponder interactive;
    plat::SetResponder(&interactive);
    int exits = 0;
    QWidget* modalAtExit = reinterpret_cast<QWidget*>(1);
    TNotifierForm::setProgramExit([&] {
        ++exits;
        modalAtExit = QApplication::activeModalWidget();
    });
    const QString text = QStringLiteral("Error in structure of [damaged.dbf], record 3: fields past the record.");

    // Straight from a command.
    test::WhenModalOpens<TNotifierForm>([](TNotifierForm* box) { test::ClickButton(box->CancelButton); });
    EXPECT_FALSE(ShowNotifier(nkError, text));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(test::RunUntil([&] { return exits == 1; }));
    EXPECT_EQ(modalAtExit, nullptr);

    // From a command inside a dialog: the dialog is cancelled first.
    QDialog outer;
    bool confirmed = true;
    QTimer::singleShot(0, &outer, [&] {
        test::WhenModalOpens<TNotifierForm>([](TNotifierForm* box) { test::ClickButton(box->CancelButton); });
        confirmed = ShowNotifier(nkError, text);
    });
    EXPECT_EQ(test::ExecWithin(outer), int(QDialog::Rejected));
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(test::RunUntil([&] { return exits == 2; }));
    EXPECT_EQ(modalAtExit, nullptr);

    // OK goes on as before, without any exit.
    test::WhenModalOpens<TNotifierForm>([](TNotifierForm* box) { test::ClickButton(box->OkButton); });
    EXPECT_TRUE(ShowNotifier(nkError, text));
    test::RunUntil([] { return false; }, 100);
    EXPECT_EQ(exits, 2);

    TNotifierForm::setProgramExit({});
    plat::SetResponder(nullptr);
}

// The data editor's refusals are the plain error box with OK alone, whatever
// their length: nothing in them can end the program.
TEST(NotifierForm, ThePlainErrorBoxOffersOkOnly)
{
    test::ScopedRecordingResponder rec;
    ShowErrorBox(QString(200, 'x'));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_FALSE(rec.messages[0].ownWindow);
    EXPECT_EQ(rec.messages[0].buttons, unsigned(plat::ansOk));
    EXPECT_EQ(rec.messages[0].kind, plat::MessageKind::Error);
}

TEST(TextView, LoadsSavesAndReportsOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("report.txt");
    ASSERT_TRUE(plat::WriteTextLines(file, {"LAS Report", "", "caf\u00e9 12.5"}));
    TTextViewDialog dlg("LAS Report", file, true);
    EXPECT_EQ(dlg.windowTitle(), "LAS Report");
    EXPECT_EQ(dlg.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(dlg.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(dlg.reload());
    EXPECT_EQ(dlg.memoLines(), (QStringList{"LAS Report", "", "caf\u00e9 12.5"}));

    const QString copy = dir.filePath("copy.TXT");
    ASSERT_TRUE(dlg.saveLinesTo(copy));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("LAS Report\r\n\r\ncaf\xe9 12.5\r\n"));

    dlg.CopyButtonClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "LAS Report\n\ncaf\u00e9 12.5");

    TTextViewDialog unwrapped("Column Statistics", file, false);
    EXPECT_EQ(unwrapped.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(unwrapped.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // A file that went away is reported once, not on every activation.
    test::ScopedRecordingResponder r;
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(dlg.reload());
    EXPECT_FALSE(dlg.reload());
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(dlg.memoLines(), (QStringList{"LAS Report", "", "caf\u00e9 12.5"})) << "the old text stays";
}

TEST(TextView, ShowTextViewIsModelessAndFreesItself)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    ASSERT_TRUE(plat::WriteTextLines(file, {"Program Revisions"}));
    QPointer<TTextViewDialog> dlg = ShowTextView("Program Revisions", file, true);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->isModal());
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

// A text view the window system does not make active as it shows (no
// window manager, or one that keeps the focus where it was) shows its file
// all the same: the lines are there once it shows, before any activation.
TEST(TextView, AViewShownShowsItsFileBeforeItIsActive)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("untitled.txt");
    const QStringList lines{"Samples = 401", "Minimum = -100.0000", "Maximum = 0.0000"};
    ASSERT_TRUE(plat::WriteTextLines(file, lines));
    QPointer<TTextViewDialog> view = ShowTextView("Column Statistics", file, false);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isActiveWindow()) << "the view was made active before the check";
    EXPECT_EQ(view->memoLines(), lines);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A text view reads its file once as it opens: the activation that follows
// its show at once reads nothing more. Coming back to the view reads the
// file again only when it changed since the last read (its size, or its
// time of change alone), and then shows the change.
TEST(TextView, AViewReadsItsFileOnceAsItOpensAndAgainOnlyWhenItChanged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("statistics.txt");
    ASSERT_TRUE(plat::WriteTextLines(file, {"Samples = 401"}));
    QWidget other;
    other.setWindowTitle("Other");
    other.show();
    QPointer<TTextViewDialog> view = ShowTextView("Column Statistics", file, false);
    ASSERT_TRUE(view);
    const auto closeView = qScopeGuard([&view] {
        if (view)
            view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_EQ(view->reads(), 1);
    const auto comeBack = [&] {
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view, 5000));
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(QTest::qWaitForWindowActive(view, 5000) || (view->activateWindow(), QTest::qWaitForWindowActive(view, 5000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->reads(), 1) << "the view read its file again as it became active";

    struct Step {
        const char* what;
        QStringList lines; // written before the view is made active again; empty: nothing written
        int laterBySeconds; // the file's time of change moved on
        int reads;
    };
    const Step steps[] = {
        {"nothing changed", {}, 0, 1},
        {"a longer file", {"Samples = 401", "Minimum = -100.0000"}, 0, 2},
        {"nothing changed since", {}, 0, 2},
        {"the same size, a later time", {"Samples = 402", "Minimum = -100.0000"}, 60, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.lines.isEmpty()) {
            const QDateTime before = QFileInfo(file).lastModified();
            ASSERT_TRUE(plat::WriteTextLines(file, s.lines));
            if (s.laterBySeconds) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(before.addSecs(s.laterBySeconds), QFileDevice::FileModificationTime));
            }
        }
        comeBack();
        EXPECT_EQ(view->reads(), s.reads);
        if (!s.lines.isEmpty())
            EXPECT_EQ(view->memoLines(), s.lines);
    }
}

// The text view's activation that comes late, while its print dialog is
// already in front (Print clicked before the window system said the view
// was shown, as on a loaded machine), reads nothing and shows nothing over
// the dialog the user is filling in; the file is read once the user is back
// in the text view. (The view says once, as it shows, that its file is not
// there; the file comes while the dialog is in front.)
TEST(TextView, AnActivationBehindItsPrintDialogShowsNothingOverTheDialog)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    QTemporaryDir dir;
    const QString file = dir.filePath("Revisions.INF"); // not there yet
    test::ScopedRecordingResponder r;
    bool shown = false, dialogActive = false;
    size_t whileInFront = 0;
    test::WhenModalOpens<QPrintDialog>([&](QPrintDialog* d) {
        shown = true;
        dialogActive = QTest::qWaitForWindowActive(d, 5000);
        whileInFront = r.messages.size();
        plat::WriteTextLines(file, {"Revisions"});
        test::ClickButton(test::PrintDialogButton(d, QDialogButtonBox::Cancel));
    });
    QPointer<TTextViewDialog> view = ShowTextView("Program Revisions", file, true);
    ASSERT_TRUE(view);
    const auto closeView = qScopeGuard([&view] {
        if (view)
            view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const size_t atShow = r.messages.size();
    EXPECT_EQ(atShow, 1u) << "the view did not say, as it showed, that its file is not there";
    // Print at once, before the view's activation was delivered.
    test::ClickButton(view->PrintButton);
    test::DropPendingModalActions();
    ASSERT_TRUE(shown) << "Print opened no print dialog";
    ASSERT_TRUE(dialogActive) << "the print dialog was not activated";
    EXPECT_EQ(whileInFront, atShow) << (r.messages.empty() ? std::string() : r.messages.back().text.toStdString());
    // Back in the view, the file is read.
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view && view->memoLines() == QStringList{"Revisions"}; }, 5000))
        << "the view never read its file";
    EXPECT_EQ(r.messages.size(), atShow);
}
