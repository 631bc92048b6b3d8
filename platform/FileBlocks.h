#pragma once
// Reading a user's file front to back in blocks, with ordinary reads (never
// mapped): a file that another program shortens or rewrites while it is read
// ends the read with a message naming it, never with a fault.
//
// The reader holds a window of the file: the bytes from the first one the
// caller still needs to the end of the last block read. readMore() drops
// what lies before a point the caller gives and appends the next block (the
// window grows when what is kept fills it, so a line longer than a block is
// held whole).
//
// A file that changed while it was read is found three ways: it ends before
// the size it had when it was opened; its size or modification time at the
// end differ from those at the opening; or, for a file read twice (a count,
// then the work), a block of the second read differs from the same block of
// the first (each block's fingerprint is kept from the first read).
//
// A read is bounded by the limit of what is read, not by the size the file
// states: a file larger than the limit is refused unread, and one that reads
// on past its stated size is refused at the first byte beyond it.

#include "platform/ReadLimits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace plat {

class FileBlockReader {
public:
    explicit FileBlockReader(qint64 blockSize = qint64(4) << 20);
    ~FileBlockReader();
    FileBlockReader(const FileBlockReader&) = delete;
    FileBlockReader& operator=(const FileBlockReader&) = delete;

    // Opens a regular file of at most the limit of its kind (anything else
    // is refused by name) and reads its first block. With `fingerprints` the
    // fingerprint of every block read is appended there; with `expected`
    // every block must match the one noted by an earlier read of the same
    // file, else the read fails.
    bool open(const QString& path, const ReadLimit& limit, std::vector<quint64>* fingerprints = nullptr,
              const std::vector<quint64>* expected = nullptr);
    void close();

    // The window: the bytes held, from the first one kept.
    const char* begin() const { return m_buffer.constData() + m_start; }
    const char* end() const { return m_buffer.constData() + m_buffer.size(); }
    // Drops the bytes before `keepFrom` (inside the window) and reads the
    // next block behind the window. False when nothing more was read: at
    // the end of the file (atEnd()) or on a failure (failed()).
    bool readMore(const char* keepFrom);
    // The whole file has been read into the window at one time or another.
    bool atEnd() const { return m_atEnd; }
    bool failed() const { return !m_error.isEmpty(); }
    // Why the read failed, naming the file.
    QString errorString() const { return m_error; }
    // The offset in the file of a byte of the window.
    qint64 offsetOf(const char* p) const { return m_dropped + (p - m_buffer.constData()); }
    QString fileName() const { return m_path; }
    // The file's size and modification time when it was opened: a reader
    // that reads the file again compares its second opening with them.
    qint64 openedSize() const { return m_openSize; }
    qint64 openedModifiedNs() const { return m_openModifiedNs; }

private:
    bool readBlock();
    bool fail(const QString& why);
    bool checkUnchangedAtEnd();

    qint64 m_block;
    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_start = 0;  // the first byte kept
    qint64 m_dropped = 0;   // file bytes before m_buffer[0]
    qint64 m_read = 0;      // file bytes read so far
    qint64 m_openSize = 0;
    qint64 m_openModifiedNs = 0;
    bool m_atEnd = false;
    QString m_error;
    std::vector<quint64>* m_fingerprints = nullptr;
    const std::vector<quint64>* m_expected = nullptr;
    std::size_t m_blocksRead = 0;
};

// Tests: called after each block a FileBlockReader has read, with the file
// and the bytes read so far (a test shortens or rewrites the file there).
// An empty function removes the hook.
void SetFileBlockHookForTests(std::function<void(const QString& path, qint64 bytesRead)> hook);

} // namespace plat
