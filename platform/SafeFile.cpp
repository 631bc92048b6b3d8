#include "platform/SafeFile.h"

#include "platform/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
std::atomic<qint64> gRoomForTests{-1};

// The system's words for an error; a loop of links is named as such.
QString SystemError(int err)
{
    if (err == ELOOP)
        return QStringLiteral("it is a link that loops (its links lead back round to themselves)");
    return QString::fromLocal8Bit(std::strerror(err));
}

// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask()
{
    if (QByteArray status; ReadRegularFileHead(QStringLiteral("/proc/self/status"), status, 1 << 16)) {
        const QList<QByteArray> lines = status.split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The permissions the file at `target` is to have: its own when it exists,
// a new document's otherwise (read and write for everyone less the umask, as
// every program creates a document, so that a shared folder's group keeps
// the write access its umask gives).
mode_t TargetMode(const QString& target)
{
    struct stat st{};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return mode_t(0666) & ~CurrentUmask();
}

// A symbolic link keeps pointing at the file it names: the file is replaced.
// Links to links are followed to the end; a link whose file does not exist
// yet names the file to be made. Empty, with err set to ELOOP, for links that
// lead round in a loop (or further than the system itself follows).
QString ResolvedTarget(const QString& path, int& err)
{
    err = 0;
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st{};
        const QByteArray name = QFile::encodeName(p);
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        QByteArray to(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), to.data(), std::size_t(to.size()));
        if (n <= 0 || n >= to.size())
            return p;
        to.truncate(qsizetype(n));
        const QString next = QFile::decodeName(to);
        p = QDir::isAbsolutePath(next) ? next : QFileInfo(p).absolutePath() + QLatin1Char('/') + next;
    }
    err = ELOOP;
    return {};
}

// Whether the user may change the file: the system's own answer (access
// lists, a file system mounted read-only) and, for the superuser, whom the
// system lets write anything, the file's write bits: a file marked read-only
// is not replaced whoever saves.
// False with err set: EACCES for a file marked read-only (or one the user's
// rights do not let write), the system's own number otherwise (an immutable
// file, a read-only file system).
bool UserMayWrite(const struct stat& st, const QByteArray& name, int& err)
{
    err = EACCES;
    if (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
        return true;
    err = errno;
    return err != EACCES && err != EPERM && err != EROFS;
}

const char* const kNotRegular = "it is not a regular file (a device, a pipe or a socket)";
const char* const kWithoutEnd =
    "it reads on past the size it states, without end (a file of the system, such as one under /proc, not a document)";

// Whether the regular file `target` reads on past the size it states, as a
// file of the system (/proc) does: no document is kept there, and nothing
// replaces it. The reader's own check decides; a file it cannot open for
// another reason is not one.
bool ReadsOnWithoutEnd(const QString& target)
{
    QString why;
    const int fd = OpenRegularDescriptor(target, O_RDONLY, &why);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return why == EndlessFile(target);
}

// Only a regular file the user may write is ever replaced or backed up: the
// file a path names after its links are followed must be one, or not exist
// yet. A device, a pipe, a socket, a loop of links or a read-only file is
// refused before anything is opened, with the reason in `why` (to follow
// "... <file>").
bool WritableTarget(const QString& path, QString& target, int& err, QString& why)
{
    target = ResolvedTarget(path, err);
    why.clear();
    if (target.isEmpty())
        return false;
    struct stat st{};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0) {
        err = errno;
        // Nothing there yet (or a folder on the way is missing, which the
        // writer reports when it makes the file): not refused here.
        if (err == ENOENT || err == ENOTDIR) {
            err = 0;
            return true;
        }
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QString::fromLatin1(kNotRegular);
        return false;
    }
    if (ReadsOnWithoutEnd(target)) {
        why = QString::fromLatin1(kWithoutEnd);
        return false;
    }
    if (!UserMayWrite(st, QFile::encodeName(target), err)) {
        why = err == EACCES ? QStringLiteral("it is read-only") : SystemError(err);
        return false;
    }
    err = 0;
    return true;
}

// The temporary files made beside targets and not yet renamed nor removed:
// what an end outside the program's own (a lost display, a last resort after
// a termination signal) removes. Never destroyed, so that it outlives every
// other object of the process.
struct PendingTemporaries {
    std::mutex lock;
    std::set<QByteArray> names;
    // Temporary files other parts of the program made (a compile's work
    // file), with the file each name held when it was made: their owners
    // remove them without a word to the helper, so a name is removed only
    // while it still holds that file.
    std::map<QByteArray, std::pair<dev_t, ino_t>> others;
};
PendingTemporaries& Pending()
{
    static auto* p = new PendingTemporaries;
    return *p;
}

void RemovePendingAtExit() { RemoveTemporaryFilesLeft(); }

// Registered before the program's main runs, so that it runs after every
// exit handler the program registers (the end's keeping of the open work
// reads files it removes).
[[maybe_unused]] const bool g_removalAtExit = [] {
    std::atexit(RemovePendingAtExit);
    return true;
}();

void NoteTemporary(const QString& name)
{
    PendingTemporaries& p = Pending();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.names.insert(QFile::encodeName(name));
}

void ForgetTemporary(const QString& name)
{
    PendingTemporaries& p = Pending();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.names.erase(QFile::encodeName(name));
    p.others.erase(QFile::encodeName(name));
}

void UnlinkTemporary(const QString& name)
{
    ::unlink(QFile::encodeName(name).constData());
    ForgetTemporary(name);
}

// A name of its own beside the target: a hidden file that no other writer
// picks, created empty. The open descriptor, or -1 with err set.
int CreateTemporaryBeside(const QString& target, QString& name, int& err)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".~");
    err = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate = stem + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name = candidate;
            NoteTemporary(candidate);
            return fd;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    return -1;
}

bool RenameOver(const QString& from, const QString& to, int& err)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        err = errno;
        return false;
    }
    ForgetTemporary(from);
    // A temporary file of another part of the program rewritten whole is
    // still that part's file under its new identity.
    PendingTemporaries& p = Pending();
    const std::lock_guard<std::mutex> hold(p.lock);
    if (const auto it = p.others.find(QFile::encodeName(to)); it != p.others.end()) {
        struct stat st {};
        if (::lstat(it->first.constData(), &st) == 0)
            it->second = {st.st_dev, st.st_ino};
    }
    return true;
}
} // namespace

void SetSafeWriteRoomForTests(qint64 bytes) { gRoomForTests = bytes; }

// ---------------------------------------------------------------------------

SafeFileWriter::SafeFileWriter(const QString& path) : m_path(path) {}

SafeFileWriter::~SafeFileWriter() { cancel(); }

bool SafeFileWriter::fail(const QString& what, int err)
{
    m_failed = true;
    m_errno = err;
    m_error = what + QStringLiteral(" \"") + m_path + QStringLiteral("\"");
    if (err != 0)
        m_error += QStringLiteral(": ") + SystemError(err);
    m_error += QStringLiteral(". The file was left as it was.");
    cancel();
    return false;
}

bool SafeFileWriter::open()
{
    cancel();
    m_failed = false;
    m_errno = 0;
    m_error.clear();
    m_written = 0;
    if (m_path.isEmpty())
        return fail(QStringLiteral("Unable to create file"), ENOENT);
    int err = 0;
    QString why;
    if (!WritableTarget(m_path, m_target, err, why)) {
        if (why.isEmpty())
            return fail(QStringLiteral("Unable to create file"), err);
        m_failed = true;
        m_errno = err;
        m_error = QStringLiteral("Unable to write file \"") + m_path + QStringLiteral("\": ") + why +
                  QStringLiteral(". The file was left as it was.");
        return false;
    }
    const mode_t mode = TargetMode(m_target);
    m_fd = CreateTemporaryBeside(m_target, m_temp, err);
    if (m_fd < 0)
        return fail(QStringLiteral("Unable to create file"), err);
    // The kernel applied the umask to a new document's rights; a file that
    // is replaced passes its own on.
    if (::fchmod(m_fd, mode) != 0)
        return fail(QStringLiteral("Unable to create file"), errno);
    return true;
}

bool SafeFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return false;
    qint64 done = 0;
    while (done < size) {
        std::size_t chunk = std::size_t(std::min<qint64>(size - done, qint64(1) << 30));
        const qint64 room = gRoomForTests.load();
        if (room >= 0) {
            if (m_written >= room)
                return fail(QStringLiteral("Unable to write file"), ENOSPC);
            chunk = std::size_t(std::min<qint64>(qint64(chunk), room - m_written));
        }
        const ssize_t n = ::write(m_fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("Unable to write file"), errno);
        }
        if (n == 0)
            return fail(QStringLiteral("Unable to write file"), ENOSPC);
        done += n;
        m_written += n;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_failed || m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0)
        return fail(QStringLiteral("Unable to write file"), errno);
    struct stat st{};
    if (::fstat(m_fd, &st) != 0)
        return fail(QStringLiteral("Unable to write file"), errno);
    if (qint64(st.st_size) != m_written)
        return fail(QStringLiteral("Unable to write file"), ENOSPC);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(QStringLiteral("Unable to write file"), errno);
    int err = 0;
    if (!RenameOver(m_temp, m_target, err))
        return fail(QStringLiteral("Unable to replace file"), err);
    m_temp.clear();
    return true;
}

void SafeFileWriter::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        UnlinkTemporary(m_temp);
        m_temp.clear();
    }
}

// ---------------------------------------------------------------------------

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error)
{
    SafeFileWriter f(path);
    if (f.open() && f.write(data) && f.commit())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

bool ReplaceWithWrittenFile(const QString& temp, const QString& path, qint64 expectedSize, QString* error)
{
    auto fail = [&](const QString& what, int err, const QString& why = {}) {
        UnlinkTemporary(temp);
        if (error) {
            *error = what + QStringLiteral(" \"") + path + QStringLiteral("\"");
            if (!why.isEmpty())
                *error += QStringLiteral(": ") + why;
            else if (err != 0)
                *error += QStringLiteral(": ") + SystemError(err);
            *error += QStringLiteral(". The file was left as it was.");
        }
        return false;
    };
    QString target, why;
    int err = 0;
    if (!WritableTarget(path, target, err, why)) {
        if (why.isEmpty())
            return fail(QStringLiteral("Unable to replace file"), err);
        return fail(QStringLiteral("Unable to write file"), 0, why);
    }
    // The other writer's file is checked as every file read is: a regular
    // file, opened without waiting.
    const int fd = OpenRegularDescriptor(temp, O_RDWR, &why);
    if (fd < 0)
        return fail(QStringLiteral("Unable to write file"), 0, why);
    struct stat st{};
    if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0)
        err = errno;
    else if (expectedSize >= 0 && qint64(st.st_size) != expectedSize)
        err = ENOSPC;
    else if (::fchmod(fd, TargetMode(target)) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return fail(QStringLiteral("Unable to write file"), err);
    if (!RenameOver(temp, target, err))
        return fail(QStringLiteral("Unable to replace file"), err);
    return true;
}

QString CreateTemporaryFileFor(const QString& path, QString* error)
{
    auto fail = [&](int err, const QString& why = {}) {
        if (error) {
            *error = QStringLiteral("Unable to create file \"") + path + QStringLiteral("\"");
            if (!why.isEmpty())
                *error += QStringLiteral(": ") + why;
            else if (err != 0)
                *error += QStringLiteral(": ") + SystemError(err);
            *error += QStringLiteral(". The file was left as it was.");
        }
        return QString();
    };
    if (path.isEmpty())
        return fail(ENOENT);
    QString target, why;
    int err = 0;
    if (!WritableTarget(path, target, err, why))
        return fail(err, why);
    QString name;
    const int fd = CreateTemporaryBeside(target, name, err);
    if (fd < 0)
        return fail(err);
    ::close(fd);
    return name;
}

qint64 SafeWriteRoomForTests() { return gRoomForTests.load(); }

bool CheckWritableTarget(const QString& path, QString* target, QString* error)
{
    QString resolved, why;
    int err = 0;
    if (!path.isEmpty() && WritableTarget(path, resolved, err, why)) {
        if (target)
            *target = resolved;
        return true;
    }
    if (error) {
        *error = QStringLiteral("Unable to write file \"") + path + QStringLiteral("\": ") +
                 (why.isEmpty() ? SystemError(err ? err : ENOENT) : why) + QStringLiteral(". The file was left as it was.");
    }
    return false;
}

bool AppendToFile(const QString& path, const QByteArray& data, QString* error, int* errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    QString target;
    if (!CheckWritableTarget(path, &target, error))
        return false;
    auto fail = [&](int err, const QString& why = {}) {
        if (errorNumber)
            *errorNumber = err;
        if (error) {
            *error = QStringLiteral("Unable to write file \"") + path + QStringLiteral("\": ") +
                     (why.isEmpty() ? SystemError(err) : why) + QStringLiteral(".");
        }
        return false;
    };
    // Without waiting: a path swapped for a pipe after the check is refused
    // by the opened file's own kind, never waited on.
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENXIO: a pipe without a reader.
        const int openErr = errno;
        return openErr == ENXIO ? fail(0, QString::fromLatin1(kNotRegular)) : fail(openErr);
    }
    struct stat st{};
    int err = 0;
    QString why;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        why = QString::fromLatin1(kNotRegular);
    else if (::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0)
        err = errno;
    for (qint64 done = 0; err == 0 && why.isEmpty() && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (::close(fd) != 0 && err == 0 && why.isEmpty())
        err = errno;
    return err == 0 && why.isEmpty() ? true : fail(err, why);
}

namespace {

// Copies `from` to `to` in blocks through the safe writer, with the bytes
// from `at` on replaced by `patch` (none when it is empty). A file larger
// than the limit, one that reads on past its size, or one too short for the
// patch is refused by name before the copy takes the target's place.
bool CopyInBlocks(const QString& from, const QString& to, const ReadLimit& limit, qint64 at, const QByteArray& patch,
                  QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Through the door: a file larger than the limit of what it is, or one
    // that reads on past its size, is refused before anything is written,
    // and a failure midway leaves no part of the copy.
    QFile in(from);
    if (!OpenRegularFile(in, error))
        return false;
    const qint64 stated = in.size();
    if (stated > limit.bytes)
        return refuse(LargerThanReadLimit(from, limit));
    if (!patch.isEmpty() && (at < 0 || at + patch.size() > stated))
        return refuse(QStringLiteral("The file \"%1\" is shorter than the part to be changed; it was left as it was.")
                          .arg(from));
    SafeFileWriter out(to);
    if (!out.open())
        return refuse(out.errorString());
    constexpr qint64 kBlock = qint64(1) << 20;
    qint64 copied = 0;
    for (;;) {
        QByteArray block = in.read(std::min(kBlock, stated + 1 - copied));
        if (in.error() != QFileDevice::NoError)
            return refuse(QStringLiteral("Unable to read file \"%1\": %2").arg(from, in.errorString()));
        if (block.isEmpty())
            break;
        const qint64 blockAt = copied;
        copied += block.size();
        if (copied > stated)
            break;
        // The part of the patch that falls in this block.
        const qint64 first = std::max(at, blockAt), last = std::min(at + patch.size(), copied);
        if (!patch.isEmpty() && first < last)
            std::memcpy(block.data() + (first - blockAt), patch.constData() + (first - at), std::size_t(last - first));
        if (!out.write(block))
            return refuse(out.errorString());
    }
    if (copied != stated || in.size() != stated)
        return refuse(ReadPastStatedSize(from));
    if (!out.commit())
        return refuse(out.errorString());
    return true;
}

} // namespace

bool CopyRegularFile(const QString& from, const QString& to, const ReadLimit& limit, QString* error)
{
    return CopyInBlocks(from, to, limit, 0, QByteArray(), error);
}

bool PatchRegularFile(const QString& path, qint64 at, const QByteArray& bytes, const ReadLimit& limit, QString* error)
{
    return CopyInBlocks(path, path, limit, at, bytes, error);
}

bool MakeBackup(const QString& path, const QString& backupPath, const ReadLimit& limit, QString* error)
{
    // The file behind the links must be a regular one: a pipe would wait for
    // a writer and a device would never end. A missing original (or a link
    // to nothing) has nothing to keep.
    // A read-only original is not to be replaced: its backup is not made.
    QString original, why;
    int err = 0;
    if (!WritableTarget(path, original, err, why)) {
        if (error) {
            const bool unwritable = err == EACCES || err == EPERM || err == EROFS;
            *error = (unwritable ? QStringLiteral("Unable to write file \"") + path + QStringLiteral("\": ")
                                    : QStringLiteral("Unable to read file \"") + path + QStringLiteral("\" for its backup: ")) +
                     (why.isEmpty() ? SystemError(err) : why) + QStringLiteral(". Nothing was written.");
        }
        return false;
    }
    if (!QFileInfo::exists(original))
        return true;
    // Checked before the copy is begun: the backup of a file that cannot be
    // read whole is refused naming the file, not the backup.
    QString readError;
    QFile probe(original);
    if (OpenRegularFile(probe, &readError) && probe.size() > limit.bytes)
        readError = LargerThanReadLimit(path, limit);
    if (!readError.isEmpty()) {
        if (error)
            *error = QStringLiteral("Unable to read file \"") + path + QStringLiteral("\" for its backup: ") +
                     readError;
        return false;
    }
    probe.close();
    return CopyRegularFile(original, backupPath, limit, error);
}

bool CheckOwnFile(const QString& path, const ReadLimit& limit, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile own(path);
    if (!OpenRegularFile(own, error))
        return false;
    if (own.size() > limit.bytes) {
        if (error)
            *error = LargerThanReadLimit(path, limit);
        return false;
    }
    own.close();
    return CheckWritableTarget(path, nullptr, error);
}

QString ProcessTempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-XXXXXX"));
    }
    return dir->path();
}

void RemoveTemporaryFilesLeft()
{
    PendingTemporaries& p = Pending();
    const std::lock_guard<std::mutex> hold(p.lock);
    for (const QByteArray& name : p.names)
        ::unlink(name.constData());
    p.names.clear();
    for (const auto& [name, made] : p.others) {
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && st.st_dev == made.first && st.st_ino == made.second)
            ::unlink(name.constData());
    }
    p.others.clear();
}

void ForgetTemporaryFile(const QString& name) { ForgetTemporary(name); }

void NoteTemporaryFile(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    PendingTemporaries& p = Pending();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.others[path] = {st.st_dev, st.st_ino};
}

} // namespace plat
