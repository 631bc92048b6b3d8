#pragma once
// Safe writing: a file is written to a temporary file in the same folder,
// flushed to the disk, checked (every write, the sync, the close and the
// size on disk) and only then renamed over the old one. Any failure leaves
// the old file as it was, removes the temporary file and says why, naming
// the file. Every file the programs overwrite goes through here.
//
// The new file keeps the permissions of the file it replaces; a new file
// gets those of a document: read and write for everyone, less the process's
// umask.

#include "platform/ReadLimits.h"

#include <QByteArray>
#include <QString>

namespace plat {

// A file written in parts. Nothing is visible under the target name until
// commit() succeeds; a writer destroyed without commit() removes its
// temporary file.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Syncs, closes and checks the temporary file, then renames it over the
    // target. False (the target untouched) when any step failed.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();
    // Why the last step failed, naming the target file.
    QString errorString() const { return m_error; }
    // The system's error number of the last failure (EACCES for a read-only
    // target); 0 for a target refused for its kind.
    int errorNumber() const { return m_errno; }
    QString fileName() const { return m_path; }

private:
    bool fail(const QString& what, int err);
    QString m_path;   // the name the caller gave
    QString m_target; // the file replaced (a symbolic link's target)
    QString m_temp;
    QString m_error;
    int m_fd = -1;
    int m_errno = 0;
    qint64 m_written = 0;
    bool m_failed = false;
};

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

// A file that another writer made beside the target (a spool, a workbook,
// a printed document) takes the target's place: it is synced, its size is
// checked against expectedSize (when not negative), it gets the target's
// permissions (or a new document's) and is renamed over the target. On any
// failure the target stays as it was and `temp` is removed.
bool ReplaceWithWrittenFile(const QString& temp, const QString& path, qint64 expectedSize, QString* error = nullptr);

// For another writer that writes a file by name (a printer): an empty
// hidden file beside the target (a symbolic link's file), made under a name
// of its own, as the safe writer makes its temporary files. Its name, or an
// empty string and the reason naming `path` when it cannot be made. The
// writer's result takes the target's place by ReplaceWithWrittenFile.
QString CreateTemporaryFileFor(const QString& path, QString* error = nullptr);

// The writer's checks for a writer of its own (a log appended to, a file
// written by another library): the file `path` names after its links are
// followed must be a regular file the user may write (not read-only, not a
// folder, device, pipe or socket), or not exist yet. True with that file's
// name in `target`; false with the reason, naming `path`, in `error`.
bool CheckWritableTarget(const QString& path, QString* target = nullptr, QString* error = nullptr);

// The checks for a file a program keeps for itself beside the user's (a
// lock, a settings file of a library, a log): one that is not there yet
// passes; one that is there must be a regular file that reads to its end
// within the limit of its kind and that the user may write. A folder, a
// pipe, a device, a link that loops or leads nowhere, a file without end,
// one the user may not read or one marked read-only is refused: false with
// the reason, naming the file.
bool CheckOwnFile(const QString& path, const ReadLimit& limit, QString* error = nullptr);

// Appends data to the file (made when missing) after the writer's checks;
// the opened file is checked again before anything is written, so a path
// swapped for a pipe is refused, never waited on. For files written line by
// line (the execution log): a failure names the file and gives the system's
// error number (0 for a target refused for its kind).
bool AppendToFile(const QString& path, const QByteArray& data, QString* error = nullptr, int* errorNumber = nullptr);

// Copies a regular file of at most the limit of its kind to `to` through the
// safe writer, in blocks. A larger file, or one that does not end where its
// size says, is refused by name before the copy takes the target's place;
// a failure leaves no part of the copy. False with the reason, naming the
// file. A target the writer refuses (read-only, a device, a pipe) is
// named and kept.
bool CopyRegularFile(const QString& from, const QString& to, const ReadLimit& limit, QString* error = nullptr);

// Changes the bytes of a regular file of at most the limit of its kind from
// `at` on to `bytes`, leaving the rest as it was: the file is copied in
// blocks through the safe writer with those bytes replaced, so that neither
// the file nor more than a block of it is ever held, and a failure midway
// leaves the old file whole. A larger file, one that does not end where its
// size says, or one that ends before the part to be changed, is refused by
// name and kept; so is a target the writer refuses.
bool PatchRegularFile(const QString& path, qint64 at, const QByteArray& bytes, const ReadLimit& limit,
                      QString* error = nullptr);

// Copies path to backupPath (replacing an older backup) before the file is
// overwritten, at most the limit of the file's kind; a missing original is
// not an error.
bool MakeBackup(const QString& path, const QString& backupPath, const ReadLimit& limit, QString* error = nullptr);
// Removes every temporary file made beside a target (by the writer or for
// another writer) that has neither taken its target's place nor been
// removed yet. Runs by itself when the process exits; an end that cannot
// wait for the writers to unwind (a lost display, a last resort) calls it.
void RemoveTemporaryFilesLeft();
// A temporary file from CreateTemporaryFileFor that its writer removed or
// renamed itself, or one noted below that its owner kept or removed, is no
// longer the helper's to remove.
void ForgetTemporaryFile(const QString& name);
// A temporary file another part of the program made by a name of its own
// (a compile's work file) that its owner removes: RemoveTemporaryFilesLeft
// removes it too while the name still holds the file made, so that an end
// that cannot wait for the owner (a lost display) leaves none behind.
void NoteTemporaryFile(const QString& name);

// The per-process temporary folder under the system temp folder; created on
// first use and removed when the process ends normally.
QString ProcessTempFolder();

// Tests: the disk holds only `bytes` more bytes for each file written
// through the helper (the writes beyond fail as on a full disk); a negative
// value lifts the limit. Reset it in the test's tear-down.
void SetSafeWriteRoomForTests(qint64 bytes);
// The room set for tests; negative without a limit.
qint64 SafeWriteRoomForTests();

} // namespace plat
