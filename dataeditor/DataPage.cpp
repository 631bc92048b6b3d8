/*
 * Holds a page's table and the rules that go with each page type. Titles are row 0 and live in
 * their own list; rows from 1 on lie row after row in one flat vector of UTF-8 cells, which may
 * end before the page's row count does, the rest reading as empty. A table of kinds, looked up by
 * type number, gives prefixes, section keywords, hints and default titles. Around these stand the
 * helpers for typed and imported texts: making a text one line, holding it to its column's length,
 * naming a place in a warning, and putting cells back after an import.
 */
#include "dataeditor/DataPage.h"

#include "compiler/GridPage.h"
#include "dataeditor/DataFileText.h"
#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t kHugeBlock = size_t(8) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

// Blocks under 8 MiB come from operator new, larger ones from aligned_alloc on a 2 MiB boundary. A
// block has to go back through FreeCellBlock with the same byte count, because that count alone
// tells which of the two made it.
void* AllocateCellBlock(size_t bytes)
{
    if (bytes < kHugeBlock)
        return ::operator new(bytes);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size goes up to the
    // next 2 MiB: 8 MiB and one byte becomes 10 MiB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeCellBlock(void* p, size_t bytes) noexcept
{
    // The test must stay the same as in AllocateCellBlock, on the size asked for and not the
    // rounded one; otherwise memory of one allocator would be released by the other.
    if (bytes < kHugeBlock)
        ::operator delete(p);
    else
        std::free(p);
}

TDataPage::TDataPage(TPageRole role, int type, const QStringList& titles, int rowCount) : Role(role), Type(type)
{
    SetTitles(titles);
    SetRowCount(rowCount);
}

// Row 0 answers from the titles and other rows from the stored cells. A place outside the page and
// a row past the stored ones both give an empty text, so a caller cannot tell them apart here.
QString TDataPage::Cell(int row, int col) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rows)
        return {};
    if (row == 0)
        return m_titles[col];
    const size_t i = index(row, col);
    if (i >= m_cells.size())
        return {};
    const std::string_view s = m_cells[i].view();
    return s.empty() ? QString() : plat::TextFromUtf8(s.data(), qsizetype(s.size()));
}

// Sets a title or a cell; a place outside the page is ignored without a word, so the row count has
// to be raised before rows are filled.
void TDataPage::SetCell(int row, int col, const QString& text)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= m_rows)
        return;
    if (row == 0) {
        m_titles[col] = text;
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    SetCellUtf8(row, col, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Sets a cell below the title row and stores further rows when the cell lies past the stored ones.
// Row 0 is refused here, since titles are not among the cells.
void TDataPage::setCellGrowing(int row, int col, std::string_view text)
{
    if (col < 0 || col >= ColCount() || row < 1 || row >= m_rows)
        return;
    const size_t i = index(row, col);
    if (i >= m_cells.size()) {
        // Emptying a cell that is not stored changes nothing, so no rows are made for it.
        if (text.empty())
            return;
        // Storage grows to the end of this row, never to the middle of one: setting row 3 of a
        // page with 5 columns makes 15 cells. The row arithmetic of the other methods counts on
        // whole rows.
        m_cells.resize(size_t(row) * size_t(ColCount()));
    }
    m_cells[i].assign(text);
}

// Looks at the cells below the titles only: row 0 counts as empty even when its title has text, as
// does a place outside the page.
bool TDataPage::CellIsEmpty(int row, int col) const
{
    if (col < 0 || col >= ColCount() || row < 1 || row >= m_rows)
        return true;
    const size_t i = index(row, col);
    return i >= m_cells.size() || m_cells[i].empty();
}

// The bytes are a view of the stored cell, not a copy, so they hold only until that cell is
// changed or the rows are stored anew. Row 0 gives nothing, its titles being kept as QString.
std::string_view TDataPage::CellUtf8(int row, int col) const
{
    if (col < 0 || col >= ColCount() || row < 1 || row >= m_rows)
        return {};
    const size_t i = index(row, col);
    return i < m_cells.size() ? m_cells[i].view() : std::string_view();
}

void TDataPage::SetTitles(const QStringList& titles)
{
    // The column count goes first, so that the cells are laid out for the new number of columns
    // before the titles are replaced.
    SetColCount(int(titles.size()));
    m_titles = titles;
}

int TDataPage::ColWidth(int col) const
{
    // A negative width means that none was set; SetColCount gives new columns -1, so they show the
    // default width.
    if (col < 0 || col >= int(m_widths.size()) || m_widths[col] < 0)
        return DefaultColWidth;
    return m_widths[col];
}

void TDataPage::SetColWidth(int col, int width)
{
    if (col >= 0 && col < int(m_widths.size()))
        m_widths[col] = width;
}

// The count includes the title row and is therefore at least 1. Lowering it drops the cells of the
// rows cut off; raising it again later brings them back empty.
void TDataPage::SetRowCount(int rows)
{
    rows = std::max(rows, 1);
    // Rows past the stored ones are empty: they cost nothing until a cell
    // of theirs is set.
    if (m_cells.size() > size_t(rows - 1) * size_t(ColCount()))
        m_cells.resize(size_t(rows - 1) * size_t(ColCount()));
    m_rows = rows;
}

// Takes over the rows of a page filled elsewhere by swapping the vectors, without copying a cell.
// Titles and widths of this page stay. The column counts must be equal, since a cell's position
// depends on them; with other counts, or with the page itself, nothing happens.
void TDataPage::TakeRows(TDataPage& filled)
{
    if (&filled == this || filled.ColCount() != ColCount())
        return;
    m_cells.swap(filled.m_cells);
    m_rows = filled.m_rows;
    // After the swap `filled` holds this page's former cells; swapping them into a temporary frees
    // their memory at once, where clear() would keep the capacity.
    decltype(m_cells)().swap(filled.m_cells);
    filled.m_rows = 1;
}

// Only sets memory aside for rows that are about to be filled; the row count, title row included
// in `rows`, is not changed.
void TDataPage::ReserveRows(int rows)
{
    if (rows > 1)
        m_cells.reserve(size_t(rows - 1) * size_t(ColCount()));
}

// Lays the stored cells out anew for another number of columns. Columns are added and dropped at
// the right end: what stood in a dropped column is lost, and a new one has an empty title and the
// default width.
void TDataPage::SetColCount(int cols)
{
    cols = std::max(cols, 0);
    const int old = ColCount();
    if (cols == old)
        return;
    const int stored = storedRows();
    std::vector<TCellText, TCellAllocator<TCellText>> cells(size_t(stored) * size_t(cols));
    const int keep = std::min(cols, old);
    // index() must still give positions of the old layout here, so the titles and widths change
    // only after the loop. From 5 columns to 3, the cell in row 2, column 1 moves from position 6
    // to position 4.
    for (int r = 1; r <= stored; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r - 1) * size_t(cols) + size_t(c)] = std::move(m_cells[index(r, c)]);
    m_cells = std::move(cells);
    while (m_titles.size() > cols)
        m_titles.removeLast();
    while (m_titles.size() < cols)
        m_titles.append(QString());
    m_widths.resize(size_t(cols), -1);
}

void TDataPage::InsertRows(int at, int count)
{
    if (count <= 0)
        return;
    // Row 0 is never pushed down, and an `at` equal to the row count appends.
    at = std::clamp(at, 1, m_rows);
    const size_t cols = size_t(ColCount());
    // Cells are moved only when stored rows lie at or below the place. With 3 stored rows,
    // inserting at row 2 moves rows 2 and 3, while inserting at row 5 just raises the row count.
    if (at - 1 < storedRows())
        m_cells.insert(m_cells.begin() + std::ptrdiff_t(size_t(at - 1) * cols), size_t(count) * cols, TCellText());
    m_rows += count;
}

void TDataPage::RemoveRows(int at, int count)
{
    if (at < 1 || at >= m_rows || count <= 0)
        return;
    count = std::min(count, m_rows - at);
    const size_t cols = size_t(ColCount());
    const int stored = storedRows();
    // Both ends are held to the stored rows, so a range wholly past them erases nothing. With 3
    // stored rows in a page of 10, removing 4 rows from row 3 gives 2 and 3: one stored row goes,
    // and the row count falls to 6.
    const int from = std::min(at - 1, stored), to = std::min(at - 1 + count, stored);
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(size_t(from) * cols), m_cells.begin() + std::ptrdiff_t(size_t(to) * cols));
    m_rows -= count;
}

// Empties the rows and gives their memory back, but leaves the row count as it was: the rows are
// still there and read as empty.
void TDataPage::ClearRows()
{
    m_cells.clear();
    m_cells.shrink_to_fit();
}

// Searches upward from the last stored row and gives 0 when no row below the titles is used.
// Blanks and control characters do not make a row used.
int TDataPage::LastUsedRow() const
{
    const int cols = ColCount();
    for (int r = storedRows(); r >= 1; --r) {
        for (int c = 0; c < cols; ++c) {
            const std::string_view s = m_cells[index(r, c)].view();
            // The cast matters where char is signed: the bytes of a non-ASCII letter are 128 and
            // above and would otherwise be negative and pass for blanks.
            if (std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) > 32; }))
                return r;
        }
    }
    return 0;
}

// ------------------------------------------------------------ page kinds

namespace {

// One row of the table per page type number. Several types may share a prefix and a keyword (5 and
// 6, 9 and 33, 17 and 24), so only the number tells them apart.
struct KindInfo {
    int type;
    const char* prefix;
    const char* keyword;
    const char* hint;
    const char* titles;
};

// Titles are separated by '|'.
const KindInfo kKinds[] = {
    {1, "EDT", "GROUP:", "Edit Text: ", "Entity Name|Enter Text ( up to 120 characters )"},
    {28, "NOT", "NOTE-TEXT:", "Note", "Entity Name|Enter Text ( Double Click for Editor )"},
    {21, "SET", "SETUP:", "", "Start Depth|Ending Depth|Easting|Northing|Elevation (KB)"},
    {5, "LTH", "LITH:", "Lithology:", "Top|Base|Lithology|Contact|Description ( up to 2000 Characters )"},
    {6, "LTH", "LITH:", "Lithology:", "Top|Base|Lithology|Contact|Description ( up to 2000 Characters )"},
    {7, "SCB", "ORIENTATION:", "Orientation:", "Depth|Bearing|Inclination"},
    {8, "CRV", "CURVE:", "Curve:", "Depth|Value"},
    {9, "HST", "HISTOGRAM:", "Interval-Data:", "Top|Base|Value"},
    {33, "HST", "HISTOGRAM:", "Interval-Data:", "Top|Base|Value"},
    {10, "FIL", "FILLBAR:", "Fill Column:", "Top|Base|Fill"},
    {11, "TXT", "TEXT-COLUMN:", "Text Column:", "Depth|Text"},
    {12, "PPP", "PERCENT:", "Pattern Percent:", "Top|Base|LIMESTONE|SHALE|SANDSTONE"},
    {13, "SYM", "SYMBOL-COLUMN:", "Symbol Column:", "Depth/Top|Base (optional)|Symbol|Size"},
    {15, "BMP", "BITMAP:", "Bitmap:", "Top|Base|Header Base (Top Clip)|Footer Top (Base Clip)|Bitmap"},
    {16, "WCN", "WELL-COLUMN:", "Well Column:", "Top|Base|Outer Diam.|Inner Diam.|Material|Offset|Caption"},
    {17, "MCR", "MULTICURVE:", "Multi-Curve: ", "Depth|Curve 1|Curve 2|Curve 3"},
    {24, "MCR", "MULTICURVE:", "Cross Fill", "Depth|Curve1|Curve2"},
    {18, "MHS", "MULTIHISTOGRAM:", "Multi-Interval-Data\r\nBargraph/Text: ", "Top|Base|I-Data 1|I-Data 2|I-Data 3"},
    {23, "VTX", "VERT-TEXT:", "Vertical Text:", "Top|Base|Text ( up to 255 characters )"},
    {26, "HZL", "HORZ-LINE:", "Horizontal Line:", "Left Depth (Default)|Right Depth"},
    {27, "INB", "INTERBED:", "Interbed:", "Top|Base|Lithology"},
    {32, "TAD", "TADPOLE:", "Tadpole Column:", "Depth|Azimuth|Dip|Color|Value"},
    {34, "SCA", "SCALE-TABLE", "Scale Table", "Top|Base|Minimum Value|Maximum Value"},
};

// Gives null for a type that is not in the table; the functions built on it turn that into an
// empty result, or for PageHint into the bare name.
const KindInfo* findKind(int type)
{
    for (const KindInfo& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

} // namespace

QString PagePrefix(int type)
{
    const KindInfo* k = findKind(type);
    return k ? QString::fromLatin1(k->prefix) : QString();
}

// Finds the type by the first three letters of a grid's name, in any case. It does not fully undo
// PagePrefix: of types that share a prefix one is chosen, so LTH gives 5 and not 6, HST 9 and not
// 33, MCR 17 and not 24. A name with no known prefix, or a shorter one, counts as 21, the setup
// page.
int GridNameToPageType(const QString& name)
{
    static const struct {
        const char* prefix;
        int type;
    } table[] = {{"SET", 21}, {"EDT", 1},  {"NOT", 28}, {"LTH", 5},  {"INB", 27}, {"CRV", 8},  {"HST", 9},
                 {"HZL", 26}, {"FIL", 10}, {"TXT", 11}, {"SCB", 7},  {"PPP", 12}, {"SYM", 13}, {"BMP", 15},
                 {"WCN", 16}, {"MCR", 17}, {"MHS", 18}, {"VTX", 23}, {"TAD", 32}, {"SCA", 34}};
    const QStringView p = QStringView(name).left(3);
    for (const auto& t : table)
        if (p.compare(QLatin1String(t.prefix), Qt::CaseInsensitive) == 0)
            return t.type;
    return 21;
}

// Works on whole code points, so a character of two UTF-16 units becomes one '_' and not two.
// "Core #2 (m)" gives "Core__2__m_"; different names can give the same result.
QString EntityNameToIdent(const QString& name)
{
    // Letters and digits of every script are kept (a sheet of a workbook
    // is named by them), accents and all; anything else is '_'.
    QString out;
    out.reserve(name.size());
    for (const char32_t u : name.toUcs4()) {
        const bool keep = u == U'_' || QChar::isLetterOrNumber(u) || QChar::isMark(u);
        if (keep)
            out += QString::fromUcs4(&u, 1);
        else
            out += QLatin1Char('_');
    }
    return out;
}

QString TextTerminatorSetting()
{
    const QString t = gLogSettings.TextTerminator;
    // Never empty, which the callers need: an empty terminator would be found in every text, and
    // the replacing loop of SingleLineCellText would not end.
    return t.isEmpty() ? QStringLiteral("^") : t;
}

// Makes a text fit for one cell: line ends at its end are dropped, each other TAB or line end
// becomes a blank, then the terminator is taken out. "a", CR LF, "b", LF gives "a b".
QString SingleLineCellText(const QString& text)
{
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    QString out;
    out.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (!isBreak(c)) {
            out += c;
            continue;
        }
        // CR LF is one line end, so the LF is stepped over and the pair makes a single blank.
        if (c == QLatin1Char('\r') && i + 1 < end && text[i + 1] == QLatin1Char('\n'))
            ++i;
        out += QLatin1Char(' ');
    }
    // The terminator becomes a blank like a TAB. A terminator of several
    // characters may be made again by a replacement ("^^ " with "^ "), so
    // the replacing goes on until none is left; each round shortens the
    // text. A terminator that is one blank cannot be kept out of a text.
    const QString term = TextTerminatorSetting();
    if (term == QLatin1String(" "))
        return out;
    while (out.contains(term)) {
        out.replace(term, QStringLiteral(" "));
        // A blank cannot make a terminator of one other character again, so one round is enough.
        if (term.size() == 1)
            break;
    }
    return out;
}

// Answers whether SingleLineCellText would change the text, without building the new one; the two
// must go by the same characters and the same exception for a blank terminator.
bool HoldsLineBreaks(const QString& text)
{
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    const QString term = TextTerminatorSetting();
    return term != QLatin1String(" ") && text.contains(term);
}

// Names a page as a user knows it from the data file: the section keyword and the caption, so type
// 8 with the caption "GR" gives "CURVE: GR". A type without a keyword is named by its grid name.
QString PagePlace(const TDataPage& page)
{
    switch (page.Role) {
    case TPageRole::Setup:
        return QStringLiteral("SETUP:");
    case TPageRole::Notes:
        return QStringLiteral("NOTE-TEXT:");
    case TPageRole::DefaultEditText:
        return QStringLiteral("EDIT-TEXT:");
    case TPageRole::EditTextGroup:
        return QStringLiteral("EDIT-TEXT: ") + page.Caption;
    case TPageRole::Data:
        break;
    }
    QString where = SectionKeyword(page.Type);
    if (where.isEmpty())
        where = page.GridName;
    if (!page.Caption.isEmpty())
        where += QLatin1Char(' ') + page.Caption;
    return where.trimmed();
}

QString TDataPage::CellText(int row, int col) const
{
    QString text = Cell(row, col);
    // A column the data file holds as numbers that the compile takes as
    // text (a histogram's values, which may be labels): the Save writes a
    // number typed there with '.', and the compile of the page takes it so.
    if (row > 0 && Role == TPageRole::Data && !GridColumnReadsNumbers(Type, col) && PageNumberColumn(Type, col))
        text = LocaleToDotNumber(text);
    return text;
}

QString CellPlace(const TDataPage& page, int row, int col)
{
    // The column's title without its hint ("Description ( up to 2000
    // Characters )" is the description).
    QString title = page.Titles().value(col);
    const qsizetype hint = title.indexOf(QLatin1String(" ("));
    // A title that starts with the hint keeps it, as cutting there would leave nothing to show. A
    // cell without a title is named by its column number counted from 1.
    if (hint > 0)
        title.truncate(hint);
    title = title.trimmed();
    return QStringLiteral("%1 row %2 %3")
        .arg(PagePlace(page))
        .arg(row)
        .arg(title.isEmpty() ? QStringLiteral("column %1").arg(col + 1) : title);
}

// Limits are in UTF-16 units, as QString counts them, not in bytes. They hang on the type and the
// column together: in type 28 column 0 is a name and column 1 a long text.
int CellLengthLimit(int pageType, int col)
{
    if (((pageType == 5 || pageType == 6) && col == 4) || (pageType == 11 && col == 1) || (pageType == 28 && col == 1))
        return kMaxDescriptionLength;
    // Edit texts and the names of edit texts and notes: what a compiled log keeps.
    if ((pageType == 1 || pageType == 28) && col == 0)
        return kMaxEntityNameLength;
    if (pageType == 1 && col == 1)
        return kMaxEditTextLength;
    // Keywords: what a compiled log keeps and a keyword file looks up.
    if (IsKeywordCell(pageType, col))
        return kMaxKeywordLength;
    return 255;
}

bool IsKeywordCell(int pageType, int col)
{
    return ((pageType == 5 || pageType == 6 || pageType == 10 || pageType == 27) && col == 2) ||
           (pageType == 16 && col == 4);
}

// Gives the text back whole when it fits, otherwise its first characters up to the limit. `cut`
// may be null; if given, it gets the cell's place and the length before the cut.
QString HoldToCellLimit(const TDataPage& page, int row, int col, const QString& text, QStringList* cut)
{
    const int limit = CellLengthLimit(page.Type, col);
    if (text.size() <= limit)
        return text;
    if (cut)
        cut->append(CellPlace(page, row, col) + QStringLiteral(" (%1 characters)").arg(text.size()));
    return text.left(limit);
}

void TDataPage::HoldToCellLimits(QStringList* cut)
{
    const int cols = ColCount();
    if (cols == 0)
        return;
    std::vector<int> limits;
    for (int c = 0; c < cols; ++c)
        limits.push_back(CellLengthLimit(Type, c));
    const int rows = storedRows();
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // A cell of no more UTF-8 bytes than the limit has no more
            // characters either.
            if (m_cells[index(r, c)].view().size() <= size_t(limits[size_t(c)]))
                continue;
            // More bytes than the limit does not yet mean too many characters: 200 letters "é" are
            // 400 bytes but fit a limit of 255, so the characters are counted before anything is
            // cut.
            const QString text = Cell(r, c);
            if (text.size() > limits[size_t(c)])
                SetCell(r, c, HoldToCellLimit(*this, r, c, text, cut));
        }
}

void WarnNamingItems(const QString& text, const QStringList& items)
{
    if (items.isEmpty())
        return;
    QString message = text;
    // Ten items at most are named, to keep the message readable; of 12 items it shows ten and then
    // "and 2 more".
    const int shown = int(std::min<qsizetype>(items.size(), 10));
    for (int i = 0; i < shown; ++i)
        message += QStringLiteral("\r\n  ") + items[i];
    if (items.size() > shown)
        message += QStringLiteral("\r\n  and %1 more").arg(items.size() - shown);
    ShowWarning(message);
}

void WarnCutCells(const QString& source, const QStringList& cut)
{
    WarnNamingItems(QStringLiteral("Texts longer than the editor takes were cut while importing [") + source +
                        QStringLiteral("] (descriptions, text columns and notes to %1 characters, keywords to %2, other cells to 255):")
                            .arg(kMaxDescriptionLength)
                            .arg(kMaxKeywordLength),
                    cut);
}

// Reads the settings and the column limits once, for use on many cells. A terminator or locale
// changed later is not seen, and the limits belong to the type and columns of this page.
TImportedCellRules::TImportedCellRules(const TDataPage& page)
    : m_terminator(TextTerminatorSetting().toStdString()), m_localeUsesDot(LocaleUsesDot())
{
    if (m_terminator == " ")
        m_terminator.clear(); // a blank cannot be kept out of texts
    m_stops = "\t\r\n";
    // Only the first byte of the terminator is a stop; NeedsSingleLine finds it as the fourth
    // character and looks for the whole terminator itself.
    if (!m_terminator.empty())
        m_stops += m_terminator[0];
    for (int c = 0; c < page.ColCount(); ++c)
        m_limits.push_back(CellLengthLimit(page.Type, c));
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
// Adding 0x7F to the low seven bits of a byte sets its top bit unless those bits are zero, and the
// sum is at most 0xFE, so nothing carries into the next byte. A byte 0x00 ends as 0x80, a byte
// 0x01 as 0.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in each byte of `w` that is zero, in no other.
std::uint64_t zeroBytes(std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

// True when a byte of `w` is TAB, CR, LF or the byte repeated in `first`.
bool holdsStop(std::uint64_t w, std::uint64_t first)
{
    // XOR with a repeated byte leaves zero exactly where the word holds that byte, which turns the
    // search into one for zero bytes.
    return (zeroBytes(w ^ (kEveryByte * '\t')) | zeroBytes(w ^ (kEveryByte * '\r')) |
            zeroBytes(w ^ (kEveryByte * '\n')) | zeroBytes(w ^ first)) != 0;
}

std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    // memcpy reads from any address, where a cast pointer would need an aligned one. The byte
    // order does not matter, as only the presence of a byte is asked for.
    std::memcpy(&w, p, 8);
    return w;
}

std::uint64_t load4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// True when a byte of the text is TAB, CR, LF or `first`. The bytes are
// looked at eight at a time, in words made of the text's own bytes only
// (overlapping or repeated where the text is shorter than a word), never a
// byte outside it.
bool holdsStop(std::string_view s, char first)
{
    const std::uint64_t f = kEveryByte * static_cast<unsigned char>(first);
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (holdsStop(load8(p + i), f))
                return true;
        // The rest is covered by the last eight bytes, which overlap those already seen: for 13
        // bytes the words start at 0 and 5.
        return n % 8 != 0 && holdsStop(load8(p + n - 8), f);
    }
    if (n >= 4)
        return holdsStop(load4(p) | (load4(p + n - 4) << 32), f);
    if (n == 0)
        return false;
    // One to three bytes: the first, the middle and the last, the first
    // filling the rest of the word.
    const auto byte = [](char c) { return std::uint64_t(static_cast<unsigned char>(c)); };
    // The first byte fills the word, and each XOR turns one place of it into another byte: p[0] ^
    // p[n / 2] over p[0] leaves p[n / 2]. With one byte all three are the same; with two, the
    // middle one is the last.
    return holdsStop(kEveryByte * byte(p[0]) ^ ((byte(p[0]) ^ byte(p[n / 2])) << 8) ^ ((byte(p[0]) ^ byte(p[n - 1])) << 16),
                     f);
}

} // namespace

bool TImportedCellRules::NeedsSingleLine(std::string_view s) const
{
    // One pass over the field for most fields, a word at a time.
    const char first = m_stops.size() > 3 ? m_stops[3] : '\t';
    if (!holdsStop(s, first))
        return false;
    // For a terminator of one byte, or none, a stop found is already the answer. A longer one
    // needs the second look: with "^^" the text "10^5" stops at "^" but holds no terminator.
    return m_terminator.size() <= 1 || s.find_first_of("\t\r\n") != std::string_view::npos ||
           s.find(m_terminator) != std::string_view::npos;
}

// Keeps the non-empty cells of the given columns in the rows about to be overwritten, along with
// the row count. The first row has to be 1 or more, since titles are not kept. The sums are done
// in 64 bits so that a large `count` cannot overflow before it is held to the last row.
TPageRestore::TPageRestore(const TDataPage& page, int firstRow, qint64 count, std::vector<int> columns)
    : m_rows(page.RowCount()), m_first(firstRow), m_cols(std::move(columns))
{
    const qint64 last = std::min<qint64>(qint64(m_rows) - 1, qint64(firstRow) + count - 1);
    for (qint64 r = firstRow; r <= last; ++r)
        for (int c : m_cols)
            if (!page.CellIsEmpty(int(r), c))
                m_cells.push_back({int(r), c, page.Cell(int(r), c)});
}

// Undoes an import that wrote `written` rows from the first one on; with first row 5 and 3 rows
// written, rows 5 to 7 are put back. `written` must not be more than the count given to the
// constructor, as rows past that were not kept.
void TPageRestore::Restore(TDataPage& page, qint64 written) const
{
    // The row count comes first, because SetCell ignores rows outside the page; it also drops the
    // rows that were added at the end.
    if (page.RowCount() != m_rows)
        page.SetRowCount(m_rows);
    const qint64 last = std::min<qint64>(qint64(m_rows) - 1, qint64(m_first) + written - 1);
    for (qint64 r = m_first; r <= last; ++r)
        for (int c : m_cols)
            page.SetCell(int(r), c, QString());
    for (const Cell& cell : m_cells)
        if (cell.row <= last)
            page.SetCell(cell.row, cell.col, cell.text);
}

TImportRowCheck CheckImportRowCount(double rows, const TRowCountQuestion& ask)
{
    // Written as a negated test so that NaN, for which each comparison is false, ends as TooMany.
    // The count is a double so that sizes beyond an int can be judged too.
    if (!(rows <= double(kMaxPageRows)))
        return TImportRowCheck::TooMany;
    if (rows <= double(kAskPageRows))
        return TImportRowCheck::Go;
    // With no question to ask, a large import is declined rather than run.
    return ask && ask(rows) ? TImportRowCheck::Go : TImportRowCheck::Declined;
}

QString TooManyImportRowsText(const QString& fileName, double rows)
{
    // The limit keeps the conversion to qint64 within range; infinity, NaN and huge values are put
    // in words.
    const QString count =
        std::isfinite(rows) && rows < 1e15 ? QString::number(qint64(rows)) : QStringLiteral("too many");
    // One arg() call fills the three places together, so a "%2" within a file name is not taken
    // for a place.
    return QStringLiteral("[%1] - the import would make %2 rows; a page holds at most %3 rows.")
        .arg(fileName, count, QString::number(kMaxPageRows));
}

// Breaks a text into lines of about 120 characters, at blanks where it can. The blank at a break
// is dropped: 130 characters with the last usable blank at index 100 give lines of 100 and 29. An
// empty text gives one empty line, so the list is never empty.
QStringList SplitDescriptionLines(const QString& text)
{
    QStringList lines;
    QString rest = text;
    if (rest.isEmpty())
        return {QString()};
    while (!rest.isEmpty()) {
        if (rest.size() <= 120) {
            if (rest.endsWith(QLatin1Char(' ')))
                rest.chop(1);
            lines.append(rest);
            break;
        }
        // The last blank within the first 120 characters, except one that
        // would leave an empty line or start the next line with ':' (which
        // reads as a comment line).
        qsizetype blank = -1;
        // Here the text has more than 120 characters, so rest[i + 1] exists even for index 119.
        for (qsizetype i = 119; i > 0; --i) {
            if (rest[i] == QLatin1Char(' ') && rest[i + 1] != QLatin1Char(':')) {
                blank = i;
                break;
            }
        }
        if (blank >= 0) {
            lines.append(rest.left(blank));
            rest.remove(0, blank + 1);
        } else {
            // A character of two UTF-16 units is not cut in two.
            const qsizetype cut = rest[119].isHighSurrogate() && rest[120].isLowSurrogate() ? 121 : 120;
            lines.append(rest.left(cut));
            rest.remove(0, cut);
        }
    }
    return lines;
}

// The test for an unknown type is needed for the empty list: splitting an empty string would give
// one empty title.
QStringList PageTitles(int type)
{
    const KindInfo* k = findKind(type);
    return k ? QString::fromLatin1(k->titles).split(QLatin1Char('|')) : QStringList();
}

QString PageHint(int type, const QString& name)
{
    const KindInfo* k = findKind(type);
    if (!k)
        return name;
    switch (type) {
    case 9:
    case 33:
        return QString::fromLatin1(k->hint) + name + QStringLiteral("\r\nHistogram/Text");
    case 24:
    case 34:
    case 28:
        return QString::fromLatin1(k->hint);
    case 17:
    case 18: {
        QString h = QString::fromLatin1(k->hint);
        const QStringList t = PageTitles(type);
        // Lists the value columns only, passing over the depth of type 17 and the top and base of
        // type 18. The titles are the table's defaults, not those of a particular page.
        for (int i = type == 17 ? 1 : 2; i < t.size(); ++i)
            h += QStringLiteral("\r\n") + t[i];
        return h;
    }
    default:
        return QString::fromLatin1(k->hint) + name;
    }
}

QString SectionKeyword(int type)
{
    const KindInfo* k = findKind(type);
    return k ? QString::fromLatin1(k->keyword) : QString();
}

// Built at the first call and kept for the rest of the program, so the reference stays valid. The
// number identifies an entry, not the text: 24 and 17 are both "Multi-Curve". Types 1, 6, 21, 28
// and 33 are in the table of kinds but not offered here.
const std::vector<TPageKindEntry>& NewDataItemKinds()
{
    static const std::vector<TPageKindEntry> kinds = {
        {"&Bitmap", "Bitmap", 15},
        {"C&rossplot Curves...", "Multi-Curve", 24},
        {"&Curve", "Curve", 8},
        {"&Fillbar", "Fill Bar", 10},
        {"&Horizontal Line", "Horizontal Line", 26},
        {"&Interbeds", "Interbeds", 27},
        {"Interval-&Data", "Interval Data", 9},
        {"&Lithology", "Lithology", 5},
        {"&Multi-Curve", "Multi-Curve", 17},
        {"M&ulti-Interval-Data", "Multi-Histogram", 18},
        {"&Orientation", "Orientation", 7},
        {"&Percent", "Percent", 12},
        {"Sc&ale Table", "Scale Table", 34},
        {"&Symbol", "Symbol Column", 13},
        {"&Tadpoles", "Tadpoles", 32},
        {"Te&xt-Column", "Text Column", 11},
        {"&Vertical-Text", "Vertical Text", 23},
        {"&Well-Column", "Well Column", 16},
    };
    return kinds;
}
