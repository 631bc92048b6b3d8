#include "dataeditor/XLExport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "design/DesignTypes.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Status.h"
#include "platform/Numeric.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <stdexcept>

QString BoreholeNameOfFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    QString name = fileName;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QStringList UniqueBoreholeNames(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        if (!out.contains(n)) {
            out << n;
            continue;
        }
        bool found = false;
        for (int i = 0; i <= 98 && !found; ++i) {
            const QString candidate = n + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            if (!out.contains(candidate)) {
                out << candidate;
                found = true;
            }
        }
        if (!found)
            throw std::runtime_error(("Could not generate an unique name for borehole: " + n).toStdString());
    }
    return out;
}

bool ValidateSheetName(QString& name)
{
    if (name.size() >= 32) {
        if (!ShowNotifier(nkConfirmation, QLatin1Char('"') + name +
                                              QStringLiteral("\" exceeds Excel's limit  for sheet names of 31 characters."
                                                             "\r\n\r\nDo you want to trim the name?")))
            return false;
        name.truncate(31);
    }
    static const QString bad = QStringLiteral("*/:?[\\]");
    for (qsizetype i = 0; i < name.size();) {
        if (bad.contains(name[i])) {
            if (!ShowNotifier(nkConfirmation, QLatin1Char('"') + name[i] +
                                                  QStringLiteral("\" cannot be used as an Excel sheet name."
                                                                 "\r\n\r\nDo you want to trim the character?")))
                return false;
            name.remove(i, 1);
        } else {
            ++i;
        }
    }
    return true;
}

QString FinalSheetName(const QString& name)
{
    static const QString bad = QStringLiteral("*/:?[\\]");
    QString out = name.left(31);
    for (qsizetype i = 0; i < out.size(); ++i)
        if (bad.contains(out[i]) || out[i].category() == QChar::Other_Control ||
            (out[i] == QLatin1Char('\'') && (i == 0 || i == out.size() - 1)))
            out[i] = QLatin1Char('_');
    return out;
}

std::vector<int> SheetTextColumns(const QString& sheetName, int lastColumn)
{
    // A sheet keeps as text what its page's data file keeps as text: the
    // notes and edit texts, and every column of a data page that the data
    // file does not hold as a number (a histogram's or a multi-interval
    // page's values are numbers, so sums over them work).
    const int type = GridNameToPageType(sheetName);
    std::vector<int> cols;
    for (int c = 1; c <= lastColumn; ++c)
        if (!PageNumberColumn(type, c - 1))
            cols.push_back(c);
    return cols;
}

TXLExport::TXLExport(bool templateOnly, double elevation, bool positiveDepth, bool exportDepths, bool multipleLogs)
    : TemplateOnly(templateOnly), MultipleLogs(multipleLogs), ExportDepths(exportDepths),
      DepthSign(positiveDepth ? -1.0 : 1.0), Elevation(elevation), ColumnOffset(multipleLogs ? 1 : 0)
{
}

QString TXLExport::SheetNameOfPage(const TDataPage& page)
{
    QString name = page.GridName;
    qsizetype at = name.indexOf(QLatin1String("GRD_"));
    if (at >= 0) {
        name.remove(at, 4);
    } else if ((at = name.indexOf(QLatin1String("GRD"))) >= 0) {
        name.remove(at, 3);
    }
    return name;
}

bool TXLExport::prepareSheet(const TDataPage& page, const QString& boreholeName, QString& name, size_t& index)
{
    const QString raw = SheetNameOfPage(page);
    name = raw;
    // An edit-text sheet is known by its "EDT_" and "_GRD": a name longer
    // than a sheet name is cut before its ending (the export names it).
    if (name.size() > 31 && name.startsWith(QLatin1String("EDT_"), Qt::CaseInsensitive) &&
        name.endsWith(QLatin1String("_GRD"), Qt::CaseInsensitive))
        name = name.left(27) + name.right(4);
    if (!ValidateSheetName(name))
        return false;
    name = name.toUpper();
    QString full = raw.toUpper();
    if (name == QLatin1String("MHS_GRID_")) {
        name += page.Titles().value(3).toUpper();
        full += page.Titles().value(3).toUpper();
    } else if (name == QLatin1String("MCR_GRID_")) {
        name += page.Titles().value(2).toUpper();
        full += page.Titles().value(2).toUpper();
    }
    // The pages of several boreholes share a sheet by their whole name and
    // their column titles (a sheet has one title row: Multi-Curve pages of
    // one name whose curves differ get sheets of their own); a further page
    // of one borehole under the same name (two Multi-Interval pages of one
    // title) gets a sheet of its own.
    const QString shape = full + QLatin1Char('\x1f') + page.Titles().join(QLatin1Char('\x1f'));
    const int seen = m_pageCounts[boreholeName + QLatin1Char('\n') + shape]++;
    const QString key = seen == 0 ? shape : shape + QLatin1Char('\n') + QString::number(seen);
    if (const auto it = m_sheetRows.find(key); it != m_sheetRows.end()) {
        index = size_t(it->second);
        name = m_sheets[index].name;
        return true;
    }
    // A column title may hold what a sheet name cannot ("ZN (MG/KG)") and
    // make it longer than a sheet name may be. Names that agree once cut
    // are told apart as borehole names are: the first 29 characters and
    // 00, 01, ... 98; past those, with as many digits as the number needs
    // (a file of thousands of pages of one kind and name). The number to
    // try next is kept per name, so each page costs a look-up or two.
    // An edit-text sheet's name cut to a sheet name's length, or numbered,
    // keeps its "EDT_" and "_GRD".
    const bool editTexts = name.startsWith(QLatin1String("EDT_")) && name.endsWith(QLatin1String("_GRD"));
    const QString ending = editTexts ? QStringLiteral("_GRD") : QString();
    auto within = [&ending](const QString& base, const QString& number) {
        const QString stem = ending.isEmpty() ? base : base.chopped(ending.size());
        return stem.left(31 - number.size() - ending.size()) + number + ending;
    };
    name = FinalSheetName(within(name, QString()));
    if (m_sheetNames.contains(name.toCaseFolded())) {
        const QString taken = name;
        const QString key = taken.toCaseFolded();
        name.clear();
        for (int i = m_nextSuffix.value(key, 0); i <= 9999999 && name.isEmpty(); ++i) {
            const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString candidate = within(taken, number);
            if (!m_sheetNames.contains(candidate.toCaseFolded())) {
                name = candidate;
                m_nextSuffix.insert(key, i + 1);
            }
        }
        if (name.isEmpty()) {
            QString other = taken;
            for (size_t i = 0; i < m_sheets.size(); ++i)
                if (m_sheets[i].name.compare(taken, Qt::CaseInsensitive) == 0)
                    other = m_sheetSources[i];
            throw std::runtime_error((QStringLiteral("The pages ") + other + QStringLiteral(" and ") + full +
                                      QStringLiteral(" would share the sheet ") + taken +
                                      QStringLiteral(": every shorter name of it is taken."))
                                         .toStdString());
        }
    }
    plat::WorkbookSheet sheet;
    sheet.name = name;
    QStringList titles;
    if (MultipleLogs)
        titles << QStringLiteral("Bore");
    titles << page.Titles();
    for (int c : SheetTextColumns(name, page.ColCount()))
        sheet.textColumns.push_back(c - 1 + ColumnOffset);
    sheet.rows.push_back(titles);
    index = m_sheets.size();
    m_sheetRows[key] = int(index);
    m_sheetNames.insert(name.toCaseFolded());
    m_sheetSources.push_back(full);
    m_sheets.push_back(std::move(sheet));
    return true;
}

QString TXLExport::WriteGrid(const TDataPage& page, const QString& boreholeName)
{
    if (boreholeName.isEmpty())
        return QString();
    QString name;
    size_t index = 0;
    if (!prepareSheet(page, boreholeName, name, index))
        return QString();
    if (TemplateOnly)
        return name;
    std::vector<bool> marked(size_t(page.ColCount()), false);
    if (!ExportDepths) {
        for (int c = 0; c < page.ColCount(); ++c) {
            const QString t = page.Titles().value(c).trimmed();
            marked[size_t(c)] = t.compare(QLatin1String("DEPTH"), Qt::CaseInsensitive) == 0 ||
                                t.compare(QLatin1String("TOP"), Qt::CaseInsensitive) == 0 ||
                                t.compare(QLatin1String("BASE"), Qt::CaseInsensitive) == 0;
        }
    }
    std::vector<plat::WorkbookRow> rows;
    for (int r = 1; r < page.RowCount(); ++r) {
        if (page.Cell(r, 0).trimmed().isEmpty()) {
            for (int c = 1; c < page.ColCount(); ++c)
                if (!page.Cell(r, c).trimmed().isEmpty()) {
                    RowsLeftOut << QStringLiteral("row %1 of the page %2 of %3 has no %4 and is not written")
                                       .arg(r)
                                       .arg(PagePlace(page), boreholeName, page.Titles().value(0));
                    break;
                }
            continue;
        }
        QStringList row;
        if (MultipleLogs)
            row << boreholeName;
        for (int c = 0; c < page.ColCount(); ++c) {
            // A number cell of a column the data file holds as numbers goes
            // in as its number (with '.', without blanks around it), the one
            // the editor shows and the compile reads; text goes in as typed.
            const QString cell = page.Cell(r, c);
            QString v = DataFileNumberCell(page, c) ? NumberCellDotText(cell) : cell;
            if (marked[size_t(c)] && !cell.trimmed().isEmpty()) {
                // A depth below the collar lies lower: the elevation is the
                // collar's elevation plus the signed depth (negative below).
                // A depth that is no number stops the export, named.
                double depth = 0;
                if (!ReadNumberCell(cell, depth))
                    throw EConvertError(QStringLiteral("%1 of %2: \"%3\" is not a valid number")
                                            .arg(CellPlace(page, r, c), boreholeName, cell.trimmed().left(40)));
                v = plat::FloatToText(plat::CheckFinite(Elevation + depth * DepthSign));
            }
            row << v;
        }
        rows.push_back(row);
    }
    if (rows.empty())
        return name;
    auto& sheetRows = m_sheets[index].rows;
    // Rows past a sheet's last would be lost: the export stops instead.
    if (sheetRows.size() + rows.size() > size_t(plat::kWorkbookMaxRows))
        throw std::runtime_error(QStringLiteral("The sheet %1 would hold %2 rows; a sheet holds at most %3 rows.")
                                     .arg(name)
                                     .arg(qulonglong(sheetRows.size() + rows.size()))
                                     .arg(plat::kWorkbookMaxRows)
                                     .toStdString());
    sheetRows.insert(sheetRows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return name;
}

plat::Workbook TXLExport::Book() const
{
    plat::Workbook book;
    book.sheets = m_sheets;
    const auto setup = std::find_if(book.sheets.begin(), book.sheets.end(),
                                    [](const plat::WorkbookSheet& s) { return s.name == QLatin1String("SETUPGRD"); });
    if (setup != book.sheets.end())
        std::rotate(book.sheets.begin(), setup, setup + 1);
    return book;
}

bool TXLExport::Save(const QString& fileName, QString* error, QStringList* changes) const
{
    return plat::WriteWorkbook(fileName, Book(), error, changes);
}

namespace {

// What the workbook cannot keep of a document: the page and group names that
// come back otherwise from their sheets' names, and the comment lines.
void NameWhatASheetCannotKeep(const TDataDocument& doc, const QString& bore, const TDataPage& page,
                              const QString& sheet, QStringList& losses)
{
    int type = 0;
    QString group;
    doc.GetGridPageInfo(&page, type, group);
    QString own;
    if (type == 1)
        own = page.Role == TPageRole::DefaultEditText ? QString() : page.Caption;
    else if (type != 21 && type != 28 && type != 17 && type != 18 && type != 24)
        own = page.Caption;
    else
        return;
    // The document's names compare without regard to case.
    const QString what = type == 1 ? QStringLiteral("the edit-text group") : QStringLiteral("the page");
    if (!IsPageSheetName(sheet)) {
        losses << QStringLiteral("%1 \"%2\" of %3 is written as the sheet %4, which the import does not read")
                      .arg(what, own, bore, sheet);
        return;
    }
    const QString back = PageNameOfSheet(sheet);
    if (own.trimmed().compare(back.trimmed(), Qt::CaseInsensitive) != 0)
        losses << QStringLiteral("%1 \"%2\" of %3 is written as the sheet %4 and reads back as \"%5\"")
                      .arg(what, own, bore, sheet, back);
}

} // namespace

bool ExportDocumentsToWorkbook(const std::vector<std::pair<QString, const TDataDocument*>>& docs, bool templateOnly,
                               bool multipleLogs, bool exportDepths, bool positiveDepth, const QString& fileName,
                               QString& error)
{
    if (docs.empty()) {
        error = QStringLiteral("No document to export.");
        return false;
    }
    // The elevation of the (first) document's SETUP: "Elevation (KB)".
    double elevation = 0;
    if (!exportDepths) {
        double v = 0;
        if (ReadNumberCell(docs.front().second->Setup()->Cell(1, 4), v))
            elevation = v;
    }
    TXLExport xl(templateOnly, elevation, positiveDepth, exportDepths, multipleLogs);
    QStringList losses;
    try {
        for (const auto& [name, doc] : docs) {
            if (!exportDepths && doc != docs.front().second) {
                double v = 0;
                xl.Elevation = ReadNumberCell(doc->Setup()->Cell(1, 4), v) ? v : 0.0;
            }
            // The pages in their order: the sheets are added after each other.
            for (int i = 0; i < doc->PageCount(); ++i) {
                const QString sheet = xl.WriteGrid(*doc->Page(i), name);
                if (!sheet.isEmpty())
                    NameWhatASheetCannotKeep(*doc, name, *doc->Page(i), sheet, losses);
            }
            if (!doc->Comments.isEmpty() && !templateOnly)
                losses << QStringLiteral("the %1 comment lines of %2 are not written (a workbook has no place for them)")
                              .arg(doc->Comments.size())
                              .arg(name);
        }
    } catch (const EConvertError& e) {
        error = e.message();
        return false;
    } catch (const std::exception& e) {
        // A sheet that would lose rows, two pages that would share a sheet.
        error = QStringLiteral("Unable to write [") + fileName + QStringLiteral("] - ") + QString::fromStdString(e.what());
        return false;
    }
    losses << xl.RowsLeftOut;
    QStringList numbers;
    if (!xl.Save(fileName, &error, &numbers))
        return false;
    // Every name is listed; of the numbers (a column may hold thousands)
    // the first ones and how many more.
    constexpr int kListedNumbers = 20;
    losses << numbers.mid(0, kListedNumbers);
    if (numbers.size() > kListedNumbers)
        losses << QStringLiteral("... and %1 more numbers").arg(numbers.size() - kListedNumbers);
    if (!losses.isEmpty()) {
        ShowWarning(QStringLiteral("The workbook ") + fileName +
                    QStringLiteral(" was written, but it does not keep everything as the data holds it:\r\n") +
                    losses.join(QStringLiteral("\r\n")));
    }
    return true;
}
