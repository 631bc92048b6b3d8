#pragma once
// Spreadsheet workbooks (.xlsx): written through libxlsxwriter, read by our
// own small reader (the zip through minizip, the workbook and sheet XML
// through QXmlStreamReader). Cells are text; the writer stores a cell that is
// a '.' number as a number unless its column is formatted as text ("@").

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace plat {

struct WorkbookSheet {
    QString name;
    // rows[r][c], r and c from 0 (row 0 is the sheet's row 1).
    std::vector<QStringList> rows;
    // Columns (from 0) given the text number format "@".
    std::vector<int> textColumns;

    QString cell(int row, int col) const
    {
        return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].value(col) : QString();
    }
    // The used range: rows, and columns of the widest row.
    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets; // in workbook order
};

// Writes the workbook safely (a temporary file in the same folder, renamed
// over the old one). False with `error` set when it cannot be written.
bool WriteWorkbook(const QString& fileName, const Workbook& book, QString* error = nullptr);

// Reads every sheet's cells (values as text: shared and inline strings as
// they are, numbers as stored, booleans as TRUE/FALSE). False with `error`
// set (naming the file and the part) when the file is not a workbook or is
// damaged.
bool ReadWorkbook(const QString& fileName, Workbook& book, QString* error = nullptr);

} // namespace plat
