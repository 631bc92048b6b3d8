#include "platform/FileRead.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace plat {

bool IsRegularFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    QString why;
    if (!info.exists())
        why = QStringLiteral("The file \"%1\" does not exist.").arg(path);
    else if (info.isDir())
        why = QStringLiteral("\"%1\" is a folder, not a file.").arg(path);
    else if (!info.isFile())
        why = QStringLiteral("\"%1\" is not a regular file (a device, a pipe or a socket) and cannot be read.")
                  .arg(path);
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

bool OpenRegularFile(QFile& file, QString* error, QIODevice::OpenMode mode)
{
    if (!IsRegularFile(file.fileName(), error)) {
        // A missing file is opened all the same (it cannot block), so that
        // the file carries the system's error and callers name it in their
        // own words; only what exists and is no regular file is refused here.
        if (!QFileInfo::exists(file.fileName()) && !(mode & QIODevice::WriteOnly) && file.open(mode))
            file.close();
        return false;
    }
    if (!file.open(mode)) {
        if (error)
            *error = QStringLiteral("Unable to open file \"%1\": %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& path, QByteArray& data, qint64 maxBytes, QString* error)
{
    QFile f(path);
    if (!OpenRegularFile(f, error))
        return false;
    // Read in chunks up to one byte past the bound: a bound is no size to
    // allocate, and a file that grows while it is read still stops there.
    const auto tooLarge = [&] {
        if (error)
            *error = QStringLiteral("The file \"%1\" is too large (more than %2 bytes) and is not read.")
                         .arg(path)
                         .arg(maxBytes);
        return false;
    };
    // A regular file says its size: one beyond the bound is refused unread.
    if (maxBytes >= 0 && f.size() > maxBytes)
        return tooLarge();
    QByteArray bytes;
    if (maxBytes < 0) {
        bytes = f.readAll();
    } else {
        bytes.reserve(qsizetype(std::min(f.size(), maxBytes + 1)));
        constexpr qint64 kChunk = qint64(1) << 20;
        while (bytes.size() <= maxBytes) {
            const QByteArray chunk = f.read(std::min(kChunk, maxBytes + 1 - bytes.size()));
            if (chunk.isEmpty())
                break;
            bytes += chunk;
        }
    }
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Unable to read file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return tooLarge();
    data = std::move(bytes);
    return true;
}

bool ReadRegularFileHead(const QString& path, QByteArray& data, qint64 maxBytes, QString* error)
{
    QFile f(path);
    if (!OpenRegularFile(f, error))
        return false;
    QByteArray bytes = f.read(std::max<qint64>(maxBytes, 0));
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Unable to read file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    data = std::move(bytes);
    return true;
}

void ForgetMappedPages(const void* begin, const void* end)
{
#if defined(__unix__) || defined(__APPLE__)
    static const std::uintptr_t page = std::uintptr_t(std::max(1L, sysconf(_SC_PAGESIZE)));
    // Whole pages only: the first page that begins at or after `begin`, up
    // to the last page that ends at or before `end`.
    const std::uintptr_t from = (std::uintptr_t(begin) + page - 1) / page * page;
    const std::uintptr_t to = std::uintptr_t(end) / page * page;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)begin;
    (void)end;
#endif
}

} // namespace plat
