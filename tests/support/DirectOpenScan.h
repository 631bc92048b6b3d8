#pragma once
// Finds the places in the program's sources that open a file for reading
// themselves (QFile::open, readAll, QFile::map, std::ifstream, fopen,
// QImageReader, TIFFOpen, QFile::copy, ::open, QImage::load on a path)
// instead of through the platform's regular-file readers. A name that comes
// from a user, a setting or another file may be a device, a pipe or a socket:
// only the platform readers check that before anything is opened.
//
// The scan is textual. Comments and string literals are blanked first, so a
// comment or a message never counts; a QFile variable is known by its
// declaration in the same source file or in the header of the same name.
// Once a variable has been opened through plat::OpenRegularFile, its reads
// (readAll, map) are reads of a checked regular file and are not reported;
// its other opens still are. Opens for writing only are not reads and are
// left to the writers' own rule.

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

struct DirectOpen {
    QString file; // as given to the scan (relative to the scanned root)
    int line = 0; // 1-based
    QString code; // the line as written
    QString what; // which kind of open
};

// One accepted direct open: the file (relative to the root), a fragment of
// its line and why the path there never comes from a user.
struct DirectOpenException {
    const char* file;
    const char* fragment;
    const char* reason;
};

// The source with comments and string and character literals replaced by
// blanks; line breaks are kept, so line numbers stay.
QString BlankCommentsAndLiterals(const QString& source);

// The direct opens in one source file; `header` is the text of the header of
// the same name (empty when there is none), where members are declared.
std::vector<DirectOpen> ScanSourceText(const QString& file, const QString& source, const QString& header = {});

// Every .cpp and .h under the given folders of root (recursively).
std::vector<DirectOpen> ScanSourceFolders(const QString& root, const QStringList& folders);

// The findings no exception accepts, and the exceptions that accept no
// finding (a list that outlives its sites grows stale).
struct DirectOpenVerdict {
    std::vector<DirectOpen> unexcused;
    std::vector<DirectOpenException> unused;
};
DirectOpenVerdict JudgeDirectOpens(const std::vector<DirectOpen>& found,
                                   const std::vector<DirectOpenException>& exceptions);

// "file:line: what: code" lines, one per finding.
QString DescribeDirectOpens(const std::vector<DirectOpen>& found);

} // namespace testsupport
