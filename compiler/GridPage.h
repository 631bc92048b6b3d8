#pragma once
// The column store filled from the data editor's pages: one page is a grid of
// text cells (row 0 the column titles, data rows from 1). AddGridPage turns
// one page into the store's temporary column files through the page writer
// of the page's entity type, and on a data error leaves the error number and
// the offending cell in the store (ErrorCode, ErrorRow, ErrorCol).

#include "compiler/BinaryData.h"

#include <QString>
#include <utility>
#include <vector>
#include <functional>
#include <string_view>

// A page as the store reads it: every cell is text.
class TGridPageSource {
public:
    virtual ~TGridPageSource() = default;
    virtual int RowCount() const = 0; // the title row included
    virtual int ColCount() const = 0;
    // The cell's text; row 0 holds the titles. Cells beyond the grid are empty.
    virtual QString CellText(int row, int col) const = 0;
    // The folder against which relative file names (pictures) resolve.
    virtual QString BaseFolder() const { return {}; }
};

// The questions the writers ask the user: a swapped interval (Abort or
// Ignore: true ignores) and a missing picture file (Abort or Ignore: true
// ignores). Unset, both go through the program's message routine.
struct TGridPageQuestions {
    std::function<bool(const QString& message)> ignoreSwapped;
    std::function<bool(const QString& message)> ignoreMissingPicture;
};
TGridPageQuestions& GridPageQuestions();

// Adds one page to the store. title: the page's entity name (upper-cased for
// the index); kind: the page's entity type. False when the store reports an
// error code (0 on success); text write failures throw.
bool AddGridPage(TBinaryData& data, const QString& title, int kind, const TGridPageSource& grid);

// The leading columns a row of the kind cannot do without (its depth or
// interval, a lithology's keyword, a well's diameters and material): a row
// whose key columns are all empty is left out of the log by every compile
// (of the editor's page and of the data file), and what else it holds is
// named by NotePassedRow. 0 for a kind whose every column is a key column.
int GridRowKeyColumns(int kind);
// The grid column (from 0) of a data file row's field (from 0) of the kind:
// the fields of a symbol's and a picture's row stand in another order.
int GridColumnOfField(int kind, int field);
// Notes a row left out although it holds something: the first of its cells
// (by grid column, from 0, with its text) that holds more than blanks;
// nothing when none does.
void NotePassedRow(TBinaryData& data, const QString& page, int row, const std::vector<std::pair<int, QString>>& cells,
                   int line = 0);
// The grid column (from 0) of the cell a row of the kind cannot be drawn
// without beside its key columns: a picture's file name, a well's material
// (a well without one is not drawn). -1 for a kind without such a cell (a
// lithology, interbed or fill bar without its keyword is drawn blank or in
// the column's brush; a symbol without its symbol stops the compile).
int GridRowNeededColumn(int kind);
// For a row that has its depths: true when column is the cell the row
// needs and it holds only blanks; the row is then left out of the log by
// every compile and named by that column and what it lacks.
bool PassRowLacking(TBinaryData& data, const QString& page, int row, int kind, int column, const QString& text,
                    int line = 0);

// How the page writer of a kind reads a column's cells: as numbers (depths,
// values; a cell there that is no number by the rule of number cells,
// ReadNumberCell, stops the compile or is left out of the log and named), as
// whole numbers (a picture's clips; other text is named), or as text (a
// histogram's values, which may be labels, texts, keywords, symbols, file
// names). The page writer reads every number through ReadGridNumber, and
// the editor's Save names the cells that do not read by GridCellReads, so
// the two ask the same table.
enum class TGridCells { Text, Numbers, WholeNumbers };
TGridCells GridColumnCells(int kind, int col);
bool GridColumnReadsNumbers(int kind, int col); // Numbers or WholeNumbers
// The cell's number when the column is read as numbers (or whole numbers)
// and the cell holds one by that column's rule; false otherwise, v untouched.
bool ReadGridNumber(int kind, int col, const QString& text, double& v);
// False for a cell of a number column that holds something other than
// blanks and is not read as a number there.
bool GridCellReads(int kind, int col, const QString& text);
// The same for the cell's text as UTF-8 bytes: a plain decimal number in a
// number column reads without a text made of it.
bool GridCellReads(int kind, int col, std::string_view utf8);

// True when ToCol is below FromCol or every cell of the row in between is
// empty; columns beyond the grid read as empty.
bool IsRowBlank(const TGridPageSource& grid, int row, int fromCol, int toCol);
