#pragma once
// Files whose stated size is no measure of what a read would take: a link to
// a file of the system that says it is empty and reads on without end
// (/proc/self/pagemap), and a file of holes that says it holds 10 GB while
// it takes no room on the disk.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace testsupport {

inline constexpr qint64 kHugeFileBytes = qint64(10) << 30;

// Whether the system has the endless file to link to.
inline bool HasEndlessFile()
{
    struct stat st{};
    return ::stat("/proc/self/pagemap", &st) == 0 && S_ISREG(st.st_mode);
}

// A link named `path` to the endless file; false when it cannot be made.
inline bool MakeEndlessLink(const QString& path)
{
    return QFileInfo(path).isSymLink() || QFile::link(QStringLiteral("/proc/self/pagemap"), path);
}

// A file of holes of 10 GB named `path`; false when it cannot be made.
inline bool MakeHugeFile(const QString& path)
{
    if (QFileInfo(path).size() == kHugeFileBytes)
        return true;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(kHugeFileBytes);
}

// Every file under `folder` (links included, folders left out), as paths
// relative to it, sorted.
inline QStringList FilesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace testsupport
