/*
 * Runs a set of regular expressions over one blanked source text and reports the lines that write
 * a file by themselves. DirectWritesIn first gathers the names of the file, device, picture and
 * string variables from the code and its headers; then each pattern adds its label to a map from
 * line number to labels, and the map becomes the findings at the end. The two entry points differ
 * in where the header declarations come from: a lookup for the scanned file, or a text given in
 * memory. Offsets found in the blanked code are used in the text as written too, so both must line
 * up character for character.
 */
#include "support/WriteOpenScan.h"

#include "support/DirectOpenScan.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace testsupport {

namespace {

// Both entry points blank with this one value, so a text given in memory is judged just as a
// scanned file is. The patterns below count on it: a class named in a comment or a string must not
// look like a call.
constexpr sourcescan::Blank kBlank = sourcescan::Blank::CommentsAndLiterals;

// Looks for the mode's word anywhere in the argument text, so "QIODevice::WriteOnly |
// QIODevice::Text" counts, while a mode held in a variable does not.
bool WritingMode(const QString& args)
{
    static const QRegularExpression writes(QStringLiteral(R"(\b(?:WriteOnly|Append|ReadWrite)\b)"));
    return writes.match(args).hasMatch();
}

// The mode of a fopen call, from the line as written (the scan's code has
// its literals blanked): "w", "a" and any "+" write.
bool FopenWrites(const QString& text, qsizetype from)
{
    // \G ties the match to `from`, just behind the function's name, and [^;]*? keeps it within the
    // statement. The mode is the first literal that follows a comma: fopen(path, "rb") gives rb.
    // The backslash before the last quote keeps the raw string from ending there.
    static const QRegularExpression mode(QStringLiteral(R"(\G\s*\([^;]*?,\s*"([^"]*)\")"));
    const auto m = mode.match(text, from);
    if (!m.hasMatch())
        return true; // a mode that is not a literal may write
    const QString s = m.captured(1);
    // "rb" has none of the three and reads; "r+b" writes because of its plus.
    return s.contains(QLatin1Char('w')) || s.contains(QLatin1Char('a')) || s.contains(QLatin1Char('+'));
}

// The arguments of the call whose parenthesis opens at `open`, split at its
// own commas (not those of calls or braces inside it).
QStringList Arguments(const QString& code, qsizetype open)
{
    // With f(a, g(b, c), {d, e}) the commas inside g( and { are met at depth 1 and skipped, so the
    // result is three entries. The last one is added after the loop, so the list has at least one
    // entry even for a call without arguments.
    QStringList args;
    const qsizetype close = ClosingParenthesis(code, open);
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            depth = std::max(0, depth - 1);
        else if (c == QLatin1Char(',') && depth == 0) {
            args << code.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    args << code.mid(from, close - from).trimmed();
    return args;
}

} // namespace

std::vector<sourcescan::Finding> DirectWritesIn(const sourcescan::SourceFile& file, const QString& elsewhere)
{
    const QString& code = file.code;
    // Declarations are looked for in both texts, but calls only in `code`, so a write inside a
    // header is not reported against this file. The line break keeps the last line of one from
    // running into the first of the other.
    const QString declared = code + QLatin1Char('\n') + elsewhere;
    const QSet<QString> files = FileVariables(declared);
    const QSet<QString> devices = DeviceVariables(declared);
    const QSet<QString> images = PictureVariables(declared);
    const QSet<QString> imageWriters = VariablesOf(declared, QStringLiteral("QImageWriter"));
    const QSet<QString> strings = VariablesOf(declared, QStringLiteral("QString"));
    // Takes the same range from the blanked code and from the text as written, since a path given
    // as a literal can be read only in the latter. `open` is the offset of the bracket that starts
    // the arguments.
    const auto pathAt = [&](qsizetype open) {
        const auto [from, to] = FirstArgument(code, open);
        return IsPathArgument(code.mid(from, to - from), file.text.mid(from, to - from), strings);
    };
    const auto argumentsAt = [&](qsizetype open) { return code.mid(open, ClosingParenthesis(code, open) - open); };

    // Ordered by line, so the findings come out in the order of the source, and a line that
    // several patterns hit gives one finding with its labels joined.
    std::map<int, QStringList> whats;
    const auto add = [&](qsizetype offset, const char* what) { whats[file.LineAt(offset)] << QString::fromLatin1(what); };
    // The variable's name decides: x.open(QIODevice::WriteOnly) is a finding only if x is declared
    // as a file or a device. The arguments are read up to the first closing parenthesis.
    static const QRegularExpression openCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*open\s*\(([^)]*))"));
    for (auto it = openCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if ((files.contains(m.captured(1)) || devices.contains(m.captured(1))) && WritingMode(m.captured(2)))
            add(m.capturedStart(), "QFile::open for writing");
    }
    static const QRegularExpression temporaryOpen(QStringLiteral(R"(\bQFile\s*[({])"));
    for (auto it = temporaryOpen.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // Starts behind the parenthesis that closes QFile(...), so only an open called on that
        // very temporary counts, not one further down the line.
        static const QRegularExpression thenOpen(QStringLiteral(R"(\G\s*\.\s*open\s*\(([^)]*))"));
        const auto o = thenOpen.match(code, ClosingParenthesis(code, m.capturedEnd() - 1));
        if (o.hasMatch() && WritingMode(o.captured(1)))
            add(m.capturedStart(), "QFile::open for writing");
    }
    // open(2) with flags that write, or flags not in sight.
    static const QRegularExpression posixOpen(QStringLiteral(R"((?:^|[^\w.>:])(::\s*)?(?:open|openat|open64)\s*\()"),
                                              QRegularExpression::MultilineOption);
    // O_RDONLY is left out: flags that contain O_ but none of these are taken as reading and give
    // no finding.
    static const QRegularExpression writeFlags(QStringLiteral(R"(\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)"));
    for (auto it = posixOpen.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QString args = argumentsAt(m.capturedEnd() - 1);
        // The pattern already turns away x.open( and x->open( by the character before the name. A
        // bare open( may still be a member calling its own, so without the leading :: it needs a
        // comma, as in open(path, flags), to count.
        if (m.captured(1).isEmpty() && !args.contains(QLatin1Char(',')))
            continue; // a member's open(), not the system's
        if (writeFlags.match(args).hasMatch())
            add(m.capturedEnd() - 1, "::open for writing");
        else if (!args.contains(QLatin1String("O_")) && m.captured(1).size() > 0)
            add(m.capturedEnd() - 1, "::open (flags not in sight)");
    }
    // The platform's door opened for updating: it checks the file, but writes
    // in place, so a failure midway leaves a torn file. With a mode (or
    // flags) that writes, or one not in sight.
    static const QRegularExpression door(QStringLiteral(R"(\b(OpenRegularFile|OpenRegularDescriptor)\s*\()"));
    // Matched against the code before the name, its $ standing right at the name: "bool plat::" in
    // front makes it a declaration, "return plat::" leaves it a call.
    static const QRegularExpression declaration(QStringLiteral(R"(\b(?:bool|int)\s+(?:plat::)?$)"));
    for (auto it = door.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (declaration.match(code.left(m.capturedStart())).hasMatch())
            continue; // the door's own declaration
        const QStringList args = Arguments(code, m.capturedEnd() - 1);
        if (m.captured(1) == QLatin1String("OpenRegularFile")) {
            // The mode is the third argument, and a call that leaves it out is taken as reading.
            // OpenRegularFile(f, path, mode) shows neither a writing word nor ReadOnly, so it is
            // reported as not in sight.
            if (args.size() < 3)
                continue; // for reading
            if (WritingMode(args.at(2)))
                add(m.capturedStart(), "OpenRegularFile for writing");
            else if (!args.at(2).contains(QLatin1String("ReadOnly")))
                add(m.capturedStart(), "OpenRegularFile (mode not in sight)");
        } else if (args.size() >= 2) {
            if (writeFlags.match(args.at(1)).hasMatch())
                add(m.capturedStart(), "OpenRegularDescriptor for writing");
            else if (!args.at(1).contains(QLatin1String("O_")))
                add(m.capturedStart(), "OpenRegularDescriptor (flags not in sight)");
        }
    }
    static const QRegularExpression fopenCall(QStringLiteral(R"(\b(?:fopen|freopen|fdopen)\b)"));
    for (auto it = fopenCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // The offset comes from the blanked code but is used in the text as written, where the
        // mode can still be read.
        if (FopenWrites(file.text, m.capturedEnd()))
            add(m.capturedStart(), "fopen for writing");
    }
    static const QRegularExpression memberCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(copy|save|setFileName)\s*\()"));
    // Tells a save to a device from one to a path: picture.save(&buffer) has & right after the
    // parenthesis and is no finding, nor is save() with nothing in it. For a variable not known as
    // a picture the first argument itself must look like a path.
    static const QRegularExpression toDevice(QStringLiteral(R"(\G\s*(?:&|\)))"));
    for (auto it = memberCall.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QString var = m.captured(1), call = m.captured(2);
        if (call == QLatin1String("copy") && files.contains(var))
            add(m.capturedStart(), "QFile::copy");
        else if (call == QLatin1String("setFileName") && imageWriters.contains(var))
            add(m.capturedStart(), "QImageWriter on a path");
        else if (call == QLatin1String("save") && (images.contains(var) ? !toDevice.match(code, m.capturedEnd()).hasMatch()
                                                                         : pathAt(m.capturedEnd() - 1)))
            add(m.capturedStart(), "QImage::save");
    }
    // A picture saved as it is made: QImage(...).save(path), Render(...).save(path).
    static const QRegularExpression savedResult(QStringLiteral(R"(\)\s*(?:\.|->)\s*save\s*\()"));
    for (auto it = savedResult.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (pathAt(m.capturedEnd() - 1))
            add(m.capturedStart(), "QImage::save");
    }
    // Covers a named object, QPdfWriter pdf(path), as well as a temporary, with round or curly
    // brackets. The match ends on the bracket, so its end less one is where pathAt starts.
    static const QRegularExpression writersOnAPath(QStringLiteral(R"(\b(QImageWriter|QPdfWriter)\b(?:\s*[*&]?\s*\w+)?\s*[({])"));
    for (auto it = writersOnAPath.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (pathAt(m.capturedEnd() - 1))
            add(m.capturedStart(), m.captured(1) == QLatin1String("QPdfWriter") ? "QPdfWriter on a path" : "QImageWriter on a path");
    }
    // QSettings writes back a file by name however it is made (on a path,
    // by an organisation's name, with the program's names), and setPath
    // moves where every later one writes.
    static const QRegularExpression settings(
        QStringLiteral(R"(\bQSettings\b(?:\s*[*&]?\s*\w+)?\s*[({]|\bQSettings\s+\w+\s*;|\bQSettings::setPath\s*\()"));
    for (auto it = settings.globalMatch(code); it.hasNext();)
        add(it.next().capturedStart(), "QSettings on a path");
    // Qt's files that make themselves by a name: a lock file, a temporary
    // file from a template beside a path.
    static const QRegularExpression named(QStringLiteral(
        R"(\b(QLockFile|QTemporaryFile)\b(?:\s*[*&]?\s*\w+)?\s*[({]|\bstd::make_(?:unique|shared)\s*<\s*(QLockFile|QTemporaryFile)\s*>\s*\()"));
    for (auto it = named.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // The name is in the first group for a plain declaration and in the second for
        // std::make_unique or std::make_shared; the group that took no part is empty.
        const QString kind = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (pathAt(m.capturedEnd() - 1))
            add(m.capturedStart(), kind == QLatin1String("QLockFile") ? "QLockFile on a path" : "QTemporaryFile on a path");
    }
    // A pattern that is a finding wherever it matches, with no look at arguments or variable
    // kinds. So std::fstream counts however it is opened, and rename( counts as a member too;
    // std::ifstream does not match, for its i.
    struct Always {
        QRegularExpression re;
        const char* what;
    };
    static const std::vector<Always> always = {
        {QRegularExpression(QStringLiteral(R"(\b(?:std::)?o?fstream\b)")), "std::ofstream"},
        {QRegularExpression(QStringLiteral(R"(\bQSaveFile\b)")), "QSaveFile"},
        {QRegularExpression(QStringLiteral(R"(\bQFile::copy\s*\()")), "QFile::copy"},
        {QRegularExpression(QStringLiteral(R"(\b(?:rename|renameat2?)\s*\()")), "rename"},
        {QRegularExpression(QStringLiteral(R"(\bcreat\s*\()")), "creat"},
    };
    for (const Always& a : always)
        for (auto it = a.re.globalMatch(code); it.hasNext();)
            add(it.next().capturedStart(), a.what);

    std::vector<sourcescan::Finding> found;
    // The line numbers start at 1 and the lists at 0, hence line - 1. The entry is copied out of
    // the map, so dropping repeated labels leaves the map alone.
    for (auto [line, kinds] : whats) {
        // An include names a class, it writes nothing.
        if (file.codeLines.value(line - 1).trimmed().startsWith(QLatin1Char('#')))
            continue;
        kinds.removeDuplicates();
        found.push_back({file.rel, line, file.lines.value(line - 1).trimmed(), kinds.join(QStringLiteral(", "))});
    }
    return found;
}

std::vector<sourcescan::Finding> ScanSourceTextForWrites(const QString& file, const QString& source, const QString& header)
{
    // The header is blanked like the source, so a declaration in one of its comments makes no
    // variable known.
    return DirectWritesIn(sourcescan::MakeSourceFile(file, source, kBlank), sourcescan::BlankSource(header, kBlank));
}

sourcescan::Scan DirectWriteScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions,
                                 const QStringList& skip)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = skip;
    scan.blank = kBlank;
    // DeclaredElsewhere is called per file when the finder runs, not when the scan is set up.
    scan.finder = [](const sourcescan::SourceFile& file) { return DirectWritesIn(file, DeclaredElsewhere(file)); };
    scan.exceptions = exceptions;
    return scan;
}

} // namespace testsupport
