/*
 * Turns one grid of text cells into the column files of one log column. AddGridPage creates the
 * files and hands them to a TPageWriter, which walks the rows from 1 on and writes records whose
 * layout depends on the numeric kind. A data error is left as ErrorCode, ErrorRow and ErrorCol in
 * the TBinaryData and stops the page, while a failed text write is thrown. Rows and values that
 * are merely left out are noted in the same store, and the page goes on. GridColumnCells decides
 * which cells are numbers, both for the writer and for the GridCellReads checks, so a change there
 * alters both.
 */
#include "compiler/GridPage.h"

#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/NumberText.h"
#include "foundation/StyledLines.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileSettings.h"
#include "compiler/RowRecords.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Utils.h"
#include "platform/Bytes.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/PlainDecimal.h"
#include "platform/Responder.h"
#include "platform/UserLocale.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

// One shared, modifiable set of hooks, created with both of them unset at the first call. A hook
// set here stays in force for the pages that follow until it is replaced.
TGridPageQuestions& GridPageQuestions()
{
    static TGridPageQuestions q;
    return q;
}

// Empty here means no characters at all: a cell holding a single space makes the row count as
// filled, unlike the trimmed tests elsewhere in this code. The range is clamped to the grid, so a
// toCol past the last column is harmless.
bool IsRowBlank(const TGridPageSource& grid, int row, int fromCol, int toCol)
{
    if (toCol < fromCol)
        return true;
    const int last = std::min(toCol, grid.ColCount() - 1);
    for (int c = std::max(fromCol, 0); c <= last; ++c)
        if (!grid.CellText(row, c).isEmpty())
            return false;
    return true;
}

// Columns count from 0, and whatever is not listed is text. For kind 15, columns 0 and 1 are
// numbers, 2 and 3 whole numbers and 4 text; for kind 13, column 2 is text between number columns.
TGridCells GridColumnCells(int kind, int col)
{
    if (col < 0)
        return TGridCells::Text;
    const auto numbersIf = [](bool yes) { return yes ? TGridCells::Numbers : TGridCells::Text; };
    switch (kind) {
    case 8:
    case 12:
    case 17:
        return TGridCells::Numbers;
    case 5:
    case 9:
    case 10:
    case 18:
    case 23:
    case 26:
    case 27:
        return numbersIf(col <= 1);
    case 15:
        return col <= 1 ? TGridCells::Numbers : col <= 3 ? TGridCells::WholeNumbers : TGridCells::Text;
    case 7:
        return numbersIf(col <= 2);
    case 11:
        return numbersIf(col == 0);
    case 13:
        return numbersIf(col <= 1 || col == 3);
    case 16:
        return numbersIf(col <= 3 || col == 5);
    case 32:
        return numbersIf(col <= 4);
    case 34:
        return numbersIf(col <= 3);
    default:
        return TGridCells::Text;
    }
}

bool GridColumnReadsNumbers(int kind, int col) { return GridColumnCells(kind, col) != TGridCells::Text; }

bool ReadGridNumber(int kind, int col, const QString& text, double& v)
{
    switch (GridColumnCells(kind, col)) {
    case TGridCells::Numbers:
        return ReadNumberCell(text, v);
    case TGridCells::WholeNumbers: {
        std::int32_t whole = -1;
        // Blanks are turned away before ReadClip is asked, so an empty clip counts as no number.
        // The value is read into a local first, which keeps v untouched on failure.
        if (text.trimmed().isEmpty() || !rowrec::ReadClip(text, whole))
            return false;
        v = whole;
        return true;
    }
    default:
        return false;
    }
}

// True does not mean that a number is present: text columns and blank cells pass too. The value
// read is dropped, as only the verdict matters.
bool GridCellReads(int kind, int col, const QString& text)
{
    double v = 0;
    return GridColumnCells(kind, col) == TGridCells::Text || text.trimmed().isEmpty() ||
           ReadGridNumber(kind, col, text, v);
}

bool GridCellReads(int kind, int col, std::string_view utf8)
{
    const TGridCells cells = GridColumnCells(kind, col);
    if (cells == TGridCells::Text)
        return true;
    // The common [-]digits[.digits] form, with or without blanks around it
    // (a dBASE field keeps its padding), is a number by the rule of number
    // cells: the text's blanks are trimmed and ReadNumberCell takes what is
    // left by the same scan. A text of blanks alone is an empty cell.
    if (cells == TGridCells::Numbers && !utf8.empty()) {
        const char* first = utf8.data();
        const char* last = first + utf8.size();
        const char* stop = nullptr;
        double v = 0;
        // The scan must have used up the whole text. For "12ab" it stops early, and the cell goes
        // on to the full check below instead of passing on its first digits.
        if (plat::ScanPlainDecimal(first, last, stop, v) && stop == last)
            return true;
        // Space and the control characters from tab to carriage return. Other Unicode blanks are
        // not stripped here, so such a cell is settled by the QString overload.
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (first != last && blank(*first))
            ++first;
        while (last != first && blank(last[-1]))
            --last;
        if (first == last)
            return true;
        // Scans again only when trimming took something off; otherwise this would repeat the scan
        // that has just failed.
        if ((first != utf8.data() || last != utf8.data() + utf8.size()) &&
            plat::ScanPlainDecimal(first, last, stop, v, utf8.data()) && stop == last)
            return true;
    }
    // The short cuts above can only accept. A refusal is decided here by the full rule, and so is
    // each whole-number cell.
    return GridCellReads(kind, col, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

namespace {

// True means Ignore. A hook that is set replaces the dialog entirely, and the kind is then unused;
// in the dialog, Abort is the default answer.
bool askAbortIgnore(const QString& text, const std::function<bool(const QString&)>& hook, plat::MessageKind kind)
{
    if (hook)
        return hook(text);
    plat::Message m;
    m.kind = kind;
    m.text = text;
    m.buttons = plat::ansAbort | plat::ansIgnore;
    m.defaultAnswer = plat::ansAbort;
    return plat::CurrentResponder().ask(m) == plat::ansIgnore;
}

// Raised when a text line cannot be written; carries the page's message.
[[noreturn]] void rethrowTextFailure(const std::exception& e, const char* what, int row)
{
    // Only the text of the first exception survives. Its type becomes std::runtime_error, and the
    // message ends with the row, as in "... Row = 7".
    throw std::runtime_error(std::string(e.what()) + what + std::to_string(row));
}

// Writes the rows of one page and lives only as long as that page; the store, grid and column
// writer are borrowed and must outlive it. In its bool methods for reading cells and writing rows,
// false means that ErrorCode has been set and the page must stop. A row that is skipped on purpose
// returns true.
class TPageWriter {
public:
    TPageWriter(TBinaryData& data, const TGridPageSource& grid, int kind, TColumnWriter& w, const QString& title)
        : d(data), g(grid), kind(kind), w(w), title(title)
    {
    }

    void run();

private:
    TBinaryData& d;
    const TGridPageSource& g;
    int kind;
    TColumnWriter& w;
    QString title;

    QString cell(int row, int col) const { return g.CellText(row, col); }
    // A cell that goes into the log as text: letters a log cannot keep are
    // noted by the cell's place.
    QString text(int row, int col) const
    {
        QString t = g.CellText(row, col);
        for (const QChar c : t)
            if (c.unicode() >= 0x80) {
                // Notes count columns from 1, whereas ErrorCol counts from 0. One note per cell is
                // enough, since it carries the whole text, so the loop stops at the first such
                // letter.
                d.NoteLettersOutside(title, row, col + 1, t);
                break;
            }
        return t;
    }
    bool fail(int code)
    {
        // Row and column must already be in the store: run or curves sets ErrorRow, and the
        // reading helpers set ErrorCol before they try a cell. Returning false lets callers write
        // "return fail(32)".
        d.ErrorCode = code;
        return false;
    }
    // A number cell reads by the table of number columns that the editor's
    // Save asks too, and by the one rule of number cells.
    bool toNumber(int row, int col, double& v) const { return ReadGridNumber(kind, col, cell(row, col), v); }
    // A depth cell, signed; error 32 when it is no number.
    bool depth(int row, int col, double& v)
    {
        d.ErrorCol = col;
        if (!toNumber(row, col, v))
            return fail(32);
        // From here on depths carry the store's sign: with a DepthSign of -1, a typed 1200 becomes
        // -1200, and a larger value lies higher in the log.
        v *= d.DepthSign;
        return true;
    }
    bool number(int row, int col, int code, double& v)
    {
        d.ErrorCol = col;
        // Unlike depth, this leaves the sign as typed, and the caller chooses the error code.
        return toNumber(row, col, v) || fail(code);
    }
    // An optional number: an empty cell is missing; text that is no number
    // is missing too and named after the compile.
    double numberOr(int row, int col, double fallback)
    {
        d.ErrorCol = col;
        // Set only when toNumber succeeds and read only then. The fallback path sets no ErrorCode,
        // so a bad optional value never stops the page.
        double v;
        const QString text = cell(row, col);
        if (toNumber(row, col, v))
            return v;
        if (!text.trimmed().isEmpty())
            d.NoteUnreadValue(title, row, col + 1, text);
        return fallback;
    }
    bool interval(int row, double& top, double& base, const char* prefix)
    {
        // The base is read only after the top has been accepted, so ErrorCol points at the first
        // bad cell of the two.
        if (!depth(row, 0, top) || !depth(row, 1, base))
            return false;
        return swapCheck(top, base, prefix);
    }
    bool swapCheck(double& top, double& base, const char* prefix)
    {
        // Compares signed depths, and equal ends pass. With a DepthSign of -1, a typed top of 200
        // and base of 100 become -200 and -100; the top is then smaller, so the interval is upside
        // down.
        if (!(top < base))
            return true;
        if (!d.IgnoreSwapped) {
            const QString text = QString::fromLatin1(prefix) +
                                 QStringLiteral("The Top of this interval [%1] is lower than the Bottom [%2]. ")
                                     .arg(QString::number(top * d.DepthSign, 'f', 6),
                                          QString::number(base * d.DepthSign, 'f', 6));
            if (!askAbortIgnore(text, GridPageQuestions().ignoreSwapped, plat::MessageKind::Warning))
                return fail(32);
            // One Ignore covers the remaining rows of the page; AddGridPage sets the flag afresh
            // from the settings for the next one.
            d.IgnoreSwapped = true;
        }
        std::swap(top, base);
        return true;
    }
    // Top and base of a lithology or interbed row; an empty base is missing
    // and is not checked for swapping, a base that is no number is error 32.
    bool lithInterval(int row, colfile::LithRecord& rec, const char* prefix)
    {
        if (!depth(row, 0, rec.top))
            return false;
        if (cell(row, 1).trimmed().isEmpty()) {
            d.ErrorCol = 1;
            // A marker and not a depth, so it is stored without DepthSign.
            rec.base = colfile::kNoBase;
            return true;
        }
        double base;
        if (!depth(row, 1, base))
            return false;
        rec.base = base;
        return swapCheck(rec.top, rec.base, prefix);
    }
    // A row whose key columns are empty: left out, and what else it holds
    // named, as the compile of the data file names it.
    bool passedRow(int row)
    {
        // Must be used only for kinds with at least one key column. With 0 keys the range would
        // end at -1, IsRowBlank would answer true, and each row of the page would be dropped. A
        // row that is empty throughout is passed as well, but leaves no note.
        const int keys = GridRowKeyColumns(kind);
        if (!IsRowBlank(g, row, 0, keys - 1))
            return false;
        std::vector<std::pair<int, QString>> cells;
        for (int c = keys; c < g.ColCount(); ++c)
            cells.emplace_back(c, cell(row, c));
        NotePassedRow(d, title, row, cells);
        return true;
    }
    void textLine(const QString& text, const char* what, int row)
    {
        try {
            w.writeTextLine(text);
        } catch (const std::exception& e) {
            rethrowTextFailure(e, what, row);
        }
    }

    void curves();
    bool row(int r);
};

// Kinds 1 and 28 have their own loops and kinds 8 and 17 go to curves. The rest may write a width
// and headings first, and then go row by row until one fails.
void TPageWriter::run()
{
    const int cols = g.ColCount();
    if (kind == 1) {
        for (int r = 1; r < g.RowCount(); ++r) {
            colfile::EditTextRecord rec;
            rec.name = d.KeepText(text(r, 0), kMaxEntityNameLength, title, r, 1);
            rec.text = d.KeepText(text(r, 1), kMaxEditTextLength, title, r, 2);
            // Both parts are needed: a row with a name but no text, or the reverse, gives no
            // record and no error.
            if (!rec.name.isEmpty() && !rec.text.isEmpty())
                w.writeRecord(rec.encode());
        }
        return;
    }
    if (kind == 28) {
        const QString term = CurrentCompileSettings().textTerminator;
        for (int r = 1; r < g.RowCount(); ++r) {
            colfile::NoteRecord rec;
            rec.name = d.KeepText(text(r, 0), kMaxEntityNameLength, title, r, 1);
            QString text = this->text(r, 1);
            // A text that begins with the terminator drops the whole row, name included. With a
            // terminator of "~", "abc~def" is stored as "abc", while "~def" stores nothing.
            if (rec.name.isEmpty() || (!term.isEmpty() && text.startsWith(term)))
                continue;
            if (!term.isEmpty()) {
                const qsizetype t = text.indexOf(term);
                if (t >= 0)
                    text.truncate(t);
            }
            // The record and its text line form a pair and must be written in this order, because
            // plotEditNote reads them back in step.
            w.writeRecord(rec.encode());
            textLine(text, " - uable to write Note data. Row = ", r);
        }
        return;
    }
    if (kind == 8 || kind == 17) {
        curves();
        return;
    }
    // The width goes ahead of the headings and records of these kinds, so it must be the first
    // thing written.
    if (kind == 9 || kind == 18 || kind == 12)
        w.writeWidth(cols);
    if (kind == 12) {
        // Each heading keyword the keyword file lacks is named when the log
        // is drawn; a share under a heading without keyword (drawn as a gap)
        // is named at its first row.
        for (int c = 2; c < cols; ++c) {
            const QString keyword = text(0, c);
            textLine(keyword, " - Unable to write Percent Column. Row = ", 0);
            d.NoteKeywordRow(title, keyword.trimmed(), 0, c + 1);
            if (!keyword.trimmed().isEmpty())
                continue;
            for (int r = 1; r < g.RowCount(); ++r) {
                double v;
                // Only shares above 0.5 count, so a 0.4 under a heading without keyword goes
                // unmentioned. The first such row is enough for the column, hence the break.
                if (toNumber(r, c, v) && v > 0.5) {
                    d.NoteRowLacking(title, r, c + 1, QStringLiteral("no keyword in its column's heading"));
                    break;
                }
            }
        }
    }
    for (int r = 1; r < g.RowCount(); ++r) {
        // Set before the row is read, since the helpers that report an error fill in only the
        // column and the code.
        d.ErrorRow = r;
        if (!row(r))
            return;
    }
}

// Collects and checks the depths before writing anything, so a bad depth ends the page with no
// width or record written. The other cells are optional and are read in the second loop.
void TPageWriter::curves()
{
    const int cols = g.ColCount();
    struct Item {
        double depth;
        int row;
    };
    std::vector<Item> list;
    list.reserve(size_t(std::max(0, g.RowCount() - 1)));
    for (int r = 1; r < g.RowCount(); ++r) {
        // For kind 8 only the first two cells decide whether a row is blank; for kind 17 the whole
        // row does.
        if (IsRowBlank(g, r, 0, kind == 8 ? 1 : cols - 1))
            continue;
        d.ErrorRow = r;
        double v;
        if (!depth(r, 0, v))
            return;
        list.push_back({v, r});
    }
    // Puts the highest depth first by comparing only the two ends; the rows between are not
    // sorted. With a DepthSign of -1, typed depths 300, 200, 100 are stored as -300, -200, -100,
    // so the list is turned round to run 100, 200, 300.
    if (list.size() >= 2 && list.back().depth > list.front().depth)
        std::reverse(list.begin(), list.end());
    w.writeWidth(cols);
    for (const Item& it : list) {
        plat::ByteWriter bw;
        bw.f64(it.depth);
        // A missing value still takes its place as kNoValue, so each record holds exactly as many
        // doubles as the page has columns.
        for (int c = 1; c < cols; ++c)
            bw.f64(numberOr(it.row, c, colfile::kNoValue));
        w.writeRecord(bw.data());
    }
}

// Writes at most one record. The blank test comes before the depth is read, as otherwise an empty
// line in the grid would stop the page with error 32.
bool TPageWriter::row(int r)
{
    const int cols = g.ColCount();
    switch (kind) {
    case 5: {
        if (passedRow(r))
            return true;
        colfile::LithRecord rec;
        if (!lithInterval(r, rec, "LITHOLOGY: "))
            return false;
        rec.keyword = d.KeepText(text(r, 2).trimmed(), kMaxKeywordLength, title, r, 3);
        d.NoteKeywordRow(title, rec.keyword, r, 3);
        rowrec::SetContact(rec, cell(r, 3));
        w.writeRecord(rec.encode());
        textLine(text(r, 4), " - Unable to write Lithology Description. Row = ", r);
        return true;
    }
    case 27: {
        // This kind has no key columns in GridRowKeyColumns, so a row blank in its first three
        // cells is dropped without a note of what else it holds.
        if (IsRowBlank(g, r, 0, 2))
            return true;
        colfile::LithRecord rec;
        if (!lithInterval(r, rec, "INTERBED: "))
            return false;
        rec.keyword = d.KeepText(text(r, 2).trimmed(), kMaxKeywordLength, title, r, 3);
        d.NoteKeywordRow(title, rec.keyword, r, 3);
        w.writeRecord(rec.encode());
        return true;
    }
    case 7: {
        if (passedRow(r))
            return true;
        colfile::OrientationRecord rec;
        double b, i;
        if (!depth(r, 0, rec.depth) || !number(r, 1, 15, b) || !number(r, 2, 15, i))
            return false;
        // The grid holds degrees and the record radians: 90 is stored as about 1.5708.
        rec.bearing = b * colfile::kDegToRad;
        rec.inclination = i * colfile::kDegToRad;
        w.writeRecord(rec.encode());
        return true;
    }
    case 9:
    case 18: {
        if (IsRowBlank(g, r, 0, kind == 9 ? 2 : cols - 1))
            return true;
        colfile::IntervalRow rec;
        if (!interval(r, rec.top, rec.base, kind == 9 ? "HISTOGRAM: " : "MULTIHISTOGRAM: "))
            return false;
        // Values stay text, each cut to 255 characters, and empty cells are kept so that positions
        // still match the columns.
        for (int c = 2; c < cols; ++c)
            rec.values.append(text(r, c).trimmed().left(255));
        w.writeRecord(rec.encode(cols));
        return true;
    }
    case 10: {
        if (passedRow(r))
            return true;
        colfile::FillBarRecord rec;
        if (!interval(r, rec.top, rec.base, "FILLBAR: "))
            return false;
        rec.keyword = d.KeepText(text(r, 2).trimmed(), kMaxKeywordLength, title, r, 3);
        w.writeRecord(rec.encode());
        return true;
    }
    case 11: {
        if (IsRowBlank(g, r, 0, 1))
            return true;
        double dep;
        if (!depth(r, 0, dep))
            return false;
        plat::ByteWriter bw;
        bw.f64(dep);
        w.writeRecord(bw.data());
        textLine(text(r, 1), " - Unable to write Text-Column. Row = ", r);
        return true;
    }
    case 12: {
        if (IsRowBlank(g, r, 0, cols))
            return true;
        double top, base;
        if (!interval(r, top, base, "PERCENT: "))
            return false;
        plat::ByteWriter bw;
        bw.f64(top);
        bw.f64(base);
        // An absent share counts as 0, not as a missing value as in curves.
        for (int c = 2; c < cols; ++c)
            bw.f64(numberOr(r, c, 0.0));
        w.writeRecord(bw.data());
        return true;
    }
    case 13: {
        if (IsRowBlank(g, r, 0, 3))
            return true;
        colfile::SymbolRecord rec;
        if (!depth(r, 0, rec.depth))
            return false;
        // Set by hand, because the symbol is not read through depth or number, which would do it.
        d.ErrorCol = 2;
        if (!rowrec::ReadSymbolRef(cell(r, 2), rec))
            return fail(25);
        if (!number(r, 3, 25, rec.size))
            return false;
        // A base that is no number is the depth, and named.
        const double base = numberOr(r, 1, std::nan(""));
        // NaN stands for "no base", since any ordinary number could be a real depth. The sign is
        // applied after that test, as numberOr does not apply it.
        rec.base = std::isnan(base) ? rec.depth : base * d.DepthSign;
        w.writeRecord(rec.encode());
        return true;
    }
    case 15: {
        if (passedRow(r))
            return true;
        colfile::BitmapRecord rec;
        if (!interval(r, rec.top, rec.base, "BITMAP: "))
            return false;
        // Asked only once the interval has been read, so a bad depth is still an error in a row
        // that lacks its file name.
        if (PassRowLacking(d, title, r, kind, 4, cell(r, 4)))
            return true;
        d.ErrorCol = 4;
        // The picture is stored by its full path, as the data-file parser
        // stores it, so the log compiles alike from the editor and from disk.
        const QString name = cell(r, 4).trimmed();
        rec.fileName = plat::FindNamedFile(name, g.BaseFolder());
        if (rec.fileName.isEmpty() || rec.fileName.size() > colfile::BitmapRecord::kMaxName) {
            // A quiet compile never asks and fails with 40 at once. Otherwise Ignore leaves out
            // this row alone and the page goes on. A path longer than kMaxName is treated like a
            // file that was not found.
            if (d.Quiet)
                return fail(40);
            const QString text = QStringLiteral("Cannot locate the file [") + name + QStringLiteral("].");
            if (!askAbortIgnore(text, GridPageQuestions().ignoreMissingPicture, plat::MessageKind::Warning))
                return fail(40);
            return true;
        }
        // A clip that is no whole number is no clip, and named.
        rec.headerBase = std::int32_t(numberOr(r, 2, -1));
        rec.footerTop = std::int32_t(numberOr(r, 3, -1));
        w.writeRecord(rec.encode());
        return true;
    }
    case 16: {
        if (passedRow(r))
            return true;
        colfile::WellRecord rec;
        if (!interval(r, rec.top, rec.base, "WELL-COLUMN: ") || !number(r, 2, 34, rec.outer) ||
            !number(r, 3, 34, rec.inner))
            return false;
        if (PassRowLacking(d, title, r, kind, 4, cell(r, 4)))
            return true;
        // Diameters in the wrong order are put right without a question, unlike intervals: 5 and 7
        // become outer 7 and inner 5.
        if (rec.inner > rec.outer)
            std::swap(rec.inner, rec.outer);
        rec.material = d.KeepText(text(r, 4).trimmed(), kMaxKeywordLength, title, r, 5);
        d.NoteKeywordRow(title, rec.material, r, 5);
        rec.offset = numberOr(r, 5, 0.0);
        rec.caption = text(r, 6).trimmed().left(255);
        w.writeRecord(rec.encode());
        return true;
    }
    case 23: {
        if (IsRowBlank(g, r, 0, 2))
            return true;
        colfile::VertTextRecord rec;
        if (!interval(r, rec.top, rec.base, "VERT-TEXT: "))
            return false;
        rec.text = text(r, 2).left(255);
        w.writeRecord(rec.encode());
        return true;
    }
    case 26: {
        if (IsRowBlank(g, r, 0, 1))
            return true;
        colfile::HorzLineRecord rec;
        if (!depth(r, 0, rec.left))
            return false;
        // A right end that is no number is left out and named, as the
        // compile of the data file names it.
        const double right = numberOr(r, 1, std::nan(""));
        // Without a right end, both ends get the same depth.
        rec.right = std::isnan(right) ? rec.left : right * d.DepthSign;
        w.writeRecord(rec.encode());
        return true;
    }
    case 32: {
        if (passedRow(r))
            return true;
        colfile::TadpoleRecord rec;
        if (!depth(r, 0, rec.depth) || !number(r, 1, 15, rec.azimuth) || !number(r, 2, 15, rec.dip))
            return false;
        rowrec::SettleTadpole(rec);
        // A colour that is no number is the column's colour, and named.
        const double colour = numberOr(r, 3, std::nan(""));
        // The flag tells whether a colour was given; when it is false, the second argument is NaN.
        rec.color = rowrec::TadpoleColour(!std::isnan(colour), colour);
        rec.value = numberOr(r, 4, colfile::kNoValue);
        w.writeRecord(rec.encode());
        return true;
    }
    case 34: {
        if (passedRow(r))
            return true;
        colfile::ScaleTableRecord rec;
        // Read with depth and not with interval, so a swapped pair is stored as typed and nobody
        // is asked.
        if (!depth(r, 0, rec.top) || !depth(r, 1, rec.base) || !number(r, 2, 15, rec.left) ||
            !number(r, 3, 15, rec.right))
            return false;
        w.writeRecord(rec.encode());
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// The kinds listed here are the ones whose rows go through passedRow. The others test for blank
// rows in their own branch, so a kind added here needs that branch changed too.
int GridRowKeyColumns(int kind)
{
    switch (kind) {
    case 7:
    case 10:
    case 15:
        return 2;
    case 5:
    case 32:
    case 34:
        return 3;
    case 16:
        return 5;
    default:
        return 0;
    }
}

int GridColumnOfField(int kind, int field)
{
    // Indexed by field, giving the grid column: the second field of a symbol row (1) lands in
    // column 2 and its last (3) in column 1. Fields outside the tables come back unchanged.
    static const int symbol[] = {0, 2, 3, 1};
    static const int picture[] = {0, 1, 4, 2, 3};
    if (kind == 13 && field >= 0 && field < 4)
        return symbol[field];
    if (kind == 15 && field >= 0 && field < 5)
        return picture[field];
    return field;
}

void NotePassedRow(TBinaryData& data, const QString& page, int row, const std::vector<std::pair<int, QString>>& cells,
                   int line)
{
    const std::pair<int, QString>* first = nullptr;
    // Takes the lowest grid column and not the first entry, so the cells need not come in column
    // order.
    for (const auto& cell : cells)
        if (!cell.second.trimmed().isEmpty() && (!first || cell.first < first->first))
            first = &cell;
    if (first)
        data.NotePassedRow(page, row, first->first + 1, first->second, line);
}

namespace {

// The column counts from 0; the text completes the note about a row left out.
struct TRowNeed {
    int kind;
    int column;
    const char* lacking;
};
constexpr TRowNeed kRowNeeds[] = {{15, 4, "no file name"}, {16, 4, "no material"}};

const TRowNeed* rowNeed(int kind)
{
    for (const TRowNeed& n : kRowNeeds)
        if (n.kind == kind)
            return &n;
    return nullptr;
}

} // namespace

int GridRowNeededColumn(int kind)
{
    const TRowNeed* n = rowNeed(kind);
    return n ? n->column : -1;
}

bool PassRowLacking(TBinaryData& data, const QString& page, int row, int kind, int column, const QString& text,
                    int line)
{
    const TRowNeed* n = rowNeed(kind);
    // A column other than the needed one gives false, so a caller may ask about any cell of the
    // row.
    if (!n || n->column != column || !text.trimmed().isEmpty())
        return false;
    data.NoteRowLacking(page, row, column + 1, QString::fromLatin1(n->lacking), line);
    return true;
}

bool AddGridPage(TBinaryData& data, const QString& title, int kind, const TGridPageSource& grid)
{
    QStringList names;
    // Only kinds 17 and 18 pass column names; they start after the depth (column 1) or after the
    // interval (column 2).
    if (kind == 17) {
        for (int c = 1; c < grid.ColCount(); ++c)
            names.append(grid.CellText(0, c));
    } else if (kind == 18) {
        for (int c = 2; c < grid.ColCount(); ++c)
            names.append(grid.CellText(0, c));
    }
    // The page's name and its columns' names go into the log as texts.
    data.NoteLettersOutside(title, 0, 0, title);
    // Turns the list position back into a column counted from 1: name 0 stands in grid column 1
    // for kind 17, giving 2, and in grid column 2 for kind 18, giving 3.
    for (qsizetype i = 0; i < names.size(); ++i)
        data.NoteLettersOutside(title, 0, int(i) + (kind == 17 ? 2 : 3), names[i]);
    std::unique_ptr<TColumnWriter> w = data.CreateColumnFiles(title, kind, names);
    if (!w) {
        data.ErrorCode = 46;
        return false;
    }
    // Set again for each page, which undoes an Ignore answered on the page before.
    data.IgnoreSwapped = CurrentCompileSettings().ignoreSwapped;
    // The files are closed on every path; a write failure while closing is
    // raised to the caller, except while another failure is on its way.
    struct Closer {
        TColumnWriter& w;
        bool closed = false;
        ~Closer()
        {
            if (closed)
                return;
            // The destructor gets here only while an exception is passing through, and a second
            // one leaving it would end the program.
            try {
                w.close();
            } catch (...) {
            }
        }
    } closer{*w};
    TPageWriter(data, grid, kind, *w, title).run();
    // Marked before the call, so that if close throws, the destructor does not close the files a
    // second time.
    closer.closed = true;
    w->close();
    return data.ErrorCode == 0;
}
