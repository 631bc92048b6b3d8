#pragma once
// The modelling product's keyword tables (.tab, TAB-separated, one keyword a
// line, no header) and their conversion to and from keyword-file lines
// ("keyword TAB Pattern/Density/BackColor/ForeColor/FillWidth/Border/
// PenWidth/MaterialDensity"). Three editions: QW99 (read through
// TKeyList::ImportOldTextFile), QW2002 and QW2004 (read and written here).

#include <QString>

QString KeyLineToQW2002Line(const QString& keyLine);
QString QW2002LineToKeyLine(const QString& tableLine);
// Empty when the keyword line has fewer than nine fields.
QString KeyLineToQW2004Line(const QString& keyLine);
// Reads the material density from the fourth field, where the export writes
// it; the row number behind it is not used.
QString QW2004LineToKeyLine(const QString& tableLine);

// The edition of a table by its first line, read as the imports below read
// the table (the keyword list's reader of keyword files):
// "2004" (a field of five '/'-separated parts second), "2002" (four) or
// "99". Throws std::runtime_error naming the file when it cannot be read.
QString KeywordTableEdition(const QString& table);

// Table -> keyword file ("<KEY99>" first). Throw std::runtime_error (with the
// file named) when a file cannot be read or written.
bool ImportQW2002File(const QString& sourceTable, const QString& destKeyFile);
bool ImportQW2004File(const QString& sourceTable, const QString& destKeyFile);
// Keyword file on disk (its first line skipped) -> table, a row number after
// every line.
bool ExportQW2002File(const QString& destTable, const QString& keyFile);
bool ExportQW2004File(const QString& destTable, const QString& keyFile);
