#include "support/SourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

namespace sourcescan {

namespace {

struct Line {
    QString file;
    int number;
    QString code; // without comments
    QString text; // as written
};

bool Skipped(const QString& rel, const QStringList& skip)
{
    for (const QString& s : skip)
        if (rel == s || rel.startsWith(s + QLatin1Char('/')))
            return true;
    return false;
}

// The code of each line with comments blanked; string literals stay, so that
// a pattern can match a call whose argument is a literal path.
std::vector<Line> CodeLines(const QString& root, const QString& rel)
{
    std::vector<Line> out;
    QFile f(QDir(root).filePath(rel));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    bool inBlock = false;
    int number = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++number;
        QString code;
        bool inString = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (inBlock) {
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    inBlock = false;
                    ++i;
                }
                continue;
            }
            if (inString) {
                code += c;
                if (c == QLatin1Char('\\') && i + 1 < text.size())
                    code += text.at(++i);
                else if (c == QLatin1Char('"'))
                    inString = false;
                continue;
            }
            if (c == QLatin1Char('"')) {
                inString = true;
                code += c;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                break;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                inBlock = true;
                ++i;
            } else {
                code += c;
            }
        }
        out.push_back({rel, number, code, text});
    }
    return out;
}

template <class F>
void ForEachLine(const QString& root, const Scan& scan, F&& f)
{
    for (const QString& folder : scan.folders) {
        const QString base = QDir(root).filePath(folder);
        if (QFileInfo(base).isFile()) {
            for (const Line& l : CodeLines(root, folder))
                f(l);
            continue;
        }
        QStringList files;
        QDirIterator it(base, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        for (const QString& rel : files) {
            if (Skipped(rel, scan.skip))
                continue;
            for (const Line& l : CodeLines(root, rel))
                f(l);
        }
    }
}

bool Matches(const Line& l, const Scan& scan)
{
    for (const QRegularExpression& p : scan.patterns)
        if (p.match(l.code).hasMatch())
            return true;
    return false;
}

bool Exempt(const Line& l, const Exception& e)
{
    return l.file == e.file && l.text.contains(e.lineContains);
}

} // namespace

QString SourceRoot()
{
    return QStringLiteral(CORVANE_SOURCE_DIR);
}

std::vector<Finding> Run(const QString& root, const Scan& scan)
{
    std::vector<Finding> out;
    ForEachLine(root, scan, [&](const Line& l) {
        if (!Matches(l, scan))
            return;
        for (const Exception& e : scan.exceptions)
            if (Exempt(l, e))
                return;
        out.push_back({l.file, l.number, l.text.trimmed()});
    });
    return out;
}

QString Describe(const std::vector<Finding>& findings)
{
    QString s;
    for (const Finding& f : findings)
        s += QStringLiteral("%1:%2: %3\n").arg(f.file).arg(f.line).arg(f.text);
    return s;
}

QStringList UnusedExceptions(const QString& root, const Scan& scan)
{
    std::vector<bool> used(scan.exceptions.size(), false);
    ForEachLine(root, scan, [&](const Line& l) {
        if (!Matches(l, scan))
            return;
        for (std::size_t i = 0; i < scan.exceptions.size(); ++i)
            if (Exempt(l, scan.exceptions[i]))
                used[i] = true;
    });
    QStringList out;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            out << scan.exceptions[i].file + QStringLiteral(": ") + scan.exceptions[i].lineContains;
    return out;
}

} // namespace sourcescan
