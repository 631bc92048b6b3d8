// The safe-write helper on a full disk: the old file stays whole, the
// temporary file goes, and the reason names the file. The disk is made full
// in two ways: the helper's own room limit (always available), and a small
// tmpfs filled to the brim (where this process may mount one).
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/FullTmpfs.h"

#include "platform/FileBlocks.h"
#include "platform/FileRead.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t ModeOf(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

mode_t Umask()
{
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

// Everything in the folder but the names given.
QStringList Others(const QString& folder, const QStringList& known)
{
    QStringList out;
    const QStringList all =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : all)
        if (!known.contains(n))
            out << n;
    return out;
}

class SafeFile : public ::testing::Test {
protected:
    void TearDown() override { plat::SetSafeWriteRoomForTests(-1); }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(SafeFile, FullDiskKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        const char* what;
        qint64 size; // of the new contents
        qint64 room; // bytes the disk still takes
    };
    const QByteArray old(3000, 'o');
    for (const Case& c : {Case{"small, no room", 4000, 0}, Case{"small, part fits", 4000, 1000},
                          Case{"all but one byte", 4000, 3999}, Case{"large", 200000, 65536},
                          Case{"empty file, no room", 0, 0}}) {
        SCOPED_TRACE(c.what);
        WriteRaw(path("doc.dat"), old);
        plat::SetSafeWriteRoomForTests(c.room);
        QString error;
        const bool ok = plat::WriteFileSafely(path("doc.dat"), QByteArray(int(c.size), 'n'), &error);
        plat::SetSafeWriteRoomForTests(-1);
        if (c.size <= c.room) {
            EXPECT_TRUE(ok) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadAll(path("doc.dat")), old);
        EXPECT_TRUE(error.contains(path("doc.dat"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << error.toStdString();
        EXPECT_EQ(Others(dir.path(), {"doc.dat"}), QStringList());
    }
}

TEST_F(SafeFile, StreamedWriterKeepsTheOldFileUntilCommit)
{
    WriteRaw(path("lib.rsf"), "old library");
    {
        plat::SafeFileWriter w(path("lib.rsf"));
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.write(QByteArray(5000, 'a')));
        EXPECT_EQ(ReadAll(path("lib.rsf")), QByteArray("old library"));
        // Destroyed without commit: nothing changes, nothing is left.
    }
    EXPECT_EQ(ReadAll(path("lib.rsf")), QByteArray("old library"));
    EXPECT_EQ(Others(dir.path(), {"lib.rsf"}), QStringList());

    plat::SetSafeWriteRoomForTests(6000);
    plat::SafeFileWriter w(path("lib.rsf"));
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.write(QByteArray(5000, 'a')));
    EXPECT_FALSE(w.write(QByteArray(5000, 'b')));
    EXPECT_FALSE(w.commit());
    EXPECT_TRUE(w.errorString().contains(path("lib.rsf")));
    EXPECT_EQ(ReadAll(path("lib.rsf")), QByteArray("old library"));
    EXPECT_EQ(Others(dir.path(), {"lib.rsf"}), QStringList());
}

TEST_F(SafeFile, PermissionsOfTheReplacedFileOrOfANewDocument)
{
    ASSERT_TRUE(plat::WriteFileSafely(path("new.dat"), "x"));
    EXPECT_EQ(ModeOf(path("new.dat")), mode_t(0666) & ~Umask());

    WriteRaw(path("private.dat"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("private.dat")).constData(), 0600), 0);
    ASSERT_TRUE(plat::WriteFileSafely(path("private.dat"), "new"));
    EXPECT_EQ(ModeOf(path("private.dat")), mode_t(0600));
    EXPECT_EQ(ReadAll(path("private.dat")), QByteArray("new"));

    // A symbolic link keeps pointing at the file, which gets the contents.
    WriteRaw(path("real.key"), "old");
    ASSERT_TRUE(QFile::link(path("real.key"), path("link.key")));
    ASSERT_TRUE(plat::WriteFileSafely(path("link.key"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.key")).isSymLink());
    EXPECT_EQ(ReadAll(path("real.key")), QByteArray("new"));
}

// New documents get read and write for everyone less the umask: under the
// umask 002 of a shared folder's group the group may write them. Files
// replaced keep their own mode.
TEST_F(SafeFile, NewFilesGetReadAndWriteForAllLessTheUmask)
{
    struct UmaskScope {
        mode_t old;
        explicit UmaskScope(mode_t m) : old(::umask(m)) {}
        ~UmaskScope() { ::umask(old); }
    };
    for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        UmaskScope scope(mask);
        const mode_t expected = mode_t(0666) & ~mask;
        const QString tag = QString::number(mask, 8);
        ASSERT_TRUE(plat::WriteFileSafely(path("data" + tag + ".dat"), "x"));
        EXPECT_EQ(ModeOf(path("data" + tag + ".dat")), expected);

        plat::SafeFileWriter w(path("page" + tag + ".pgd"));
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.write(QByteArray("page")));
        ASSERT_TRUE(w.commit());
        EXPECT_EQ(ModeOf(path("page" + tag + ".pgd")), expected);

        WriteRaw(path("work.tmp"), "log");
        ASSERT_EQ(::chmod(QFile::encodeName(path("work.tmp")).constData(), 0600), 0);
        ASSERT_TRUE(plat::ReplaceWithWrittenFile(path("work.tmp"), path("log" + tag + ".qnt"), 3));
        EXPECT_EQ(ModeOf(path("log" + tag + ".qnt")), expected);

        plat::WorkbookSheet sheet{"SETUPGRD", {}, {}};
        ASSERT_TRUE(plat::WriteWorkbook(path("book" + tag + ".xlsx"), {{sheet}}));
        EXPECT_EQ(ModeOf(path("book" + tag + ".xlsx")), expected);

        // A file that is replaced keeps its mode.
        ASSERT_EQ(::chmod(QFile::encodeName(path("data" + tag + ".dat")).constData(), 0640), 0);
        ASSERT_TRUE(plat::WriteFileSafely(path("data" + tag + ".dat"), "y"));
        EXPECT_EQ(ModeOf(path("data" + tag + ".dat")), mode_t(0640));
    }
}

TEST_F(SafeFile, AWrittenFileReplacesTheTargetOnlyWhenWhole)
{
    WriteRaw(path("log.qnt"), "old log");
    // A working file made private by its writer.
    WriteRaw(path("work.tmp"), "new log!");
    ASSERT_EQ(::chmod(QFile::encodeName(path("work.tmp")).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(plat::ReplaceWithWrittenFile(path("work.tmp"), path("log.qnt"), 100, &error));
    EXPECT_TRUE(error.contains(path("log.qnt"))) << error.toStdString();
    EXPECT_EQ(ReadAll(path("log.qnt")), QByteArray("old log"));
    EXPECT_FALSE(QFileInfo::exists(path("work.tmp")));

    WriteRaw(path("work.tmp"), "new log!");
    ASSERT_EQ(::chmod(QFile::encodeName(path("work.tmp")).constData(), 0600), 0);
    ASSERT_TRUE(plat::ReplaceWithWrittenFile(path("work.tmp"), path("fresh.qnt"), 8, &error))
        << error.toStdString();
    EXPECT_EQ(ReadAll(path("fresh.qnt")), QByteArray("new log!"));
    EXPECT_EQ(ModeOf(path("fresh.qnt")), mode_t(0666) & ~Umask());
}

// A real full file system: a 1 MB tmpfs filled up.
class SafeFileOnTmpfs : public test::FullTmpfsTest {};

TEST_F(SafeFileOnTmpfs, FullDiskKeepsTheOldFile)
{
    const QString target = mountPoint + QStringLiteral("/doc.dat");
    const QByteArray old(3000, 'o');
    WriteRaw(target, old);
    Fill();
    for (int size : {1, 4000, 16000, 300000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(plat::WriteFileSafely(target, QByteArray(size, 'n'), &error));
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_TRUE(error.contains(target)) << error.toStdString();
        EXPECT_EQ(Others(mountPoint, {"doc.dat", "FILL"}), QStringList());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Targets that are not regular files: the writer and the backup refuse them
// by name before anything is opened, and the target is left as it was. A
// link to a regular file is written through, as always.

namespace {

// Opens the pipe's other end after `seconds` so that a reader that blocks on
// it (a regression) comes back and the test fails instead of hanging.
class PipeWatchdog {
public:
    PipeWatchdog(const QString& fifo, int seconds) : m_fifo(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; }))
                return;
            m_fired = true;
            const int fd = ::open(m_fifo.constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeWatchdog() { stop(); }
    // True when the watchdog had to unblock the pipe.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    QByteArray m_fifo;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    bool m_fired = false;
};

bool IsFifo(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsLink(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST_F(SafeFile, TargetsThatAreNotRegularFilesAreRefusedByName)
{
    const QString fifo = path(QStringLiteral("pipe.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toFifo = path(QStringLiteral("to-pipe.dat"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString loopA = path(QStringLiteral("loop-a.dat"));
    const QString loopB = path(QStringLiteral("loop-b.dat"));
    ASSERT_TRUE(QFile::link(loopB, loopA));
    ASSERT_TRUE(QFile::link(loopA, loopB));
    const QStringList targets = {fifo, toFifo, loopA};
    const QStringList known = {QStringLiteral("pipe.dat"), QStringLiteral("to-pipe.dat"), QStringLiteral("loop-a.dat"),
                               QStringLiteral("loop-b.dat"), QStringLiteral("kept.bak"), QStringLiteral("spool.tmp")};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        PipeWatchdog watchdog(fifo, 10);
        plat::SafeFileWriter w(target);
        EXPECT_FALSE(w.open());
        EXPECT_TRUE(w.errorString().contains(target)) << w.errorString().toStdString();
        QString why;
        EXPECT_FALSE(plat::WriteFileSafely(target, "new", &why));
        EXPECT_TRUE(why.contains(target)) << why.toStdString();
        why.clear();
        EXPECT_TRUE(plat::CreateTemporaryFileFor(target, &why).isEmpty());
        EXPECT_TRUE(why.contains(target)) << why.toStdString();
        const QString spool = path(QStringLiteral("spool.tmp"));
        WriteRaw(spool, "spooled");
        why.clear();
        EXPECT_FALSE(plat::ReplaceWithWrittenFile(spool, target, 7, &why));
        EXPECT_TRUE(why.contains(target)) << why.toStdString();
        // The backup of such a file neither waits on a pipe nor reads a
        // device: refused by name, no backup made.
        why.clear();
        const QString backup = path(QStringLiteral("kept.bak"));
        EXPECT_FALSE(plat::MakeBackup(target, backup, plat::kTableRead, &why));
        EXPECT_TRUE(why.contains(target)) << why.toStdString();
        EXPECT_FALSE(QFile::exists(backup));
        EXPECT_FALSE(watchdog.stop()) << "a pipe was opened";
        EXPECT_TRUE(IsFifo(fifo));
        EXPECT_TRUE(IsLink(toFifo));
        EXPECT_TRUE(IsLink(loopA));
        EXPECT_TRUE(IsLink(loopB));
        EXPECT_EQ(Others(dir.path(), known), QStringList());
    }
}

TEST_F(SafeFile, ALinkToARegularFileIsWrittenThroughAndBackedUp)
{
    const QString real = path(QStringLiteral("real.dat"));
    WriteRaw(real, "old");
    const QString link = path(QStringLiteral("link.dat"));
    const QString chain = path(QStringLiteral("chain.dat"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(QFile::link(link, chain)); // a link to a link
    const QString backup = path(QStringLiteral("chain.bak"));
    QString why;
    ASSERT_TRUE(plat::MakeBackup(chain, backup, plat::kTableRead, &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(backup), QByteArray("old"));
    ASSERT_TRUE(plat::WriteFileSafely(chain, "new", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(real), QByteArray("new"));
    EXPECT_TRUE(IsLink(link));
    EXPECT_TRUE(IsLink(chain));
    // A link to nothing yet makes the file it names.
    const QString dangling = path(QStringLiteral("dangling.dat"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("made.dat")), dangling));
    EXPECT_TRUE(plat::MakeBackup(dangling, path(QStringLiteral("dangling.bak")), plat::kTableRead, &why)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("dangling.bak"))));
    ASSERT_TRUE(plat::WriteFileSafely(dangling, "made", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(path(QStringLiteral("made.dat"))), QByteArray("made"));
    EXPECT_TRUE(IsLink(dangling));
}

// A read-only file (and a link to one) is not replaced, appended to, opened
// for updating or backed up by any way of writing, whoever runs the program:
// the superuser, whom the system lets write anything, is held to the file's
// write bits too. The reason names the file and says why.
TEST_F(SafeFile, AReadOnlyTargetIsRefusedByEveryWayOfWriting)
{
    const QString locked = path(QStringLiteral("locked.dat"));
    WriteRaw(locked, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    const QString toLocked = path(QStringLiteral("to-locked.dat"));
    ASSERT_TRUE(QFile::link(locked, toLocked));
    const QStringList known = {QStringLiteral("locked.dat"), QStringLiteral("to-locked.dat"),
                               QStringLiteral("spool.tmp")};
    using Way = std::function<bool(const QString& target, QString* why)>;
    const std::vector<std::pair<const char*, Way>> ways = {
        {"WriteFileSafely", [](const QString& t, QString* why) { return plat::WriteFileSafely(t, "new", why); }},
        {"SafeFileWriter",
         [](const QString& t, QString* why) {
             plat::SafeFileWriter w(t);
             const bool ok = w.open() && w.write("new") && w.commit();
             *why = w.errorString();
             return ok;
         }},
        {"ReplaceWithWrittenFile",
         [this](const QString& t, QString* why) {
             WriteRaw(path(QStringLiteral("spool.tmp")), "spooled");
             return plat::ReplaceWithWrittenFile(path(QStringLiteral("spool.tmp")), t, 7, why);
         }},
        {"CreateTemporaryFileFor",
         [](const QString& t, QString* why) { return !plat::CreateTemporaryFileFor(t, why).isEmpty(); }},
        {"AppendToFile", [](const QString& t, QString* why) { return plat::AppendToFile(t, "new", why); }},
        {"MakeBackup",
         [this](const QString& t, QString* why) { return plat::MakeBackup(t, path(QStringLiteral("kept.bak")), plat::kTableRead, why); }},
        {"OpenRegularFile for updating",
         [](const QString& t, QString* why) {
             QFile f(t);
             return plat::OpenRegularFile(f, why, QIODevice::ReadWrite);
         }},
    };
    for (const QString& target : {locked, toLocked}) {
        for (const auto& [name, write] : ways) {
            SCOPED_TRACE(std::string(name) + " " + target.toStdString());
            QString why;
            EXPECT_FALSE(write(target, &why));
            EXPECT_TRUE(why.contains(target)) << why.toStdString();
            EXPECT_TRUE(why.contains(QLatin1String("read-only"))) << why.toStdString();
            EXPECT_EQ(ReadAll(locked), QByteArray("old"));
            EXPECT_EQ(ModeOf(locked), mode_t(0444));
            EXPECT_TRUE(IsLink(toLocked));
            QFile::remove(path(QStringLiteral("spool.tmp")));
            EXPECT_EQ(Others(dir.path(), known), QStringList());
        }
    }
    // Reading it is another matter.
    QFile f(locked);
    EXPECT_TRUE(plat::OpenRegularFile(f));
}

// Lines appended to a file (the execution log) go through the same checks:
// a pipe in its place is refused at once, never waited on, and a missing
// file is made.
TEST_F(SafeFile, AppendingMakesTheFileAndRefusesAPipe)
{
    const QString log = path(QStringLiteral("run.log"));
    QString why;
    ASSERT_TRUE(plat::AppendToFile(log, "one\r\n", &why)) << why.toStdString();
    ASSERT_TRUE(plat::AppendToFile(log, "two\r\n", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(log), QByteArray("one\r\ntwo\r\n"));
    const QString fifo = path(QStringLiteral("pipe.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PipeWatchdog watchdog(fifo, 10);
    int err = -1;
    EXPECT_FALSE(plat::AppendToFile(fifo, "line\r\n", &why, &err));
    EXPECT_TRUE(why.contains(fifo)) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String("not a regular file"))) << why.toStdString();
    EXPECT_FALSE(watchdog.stop()) << "the pipe was opened and waited on";
    EXPECT_TRUE(IsFifo(fifo));
}

namespace {

// Puts a pipe where the file was, as another program may between a look at
// a file's name and its opening.
void SwapForPipe(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    ::mkfifo(name.constData(), 0600);
}

} // namespace

// A file swapped for a pipe after its name was looked at is refused at once
// by every reader: the open does not wait for a writer, and the opened file
// itself is what is checked. (A reader that waits is let go by the watchdog,
// and the test fails.)
TEST_F(SafeFile, AFileSwappedForAPipeAfterItsLookIsRefusedAtOnce)
{
    const QString file = path(QStringLiteral("swapped.txt"));
    using Read = std::function<bool(QString* why)>;
    const std::vector<std::pair<const char*, Read>> readers = {
        {"OpenRegularFile",
         [&](QString* why) {
             QFile f(file);
             return plat::OpenRegularFile(f, why);
         }},
        {"ReadRegularFile",
         [&](QString* why) {
             QByteArray bytes;
             return plat::ReadRegularFile(file, bytes, 1000, why);
         }},
        {"FileBlockReader",
         [&](QString* why) {
             plat::FileBlockReader r;
             const bool ok = r.open(file, plat::kDataFileRead);
             *why = r.errorString();
             return ok;
         }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        QFile::remove(file);
        WriteRaw(file, "text");
        plat::SetBetweenLookAndOpenForTests(&SwapForPipe);
        PipeWatchdog watchdog(file, 10);
        QString why;
        const bool opened = read(&why);
        plat::SetBetweenLookAndOpenForTests(nullptr);
        EXPECT_FALSE(watchdog.stop()) << "the reader waited on the pipe";
        EXPECT_FALSE(opened);
        EXPECT_TRUE(why.contains(file)) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("not a regular file"))) << why.toStdString();
    }
}
