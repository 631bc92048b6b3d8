/*
 * Finds places in C++ sources that open a file for reading by their own means, by matching
 * patterns on text rather than parsing it. Each source comes as raw text and as blanked code; the
 * code is searched for calls, and the raw text is consulted where a string literal matters.
 * Variable names are first gathered by declared type, from the source itself and from the headers
 * that DeclaredElsewhere collects, and calls are then matched against those names. DirectOpensIn
 * does this for one source, while DirectOpenScan hands it to a folder scan and ScanSourceText runs
 * it on text given directly.
 */
#include "support/DirectOpenScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace testsupport {

namespace {

// One setting is shared by the scanned sources, their headers and the folder scan, so words inside
// comments and strings do not pass for calls or declarations anywhere.
constexpr sourcescan::Blank kBlank = sourcescan::Blank::CommentsAndLiterals;

// Being a set, the result keeps a name once however often it is declared, and is empty when
// nothing matches.
QSet<QString> Captures(const QString& text, const QRegularExpression& re, int group = 1)
{
    QSet<QString> names;
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(group));
    return names;
}

// Judges by the words in the argument text alone. "QIODevice::WriteOnly | QIODevice::Truncate"
// gives true, but a mode held in a variable, or none at all, gives false, so the call is treated
// as one that reads.
bool IsWriteOnlyMode(const QString& args)
{
    const bool writes = args.contains(QLatin1String("WriteOnly")) || args.contains(QLatin1String("Append"));
    const bool reads = args.contains(QLatin1String("ReadOnly")) || args.contains(QLatin1String("ReadWrite"));
    return writes && !reads;
}

// A file that can't be opened gives an empty string, the same as an empty file, so callers just
// find no declarations in it.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The findings of one file, gathered by offset and given a line each.
class Findings {
public:
    explicit Findings(const sourcescan::SourceFile& file) : m_file(file) {}
    // Offsets on the same line fall into one entry, so several matches there become a single
    // finding with their descriptions joined.
    void add(qsizetype offset, const QString& what) { m_whats[m_file.LineAt(offset)] << what; }
    std::vector<sourcescan::Finding> list() const
    {
        std::vector<sourcescan::Finding> out;
        // The map is ordered by line, so findings come out from top to bottom whatever order the
        // checks ran in. The pair is copied, which lets duplicates be removed here without
        // changing the member in a const method.
        for (auto [line, whats] : m_whats) {
            whats.removeDuplicates();
            // LineAt counts from 1 and the list of lines from 0, hence the minus one; value()
            // gives an empty string instead of failing when the line is out of range.
            out.push_back({m_file.rel, line, m_file.lines.value(line - 1).trimmed(), whats.join(QStringLiteral(", "))});
        }
        return out;
    }

private:
    // Held by reference, so the source file must outlive this object.
    const sourcescan::SourceFile& m_file;
    std::map<int, QStringList> m_whats;
};

} // namespace

// Returns the names declared with a type, joined from three patterns. For QFile, "QFile f(path)"
// gives f, "std::unique_ptr<QFile> m_in" gives m_in, and "m_out = new QFile(path)" gives m_out.
// Scope is not considered: a name declared in one function counts throughout the text.
QSet<QString> VariablesOf(const QString& declared, const QString& className)
{
    const QString c = QRegularExpression::escape(className);
    // C x(...), C m_x;, C* x = ..., std::unique_ptr<C> x, x = std::make_unique<C>(...),
    // x = std::make_shared<C>(...),
    // x = new C, x(new C(...)) (an owner of a base class holding one).
    QSet<QString> names = Captures(declared, QRegularExpression(QStringLiteral(R"(\b%1\s*[*&]?\s*(\w+)\s*[;({=,)\[])").arg(c)));
    names += Captures(declared, QRegularExpression(QStringLiteral(R"(<\s*%1\s*>\s*(\w+))").arg(c)));
    names += Captures(declared,
                      QRegularExpression(QStringLiteral(R"((\w+)\s*(?:=|\(|\{)\s*(?:std::make_(?:unique|shared)\s*<\s*%1\s*>|new\s+%1\b))").arg(c)));
    return names;
}

QSet<QString> FileVariables(const QString& declared) { return VariablesOf(declared, QStringLiteral("QFile")); }

QSet<QString> PictureVariables(const QString& declared)
{
    return VariablesOf(declared, QStringLiteral("QImage")) + VariablesOf(declared, QStringLiteral("QPixmap"));
}

QSet<QString> DeviceVariables(const QString& declared) { return VariablesOf(declared, QStringLiteral("QIODevice")); }

// Returns the offset just past the bracket that closes the one at `open`, which must be the offset
// of an opening bracket. In "f(a, b)" with open 1, the closer at 6 brings the depth back to 0 and
// the result is 7. The three bracket kinds share one depth, and text that ends before the closer
// gives its size.
qsizetype ClosingParenthesis(const QString& code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0)
                return i + 1;
        } else if (c == QLatin1Char(';') && depth > 0)
            return i; // a call never holds a statement's end
    }
    return code.size();
}

// Returns the half-open range of the first argument after the bracket at `open`. Angle brackets
// count as nesting here, so the comma in "QMap<A, B>()" does not end the argument.
std::pair<qsizetype, qsizetype> FirstArgument(const QString& code, qsizetype open)
{
    const qsizetype close = ClosingParenthesis(code, open);
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[') || c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']') || c == QLatin1Char('>'))
            --depth;
        // Counting starts after the opening bracket, so the call's own closer takes the depth to
        // -1 and ends a lone argument. For "(a)" with open 0 the range is 1 to 2; for "()" it is
        // empty.
        if (depth < 0 || (depth == 0 && c == QLatin1Char(',')))
            return {open + 1, i};
    }
    // Reached when neither a comma nor a closer ended the argument, as when a semicolon stopped
    // the search. The max keeps the range from having a negative length.
    return {open + 1, std::max(open + 1, close - 1)};
}

// Takes the same argument twice, blanked and raw. The tests run from surest to loosest: a
// parameter list is refused, a literal decides by its first character, a variable known to be a
// QString is accepted, and last the words in the expression decide.
bool IsPathArgument(const QString& code, const QString& text, const QSet<QString>& strings)
{
    const QString arg = code.trimmed();
    if (arg.isEmpty())
        return false;
    // A parameter list: "const QString& fileName", "int index".
    static const QRegularExpression declaration(
        QStringLiteral(R"(^(?:const\s+)?[A-Za-z_][\w:<>]*(?:\s*[&*]+\s*|\s+)[A-Za-z_]\w*\s*(?:=.*)?$)"));
    // This must come before the word test: "const QString& fileName" in a function's declaration
    // contains "file" and would otherwise count as a path.
    if (declaration.match(arg).hasMatch())
        return false;
    // A string as written: a resource is no file on disk.
    static const QRegularExpression literal(QStringLiteral(R"(^\s*(?:(?:QStringLiteral|QLatin1String|QString(?:::from\w+)?|u8?)\s*\(\s*)?"(.?))"));
    // Matched on the raw text, since literals are blanked in the code. "a.png" is a path, while
    // ":/a.png" is not.
    if (const auto m = literal.match(text); m.hasMatch())
        return m.captured(1) != QLatin1String(":");
    static const QRegularExpression first(QStringLiteral(R"(^(\w+))"));
    if (const auto m = first.match(arg); m.hasMatch() && strings.contains(m.captured(1)))
        return true;
    // Matches anywhere in the expression, inside longer names too, so "outputFolder()" counts as a
    // path whatever its type.
    static const QRegularExpression pathWords(QStringLiteral(R"(path|file|name|folder|dir)"),
                                              QRegularExpression::CaseInsensitiveOption);
    return pathWords.match(arg).hasMatch();
}

// `nameEnd` is the offset of the bracket after the name, and only the text before it on that line
// is looked at. "bool open(" is a declaration; "return open(" and "x = open(" are calls.
static bool IsDeclaredName(const QString& code, qsizetype nameEnd)
{
    // "bool open(": the name follows a type, not "return" or an operator.
    const qsizetype lineStart = code.lastIndexOf(QLatin1Char('\n'), nameEnd) + 1;
    static const QRegularExpression typeThenName(QStringLiteral(R"((\w+)[\s*&]+\w+\s*$)"));
    const auto m = typeThenName.match(code.mid(lineStart, nameEnd - lineStart));
    return m.hasMatch() && m.captured(1) != QLatin1String("return");
}

// Gathers the blanked text of the .h beside a .cpp and of the headers defining its base classes,
// so that members declared there are known by type. The file's own code is left out of the result
// because DirectOpensIn adds it. A source without a path has nothing to look up.
QString DeclaredElsewhere(const sourcescan::SourceFile& file)
{
    if (file.path.isEmpty())
        return {};
    // Cuts the relative part off the full path: "/w/src/a.cpp" with "src/a.cpp" leaves "/w/".
    // Includes are tried from there first, then from the file's own folder.
    const QString root = file.path.left(file.path.size() - file.rel.size());
    const QString header = file.rel.endsWith(QLatin1String(".cpp")) ? file.Sibling(QStringLiteral(".h")) : QString();
    QString out = sourcescan::BlankSource(header, kBlank);
    // Include names stand in string literals, which blanking removes, so they are looked for in
    // raw text, while class declarations are looked for in blanked code.
    QString written = file.text + QLatin1Char('\n') + header;
    QString code = file.code + QLatin1Char('\n') + out;
    QSet<QString> read;
    static const QRegularExpression derived(QStringLiteral(R"(\b(?:class|struct)\s+\w+\s*(?:final\s*)?:([^;{]*)\{)"));
    static const QRegularExpression include(QStringLiteral(R"x(#\s*include\s*"([^"]+)")x"));
    const QString here = QFileInfo(file.path).absolutePath() + QLatin1Char('/');
    // Each round climbs one level of inheritance: headers added in one round reveal the bases
    // sought in the next. Four rounds at most bound the work.
    for (int level = 0; level < 4; ++level) {
        QSet<QString> bases;
        for (const QString& list : Captures(code, derived))
            for (QString base : list.split(QLatin1Char(','))) {
                // Reduces an entry of the base list to its bare class name: "public ns::Base<T>"
                // becomes "Base".
                base.remove(QRegularExpression(QStringLiteral(R"(\b(?:public|protected|private|virtual)\b|<.*)")));
                base = base.trimmed().section(QStringLiteral("::"), -1);
                if (!base.isEmpty())
                    bases.insert(base);
            }
        QString added;
        for (const QString& name : Captures(written, include)) {
            if (read.contains(name))
                continue;
            QString path = root + name;
            if (!QFileInfo::exists(path))
                path = here + name;
            if (!QFileInfo::exists(path))
                continue;
            const QString text = ReadText(path);
            const QString blanked = sourcescan::BlankSource(text, kBlank);
            for (const QString& base : bases) {
                // The opening brace is required, so a forward declaration such as "class Base;"
                // does not make a header count as the one defining the base.
                if (QRegularExpression(QStringLiteral(R"(\b(?:class|struct)\s+%1\b[^;{]*\{)").arg(base)).match(blanked).hasMatch()) {
                    // Only a header that was taken is marked as read. One that defined no base in
                    // this round is tried again in the next, when more bases are known.
                    read.insert(name);
                    added += QLatin1Char('\n') + blanked;
                    written += QLatin1Char('\n') + text;
                    break;
                }
            }
        }
        if (added.isEmpty())
            break;
        out += added;
        code += added;
    }
    return out;
}

// `elsewhere` serves only to learn the types of names; calls are searched in the file's own code,
// so a call in a header is not reported against this file.
std::vector<sourcescan::Finding> DirectOpensIn(const sourcescan::SourceFile& file, const QString& elsewhere)
{
    const QString& code = file.code;
    const QString& text = file.text;
    const QString declared = code + QLatin1Char('\n') + elsewhere;
    const QSet<QString> files = FileVariables(declared);
    const QSet<QString> devices = DeviceVariables(declared);
    const QSet<QString> images = PictureVariables(declared);
    const QSet<QString> icons = VariablesOf(declared, QStringLiteral("QIcon"));
    const QSet<QString> readers = VariablesOf(declared, QStringLiteral("QImageReader"));
    const QSet<QString> strings = VariablesOf(declared, QStringLiteral("QString"));
    // Files opened through the platform's regular-file check.
    const QSet<QString> checked = Captures(
        code, QRegularExpression(QStringLiteral(R"(OpenRegularFile\s*\(\s*\*?\s*(?:\w+\s*(?:\.|->)\s*)*(\w+))")));
    // `open` must be the offset of the opening bracket, which is why callers whose pattern ends in
    // it pass capturedEnd() - 1. The same range is cut from code and raw text, so blanking has to
    // keep every offset.
    const auto pathAt = [&](qsizetype open) {
        const auto [from, to] = FirstArgument(code, open);
        return IsPathArgument(code.mid(from, to - from), text.mid(from, to - from), strings);
    };

    Findings found(file);
    static const QRegularExpression openCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*open\s*\(([^)]*))"));
    for (auto it = openCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (IsWriteOnlyMode(m.captured(2)))
            continue;
        // A name may be declared both as a QFile and as a QIODevice; testing files first gives the
        // call one description, the more exact one.
        if (files.contains(m.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QFile::open"));
        else if (devices.contains(m.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QIODevice::open (a file may stand behind it)"));
    }
    // QFile(path).open(...): a file of no name of its own.
    static const QRegularExpression temporary(QStringLiteral(R"(\bQFile\s*[({])"));
    for (auto it = temporary.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        static const QRegularExpression thenOpen(QStringLiteral(R"(\G\s*\.\s*open\s*\(([^)]*))"));
        // \G ties the match to the offset just past the constructor's closing bracket, so only an
        // open() called directly on the temporary counts.
        const auto o = thenOpen.match(code, ClosingParenthesis(code, m.capturedEnd() - 1));
        if (o.hasMatch() && !IsWriteOnlyMode(o.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QFile::open"));
    }
    static const QRegularExpression readCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(readAll|map)\s*\()"));
    for (auto it = readCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // A mapping is never safe on a user's file, checked or not: a file
        // shortened while it is read ends the program on the next page.
        const bool map = m.captured(2) == QLatin1String("map");
        // readAll is excused when the name was passed to OpenRegularFile in this source; map gets
        // no such excuse.
        if (files.contains(m.captured(1)) && (map || !checked.contains(m.captured(1))))
            found.add(m.capturedStart(), map ? QStringLiteral("QFile::map") : QStringLiteral("QFile::readAll"));
    }
    static const QRegularExpression fileCopy(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*copy\s*\()"));
    for (auto it = fileCopy.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // Limited to QFile variables, because pictures and other Qt types have a copy() that
        // touches no file.
        if (files.contains(m.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QFile::copy"));
    }
    // A picture loading itself by a path, a picture, an icon or a picture
    // reader built on one.
    static const QRegularExpression memberCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(load|addFile|setFileName)\s*\()"));
    for (auto it = memberCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QString call = m.captured(2);
        // load and setFileName count by the variable's type alone, while addFile also needs an
        // argument that looks like a path, so an icon from a resource is not listed.
        if (call == QLatin1String("load") && images.contains(m.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QImage::load"));
        else if (call == QLatin1String("addFile") && icons.contains(m.captured(1)) && pathAt(m.capturedEnd() - 1))
            found.add(m.capturedStart(), QStringLiteral("QIcon::addFile"));
        else if (call == QLatin1String("setFileName") && readers.contains(m.captured(1)))
            found.add(m.capturedStart(), QStringLiteral("QImageReader::setFileName"));
    }
    // The optional word covers both "QImage(path)" and "QImage picture(path)". Pictures made from
    // a size have the same shape, as does a function returning a QImage, so the path test on the
    // first argument tells them apart.
    static const QRegularExpression built(QStringLiteral(R"(\b(QImage|QPixmap|QIcon|QMovie|QImageReader)\b(?:\s*[*&]?\s*\w+)?\s*[({])"));
    for (auto it = built.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (pathAt(m.capturedEnd() - 1))
            found.add(m.capturedStart(), m.captured(1) + QStringLiteral(" on a path"));
    }
    // QSettings reads (and writes back) a file by name, whichever way it is
    // made: on a path, by an organisation's and an application's names
    // (Qt's own "QtProject"), or with the program's names by default; and
    // setPath moves where every later one looks.
    static const QRegularExpression settings(
        QStringLiteral(R"(\bQSettings\b(?:\s*[*&]?\s*\w+)?\s*[({]|\bQSettings\s+\w+\s*;|\bQSettings::setPath\s*\()"));
    for (auto it = settings.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        found.add(m.capturedStart(), QStringLiteral("QSettings on a path"));
    }
    // Qt's files that open themselves by a name: a lock file (read to see
    // whose lock it is), a file saved whole, a temporary file made from a
    // name or a template beside a path.
    static const QRegularExpression named(
        QStringLiteral(R"(\b(QLockFile|QSaveFile|QTemporaryFile)\b(?:\s*[*&]?\s*\w+)?\s*[({]|\bstd::make_(?:unique|shared)\s*<\s*(QLockFile|QSaveFile|QTemporaryFile)\s*>\s*\()"));
    for (auto it = named.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // Group 1 holds the class when it is named directly, group 2 when it is made through
        // make_unique or make_shared; the other one is empty.
        const QString kind = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (pathAt(m.capturedEnd() - 1))
            found.add(m.capturedStart(), kind + QStringLiteral(" on a path"));
    }
    // open(2): reads unless its flags say, in sight, that it only writes.
    static const QRegularExpression posixOpen(QStringLiteral(R"((?:^|[^\w.>:])(::\s*)?(?:open|openat|open64)\s*\()"),
                                              QRegularExpression::MultilineOption);
    for (auto it = posixOpen.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString args = code.mid(open, ClosingParenthesis(code, open) - open);
        // With a leading "::" the call is taken as the system's. A bare open() needs a comma among
        // its arguments and must not follow a type name.
        if (m.captured(1).isEmpty() && (!args.contains(QLatin1Char(',')) || IsDeclaredName(code, m.capturedEnd() - 1)))
            continue; // a member's open(), not the system's
        // The finding is placed at the bracket, not at the start of the match, since the match may
        // begin with the line break before the call and would then give the previous line.
        if (!args.contains(QLatin1String("O_WRONLY")))
            found.add(m.capturedEnd() - 1, args.contains(QLatin1String("O_")) ? QStringLiteral("::open")
                                                                               : QStringLiteral("::open (flags not in sight)"));
    }
    struct Always {
        QRegularExpression re;
        const char* what;
    };
    // These need neither a known variable nor a path-like argument: the name of the call is
    // enough. std::ofstream is not matched, as it only writes by default.
    static const std::vector<Always> always = {
        {QRegularExpression(QStringLiteral(R"(\bstd::(?:i|)fstream\b|\bifstream\b)")), "std::ifstream"},
        {QRegularExpression(QStringLiteral(R"(\b(?:fopen|freopen|fdopen)\s*\()")), "fopen"},
        {QRegularExpression(QStringLiteral(R"(\bTIFFOpen\s*\()")), "TIFFOpen"},
        {QRegularExpression(QStringLiteral(R"(\b(?:mdb_open|unzOpen(?:64)?|unzOpen2(?:_64)?)\s*\()")), "a library's open by name"},
        {QRegularExpression(QStringLiteral(R"(\bQFile::copy\s*\()")), "QFile::copy"},
        {QRegularExpression(QStringLiteral(R"(\bmmap\s*\()")), "mmap"},
    };
    for (const Always& a : always)
        for (auto it = a.re.globalMatch(code); it.hasNext();)
            found.add(it.next().capturedStart(), QString::fromLatin1(a.what));
    return found.list();
}

// Runs the same checks on text in memory, with `header` as the only other place for declarations;
// headers of base classes are not looked up.
std::vector<sourcescan::Finding> ScanSourceText(const QString& file, const QString& source, const QString& header)
{
    return DirectOpensIn(sourcescan::MakeSourceFile(file, source, kBlank), sourcescan::BlankSource(header, kBlank));
}

sourcescan::Scan DirectOpenScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions,
                                const QStringList& skip)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = skip;
    scan.blank = kBlank;
    // The lambda captures nothing, so the returned scan does not depend on this function's
    // arguments staying alive. Nothing is scanned until the finder is called.
    scan.finder = [](const sourcescan::SourceFile& file) { return DirectOpensIn(file, DeclaredElsewhere(file)); };
    scan.exceptions = exceptions;
    return scan;
}

} // namespace testsupport
