/*
 * Searches C++ sources for lines that break a rule and sets the finds against a list of allowed
 * exceptions. ForEachFile reads each file and blanks it into a SourceFile, FindIn applies the
 * scan's patterns or finder, FindAll gathers the results, and Judge sorts out which are excused.
 * Run and UnusedExceptions are two views of that verdict, each walking the tree anew. Blanking
 * keeps length and line breaks, so a place in the blanked code is the same place in the text.
 * DerivedClasses uses the same walk to follow inheritance between files.
 */
#include "support/SourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace sourcescan {

// One pass from left to right reads the untouched source and writes blanks to a copy, so what is
// already blanked cannot change how the rest is read. A comment or raw string without an end runs
// to the end of the text.
QString BlankSource(const QString& source, Blank blank)
{
    QString out = source;
    const qsizetype n = out.size();
    const auto blankOut = [&](qsizetype from, qsizetype to) {
        // The bound k < n matters: a backslash as the last character lets a literal's end come out
        // as n + 1.
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    // Literals are always recognised, so that a "//" inside one opens no
    // comment; their insides are blanked only when asked.
    const auto literal = [&](qsizetype from, qsizetype to) {
        if (blank == Blank::CommentsAndLiterals)
            blankOut(from, to);
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            blankOut(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blankOut(i, end);
            i = end;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') &&
                   (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == QLatin1Char('_')))) {
            // A raw string: R"delim( ... )delim"
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            if (open < 0) {
                ++i;
                continue;
            }
            // For R"x(a"b)x" the delimiter is x and the end sought is )x", so the quote after a
            // does not end it.
            const QString close = QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
            qsizetype end = source.indexOf(close, open + 1);
            end = end < 0 ? n : end + close.size();
            literal(i + 1, end);
            i = end;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') &&
                                               !(i > 0 && source[i - 1].isDigit()))) { // 1'000 is a number
            qsizetype k = i + 1;
            // A line break ends an unclosed quote, so a stray one costs no more than the rest of
            // its own line.
            while (k < n && source[k] != c && source[k] != QLatin1Char('\n')) {
                if (source[k] == QLatin1Char('\\'))
                    ++k;
                ++k;
            }
            literal(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

int SourceFile::LineAt(qsizetype offset) const
{
    return int(text.left(offset).count(QLatin1Char('\n'))) + 1;
}

namespace {

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool Skipped(const QString& rel, const QStringList& skip)
{
    // The added '/' keeps whole names apart: "src/io" skips "src/io/a.cpp" but not
    // "src/iostream.cpp".
    for (const QString& s : skip)
        if (rel == s || rel.startsWith(s + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

// The extension comes with its dot, and only the last suffix is replaced: "a.b.cpp" with ".h"
// looks for "a.b.h".
QString SourceFile::Sibling(const QString& extension) const
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString sibling = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + extension;
    return QFileInfo::exists(sibling) ? ReadText(sibling) : QString();
}

// Text and code are split at the same breaks, so an index into lines fits codeLines too; FindIn
// relies on it.
SourceFile MakeSourceFile(const QString& rel, const QString& text, Blank blank)
{
    SourceFile f;
    f.rel = rel;
    f.text = text;
    f.code = BlankSource(text, blank);
    f.lines = text.split(QLatin1Char('\n'));
    f.codeLines = f.code.split(QLatin1Char('\n'));
    return f;
}

QString SourceRoot()
{
    return QStringLiteral(CORVANE_SOURCE_DIR);
}

void ForEachFile(const QString& root, const Scan& scan, const std::function<void(const SourceFile&)>& f)
{
    const QDir top(root);
    const auto visit = [&](const QString& rel) {
        if (Skipped(rel, scan.skip))
            return;
        const QString path = top.filePath(rel);
        SourceFile file = MakeSourceFile(rel, ReadText(path), scan.blank);
        file.path = path;
        f(file);
    };
    QStringList nameFilters;
    for (const QString& e : scan.extensions)
        nameFilters << QLatin1Char('*') + e;
    for (const QString& folder : scan.folders) {
        const QString base = QDir::cleanPath(top.filePath(folder));
        // A file named directly is visited whatever its extension, though skip still applies.
        if (QFileInfo(base).isFile()) {
            visit(top.relativeFilePath(base));
            continue;
        }
        QStringList files;
        QDirIterator it(base, nameFilters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << top.relativeFilePath(it.next());
        // The iterator promises no order; sorting gives the same order of findings on each run.
        files.sort();
        for (const QString& rel : files)
            visit(rel);
    }
}

std::vector<Finding> FindIn(const SourceFile& file, const Scan& scan)
{
    if (scan.finder)
        return scan.finder(file);
    const auto any = [](const std::vector<QRegularExpression>& res, const QString& code) {
        for (const QRegularExpression& re : res)
            if (re.match(code).hasMatch())
                return true;
        return false;
    };
    std::vector<Finding> out;
    // The blanked line is matched but the written one reported; one line gives one finding however
    // many patterns match.
    for (qsizetype i = 0; i < file.codeLines.size(); ++i)
        if (any(scan.patterns, file.codeLines[i]) && !any(scan.unless, file.codeLines[i]))
            out.push_back({file.rel, int(i + 1), file.lines.value(i).trimmed(), QString()});
    return out;
}

std::vector<Finding> FindAll(const QString& root, const Scan& scan)
{
    std::vector<Finding> out;
    ForEachFile(root, scan, [&](const SourceFile& file) {
        const std::vector<Finding> here = FindIn(file, scan);
        out.insert(out.end(), here.begin(), here.end());
    });
    return out;
}

// Without oneSiteEach a finding is credited to each exception that fits it; with it, to the first
// one still free. Take two equal lines and one exception: by default both are excused and the
// exception is broad (used is 2), while with oneSiteEach the second line is unexcused and broad
// stays empty.
Verdict Judge(const std::vector<Finding>& found, const std::vector<Exception>& exceptions, bool oneSiteEach)
{
    Verdict verdict;
    std::vector<int> used(exceptions.size(), 0);
    for (const Finding& f : found) {
        bool excused = false;
        for (std::size_t k = 0; k < exceptions.size() && !(oneSiteEach && excused); ++k) {
            const Exception& e = exceptions[k];
            if (oneSiteEach && used[k])
                continue;
            if (f.file == e.file && (e.lineContains.isEmpty() || f.text.contains(e.lineContains))) {
                ++used[k];
                excused = true;
            }
        }
        if (!excused)
            verdict.unexcused.push_back(f);
    }
    for (std::size_t k = 0; k < exceptions.size(); ++k) {
        if (used[k] == 0)
            verdict.unused.push_back(exceptions[k]);
        else if (used[k] > 1)
            verdict.broad.push_back(exceptions[k]);
    }
    return verdict;
}

std::vector<Finding> Run(const QString& root, const Scan& scan)
{
    return Judge(FindAll(root, scan), scan.exceptions).unexcused;
}

QString Describe(const std::vector<Finding>& findings)
{
    QString s;
    for (const Finding& f : findings) {
        // The text is put in last, or together with what in one step, so a "%1" inside a source
        // line is not taken for a place to fill.
        if (f.what.isEmpty())
            s += QStringLiteral("%1:%2: %3\n").arg(f.file).arg(f.line).arg(f.text);
        else
            s += QStringLiteral("%1:%2: %3: %4\n").arg(f.file).arg(f.line).arg(f.what, f.text);
    }
    return s;
}

QStringList DescribeExceptions(const std::vector<Exception>& exceptions)
{
    QStringList out;
    for (const Exception& e : exceptions)
        out << e.file + QStringLiteral(": ") + e.lineContains;
    return out;
}

QStringList UnusedExceptions(const QString& root, const Scan& scan)
{
    return DescribeExceptions(Judge(FindAll(root, scan), scan.exceptions).unused);
}

// Gathers the bases named by each class first and then follows them, since a class may be read
// before the one it derives from. Names are compared without namespace, so classes of the same
// name share one entry.
QStringList DerivedClasses(const QString& root, const QStringList& folders, const QStringList& bases)
{
    Scan scan;
    scan.folders = folders;
    scan.blank = Blank::CommentsAndLiterals;
    // "class [EXPORT] Name [final] : public Base<...>, private Other {"
    static const QRegularExpression decl(
        QStringLiteral(R"(\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;()]*)\{)"));
    QMap<QString, QStringList> parents;
    QStringList order;
    ForEachFile(root, scan, [&](const SourceFile& f) {
        for (auto m = decl.globalMatch(f.code); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            const QString name = hit.captured(1);
            QStringList list;
            for (QString base : hit.captured(2).split(QLatin1Char(','))) {
                base.remove(QRegularExpression(QStringLiteral(R"(\b(public|protected|private|virtual)\b)")));
                // "public plat::Base<int>" comes down to "Base".
                base = base.section(QLatin1Char('<'), 0, 0).trimmed().section(QStringLiteral("::"), -1);
                if (!base.isEmpty())
                    list << base;
            }
            if (!parents.contains(name))
                order << name;
            parents[name] << list;
        }
    });
    QSet<QString> found(bases.begin(), bases.end());
    // Repeats until a pass adds nothing. With B : A read before A : QDialog, and QDialog as the
    // base, the first pass finds A, the second B, and the third ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString& name : order)
            if (!found.contains(name))
                for (const QString& b : parents.value(name))
                    if (found.contains(b)) {
                        found << name;
                        grew = true;
                        break;
                    }
    }
    QStringList out;
    for (const QString& name : order)
        if (found.contains(name) && !bases.contains(name))
            out << name;
    return out;
}

} // namespace sourcescan
