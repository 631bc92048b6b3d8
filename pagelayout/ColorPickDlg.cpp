// The colour dialog of the page-layout program with its custom colours file.
#include "pagelayout/QWTricks.h"
#include "foundation/Messages.h"
#include "foundation/ui/ChooserDialogs.h"
#include "foundation/ui/QtSettingsLoan.h"

#include <QApplication>
#include <QColorDialog>

namespace qw {

plat::COLORREF PickColor(plat::COLORREF initial)
{
    // Qt's colour dialog keeps custom colours in its own settings too.
    const QtSettingsLoan loan;
    const QString file = CustomColorsFile();
    // A custom colours file that cannot be read is named once and kept as
    // it is: the dialog starts from white and its colours are not saved
    // over the file.
    QString unread;
    const TCustomColors colors = ReadCustomColors(file, &unread);
    if (!unread.isEmpty() && FirstTimeAbout(file))
        qw::ShowWarning(unread + QStringLiteral(" The custom colours start white and are not saved over it."));
    for (int k = 0; k < 16; ++k) {
        const plat::COLORREF c = colors[std::size_t(k)];
        QColorDialog::setCustomColor(k, QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)));
    }
    const plat::COLORREF start = plat::ResolveColor(initial);
    const QColor chosen = AskColor(QColor(plat::GetRValue(start), plat::GetGValue(start), plat::GetBValue(start)),
                                   QApplication::activeWindow());
    if (!chosen.isValid())
        return initial;
    TCustomColors out;
    for (int k = 0; k < 16; ++k) {
        const QColor c = QColorDialog::customColor(k);
        out[std::size_t(k)] = plat::RGB(c.red(), c.green(), c.blue());
    }
    QString unwritten;
    if (unread.isEmpty() && out != colors && !WriteCustomColors(file, out, &unwritten) && FirstTimeAbout(file))
        qw::ShowWarning(unwritten);
    return plat::RGB(chosen.red(), chosen.green(), chosen.blue());
}

} // namespace qw
