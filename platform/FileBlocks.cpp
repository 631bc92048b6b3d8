/*
 * Reads a regular file through one descriptor into a sliding buffer and refuses it when it changes
 * on the way. open() resets the state, notes size and modification time from the descriptor and
 * loads the first block; readMore() then shifts the kept bytes to the front and appends more
 * through readBlock(). Failures after the reset go through fail(), whose message is what failed()
 * tests and what stops further reading. The descriptor is closed at the end of the file or on
 * failure, while the buffer stays readable.
 */
#include "platform/FileBlocks.h"

#include "platform/FileRead.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// One hook shared by all readers, built on the first call.
std::function<void(const QString&, qint64)>& blockHook()
{
    static std::function<void(const QString&, qint64)> hook;
    return hook;
}

// A quick fingerprint of a block: eight bytes at a time, mixed by a multiply.
quint64 Fingerprint(const char* p, qint64 n)
{
    // The length goes into the starting value, so blocks of different lengths start from different
    // values.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(n);
    qint64 i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        // memcpy because p + i need not be aligned for a 64-bit load.
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The last 0 to 7 bytes go in one at a time: a block of 20 bytes is two words and four single
    // bytes.
    for (; i < n; ++i)
        h = (h ^ std::uint8_t(p[i])) * 0x100000001B3ull;
    return h;
}

qint64 ModifiedNs(const struct stat& st)
{
    // Seconds and nanoseconds become one number to compare: 2 s and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

void SetFileBlockHookForTests(std::function<void(const QString&, qint64)> hook) { blockHook() = std::move(hook); }

// Block sizes below 4096, zero and negative ones included, are raised to 4096.
FileBlockReader::FileBlockReader(qint64 blockSize) : m_block(std::max<qint64>(blockSize, 4096)) {}

FileBlockReader::~FileBlockReader() { close(); }

void FileBlockReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 makes a second close() harmless; the destructor, open() and fail() all rely
    // on that.
    m_fd = -1;
}

bool FileBlockReader::fail(const QString& why)
{
    m_error = why;
    close();
    return false;
}

bool FileBlockReader::open(const QString& path, const ReadLimit& limit, std::vector<quint64>* fingerprints,
                           const std::vector<quint64>* expected)
{
    close();
    m_path = path;
    m_buffer.clear();
    m_start = 0;
    m_dropped = m_read = 0;
    m_atEnd = false;
    m_error.clear();
    m_fingerprints = fingerprints;
    m_expected = expected;
    m_blocksRead = 0;
    QString why;
    if (!IsRegularFile(path, &why))
        return fail(why);
    m_fd = OpenRegularDescriptor(path, O_RDONLY, &why);
    if (m_fd < 0)
        return fail(why);
    struct stat st{};
    if (::fstat(m_fd, &st) != 0)
        return fail(QStringLiteral("Unable to open file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    m_openSize = qint64(st.st_size);
    m_openModifiedNs = ModifiedNs(st);
    // A negative limit refuses even an empty file.
    if (m_openSize > limit.bytes || limit.bytes < 0)
        return fail(LargerThanReadLimit(path, limit));
    // The result is not returned directly, because readBlock() is also false for an empty file,
    // which opens successfully with an empty window.
    readBlock();
    return !failed();
}

bool FileBlockReader::checkUnchangedAtEnd()
{
    // Needs the descriptor still open, so readBlock() calls this before its own close().
    struct stat st{};
    const bool statted = m_fd >= 0 && ::fstat(m_fd, &st) == 0;
    if (m_read != m_openSize || !statted || qint64(st.st_size) != m_openSize || ModifiedNs(st) != m_openModifiedNs)
        return fail(QStringLiteral("The file \"%1\" changed while it was read (another program shortened or "
                                   "rewrote it); nothing was taken from it.")
                        .arg(m_path));
    // Catches a second pass that ended early though each block matched: 3 prints noted but only 2
    // blocks read.
    if (m_expected && m_blocksRead != m_expected->size())
        return fail(QStringLiteral("The file \"%1\" changed since it was first read (another program shortened or "
                                   "rewrote it); nothing was taken from it.")
                        .arg(m_path));
    return true;
}

bool FileBlockReader::readBlock()
{
    if (m_atEnd || m_fd < 0)
        return false;
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + qsizetype(m_block));
    qint64 got = 0;
    // read() may return less than asked. Filling the block completely keeps block boundaries the
    // same in both passes, without which the prints could not be compared, and lets a short block
    // mean the end of the file.
    while (got < m_block) {
        const ssize_t n = ::read(m_fd, m_buffer.data() + at + got, std::size_t(m_block - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before the resize, which could change errno.
            const int err = errno;
            m_buffer.resize(at);
            return fail(QStringLiteral("Unable to read file \"%1\": %2").arg(m_path, QString::fromLocal8Bit(std::strerror(err))));
        }
        if (n == 0)
            break;
        got += n;
    }
    m_buffer.resize(at + qsizetype(got));
    m_read += got;
    // Never beyond the size the file stated at its opening: a file that
    // reads on (or grows while it is read) is refused, not followed.
    if (m_read > m_openSize) {
        m_buffer.resize(at);
        return fail(ReadPastStatedSize(m_path));
    }
    if (got > 0) {
        // A block is fingerprinted only for a reader that keeps or checks
        // the prints.
        const quint64 print = m_fingerprints || m_expected ? Fingerprint(m_buffer.constData() + at, got) : 0;
        if (m_fingerprints)
            m_fingerprints->push_back(print);
        // The count is tested first, so a second pass with more blocks than the first fails
        // without indexing past the prints.
        if (m_expected && (m_blocksRead >= m_expected->size() || (*m_expected)[m_blocksRead] != print))
            return fail(QStringLiteral("The file \"%1\" changed since it was first read (another program shortened "
                                       "or rewrote it); nothing was taken from it.")
                            .arg(m_path));
        ++m_blocksRead;
    }
    // Runs before the end check, so a change the hook makes after the last block is still seen
    // there.
    if (const auto& hook = blockHook())
        hook(m_path, m_read);
    // A file whose size is an exact multiple of the block ends only on the following call, which
    // reads 0 bytes.
    if (got < m_block) {
        m_atEnd = true;
        if (!checkUnchangedAtEnd())
            return false;
        close();
    }
    return got > 0;
}

bool FileBlockReader::readMore(const char* keepFrom)
{
    if (failed())
        return false;
    // Taken as an offset before the buffer is touched, since moving or resizing it leaves keepFrom
    // pointing at other bytes; the caller's older window pointers go stale likewise and must be
    // fetched again from begin() and end().
    qsizetype from = keepFrom - m_buffer.constData();
    if (from < m_start)
        from = m_start;
    if (from > m_buffer.size())
        from = m_buffer.size();
    // What is kept moves to the front; the buffer keeps its room.
    const qsizetype keep = m_buffer.size() - from;
    if (from > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + from, std::size_t(keep));
        m_buffer.resize(keep);
        // Keeps offsetOf() right: the dropped count grows by just as much as the remaining bytes
        // moved forward.
        m_dropped += from;
    }
    m_start = 0;
    // At least as much again as is kept: a record that spans many blocks is
    // read on in growing steps, not looked through again for every block.
    const qsizetype before = m_buffer.size();
    if (!readBlock())
        return false;
    // With 10 MiB kept and 4 MiB blocks, three blocks are appended. If the file ends here without
    // a failure the result is still true, as the first block already brought new bytes.
    while (!m_atEnd && m_buffer.size() - before < keep)
        if (!readBlock())
            return !failed();
    return true;
}

} // namespace plat
