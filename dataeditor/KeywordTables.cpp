/*
 * Converts keyword records between keyword files and the 2002 and 2004 tables, line by line and as
 * plain text. A file is read whole and checked for at least one keyword record before anything is
 * written, so a wrong source leaves the destination untouched. Each line then passes through
 * keepingKeyword, which shields the keyword while a converter rearranges the fields behind it.
 * Failures to read, write or recognise a file are thrown as std::runtime_error, so the bool
 * results are true whenever a function returns.
 */
#include "dataeditor/KeywordTables.h"

#include "compiler/KeyList.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace {

// The lines of a keyword table or keyword file, read as the compiler's
// keyword list reads a keyword file (TKeyList): one reader for the tables
// and their edition.
QStringList readLines(const QString& file)
{
    QStringList lines;
    QString why;
    if (!plat::ReadTextLines(file, lines, plat::kTableRead, &why))
        throw std::runtime_error((QStringLiteral("Unable to read [") + file + QStringLiteral("] - ") + why).toStdString());
    return lines;
}

void writeLines(const QString& file, const QStringList& lines)
{
    QString why;
    if (!plat::WriteTextLines(file, lines, &why))
        throw std::runtime_error((QStringLiteral("Unable to write [") + file + QStringLiteral("] - ") + why).toStdString());
}

// A line's keyword (before its first TAB) is taken as it is: the
// conversions below change only the fields after it (a keyword may hold
// '/', ',' or '.'). The fields are converted behind a stand-in keyword.
template <typename Convert>
QString keepingKeyword(const QString& line, Convert convert)
{
    // For "Clay/silt", a TAB and "12/0", the converter sees "k", the TAB and "12/0"; mid(1) then
    // drops the "k" and the real keyword goes back in front. This relies on each converter leaving
    // the first character in place. An empty result means that the converter refused the line, and
    // it stays empty.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return convert(line);
    const QString fields = convert(QLatin1Char('k') + line.mid(tab));
    return fields.isEmpty() ? QString() : line.left(tab) + fields.mid(1);
}

// Declared ahead because the public functions below use them before their definitions, which stand
// in the same unnamed namespace further down.
QString keyLineToQW2002(const QString& keyLine);
QString qw2002ToKeyLine(const QString& tableLine);
QString keyLineToQW2004(const QString& keyLine);
QString qw2004ToKeyLine(const QString& tableLine);

// A table's lines as keyword-file lines ("<KEY99>" first), each keyword by
// the keyword files' rule.
QStringList keyFileLines(const QStringList& table, QString (*convert)(const QString&), QStringList& changed)
{
    QStringList out{QStringLiteral("<KEY99>")};
    for (const QString& l : table) {
        const QString line = convert(l);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The converted line is split at its first TAB so that KeywordFileLine gets the keyword
        // apart from its fields; a line without a TAB is kept as converted.
        out << (tab < 0 ? line : KeywordFileLine(line.left(tab), line.mid(tab + 1), changed));
    }
    return out;
}

} // namespace

QString KeyLineToQW2002Line(const QString& keyLine) { return keepingKeyword(keyLine, keyLineToQW2002); }
QString QW2002LineToKeyLine(const QString& tableLine) { return keepingKeyword(tableLine, qw2002ToKeyLine); }
QString KeyLineToQW2004Line(const QString& keyLine) { return keepingKeyword(keyLine, keyLineToQW2004); }
QString QW2004LineToKeyLine(const QString& tableLine) { return keepingKeyword(tableLine, qw2004ToKeyLine); }

namespace {

// The first three slashes stay and later ones become TABs; commas are dropped. Fields
// "12/0/1/2/3/Y" become "12/0/1/2", TAB, "3", TAB, "Y".
QString keyLineToQW2002(const QString& keyLine)
{
    QString out;
    int slashes = 0;
    for (const QChar c : keyLine) {
        if (c == QLatin1Char(','))
            continue;
        if (c == QLatin1Char('/'))
            out += ++slashes <= 3 ? QChar(QLatin1Char('/')) : QChar(QLatin1Char('\t'));
        else
            out += c;
    }
    return out;
}

// The first TAB, behind the keyword, stays; the second and third become slashes, and the fourth
// ends the line. "12/0/1/2", TAB, "3", TAB, "Y", TAB, "4" behind the keyword thus gives
// "12/0/1/2/3/Y".
QString qw2002ToKeyLine(const QString& tableLine)
{
    QString out;
    int tabs = 0;
    for (const QChar c : tableLine) {
        if (c == QLatin1Char(','))
            continue;
        if (c == QLatin1Char('\t')) {
            ++tabs;
            if (tabs == 4)
                break;
            out += tabs == 1 ? QChar(QLatin1Char('\t')) : QChar(QLatin1Char('/'));
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at TABs and slashes alike and writes the fields in the table's order, with the user's
// decimal separator. With a decimal comma, "12/0/1/2/3/Y/4/2.5" behind the keyword becomes
// "12/0/1/2/4", TAB, "3", TAB, "2,5". Field 6, the "Y", is left out; the import puts a "Y" back in
// its place.
QString keyLineToQW2004(const QString& keyLine)
{
    const QChar dec = plat::UserLocale::current().decimalSeparator;
    QStringList f;
    QString cur;
    for (const QChar c : keyLine) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('/')) {
            f << cur;
            cur.clear();
        } else {
            cur += c == QLatin1Char('.') ? dec : c;
        }
    }
    f << cur;
    // f[8] is the highest index used below, so a shorter line gives an empty text.
    if (f.size() < 9)
        return QString();
    return f[0] + QLatin1Char('\t') + QStringList{f[1], f[2], f[3], f[4], f[7]}.join(QLatin1Char('/')) + QLatin1Char('\t') +
           f[5] + QLatin1Char('\t') + f[8];
}

// Counts the separators passed so far to know which field a character belongs to. The width
// (counter 5) and the density (counter 7) are collected apart because they go behind the "/Y".
// "12/0/1/2/4", TAB, "3", TAB, "2,5", TAB, "7" gives "12/0/1/2/3/Y/4/2.5" under a decimal comma;
// each collected part brings its own leading slash.
QString qw2004ToKeyLine(const QString& tableLine)
{
    const plat::UserLocale& loc = plat::UserLocale::current();
    const QChar dec = loc.decimalSeparator;
    const QChar thousands = loc.thousandsSeparator;
    QString result, penWidth, density;
    int counter = 0;
    for (const QChar c : tableLine) {
        // A decimal comma is a decimal: only separators that are not the
        // user's decimal separator are dropped.
        if (c != dec && (c == QLatin1Char(',') || c == thousands))
            continue;
        // Comes after the thousands separators are dropped: with a decimal comma and a thousands
        // point, "1.234,5" becomes "1234.5". In the other order the new decimal point would be
        // taken for a thousands separator.
        const QChar ch = c == dec ? QChar(QLatin1Char('.')) : c;
        const bool sep = ch == QLatin1Char('\t') || ch == QLatin1Char('/');
        if (sep)
            ++counter;
        if (counter > 8)
            break;
        if (counter <= 4)
            result += ch;
        else if (counter == 5)
            penWidth += ch;
        else if (counter == 6)
            result += ch == QLatin1Char('\t') ? QChar(QLatin1Char('/')) : ch;
        else if (counter == 7)
            density += ch == QLatin1Char('\t') ? QChar(QLatin1Char('/')) : ch;
        // counter 8: the row number, not used
    }
    return result + QStringLiteral("/Y") + penWidth + density;
}

} // namespace

namespace {

bool importTable(const QString& sourceTable, const QString& destKeyFile, QString (*convert)(const QString&))
{
    const QStringList lines = readLines(sourceTable);
    if (std::none_of(lines.cbegin(), lines.cend(), KeywordRecordLine))
        throw std::runtime_error(NoKeywordRecordText(sourceTable).toStdString());
    QStringList changed;
    writeLines(destKeyFile, keyFileLines(lines, convert, changed));
    // Called after the write, so the user is told about changed keywords only when the file
    // exists.
    WarnChangedKeywords(destKeyFile, changed);
    return true;
}

} // namespace

QString KeywordTableEdition(const QString& table)
{
    // Judges by the first line alone: the number of TAB fields and the slashes in the second one.
    // "Clay", "12/0/1/2/4", "3", "2,5", "7" has five fields and four slashes, hence 2004. Whatever
    // fits neither pattern counts as "99", an empty file included, for which value(0) gives an
    // empty text.
    const QStringList lines = readLines(table);
    const QStringList fields = lines.value(0).trimmed().split(QLatin1Char('\t'));
    if (fields.size() >= 5 && fields.value(1).count(QLatin1Char('/')) == 4)
        return QStringLiteral("2004");
    if (fields.size() >= 4 && fields.value(1).count(QLatin1Char('/')) == 3)
        return QStringLiteral("2002");
    return QStringLiteral("99");
}

bool ImportQW2002File(const QString& sourceTable, const QString& destKeyFile)
{
    return importTable(sourceTable, destKeyFile, QW2002LineToKeyLine);
}

bool ImportQW2004File(const QString& sourceTable, const QString& destKeyFile)
{
    return importTable(sourceTable, destKeyFile, QW2004LineToKeyLine);
}

// The lines of a keyword file to be written as a table; a file without a
// keyword record (a picture, random bytes, an empty file) is no keyword file
// and is refused before any table is written.
QStringList readKeywordFileLines(const QString& keyFile)
{
    const QStringList in = readLines(keyFile);
    // The first line is the file's heading and does not count as a record. The size test must come
    // first: with an empty list, cbegin() + 1 would lie beyond the end.
    if (in.size() < 2 || std::none_of(in.cbegin() + 1, in.cend(), KeywordRecordLine))
        throw std::runtime_error((QStringLiteral("[") + keyFile +
                                  QStringLiteral("] holds no keyword record (a keyword, a TAB and its pattern number): "
                                                 "it is no keyword file; no keyword table was written."))
                                     .toStdString());
    return in;
}

bool ExportQW2002File(const QString& destTable, const QString& keyFile)
{
    const QStringList in = readKeywordFileLines(keyFile);
    QStringList out;
    // Starts behind the heading, so the index doubles as the row number in the last column: the
    // first record gets 1.
    for (qsizetype i = 1; i < in.size(); ++i)
        out << KeyLineToQW2002Line(in[i]) + QLatin1Char('\t') + QString::number(i);
    writeLines(destTable, out);
    return true;
}

bool ExportQW2004File(const QString& destTable, const QString& keyFile)
{
    const QStringList in = readKeywordFileLines(keyFile);
    QStringList out;
    // Numbered as in the 2002 export; the import reads this last column as counter 8 and ignores
    // it.
    for (qsizetype i = 1; i < in.size(); ++i)
        out << KeyLineToQW2004Line(in[i]) + QLatin1Char('\t') + QString::number(i);
    writeLines(destTable, out);
    return true;
}
