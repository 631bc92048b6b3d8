/*
 * Copies dBASE records into the cells of a data page under a column map, in which entry i gives
 * the page column for field i and -1 skips the field. ImportDBFFile opens a table itself, while
 * the import dialog hands ImportDBFRecords one it already holds open. ImportDBFRecords settles the
 * row bound before it changes the page, then goes record by record and puts the page back on
 * failure. The record number it keeps in `reading` lets DBFErrorText say where the reading
 * stopped.
 */
#include "dataeditor/DBFImport.h"

#include "dataeditor/DBFTable.h"
#include "dataeditor/DataPage.h"
#include "foundation/NumberText.h"

#include <algorithm>
#include <limits>
#include <string_view>

// Pairs fields and columns by position: 5 fields and 3 page columns give 0, 1, 2, -1, -1. A
// negative count is raised to 0, because as a size_t it would ask for a huge vector.
std::vector<int> DefaultDBFColumnMap(int fieldCount, int pageColumns)
{
    std::vector<int> map(size_t(std::max(fieldCount, 0)), -1);
    for (int i = 0; i < fieldCount && i < pageColumns; ++i)
        map[size_t(i)] = i;
    return map;
}

std::vector<int> DBFColumnMapFromTitles(const QStringList& columnTexts, const QStringList& pageTitles)
{
    std::vector<int> map;
    map.reserve(size_t(columnTexts.size()));
    // One entry is pushed for each text, in order, because the import looks the entries up by
    // field index.
    for (const QString& t : columnTexts)
        map.push_back(t == QLatin1String("None") ? -1 : int(pageTitles.indexOf(t)));
    return map;
}

namespace {

// With a comma as the user's separator, "  12.5" gives lead 2 and becomes "  12,5".
QString numericCellText(const QString& text)
{
    // Leading blanks of a right-aligned number stay; only the number itself
    // takes the user's decimal separator.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' '))
        ++lead;
    return text.left(lead) + DotToLocaleNumber(text.mid(lead));
}

} // namespace

int ImportDBFRecords(TDBFTable& table, TDataPage& page, const std::vector<int>& columnMap, int startRow,
                     long long* reading, const TRowCountQuestion& ask, QString* refusal)
{
    // Set before GoLast, so that a read error there is reported at the last record rather than at
    // none.
    if (reading)
        *reading = table.RecordCount();
    table.GoLast();
    const long long n = table.RecordCount();
    // A start row below 1 becomes 1, which keeps row 0, the titles, out of reach. Once the next
    // test has passed, s + n fits the int casts below.
    const int s = std::max(startRow, 1);
    // A grid holds at most INT_MAX rows.
    if (n > std::numeric_limits<int>::max() - s)
        throw EDBFError11();
    // Ten records from row 1 fill rows 1 to 10, which together with row 0 takes s + n = 11 rows.
    if (page.RowCount() <= s + n) {
        const double rows = double(s) + double(n);
        const TImportRowCheck check = CheckImportRowCount(rows, ask);
        if (check != TImportRowCheck::Go) {
            if (refusal)
                *refusal = check == TImportRowCheck::TooMany ? TooManyImportRowsText(table.FileName(), rows) : QString();
            return -1;
        }
    }
    // The page is filled as the records are read; a table that fails
    // halfway (cut or changed while it is read) leaves the page as it was.
    const int fields = std::min(table.FieldCount(), int(columnMap.size()));
    // Two fields may share a column. It is listed once here for the restore, and the field later
    // in the table is written last.
    std::vector<int> filled;
    for (int i = 0; i < fields; ++i) {
        const int c = columnMap[size_t(i)];
        if (c >= 0 && c < page.ColCount() && std::find(filled.begin(), filled.end(), c) == filled.end())
            filled.push_back(c);
    }
    // Built before the page grows or a cell is written, since the catch block restores the page
    // from it.
    const TPageRestore before(page, s, n, filled);
    if (page.RowCount() <= s + n)
        page.SetRowCount(int(s + n));
    page.ReserveRows(int(s + n));
    TImportedCellRules rules(page);
    long long r = 1;
    try {
        for (; r <= n; ++r) {
            if (reading)
                *reading = r;
            table.GoTo(r);
            const int row = int(s + r - 1);
            for (int i = 0; i < fields; ++i) {
                const int c = columnMap[size_t(i)];
                if (c < 0 || c >= page.ColCount())
                    continue;
                const TDBFField& f = table.Fields(i);
                const bool number = f.Def().Type() == 'N' || f.Def().Type() == 'F';
                // Most fields are plain ASCII that no rule changes.
                const std::string_view bytes = table.FieldTextBytes(f);
                if (TDBFTable::IsPlainText(bytes) && rules.TakesAsIs(c, bytes, number)) {
                    page.SetCellUtf8(row, c, bytes);
                    continue;
                }
                // The cell limit comes last, so that it is applied to the text as it stands after
                // the line breaks and the separator are dealt with.
                QString text = f.AsString();
                if (HoldsLineBreaks(text))
                    text = SingleLineCellText(text);
                if (number)
                    text = numericCellText(text);
                page.SetCell(row, c, HoldToCellLimit(page, row, c, text, &rules.Cut));
            }
        }
    } catch (...) {
        // This runs for any exception, not just EDBFError. r is the record that was in hand, and
        // the caller still receives the exception.
        before.Restore(page, r);
        throw;
    }
    WarnCutCells(table.FileName(), rules.Cut);
    return int(n);
}

QString DBFErrorText(const QString& fileName, long long record, const QString& message)
{
    QString text = QLatin1Char('[') + fileName + QLatin1Char(']');
    if (record > 0)
        text += QStringLiteral(" record ") + QString::number(record);
    return text + QStringLiteral(" - ") + message;
}

// A record carried by the error wins over `reading`: when record 10 is asked for and the file
// holds 3 whole ones, GoTo sets Record to 4. Without one, code 2 takes `reading` and other codes
// name no record.
QString DBFErrorText(const QString& fileName, const EDBFError& e, long long reading)
{
    return DBFErrorText(fileName, e.Record > 0 ? e.Record : e.Code == 2 ? reading : 0, e.Message());
}

bool ImportDBFFile(const QString& fileName, TDataPage& page, const std::vector<int>* columnMap, int startRow,
                   int& imported, QString& error, const TRowCountQuestion& ask)
{
    imported = 0;
    TDBFTable table;
    table.ReadOnly = true;
    long long record = 0;
    try {
        table.Open(fileName);
        const std::vector<int> map = columnMap ? *columnMap : DefaultDBFColumnMap(table.FieldCount(), page.ColCount());
        QString refusal;
        imported = ImportDBFRecords(table, page, map, startRow, &record, ask, &refusal);
        // The -1 for refused or declined rows is turned into a count of 0 for the caller.
        if (imported < 0) {
            imported = 0;
            error = refusal;
            return false;
        }
    } catch (const EDBFError& e) {
        // If Open threw, record is still 0 and the message names the file alone.
        error = DBFErrorText(fileName, e, record);
        return false;
    }
    return true;
}
