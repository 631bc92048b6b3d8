#pragma once
// The drop-down of a colour button: the named colours, each a swatch with
// its name, then "&Other..." for the system colour dialog (not opened when nobody is
// there to answer it).

#include "platform/Gdi.h"

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

QColor ColorRefToQColor(plat::COLORREF c);
plat::COLORREF QColorToColorRef(const QColor& c);

// The sixteen basic colours, black first.
const plat::COLORREF* BasicColors(); // 16 entries

// The named colours a colour button and the font dialog offer: the sixteen
// basic colours, then money green, sky blue, cream and medium grey.
struct TNamedColor {
    const char* name;
    plat::COLORREF color;
};
const std::vector<TNamedColor>& NamedColors();
// The name of a colour of that list; empty for any other colour.
QString ColorName(plat::COLORREF c);

// A menu for `owner`: a swatch or an "&Other..." choice calls `chosen` with
// the colour; "&Other..." starts from `current()`.
QMenu* BuildColorMenu(QWidget* owner, std::function<plat::COLORREF()> current,
                      std::function<void(plat::COLORREF)> chosen);
