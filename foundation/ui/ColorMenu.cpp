/*
 * Converts between packed colours and QColor, keeps the table of named colours and builds a menu
 * from it. The tables are function-local statics, so the pointer and reference handed out stay
 * valid after the call. A menu choice reaches the caller only through the chosen callback.
 */
#include "foundation/ui/ColorMenu.h"
#include "foundation/ui/ChooserDialogs.h"

#include "platform/Responder.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>

QColor ColorRefToQColor(plat::COLORREF c)
{
    const plat::COLORREF r = plat::ResolveColor(c);
    return QColor(plat::GetRValue(r), plat::GetGValue(r), plat::GetBValue(r));
}

// Alpha is dropped. An invalid QColor would come out as black, so callers test isValid() first.
plat::COLORREF QColorToColorRef(const QColor& c)
{
    return plat::RGB(c.red(), c.green(), c.blue());
}

const plat::COLORREF* BasicColors()
{
    static const plat::COLORREF palette[16] = {
        plat::RGB(0, 0, 0),       plat::RGB(128, 0, 0),   plat::RGB(0, 128, 0),   plat::RGB(128, 128, 0),
        plat::RGB(0, 0, 128),     plat::RGB(128, 0, 128), plat::RGB(0, 128, 128), plat::RGB(128, 128, 128),
        plat::RGB(192, 192, 192), plat::RGB(255, 0, 0),   plat::RGB(0, 255, 0),   plat::RGB(255, 255, 0),
        plat::RGB(0, 0, 255),     plat::RGB(255, 0, 255), plat::RGB(0, 255, 255), plat::RGB(255, 255, 255)};
    return palette;
}

const std::vector<TNamedColor>& NamedColors()
{
    static const std::vector<TNamedColor> colors = [] {
        static const char* const basicNames[16] = {"Black", "Maroon", "Green",  "Olive", "Navy", "Purple",
                                                   "Teal",  "Gray",   "Silver", "Red",   "Lime", "Yellow",
                                                   "Blue",  "Fuchsia", "Aqua",  "White"};
        std::vector<TNamedColor> v;
        // The index pairs a name with a palette entry, so both arrays must keep the same order: 9
        // gives "Red" and RGB(255, 0, 0).
        for (int i = 0; i < 16; ++i)
            v.push_back({basicNames[i], BasicColors()[i]});
        v.push_back({"Money Green", plat::RGB(192, 220, 192)});
        v.push_back({"Sky Blue", plat::RGB(166, 202, 240)});
        v.push_back({"Cream", plat::RGB(255, 251, 240)});
        v.push_back({"Medium Gray", plat::RGB(160, 160, 164)});
        return v;
    }();
    return colors;
}

QString ColorName(plat::COLORREF c)
{
    // Only the low 24 bits of c are compared, so bits set above them do not hide a match.
    for (const TNamedColor& n : NamedColors())
        if (n.color == (c & 0xFFFFFF))
            return QString::fromLatin1(n.name);
    return {};
}

QMenu* BuildColorMenu(QWidget* owner, std::function<plat::COLORREF()> current,
                      std::function<void(plat::COLORREF)> chosen)
{
    auto* menu = new QMenu(owner);
    for (const TNamedColor& n : NamedColors()) {
        const plat::COLORREF c = n.color;
        QPixmap swatch(16, 16);
        swatch.fill(ColorRefToQColor(c));
        QAction* a = menu->addAction(QIcon(swatch), QString::fromLatin1(n.name));
        a->setObjectName(QString::fromLatin1(n.name));
        // With owner as context, the connection ends when owner is destroyed; chosen and c are
        // captured by value because the lambda outlives this call.
        QObject::connect(a, &QAction::triggered, owner, [chosen, c] { chosen(c); });
    }
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("&Other..."));
    other->setObjectName(QStringLiteral("OtherColor"));
    QObject::connect(other, &QAction::triggered, owner, [owner, current, chosen] {
        if (!plat::CurrentResponder().interactive())
            return;
        // current() is called when the entry is picked, not when the menu is built, so the dialog
        // starts from the colour held then.
        const QColor q = AskColor(ColorRefToQColor(current()), owner);
        if (q.isValid())
            chosen(QColorToColorRef(q));
    });
    return menu;
}
