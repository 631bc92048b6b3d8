/*
 * Reads a LAS file's curves into data pages, its start and stop depths into the SETUP page and its
 * header lines into edit texts. ImportLasFile runs the header pass, selects every curve and hands
 * the reader to ImportLasIntoDocument, which runs the data pass into detached pages and makes the
 * target's pages only after records have arrived. New pages and edit texts reach the document
 * through the target's callbacks, so the editor and a bare document share this path. The designer
 * callback is one variable for the whole program.
 */
#include "dataeditor/LasDocumentImport.h"

#include "dataeditor/ColumnTools.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LasReader.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <memory>

namespace {
TLasDesignerHandler g_designer;
}

void SetLasDesignerHandler(TLasDesignerHandler handler) { g_designer = std::move(handler); }

// Gives false at once for an empty file name or no columns, so neither the handler nor the writer
// sees such a design. A handler that answers false leaves the work to WriteLasDesignFile, whose
// result is then returned.
bool MakeLasDesign(const QString& designFile, const TLDFArray& columns, int headerMode, double start, double stop)
{
    if (designFile.isEmpty() || columns.empty())
        return false;
    if (g_designer && g_designer(designFile, columns, headerMode, start, stop))
        return true;
    return WriteLasDesignFile(designFile, columns, headerMode, start, stop);
}

// The callbacks hold a reference to doc, so the target must not be used after the document is
// gone.
TLasImportTarget DocumentTarget(TDataDocument& doc)
{
    TLasImportTarget t;
    t.setup = doc.Setup();
    t.createDataPage = [&doc](int type, const QString& name) { return doc.CreateDataPage(type, name); };
    t.addEditText = [&doc](const QString& text, const QString& group) { doc.AddEditText(text, group); };
    return t;
}

// The data pass has to come first, because every later step changes the target and a pass without
// records must leave it as it was. SETUP, the edit texts and the pages follow in that order.
TDataPage* ImportLasIntoDocument(const TLasImportTarget& target, TLASReader& reader, const QStringList& wellList,
                                 const QStringList& paramList, const QStringList& names, std::vector<TDataPage*>* pages)
{
    StatusMessage(QStringLiteral("Extracting data from ") + reader.FileName);
    // The values go into the cells as LasDataColumns gives their texts, as
    // the records are read, into pages of their own: the document's pages
    // are made and take those cells only once the whole file has been read.
    // A page holds at most kMaxDataColumns curves (the data-file reader
    // takes no more): more curves fill further pages, each with the depths.
    int selected = 0;
    // Counts the selected curves with the depth among them. Both limits are needed, as
    // CurveSelection may be shorter than the curve count, and a negative count is taken as none.
    for (size_t i = 0; i < size_t(std::max(0, reader.CurveCount())) && i < reader.CurveSelection.size(); ++i)
        selected += reader.CurveSelection[i] == 1;
    const int decimals = std::clamp(gLogSettings.LasDecimals, 0, 9);
    TLasValueText valueText(decimals, gLogSettings.LasConvertNulls, reader.NullValue, gLogSettings.LasNullReplace);
    class Cells : public TLasRecordSink {
    public:
        Cells(int count, TLasValueText& text) : m_count(count), m_text(text)
        {
            // Column 0 of every page is kept for the depth, so the curves start at 1. With
            // kMaxDataColumns called K and a count of K + 2 (the depth and K + 1 curves), the
            // first page gets K + 1 columns and the second gets two.
            for (int from = 1; from < count; from += kMaxDataColumns)
                m_pages.push_back(std::make_unique<TDataPage>(
                    TPageRole::Data, 17, QStringList(qsizetype(std::min(count, from + kMaxDataColumns) - from + 1)), 1));
        }
        void Expect(std::int64_t records) override
        {
            for (const auto& page : m_pages)
                page->ReserveRows(int(records) + 1);
        }
        void Take(const double* record) override
        {
            const int row = int(++m_rows);
            for (size_t p = 0; p < m_pages.size(); ++p) {
                TDataPage& page = *m_pages[p];
                const int from = 1 + int(p) * kMaxDataColumns;
                const int to = std::min(m_count, from + kMaxDataColumns);
                page.SetRowCount(row + 1);
                page.SetCellUtf8(row, 0, m_text(record[0]));
                for (int c = from; c < to; ++c)
                    page.SetCellUtf8(row, c - from + 1, m_text(record[c]));
            }
        }
        std::vector<std::unique_ptr<TDataPage>> m_pages;

    private:
        int m_count;
        TLasValueText& m_text;
        std::int64_t m_rows = 0;
    } cells(selected, valueText);
    const std::int64_t records = reader.ReadData(cells);
    if (records <= 0) {
        HideStatus();
        // A file that could not be read to its end has said so, naming it.
        if (!reader.ReadError.isEmpty())
            return nullptr;
        // Nothing imported is said, not left to be noticed: a LAS 3.0 file
        // read on after its version question has no data section this
        // reader knows.
        double version = 0;
        QString text = QStringLiteral("No data was imported from ") + reader.FileName + QStringLiteral(".");
        if (plat::TextToFloat(reader.VersionText.trimmed(), version) && version > 2.0)
            text += QStringLiteral("\r\n\r\nLAS ") + reader.VersionText +
                    QStringLiteral(" files cannot be imported; only LAS 2.0 data is read.");
        else if (reader.SelectedCount >= 2)
            text += QStringLiteral("\r\n\r\nThe file holds no data rows that can be read.");
        ShowWarning(text);
        return nullptr;
    }
    if (gLogSettings.LasIncludeSetup) {
        StatusMessage(QStringLiteral("Updating SETUP:..."));
        TDataPage* setup = target.setup;
        if (setup->RowCount() < 2)
            setup->SetRowCount(2);
        // The depths in the units the data is converted to.
        const double factor = reader.ConvertDepth ? reader.DepthFactor : 1.0;
        setup->SetCell(1, 0, FormatUserFixed(reader.Start * factor, decimals));
        setup->SetCell(1, 1, FormatUserFixed(reader.Stop * factor, decimals));
    }
    auto addEditTexts = [&](const QStringList& lines, bool reverse, bool skipVersion) {
        for (const TLasEditText& e : LasHeaderEditTexts(reader, lines, reverse, skipVersion))
            target.addEditText(SingleLineCellText(e.name) + QStringLiteral("\r\n") + SingleLineCellText(e.text),
                               QStringLiteral("Default"));
    };
    if (gLogSettings.LasIncludeHeader) {
        StatusMessage(QStringLiteral("Adding Header EDIT-TEXT:..."));
        addEditTexts(wellList, gLogSettings.LasReverseInfo, true);
    }
    if (gLogSettings.LasIncludeParameters) {
        StatusMessage(QStringLiteral("Adding Parameter EDIT-TEXT:..."));
        addEditTexts(paramList, false, false);
    }
    StatusMessage(QStringLiteral("  Setting up data page..."));
    // SelectedCount must agree with the number of entries in CurveSelection that are 1, by which
    // the detached pages were sized; ImportLasFile sets both together.
    const int count = reader.SelectedCount;
    // The empty first title stands for the depth, so that titles[c] belongs to curve c in the
    // mid() call below. A name missing from names gives an empty title.
    QStringList titles{QString()};
    for (int c = 1; c < count; ++c)
        titles << names.value(c);
    StatusMessage(QStringLiteral("  Writing data..."));
    TDataPage* first = nullptr;
    // Steps through the curves as the Cells constructor does, so p finds the detached page with
    // the same curves. The second condition gives a selection of one column a single page.
    for (int from = 1, p = 0; from < count || (from == 1 && count <= 1); from += kMaxDataColumns, ++p) {
        const int to = std::min(count, from + kMaxDataColumns);
        TDataPage* page = target.createDataPage(17, QString());
        if (!page) {
            HideStatus();
            return first;
        }
        if (!first)
            first = page;
        QStringList pageTitles{page->Titles().value(0)};
        pageTitles << titles.mid(from, to - from);
        page->SetTitles(pageTitles);
        page->SetRowCount(int(records) + 1);
        if (size_t(p) < cells.m_pages.size())
            page->TakeRows(*cells.m_pages[size_t(p)]);
        if (pages)
            pages->push_back(page);
    }
    // count - 1 is the number of curves without the depth, and the last figure rounds their pages
    // up: K + 1 curves at K a page give a count of K + 2 and K / K + 1 = 2 pages.
    if (count - 1 > kMaxDataColumns)
        ShowInfo(QStringLiteral("%1 holds %2 curves; a page holds at most %3, so they were put on %4 pages.")
                     .arg(reader.FileName)
                     .arg(count - 1)
                     .arg(kMaxDataColumns)
                     .arg((count - 2) / kMaxDataColumns + 1));
    HideStatus();
    return first;
}

bool ImportLasFile(TDataDocument& doc, const QString& fileName, std::int64_t* passedOver)
{
    TLASReader reader;
    QString version;
    QStringList curves, params, well;
    double start = 0, stop = 0;
    int unit = 0;
    bool wrap = false;
    if (!reader.ReadHeader(fileName, version, curves, params, well, stop, start, unit, wrap))
        return false;
    QStringList mnemonics;
    // curves holds four texts for each curve, the mnemonic first.
    for (int i = 0; i < reader.CurveCount(); ++i)
        mnemonics << curves[4 * i];
    reader.CurveSelection.assign(size_t(reader.CurveCount()), 1);
    reader.SelectedCount = reader.CurveCount();
    // Prepending WRAP before VERS leaves VERS as the first line of the list.
    well.prepend(QStringLiteral("WRAP.   ") + (wrap ? QStringLiteral("YES") : QStringLiteral("NO")));
    well.prepend(QStringLiteral("VERS.   ") + version);
    // An empty data pass has been reported by the import.
    const bool imported =
        ImportLasIntoDocument(DocumentTarget(doc), reader, well, params, UniqueCurveNames(mnemonics)) != nullptr;
    // Set even when the import gives no page, but left untouched when the header pass refused the
    // file above.
    if (passedOver)
        *passedOver = reader.DataProblemCount;
    return imported;
}
