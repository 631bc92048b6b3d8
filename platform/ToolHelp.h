#pragma once
// The arguments of a command-line tool, declared once by the tool itself:
// its --help lists them, form by form, in the fixed words below, so that a
// user (and a check over every tool) learns from the tool what each
// argument takes. The same words read back give the declaration again.
//
// The help of a tool:
//   usage: <tool> <argument> <argument> ...     the first form
//              <argument>    <what it takes>      one line per argument
//          <tool> <argument> ...                  the next form, and so on
//   [notes]
// An argument is written as on the command line: a positional one by its
// name (DATAFILE), an option with its value (--dpi N, --export-file=PATH,
// BATCH=FILE), a flag alone (--elevation); in [ ] when it may be left out.
// What it takes is one of
//   file read: <about>            a file the tool reads
//   file written: <about>         a file the tool writes or replaces
//   folder written: <about>       a folder the tool writes into
//   whole number from A to B, e.g. X
//   whole number, one of A, B, C, e.g. X
//   number from A to B, e.g. X    ("above A", "below B" for open bounds)
//   one of a, b, c: <about>       one of the words
//   flag: <about>
//   text: <about>
// followed by "; empty: <meaning>" when an empty value is one not given.

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

enum class ToolArgKind { FileRead, FileWritten, FolderWritten, Whole, Real, Choice, Flag, Text };

struct ToolArg {
    QString name;            // "--dpi", "BATCH" or the name of a positional argument
    QString value;           // the value's name ("N", "PATH"); empty for a flag or a positional argument
    ToolArgKind kind = ToolArgKind::Text;
    QString about;           // the kind of file, or what the argument is for
    bool optional = false;
    bool joined = false;     // "--name=VALUE" rather than "--name VALUE"
    double lo = 0, hi = 0;   // a number's bounds
    bool loIncluded = true, hiIncluded = true;
    QStringList choices;     // a choice's words, or the codes a whole number takes
    QString example;         // a value the tool takes
    QString emptyMeans;      // when not empty: an empty value is one not given, and means this

    bool positional() const { return value.isEmpty() && kind != ToolArgKind::Flag; }
    // The argument as the command line gives it, with `v` as its value.
    QStringList written(const QString& v) const;
};

struct ToolForm {
    QList<ToolArg> args; // in the order they are written
};

// The tool's help: the usage form by form, each argument with what it
// takes, and the notes after them.
QString ToolHelpText(const QString& tool, const QList<ToolForm>& forms, const QString& notes = QString());

// The usage lines alone: each form on a line, as the help begins.
QString ToolUsageText(const QString& tool, const QList<ToolForm>& forms);

// True when the arguments ask for the help (--help or -h).
bool ArgumentsAskForHelp(const QStringList& args);

// The forms a tool's help declares, read back; an argument line that does
// not read is named in `why` (the forms read so far are returned).
QList<ToolForm> ReadToolHelp(const QString& tool, const QString& help, QString* why = nullptr);

// Short declarations for the tools' tables.
ToolArg FileReadArg(const QString& name, const QString& about, bool optional = false);
ToolArg FileWrittenArg(const QString& name, const QString& about, bool optional = false);
ToolArg FolderWrittenArg(const QString& name, const QString& about, bool optional = false);
ToolArg WholeArg(const QString& name, int lo, int hi, int example, bool optional = true);
ToolArg CodeArg(const QString& name, const QList<int>& codes, int example, bool optional = true);
ToolArg RealArg(const QString& name, double lo, double hi, double example, bool optional = true,
                bool loIncluded = true, bool hiIncluded = true);
ToolArg ChoiceArg(const QString& name, const QStringList& words, const QString& about, bool optional = true);
ToolArg FlagArg(const QString& name, const QString& about);
ToolArg TextArg(const QString& name, const QString& about, const QString& example, bool optional = true);
// An option with a value: `name` is "--dpi" or "BATCH"; joined writes it
// "--name=VALUE".
ToolArg Option(ToolArg arg, const QString& value, bool joined = false);

} // namespace plat
