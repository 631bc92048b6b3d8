#pragma once
// A picture file as the row readers read it: mapped for reading, never read
// into memory whole. The readers see its bytes as one array; the pages they
// pass are let go as they go (every few rows, and every few megabytes of a
// scan), so that what a large uncompressed picture holds in memory is a few
// of its rows, not the file. A page let go and touched again reads back from
// the file.
//
// The mapping is guarded: a file another program shortens while it is read
// reads as zeros past its new end, and checkUnchanged() then refuses it by
// name, as it refuses a file whose size or modification time changed.
// A document that holds pictures is read the same way.

#include "platform/GuardedMapping.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>

namespace plat {

// The largest picture file the programs read.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 31;

// A regular file mapped for reading (guarded, as above), never read into
// memory whole: a document holding large pictures is read through one.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens and maps a regular file of at most maxBytes bytes (any size
    // when negative); false with the reason, naming the file, for one that
    // is not regular, cannot be read or is larger, or that the system
    // refuses to map.
    bool open(const QString& path, QString* error = nullptr, qint64 maxBytes = kMaxPictureFileBytes);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The file's bytes, valid while it is open (a copy of the array is a
    // view of the same mapping, valid as long).
    const QByteArray& bytes() const { return m_bytes; }
    const QString& fileName() const { return m_path; }
    // The file changed on disk since it was opened: shortened under the
    // mapping, or of another size or modification time.
    bool changed() const;

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    GuardedMapping m_map;
    QByteArray m_bytes;
};

class PictureFile {
public:
    PictureFile() = default;
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Opens and maps a regular file of at most maxBytes bytes; false with
    // the reason, naming the file, for one that is not regular, cannot be
    // read or is larger. While it is open it is the file being read on this
    // thread: the row readers let go of its pages as they pass them.
    bool open(const QString& path, QString* error = nullptr, qint64 maxBytes = kMaxPictureFileBytes);
    // Reads `part`, bytes inside a read-only mapping of a file another
    // object holds (a picture stored in a compiled log or a plot file that
    // is mapped for reading), as an opened file's: nothing is copied, and the
    // row readers let go of its pages as they pass them. The mapping must
    // outlast this; whether that file changed is its holder's to say
    // (changed() is false). `name` names the picture in the hook for tests.
    void openPart(const QByteArray& part, const QString& name);
    void close();
    bool isOpen() const { return m_reading; }

    // The file's bytes, valid while it is open (a copy of the array is a
    // view of the same mapping, valid as long).
    const QByteArray& bytes() const { return m_bytes; }
    const QString& fileName() const { return m_path; }
    // The file changed on disk since it was opened: shortened under the
    // mapping, or of another size or modification time.
    bool changed() const { return m_file.changed(); }
    // Throws FormatError naming the file when it changed.
    void checkUnchanged() const;
    // Lets go of every page of the mapping held in memory.
    void letGo() const;

private:
    void startReading();

    QString m_path;
    MappedFile m_file;
    QByteArray m_bytes;
    bool m_reading = false;
    PictureFile* m_outer = nullptr; // the file read on this thread before this one
};

// Lets go of the pages of the picture file being read on this thread (if
// any): called by the row readers between rows and by the whole-file scans.
void LetGoOfPictureFilePages();

// A row reader holds the rows it has passed no longer: it lets go of the
// file's pages after every so many rows (a large uncompressed picture is a
// few of its rows in memory). `row` is the row just read, from 0.
constexpr int kRowsBetweenLettingGo = 64;
inline void RowPassed(int row)
{
    if (row % kRowsBetweenLettingGo == kRowsBetweenLettingGo - 1)
        LetGoOfPictureFilePages();
}

// A whole-file scan of a picture's bytes (a check that the file holds what
// its header promises, before it is decoded) lets go of the pages it passed
// every sixteenth of the file, at least every 64 KB and at most every 4 MB:
// it never holds more than a small part of the file, however small the
// file is, and a large file costs a few hundred lettings go. `passed` is
// called with the scan's position as it goes on.
class ScanLetGo {
public:
    explicit ScanLetGo(qint64 size)
        : m_step(std::clamp<qint64>(size / 16, qint64(64) << 10, qint64(4) << 20)), m_next(m_step) {}
    void passed(qint64 pos)
    {
        if (pos >= m_next) {
            LetGoOfPictureFilePages();
            m_next = pos + m_step;
        }
    }

private:
    qint64 m_step, m_next;
};

// Tests: called each time the pages of a picture file are let go (and when
// its read ends, at checkUnchanged), before they are let go, with the file
// and its mapping; a test counts there what the mapping holds. An empty
// function removes the hook.
void SetPictureFileHookForTests(std::function<void(const QString& path, const void* begin, qint64 size)> hook);

} // namespace plat
