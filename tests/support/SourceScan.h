#pragma once
// A scan of the program's sources for calls that break a rule held in one
// place (how numbers are read, how files are opened, where boxes come from).
// Each scan names the lines it finds by file and line, so that a test fails
// listing every place the rule is broken; the few places that may break it
// are exceptions, each with the reason why.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace sourcescan {

struct Exception {
    QString file;         // path relative to the source root
    QString lineContains; // text the exempt line holds
    QString reason;       // why that line may do what the rule forbids
};

struct Finding {
    QString file;
    int line = 0;
    QString text;
};

struct Scan {
    QStringList folders;                      // relative to the root, scanned recursively
    QStringList skip;                         // relative paths (files or folders) left out
    std::vector<QRegularExpression> patterns; // a line matching any of them is a finding
    std::vector<Exception> exceptions;
};

// The source tree the tests were built from.
QString SourceRoot();

// Every line of the .cpp and .h files under root that matches, less comments
// (a line's text after "//", lines inside "/* */") and the exceptions.
std::vector<Finding> Run(const QString& root, const Scan& scan);

// One line per finding: "file:line: text".
QString Describe(const std::vector<Finding>& findings);

// Exceptions that no longer match any line (so the list stays short).
QStringList UnusedExceptions(const QString& root, const Scan& scan);

} // namespace sourcescan
