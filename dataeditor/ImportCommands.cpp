/*
 * Carries out the import and export commands of the data editor: each asks for its input, runs the
 * work and then brings the editor up to date. Text and DBF imports fill a page of the current
 * editor, whereas borehole and workbook imports fill whole documents and may open new tabs. Such
 * commands remember the tabs they made, so that a refused file can be undone through dropMadeTabs.
 * Export collects pointers to the open documents and writes them to one workbook.
 */
#include "dataeditor/ImportCommands.h"
#include "foundation/ui/InteractiveResponder.h"

#include "dataeditor/DBFImportFrm.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ExcelExportFrm.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/XLExport.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>

bool HasImportTargetPage(TLogEditFrm& editor) { return editor.Document().PageCount() > 1; }

namespace {

// Gives the import dialogs their first row. Without a grid, or with a row below 1, it is 1.
int currentRow(TLogEditFrm& editor)
{
    const TDataGrid* g = editor.CurrentGrid();
    return g ? std::max(g->currentPageRow(), 1) : 1;
}

TLogEditFrm* newEditorTab()
{
    // The creator is itself a callable that may be empty, hence the test before the double call.
    // On null the user has already been told, so callers just return.
    TLogEditFrm* ed = DataEditorTabCreator() ? DataEditorTabCreator()() : nullptr;
    if (!ed)
        ShowErrorBox(QStringLiteral("Unable to open a new data editor."));
    return ed;
}

// The data editors of the program in tab order.
QList<TLogEditFrm*> openEditors()
{
    // allWidgets gives no useful order, so the editors are sorted by their tab position
    // afterwards.
    QList<TLogEditFrm*> editors;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* ed = qobject_cast<TLogEditFrm*>(w))
            editors << ed;
    // Climbs to the nearest tab widget. An editor outside any tab widget gets -1 and sorts to the
    // front; the stable sort keeps such editors in the order found.
    auto tabIndex = [](TLogEditFrm* ed) {
        for (QWidget* p = ed->parentWidget(); p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p))
                return tabs->indexOf(ed);
        return -1;
    };
    std::stable_sort(editors.begin(), editors.end(), [&](TLogEditFrm* a, TLogEditFrm* b) { return tabIndex(a) < tabIndex(b); });
    return editors;
}

// The editor tabs an import made for a file it then refused go again, and
// the editor the import was chosen in comes back to the front: a refused
// import leaves the tabs as they were.
void dropMadeTabs(TLogEditFrm& from, const QList<TLogEditFrm*>& made)
{
    // The editor the command came from is never closed here, even if it is in the list.
    for (TLogEditFrm* ed : made)
        if (ed && ed != &from)
            ed->Exit1Click();
    for (QWidget* p = from.parentWidget(); p; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            if (tabs->indexOf(&from) >= 0)
                tabs->setCurrentWidget(&from);
            break;
        }
}

} // namespace

QStringList AskFileNames(const QString& title, const QString& filter)
{
    // The hook is asked before the unattended test, so its answers also serve unattended runs.
    // Empty names are dropped, and an empty list makes the caller's loop do nothing.
    if (DataEditorDialogHooks().fileName)
        return DataEditorDialogHooks().fileName(title, QString(), filter, false).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Unattended, the dialog opens only for a responder that stands for a
    // user at the window (as every modal dialog of the editor does).
    if (plat::RunningUnattended() && !plat::CurrentResponder().interactive())
        return {};
    return AskOpenFileNames(nullptr, title, QString(), filter);
}

void TextASCII1Click(TLogEditFrm& editor)
{
    // RunTextImport is true only if something was imported, so a cancelled or empty import does
    // not mark the document as modified.
    if (RunTextImport(editor, currentRow(editor))) {
        editor.SetModified(true);
        editor.UpdateCaptionAndMenus();
    }
}

void DBF1Click(TLogEditFrm& editor)
{
    if (RunDBFImport(editor, currentRow(editor))) {
        editor.SetModified(true);
        editor.UpdateCaptionAndMenus();
    }
}

bool ImportBoreholeFile(TLogEditFrm& editor, const QString& fileName)
{
    // An open cell edit is ended before the import adds pages and writes cells.
    editor.EndEdit();
    TBoreholeImportResult result;
    try {
        result = ImportBoreholeIntoDocument(editor.Document(), fileName, gLogSettings.CompileUnitInchs);
    } catch (const EBoreholeFileError& e) {
        // The exception leaves ImportBoreholeIntoDocument before its own HideStatus, so the
        // progress text is cleared here.
        HideStatus();
        ShowWarningBox(e.message());
        return false;
    }
    // The import wrote to the document directly, so the editor is told before a page is activated.
    editor.DocumentChanged();
    editor.ActivatePage(editor.Document().Setup());
    return true;
}

void TerravexBoreholes1Click(TLogEditFrm& editor)
{
    const QStringList files = AskFileNames(QStringLiteral("Open"), QStringLiteral("Terravex (*.bh)"));
    for (const QString& file : files) {
        TLogEditFrm* target = &editor;
        // Asked anew for each file, since the file before it may have filled this editor.
        const bool reused = editor.Reusable();
        if (reused) {
            editor.ClearPages();
        } else if (!(target = newEditorTab())) {
            // If no tab can be opened, the remaining files are given up as well, not tried one by
            // one.
            return;
        }
        if (!ImportBoreholeFile(*target, file)) {
            // What a refused file left in the editor goes with it.
            if (reused)
                target->ClearPages();
            else
                dropMadeTabs(editor, {target});
        }
    }
}

void ImportExcelClick(TLogEditFrm& editor)
{
    const QString file = AskFileName(QStringLiteral("Excel Import"), QString(),
                                     QStringLiteral("Excel (*.xls *.xlsx);;All Files (*)"), false);
    if (file.isEmpty())
        return;
    TLogEditFrm* target = newEditorTab();
    if (!target)
        return;
    // Holds each tab this import makes, the first one included. On refusal all of them are closed;
    // on success all are held to the limits and refreshed.
    QList<TLogEditFrm*> filled{target};
    TXLImport xl(file, &target->Document());
    // Called by the import when it needs a further document. The tab joins filled before its
    // document is handed out, so a later failure closes it too.
    xl.NewDocument = [&](const QString&) -> TDataDocument* {
        TLogEditFrm* ed = newEditorTab();
        if (!ed)
            return nullptr;
        filled << ed;
        return &ed->Document();
    };
    // The import knows only documents, so the editor is found by comparing addresses.
    xl.NameDocument = [&](TDataDocument* doc, const QString& name) {
        for (TLogEditFrm* ed : std::as_const(filled))
            if (&ed->Document() == doc)
                ed->SetDocumentName(name);
    };
    xl.ConfirmRows = ConfirmRowCount;
    try {
        if (!xl.ImportWorkbook()) {
            dropMadeTabs(editor, filled);
            if (!xl.OpenError.isEmpty()) // empty: the user declined the rows
                ShowWarningBox(xl.OpenError);
            return;
        }
    } catch (const std::exception& e) {
        dropMadeTabs(editor, filled);
        ShowWarningBox(QString::fromStdString(e.what()));
        return;
    }
    // The imported texts are held to the limits typed ones are held to.
    QStringList cut;
    // Done before DocumentChanged, so the editors show the shortened texts. One list for all
    // documents gives one warning.
    for (TLogEditFrm* ed : std::as_const(filled))
        HoldDocumentToCellLimits(ed->Document(), &cut);
    WarnCutCells(file, cut);
    for (TLogEditFrm* ed : std::as_const(filled))
        ed->DocumentChanged();
}

void ExportExcelClick(TLogEditFrm& editor)
{
    bool templateOnly = true, multipleLogs = false, depth = gLogSettings.XlsDepth;
    if (!ExecuteExcelExportFrm(templateOnly, multipleLogs, depth, &editor))
        return;
    // Kept as soon as the options dialog is accepted, even if the file dialog is then cancelled.
    gLogSettings.XlsDepth = depth;
    QString file = AskFileName(QStringLiteral("Excel Export"), BoreholeNameOfFile(editor.FileName()) + QStringLiteral(".xlsx"),
                               QStringLiteral("Excel (*.xlsx)"), true);
    if (file.isEmpty())
        return;
    // "well" becomes "well.xlsx"; a name that already has any suffix is left alone.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    // Puts an end to a cell edit in progress before the document is read.
    editor.EndEdit();
    std::vector<std::pair<QString, const TDataDocument*>> docs;
    // A template uses this editor's document alone, even when multiple logs are chosen.
    if (!multipleLogs || templateOnly) {
        docs.emplace_back(BoreholeNameOfFile(editor.FileName()), &editor.Document());
    } else {
        QStringList names;
        QList<TLogEditFrm*> editors = openEditors();
        if (!editors.contains(&editor))
            editors.prepend(&editor);
        // names and editors run in parallel: names[i] is later paired with editors[i], so neither
        // may be reordered or shortened on its own.
        for (TLogEditFrm* ed : std::as_const(editors)) {
            ed->EndEdit();
            names << BoreholeNameOfFile(ed->FileName());
        }
        try {
            names = UniqueBoreholeNames(names);
        } catch (const std::exception& e) {
            ShowWarningBox(QString::fromStdString(e.what()));
            return;
        }
        for (int i = 0; i < editors.size(); ++i)
            docs.emplace_back(names[i], &editors[i]->Document());
    }
    QString error;
    if (!ExportDocumentsToWorkbook(docs, templateOnly, multipleLogs, depth, gLogSettings.CompilePositiveDepth, file, error)) {
        ShowWarningBox(error);
        return;
    }
    // The workbook goes to the desktop's spreadsheet program.
    if (!plat::RunningUnattended())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
