#pragma once
// The program's temporary files: copies of embedded and linked files, in a
// folder "Pagenfold14" inside the process's own temporary folder, which is
// removed when the program ends normally.

#include <QByteArray>
#include <QString>

namespace qw {

// Creates the folder; throws std::runtime_error with the failure followed by
// " - Unable to find or create a temp directory "folder"" when it cannot.
void InitTempFolder();
// The folder, with a trailing '/' (created on first use).
QString TempFolder();
// Deletes every file of the folder (failures ignored).
void DeleteTempFiles();
// folder + prefix + "0000" + extension, or the first free name with the
// counter 1, 2, ... as four upper-case hexadecimal digits. Throws when all
// 65536 names are taken.
QString UniqueTempName(const QString& prefix, const QString& extension);
// Copies a file to a new "~QWK" temporary file with its extension, at most
// the limit of a temporary copy; empty when the copy fails or is refused
// (why, naming the file, in `error`), and then no part of it is left.
QString CopyToTempFile(const QString& fileName, QString* error = nullptr);
// Saves bytes to a new "~QWK" temporary file; empty when writing fails.
QString SaveStreamToTempFile(const QByteArray& bytes, const QString& extension);
// Saves `size` bytes of `data` from `at` to a new "~QWK" temporary file, a
// block at a time: the pages of a document mapped for reading (the picture
// file read on this thread) are let go of as the copy passes them, so that
// an embedded file is never held whole. Empty when writing fails.
QString SaveRangeToTempFile(const QByteArray& data, qsizetype at, qint64 size, const QString& extension);
// Copies `size` bytes of a regular file from `at` to a new "~QWK" temporary
// file, a block at a time; empty when the file does not hold them or
// writing fails.
QString CopyRangeToTempFile(const QString& fileName, qint64 at, qint64 size, const QString& extension);
// A new temporary file `prefix` + counter + extension holding the bytes of
// a temporary file of the program's (an embedded picture's working copy, a
// copy on the clipboard): a second name of the same file, so that nothing
// is read or written however large it is. The files of the folder are
// never changed in place (a picture replaced gets a new file), so the
// names share the bytes as copies would. Where no second name can be made,
// the file is copied a block at a time. Empty when neither can be done (why,
// naming the file, in `error`).
QString ShareTempFile(const QString& fileName, const QString& prefix, const QString& extension,
                      QString* error = nullptr);
// The bytes SaveStreamToTempFile, SaveRangeToTempFile and CopyRangeToTempFile have written since the program started: what
// a step (a load, an undo) wrote out is the difference before and after it.
qint64 TempStreamBytesWritten();

} // namespace qw
