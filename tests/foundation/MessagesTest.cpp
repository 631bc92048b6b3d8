// The message routine: error-table lookup, the four kinds and their buttons
// and default answers, and the short/long split.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/Messages.h"
#include "platform/Responder.h"
#include "support/RecordingResponder.h"

#include <functional>

namespace {
const QString kTable = QStringLiteral(CORVANE_TEST_DATA "/errtable.err");

QStringList MissingLines(const QString& path)
{
    return {
        "Error: The \"Error Table\" (" + path + ") is missing ...",
        "Normally, this screen is used to display an extended error description with",
        " suggestions about how to solve the associated problem.  Unfortunately, the",
        " file that contains these error messages cannot be properly accessed.",
        " The error message file (" + path + ") is either;",
        " (1) not installed,",
        " (2) not installed within the same subdirectory as the program, or",
        " (3) currently being edited/examined by another user on your network.",
    };
}
} // namespace

TEST(ErrorTable, EntryByKindWithTextAndExplanation)
{
    struct Case {
        int kind;
        QString title;
    };
    const Case cases[] = {
        {nkInformation, "First entry for twelve"},
        {nkError, "Error: First entry for twelve"},
        {nkWarning, "Warning: First entry for twelve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList got = NotifierMemoLines(c.kind, "Could not read\r\nthe file.", 12, kTable);
        const QStringList want = {c.title, "", "Could not read", "the file.", "",
                                  "Twelve, line one.", "", "Twelve, line three after an empty line."};
        EXPECT_EQ(got, want);
    }
}

TEST(ErrorTable, ConfirmationHasNoTitleLine)
{
    EXPECT_EQ(NotifierMemoLines(nkConfirmation, "Go on?", 70, kTable),
              (QStringList{"Go on?", "", "Seventy explanation."}));
}

TEST(ErrorTable, KeyMatching)
{
    // The first line holding the key wins; the duplicate entry is never read.
    QStringList twelve = NotifierMemoLines(nkInformation, "", 12, kTable);
    EXPECT_FALSE(twelve.contains("Never read: the first entry wins."));
    EXPECT_EQ(twelve.first(), "First entry for twelve");
    // The key may sit in the middle of a line; the title is what follows the
    // line's first space.
    EXPECT_EQ(NotifierMemoLines(nkInformation, "", 45, kTable),
              (QStringList{"to #45 for the cure", "", "Forty-five explanation."}));
    // An entry ends at a line beginning "=" however long.
    EXPECT_EQ(NotifierMemoLines(nkInformation, "", 1085, kTable),
              (QStringList{"Unable to delete a file", "", "The file may be open in another program."}));
    // An entry running to the end of the file shows every remaining line.
    EXPECT_EQ(NotifierMemoLines(nkInformation, "", 99, kTable),
              (QStringList{"Last entry", "", "Runs to the end of the file.", "", "Still part of it."}));
}

TEST(ErrorTable, UndefinedNumberKeepsTheMessage)
{
    // 7 is not 70: the key carries its trailing space.
    const QStringList got = NotifierMemoLines(nkError, "Disk full.", 7, kTable);
    EXPECT_EQ(got, (QStringList{"Disk full.", "", "Error # 7 not defined within error table file (" + kTable + ").",
                                "Please contact Kelvane."}));
    const QStringList big = NotifierMemoLines(nkError, "", 1234567, kTable);
    EXPECT_EQ(big, (QStringList{"Error # 1,234,567 not defined within error table file (" + kTable + ").",
                                "Please contact Kelvane."}));
}

TEST(ErrorTable, MissingOrUnreadableTableKeepsTheMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("Vesk.Err");
    // With a number the caller's message is still shown, above the
    // explanation of the missing table.
    EXPECT_EQ(NotifierMemoLines(nkError, "Unable to open the log.", 1085, missing),
              QStringList{"Unable to open the log."} + MissingLines(missing));
    // Messages without a number get the same lines after their text.
    EXPECT_EQ(NotifierMemoLines(nkInformation, "Line one\r\nLine two", 0, missing),
              (QStringList{"Line one", "Line two"} + MissingLines(missing)));
    // A table that exists but cannot be read (here a folder) is reported the
    // same way, never by losing the message.
    const QString folder = dir.filePath("Folder.Err");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(NotifierMemoLines(nkWarning, "Keep me.", 12, folder), QStringList{"Keep me."} + MissingLines(folder));
}

TEST(ErrorTable, LongMessageWithoutNumberShowsOnlyItsText)
{
    EXPECT_EQ(NotifierMemoLines(nkInformation, "a\r\nb\nc", 0, kTable), (QStringList{"a", "b", "c"}));
}

TEST(ErrorTable, DefaultLocations)
{
    EXPECT_TRUE(DefaultErrorTablePath().endsWith("/Help/Vesk.Err"));
    EXPECT_TRUE(PageLayoutErrorTablePath().endsWith("/Tables/Vesk.Err"));
    EXPECT_FALSE(DefaultErrorTablePath().contains(".."));
    EXPECT_EQ(ErrorTablePath(), DefaultErrorTablePath()) << "until a program sets its own";
}

class MessageRoutine : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetResponder(&responder);
        SetErrorTablePath(kTable);
    }
    void TearDown() override
    {
        plat::SetResponder(nullptr);
        SetErrorTablePath(QString());
        SetNotifierSilent(false);
    }
    test::RecordingResponder responder;
};

TEST_F(MessageRoutine, WrappersKindsButtonsAndDefaults)
{
    struct Case {
        std::function<void()> call;
        plat::MessageKind kind;
        unsigned buttons;
        plat::Answer def;
        int number;
    };
    const Case cases[] = {
        {[] { ShowError("e"); }, plat::MessageKind::Error, plat::ansOk | plat::ansCancel, plat::ansOk, 0},
        {[] { ShowErrorNumber("e", 12); }, plat::MessageKind::Error, plat::ansOk | plat::ansCancel, plat::ansOk, 12},
        {[] { ShowWarning("w"); }, plat::MessageKind::Warning, plat::ansOk, plat::ansOk, 0},
        {[] { ShowWarningNumber("w", 70); }, plat::MessageKind::Warning, plat::ansOk, plat::ansOk, 70},
        {[] { ShowInfo("i"); }, plat::MessageKind::Information, plat::ansOk, plat::ansOk, 0},
        {[] { ShowNotifier(nkConfirmation, "c?"); }, plat::MessageKind::Confirmation, plat::ansYes | plat::ansNo,
         plat::ansYes, 0},
    };
    for (const Case& c : cases) {
        responder.messages.clear();
        c.call();
        ASSERT_EQ(responder.messages.size(), 1u);
        const plat::Message& m = responder.messages[0];
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.defaultAnswer, c.def);
        EXPECT_EQ(m.errorNumber, c.number);
        EXPECT_EQ(m.ownWindow, c.number != 0) << "a number always goes to the message window";
    }
}

TEST_F(MessageRoutine, ShortAndLongMessages)
{
    const QString t39(39, 'x'), t40(40, 'x');
    ShowInfo(t39);
    ShowInfo(t40);
    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_FALSE(responder.messages[0].ownWindow);
    EXPECT_TRUE(responder.messages[0].windowLines.isEmpty());
    EXPECT_TRUE(responder.messages[1].ownWindow);
    EXPECT_EQ(responder.messages[1].caption, "Information ...");
    EXPECT_EQ(responder.messages[1].windowLines, QStringList{t40});
}

TEST_F(MessageRoutine, WindowCarriesTheTableEntry)
{
    ShowErrorNumber("", 1085);
    ASSERT_EQ(responder.messages.size(), 1u);
    const plat::Message& m = responder.messages[0];
    EXPECT_EQ(m.caption, "ERROR");
    EXPECT_EQ(m.windowLines, NotifierMemoLines(nkError, "", 1085, kTable));
    // The unattended log line is never empty: it takes the entry's title.
    EXPECT_EQ(m.text, "Error: Unable to delete a file");
}

TEST_F(MessageRoutine, ResultFollowsTheAnswer)
{
    struct Case {
        plat::Answer answer;
        bool result;
    };
    for (const Case& c : {Case{plat::ansOk, true}, Case{plat::ansYes, true}, Case{plat::ansNo, false},
                          Case{plat::ansCancel, false}, Case{plat::ansNone, false}}) {
        responder.answer = c.answer;
        EXPECT_EQ(ShowNotifier(nkConfirmation, "Sure?"), c.result);
        EXPECT_EQ(ShowNotifier(nkInformation, QString(60, 'y'), 12), c.result);
    }
}

TEST_F(MessageRoutine, UnknownKind)
{
    // A short message of an unknown kind shows nothing and answers true; a
    // long one goes to the window with no button (only its close box).
    EXPECT_TRUE(ShowNotifier(9, "short"));
    EXPECT_TRUE(responder.messages.empty());
    responder.answer = std::nullopt;
    EXPECT_FALSE(ShowNotifier(9, "x", 12));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansNone));
    EXPECT_EQ(responder.messages[0].caption, "Error!");
}

TEST_F(MessageRoutine, SilentRunsShowNothing)
{
    SetNotifierSilent(true);
    responder.answer = plat::ansNo;
    EXPECT_TRUE(ShowNotifier(nkConfirmation, "Sure?"));
    ShowErrorNumber("x", 12);
    EXPECT_TRUE(responder.messages.empty());
}

TEST(MessageRoutineUnattended, AnswersWithTheDefault)
{
    // The responder installed in tests is the unattended one.
    EXPECT_TRUE(ShowNotifier(nkConfirmation, "Proceed?"));
    EXPECT_TRUE(ShowNotifier(nkError, QString(50, 'z'), 4242));
}
