// The spreadsheet import: a workbook's setup sheet and page sheets back into
// data documents, one per borehole.
#include "dataeditor/XLExport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "design/DesignTypes.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>

int PageTypeFromSheetName(const QString& name)
{
    if (name.startsWith(QLatin1String("SET"), Qt::CaseInsensitive))
        return 21;
    if (name.startsWith(QLatin1String("EDT"), Qt::CaseInsensitive))
        return 1;
    return GridNameToPageType(name);
}

namespace {

QString cellValue(const QString& v) { return DotToLocaleNumber(SingleLineCellText(v)); }

bool takesTitles(int pageType) { return pageType == 12 || pageType == 17 || pageType == 18; }

// The columns of a multi-column page before its data columns: the depth of
// a multi-curve page, the top and base of the others. A page holds
// kMaxImportColumns data columns besides them, as the data-file reader
// reads them and the LAS import makes them.
int leadingColumns(int pageType) { return pageType == 17 ? 1 : 2; }

void fillCells(TDataPage* page, const std::vector<plat::WorkbookRow>& data)
{
    const int cols = page->ColCount();
    // Cells that ImportedCellText leaves as they are (most of them) go in
    // as their UTF-8 bytes.
    const TImportedCellRules rules(*page);
    std::vector<bool> number(size_t(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c)
        number[size_t(c)] = !IsTextColumn(page->Type, c);
    page->ReserveRows(std::min(int(data.size()) + 1, page->RowCount()));
    for (int r = 0; r < int(data.size()); ++r)
        for (const plat::WorkbookRow::Cell& cell : data[size_t(r)].cells()) {
            if (cell.col >= cols)
                break;
            const std::string_view bytes = cell.text.view();
            if (cell.col >= 0 && !rules.NeedsSingleLine(bytes) &&
                !(number[size_t(cell.col)] && rules.MayTakeLocaleSeparator(bytes))) {
                page->SetCellUtf8(r + 1, cell.col, bytes);
                continue;
            }
            page->SetCell(r + 1, cell.col, ImportedCellText(page->Type, cell.col, cell.text.toQString()));
        }
}

} // namespace

void FillPageFromSheet(TDataDocument& doc, const QString& pageName, int pageType, const QStringList* titles,
                       const TSheetValues* data, const QString& groupName)
{
    const bool hasRows = data && !data->rows.empty();
    const int rows = hasRows ? int(data->rows.size()) : 0;
    switch (pageType) {
    case 1:
        if (hasRows)
            for (const plat::WorkbookRow& r : data->rows)
                doc.AddEditText(SingleLineCellText(r.value(0)) + QStringLiteral("\r\n") + SingleLineCellText(r.value(1)),
                                groupName);
        return;
    case 21:
        if (hasRows) {
            TDataPage* setup = doc.Setup();
            if (setup->RowCount() < 2)
                setup->SetRowCount(2);
            for (const plat::WorkbookRow::Cell& cell : data->rows.front().cells()) {
                if (cell.col >= setup->ColCount())
                    break;
                setup->SetCell(1, cell.col, cellValue(cell.text.toQString()));
            }
        }
        return;
    case 28:
        if (hasRows) {
            doc.AddNote(QStringLiteral("empty"));
            TDataPage* notes = doc.NotesPage();
            if (!notes)
                return;
            notes->SetRowCount(rows + 1);
            fillCells(notes, data->rows);
        }
        return;
    default:
        break;
    }
    // Each sheet is a page of its own, as each page keyword of a data file
    // is: two sheets whose names give one page name ("CRV_GRID_Gamma_Ray"
    // and "CRV_GRID_GAMMA RAY") make two pages, neither filled over the other.
    TDataPage* page = doc.AddDataPage(pageType, pageName);
    if (!page)
        return;
    if (takesTitles(pageType)) {
        const int titleCount = titles ? int(titles->size()) : 0;
        const int cols = std::max(titleCount, data ? data->columns : 0);
        if (cols > 0) {
            QStringList t;
            // Titles are cells of the page: one line, as typed ones are.
            if (titles)
                for (const QString& title : *titles)
                    t << SingleLineCellText(title);
            while (t.size() < cols)
                t << QString();
            page->SetTitles(t.mid(0, cols));
        }
    }
    page->SetRowCount(std::max(rows + 1, 100));
    if (hasRows)
        fillCells(page, data->rows);
}

TXLImport::TXLImport(const QString& fileName, TDataDocument* firstTarget) : m_fileName(fileName), m_target(firstTarget)
{
}

namespace {

struct TSheetEntry {
    QString pageName;
    TWsData ws;
};

QString trimmedCell(const plat::WorkbookSheet& s, int row, int col) { return s.cell(row, col).trimmed(); }

// The sheet of a workbook of one borehole after the setup sheet: its cells
// go into a page of their own as they are read, as fillCells puts them
// into a document's page, so that the sheet is never held as rows.
struct TStreamedSheet {
    std::unique_ptr<TDataPage> page; // rows from 1 as the sheet's rows from 1
    plat::WorkbookRow titles;        // the sheet's row 0
    int rows = 0;                    // up to the last that holds text
    int columns = 0;                 // of the widest row
};

// Reads a workbook for the import: the setup sheet, the sheets of other
// pages and every sheet before the setup sheet are held whole (the Bore
// column, if the setup sheet has one, parts and orders their rows); a data
// page's sheet after a setup sheet without one streams into a page of its
// own. The bounds a streamed sheet passes are refused as soon as they are
// passed. With `holdAll` every sheet is held.
class TImportReader : public plat::WorkbookReceiver {
public:
    TImportReader(const QString& fileName, bool holdAll) : m_fileName(fileName), m_holdAll(holdAll) {}

    std::vector<plat::WorkbookSheet> sheets;              // a streamed sheet keeps only its name
    std::vector<std::unique_ptr<TStreamedSheet>> streamed; // by sheet; null for a held one
    // A setup sheet came after a sheet had streamed: the workbook must be
    // read again with every sheet held.
    bool readAgain = false;

    Take beginSheet(int, const QString& name) override
    {
        sheets.emplace_back();
        sheets.back().name = name;
        streamed.emplace_back();
        m_sheet = nullptr;
        if (m_holdAll)
            return Take::Whole;
        if (IsSetupSheetName(name)) {
            if (m_anyStreamed)
                readAgain = true;
            return Take::Whole;
        }
        if (readAgain)
            return Take::Nothing;
        // Sheets of the user's own are only named.
        if (!IsPageSheetName(name))
            return Take::Nothing;
        const int type = PageTypeFromSheetName(name);
        if (!m_setupSeen || m_boreColumn || type == 1 || type == 21 || type == 28)
            return Take::Whole;
        m_anyStreamed = true;
        auto s = std::make_unique<TStreamedSheet>();
        m_takesTitles = takesTitles(type);
        m_leading = leadingColumns(type);
        m_expectRows = 0;
        // A page of titles takes as many columns as its widest row; the
        // others the columns of their kind.
        s->page = std::make_unique<TDataPage>(TPageRole::Data, type, m_takesTitles ? QStringList() : PageTitles(type), 1);
        m_rules = std::make_unique<TImportedCellRules>(*s->page);
        m_number.clear();
        m_sheet = s.get();
        streamed.back() = std::move(s);
        return Take::Cells;
    }

    bool sheet(plat::WorkbookSheet&& sheet) override
    {
        sheets.back() = std::move(sheet);
        const plat::WorkbookSheet& s = sheets.back();
        if (!m_holdAll && IsSetupSheetName(s.name)) {
            // As ImportWorkbook reads the setup sheet: a sixth title names the
            // Bore column.
            m_setupSeen = true;
            m_boreColumn = s.columnCount() >= 6 && !trimmedCell(s, 0, 5).isEmpty();
        }
        return true;
    }

    void expect(int rows, int) override { m_expectRows = rows; }

    bool cell(int row, int col, std::string_view text, bool) override
    {
        TStreamedSheet& s = *m_sheet;
        TDataPage& page = *s.page;
        if (col >= s.columns) {
            s.columns = col + 1;
            if (m_takesTitles) {
                if (s.columns - m_leading > kMaxImportColumns)
                    return refuse(QStringLiteral("sheet ") + sheets.back().name +
                                  QStringLiteral(" has more than %1 data columns").arg(kMaxImportColumns));
                page.SetColCount(s.columns);
            }
        }
        if (row == 0) {
            s.titles.setUtf8(col, text);
            return true;
        }
        if (row > kMaxPageRows)
            return refuse(QStringLiteral("sheet ") + sheets.back().name +
                          QStringLiteral(" has more than %1 rows").arg(kMaxPageRows));
        if (col >= page.ColCount())
            return true;
        if (row >= page.RowCount()) {
            // Room for the rows the sheet says it has, at once.
            if (page.RowCount() == 1 && m_expectRows > row)
                page.ReserveRows(int(std::min<std::int64_t>(
                    {std::int64_t(m_expectRows), std::int64_t(kMaxPageRows) + 1,
                     kMaxImportCells / std::max<std::int64_t>(page.ColCount(), 1)})));
            page.SetRowCount(row + 1);
        }
        if (size_t(col) >= m_number.size()) {
            const size_t from = m_number.size();
            m_number.resize(size_t(page.ColCount()));
            for (size_t c = from; c < m_number.size(); ++c)
                m_number[c] = !IsTextColumn(page.Type, int(c));
        }
        if (!m_rules->NeedsSingleLine(text) && !(m_number[size_t(col)] && m_rules->MayTakeLocaleSeparator(text)))
            page.SetCellUtf8(row, col, text);
        else
            page.SetCell(row, col,
                         ImportedCellText(page.Type, col, plat::TextFromUtf8(text.data(), qsizetype(text.size()))));
        return true;
    }

    bool endSheet(int rows) override
    {
        m_sheet->rows = rows;
        m_sheet = nullptr;
        return true;
    }

private:
    QString m_fileName;
    bool m_holdAll;
    bool m_setupSeen = false;
    bool m_boreColumn = false;
    bool m_anyStreamed = false;
    // The sheet being streamed.
    TStreamedSheet* m_sheet = nullptr;
    bool m_takesTitles = false;
    int m_leading = 0;
    int m_expectRows = 0;
    std::unique_ptr<TImportedCellRules> m_rules;
    std::vector<char> m_number; // by column: a number column

    bool refuse(const QString& why)
    {
        refusal = QStringLiteral("Unable to import [") + m_fileName + QStringLiteral("] - ") + why;
        return false;
    }
};

// Fills a page of the document from a streamed sheet, as FillPageFromSheet
// fills one from the sheet's rows.
void fillPageFromStream(TDataDocument& doc, const QString& pageName, int pageType, TStreamedSheet& s)
{
    // A page of its own, as FillPageFromSheet makes.
    TDataPage* page = doc.AddDataPage(pageType, pageName);
    if (!page)
        return;
    const int rows = std::max(s.rows - 1, 0);
    if (takesTitles(pageType)) {
        QStringList titles;
        if (s.rows > 0)
            for (int c = 0, n = std::min(s.titles.size(), kMaxImportColumns + leadingColumns(pageType)); c < n; ++c)
                titles << SingleLineCellText(s.titles.value(c));
        const int cols = std::max(int(titles.size()), s.rows > 0 ? s.columns : 0);
        if (cols > 0) {
            while (titles.size() < cols)
                titles << QString();
            page->SetTitles(titles.mid(0, cols));
        }
    }
    page->SetRowCount(std::max(rows + 1, 100));
    if (rows == 0)
        return;
    TDataPage& filled = *s.page;
    if (filled.ColCount() == page->ColCount() && filled.RowCount() <= page->RowCount()) {
        filled.SetRowCount(page->RowCount());
        page->TakeRows(filled);
        return;
    }
    // A page of other columns than the sheet streamed: the cells go onto it.
    const int cols = std::min(filled.ColCount(), page->ColCount());
    for (int r = 1; r < std::min(filled.RowCount(), page->RowCount()); ++r)
        for (int c = 0; c < cols; ++c)
            if (const std::string_view t = filled.CellUtf8(r, c); !t.empty())
                page->SetCellUtf8(r, c, t);
}

// How a sort key orders two cells: numbers (by the rule of number cells, so
// "5,5" sorts as five and a half) by value, texts without regard to case,
// numbers before texts; blank cells always last. The sign turns the order
// (descending keys).
int compareKeys(const QString& a, const QString& b, int sign)
{
    const QString ta = a.trimmed(), tb = b.trimmed();
    if (ta.isEmpty() || tb.isEmpty())
        return ta.isEmpty() == tb.isEmpty() ? 0 : ta.isEmpty() ? 1 : -1;
    double x = 0, y = 0;
    const bool nx = ReadNumberCell(ta, x), ny = ReadNumberCell(tb, y);
    int order = 0;
    if (nx != ny)
        order = nx ? -1 : 1;
    else if (nx)
        order = x < y ? -1 : x > y ? 1 : 0;
    else
        order = QString::compare(ta, tb, Qt::CaseInsensitive);
    return sign * order;
}

// Rows 2.. of the sheet ordered by column A (ascending) and then by its
// depth columns B and C (descending: depths are held negative below the
// collar, so the shallowest row comes first).
void sortSheet(plat::WorkbookSheet& sheet, int depthKeys)
{
    if (sheet.rows.size() < 3)
        return;
    std::stable_sort(sheet.rows.begin() + 1, sheet.rows.end(),
                     [&](const plat::WorkbookRow& a, const plat::WorkbookRow& b) {
                         const int byBore = compareKeys(a.value(0), b.value(0), 1);
                         if (byBore != 0)
                             return byBore < 0;
                         for (int k = 1; k <= depthKeys && k <= 2; ++k) {
                             const int byDepth = compareKeys(a.value(k), b.value(k), -1);
                             if (byDepth != 0)
                                 return byDepth < 0;
                         }
                         return false;
                     });
}

// The rows of a borehole (behind the Bore column), or every data row. With
// `take` the sheet is read for the last time and gives up its rows.
TSheetValues boreRows(plat::WorkbookSheet& sheet, bool boreColumn, const QString& bore, bool take = false)
{
    TSheetValues out;
    out.columns = std::max(sheet.columnCount() - (boreColumn ? 1 : 0), 0);
    if (take && !boreColumn) {
        if (sheet.rows.size() > 1)
            out.rows.assign(std::make_move_iterator(sheet.rows.begin() + 1), std::make_move_iterator(sheet.rows.end()));
        std::vector<plat::WorkbookRow>().swap(sheet.rows);
        return out;
    }
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const plat::WorkbookRow& row = sheet.rows[size_t(r)];
        if (boreColumn) {
            if (row.value(0).trimmed().compare(bore, Qt::CaseInsensitive) != 0)
                continue;
            out.rows.push_back(row.dropColumns(1));
        } else {
            out.rows.push_back(row);
        }
    }
    if (take)
        std::vector<plat::WorkbookRow>().swap(sheet.rows);
    return out;
}

// "A" for column 0, "AB" for column 27.
QString columnLetters(int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// A depth as a page cell takes it: by the rule of number cells ("0,5" is
// one half), the one the editor and the compile read it with.
bool isDepthNumber(const QString& text)
{
    double v = 0;
    return ReadNumberCell(text, v);
}

// The titles of a sheet (behind the Bore column), as many as the page
// takes.
QStringList titleRow(const plat::WorkbookSheet& sheet, bool boreColumn, int pageType)
{
    QStringList titles;
    if (sheet.rows.empty() || !takesTitles(pageType))
        return titles;
    const plat::WorkbookRow row = boreColumn ? sheet.rows[0].dropColumns(1) : sheet.rows[0];
    const int cols = std::min(row.size(), kMaxImportColumns + leadingColumns(pageType));
    for (int c = 0; c < cols; ++c)
        titles << row.value(c);
    return titles;
}

} // namespace

QString DocumentNameOfBorehole(const QString& bore)
{
    const QString name = FileNameFromText(bore);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

bool TXLImport::ImportWorkbook()
{
    OpenError.clear();
    std::unique_ptr<TImportReader> read;
    for (bool holdAll : {false, true}) {
        read = std::make_unique<TImportReader>(m_fileName, holdAll);
        if (!plat::ReadWorkbook(m_fileName, *read, &OpenError)) {
            if (!read->refusal.isEmpty()) {
                OpenError.clear();
                throw std::runtime_error(read->refusal.toStdString());
            }
            return false;
        }
        if (!read->readAgain)
            break;
    }
    std::vector<plat::WorkbookSheet>& sheets = read->sheets;
    std::vector<std::unique_ptr<TStreamedSheet>>& streamed = read->streamed;
    Boreholes.clear();
    DocumentNames.clear();
    SkippedSheets.clear();
    auto refuse = [&](const QString& why) {
        throw std::runtime_error((QStringLiteral("Unable to import [") + m_fileName + QStringLiteral("] - ") + why)
                                     .toStdString());
    };
    int setupIndex = -1;
    std::vector<TSheetEntry> entries;
    for (int i = 0; i < int(sheets.size()); ++i) {
        const QString name = sheets[size_t(i)].name;
        const QString prefix = name.left(3).toUpper();
        if (IsSetupSheetName(name)) {
            setupIndex = i;
            continue;
        }
        // A sheet of the user's own (notes, settings, a chart's data) is no
        // page: only the names the export gives name pages.
        if (!IsPageSheetName(name)) {
            SkippedSheets << name;
            continue;
        }
        TSheetEntry e;
        e.ws.SheetIndex = i + 1;
        e.ws.PageType = PageTypeFromSheetName(name);
        e.pageName = PageNameOfSheet(name);
        if (prefix == QLatin1String("EDT"))
            e.ws.GroupName = e.pageName;
        entries.push_back(e);
    }
    if (setupIndex < 0)
        throw std::runtime_error("One Worksheet must be the Setup info. (SETUPGRD)");
    plat::WorkbookSheet& setup = sheets[size_t(setupIndex)];
    const int setupCols = setup.columnCount();
    for (int c = 0; c < 5; ++c)
        if (trimmedCell(setup, 0, c).isEmpty())
            throw std::runtime_error(QStringLiteral("The Setup info had %1 columns, expected 5 or 6.").arg(c + 1).toStdString());
    const bool boreColumn = setupCols >= 6 && !trimmedCell(setup, 0, 5).isEmpty();
    // The start and ending depths of every SETUP row are numbers: a text
    // there ("top of hole") would make every compile of the document fail.
    // The row and column are the sheet's own, before the rows are sorted.
    for (int r = 1; r < setup.rowCount(); ++r) {
        if (boreColumn && trimmedCell(setup, r, 0).isEmpty())
            continue;
        for (int c = boreColumn ? 1 : 0, last = c + 1; c <= last; ++c) {
            const QString depth = trimmedCell(setup, r, c);
            if (!depth.isEmpty() && !isDepthNumber(depth))
                refuse(QStringLiteral("sheet %1, row %2, column %3: the depth \"%4\" is no number")
                           .arg(setup.name)
                           .arg(r + 1)
                           .arg(columnLetters(c))
                           .arg(depth.left(40)));
        }
    }
    sortSheet(setup, 0);
    if (boreColumn) {
        QSet<QString> seen;
        for (int r = 1; r < setup.rowCount(); ++r) {
            const QString b = trimmedCell(setup, r, 0);
            if (b.isEmpty())
                break;
            if (seen.contains(b.toCaseFolded()))
                continue;
            seen.insert(b.toCaseFolded());
            Boreholes << b;
            if (Boreholes.size() > kMaxImportBoreholes)
                refuse(QStringLiteral("it names more than %1 boreholes").arg(kMaxImportBoreholes));
        }
    } else {
        Boreholes << QStringLiteral("Untitled");
    }
    // The documents' names are file names: no folder parts, each name once.
    QSet<QString> taken;
    for (const QString& b : std::as_const(Boreholes)) {
        const QString base = DocumentNameOfBorehole(b);
        QString name = base;
        for (int i = 0; taken.contains(name.toCaseFolded()); ++i)
            name = base + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        taken.insert(name.toCaseFolded());
        DocumentNames << name;
    }
    // What the pages will hold, before any document changes: every
    // borehole gets a page of every sheet.
    std::int64_t cells = 0;
    int mostRows = 0;
    for (const TSheetEntry& e : entries) {
        const plat::WorkbookSheet& sheet = sheets[size_t(e.ws.SheetIndex - 1)];
        const TStreamedSheet* s = streamed[size_t(e.ws.SheetIndex - 1)].get();
        const int sheetRows = s ? s->rows : sheet.rowCount();
        const int t = e.ws.PageType;
        const int dataCols = std::max((s ? s->columns : sheet.columnCount()) - (boreColumn ? 1 : 0), 0);
        int cols = int(PageTitles(t).size());
        if (takesTitles(t)) {
            if (dataCols - leadingColumns(t) > kMaxImportColumns)
                refuse(QStringLiteral("sheet ") + sheet.name +
                       QStringLiteral(" has more than %1 data columns").arg(kMaxImportColumns));
            cols = std::max(cols, dataCols);
        }
        cols = std::max(cols, 1);
        QHash<QString, int> rowsOf;
        if (boreColumn)
            for (int r = 1; r < sheet.rowCount(); ++r)
                ++rowsOf[sheet.rows[size_t(r)].value(0).trimmed().toCaseFolded()];
        for (const QString& b : std::as_const(Boreholes)) {
            const int n = boreColumn ? rowsOf.value(b.toCaseFolded()) : sheetRows - 1;
            if (n > kMaxPageRows)
                refuse(QStringLiteral("sheet ") + sheet.name + QStringLiteral(" has more than %1 rows").arg(kMaxPageRows));
            mostRows = std::max(mostRows, n);
            cells += std::int64_t(std::max(n + 1, 100)) * cols;
        }
        if (cells > kMaxImportCells)
            refuse(QStringLiteral("its pages would hold more than %1 cells").arg(kMaxImportCells));
    }
    // A page of more rows than the editor's commands make without asking:
    // the question decides, and a declined import changes nothing.
    if (ConfirmRows && mostRows + 1 > kAskPageRows && !ConfirmRows(double(mostRows + 1))) {
        OpenError.clear();
        return false;
    }
    // Each sheet gives up its rows once the last borehole has read it, so
    // the workbook and the pages made of it are not held twice over.
    for (int b = 0; b < int(Boreholes.size()); ++b) {
        const QString& bore = Boreholes[b];
        const QString& docName = DocumentNames[b];
        const bool last = b + 1 == int(Boreholes.size());
        TDataDocument* doc = b == 0 ? m_target : (NewDocument ? NewDocument(docName) : nullptr);
        if (!doc)
            continue;
        if (NameDocument)
            NameDocument(doc, docName);
        const TSheetValues setupRows = boreRows(setup, boreColumn, bore, last);
        FillPageFromSheet(*doc, QStringLiteral("SETUP"), 21, nullptr, &setupRows, QStringLiteral("Default"));
        for (const TSheetEntry& e : entries) {
            plat::WorkbookSheet& sheet = sheets[size_t(e.ws.SheetIndex - 1)];
            const int t = e.ws.PageType;
            if (TStreamedSheet* s = streamed[size_t(e.ws.SheetIndex - 1)].get()) {
                fillPageFromStream(*doc, e.pageName, t, *s);
                streamed[size_t(e.ws.SheetIndex - 1)].reset();
                continue;
            }
            if (b == 0 && boreColumn)
                sortSheet(sheet, t >= 0 && t < kEntityTypeCount ? gEntityDataKinds[t] : 0);
            const QStringList titles = titleRow(sheet, boreColumn, t);
            const TSheetValues rows = boreRows(sheet, boreColumn, bore, last);
            FillPageFromSheet(*doc, e.pageName, t, &titles, &rows, e.ws.GroupName);
        }
    }
    read.reset();
    if (!SkippedSheets.isEmpty())
        ShowNotifier(nkWarning, QStringLiteral("The sheets ") + SkippedSheets.join(QStringLiteral(", ")) +
                                    QStringLiteral(" of [") + m_fileName +
                                    QStringLiteral("] were not imported: only SETUPGRD and sheets named as the "
                                                   "export names pages (a page prefix and \"_GRID_\") are read."));
    return true;
}

QString PageNameOfSheet(const QString& sheetName)
{
    const QString prefix = sheetName.left(3).toUpper();
    QString page;
    if (prefix == QLatin1String("NOT")) {
        page = QStringLiteral("NOTE");
    } else if (prefix == QLatin1String("EDT")) {
        page = sheetName.mid(4);
        page.chop(4);
    } else {
        page = sheetName.mid(9);
    }
    page.replace(QLatin1Char('_'), QLatin1Char(' '));
    return page;
}

bool IsSetupSheetName(const QString& name) { return name.compare(QLatin1String("SETUPGRD"), Qt::CaseInsensitive) == 0; }

bool IsPageSheetName(const QString& name)
{
    const auto is = [&](const char* text) { return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    if (IsSetupSheetName(name) || is("NOTGRD") || is("EDTGRD"))
        return true;
    if (name.size() >= 8 && name.startsWith(QLatin1String("EDT_"), Qt::CaseInsensitive) &&
        name.endsWith(QLatin1String("_GRD"), Qt::CaseInsensitive))
        return true;
    // A data page: its prefix, then "_GRID_" (GridNameToPageType gives 21
    // for a prefix it does not know).
    const int type = GridNameToPageType(name);
    if (type == 21 || type == 1 || type == 28)
        return false;
    return name.mid(3, 6).compare(QLatin1String("_GRID_"), Qt::CaseInsensitive) == 0;
}
