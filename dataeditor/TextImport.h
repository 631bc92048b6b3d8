#pragma once
// The delimited text import into one data page: a file's lines, after the
// skipped ones, one grid row per line from a start row, split by TAB, by runs
// of blanks or as comma-separated values (RFC 4180), field k going to the page
// column that the column map gives it.

#include "dataeditor/DataPage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

enum class TImportDelimiter { Tab, Space, Comma };

// "Tab", "Space" or "Comma Seperated Values" (the dialog's texts), and the
// command line's tab, space and comma; false for anything else.
bool ImportDelimiterFromText(const QString& text, TImportDelimiter& out);

// The fields of one line. Tab: every field kept, empty ones included, each
// trimmed except the text after the last TAB. Space: runs of blanks in the
// trimmed line separate fields. Comma: fields separated by commas; a double
// quote that begins a field (blanks before it aside) encloses it, keeping its
// commas, blanks and line breaks, and "" inside stands for one quote; a quote
// anywhere else is taken as it stands; unquoted fields are trimmed.
QStringList SplitImportLine(const QString& line, TImportDelimiter delimiter);

// Joins the physical lines of a comma-separated file into records: a line
// that ends inside a quoted field continues on the next line. The quote state
// is tracked field by field, so a quote that does not begin a field (5" casing)
// opens nothing. A record still open at the end is returned as it is.
QStringList JoinQuotedLines(const QStringList& lines);

// True for the columns of a page that hold text (descriptions, keywords of
// the text columns, edit texts and notes): their cells are never taken as
// numbers.
bool IsTextColumn(int pageType, int col);
// The cell text of an imported field: the single-line rule of cells
// (SingleLineCellText), then numbers with '.' take the user's decimal
// separator; text columns keep the field as it is.
QString ImportedCellText(int pageType, int col, const QString& field);

// The column map without manual selection: column c takes field c + 1.
std::vector<int> DefaultTextColumnMap(int columns);

// The contents of a text file to import, as UTF-8, read through the data
// file's line reader (foundation/DataFileLines.h): a UTF-16 file (either
// byte order) is decoded by its byte-order mark, a UTF-8 byte-order mark is
// dropped, valid UTF-8 is kept and anything else is read as Windows-1252;
// lines end at CR LF, LF or a lone CR and come out ending in LF. False with
// `error` naming the file (and the line) when it cannot be read, when UTF-16
// does not decode, when it holds a NUL character (a UTF-16 file without its
// byte-order mark, or no text file at all) or a line past the line bound.
bool ReadImportText(const QString& fileName, QByteArray& utf8, QString& error);

// Puts the text (UTF-8; its first `skip` physical lines dropped) into the page
// from row `startRow` on, one line (for comma-separated values one record,
// which may span lines) per row: an empty line uses no row; cell (c, row)
// takes field map[c] (from 1, 0 for none) through ImportedCellText; columns
// without a field keep their content. The page grows to L + 1 + s rows when
// it has fewer than s + L (L the lines left), within the row bound of imports
// (CheckImportRowCount, asking `ask`). Returns false with the page unchanged
// when a quoted field is not closed by the end of the text (`error` names the
// file and the line the quote opened on) or the rows are refused (`error`
// names the file; empty when the question was answered no).
bool ImportTextBytes(TDataPage& page, const QByteArray& utf8, const QString& fileName, int skip,
                     TImportDelimiter delimiter, const std::vector<int>& columnMap, int startRow,
                     const TRowCountQuestion& ask, int& imported, QString& error);

// The same for lines in memory. Returns the number of lines imported (0 with
// `error` set when refused).
int ImportTextLines(TDataPage& page, QStringList lines, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, QString* error = nullptr,
                    const TRowCountQuestion& ask = {});

// Reads the file line by line through the data file's line reader (the
// codings and refusals of ReadImportText) and imports it as above, holding
// a block of the file at a time. False (page unchanged, `error` set to a
// message naming the file) when the file cannot be read, is refused, or its
// last line lacks its line end and holds fewer fields than the record before
// it (TAB or comma delimited: a file cut short); false with an empty error
// when the user declined the rows.
bool ImportTextFile(TDataPage& page, const QString& fileName, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, int& imported, QString& error,
                    const TRowCountQuestion& ask = {});

// The first `count` lines after the skipped ones (the dialog's preview),
// read as ImportTextFile reads them, each cut to 4,096 characters; a refusal
// of the file is the one line given.
QStringList PreviewTextLines(const QString& fileName, int skip, int count = 10);
