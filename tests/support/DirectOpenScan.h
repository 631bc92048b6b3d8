#pragma once
// Finds the places in the program's sources that open a file for reading
// themselves (QFile::open, also on a temporary QFile or on a QIODevice that
// may be one, readAll, QFile::map, std::ifstream, fopen, ::open, QImageReader
// on a path or given one by setFileName, TIFFOpen, a library's own open by
// name, QFile::copy, QImage, QPixmap and QIcon built on a path or loading
// one, QSettings on a path) instead of through the platform's regular-file
// readers. A name that comes from a user, a setting or another file may be a
// device, a pipe or a socket, or a regular file that never ends: only the
// platform readers check that before anything is read, and bound what they
// read. Qt's resources (":/...") are no files on disk and are not reported.
//
// The scan is textual and runs as a source scan (support/SourceScan) with
// comments and string literals blanked, so a comment or a message never
// counts; a variable's kind is known by its declaration in the same source
// file, in the header of the same name or in the header of a class it
// derives from. Once a variable has been opened through plat::OpenRegularFile,
// its reads (readAll) are reads of a checked regular file and are not
// reported; its other opens still are. Opens for writing only are not reads
// and are left to the writers' own scan.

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
// Variables that are devices of any kind (QIODevice pointers, references
// and owners): a file may stand behind one.
QSet<QString> DeviceVariables(const QString& declared);
// Variables of the given class (objects, pointers, references, owners).
QSet<QString> VariablesOf(const QString& declared, const QString& className);

// Whether the first argument of a call, as blanked code and as written,
// names a file on disk: a string (not a resource ":/..."), a QString
// variable, or an expression of a path or a file name. A parameter list (a
// declaration) names none.
bool IsPathArgument(const QString& code, const QString& text, const QSet<QString>& strings);

// The offset just past the parenthesis that closes the one at `open` in
// blanked code (the end of the code when it is not closed).
qsizetype ClosingParenthesis(const QString& code, qsizetype open);
// The first argument of the call whose parenthesis opens at `open`, as an
// offset range [first, second).
std::pair<qsizetype, qsizetype> FirstArgument(const QString& code, qsizetype open);

// What a source file's classes are declared with beyond the file itself, as
// blanked code: the header of the same name beside a .cpp file and, for each
// class declared in them that derives from another, the header that declares
// that other class (found among the files' includes, to a few levels).
QString DeclaredElsewhere(const sourcescan::SourceFile& file);

// The direct opens in one source file (blanked as the scan below blanks);
// `elsewhere` is blanked code declaring the file's members (as
// DeclaredElsewhere gives). Each finding's `what` names the kind.
std::vector<sourcescan::Finding> DirectOpensIn(const sourcescan::SourceFile& file, const QString& elsewhere);

// The same for a text given in memory; `header` is its header as written.
std::vector<sourcescan::Finding> ScanSourceText(const QString& file, const QString& source, const QString& header = {});

// The scan of the given folders (relative to the root) for direct opens;
// each file is read with what DeclaredElsewhere finds for it.
sourcescan::Scan DirectOpenScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions = {},
                                const QStringList& skip = {});

} // namespace testsupport
