// The message window and the text viewer, driven without a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/TextViewDialog.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"
#include "support/RecordingResponder.h"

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
        f.exec();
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
