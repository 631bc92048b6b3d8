#pragma once
// One key per item of a menu: the letter an item's label marks with "&" is
// the key that chooses it once its menu is open. Two items of one menu that
// mark the same letter each take none: the key only moves between them, and
// a user pressing it chooses nothing. Read from the windows' own menus as
// they are built at run time: the menu bar, its menus and submenus, and the
// popup menus the window owns.

#include "support/KeyMarks.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QSet>
#include <QWidget>

#include <functional>

namespace test {

// The shown items of `actions` that share their key with another of them:
// "<where>: \"A\" and \"B\" share K".
inline QStringList KeyClashesAmong(const QList<QAction*>& actions, const QString& where)
{
    QMap<QChar, QStringList> byKey;
    for (const QAction* a : actions) {
        if (!a || a->isSeparator() || !a->isVisible())
            continue;
        const QChar key = MarkedKey(a->text());
        if (!key.isNull())
            byKey[key] << UnmarkedLabel(a->text());
    }
    QStringList clashes;
    for (auto i = byKey.cbegin(); i != byKey.cend(); ++i)
        if (i.value().size() > 1)
            clashes << QStringLiteral("%1: \"%2\" share %3").arg(where, i.value().join(QStringLiteral("\", \"")), QString(i.key()));
    return clashes;
}

// Every clash of keys in the menus of `window` (named `name` in the
// messages): its menu bars' titles, and each menu it owns (the menu bar's
// menus with their submenus, its popup menus), each menu named by its
// title, or by its object name for a popup without one.
inline QStringList MenuKeyClashes(QWidget* window, const QString& name, int* menusSeen = nullptr)
{
    QStringList clashes;
    int seen = 0;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        clashes << KeyClashesAmong(bar->actions(), name + QStringLiteral(" | menu bar"));
        ++seen;
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        const QString title = UnmarkedLabel(menu->title());
        clashes << KeyClashesAmong(menu->actions(),
                                   name + QStringLiteral(" | ") +
                                       (!title.isEmpty() ? title
                                        : !menu->objectName().isEmpty() ? QStringLiteral("popup ") + menu->objectName()
                                        : menu->parentWidget()
                                            ? QStringLiteral("popup of ") +
                                                  QString::fromLatin1(menu->parentWidget()->metaObject()->className())
                                            : QStringLiteral("popup")));
        ++seen;
    }
    if (menusSeen)
        *menusSeen += seen;
    return clashes;
}

// The menus of the dialogs a walk opens, checked as the windows' are: the
// menus a dialog owns while it is open (its buttons' menus, its popups). A
// menu a dialog builds only when it is asked for (a popup made in a click's
// handler) is not among them.
struct DialogMenuKeys {
    QStringList clashes;
    QSet<QString> dialogs; // the dialogs that own a menu, by `name`'s text
    // `next` called after the check, with the same dialog; `name` names it
    // in the messages.
    std::function<void(QWidget*)> Checking(std::function<void(QWidget*)> next,
                                           std::function<QString(QWidget*)> name)
    {
        return [this, next = std::move(next), name = std::move(name)](QWidget* d) {
            const QString n = name(d);
            int menus = 0;
            for (const QString& c : MenuKeyClashes(d, n, &menus))
                if (!clashes.contains(c))
                    clashes << c;
            if (menus > 0)
                dialogs << n;
            if (next)
                next(d);
        };
    }
    // The dialogs checked, one a line, sorted.
    QString Checked() const
    {
        QStringList l(dialogs.begin(), dialogs.end());
        l.sort();
        return l.join(QLatin1Char('\n'));
    }
};

} // namespace test
