/*
 * Checks the arguments of a command line against a tool's table and words the refusal when one
 * does not fit. CheckToolOptions walks the arguments, looks up those starting with "--" and hands
 * their values to CheckOptionValue, which picks a number reader or a word check by the option's
 * kind. The number readers can also be called directly, as they deliver the value through out,
 * written only on success. Paths are checked separately against the file system. A failed check
 * returns false with a sentence in why, which ToolRefusalText joins to the usage.
 */
#include "platform/ToolArguments.h"

#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringList>

#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QString refusal(const QString& option, const QString& text, const QString& takes)
{
    // The multi-argument arg() fills all places in one pass, so a "%1" typed by the user inside
    // text is shown as it is and not replaced again.
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1 is given no number: it takes %2.").arg(option, takes);
    return QStringLiteral("%1 cannot be \"%2\": it takes %3.").arg(option, text, takes);
}

// The whole number of text, by the rule of the files.
bool readWhole(const QString& text, std::int64_t& v)
{
    const QString t = text.trimmed();
    // Digits and a sign only: the general reader would take "+ 5" or "0x10".
    const bool signed_ = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'));
    // A lone sign or an empty text has no digit and fails here: "+" has size 1, which is not above
    // 1. For "-12" the loop starts at index 1 and looks at '1' and '2'.
    bool digits = t.size() > (signed_ ? 1 : 0);
    for (qsizetype i = signed_ ? 1 : 0; i < t.size() && digits; ++i)
        digits = t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9');
    return digits && TextToInt64(t, v);
}

} // namespace

bool ToolArgumentInt(const QString& option, const QString& text, int lo, int hi, int& out, QString& why)
{
    std::int64_t v = 0;
    // The range is compared in 64 bits, before the narrowing to int below. With hi at 2147483647,
    // the text "3000000000" is therefore refused and cannot wrap into a value that looks valid.
    if (!readWhole(text, v) || v < lo || v > hi) {
        why = refusal(option, text, QStringLiteral("a whole number from %1 to %2").arg(lo).arg(hi));
        return false;
    }
    out = int(v);
    return true;
}

bool ToolArgumentCode(const QString& option, const QString& text, const QList<int>& codes, int& out, QString& why)
{
    std::int64_t v = 0;
    if (!readWhole(text, v) || !codes.contains(v)) {
        QStringList names;
        for (int c : codes)
            names << QString::number(c);
        // The last code is split off so that the list reads as a sentence: codes 1, 2 and 4 give
        // "one of 1, 2 or 4".
        const QString last = names.isEmpty() ? QString() : names.takeLast();
        why = refusal(option, text, QStringLiteral("one of %1 or %2").arg(names.join(QStringLiteral(", ")), last));
        return false;
    }
    out = int(v);
    return true;
}

bool ToolArgumentReal(const QString& option, const QString& text, const ToolRealBounds& b, double& out, QString& why)
{
    // A bound at the largest double of its sign counts as no bound for the wording. The comparison
    // further down still uses it.
    const double lowest = -std::numeric_limits<double>::max(), highest = std::numeric_limits<double>::max();
    QString takes = QStringLiteral("a number");
    const bool hasLo = b.lo > lowest, hasHi = b.hi < highest;
    const QString lo = FloatToText(b.lo), hi = FloatToText(b.hi);
    // Two inclusive bounds share one phrase, "from 0 to 10". Otherwise each side is worded on its
    // own: above 0 with 10 included gives "a number above 0 and of at most 10".
    if (hasLo && hasHi && b.loIncluded && b.hiIncluded)
        takes += QStringLiteral(" from %1 to %2").arg(lo, hi);
    else {
        if (hasLo)
            takes += b.loIncluded ? QStringLiteral(" of at least %1").arg(lo) : QStringLiteral(" above %1").arg(lo);
        if (hasLo && hasHi)
            takes += QStringLiteral(" and");
        if (hasHi)
            takes += b.hiIncluded ? QStringLiteral(" of at most %1").arg(hi) : QStringLiteral(" below %1").arg(hi);
    }
    takes += QStringLiteral(", written with '.' as the decimal point");
    double v = 0;
    // Infinity and NaN are refused even if the reader accepts them, so a caller gets a finite
    // number whatever its bounds are.
    const bool reads = TextToFloat(text, v) && std::isfinite(v);
    const bool within = reads && (b.loIncluded ? v >= b.lo : v > b.lo) && (b.hiIncluded ? v <= b.hi : v < b.hi);
    if (!within) {
        why = refusal(option, text, takes);
        return false;
    }
    out = v;
    return true;
}

namespace {

// Whether the value of a table's option reads by what the option takes.
bool CheckOptionValue(const ToolArg& a, const QString& value, QString& why)
{
    // A blank value passes before its kind is looked at, but only where the table says what empty
    // means; elsewhere it goes on to the kind's own check.
    if (value.trimmed().isEmpty() && !a.emptyMeans.isEmpty())
        return true;
    switch (a.kind) {
    case ToolArgKind::Whole: {
        int n = 0;
        // Only the verdict is wanted here, so the number read into n is dropped. The table holds
        // its bounds as doubles, which represent every int exactly, so int() gives back the bounds
        // set by WholeArg.
        if (a.choices.isEmpty())
            return ToolArgumentInt(a.name, value, int(a.lo), int(a.hi), n, why);
        QList<int> codes;
        for (const QString& c : a.choices)
            codes << c.toInt();
        return ToolArgumentCode(a.name, value, codes, n, why);
    }
    case ToolArgKind::Real: {
        double v = 0;
        return ToolArgumentReal(a.name, value, {a.lo, a.hi, a.loIncluded, a.hiIncluded}, v, why);
    }
    case ToolArgKind::Choice:
        // Words match without regard to case or surrounding blanks, so code that later reads the
        // accepted value must allow for both.
        for (const QString& c : a.choices)
            if (value.trimmed().compare(c, Qt::CaseInsensitive) == 0)
                return true;
        why = value.trimmed().isEmpty()
                  ? QStringLiteral("%1 is given no word: it takes one of %2.").arg(a.name, a.choices.join(QStringLiteral(", ")))
                  : QStringLiteral("%1 cannot be \"%2\": it takes one of %3.").arg(a.name, value, a.choices.join(QStringLiteral(", ")));
        return false;
    case ToolArgKind::Text:
        if (value.trimmed().isEmpty()) {
            why = QStringLiteral("%1 is given no text: it takes %2, e.g. %3.").arg(a.name, a.about, a.example);
            return false;
        }
        return true;
    default:
        // A file's or a folder's name is checked by the tool with the file.
        return true;
    }
}

} // namespace

bool CheckToolOptions(const QList<ToolForm>& forms, const QStringList& args, QString& why)
{
    // The search covers all forms and returns the first match. An option is thus accepted if one
    // form names it, and when two forms share a name, the earlier entry decides what the value may
    // be. The pointer refers into forms.
    const auto find = [&forms](const QString& name) -> const ToolArg* {
        for (const ToolForm& f : forms)
            for (const ToolArg& a : f.args)
                if (!a.positional() && a.name == name)
                    return &a;
        return nullptr;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& given = args[i];
        // Arguments without two dashes are passed over, "-h" among them. "--help" is looked up
        // like the others and refused unless the table names it, so ArgumentsAskForHelp has to be
        // asked first.
        if (!given.startsWith(QLatin1String("--")))
            continue;
        // The first '=' ends the name, so "--name=a=b" carries the value "a=b".
        const qsizetype eq = given.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? given : given.left(eq);
        const ToolArg* a = find(name);
        if (!a) {
            why = QStringLiteral("%1 is no option of this tool.").arg(name);
            return false;
        }
        if (a->kind == ToolArgKind::Flag) {
            // Even "--flag=" with nothing after the sign is refused, because the test is for the
            // '=' and not for a value.
            if (eq >= 0) {
                why = QStringLiteral("%1 takes no value (\"%2\" was given): it is a flag, %3.").arg(name, given.mid(eq + 1), a->about);
                return false;
            }
            continue;
        }
        QString value;
        if (eq >= 0) {
            value = given.mid(eq + 1);
        } else if (a->joined || i + 1 >= args.size()) {
            // A joined option must carry its value after '=', so the next argument is not taken
            // for it. An option that is not joined lacks a value only when it is the last
            // argument, and it may be written with '=' too.
            why = QStringLiteral("%1 is given no value: it is written %2.")
                      .arg(name, name + (a->joined ? QStringLiteral("=") : QStringLiteral(" ")) + a->value);
            return false;
        } else {
            // The next argument is taken whatever it starts with, so "--shift -5" works. Advancing
            // i keeps the value from being looked up as an option itself.
            value = args[++i];
        }
        if (!CheckOptionValue(*a, value, why))
            return false;
    }
    return true;
}

QString ToolRefusalText(const QString& tool, const QList<ToolForm>& forms, const QString& why)
{
    // The usage ends each form with a line break, so the closing hint starts on its own line. The
    // arg() applies to the hint alone and leaves any '%' in why untouched.
    return tool + QStringLiteral(": ") + why + QLatin1Char('\n') + ToolUsageText(tool, forms) +
           QStringLiteral("(%1 --help tells what each argument takes.)\n").arg(tool);
}

bool ToolInputFile(const QString& path, QString& why)
{
    if (path.isEmpty()) {
        why = QStringLiteral("No file was named where one is read.");
        return false;
    }
    if (!IsRegularFile(path, &why))
        return false;
    // Opened without waiting and checked as the readers check it: a file
    // that cannot be read or reads on without end is refused here.
    const int fd = OpenRegularDescriptor(path, O_RDONLY, &why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ToolOutputFile(const QString& path, QString& why)
{
    if (path.isEmpty()) {
        why = QStringLiteral("No file was named where one is written.");
        return false;
    }
    QString target;
    if (!CheckWritableTarget(path, &target, &why))
        return false;
    // The folder checked is that of the target reported by CheckWritableTarget, or of path when
    // none was reported. The message still names path as the user gave it. The folder is not
    // created here, unlike in ToolOutputFolder.
    const QFileInfo info(target.isEmpty() ? path : target);
    if (!info.absoluteDir().exists()) {
        why = QStringLiteral("Unable to write file \"%1\": its folder \"%2\" does not exist.")
                  .arg(path, QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    return true;
}

bool ToolOutputFolder(const QString& path, QString& why)
{
    if (path.isEmpty()) {
        why = QStringLiteral("No folder was named where files are written.");
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st{};
    if (::stat(name.constData(), &st) != 0) {
        // Only a missing name leads to making the folder, with its missing parents. Other failures
        // of stat, such as a parent that may not be searched, go straight to the message.
        if (errno == ENOENT && QDir().mkpath(path))
            return true;
        // An errno of 0 is worded as a missing entry, so that the message does not give success as
        // its reason.
        why = QStringLiteral("Unable to write into the folder \"%1\": %2.")
                  .arg(path, QString::fromLocal8Bit(std::strerror(errno == 0 ? ENOENT : errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = S_ISREG(st.st_mode) ? QStringLiteral("\"%1\" is a file, not a folder: the tool writes its files into a folder.").arg(path)
                                  : QStringLiteral("\"%1\" is not a folder (a device, a pipe or a socket): the tool writes its files into a folder.").arg(path);
        return false;
    }
    // A folder nobody may write into is kept as it is, whoever runs the tool.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // Root passes the access test even on a folder of mode 0555, which is why the mode bits are
    // looked at as well. Creating an entry needs both write and search permission, and AT_EACCESS
    // asks for the effective user instead of the real one.
    if (readOnly || ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        why = QStringLiteral("Unable to write into the folder \"%1\": it is read-only.").arg(path);
        return false;
    }
    return true;
}

} // namespace plat
