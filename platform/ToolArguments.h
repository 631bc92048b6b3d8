#pragma once
// The numbers given to the command-line tools. Every number option of every
// tool is read here, by the rule of the files: '.' as the decimal point, no
// group separators, an exponent allowed in a real number ("1E-5"), blanks
// around allowed; a whole number is an optional sign and digits. A number
// that does not read, or reads beyond the option's bounds, is refused with a
// sentence naming the option, what was given and what the option takes, for
// the tool to write to standard error before it ends with a non-zero exit.

#include "platform/ToolHelp.h"

#include <QList>
#include <QString>

#include <limits>

namespace plat {

// A whole number from lo to hi; false with `why` set otherwise (out is left
// alone).
bool ToolArgumentInt(const QString& option, const QString& text, int lo, int hi, int& out, QString& why);
// A whole number that is one of the codes (in the order given).
bool ToolArgumentCode(const QString& option, const QString& text, const QList<int>& codes, int& out, QString& why);

// What a real-number option takes: the bounds, each inclusive or not (a scale
// or a size "above 0").
struct ToolRealBounds {
    double lo = -std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::max();
    bool loIncluded = true;
    bool hiIncluded = true;
};
bool ToolArgumentReal(const QString& option, const QString& text, const ToolRealBounds& bounds, double& out,
                      QString& why);

// The options of a command line ("--name VALUE", "--name=VALUE", "--flag"),
// checked against the tool's own table before the tool reads any of them:
// an option the table does not name, an option without its value, a value
// given to a flag, an empty value where the table allows none, a word that
// is not one of an option's words, a number that does not read or lies
// beyond its bounds. The arguments without "--" are the tool's positional
// ones and are left to it. True when every option reads; otherwise false
// with `why` naming the option and what it takes.
bool CheckToolOptions(const QList<ToolForm>& forms, const QStringList& args, QString& why);

// What a tool writes to standard error when it refuses an argument: the
// refusal, then the tool's usage from its table.
QString ToolRefusalText(const QString& tool, const QList<ToolForm>& forms, const QString& why);

// The files and folders named on a tool's command line, checked by the
// door's rules before the tool opens anything: a refusal names the file, and
// the tool ends with a status that is not 0 before it has written anything.
//
// A file the tool reads: there, a regular file (or a link to one) that the
// user may read and that ends where its size says; no pipe, device, folder
// or file of the system is ever opened to be read.
bool ToolInputFile(const QString& path, QString& why);
// A file the tool writes: none there yet, or a regular file the user may
// write (a read-only file is kept); no folder, pipe or device. Its folder
// must be there.
bool ToolOutputFile(const QString& path, QString& why);
// A folder the tool writes into: made when it is not there yet; a folder the
// user may write into, never a file, a pipe or a device of that name.
bool ToolOutputFolder(const QString& path, QString& why);

} // namespace plat
