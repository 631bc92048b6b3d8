/*
 * Runs Qt's colour and font dialogs through ExecModal, with title and help topic set first, and
 * returns a choice only when accepted.
 */
#include "foundation/ui/ChooserDialogs.h"

#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/QtSettingsLoan.h"

#include <QColorDialog>
#include <QFontDialog>

QColor AskColor(const QColor& start, QWidget* parent)
{
    // Declared before dlg, so it is destroyed after the dialog and covers its whole life.
    const QtSettingsLoan loan; // the dialog keeps its custom colours there
    QColorDialog dlg(start, parent);
    dlg.setWindowTitle(QStringLiteral("Select Color"));
    SetDialogHelp(&dlg, nullptr, HelpTopic(7044));
    return ExecModal(dlg) == QDialog::Accepted ? dlg.selectedColor() : QColor();
}

bool AskFont(QFont& font, QWidget* parent)
{
    QFontDialog dlg(font, parent);
    dlg.setWindowTitle(QStringLiteral("Select Font"));
    SetDialogHelp(&dlg, nullptr, HelpTopic(7045));
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    font = dlg.selectedFont();
    return true;
}
