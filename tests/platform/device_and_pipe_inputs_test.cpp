// Readers meet only regular files: a device that never ends (/dev/zero) or a
// pipe nobody writes to, named as a document, a table or a data file, is
// refused at once, naming it, by the helper and by every program that reads
// a file named on its command line.
#include "platform/FileRead.h"
#include "platform/TextCodec.h"
#include "platform/Workbook.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// A named pipe in the folder; nobody ever writes to it.
QString MakeFifo(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("pipe.tab"));
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return {};
    return path;
}

} // namespace

TEST(SpecialFiles, TheHelperRefusesDevicesPipesAndFoldersByName)
{
    QTemporaryDir dir;
    const QString fifo = MakeFifo(dir);
    ASSERT_FALSE(fifo.isEmpty());
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        QString why;
        EXPECT_FALSE(plat::IsRegularFile(path, &why));
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
        QByteArray data("kept");
        why.clear();
        EXPECT_FALSE(plat::ReadRegularFile(path, data, 1000, &why));
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
        EXPECT_EQ(data, QByteArray("kept"));
        QString text;
        why.clear();
        EXPECT_FALSE(plat::ReadTextFile(path, text, plat::kTextRead, &why));
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

TEST(SpecialFiles, ABoundedReadTakesTheBoundAndRefusesOneByteMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ten.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    QByteArray data;
    EXPECT_TRUE(plat::ReadRegularFile(path, data, 10));
    EXPECT_EQ(data, QByteArray("0123456789"));
    QString why;
    EXPECT_FALSE(plat::ReadRegularFile(path, data, 9, &why));
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_TRUE(plat::IsRegularFile(path));
}

// Each program that reads a file named on its command line refuses a device
// and a pipe within seconds, with an exit code other than 0 and the file
// named, where it used to read until it was killed.
TEST(SpecialFiles, EveryReadingProgramRefusesADeviceOrAPipeAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = MakeFifo(dir);
    ASSERT_FALSE(fifo.isEmpty());
    const QString out = dir.filePath(QStringLiteral("out"));
    struct Tool {
        const char* name;
        QStringList args; // FILE stands for the file
    };
    const std::vector<Tool> tools = {
        {"pagenfold_doc", {"FILE"}},
        {"pagenfold_plot", {"FILE"}},
        {"corvane_las", {"FILE"}},
        {"corvane_import", {"FILE", "--dat", out + "/x.dat"}},
        {"corvane_design", {"FILE"}},
        {"corvane_logrender", {"FILE", out}},
    };
    for (const Tool& t : tools) {
        const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(t.name);
        if (!QFile::exists(program)) {
            ADD_FAILURE() << t.name << " is not built";
            continue;
        }
        for (const QString& file : {QStringLiteral("/dev/zero"), fifo}) {
            SCOPED_TRACE(std::string(t.name) + " " + file.toStdString());
            QStringList args = t.args;
            args.replaceInStrings(QStringLiteral("FILE"), file);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), dir.path());
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            QElapsedTimer clock;
            clock.start();
            p.start(program, args);
            ASSERT_TRUE(p.waitForStarted());
            // Generous for a busy machine; a reader that never ends is killed.
            if (!p.waitForFinished(60000)) {
                p.kill();
                p.waitForFinished();
                ADD_FAILURE() << "still reading after a minute";
                continue;
            }
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_NE(p.exitCode(), 0);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(err.contains(file)) << err.toStdString();
        }
    }
}

// Each program that writes a file named on its command line refuses, naming
// it, a target that is a pipe, a link to a pipe or a loop of links, within
// seconds and without replacing it; the pipe stays a pipe and the links stay
// links. (Never a real device as the target: a pipe and links in a
// temporary folder stand for them.)
TEST(SpecialFiles, EveryWritingProgramRefusesATargetThatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = MakeFifo(dir);
    ASSERT_FALSE(fifo.isEmpty());
    const QString toFifo = dir.filePath(QStringLiteral("to-pipe.dat"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString loop = dir.filePath(QStringLiteral("loop.dat"));
    const QString loopBack = dir.filePath(QStringLiteral("loop-back.dat"));
    ASSERT_TRUE(QFile::link(loopBack, loop));
    ASSERT_TRUE(QFile::link(loop, loopBack));
    const QString corpus = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/");
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,-5,sand,sharp\r\n-5,-9,clay,sharp\r\n");
    }
    struct Tool {
        const char* name;
        QStringList args; // OUT stands for the target
    };
    const std::vector<Tool> tools = {
        {"corvane_las", {corpus + "las_file/unwrapped.las", "--dat", "OUT"}},
        {"corvane_import", {csv, "--dat", "OUT"}},
        {"pagenfold_doc", {corpus + "page_print/four_shapes.qw6", "--resave", "OUT"}},
        {"pagenfold_doc", {corpus + "page_print/four_shapes.qw6", "--png", "OUT"}},
    };
    for (const Tool& t : tools) {
        const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(t.name);
        if (!QFile::exists(program)) {
            ADD_FAILURE() << t.name << " is not built";
            continue;
        }
        for (const QString& target : {fifo, toFifo, loop}) {
            SCOPED_TRACE(std::string(t.name) + " " + t.args.join(' ').toStdString() + " onto " + target.toStdString());
            QStringList args = t.args;
            args.replaceInStrings(QStringLiteral("OUT"), target);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), dir.path());
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(program, args);
            ASSERT_TRUE(p.waitForStarted());
            if (!p.waitForFinished(60000)) {
                p.kill();
                p.waitForFinished();
                ADD_FAILURE() << "still writing after a minute";
                continue;
            }
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_NE(p.exitCode(), 0);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(err.contains(target)) << err.toStdString();
            struct stat st{};
            ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
            ASSERT_EQ(::lstat(QFile::encodeName(toFifo).constData(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            ASSERT_EQ(::lstat(QFile::encodeName(loop).constData(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

// The reason given is the true one: a pipe named as a database, a picture to
// place or a page script "is not a regular file", never "does not exist" or
// a refusal without a why.
TEST(SpecialFiles, APipeIsRefusedAsNotARegularFileNotAsMissing)
{
    QTemporaryDir dir;
    struct Case {
        const char* program;
        QStringList args; // FILE stands for the pipe
        const char* name;
    };
    const std::vector<Case> cases = {
        {"corvane_mdb", {"FILE"}, "pipe.mdb"},
        {"pagenfold_doc", {"--place", "FILE", "--save", dir.filePath("placed.qw6")}, "pipe.png"},
        {"pagenfold_doc", {"--script", "FILE", "--save", dir.filePath("scripted.qw6")}, "pipe.txt"},
    };
    for (const Case& c : cases) {
        const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(c.program);
        if (!QFile::exists(program)) {
            ADD_FAILURE() << c.program << " is not built";
            continue;
        }
        const QString fifo = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(' ').toStdString());
        QStringList args = c.args;
        args.replaceInStrings(QStringLiteral("FILE"), fifo);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted());
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "still reading the pipe after a minute";
            continue;
        }
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        EXPECT_TRUE(err.contains(fifo)) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("not a regular file"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1String("not exist"))) << err.toStdString();
    }
    // The workbook reader says the same.
    const QString book = dir.filePath(QStringLiteral("pipe.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(book).constData(), 0600), 0);
    plat::Workbook wb;
    QString why;
    EXPECT_FALSE(plat::ReadWorkbook(book, wb, &why));
    EXPECT_TRUE(why.contains(book)) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String("not a regular file"))) << why.toStdString();
}
