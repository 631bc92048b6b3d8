#pragma once
// Reading whole files. The programs read only regular files: a device such
// as /dev/zero, a pipe or a socket named as a document, a table or a data
// file has no size to check and may never end, so it is refused by name
// before anything is read. Every read is bounded by the limit of what it
// reads (ReadLimits.h), never by the size the file states: a larger file is
// refused unread, and a file whose reads go on past its stated size (a file
// of the system that says it is empty) or whose size changes while it is
// read is refused, naming it.

#include "platform/ReadLimits.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

namespace plat {

// True for a regular file (or a link to one); otherwise false and, in
// `error`, why, naming the file.
bool IsRegularFile(const QString& path, QString* error = nullptr);

// "<path>" is not a regular file (a device, a pipe or a socket) and cannot
// be read.
QString NotRegularFile(const QString& path);

// "<path>" is a link that loops: following its links comes back round to
// one of them, and no file is ever reached.
QString LinkThatLoops(const QString& path);

// "<path>" reads on past the size it states, without end: a file of the
// system (under /proc), which is no document and is never read.
QString EndlessFile(const QString& path);

// Opens a regular file with the given open(2) flags: without waiting, then
// the opened file itself is checked (a path swapped for a pipe or a device
// after it was looked at is refused, never waited on). A file opened for
// reading must end where its size says: one that reads on past it is
// refused. The descriptor, ready for blocking reads, or -1 with the reason,
// naming the file.
int OpenRegularDescriptor(const QString& path, int flags, QString* error = nullptr);

// Opens a regular file for reading (or, with another mode, for updating a
// file that exists and that the writer's checks let the user write), through
// OpenRegularDescriptor. A file opened here is read in blocks by its caller;
// its end is the end of a regular file. It is open on the checked
// descriptor, so QFile no longer knows its name: fileName(), QFileInfo(file)
// and a later open by name do not work on it; keep the name beside it.
bool OpenRegularFile(QFile& file, QString* error = nullptr,
                     QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Reads a regular file whole, at most the limit of its kind. False with the
// reason, naming the file, for a file that is not regular, cannot be read,
// is larger than the limit, or does not end where its stated size says.
bool ReadRegularFile(const QString& path, QByteArray& data, const ReadLimit& limit, QString* error = nullptr);
// The same with a bound of the caller's own (a record count times a record
// size, the size of a file that was noted earlier); a negative bound reads
// nothing.
bool ReadRegularFile(const QString& path, QByteArray& data, qint64 maxBytes, QString* error = nullptr);

// Reads the rest of a file opened by OpenRegularFile, from where it stands,
// with the same checks; `path` names it in the reason.
bool ReadOpenedFile(QFile& file, const QString& path, QByteArray& data, const ReadLimit& limit,
                    QString* error = nullptr);

// Reads at most the first maxBytes bytes of a regular file: a preview or a
// look at a file's first record never reads more, however long the file.
// False with the reason, naming the file, for a file that is not regular,
// cannot be read or reads on past its stated size.
bool ReadRegularFileHead(const QString& path, QByteArray& data, qint64 maxBytes, QString* error = nullptr);

// Tests: called with the path between the look at a file's name and its
// opening, the moment another program may put something else in its place;
// nullptr removes it.
void SetBetweenLookAndOpenForTests(void (*hook)(const QString& path));

// Tests: the most bytes one read through the door (a whole file, a file's
// head) has handed its caller since the last call; counting starts again
// from nothing.
qint64 TakeLargestReadForTests();

// Lets go of the memory behind the whole pages of a file mapped for reading
// (QFile::map) that lie in [begin, end): a reader walking a large file once
// keeps only what it has not passed yet. The pages read back from the file
// when they are touched again. Only for read-only mappings of a file.
void ForgetMappedPages(const void* begin, const void* end);

} // namespace plat
