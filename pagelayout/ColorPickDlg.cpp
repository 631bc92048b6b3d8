// The colour dialog of the page-layout program with its custom colours file.
#include "pagelayout/QWTricks.h"
#include "foundation/ui/ChooserDialogs.h"

#include <QApplication>
#include <QColorDialog>

namespace qw {

plat::COLORREF PickColor(plat::COLORREF initial)
{
    const QString file = CustomColorsFile();
    const TCustomColors colors = ReadCustomColors(file);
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
    WriteCustomColors(file, out);
    return plat::RGB(chosen.red(), chosen.green(), chosen.blue());
}

} // namespace qw
