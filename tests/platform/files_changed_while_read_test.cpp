// Files that another program shortens or rewrites while they are read: a
// guarded mapping reads zeros where the file no longer has pages (never
// SIGBUS) and says so; the block reader ends with a message naming the file.
#include "platform/FileBlocks.h"
#include "platform/GuardedMapping.h"

#include <gtest/gtest.h>

#include "support/ChangingFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Written, then aged an hour: a change in the same clock tick still shows.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    testsupport::AgeFile(path);
}

// Rewrites the file in place: the same name and inode, other bytes.
void RewriteInPlace(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(testsupport::RewriteFileInPlace(path, bytes));
}

struct HookReset {
    ~HookReset() { plat::SetFileBlockHookForTests({}); }
};

// Reads the whole file through the reader, block by block; the bytes read.
QByteArray ReadThrough(plat::FileBlockReader& r)
{
    QByteArray all;
    for (;;) {
        all.append(r.begin(), r.end() - r.begin());
        if (!r.readMore(r.end()))
            break;
    }
    return all;
}

} // namespace

TEST(GuardedMapping, AShortenedFileReadsZerosAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.qnt"));
    const long page = sysconf(_SC_PAGESIZE);
    WriteFile(path, QByteArray(int(page * 4), 'x'));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    plat::GuardedMapping map;
    ASSERT_TRUE(map.map(fd, page * 4));
    ::close(fd);
    EXPECT_EQ(map.data()[page * 3], 'x');
    EXPECT_FALSE(map.readPastEnd());
    // Another program cuts the file to one page and a half.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), page + page / 2), 0);
    const volatile uchar* p = map.data();
    EXPECT_EQ(p[0], 'x');
    EXPECT_EQ(p[page + page / 2 - 1], 'x');
    EXPECT_EQ(p[page * 2], 0);     // past the end: zeros, not SIGBUS
    EXPECT_EQ(p[page * 4 - 1], 0);
    EXPECT_TRUE(map.readPastEnd());
    map.unmap();
    // A new mapping starts without the mark.
    const int again = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(map.map(again, page));
    ::close(again);
    EXPECT_FALSE(map.readPastEnd());
}

// Pages mapped in ahead of a walk are the file's pages; asked for past the
// end of a file another program shortened, they are left alone (no SIGBUS,
// nothing read as zeros), and reading there afterwards reads zeros as ever.
TEST(GuardedMapping, PagesTouchedAheadAreTheFilesAndStopAtItsEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahead.qnt"));
    const long page = sysconf(_SC_PAGESIZE);
    QByteArray bytes(int(page * 6), 'y');
    for (int i = 0; i < 6; ++i)
        bytes[i * int(page)] = char('0' + i);
    WriteFile(path, bytes);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    plat::GuardedMapping map;
    ASSERT_TRUE(map.map(fd, page * 6));
    ::close(fd);
    map.touchAhead(-page, page * 3); // before the start: from the start
    map.touchAhead(page * 2, page * 100); // past the mapping's end: to it
    map.touchAhead(page * 7, page);       // wholly past it: nothing
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(map.data()[i * page], '0' + i) << "page " << i;
    EXPECT_FALSE(map.readPastEnd());
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), page * 2), 0);
    map.touchAhead(0, page * 6);
    EXPECT_FALSE(map.readPastEnd());
    const volatile uchar* p = map.data();
    EXPECT_EQ(p[page], '1');
    EXPECT_EQ(p[page * 5], 0);
    EXPECT_TRUE(map.readPastEnd());
}

TEST(FileBlockReader, ReadsAFileWholeInBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QByteArray::number(i) + ",sand\r\n";
    WriteFile(path, bytes);
    std::vector<quint64> prints;
    plat::FileBlockReader r(4096);
    ASSERT_TRUE(r.open(path, plat::kDataFileRead, &prints)) << r.errorString().toStdString();
    EXPECT_EQ(ReadThrough(r), bytes);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.failed()) << r.errorString().toStdString();
    EXPECT_EQ(prints.size(), size_t((bytes.size() + 4095) / 4096));
    // Read again against the first read's fingerprints: the same.
    plat::FileBlockReader again(4096);
    ASSERT_TRUE(again.open(path, plat::kDataFileRead, nullptr, &prints));
    EXPECT_EQ(ReadThrough(again), bytes);
    EXPECT_FALSE(again.failed()) << again.errorString().toStdString();
}

// A file changed during a read or between two reads: the read fails with a
// message naming the file, whatever was done to it.
TEST(FileBlockReader, AFileChangedWhileReadEndsTheReadNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QByteArray::number(i) + ",sand\r\n";
    QByteArray other = bytes;
    other.replace("sand", "clay");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool secondRead; // the change is found by reading again
    };
    const std::vector<Case> cases = {
        {"shortened", [&] { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), bytes.size() / 3), 0); }, false},
        {"rewritten in place", [&] { RewriteInPlace(path, other); }, false},
        {"rewritten shorter", [&] { RewriteInPlace(path, other.left(other.size() - 100)); }, false},
        {"grown", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("9999,coal\r\n");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, bytes);
        HookReset reset;
        bool changed = false;
        plat::SetFileBlockHookForTests([&](const QString& p, qint64 read) {
            if (!changed && p == path && read >= 8192) {
                changed = true;
                c.change();
            }
        });
        plat::FileBlockReader r(4096);
        ASSERT_TRUE(r.open(path, plat::kDataFileRead));
        const QByteArray got = ReadThrough(r);
        EXPECT_TRUE(changed);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(r.errorString().contains(path)) << r.errorString().toStdString();
        EXPECT_TRUE(r.errorString().contains(QStringLiteral("changed"))) << r.errorString().toStdString();
    }
    // Between two reads, the same size and time: the fingerprints differ.
    WriteFile(path, bytes);
    std::vector<quint64> prints;
    {
        plat::FileBlockReader first(4096);
        ASSERT_TRUE(first.open(path, plat::kDataFileRead, &prints));
        ReadThrough(first);
        ASSERT_FALSE(first.failed());
    }
    RewriteInPlace(path, other);
    plat::FileBlockReader second(4096);
    if (second.open(path, plat::kDataFileRead, nullptr, &prints))
        ReadThrough(second);
    EXPECT_TRUE(second.failed());
    EXPECT_TRUE(second.errorString().contains(path)) << second.errorString().toStdString();
}

TEST(FileBlockReader, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        plat::FileBlockReader r;
        EXPECT_FALSE(r.open(path, plat::kDataFileRead));
        EXPECT_TRUE(r.errorString().contains(path)) << r.errorString().toStdString();
    }
}
