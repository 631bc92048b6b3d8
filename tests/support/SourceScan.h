#pragma once
// A scan of the program's sources for code that breaks a rule held in one
// place (how numbers are read, how files are opened, where boxes come from,
// how pictures are read, how help is asked for). Each scan names the lines
// it finds by file and line, so that a test fails listing every place the
// rule is broken; the few places that may break it are exceptions, each with
// the reason why, and an exception that no longer matches is reported so the
// list stays short.
//
// Every scan walks the tree the same way and blanks comments (and, where
// the rule asks, string and character literals) the same way; what differs
// is the rule: patterns a line of code may not match, or a finder that looks
// at the whole file.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace sourcescan {

// What is blanked before a scan looks: comments only (a rule may match a
// literal, a path or a property name), or comments and the insides of
// string and character literals too (a message naming a call is no call).
enum class Blank { Comments, CommentsAndLiterals };

// The source with comments (and, if asked, the insides of literals)
// replaced by blanks; its length and line breaks are kept, so offsets and
// line numbers stay.
QString BlankSource(const QString& source, Blank blank);

// One source file as a scan sees it.
struct SourceFile {
    QString rel;  // path relative to the scanned root, with '/'
    QString path; // on disk; empty for a text given in memory
    QString text; // as written
    QString code; // blanked as the scan asks
    QStringList lines;     // text, a line each
    QStringList codeLines; // code, a line each

    // The 1-based line of an offset into text or code.
    int LineAt(qsizetype offset) const;
    // The text of the file beside this one of the same base name with the
    // given extension (".h"), or empty when there is none.
    QString Sibling(const QString& extension) const;
};

// A text given in memory, blanked as asked.
SourceFile MakeSourceFile(const QString& rel, const QString& text, Blank blank);

struct Exception {
    QString file;         // path relative to the source root
    QString lineContains; // text the exempt line holds; empty: every line of the file
    QString reason;       // why that line may do what the rule forbids
};

struct Finding {
    QString file;
    int line = 0;
    QString text; // the line as written, trimmed
    QString what; // which kind of break, where the rule tells them apart
};

struct Scan {
    QStringList folders; // relative to the root, scanned recursively (a file is scanned alone)
    QStringList skip;    // relative paths (files or folders) left out
    QStringList extensions = {QStringLiteral(".cpp"), QStringLiteral(".h")};
    Blank blank = Blank::Comments;
    // A line whose code matches any pattern, and none of `unless`, is a finding.
    std::vector<QRegularExpression> patterns;
    std::vector<QRegularExpression> unless;
    // A rule that needs the whole file (declarations, a neighbouring
    // header): the file's findings. Used instead of the patterns when set.
    std::function<std::vector<Finding>(const SourceFile&)> finder;
    std::vector<Exception> exceptions;
};

// The source tree the tests were built from.
QString SourceRoot();

// Calls f for each file of the scan under root, in order of path.
void ForEachFile(const QString& root, const Scan& scan, const std::function<void(const SourceFile&)>& f);

// A file's findings by the scan's rule, exceptions not yet applied.
std::vector<Finding> FindIn(const SourceFile& file, const Scan& scan);

// Every finding under root, exceptions not yet applied.
std::vector<Finding> FindAll(const QString& root, const Scan& scan);

// The findings no exception accepts, the exceptions that accept none (a
// list that outlives its sites grows stale) and those that accept more than
// one line (where a scan wants an exception for each site, a text shared by
// a second site would excuse it unseen).
struct Verdict {
    std::vector<Finding> unexcused;
    std::vector<Exception> unused;
    std::vector<Exception> broad;
};
// With oneSiteEach, an exception excuses one finding only: a second line
// of the same text in its file needs an entry (and a reason) of its own.
Verdict Judge(const std::vector<Finding>& found, const std::vector<Exception>& exceptions, bool oneSiteEach = false);

// The classes declared in the files of `folders` under root that derive,
// directly or through each other, from one of `bases` ("QDialog"): their
// names without namespace, in order.
QStringList DerivedClasses(const QString& root, const QStringList& folders, const QStringList& bases);

// The findings under root that no exception accepts.
std::vector<Finding> Run(const QString& root, const Scan& scan);

// One line per finding: "file:line: text", or "file:line: what: text".
QString Describe(const std::vector<Finding>& findings);

// Exceptions that no longer match any finding, as "file: lineContains".
QStringList UnusedExceptions(const QString& root, const Scan& scan);
QStringList DescribeExceptions(const std::vector<Exception>& exceptions);

} // namespace sourcescan
