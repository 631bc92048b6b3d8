#pragma once
// A real full file system for save tests: a 1 MB tmpfs mounted on a folder
// for the life of the object, filled to the last byte on demand. Mounting
// needs the right to mount (a container's root has it, a user mostly not):
// tests skip where it fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>

namespace test {

class FullTmpfs {
public:
    // `size` as the mount option gives it: "1m", "64m" (a roomier one stands
    // for another file system that links point into).
    explicit FullTmpfs(const QString& mountPoint, const char* size = "1m") : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~FullTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    FullTmpfs(const FullTmpfs&) = delete;
    FullTmpfs& operator=(const FullTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    // Why the mount failed.
    QString why() const { return m_why; }
    QString path() const { return m_mountPoint; }

    // Fills the file system to the last byte with the file FILL.
    void Fill() const
    {
        QFile fill(m_mountPoint + QStringLiteral("/FILL"));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'F');
        while (fill.write(block) == block.size()) {
        }
        const QByteArray one(1, 'F');
        while (fill.write(one) == 1) {
        }
    }

private:
    QString m_mountPoint;
    QString m_why;
    bool m_mounted = false;
};

// A test on a full tmpfs mounted at mountPoint (in a temporary folder);
// skipped where this process may not mount one.
class FullTmpfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mountPoint = dir.filePath(QStringLiteral("full"));
        tmpfs = std::make_unique<FullTmpfs>(mountPoint);
        if (!tmpfs->mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here: " << tmpfs->why().toStdString();
    }
    void TearDown() override { tmpfs.reset(); }
    void Fill() { tmpfs->Fill(); }

    QTemporaryDir dir;
    QString mountPoint;
    std::unique_ptr<FullTmpfs> tmpfs;
};

} // namespace test
