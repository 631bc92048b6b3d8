// Files whose stated size is no measure of what a read would take: a link to
// a file of the system that says it is empty and never ends
// (/proc/self/pagemap), and a file of holes that says it holds 10 GB. Every
// reader, whole or in blocks, copy or backup, and every program that reads a
// file named on its command line refuses both by name, at once, and leaves
// nothing behind: no copy, no backup, no output, no file in the temporary
// folder.
#include "platform/FileBlocks.h"
#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include "support/EndlessFiles.h"
#include "support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

using testsupport::FilesUnder;

class EndlessFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A link to the endless file under a name with the given extension.
    QString endless(const QString& extension)
    {
        const QString path = dir.filePath(QStringLiteral("endless.") + extension);
        EXPECT_TRUE(testsupport::MakeEndlessLink(path));
        return path;
    }
    // A file of holes of 10 GB under a name with the given extension.
    QString huge(const QString& extension)
    {
        const QString path = dir.filePath(QStringLiteral("huge.") + extension);
        EXPECT_TRUE(testsupport::MakeHugeFile(path));
        return path;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!testsupport::HasEndlessFile())
            GTEST_SKIP() << "this system has no /proc/self/pagemap";
    }
};

struct Reader {
    const char* name;
    const char* extension;
    // Reads the file; false with the reason.
    std::function<bool(const QString& file, const QString& folder, QString& why)> read;
};

} // namespace

TEST_F(EndlessFiles, EveryReaderRefusesThemByNameAndLeavesNothing)
{
    const std::vector<Reader> readers = {
        {"a whole read of a table", "tab",
         [](const QString& f, const QString&, QString& why) {
             QByteArray data;
             return plat::ReadRegularFile(f, data, plat::kTableRead, &why);
         }},
        {"a text file", "txt",
         [](const QString& f, const QString&, QString& why) {
             QString text;
             return plat::ReadTextFile(f, text, plat::kTextRead, &why);
         }},
        {"a data file read in blocks", "las",
         [](const QString& f, const QString&, QString& why) {
             plat::FileBlockReader r(qint64(1) << 20);
             if (!r.open(f, plat::kDataFileRead)) {
                 why = r.errorString();
                 return false;
             }
             while (r.readMore(r.end())) {
             }
             why = r.errorString();
             return !r.failed();
         }},
        {"a backup", "ldfx",
         [](const QString& f, const QString& folder, QString& why) {
             return plat::MakeBackup(f, folder + QStringLiteral("/kept.bak"), plat::kDesignRead, &why);
         }},
        {"a copy", "png",
         [](const QString& f, const QString& folder, QString& why) {
             return plat::CopyRegularFile(f, folder + QStringLiteral("/copy.png"), plat::kTempCopyRead, &why);
         }},
        {"a metafile", "emf",
         [](const QString& f, const QString&, QString& why) {
             plat::MetafilePlayer player;
             return player.loadFile(f, &why);
         }},
    };
    const QStringList tempBefore = FilesUnder(plat::ProcessTempFolder());
    for (const Reader& r : readers) {
        for (const QString& file : {endless(QString::fromLatin1(r.extension)), huge(QString::fromLatin1(r.extension))}) {
            SCOPED_TRACE(std::string(r.name) + " of " + file.toStdString());
            const QStringList before = FilesUnder(dir.path());
            QString why;
            bool read = true;
            {
                // A reader that follows the file would run for minutes.
                const std::string step = std::string("reading ") + file.toStdString() + " as " + r.name;
                test::HangGuard guard(20, step.c_str());
                read = r.read(file, dir.path(), why);
            }
            EXPECT_FALSE(read);
            EXPECT_TRUE(why.contains(file)) << why.toStdString();
            EXPECT_EQ(FilesUnder(dir.path()), before) << "a file was left beside it";
            EXPECT_EQ(QFileInfo(file).size(), QFileInfo(file).isSymLink() ? 0 : testsupport::kHugeFileBytes);
        }
    }
    EXPECT_EQ(FilesUnder(plat::ProcessTempFolder()), tempBefore);
}

// The head of a file is read as far as the file goes, never past its stated
// size: a look at the first bytes of the endless file is refused too.
TEST_F(EndlessFiles, ALookAtTheHeadStopsAtTheStatedSize)
{
    const QString file = endless(QStringLiteral("qw6"));
    QByteArray head("kept");
    QString why;
    EXPECT_FALSE(plat::ReadRegularFileHead(file, head, 64, &why));
    EXPECT_TRUE(why.contains(file)) << why.toStdString();
    EXPECT_EQ(head, QByteArray("kept"));
}

// Each program, pointed at either file as the file it reads, ends within its
// limit with a status other than 0 and a message naming the file; it writes
// no output and leaves nothing in its temporary folder.
TEST_F(EndlessFiles, EveryReadingProgramRefusesThemByNameAndLeavesNothing)
{
    struct Tool {
        const char* program;
        const char* extension;
        QStringList args; // FILE stands for the file read, OUT for the output, OUTDIR for an output folder
    };
    const std::vector<Tool> tools = {
        {"pagenfold_doc", "png", {"--place", "FILE", "--save", "OUT"}},
        {"pagenfold_doc", "txt", {"--script", "FILE", "--save", "OUT"}},
        {"pagenfold_doc", "qw6", {"FILE", "--resave", "OUT"}},
        {"pagenfold_plot", "gm6", {"FILE"}},
        {"corvane_las", "las", {"FILE", "--dat", "OUT"}},
        {"corvane_import", "csv", {"FILE", "--dat", "OUT"}},
        {"corvane_import", "key", {"FILE", "--tab2004", "OUT"}},
        {"corvane_import", "dat", {"FILE", "--xlsx", "OUT"}},
        {"corvane_design", "ldfx", {"FILE"}},
        {"corvane_mdb", "mdb", {"FILE"}},
        {"corvane_logrender", "qnt", {"FILE", "OUTDIR"}},
        {"Corvane7", "txt", {"BATCH=FILE"}},
    };
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(temp));
    // Every output goes into this folder, which stays empty.
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    const QString out = outFolder + QStringLiteral("/result");
    constexpr int kLimitMs = 20000;
    // The programs of this build, or those of another build of the tools
    // (an older tree's, to see what they did with these files) when
    // CORVANE_TOOL_FOLDER names its folder of programs.
    const QString toolFolder = qEnvironmentVariableIsEmpty("CORVANE_TOOL_FOLDER")
                                   ? QStringLiteral(CORVANE_BINARY_DIR "/bin")
                                   : qEnvironmentVariable("CORVANE_TOOL_FOLDER");
    for (const Tool& t : tools) {
        const QString program = toolFolder + QLatin1Char('/') + QString::fromLatin1(t.program);
        if (!QFile::exists(program)) {
            ADD_FAILURE() << t.program << " is not built";
            continue;
        }
        for (const QString& file : {endless(QString::fromLatin1(t.extension)), huge(QString::fromLatin1(t.extension))}) {
            QStringList args = t.args;
            args.replaceInStrings(QStringLiteral("FILE"), file);
            args.replaceInStrings(QStringLiteral("OUTDIR"), outFolder);
            args.replaceInStrings(QStringLiteral("OUT"), out);
            const std::string command = std::string(t.program) + " " + args.join(' ').toStdString();
            SCOPED_TRACE(command);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QString::fromLatin1(v));
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("TMPDIR"), temp);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("CORVANE_UNATTENDED"), QStringLiteral("1"));
            env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(program, args);
            ASSERT_TRUE(p.waitForStarted(kLimitMs)) << "gave up waiting for " << command << " to start";
            if (!p.waitForFinished(kLimitMs)) {
                p.kill();
                p.waitForFinished(5000);
                ADD_FAILURE() << "gave up waiting " << kLimitMs / 1000 << " s for " << command
                              << " to end: still reading " << file.toStdString();
            } else {
                EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
                EXPECT_NE(p.exitCode(), 0);
                const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
                EXPECT_TRUE(said.contains(file)) << said.toStdString();
            }
            EXPECT_EQ(FilesUnder(outFolder), QStringList()) << "an output was written";
            for (const QString& left : FilesUnder(outFolder))
                QFile::remove(QDir(outFolder).filePath(left));
            EXPECT_EQ(FilesUnder(temp), QStringList()) << "files were left in the temporary folder";
            for (const QString& left : FilesUnder(temp))
                QFile::remove(QDir(temp).filePath(left));
        }
    }
}
