#pragma once
// Spreadsheet workbooks (.xlsx): written through libxlsxwriter, read by our
// own small reader (the zip through minizip, the workbook, shared strings
// and styles through QXmlStreamReader, the sheets' cells by a scanner of
// their XML; streamed part by part). Cells are text; the
// writer stores a cell that is a '.' number as a number unless its column is
// formatted as text ("@").
//
// Rows are sparse: a row keeps only the cells that hold text, so a row with
// one cell in the last column costs one cell, not sixteen thousand.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The text of one cell as UTF-8 in 16 bytes: up to 15 bytes inside the
// object, a longer text in a counted block on the heap that copies share (a
// shared string that a million cells use is held once).
class WorkbookText {
public:
    WorkbookText() noexcept { m_b[15] = 0; }
    explicit WorkbookText(std::string_view s);
    WorkbookText(const WorkbookText& o) noexcept;
    WorkbookText(WorkbookText&& o) noexcept;
    WorkbookText& operator=(const WorkbookText& o) noexcept;
    WorkbookText& operator=(WorkbookText&& o) noexcept;
    ~WorkbookText() { release(); }

    std::string_view view() const noexcept;
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return size() == 0; }
    QString toQString() const;

private:
    struct Block {
        std::atomic<int> refs;
        std::uint32_t size;
        char* data() { return reinterpret_cast<char*>(this + 1); }
    };
    static constexpr unsigned char kOnHeap = 0xFF;
    bool onHeap() const noexcept { return static_cast<unsigned char>(m_b[15]) == kOnHeap; }
    Block* block() const noexcept;
    void release() noexcept;
    char m_b[16];
};

// One row of a sheet: the cells that hold text, by column (from 0), in
// increasing column order. Texts are held as UTF-8 (24 bytes a cell of a
// short text or of a shared string).
class WorkbookRow {
public:
    struct Cell {
        int col;
        WorkbookText text;
        // Read from a number cell (its text is the number as the cell's
        // number format shows it); the writer decides by column and text.
        bool number = false;
    };

    WorkbookRow() = default;
    // The texts from column 0 on; empty texts leave their cell empty.
    WorkbookRow(std::initializer_list<QString> texts);
    WorkbookRow(const QStringList& texts);

    // The cell's text; empty for a cell outside the row.
    QString value(int col) const;
    // Sets a cell (an empty text empties it). Cells set from left to right
    // are appended.
    void set(int col, const QString& text);
    void setUtf8(int col, std::string_view text) { setText(col, WorkbookText(text)); }
    void setText(int col, WorkbookText text, bool number = false);
    // True when the cell was read from a number cell.
    bool isNumber(int col) const;
    bool isEmpty() const { return m_cells.empty(); }
    // Room for `cells` cells, so that setting them left to right allocates once.
    void reserve(std::size_t cells) { m_cells.reserve(cells); }
    // The last column that holds text + 1 (0 for an empty row).
    int size() const { return m_cells.empty() ? 0 : m_cells.back().col + 1; }
    const std::vector<Cell>& cells() const { return m_cells; }
    // The row without its first `count` columns (columns move left).
    WorkbookRow dropColumns(int count) const;

private:
    std::vector<Cell> m_cells;
};

struct WorkbookSheet {
    QString name;
    // rows[r], r from 0 (row 0 is the sheet's row 1).
    std::vector<WorkbookRow> rows;
    // Columns (from 0) given the text number format "@".
    std::vector<int> textColumns;

    QString cell(int row, int col) const
    {
        return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].value(col) : QString();
    }
    // The used range: rows, and columns of the widest row.
    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
    // The cells that hold text.
    std::int64_t cellCount() const;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets; // in workbook order
};

// The most rows and columns a sheet holds (the spreadsheet programs' own
// bounds); the writer refuses a sheet beyond them.
constexpr int kWorkbookMaxRows = 1'048'576;
constexpr int kWorkbookMaxColumns = 16'384;

// What the reader takes from one workbook before it refuses the file. The
// defaults hold what the data editor's export writes for its largest page
// (a million rows of eight columns, the Bore column among them) with room
// to spare; tests lower them.
struct WorkbookLimits {
    // Bytes unpacked from the zip, over every part read (a part named twice
    // counts twice). Parts are unpacked as they are read, so this bounds the
    // time a workbook takes, not the memory.
    std::int64_t unpackedBytes = 512ll * 1024 * 1024;
    // Bytes a part may unpack beyond what its parser takes from it (up to
    // 512 bytes a token and 8 a character of text): a part of blanks is
    // refused once it passes them.
    std::int64_t idleBytes = 8ll * 1024 * 1024;
    // Cells that hold text, plus rows (every row up to the last becomes a row
    // of a page), per sheet and over the workbook.
    std::int64_t sheetCells = 10'000'000;
    std::int64_t bookCells = 12'000'000;
    int sheets = 4096;
    // Characters of one cell (the spreadsheet program's own limit), and bytes
    // of text over every cell: a shared string counts once for every cell
    // that uses it.
    int cellChars = 32767;
    std::int64_t textBytes = 96ll * 1024 * 1024;
    // Entries of the zip's directory (a workbook has a few parts besides
    // one or two for each sheet).
    std::int64_t zipEntries = 65'536;
};

// Writes the workbook safely (a temporary file in the same folder, renamed
// over the old one). False with `error` set when it cannot be written, and
// for a sheet of more rows or columns than a sheet holds (naming the sheet;
// nothing is written).
//
// Every cell below the first row of a column that is not a text column and
// whose text is a '.' number ("52.80", "-0.50", "007", "1.5E+03") is a
// number cell, with a number format that shows it as typed ("0.00", "000",
// "0.0E+00"); the reader gives that text back. A number no format shows as
// typed (more digits than a number cell keeps, "0.5e3") is still a number
// cell; `changes` gets a line naming the cell and what it reads back as.
// A literal "_xHHHH_" in a text is written so that it reads back as itself.
bool WriteWorkbook(const QString& fileName, const Workbook& book, QString* error = nullptr,
                   QStringList* changes = nullptr);

// The number format code (empty: General) that shows `value` as `text`, a
// '.' number; and the text a number format of that kind shows for a value
// (false for a format code beyond those: sections of an optional '+' or '-',
// '#' or zeros, '.' and zeros, an exponent "E+"/"E-"/"e+"/"e-" and zeros).
QString WorkbookNumberFormat(const QString& text, double value);
bool FormatWorkbookNumber(double value, const QString& format, QString& text);
// The text a number cell of the format reads back as: as the format shows it
// where that text is the same number, else the shortest form of at most 15
// significant digits (a format that rounds loses no digits).
QString WorkbookNumberText(double value, const QString& format);

// Reads every sheet's cells (values as text: shared and inline strings as
// they are, numbers as their number format shows them, or in their shortest
// form where the format is General or one FormatWorkbookNumber does not
// know, booleans as TRUE/FALSE; number cells are marked). False with `error`
// set (naming the file and the part) when the file is not a workbook, is
// damaged, or holds more than the limits allow.
bool ReadWorkbook(const QString& fileName, Workbook& book, QString* error = nullptr,
                  const WorkbookLimits& limits = WorkbookLimits());

// What takes a workbook's sheets while they are read, so that a reader that
// fills pages of its own need not hold a whole sheet: each sheet is
// announced in workbook order and taken whole, cell by cell, or not at all.
// Every sheet is read, checked and counted against the limits the same way
// however it is taken.
class WorkbookReceiver {
public:
    enum class Take {
        Whole,   // the sheet as ReadWorkbook gives it, to sheet()
        Cells,   // its cells as they are read, to cell(), then endSheet()
        Nothing, // read and checked, nothing kept
    };
    virtual ~WorkbookReceiver() = default;
    // Sheet `index` (from 0) begins.
    virtual Take beginSheet(int index, const QString& name) = 0;
    // A sheet taken whole.
    virtual bool sheet(WorkbookSheet&& sheet) = 0;
    // The rows and columns the sheet says it spans (a hint of what is
    // coming, before its cells: a receiver may make room for them; the
    // cells may say otherwise).
    virtual void expect(int rows, int cols)
    {
        (void)rows;
        (void)cols;
    }
    // A cell that holds text, as ReadWorkbook reads it (row and column from
    // 0, in the order the sheet gives them; a cell given again replaces the
    // one before). The bytes are UTF-8, valid during the call only.
    virtual bool cell(int row, int col, std::string_view text, bool number) = 0;
    // The end of a sheet taken cell by cell: `rows` up to the last one that
    // holds text.
    virtual bool endSheet(int rows) = 0;
    // A receiver refuses the workbook by returning false with this set: the
    // read stops, and ReadWorkbook gives false with `error` set to it as it
    // is.
    QString refusal;
};

// Reads the workbook into the receiver (the values as the ReadWorkbook above
// reads them). False with `error` set as there when the file cannot be read,
// or as the receiver's refusal.
bool ReadWorkbook(const QString& fileName, WorkbookReceiver& receiver, QString* error = nullptr,
                  const WorkbookLimits& limits = WorkbookLimits());

} // namespace plat
