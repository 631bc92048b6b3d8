#pragma once
// One page of a data document: a grid of text cells (row 0 the column
// titles, data rows from 1) with the page's entity type, names, caption,
// hint and column widths. Cells are held compactly as UTF-8 strings (short
// numbers stay inside the string object), so a page of hundreds of thousands
// of rows costs a few tens of bytes per cell.

#include "compiler/GridPage.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// What a page is in the document.
enum class TPageRole { Setup, Data, DefaultEditText, EditTextGroup, Notes };

class TDataPage : public TGridPageSource {
public:
    TDataPage(TPageRole role, int type, const QStringList& titles, int rowCount);

    TPageRole Role;
    int Type;          // entity type code; 21 for SETUP
    QString SheetName; // "Tab" + prefix + "_" + ident, "SETupTs", ...
    QString GridName;  // prefix + "_Grid_" + ident, "SETupGrd", ...
    QString Caption;   // the entity name (the tab's text)
    QString Hint;
    int DefaultColWidth = 80;
    int FixedCols = 0; // 1 on the edit-text and notes pages

    int RowCount() const override { return m_rows; }
    int ColCount() const override { return int(m_titles.size()); }
    QString CellText(int row, int col) const override { return Cell(row, col); }
    QString BaseFolder() const override { return m_baseFolder; }
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }

    // Row 0 gives the title; cells outside the grid are empty.
    QString Cell(int row, int col) const;
    // Row 0 sets the title; cells outside the grid are dropped.
    void SetCell(int row, int col, const QString& text);
    bool CellIsEmpty(int row, int col) const;

    const QStringList& Titles() const { return m_titles; }
    void SetTitles(const QStringList& titles); // also sets the column count
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    void SetRowCount(int rows); // at least 1 (the title row)
    void SetColCount(int cols); // new columns get empty titles
    // Inserts empty rows before `at` (from 1); the row count grows.
    void InsertRows(int at, int count);
    // Removes rows; the row count shrinks.
    void RemoveRows(int at, int count);
    // Empties every data row.
    void ClearRows();

    // The highest row from 1 with any cell that is not blank after trimming;
    // 0 when there is none.
    int LastUsedRow() const;

private:
    // Rows 1.., row-major; rows past the last stored one are empty (a new
    // page of 101 rows holds no cells until one is set).
    std::vector<std::string> m_cells;
    QStringList m_titles;
    std::vector<int> m_widths;        // -1: the default width
    int m_rows = 1;
    QString m_baseFolder;
    size_t index(int row, int col) const { return size_t(row - 1) * size_t(m_titles.size()) + size_t(col); }
    int storedRows() const { return m_titles.isEmpty() ? 0 : int(m_cells.size() / size_t(m_titles.size())); }
};

// ------------------------------------------------------------ page kinds

// The three-letter prefix of a page type ("LTH", "CRV", ...); empty when the
// type has no page.
QString PagePrefix(int type);
// The page type of a grid name by its first three letters; 21 when none
// matches.
int GridNameToPageType(const QString& name);
// Letters, digits and '_' kept; every other character becomes '_'.
QString EntityNameToIdent(const QString& name);
// Cuts a text into lines of at most 120 characters at the last blank within
// the first 120 (the blank dropped), hard at 120 without one; an empty text
// gives one empty line. No line but the first starts with ':' where a blank
// allows it, and a line cut at a blank is never longer than 119 characters,
// so a line of exactly 120 is a hard cut that the reader joins without a
// blank (kHardCutLength).
QStringList SplitDescriptionLines(const QString& text);
constexpr int kHardCutLength = 120;

// The most rows a command that makes rows (fill, append, insert, resample)
// gives a page, and the count above which it asks first: a mistyped
// interval or count must not make a page of millions of rows.
constexpr int kMaxPageRows = 1'000'000;
constexpr int kAskPageRows = 100'000;
// A text as a cell holds it: cells never hold TAB, CR or LF, which would
// shift the fields of a saved row. Line ends at the end are dropped; every
// other TAB, CR, LF or CR LF becomes one blank.
QString SingleLineCellText(const QString& text);
// The column titles of a new page of the type.
QStringList PageTitles(int type);
// The tab hint of a page of the type and name.
QString PageHint(int type, const QString& name);
// The data file keyword of a page type ("LITH:", ...); empty for none.
QString SectionKeyword(int type);
// The page types the "New Data Item" menu creates, with their kind words.
struct TPageKindEntry {
    const char* menuText;
    const char* kindWord;
    int type;
};
const std::vector<TPageKindEntry>& NewDataItemKinds();
