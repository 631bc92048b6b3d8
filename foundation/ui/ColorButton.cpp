/*
 * A push button stores a colour, shows it as its background and lets its menu read and replace it.
 */
#include "foundation/ui/ColorButton.h"

#include "foundation/ui/ColorMenu.h"

#include <QColor>
#include <QMenu>

TColorBtn::TColorBtn(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(48);
    setColor(0);
    // The basic colours drop down; "&Other..." is the system colour dialog.
    setMenu(BuildColorMenu(this, [this] { return m_color; }, [this](plat::COLORREF c) {
        // Stored before OnChange runs, so a handler calling color() reads the new value.
        setColor(c);
        if (OnChange)
            OnChange();
    }));
}

void TColorBtn::setColor(plat::COLORREF c)
{
    m_color = c & 0xFFFFFF;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorRefToQColor(m_color).name()));
}
