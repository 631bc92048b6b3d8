/*
 * Puts the viewer's questions to the user as dialogs, or answers them with Cancel when the current
 * responder is not interactive. The methods that ask check Interactive() first and return an empty
 * name or false before a window is made. Go to page, the depth interval and the two export option
 * dialogs write the caller's values back only after OK, so after a Cancel the caller can go on
 * with what it had.
 */
#include "compiledlog/viewer/ViewerDialogs.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"

#include "compiledlog/viewer/ExportDialogs.h"
#include "compiledlog/viewer/PageBreakDlg.h"
#include "compiledlog/viewer/ResourceBox.h"
#include "compiledlog/viewer/SelectDepthFrm.h"
#include "platform/Responder.h"

#include <QAbstractPrintDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

QString CompiledLogFilter()
{
    return QStringLiteral("Corvane (*.qnt);;All Files (*)");
}

// The responder is asked anew at every question, so one installed later takes effect without
// making a new object.
bool TViewerDialogs::Interactive()
{
    return plat::CurrentResponder().interactive();
}

QString TViewerDialogs::OpenFileName(QWidget* parent, const QString& folder)
{
    if (!Interactive())
        return QString();
    return AskOpenFileName(parent, QStringLiteral("Open a Compiled Log"), folder, CompiledLogFilter(),
                           [](QFileDialog& dlg) { SetDialogHelp(&dlg, nullptr, hcOpenLog); });
}

QString TViewerDialogs::SaveFileName(QWidget* parent, const QString& folder)
{
    if (!Interactive())
        return QString();
    // The extension rules are the viewer's: the dialog adds nothing, and
    // the name the viewer settles on is checked before it is written.
    return AskSaveFileName(parent, QStringLiteral("Save Compiled Log As..."), folder, CompiledLogFilter(), false,
                           [](QFileDialog& dlg) { SetDialogHelp(&dlg, nullptr, HelpTopic(62)); });
}

// On entry range.toPage is the last page of the log when allowRange is set; on OK it may come back
// as the last page to print.
bool TViewerDialogs::PrintDialog(QWidget* parent, QPrinter& printer, TPrintRange& range)
{
    if (!Interactive())
        return false;
    QPrintDialog dlg(&printer, parent);
    // Printing to a file (the PDF entry) is offered whatever the log's
    // length: on a machine without print queues it is the only printer.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile;
    // A log of 12 pages passed as 1 to 12 gives the dialog the limits 1 to 12 with the whole log
    // preselected. Without allowRange no page choice is offered and the numbers stay untouched.
    if (range.allowRange) {
        options |= QAbstractPrintDialog::PrintPageRange;
        dlg.setMinMax(1, range.toPage);
        dlg.setFromTo(range.fromPage, range.toPage);
    }
    dlg.setOptions(options);
    if (ExecPrintDialog(dlg, range.outputFile) != QDialog::Accepted)
        return false;
    // The numbers are taken over only when the user chose a page range; with all pages chosen the
    // caller's own range stands.
    if (range.allowRange && dlg.printRange() == QAbstractPrintDialog::PageRange) {
        range.fromPage = dlg.fromPage();
        range.toPage = dlg.toPage();
    }
    return true;
}

bool TViewerDialogs::PageBreaks(QWidget* parent, bool& enabled, double& unitsPerPage)
{
    if (!Interactive())
        return false;
    return ExecutePageBreaks(parent, enabled, unitsPerPage);
}

bool TViewerDialogs::GotoPage(QWidget* parent, int maximum, int& value)
{
    if (!Interactive())
        return false;
    TGotoDLG dlg(parent, maximum, value);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    value = dlg.Value();
    return true;
}

bool TViewerDialogs::DepthInterval(QWidget* parent, double& top, double& base, double initialTop, double initialBase)
{
    if (!Interactive())
        return false;
    return ExecuteDepthInterval(parent, top, base, initialTop, initialBase);
}

void TViewerDialogs::ResourceWarning(QWidget* parent, const TResourceReport& report)
{
    if (!Interactive())
        return;
    TResourceBox box(parent, report);
    ExecModal(box);
}

TViewerDialogs& DefaultViewerDialogs()
{
    // Made at the first call and kept until the program ends; callers share this object and must
    // not delete it.
    static TViewerDialogs d;
    return d;
}

bool TViewerDialogs::PictureOptions(QWidget* parent, TBmpOpsMode mode, int pageWidthPx, int pageHeightPx,
                                    TLogExportOptions& values)
{
    if (!Interactive())
        return false;
    TBMPOpsFrm dlg(mode, pageWidthPx, pageHeightPx, parent);
    // The dialog has to hold the caller's values before it is shown, since values() replaces the
    // whole set after OK.
    dlg.setValues(values);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    values = dlg.values();
    return true;
}

bool TViewerDialogs::MetafileOptions(QWidget* parent, TLogExportOptions& values)
{
    if (!Interactive())
        return false;
    TWMFDlg dlg(parent);
    dlg.setValues(values);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    values = dlg.values();
    return true;
}
