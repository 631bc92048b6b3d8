/*
 * Turns a tool's argument table into help text and reads such text back into a table.
 * ToolUsageText writes one line per form, and ToolHelpText puts the argument lines under it, built
 * from Column and Takes. ReadToolHelp goes the other way: it splits the column again and leaves
 * the description to ReadTakes. Both directions share the indents and the fixed phrases, so a
 * change of wording on one side needs the same change on the other. The small builders at the end
 * fill the ToolArg entries of which a table is made.
 */
#include "platform/ToolHelp.h"

#include "platform/Numeric.h"

#include <QRegularExpression>

#include <limits>

namespace plat {

namespace {

// Width of the argument column including the two blanks that end it; ToolHelpText therefore pads
// to 28.
constexpr int kColumn = 30;
const QString kUsage = QStringLiteral("usage: ");
// Seven blanks, as wide as "usage: ", so that the later forms line up under the first.
const QString kFormIndent = QStringLiteral("       ");
// Longer than the form indent, which lets ReadToolHelp tell an argument line from a usage line by
// its start.
const QString kArgIndent = QStringLiteral("           ");
const QLatin1String kExample(", e.g. ");
const QLatin1String kEmpty("; empty: ");

// A bound as the help writes it: "max" for the largest number there is.
QString Bound(double v)
{
    // Infinity is written as "max" too, and ReadBound turns that word into the largest finite
    // double.
    if (v >= std::numeric_limits<double>::max())
        return QStringLiteral("max");
    if (v <= -std::numeric_limits<double>::max())
        return QStringLiteral("-max");
    return FloatToText(v);
}

bool ReadBound(const QString& t, double& v)
{
    // The words are handled before the number reader, so the extremes come back exactly, without
    // passing through decimal digits.
    if (t == QLatin1String("max") || t == QLatin1String("-max")) {
        v = t.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return true;
    }
    return TextToFloat(t, v);
}

QString Column(const ToolArg& a)
{
    // A joined optional argument comes out as "[--size=N]", one that is not joined as "[--size
    // N]", and one without a value as its bare name. ReadToolHelp undoes these same shapes.
    QString c = a.name;
    if (!a.value.isEmpty())
        c += (a.joined ? QLatin1Char('=') : QLatin1Char(' ')) + a.value;
    return a.optional ? QLatin1Char('[') + c + QLatin1Char(']') : c;
}

QString Takes(const ToolArg& a)
{
    QString t;
    // The order of the parts matters to ReadTakes: description, then example, then the meaning of
    // empty. Codes 1, 2 and 4 with example 2 give "whole number, one of 1, 2, 4, e.g. 2". Whole
    // and Real do not write about, so it is not recovered from the help.
    switch (a.kind) {
    case ToolArgKind::FileRead: t = QStringLiteral("file read: ") + a.about; break;
    case ToolArgKind::FileWritten: t = QStringLiteral("file written: ") + a.about; break;
    case ToolArgKind::FolderWritten: t = QStringLiteral("folder written: ") + a.about; break;
    case ToolArgKind::Whole:
        t = a.choices.isEmpty() ? QStringLiteral("whole number from %1 to %2").arg(Bound(a.lo), Bound(a.hi))
                                : QStringLiteral("whole number, one of ") + a.choices.join(QStringLiteral(", "));
        t += kExample + a.example;
        break;
    case ToolArgKind::Real:
        t = QStringLiteral("number ") + (a.loIncluded ? QStringLiteral("from ") : QStringLiteral("above ")) +
            Bound(a.lo) + (a.hiIncluded ? QStringLiteral(" to ") : QStringLiteral(" below ")) + Bound(a.hi) +
            kExample + a.example;
        break;
    case ToolArgKind::Choice: t = QStringLiteral("one of ") + a.choices.join(QStringLiteral(", ")) + QStringLiteral(": ") + a.about; break;
    case ToolArgKind::Flag: t = QStringLiteral("flag: ") + a.about; break;
    case ToolArgKind::Text: t = QStringLiteral("text: ") + a.about + kExample + a.example; break;
    }
    if (!a.emptyMeans.isEmpty())
        t += kEmpty + a.emptyMeans;
    return t;
}

// What an argument takes, read from its words; false when they do not read.
bool ReadTakes(QString t, ToolArg& a)
{
    // The parts are cut from the end backwards. The meaning of empty stands last, and left in
    // place it would become part of the example or the description.
    if (const qsizetype e = t.indexOf(kEmpty); e >= 0) {
        a.emptyMeans = t.mid(e + kEmpty.size());
        t.truncate(e);
    }
    const auto takeExample = [&]() {
        // The last mark is the one Takes added, so a description may hold ", e.g. " itself: "a
        // name, e.g. x, e.g. y" keeps "a name, e.g. x" and gives the example "y".
        const qsizetype e = t.lastIndexOf(kExample);
        if (e < 0)
            return false;
        a.example = t.mid(e + kExample.size());
        t.truncate(e);
        return true;
    };
    const auto after = [&](const QString& head, ToolArgKind kind) {
        // A head that does not match leaves the argument unchanged, so the heads can be tried one
        // after another.
        if (!t.startsWith(head))
            return false;
        a.kind = kind;
        a.about = t.mid(head.size());
        return true;
    };
    if (after(QStringLiteral("file read: "), ToolArgKind::FileRead) ||
        after(QStringLiteral("file written: "), ToolArgKind::FileWritten) ||
        after(QStringLiteral("folder written: "), ToolArgKind::FolderWritten) ||
        after(QStringLiteral("flag: "), ToolArgKind::Flag))
        return true;
    // The example has to be cut first, since after() copies all that is left of t into about.
    if (t.startsWith(QLatin1String("text: ")))
        return takeExample() && after(QStringLiteral("text: "), ToolArgKind::Text);
    if (t.startsWith(QLatin1String("one of "))) {
        // The first ": " ends the list, so a word may contain neither that nor ", ". In "one of a,
        // b: the mode" the colon is at 11, and the 4 characters from 7 on are "a, b".
        const qsizetype colon = t.indexOf(QLatin1String(": "));
        if (colon < 0)
            return false;
        a.kind = ToolArgKind::Choice;
        a.choices = t.mid(7, colon - 7).split(QStringLiteral(", "));
        a.about = t.mid(colon + 2);
        return true;
    }
    // Only the number kinds remain, and Takes writes an example for each of them, so a line
    // without one does not read.
    if (!takeExample())
        return false;
    if (t.startsWith(QLatin1String("whole number, one of "))) {
        a.kind = ToolArgKind::Whole;
        a.choices = t.mid(21).split(QStringLiteral(", "));
        return true;
    }
    // The patterns are anchored at both ends, so extra words make the line fail instead of being
    // dropped. Being static, they are built once.
    static const QRegularExpression whole(QStringLiteral("^whole number from (\\S+) to (\\S+)$"));
    static const QRegularExpression real(QStringLiteral("^number (from|above) (\\S+) (to|below) (\\S+)$"));
    if (const auto m = whole.match(t); m.hasMatch()) {
        a.kind = ToolArgKind::Whole;
        return ReadBound(m.captured(1), a.lo) && ReadBound(m.captured(2), a.hi);
    }
    if (const auto m = real.match(t); m.hasMatch()) {
        a.kind = ToolArgKind::Real;
        // The words carry the inclusiveness: "number above 0 to max" excludes the lower bound and
        // includes the upper.
        a.loIncluded = m.captured(1) == QLatin1String("from");
        a.hiIncluded = m.captured(3) == QLatin1String("to");
        return ReadBound(m.captured(2), a.lo) && ReadBound(m.captured(4), a.hi);
    }
    return false;
}

} // namespace

QStringList ToolArg::written(const QString& v) const
{
    // A flag gives its name alone and ignores v. An argument with no value name is positional and
    // gives only v. The rest give one argument, "name=v", or two, the shapes CheckToolOptions
    // accepts.
    if (kind == ToolArgKind::Flag)
        return {name};
    if (value.isEmpty())
        return {v};
    if (joined)
        return {name + QLatin1Char('=') + v};
    return {name, v};
}

QString ToolHelpText(const QString& tool, const QList<ToolForm>& forms, const QString& notes)
{
    QString s;
    // Line n of the usage belongs to form n, because ToolUsageText ends each form with one line
    // break. A line break inside a name would shift the pairing.
    const QStringList usage = ToolUsageText(tool, forms).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < forms.size(); ++n) {
        const ToolForm& f = forms[n];
        s += usage.value(n) + QLatin1Char('\n');
        // leftJustified does not cut a longer column, and the two blanks are added after it. The
        // gap that ReadToolHelp looks for is there even when the column is wider than 28.
        for (const ToolArg& a : f.args)
            s += kArgIndent + Column(a).leftJustified(kColumn - 2) + QStringLiteral("  ") + Takes(a) + QLatin1Char('\n');
    }
    // A blank line sets the notes apart, and a line break is added only if they lack one at their
    // end.
    if (!notes.isEmpty())
        s += QLatin1Char('\n') + notes + (notes.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
    return s;
}

QString ToolUsageText(const QString& tool, const QList<ToolForm>& forms)
{
    QString s;
    for (const ToolForm& f : forms) {
        QStringList line{tool};
        for (const ToolArg& a : f.args)
            line << Column(a);
        // s is empty only before the first form, so that one gets "usage: " and the others the
        // indent. No forms give an empty text.
        s += (s.isEmpty() ? kUsage : kFormIndent) + line.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return s;
}

bool ArgumentsAskForHelp(const QStringList& args)
{
    // Only a whole argument counts, wherever it stands, even as another option's value; "--help=x"
    // does not ask for help.
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

QList<ToolForm> ReadToolHelp(const QString& tool, const QString& help, QString* why)
{
    QList<ToolForm> forms;
    // On a line that does not read, the forms gathered so far are returned and why is set. On
    // success why is left alone, so a caller should pass it empty to tell the two apart.
    const QString formHead = kFormIndent + tool, firstHead = kUsage + tool;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // Argument lines count only once a form has begun. Notes are skipped because they match
        // neither branch, so a line of notes must not start with this indent.
        if (line.startsWith(kArgIndent) && !forms.isEmpty()) {
            const QString body = line.mid(kArgIndent.size());
            // The first double blank ends the column. A gap of 0 means the line is indented
            // further than an argument line, and -1 that nothing follows the name.
            const qsizetype gap = body.indexOf(QLatin1String("  "));
            if (gap <= 0) {
                if (why)
                    *why = QStringLiteral("the line \"%1\" names no argument").arg(line);
                return forms;
            }
            QString column = body.left(gap);
            ToolArg a;
            if (column.startsWith(QLatin1Char('[')) && column.endsWith(QLatin1Char(']'))) {
                a.optional = true;
                column = column.mid(1, column.size() - 2);
            }
            const qsizetype eq = column.indexOf(QLatin1Char('='));
            const qsizetype blank = column.indexOf(QLatin1Char(' '));
            // Whichever sign comes first separates name and value. In "--range LO=HI" the blank at
            // 7 precedes the '=' at 10, so the option is not joined and its value is "LO=HI".
            if (eq > 0 && (blank < 0 || eq < blank)) {
                a.joined = true;
                a.name = column.left(eq);
                a.value = column.mid(eq + 1);
            } else if (blank > 0) {
                a.name = column.left(blank);
                a.value = column.mid(blank + 1);
            } else {
                a.name = column;
            }
            if (!ReadTakes(body.mid(gap).trimmed(), a)) {
                if (why)
                    *why = QStringLiteral("the line \"%1\" does not say what the argument takes").arg(line);
                return forms;
            }
            // The argument goes to the form begun last, which is how ToolHelpText lays the lines
            // out.
            forms.back().args << a;
        } else if (line == formHead || line.startsWith(formHead + QLatin1Char(' ')) || line == firstHead ||
                   line.startsWith(firstHead + QLatin1Char(' '))) {
            // The heads match only at the line's end or before a blank, so a longer tool name that
            // begins with this one starts no form.
            forms << ToolForm{};
        }
    }
    return forms;
}

ToolArg FileReadArg(const QString& name, const QString& about, bool optional)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::FileRead;
    a.about = about;
    a.optional = optional;
    return a;
}

ToolArg FileWrittenArg(const QString& name, const QString& about, bool optional)
{
    ToolArg a = FileReadArg(name, about, optional);
    a.kind = ToolArgKind::FileWritten;
    return a;
}

ToolArg FolderWrittenArg(const QString& name, const QString& about, bool optional)
{
    ToolArg a = FileReadArg(name, about, optional);
    a.kind = ToolArgKind::FolderWritten;
    return a;
}

ToolArg WholeArg(const QString& name, int lo, int hi, int example, bool optional)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::Whole;
    a.lo = lo;
    a.hi = hi;
    a.example = QString::number(example);
    a.optional = optional;
    return a;
}

ToolArg CodeArg(const QString& name, const QList<int>& codes, int example, bool optional)
{
    // The bounds of 0 are not consulted while there are choices: Takes and CheckOptionValue both
    // look at the choices first. With no codes the entry becomes a whole number from 0 to 0.
    ToolArg a = WholeArg(name, 0, 0, example, optional);
    for (int c : codes)
        a.choices << QString::number(c);
    return a;
}

ToolArg RealArg(const QString& name, double lo, double hi, double example, bool optional, bool loIncluded,
                bool hiIncluded)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::Real;
    a.lo = lo;
    a.hi = hi;
    a.loIncluded = loIncluded;
    a.hiIncluded = hiIncluded;
    // The example is kept as text made by FloatToText, the same function that writes the bounds in
    // the help.
    a.example = FloatToText(example);
    a.optional = optional;
    return a;
}

ToolArg ChoiceArg(const QString& name, const QStringList& words, const QString& about, bool optional)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::Choice;
    a.choices = words;
    a.about = about;
    a.optional = optional;
    return a;
}

ToolArg FlagArg(const QString& name, const QString& about)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::Flag;
    a.about = about;
    // A flag is optional by nature: leaving it out is its other state.
    a.optional = true;
    return a;
}

ToolArg TextArg(const QString& name, const QString& about, const QString& example, bool optional)
{
    ToolArg a;
    a.name = name;
    a.kind = ToolArgKind::Text;
    a.about = about;
    a.example = example;
    a.optional = optional;
    return a;
}

ToolArg Option(ToolArg arg, const QString& value, bool joined)
{
    // Naming a value is what turns an entry into an option in written(), which treats an empty
    // value as positional. The argument is taken by value, so the caller's entry stays unchanged.
    arg.value = value;
    arg.joined = joined;
    return arg;
}

} // namespace plat
