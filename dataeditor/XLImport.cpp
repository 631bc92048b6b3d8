// The spreadsheet import: a workbook's setup sheet and page sheets back into
// data documents, one per borehole.
#include "dataeditor/XLExport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "design/DesignTypes.h"
#include "foundation/NumberText.h"
#include "platform/Numeric.h"

#include <algorithm>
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

void fillCells(TDataPage* page, const std::vector<QStringList>& data)
{
    for (int r = 0; r < int(data.size()); ++r)
        for (int c = 0; c < int(data[size_t(r)].size()); ++c)
            page->SetCell(r + 1, c, ImportedCellText(page->Type, c, data[size_t(r)][c]));
}

int dataColumns(const std::vector<QStringList>* data)
{
    int n = 0;
    if (data)
        for (const QStringList& r : *data)
            n = std::max(n, int(r.size()));
    return n;
}

} // namespace

void FillPageFromSheet(TDataDocument& doc, const QString& pageName, int pageType, const QStringList* titles,
                       const std::vector<QStringList>* data, const QString& groupName)
{
    const bool hasRows = data && !data->empty();
    const int rows = hasRows ? int(data->size()) : 0;
    switch (pageType) {
    case 1:
        if (hasRows)
            for (const QStringList& r : *data)
                doc.AddEditText(SingleLineCellText(r.value(0)) + QStringLiteral("\r\n") + SingleLineCellText(r.value(1)),
                                groupName);
        return;
    case 21:
        if (hasRows) {
            TDataPage* setup = doc.Setup();
            if (setup->RowCount() < 2)
                setup->SetRowCount(2);
            const QStringList& first = data->front();
            for (int c = 0; c < int(first.size()); ++c)
                setup->SetCell(1, c, cellValue(first[c]));
        }
        return;
    case 28:
        if (hasRows) {
            doc.AddNote(QStringLiteral("empty"));
            TDataPage* notes = doc.NotesPage();
            if (!notes)
                return;
            notes->SetRowCount(rows + 1);
            fillCells(notes, *data);
        }
        return;
    default:
        break;
    }
    TDataPage* page = doc.CreateDataPage(pageType, pageName);
    if (!page)
        return;
    const bool withTitles = pageType == 12 || pageType == 17 || pageType == 18;
    if (withTitles) {
        const int titleCount = titles ? int(titles->size()) : 0;
        const int cols = std::max(titleCount, dataColumns(data));
        if (cols > 0) {
            QStringList t = titles ? *titles : QStringList();
            while (t.size() < cols)
                t << QString();
            page->SetTitles(t.mid(0, cols));
        }
    }
    page->SetRowCount(std::max(rows + 1, 100));
    if (hasRows)
        fillCells(page, *data);
}

TXLImport::TXLImport(const QString& fileName, TDataDocument* firstTarget) : m_target(firstTarget)
{
    m_opened = plat::ReadWorkbook(fileName, m_book, &OpenError);
}

namespace {

struct TSheetEntry {
    QString pageName;
    TWsData ws;
};

QString trimmedCell(const plat::WorkbookSheet& s, int row, int col) { return s.cell(row, col).trimmed(); }

// Rows 2.. of the sheet ordered by the Bore column and then by its depth
// columns (smallest depth first).
void sortSheet(plat::WorkbookSheet& sheet, int depthKeys)
{
    if (sheet.rows.size() < 3)
        return;
    auto number = [](const QString& t, double& v) { return plat::TextToFloat(t, v); };
    std::stable_sort(sheet.rows.begin() + 1, sheet.rows.end(), [&](const QStringList& a, const QStringList& b) {
        const int byBore = QString::compare(a.value(0).trimmed(), b.value(0).trimmed(), Qt::CaseInsensitive);
        if (byBore != 0)
            return byBore < 0;
        for (int k = 1; k <= depthKeys; ++k) {
            double x = 0, y = 0;
            const bool nx = number(a.value(k), x), ny = number(b.value(k), y);
            if (nx != ny)
                return nx; // numbers before text
            if (nx && x != y)
                return x < y;
        }
        return false;
    });
}

std::vector<QStringList> boreRows(const plat::WorkbookSheet& sheet, bool boreColumn, const QString& bore)
{
    std::vector<QStringList> rows;
    const int used = sheet.columnCount();
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QStringList& row = sheet.rows[size_t(r)];
        if (boreColumn) {
            if (row.value(0).trimmed().compare(bore, Qt::CaseInsensitive) != 0)
                continue;
            QStringList values = row.mid(1);
            while (values.size() < used - 1)
                values << QString();
            rows.push_back(values);
        } else {
            QStringList values = row;
            while (values.size() < used)
                values << QString();
            rows.push_back(values);
        }
    }
    return rows;
}

} // namespace

bool TXLImport::ImportWorkbook()
{
    if (!m_opened)
        return false;
    Boreholes.clear();
    int setupIndex = -1;
    std::vector<TSheetEntry> entries;
    for (int i = 0; i < int(m_book.sheets.size()); ++i) {
        const QString name = m_book.sheets[size_t(i)].name;
        const QString prefix = name.left(3).toUpper();
        if (prefix == QLatin1String("SET")) {
            setupIndex = i;
            continue;
        }
        TSheetEntry e;
        e.ws.SheetIndex = i + 1;
        e.ws.PageType = PageTypeFromSheetName(name);
        if (prefix == QLatin1String("NOT")) {
            e.pageName = QStringLiteral("NOTE");
        } else if (prefix == QLatin1String("EDT")) {
            e.pageName = name.mid(4);
            e.pageName.chop(4);
            e.pageName.replace(QLatin1Char('_'), QLatin1Char(' '));
            e.ws.GroupName = e.pageName;
        } else {
            e.pageName = name.mid(9);
        }
        e.pageName.replace(QLatin1Char('_'), QLatin1Char(' '));
        entries.push_back(e);
    }
    if (setupIndex < 0)
        throw std::runtime_error("One Worksheet must be the Setup info. (SETUPGRD)");
    plat::WorkbookSheet& setup = m_book.sheets[size_t(setupIndex)];
    sortSheet(setup, 0);
    const int setupCols = setup.columnCount();
    for (int c = 0; c < 5; ++c)
        if (trimmedCell(setup, 0, c).isEmpty())
            throw std::runtime_error(QStringLiteral("The Setup info had %1 columns, expected 5 or 6.").arg(c + 1).toStdString());
    const bool boreColumn = setupCols >= 6 && !trimmedCell(setup, 0, 5).isEmpty();
    if (boreColumn) {
        for (int r = 1; r < setup.rowCount(); ++r) {
            const QString b = trimmedCell(setup, r, 0);
            if (b.isEmpty())
                break;
            if (!Boreholes.contains(b, Qt::CaseInsensitive))
                Boreholes << b;
        }
    } else {
        Boreholes << QStringLiteral("Untitled");
    }
    for (int b = 0; b < int(Boreholes.size()); ++b) {
        const QString& bore = Boreholes[b];
        TDataDocument* doc = b == 0 ? m_target : (NewDocument ? NewDocument(bore) : nullptr);
        if (!doc)
            continue;
        if (NameDocument)
            NameDocument(doc, bore);
        const std::vector<QStringList> setupRows = boreRows(setup, boreColumn, bore);
        FillPageFromSheet(*doc, QStringLiteral("SETUP"), 21, nullptr, &setupRows, QStringLiteral("Default"));
        for (const TSheetEntry& e : entries) {
            plat::WorkbookSheet& sheet = m_book.sheets[size_t(e.ws.SheetIndex - 1)];
            if (b == 0 && boreColumn) {
                const int t = e.ws.PageType;
                sortSheet(sheet, t >= 0 && t < kEntityTypeCount ? gEntityDataKinds[t] : 0);
            }
            const QStringList titleRow = boreColumn ? sheet.rows.empty() ? QStringList() : sheet.rows[0].mid(1)
                                                    : sheet.rows.empty() ? QStringList() : sheet.rows[0];
            const std::vector<QStringList> rows = boreRows(sheet, boreColumn, bore);
            FillPageFromSheet(*doc, e.pageName, e.ws.PageType, &titleRow, &rows, e.ws.GroupName);
        }
    }
    return true;
}
