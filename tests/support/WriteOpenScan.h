#pragma once
// Finds the places in the programs' sources that open a file for writing
// themselves (QFile or a device opened WriteOnly, Append or ReadWrite, a
// temporary QFile(path).open, ::open with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC
// or O_APPEND (or with flags not in sight), creat, std::ofstream and
// std::fstream, fopen with a mode that writes, QSaveFile, QFile::copy, a
// rename, QImage::save and QPixmap::save on a path, QImageWriter and
// QPdfWriter on a path, QSettings on a path, the platform's door
// OpenRegularFile or OpenRegularDescriptor with a mode that writes or one not
// in sight) instead of through the platform's one writer (platform/SafeFile:
// WriteFileSafely, SafeFileWriter, ReplaceWithWrittenFile,
// CreateTemporaryFileFor, CheckWritableTarget, AppendToFile). Only the writer
// checks that the file behind the name is a regular file the user may write,
// makes its temporary file beside that file and leaves the old one whole when
// anything fails; the door checks the file, but a file updated in place is
// left torn by a failure midway.
//
// Like the direct-open scan it runs with comments and literals blanked (a
// fopen mode is read from the line as written); a variable's kind is known
// by its declaration in the file, in the header of the same name or in the
// header of a class it derives from.

#include "support/SourceScan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// The direct writes in one source file; `elsewhere` as for the open scan.
std::vector<sourcescan::Finding> DirectWritesIn(const sourcescan::SourceFile& file, const QString& elsewhere);

// The same for a text given in memory.
std::vector<sourcescan::Finding> ScanSourceTextForWrites(const QString& file, const QString& source,
                                                         const QString& header = {});

// The scan of the given folders (relative to the root) for direct writes.
sourcescan::Scan DirectWriteScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions = {},
                                 const QStringList& skip = {});

} // namespace testsupport
