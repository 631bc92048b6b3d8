#include "foundation/ui/LibraryWindowHooks.h"

#include "platform/Responder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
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
        QFileDialog dlg(parent, title, preset, filter);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!preset.isEmpty())
            dlg.selectFile(preset);
        if (dlg.exec() != QDialog::Accepted)
            return {};
        return dlg.selectedFiles();
    };
    h.saveFile = [](QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                    const QString& preset) -> QString {
        if (!UserPresent())
            return {};
        QFileDialog dlg(parent, title, preset, filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setDefaultSuffix(defaultExt);
        if (!preset.isEmpty())
            dlg.selectFile(preset);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().front();
    };
    h.inputText = [](QWidget* parent, const QString& title, const QString& prompt, QString& value) {
        if (!UserPresent())
            return false;
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    };
    h.printDialog = [](QWidget* parent, QPrinter& printer) {
        if (!UserPresent())
            return false;
        QPrintDialog dlg(&printer, parent);
        dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
        return dlg.exec() == QDialog::Accepted;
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
    LibraryWindowHooks() = DefaultHooks();
}

void RepaintLibraryViews()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible())
            w->update();
}
