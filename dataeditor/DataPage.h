#pragma once
// One page of a data document: a grid of text cells (row 0 the column
// titles, data rows from 1) with the page's entity type, names, caption,
// hint and column widths. Cells are held compactly as UTF-8 (TCellText: short
// texts stay inside the 16-byte cell), so a page of hundreds of thousands of
// rows costs a few tens of bytes per cell.

#include "foundation/DataFileSections.h"
#include "compiler/GridPage.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text of one cell as UTF-8 in 16 bytes: up to 15 bytes inside the
// object, a longer text in a block of its own length on the heap. A page of a
// million rows of short numbers costs 16 bytes a cell.
class TCellText {
public:
    TCellText() noexcept { m_b[15] = 0; }
    explicit TCellText(std::string_view s) { set(s); }
    TCellText(const TCellText& o) { set(o.view()); }
    TCellText(TCellText&& o) noexcept
    {
        std::memcpy(m_b, o.m_b, sizeof m_b);
        o.m_b[15] = 0;
    }
    TCellText& operator=(const TCellText& o)
    {
        if (this != &o)
            assign(o.view());
        return *this;
    }
    TCellText& operator=(TCellText&& o) noexcept
    {
        if (this != &o) {
            release();
            std::memcpy(m_b, o.m_b, sizeof m_b);
            o.m_b[15] = 0;
        }
        return *this;
    }
    ~TCellText() { release(); }

    void assign(std::string_view s)
    {
        // A short text over a short one is copied in place (s may lie
        // inside this cell).
        if (s.size() <= 15 && !onHeap()) {
            std::memmove(m_b, s.data(), s.size());
            m_b[15] = char(s.size());
            return;
        }
        TCellText t(s);
        *this = std::move(t);
    }
    void clear() noexcept { release(); }
    std::string_view view() const noexcept
    {
        if (!onHeap())
            return {m_b, size_t(static_cast<unsigned char>(m_b[15]))};
        char* p = nullptr;
        std::uint32_t n = 0;
        std::memcpy(&p, m_b, sizeof p);
        std::memcpy(&n, m_b + 8, sizeof n);
        return {p, n};
    }
    bool empty() const noexcept { return !onHeap() && m_b[15] == 0; }

private:
    static constexpr unsigned char kHeap = 0xFF;
    alignas(8) char m_b[16];
    bool onHeap() const noexcept { return static_cast<unsigned char>(m_b[15]) == kHeap; }
    void release() noexcept
    {
        if (onHeap()) {
            char* p = nullptr;
            std::memcpy(&p, m_b, sizeof p);
            delete[] p;
        }
        m_b[15] = 0;
    }
    void set(std::string_view s)
    {
        if (s.size() <= 15) {
            std::memcpy(m_b, s.data(), s.size());
            m_b[15] = char(s.size());
            return;
        }
        char* p = new char[s.size()];
        std::memcpy(p, s.data(), s.size());
        const auto n = std::uint32_t(s.size());
        std::memcpy(m_b, &p, sizeof p);
        std::memcpy(m_b + 8, &n, sizeof n);
        m_b[15] = char(kHeap);
    }
};
static_assert(sizeof(TCellText) == 16);

// The allocator of a page's cells: a block of 8 MB and more (a page of some
// hundred thousand cells) is aligned to 2 MB and offered to the system as
// huge pages, so that filling a large page does not take a fault for every
// 4 KB; smaller blocks come from the usual allocator.
template <class T>
struct TCellAllocator {
    using value_type = T;
    TCellAllocator() = default;
    template <class U>
    TCellAllocator(const TCellAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n);
    void deallocate(T* p, size_t n) noexcept;
    friend bool operator==(const TCellAllocator&, const TCellAllocator&) { return true; }
};
void* AllocateCellBlock(size_t bytes);
void FreeCellBlock(void* p, size_t bytes) noexcept;
template <class T>
T* TCellAllocator<T>::allocate(size_t n)
{
    return static_cast<T*>(AllocateCellBlock(n * sizeof(T)));
}
template <class T>
void TCellAllocator<T>::deallocate(T* p, size_t n) noexcept
{
    FreeCellBlock(p, n * sizeof(T));
}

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
    // The cell as the compile takes it: as the data file holds it, so the
    // compile of the page and of its saved file read it alike.
    QString CellText(int row, int col) const override;
    QString BaseFolder() const override { return m_baseFolder; }
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }

    // Row 0 gives the title; cells outside the grid are empty.
    QString Cell(int row, int col) const;
    // Row 0 sets the title; cells outside the grid are dropped.
    void SetCell(int row, int col, const QString& text);
    // The same with the text as UTF-8 bytes (data rows only), for readers
    // that fill many cells.
    void SetCellUtf8(int row, int col, std::string_view text)
    {
        // A cell of a stored row is set at once; the rest grows the rows.
        const size_t i = index(row, col);
        if (col >= 0 && col < ColCount() && row >= 1 && row < m_rows && i < m_cells.size())
            m_cells[i].assign(text);
        else
            setCellGrowing(row, col, text);
    }
    bool CellIsEmpty(int row, int col) const;
    // A data cell's text as UTF-8, valid until the cell changes (empty
    // outside the grid and for row 0).
    std::string_view CellUtf8(int row, int col) const;
    // The cells of data row `row` (ColCount() of them) as they are stored;
    // nullptr for a row past the stored ones, whose cells are all empty.
    const TCellText* RowCells(int row) const
    {
        if (row < 1 || row >= m_rows || size_t(row) * size_t(m_titles.size()) > m_cells.size() || m_titles.isEmpty())
            return nullptr;
        return m_cells.data() + index(row, 0);
    }

    const QStringList& Titles() const { return m_titles; }
    void SetTitles(const QStringList& titles); // also sets the column count
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    void SetRowCount(int rows); // at least 1 (the title row)
    // Makes room for the cells of the data rows below `rows` at once, for a
    // reader about to fill that many rows (the rows stay empty).
    void ReserveRows(int rows);
    void SetColCount(int cols); // new columns get empty titles
    // Inserts empty rows before `at` (from 1); the row count grows.
    void InsertRows(int at, int count);
    // Removes rows; the row count shrinks.
    void RemoveRows(int at, int count);
    // Empties every data row.
    void ClearRows();
    // Takes the rows of a page of as many columns that a reader has filled
    // apart (this page's rows are dropped, the other is left empty): an
    // import fills its pages before the document's pages change.
    void TakeRows(TDataPage& filled);

    // The highest row from 1 with any cell that is not blank after trimming;
    // 0 when there is none.
    int LastUsedRow() const;

    // Cuts every cell longer than its limit (CellLengthLimit) to the limit,
    // noting each as HoldToCellLimit does: for pages an import has made.
    void HoldToCellLimits(QStringList* cut);

private:
    // Rows 1.., row-major; rows past the last stored one are empty (a new
    // page of 101 rows holds no cells until one is set).
    std::vector<TCellText, TCellAllocator<TCellText>> m_cells;
    QStringList m_titles;
    std::vector<int> m_widths;        // -1: the default width
    int m_rows = 1;
    QString m_baseFolder;
    size_t index(int row, int col) const { return size_t(row - 1) * size_t(m_titles.size()) + size_t(col); }
    void setCellGrowing(int row, int col, std::string_view text);
    int storedRows() const { return m_titles.isEmpty() ? 0 : int(m_cells.size() / size_t(m_titles.size())); }
};

// ------------------------------------------------------------ page kinds

// The three-letter prefix of a page type ("LTH", "CRV", ...); empty when the
// type has no page.
QString PagePrefix(int type);
// The page type of a grid name by its first three letters; 21 when none
// matches.
int GridNameToPageType(const QString& name);
// Letters and digits of every script (with their marks) and '_' kept; every
// other character becomes '_'.
QString EntityNameToIdent(const QString& name);
// Cuts a text into lines of at most 120 characters at the last blank within
// the first 120 (the blank dropped), hard at 120 without one; an empty text
// gives one empty line. No line but the first starts with ':' where a blank
// allows it, and a line cut at a blank is never longer than 119 characters,
// so a line of exactly 120 is a hard cut that the reader joins without a
// blank (kHardCutLength). A hard cut that would part a character of two
// UTF-16 units takes the whole character (121 units, IsHardCutLine).
QStringList SplitDescriptionLines(const QString& text);
// (IsHardCutLine is the data file's rule: foundation/DataFileSections.h.)
constexpr int kHardCutLength = kDataTextHardCut;

// The most rows a command that makes rows (fill, append, insert, resample)
// gives a page, and the count above which it asks first: a mistyped
// interval or count must not make a page of millions of rows.
constexpr int kMaxPageRows = 1'000'000;
// The most data columns (besides its depth column) a multi-column page
// holds: the data-file reader takes no more from a titles line, and every
// import that makes such a page keeps to it (a LAS file of more curves fills
// several pages).
constexpr int kMaxDataColumns = 1000;
constexpr int kAskPageRows = 100'000;
// A text as a cell holds it: cells never hold TAB, CR or LF, which would
// shift the fields of a saved row, nor the text terminator (LOGEDIT "Text
// Terminator", "^" unless set otherwise), which would end a text of the saved
// row early. Line ends at the end are dropped; every other TAB, CR, LF, CR LF
// or terminator becomes one blank. The editor's own cells (typed or pasted)
// and every import (text, dBASE, workbook, LAS, borehole, Jet) put their
// texts through it.
QString SingleLineCellText(const QString& text);
// True when the text needs SingleLineCellText (it holds TAB, CR, LF or the
// text terminator).
bool HoldsLineBreaks(const QString& text);
// The text terminator of the settings ("^" when the setting is empty).
QString TextTerminatorSetting();

// Where a page is, for messages: "LITH: Lithology", "SETUP:", "NOTE-TEXT:",
// "EDIT-TEXT:" (of a group, with its name).
QString PagePlace(const TDataPage& page);
// Where a cell is, for messages: "LITH: Lithology row 3 Description".
QString CellPlace(const TDataPage& page, int row, int col);

// The longest text a cell of the page type and column takes: descriptions,
// text-column texts and notes 2048, keywords 60, every other cell 255.
int CellLengthLimit(int pageType, int col);
// True for the cells that hold a keyword looked up in the keyword file: a
// lithology's, an interbed's or a fill bar's keyword, a well's material.
bool IsKeywordCell(int pageType, int col);
// An imported text held to the limit of its cell, as typed texts are; a text
// that is cut is noted in `cut` as CellPlace and "(<n> characters)".
QString HoldToCellLimit(const TDataPage& page, int row, int col, const QString& text, QStringList* cut);
// A warning of `text` followed by the items it names, one a line: the first
// ten, then how many more. Nothing is shown when there are no items.
void WarnNamingItems(const QString& text, const QStringList& items);
// The one warning of an import that cut texts, naming the file and the cells
// (the first ten, then how many more); nothing when nothing was cut.
void WarnCutCells(const QString& source, const QStringList& cut);

// The rules an imported UTF-8 field goes through before it takes its cell:
// the single-line rule (SingleLineCellText: TAB, CR, LF or the text
// terminator), the cell's length limit (HoldToCellLimit) and, in a number
// column, the user's decimal separator (DotToLocaleNumber). Made once for an
// import, so that a field none of them would change (a plain number, most
// words) is known so from one look at its bytes and goes in as it is.
class TImportedCellRules {
public:
    explicit TImportedCellRules(const TDataPage& page);
    // SingleLineCellText may change the text.
    bool NeedsSingleLine(std::string_view utf8) const;
    // HoldToCellLimit may cut the text: it has more bytes than the column's
    // limit of characters (no more bytes, no more characters).
    bool MayBeTooLong(int col, std::string_view utf8) const
    {
        return col < 0 || size_t(col) >= m_limits.size() || utf8.size() > size_t(m_limits[size_t(col)]);
    }
    // DotToLocaleNumber may change the text.
    bool MayTakeLocaleSeparator(std::string_view utf8) const
    {
        return !m_localeUsesDot && utf8.find_first_of(".,") != std::string_view::npos;
    }
    // Every rule leaves the field as it is (`number`: DotToLocaleNumber is
    // among them).
    bool TakesAsIs(int col, std::string_view utf8, bool number) const
    {
        return !NeedsSingleLine(utf8) && !MayBeTooLong(col, utf8) && !(number && MayTakeLocaleSeparator(utf8));
    }
    // The cells cut to their limits, for WarnCutCells.
    QStringList Cut;

private:
    std::string m_terminator; // UTF-8; empty when it is one blank
    std::string m_stops;      // TAB, CR, LF and the terminator's first byte
    std::vector<int> m_limits;
    bool m_localeUsesDot = true;
};

// The cells an import may overwrite, kept before it starts, so that an
// import that fails midway (a file cut or changed while it is read) leaves
// the page as it was: its row count and the cells of the columns it fills.
class TPageRestore {
public:
    TPageRestore(const TDataPage& page, int firstRow, qint64 count, std::vector<int> columns);
    // Puts back what the rows from the first one up to `written` rows later
    // held.
    void Restore(TDataPage& page, qint64 written) const;

private:
    struct Cell {
        int row;
        int col;
        QString text;
    };
    int m_rows;
    int m_first;
    std::vector<int> m_cols;
    std::vector<Cell> m_cells;
};

// The row bound of imports, the same as the editor's commands have: an
// import that would give a page more than kMaxPageRows rows is refused;
// above kAskPageRows the question decides (the window asks the user; without
// a question the import does not go on).
using TRowCountQuestion = std::function<bool(double rows)>;
enum class TImportRowCheck { Go, TooMany, Declined };
TImportRowCheck CheckImportRowCount(double rows, const TRowCountQuestion& ask);
// "[file] - the import would make N rows; a page holds at most M rows."
QString TooManyImportRowsText(const QString& fileName, double rows);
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
