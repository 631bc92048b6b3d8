#pragma once
// The drop-down of a colour button: the sixteen basic colours as swatches,
// then "&Other..." for the system colour dialog (not opened when nobody is
// there to answer it).

#include "platform/Gdi.h"

#include <QColor>
#include <functional>

class QMenu;
class QWidget;

QColor ColorRefToQColor(plat::COLORREF c);
plat::COLORREF QColorToColorRef(const QColor& c);

// The sixteen basic colours, black first.
const plat::COLORREF* BasicColors(); // 16 entries

// A menu for `owner`: a swatch or an "&Other..." choice calls `chosen` with
// the colour; "&Other..." starts from `current()`.
QMenu* BuildColorMenu(QWidget* owner, std::function<plat::COLORREF()> current,
                      std::function<void(plat::COLORREF)> chosen);
