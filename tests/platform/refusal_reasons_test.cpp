// A file that is refused is refused for its true reason, named with the
// file, by every reader and by the writer: a loop of links is a link that
// loops (not a missing file), a link to a file of the system that reads on
// without end says so.
#include "platform/FileRead.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/EndlessFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

struct Door {
    const char* name;
    // Reads or writes `path` through the door; false with the reason.
    std::function<bool(const QString& path, QString& why)> use;
};

const std::vector<Door>& Doors()
{
    static const std::vector<Door> doors = {
        {"the look at a name", [](const QString& p, QString& why) { return plat::IsRegularFile(p, &why); }},
        {"a whole read",
         [](const QString& p, QString& why) {
             QByteArray data;
             return plat::ReadRegularFile(p, data, qint64(1) << 20, &why);
         }},
        {"a read of the head",
         [](const QString& p, QString& why) {
             QByteArray data;
             return plat::ReadRegularFileHead(p, data, 64, &why);
         }},
        {"an open in blocks",
         [](const QString& p, QString& why) {
             QFile f(p);
             return plat::OpenRegularFile(f, &why);
         }},
    };
    return doors;
}

} // namespace

TEST(RefusalReasons, ALinkThatLoopsIsNamedSoByEveryDoor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString loop = dir.filePath(QStringLiteral("loop.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(QFile::link(other, loop));
    ASSERT_TRUE(QFile::link(loop, other));
    for (const Door& d : Doors()) {
        SCOPED_TRACE(d.name);
        QString why;
        EXPECT_FALSE(d.use(loop, why));
        EXPECT_TRUE(why.contains(loop)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("a link that loops"))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("does not exist"))) << why.toStdString();
    }
    // The writer names it so too, and makes nothing.
    QString why;
    EXPECT_FALSE(plat::WriteFileSafely(loop, QByteArray("new"), &why));
    EXPECT_TRUE(why.contains(loop)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("a link that loops"))) << why.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(RefusalReasons, ALinkToAFileWithoutEndIsNamedSoByEveryReader)
{
    if (!testsupport::HasEndlessFile())
        GTEST_SKIP() << "this system has no /proc/self/pagemap";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString endless = dir.filePath(QStringLiteral("pm.dat"));
    ASSERT_TRUE(testsupport::MakeEndlessLink(endless));
    for (const Door& d : Doors()) {
        if (std::string(d.name) == "the look at a name")
            continue; // a look at the name reads nothing
        SCOPED_TRACE(d.name);
        QString why;
        EXPECT_FALSE(d.use(endless, why));
        EXPECT_TRUE(why.contains(endless)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("without end"))) << why.toStdString();
    }
}
