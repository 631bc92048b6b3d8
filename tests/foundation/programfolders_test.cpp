/*
 * Checks the folder globals, the execution log and the report of a log that cannot be created. The
 * first test sets a program folder and lets InitProgramFolders fill the globals. The two log tests
 * then point gSystemFolder at a temporary folder themselves, before they call CreateExecutionLog,
 * because the log's path is built from that global.
 */
#include <gtest/gtest.h>

#include "support/FileBytes.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "platform/Folders.h"
#include "platform/Responder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using testsupport::ReadBytes;

namespace {

// Records the message first and then passes it to UnattendedResponder for the answer, so recording
// does not change the reply the caller gets.
class CapturingResponder : public plat::Responder {
public:
    QList<plat::Message> messages;
    plat::Answer ask(const plat::Message& m) override
    {
        messages.append(m);
        return plat::UnattendedResponder().ask(m);
    }
};

} // namespace

TEST(ProgramFolders, FoldersComeFromTheProgramAndTheDocumentsFolder)
{
    plat::SetProgramFolder("/opt/apps/Plotter/bin");
    InitProgramFolders();
    // The override is taken back once InitProgramFolders has run. gHelpFolder keeps what it was
    // given: the parent of bin, plus Help/.
    plat::SetProgramFolder(QString());
    EXPECT_EQ(gHelpFolder, "/opt/apps/Plotter/Help/");
    const QString user = QDir::homePath() + "/Documents/Corvane 7";
    EXPECT_EQ(UserFolder(), user);
    EXPECT_EQ(gSystemFolder, user + "/System/");
    EXPECT_EQ(gSamplesFolder, user + "/Samples/");
    EXPECT_EQ(gProgramName, "Corvane7");
    EXPECT_EQ(gProductFolderName, "Corvane 7");
    // Nothing is created.
    EXPECT_FALSE(QDir(user).exists());
}

TEST(ProgramFolders, ExecutionLogIsRewrittenWithItsHeaderAndTakesLines)
{
    QTemporaryDir dir;
    gSystemFolder = dir.path() + "/";
    const QString log = dir.path() + "/Corvane7.LOG";
    // Text from an earlier run is put in the log so that the test can tell rewriting from
    // appending.
    QFile old(log);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older run\r\n");
    old.close();

    ASSERT_TRUE(CreateExecutionLog());
    EXPECT_EQ(ExecutionLogFileName(), log);

    LogLine("a line");
    LogLine(QString::fromUtf8("Café"));
    const QByteArray b = ReadBytes(log);
    EXPECT_TRUE(b.startsWith("Execution Log for Corvane7\r\nVersion=" + QCoreApplication::applicationVersion().toLatin1() + "\r\n"));
    EXPECT_FALSE(b.contains("an older run"));
    // Splitting at the line feed leaves the carriage return on each piece, hence the "\r" at the
    // end of the expected lines.
    const QList<QByteArray> lines = b.split('\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_TRUE(lines[2].contains(": ")); // the operating system's name and version
    EXPECT_EQ(lines[3], "Home Directory = " + plat::HomeFolder().toLocal8Bit() + "\r");
    EXPECT_EQ(lines[4], "Temp Directory = " + plat::SystemTempFolder().toLocal8Bit() + "\r");
    EXPECT_EQ(lines[5], "Creating status window...\r");
    EXPECT_EQ(lines[6], "  Hiding Status window...\r");
    EXPECT_EQ(lines[7], "  Updating hints...\r");
    // The é is the single byte E9; in UTF-8 it would take two.
    EXPECT_TRUE(b.endsWith("a line\r\nCaf\xE9\r\n"));

    // Messages answered without a window reach the log too.
    ShowWarning("Disk nearly full");
    EXPECT_TRUE(ReadBytes(log).contains("Disk nearly full"));

    // A log that cannot be written any more raises.
    dir.remove();
    EXPECT_THROW(LogLine("lost"), TIOError);
}

TEST(ProgramFolders, ALogThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    gSystemFolder = dir.path() + "/no such folder/";
    CapturingResponder responder;
    plat::SetResponder(&responder);
    EXPECT_FALSE(CreateExecutionLog());
    // The responder is a local object, so it is unhooked before an ASSERT can leave the test
    // early.
    plat::SetResponder(nullptr);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Error);
    EXPECT_TRUE(responder.messages[0].text.startsWith("IO Error "));
    EXPECT_TRUE(responder.messages[0].text.endsWith("\r\n\r\nUnable to create the Corvane7 log file."));
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));
}
