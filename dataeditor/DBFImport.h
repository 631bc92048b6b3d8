#pragma once
// The dBASE import into one data page: every record of the table into a grid
// row from a start row on, each field into the page column the map gives it.

#include "dataeditor/DataPage.h"

#include <QString>
#include <QStringList>
#include <vector>

class TDBFTable;
class EDBFError;

// The map the import dialog proposes: field i goes to page column i while
// the page has one, else to none (-1).
std::vector<int> DefaultDBFColumnMap(int fieldCount, int pageColumns);

// The map from the "Column" texts of the field rows: the index of the text
// among the page's titles (the first equal title), -1 for "None" or a title
// the page does not have.
std::vector<int> DBFColumnMapFromTitles(const QStringList& columnTexts, const QStringList& pageTitles);

// Reads every record of the open table, then writes the fields into the page
// from row `startRow`: the page grows to startRow + records rows when it has
// no more; cell (map[i], startRow + r - 1) takes field i's text (trailing
// blanks removed, leading blanks kept; the decimal point of a numeric field
// shown as the user's separator). Unmapped fields and columns are left
// alone. Throws EDBFError (the page unchanged) when the table cannot be read;
// an empty table gives "Record out of range".
// Texts go into cells by the single-line rule of cells (SingleLineCellText).
// The rows are held to the bound of imports (CheckImportRowCount, asking
// `ask`) before anything is read: refused or declined, the result is -1 with
// the page unchanged and `refusal` (when given) set to the message naming the
// file, or empty when the question was answered no.
// `reading`, when given, follows the record being read.
int ImportDBFRecords(TDBFTable& table, TDataPage& page, const std::vector<int>& columnMap, int startRow,
                     long long* reading = nullptr, const TRowCountQuestion& ask = {}, QString* refusal = nullptr);

// Opens the file and imports it as above; false with `error` set to the
// table's message, the file and the record when it is refused (or the row
// bound's message; empty when the rows were declined).
bool ImportDBFFile(const QString& fileName, TDataPage& page, const std::vector<int>* columnMap, int startRow,
                   int& imported, QString& error, const TRowCountQuestion& ask = {});

// The message for a refused table: the file, the record when one was being
// read, and the table's message.
QString DBFErrorText(const QString& fileName, long long record, const QString& message);
// The same for a failure while the rows were read, `reading` the record
// then read: a read error names the record it lies at (for a file cut short,
// the first record the file does not hold whole).
QString DBFErrorText(const QString& fileName, const EDBFError& e, long long reading);
