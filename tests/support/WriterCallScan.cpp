/*
 * Tells which function each use of a writing entry lies in, without parsing C++. DeclaredEntries
 * takes the names from a header's unindented lines, WriterCallScan turns them into one pattern and
 * looks for it in each file, and EnclosingFunction follows the braces from the start of the file
 * to each hit to name the function around it. CallingFunctions then boils the findings down to a
 * sorted list. The brace counting holds only on text whose comments and literals are blanked,
 * since a brace in a string would shift it.
 */
#include "support/WriterCallScan.h"

#include <QRegularExpression>

#include <algorithm>

namespace testsupport {

namespace {

enum class Block { Namespace, Class, Function, Other };

// One block still open at the offset; `name` is filled for classes and functions and empty for the
// other kinds.
struct Open {
    Block kind;
    QString name;
};

// What a block opened by `head` (the code since the last ';', '{' or '}')
// is, given whether a function is already open around it.
Open Classify(const QString& head, bool inFunction)
{
    // The order of the tests matters: a class is looked for before a function, and its pattern
    // allows no parenthesis before the keyword, so f(struct X x) stays a function. Inside a
    // function every block is Other, so if (...) is not taken for a function named if.
    static const QRegularExpression ns(QStringLiteral("\\bnamespace\\b|\\bextern\\s*$"));
    static const QRegularExpression type(QStringLiteral("^[^(]*\\b(?:class|struct|union|enum)\\s+(?:class\\s+)?(\\w+)"));
    static const QRegularExpression function(QStringLiteral("((?:~?\\w+\\s*::\\s*)*~?\\w+)\\s*\\("));
    if (inFunction)
        return {Block::Other, {}};
    if (ns.match(head).hasMatch())
        return {Block::Namespace, {}};
    if (const auto m = type.match(head); m.hasMatch())
        return {Block::Class, m.captured(1)};
    if (const auto m = function.match(head); m.hasMatch()) {
        // The first name before a parenthesis is taken, so in Foo::Foo(int a) : m_a(a) it is the
        // constructor, not the member it sets. Spaces are removed so that "Foo :: bar" and
        // "Foo::bar" give one name.
        QString name = m.captured(1);
        name.remove(QRegularExpression(QStringLiteral("\\s+")));
        return {Block::Function, name};
    }
    return {Block::Other, {}};
}

} // namespace

QStringList DeclaredEntries(const QString& header)
{
    const QString code = sourcescan::BlankSource(header, sourcescan::Blank::CommentsAndLiterals);
    static const QRegularExpression cls(QStringLiteral("^class\\s+(\\w+)"));
    static const QRegularExpression function(QStringLiteral("^(?:[\\w:<>]+[\\s*&]+)+(\\w+)\\s*\\("));
    QStringList entries;
    int depth = 0; // braces other than a namespace's
    for (const QString& line : code.split(QLatin1Char('\n'))) {
        // Members are left out by their indentation and by the open brace of their class. The
        // namespace's own opening line is not counted below, so what it holds stays at depth 0.
        if (depth == 0 && !line.isEmpty() && !line.front().isSpace()) {
            auto m = cls.match(line);
            if (!m.hasMatch())
                m = function.match(line);
            if (m.hasMatch() && !entries.contains(m.captured(1)))
                entries << m.captured(1);
        }
        const bool isNamespace = line.contains(QRegularExpression(QStringLiteral("^\\s*namespace\\b")));
        if (!isNamespace)
            depth += int(line.count(QLatin1Char('{'))) - int(line.count(QLatin1Char('}')));
    }
    return entries;
}

QString EnclosingFunction(const QString& code, qsizetype offset)
{
    std::vector<Open> stack;
    qsizetype headStart = 0;
    // headStart follows the last ';', '{' or '}', so at an opening brace the text since then is
    // the head that Classify judges.
    for (qsizetype i = 0; i < offset && i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('{')) {
            const bool inFunction = std::any_of(stack.begin(), stack.end(),
                                                [](const Open& o) { return o.kind == Block::Function; });
            stack.push_back(Classify(code.mid(headStart, i - headStart).simplified(), inFunction));
            headStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            // A closing brace without an opening one is passed over, so the stack is not popped
            // while empty.
            if (!stack.empty())
                stack.pop_back();
            headStart = i + 1;
        } else if (c == QLatin1Char(';')) {
            headStart = i + 1;
        } else if (c == QLatin1Char('#') && (i == 0 || code[i - 1] == QLatin1Char('\n'))) {
            // A preprocessor line is no part of the head of a block.
            const qsizetype end = code.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                break;
            i = end;
            headStart = end + 1;
        }
    }
    QString scope;
    for (const Open& o : stack) {
        if (o.kind == Block::Class)
            scope += o.name + QStringLiteral("::");
        // The stack runs from the outside in, so the outermost function wins and a lambda or a
        // local class inside it does not. f defined within class A gives "A::f"; a name already
        // written as A::f is returned as it stands.
        if (o.kind == Block::Function)
            return o.name.contains(QStringLiteral("::")) ? o.name : scope + o.name;
    }
    // In a class but in no function, "A::" becomes "A"; an empty scope stays empty.
    scope.chop(2);
    return scope;
}

sourcescan::Scan WriterCallScan(const QStringList& folders, const QStringList& entries, const QStringList& skip)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = skip;
    scan.blank = sourcescan::Blank::CommentsAndLiterals;
    // Without entries the pattern is (?!), which matches nothing; an empty alternation would match
    // at every word boundary.
    const QRegularExpression call(QStringLiteral("(\\w+\\s*::\\s*)?\\b(%1)\\b")
                                      .arg(entries.isEmpty() ? QStringLiteral("(?!)") : entries.join(QLatin1Char('|'))));
    // The pattern is captured by value because the finder is called after this function has
    // returned.
    scan.finder = [call](const sourcescan::SourceFile& file) {
        std::vector<sourcescan::Finding> found;
        for (auto it = call.globalMatch(file.code); it.hasNext();) {
            const auto m = it.next();
            // Another namespace's function of the same name is not the writer.
            if (m.hasCaptured(1) && !m.captured(1).startsWith(QStringLiteral("plat")))
                continue;
            // Taken from the name, not from its qualifier, which may stand on the line before.
            const int line = file.LineAt(m.capturedStart(2));
            QString function = EnclosingFunction(file.code, m.capturedStart(2));
            if (function.isEmpty())
                function = QStringLiteral("(outside any function)");
            found.push_back({file.rel, line, file.lines.value(line - 1).trimmed(), file.rel + QStringLiteral(": ") + function});
        }
        return found;
    };
    return scan;
}

QStringList CallingFunctions(const std::vector<sourcescan::Finding>& found)
{
    QStringList functions;
    for (const sourcescan::Finding& f : found)
        functions << f.what;
    functions.sort();
    functions.removeDuplicates();
    return functions;
}

} // namespace testsupport
