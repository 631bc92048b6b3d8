/*
 * Joins the editor window to the LAS import and export and to the column tools. Each command
 * gathers what it needs from the editor and runs a dialog or tool, and a refusal there leaves the
 * document unchanged. After a change the touched pages are refreshed, the document is marked
 * modified and the caption and menus are updated. The column tools work on a copy of the page as
 * text columns, made by pageColumns and put back by setPageColumns.
 */
#include "dataeditor/LasEditorCommands.h"

#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LasExportFrm.h"
#include "dataeditor/LasImportDlg.h"
#include "dataeditor/LasReader.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/Messages.h"

#include <QApplication>

namespace {

QList<QStringList> pageColumns(const TDataPage& page)
{
    QList<QStringList> columns;
    for (int c = 0; c < page.ColCount(); ++c) {
        QStringList col;
        col.reserve(page.RowCount());
        for (int r = 0; r < page.RowCount(); ++r)
            col << (r == 0 ? page.Titles().value(c) : page.Cell(r, c));
        columns << col;
    }
    return columns;
}

// The longest column sets the row count, with one row at least for the titles, and shorter columns
// are filled out with empty cells: lists of 5 and 3 entries give 5 rows, the last two empty in the
// second. Columns beyond the page's own count are dropped.
void setPageColumns(TDataPage& page, const QList<QStringList>& columns)
{
    qsizetype rows = 1;
    for (const QStringList& c : columns)
        rows = std::max(rows, c.size());
    page.SetRowCount(int(rows));
    QStringList titles = page.Titles();
    for (int c = 0; c < columns.size() && c < page.ColCount(); ++c) {
        titles[c] = columns[c].value(0);
        for (int r = 1; r < int(rows); ++r)
            page.SetCell(r, c, columns[c].value(r));
    }
    page.SetTitles(titles);
}

} // namespace

void LASImportClick(TLogEditFrm& editor)
{
    TLASReader reader;
    QStringList well, params, names;
    int headerMode = 1;
    QString designFile;
    TLDFArray columns;
    if (!RunLASImportDialog(&editor, editor.DocumentFolder(), reader, well, params, headerMode, designFile, columns, names))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TLasImportTarget target;
    target.setup = editor.Document().Setup();
    target.createDataPage = [&editor](int type, const QString& name) { return editor.CreateDataPage(type, name); };
    target.addEditText = [&editor](const QString& text, const QString& group) { editor.AddEditText(text, group); };
    std::vector<TDataPage*> pages;
    TDataPage* page = ImportLasIntoDocument(target, reader, well, params, names, &pages);
    // Restored before the null test, so that both ways out leave the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!page)
        return;
    editor.RefreshPage(target.setup);
    for (TDataPage* p : pages)
        editor.RefreshPage(p);
    editor.ActivatePage(page);
    editor.SetModified(true);
    editor.UpdateCaptionAndMenus();
    if (!designFile.isEmpty() && !columns.empty())
        MakeLasDesign(designFile, columns, headerMode, reader.Start, reader.Stop);
}

bool HasLasExportablePage(TLogEditFrm& editor)
{
    TDataDocument& doc = editor.Document();
    for (int i = 1; i < doc.PageCount(); ++i) {
        int type = 0;
        QString group;
        doc.GetGridPageInfo(doc.Page(i), type, group);
        // These must stay the types BuildLasExportList has cases for, or the answer would be true
        // for pages that give no curves.
        if (type == 7 || type == 8 || type == 9 || type == 12 || type == 17 || type == 18 || type == 32)
            return true;
    }
    return false;
}

void LASExportClick(TLogEditFrm& editor)
{
    TDataDocument& doc = editor.Document();
    QList<TLasPageInfo> pages;
    for (int i = 1; i < doc.PageCount(); ++i) {
        TLasPageInfo info;
        info.pageIndex = i;
        QString group;
        doc.GetGridPageInfo(doc.Page(i), info.type, group);
        info.entityNames = doc.GetPageEntityNames(doc.Page(i));
        info.titles = doc.Page(i)->Titles();
        pages << info;
    }
    std::vector<TDataRec> items = BuildLasExportList(pages);
    if (items.empty()) {
        ShowWarning(QStringLiteral("No numeric data was found to export to LAS"));
        return;
    }
    auto columnTexts = [&doc](int page, int column) {
        QStringList texts;
        const TDataPage* p = doc.Page(page);
        if (!p)
            return texts;
        // Row 0 is the title row, so text 0 belongs to page row 1; AddPageData counts on this when
        // it names a row.
        for (int r = 1; r < p->RowCount(); ++r)
            texts << p->Cell(r, column);
        return texts;
    };
    RunLASExportDialog(&editor, editor.DocumentFolder(), doc.Setup()->Cell(1, 0), doc.Setup()->Cell(1, 1), items, columnTexts);
}

void ColumnToolClick(TLogEditFrm& editor, TColumnTool tool)
{
    TDataPage* page = editor.CurrentPage();
    TDataGrid* grid = editor.CurrentGrid();
    if (!page || !grid)
        return;
    const int type = editor.CurrentPageType();
    const bool depthTool = tool == ctFilter || tool == ctSmooth || tool == ctResample;
    // Filter, smooth and resample are kept to these four page types, while the math tools run on
    // any.
    if (depthTool && type != 8 && type != 9 && type != 17 && type != 18)
        return;
    // Ends a cell edit in progress before the cells are copied, so that the typed text is in the
    // copy.
    editor.EndEdit();
    QList<QStringList> columns = pageColumns(*page);
    const int current = std::max(0, grid->currentColumn());
    bool changed = false;
    switch (tool) {
    case ctMathConstant: changed = ExecuteColumnMath(columns, current, true, &editor); break;
    case ctMathColumn: changed = ExecuteColumnMath(columns, current, false, &editor); break;
    case ctFilter: changed = ExecuteFilter(columns, current, &editor); break;
    case ctSmooth: changed = ExecuteSmooth(columns, current, &editor); break;
    // The flag marks the types whose values begin in column 2, behind a depth and a base, as
    // BuildLasExportList also takes them.
    case ctResample: changed = ExecuteResample(columns, type == 9 || type == 18, &editor); break;
    }
    if (!changed)
        return;
    setPageColumns(*page, columns);
    editor.RefreshPage(page);
    editor.SetModified(true);
    editor.UpdateCaptionAndMenus();
}
