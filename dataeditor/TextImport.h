#pragma once
// The delimited text import into one data page: a file's lines, after the
// skipped ones, one grid row per line from a start row, split by TAB, by runs
// of blanks or as comma-separated values (RFC 4180), field k going to the page
// column that the column map gives it.

#include <QString>
#include <QStringList>
#include <vector>

class TDataPage;

enum class TImportDelimiter { Tab, Space, Comma };

// "Tab", "Space" or "Comma Seperated Values" (the dialog's texts), and the
// command line's tab, space and comma; false for anything else.
bool ImportDelimiterFromText(const QString& text, TImportDelimiter& out);

// The fields of one line. Tab: every field kept, empty ones included, each
// trimmed except the text after the last TAB. Space: runs of blanks in the
// trimmed line separate fields. Comma: fields separated by commas; a field in
// double quotes keeps its commas, blanks and line breaks, and "" inside stands
// for one quote; unquoted fields are trimmed.
QStringList SplitImportLine(const QString& line, TImportDelimiter delimiter);

// Joins the physical lines of a comma-separated file into records: a line
// that leaves a double quote open continues on the next line.
QStringList JoinQuotedLines(const QStringList& lines);

// True for the columns of a page that hold text (descriptions, keywords of
// the text columns, edit texts and notes): their cells are never taken as
// numbers.
bool IsTextColumn(int pageType, int col);
// The cell text of an imported field: numbers with '.' take the user's
// decimal separator, text columns keep the field as it is.
QString ImportedCellText(int pageType, int col, const QString& field);

// The column map without manual selection: column c takes field c + 1.
std::vector<int> DefaultTextColumnMap(int columns);

// Puts the lines (the first `skip` dropped) into the page from row
// `startRow` on: an empty line uses no row; cell (c, row) takes field map[c]
// (from 1, 0 for none) through ImportedCellText; columns without a field keep
// their content. Returns the number of lines imported.
int ImportTextLines(TDataPage& page, QStringList lines, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow);

// Reads the file and imports it as above. False (page unchanged, `error`
// set to a message naming the file) when the file cannot be read.
bool ImportTextFile(TDataPage& page, const QString& fileName, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, int& imported, QString& error);

// The first `count` lines after the skipped ones (the dialog's preview).
QStringList PreviewTextLines(const QString& fileName, int skip, int count = 10);
