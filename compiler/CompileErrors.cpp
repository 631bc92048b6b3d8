/*
 * Turns compile error numbers into the text a user reads. FormatCompileError builds the report
 * line from a number, the data file's name and the section, takes the wording from
 * CompileErrorText, and adds position and row only when asked to. Neither function keeps state, so
 * calls may come in any order.
 */
#include "compiler/CompileErrors.h"

#include <QFileInfo>

// The wording is fixed. Limits such as 1000 key entries or 60 keyword characters are written into
// the sentences, so a limit that changes elsewhere needs its sentence changed here too.
QString CompileErrorText(int number)
{
    switch (number) {
    // The text holds a carriage return, as do numbers 17 and 21, so a caller that expects a single
    // line must allow for it.
    case 10: return QStringLiteral("Could not find default key file \r Corvane.Key");
    case 11: return QStringLiteral("Key file has more than 1000 entries.");
    case 12: return QStringLiteral("Could not find default design format file.");
    case 13: return QStringLiteral("Could not find SETUP: command within data file.");
    case 14: return QStringLiteral("The entity name for this block is missing or does not match one in the format file.");
    case 15: return QStringLiteral("Improper number entry or format.");
    case 16: return QStringLiteral("Bad command block type name.");
    case 17: return QStringLiteral("Missing description endmark \r or more than 20 lines of text.");
    case 18: return QStringLiteral("Keyword length exceeds 60 characters.");
    case 19: return QStringLiteral("Missing end of block (END-DATA:).");
    case 20: return QStringLiteral("Logarithmic data must be greater than 0.");
    case 21: return QStringLiteral("Missing description terminatoion character \r     or more than 20 lines of text.");
    case 22: return QStringLiteral("This Edit-Text has no data.");
    case 23: return QStringLiteral("The Percent data block is missing lithology keywords.");
    case 24: return QStringLiteral("Invalid or missing Percentage column data.");
    case 25: return QStringLiteral("Invalid or missing Symbol data.");
    case 26: return QStringLiteral("Invalid or missing Curve data.");
    case 27: return QStringLiteral("Invalid Lithology data.");
    case 28: return QStringLiteral("Invalid Histogram data.");
    case 29: return QStringLiteral("Invalid Fill Bar data.");
    case 30: return QStringLiteral("Invalid Text column depth data.");
    case 31: return QStringLiteral("Invalid or missing Curve names.");
    case 32: return QStringLiteral("Invalid number in the depth column.");
    case 33: return QStringLiteral("Invalid Histogram name.");
    case 34: return QStringLiteral("Invalid number in the well construction column.");
    case 35: return QStringLiteral("The Lithology Description column is too narrow.");
    case 36: return QStringLiteral("Unable to read the header picture from the format file.");
    case 37: return QStringLiteral("A logarithmic curve or histogram must have at least one full cycle.");
    case 38: return QStringLiteral("The Scale Bar tick increment is invalid.");
    case 39: return QStringLiteral("An invalid entity has been found in the log format file.");
    case 40: return QStringLiteral("The bitmap cannot be found.");
    case 41: return QStringLiteral("The SETUP command is missing.");
    case 42: return QStringLiteral("Invalid depth in SETUP command.");
    case 43: return QStringLiteral("Invalid elevation in SETUP command.");
    case 44: return QStringLiteral("Only bitmaps (.BMP) can be compiled.");
    case 45: return QStringLiteral("Multiple entity names must be enclosed in quotes.");
    case 46: return QStringLiteral("Unable to compile data.");
    case 47: return QStringLiteral("Unable to compile format.");
    case 48: return QStringLiteral("The Note-Text has no data.");
    // With an empty text FormatCompileError still gives a usable line: number 99 starts "Compile
    // Error# 99: Borehole=".
    default: return QString();
    }
}

QString FormatCompileError(int number, const QString& dataFile, const QString& section, bool withPosition, int line,
                           int column, int row)
{
    // The number goes in first and the three texts in one call, which replaces them in a single
    // pass. A section line that itself contains "%3" therefore stays as it is. completeBaseName()
    // drops the folder and the last suffix only: "logs/B-1.2.dat" gives "B-1.2".
    QString s = QStringLiteral("Compile Error# %1:%2 Borehole=%3 Section=%4")
                    .arg(number)
                    .arg(CompileErrorText(number), QFileInfo(dataFile).completeBaseName(), section);
    if (withPosition)
        s += QStringLiteral(" Line #=%1 Column=%2").arg(line).arg(column);
    if (withPosition && row > 0)
        s += QStringLiteral(" Row #=%1").arg(row);
    return s;
}
