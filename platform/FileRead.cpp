#include "platform/FileRead.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

namespace plat {

namespace {
void (*gBetweenLookAndOpen)(const QString&) = nullptr;
std::atomic<qint64> gLargestRead{0};

// Keeps the size of a read handed to a caller for TakeLargestReadForTests.
void NoteRead(qint64 bytes)
{
    qint64 was = gLargestRead.load();
    while (bytes > was && !gLargestRead.compare_exchange_weak(was, bytes)) {
    }
}
} // namespace

qint64 TakeLargestReadForTests() { return gLargestRead.exchange(0); }

void SetBetweenLookAndOpenForTests(void (*hook)(const QString& path)) { gBetweenLookAndOpen = hook; }

QString NotRegularFile(const QString& path)
{
    return QStringLiteral("\"%1\" is not a regular file (a device, a pipe or a socket) and cannot be read.").arg(path);
}

QString LinkThatLoops(const QString& path)
{
    return QStringLiteral("\"%1\" is a link that loops (its links lead back round to themselves) and names no file.")
        .arg(path);
}

QString EndlessFile(const QString& path)
{
    return QStringLiteral("\"%1\" reads on past the size it states, without end (a file of the system, such as one "
                          "under /proc, not a document); it was not read.")
        .arg(path);
}

bool IsRegularFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    QString why;
    struct stat st{};
    if (!info.exists() && ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ELOOP)
        why = LinkThatLoops(path);
    else if (!info.exists())
        why = QStringLiteral("The file \"%1\" does not exist.").arg(path);
    else if (info.isDir())
        why = QStringLiteral("\"%1\" is a folder, not a file.").arg(path);
    else if (!info.isFile())
        why = NotRegularFile(path);
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

int OpenRegularDescriptor(const QString& path, int flags, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // Without waiting: a pipe or a device put in the file's place after a
    // look at its name would block the open. The opened file itself is what
    // is checked.
    if (gBetweenLookAndOpen)
        gBetweenLookAndOpen(path);
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ELOOP ? LinkThatLoops(path)
                                   : QStringLiteral("Unable to open file \"%1\": %2")
                                         .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int status = regular ? ::fcntl(fd, F_GETFL) : -1;
    if (!regular || status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return fail(NotRegularFile(path));
    }
    // A file to read must end where its size says. A file of the system
    // (/proc) states a size of nothing and reads on without end; it is no
    // user's file. (Eight bytes: some such files read only in whole
    // entries.)
    if ((flags & O_ACCMODE) != O_WRONLY) {
        char probe[8];
        ssize_t n;
        do
            n = ::pread(fd, probe, sizeof probe, off_t(st.st_size));
        while (n < 0 && errno == EINTR);
        if (n != 0) {
            const int err = errno;
            ::close(fd);
            return fail(n > 0 ? EndlessFile(path)
                              : QStringLiteral("Unable to read file \"%1\": %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(err))));
        }
    }
    return fd;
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
    // A file opened for updating passes the writer's checks: one the user
    // may not write (read-only) is refused, whoever runs the program.
    if ((mode & QIODevice::WriteOnly) && !CheckWritableTarget(file.fileName(), nullptr, error))
        return false;
    int flags = (mode & QIODevice::ReadWrite) == QIODevice::ReadWrite ? O_RDWR
                : (mode & QIODevice::WriteOnly)                       ? O_WRONLY
                                                                      : O_RDONLY;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const int fd = OpenRegularDescriptor(file.fileName(), flags, error);
    if (fd < 0)
        return false;
    // The file is opened on the descriptor that was checked. (Its QFile then
    // answers fileName() with an empty name: the caller keeps the name.)
    const QString name = file.fileName();
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("Unable to open file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

QString LargerThanReadLimit(const QString& path, const ReadLimit& limit)
{
    const qint64 mb = qint64(1) << 20;
    const QString amount = limit.bytes >= (mb << 10) && limit.bytes % (mb << 10) == 0
                               ? QStringLiteral("%1 GB").arg(limit.bytes / (mb << 10))
                           : limit.bytes >= mb && limit.bytes % mb == 0 ? QStringLiteral("%1 MB").arg(limit.bytes / mb)
                                                                        : QStringLiteral("%1 bytes").arg(limit.bytes);
    return QStringLiteral("The file \"%1\" is too large: it is larger than the %2 the program reads as %3; it was not read.")
        .arg(path, amount, QString::fromLatin1(limit.kind));
}

QString ReadPastStatedSize(const QString& path)
{
    return QStringLiteral("The file \"%1\" does not end where its size says (it reads on past it, or it changed "
                          "while it was read); it was not read.")
        .arg(path);
}

bool ReadOpenedFile(QFile& f, const QString& path, QByteArray& data, const ReadLimit& limit, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // What the file says is left, checked against the limit before anything
    // is read; then that much is read, and one byte more to see that the
    // file ends there.
    const qint64 stated = f.size() - f.pos();
    if (limit.bytes < 0 || stated > limit.bytes)
        return refuse(LargerThanReadLimit(path, limit));
    QByteArray bytes;
    bytes.reserve(qsizetype(std::max<qint64>(stated, 0)));
    constexpr qint64 kChunk = qint64(1) << 20;
    while (bytes.size() <= stated) {
        const QByteArray chunk = f.read(std::min(kChunk, stated + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (f.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("Unable to read file \"%1\": %2").arg(path, f.errorString()));
    // Shortened, grown or never ending: nothing of it is taken.
    if (bytes.size() != stated || f.size() - f.pos() != 0)
        return refuse(ReadPastStatedSize(path));
    NoteRead(bytes.size());
    data = std::move(bytes);
    return true;
}

bool ReadRegularFile(const QString& path, QByteArray& data, const ReadLimit& limit, QString* error)
{
    QFile f(path);
    if (!OpenRegularFile(f, error))
        return false;
    return ReadOpenedFile(f, path, data, limit, error);
}

bool ReadRegularFile(const QString& path, QByteArray& data, qint64 maxBytes, QString* error)
{
    return ReadRegularFile(path, data, ReadLimit{maxBytes, "a file of this kind"}, error);
}

bool ReadRegularFileHead(const QString& path, QByteArray& data, qint64 maxBytes, QString* error)
{
    QFile f(path);
    if (!OpenRegularFile(f, error))
        return false;
    const qint64 stated = f.size();
    QByteArray bytes = f.read(std::max<qint64>(maxBytes, 0));
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Unable to read file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    if (bytes.size() > stated) {
        if (error)
            *error = ReadPastStatedSize(path);
        return false;
    }
    NoteRead(bytes.size());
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
