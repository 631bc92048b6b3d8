/*
 * Describes a library file's current state so that a cache can tell when it changed. A stamp joins
 * what the file system reports with a count of this process's own writes, so two writes within one
 * tick of the file time still give different stamps. Writer and reader must use the same
 * LibraryFileKey, or the count is missed.
 */
#include "foundation/LibraryFileStamp.h"
#include "foundation/LibraryError.h"

#include "platform/Bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <sys/stat.h>

namespace {
QHash<QString, std::uint64_t>& writeCounts()
{
    static QHash<QString, std::uint64_t> counts;
    return counts;
}
} // namespace

QString LibraryFileKey(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

TLibraryFileStamp LibraryFileStampOf(const QString& key)
{
    TLibraryFileStamp s;
    struct stat st {};
    const QByteArray native = QFile::encodeName(key);
    // A missing file, a folder or a device gives the default stamp, without its write count.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::int64_t(st.st_size);
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000LL + std::int64_t(st.st_mtim.tv_nsec);
    s.writes = writeCounts().value(key, 0);
    return s;
}

void NoteLibraryFileWritten(const QString& key)
{
    ++writeCounts()[key];
}

QString ExceptionMessage(const std::exception& e)
{
    if (auto* le = dynamic_cast<const ELibraryError*>(&e))
        return le->message();
    if (auto* fe = dynamic_cast<const plat::FormatError*>(&e))
        return fe->message();
    return QString::fromLocal8Bit(e.what());
}
