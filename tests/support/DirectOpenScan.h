#pragma once
// Finds the places in the program's sources that open a file for reading
// themselves (QFile::open, readAll, QFile::map, std::ifstream, fopen,
// QImageReader, TIFFOpen, QFile::copy, ::open, QImage::load on a path)
// instead of through the platform's regular-file readers. A name that comes
// from a user, a setting or another file may be a device, a pipe or a socket:
// only the platform readers check that before anything is opened.
//
// The scan is textual and runs as a source scan (support/SourceScan) with
// comments and string literals blanked, so a comment or a message never
// counts; a QFile variable is known by its declaration in the same source
// file or in the header of the same name. Once a variable has been opened
// through plat::OpenRegularFile, its reads (readAll, map) are reads of a
// checked regular file and are not reported; its other opens still are.
// Opens for writing only are not reads and are left to the writers' own rule.

#include "support/SourceScan.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// The variables that are files (QFile objects, pointers, references and
// owners) declared in blanked code, and those that are pictures (QImage,
// QPixmap), which may load or save themselves by a path.
QSet<QString> FileVariables(const QString& declared);
QSet<QString> PictureVariables(const QString& declared);

// The direct opens in one source file (blanked as the scan below blanks);
// `header` is the text of the header of the same name (empty when there is
// none), where members are declared. Each finding's `what` names the kind.
std::vector<sourcescan::Finding> DirectOpensIn(const sourcescan::SourceFile& file, const QString& header);

// The same for a text given in memory.
std::vector<sourcescan::Finding> ScanSourceText(const QString& file, const QString& source, const QString& header = {});

// The scan of the given folders (relative to the root) for direct opens;
// a .cpp file is read with the header of the same name beside it.
sourcescan::Scan DirectOpenScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions = {});

} // namespace testsupport
