/*
 * Supplies the default dialogs behind the replaceable hooks and keeps the one shared set of them.
 * Each default hook first asks the current responder whether a user is present; without one it
 * returns the Cancel answer and opens nothing. Callers reach the set through one accessor, so a
 * replaced hook stays in force for the whole program until the reset. Apart from the hooks, a
 * helper asks the visible widgets to repaint.
 */
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/InteractiveResponder.h"

#include "platform/Responder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

bool UserPresent()
{
    return plat::CurrentResponder().interactive();
}

TLibraryWindowHooks DefaultHooks()
{
    TLibraryWindowHooks h;
    h.openFiles = [](QWidget* parent, const QString& title, const QString& filter, const QString& preset,
                     bool multiple) -> QStringList {
        if (!UserPresent())
            return {};
        // The hook takes filter before preset, the call takes preset before filter; both are
        // QString, so the compiler would not notice a swap.
        return AskOpenFileNames(parent, title, preset, filter, multiple, [preset](QFileDialog& dlg) {
            if (!preset.isEmpty())
                dlg.selectFile(preset);
        });
    };
    h.saveFile = [](QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                    const QString& preset) -> QString {
        if (!UserPresent())
            return {};
        return AskSaveFileName(parent, title, preset, filter, true, [preset, defaultExt](QFileDialog& dlg) {
            dlg.setDefaultSuffix(defaultExt);
            if (!preset.isEmpty())
                dlg.selectFile(preset);
        });
    };
    h.inputText = [](QWidget* parent, const QString& title, const QString& prompt, QString& value, int helpContext) {
        if (!UserPresent())
            return false;
        return AskUserText(parent, title, prompt, value, helpContext);
    };
    h.printDialog = [](QWidget* parent, QPrinter& printer) {
        if (!UserPresent())
            return false;
        QPrintDialog dlg(&printer, parent);
        dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
        return ExecPrintDialog(dlg, printer.outputFileName()) == QDialog::Accepted;
    };
    return h;
}

} // namespace

TLibraryWindowHooks& LibraryWindowHooks()
{
    static TLibraryWindowHooks hooks = DefaultHooks();
    return hooks;
}

void ResetLibraryWindowHooks()
{
    // Assigns into the same static object, so references obtained earlier stay valid and see the
    // defaults.
    LibraryWindowHooks() = DefaultHooks();
}

void RepaintLibraryViews()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible())
            w->update();
}
