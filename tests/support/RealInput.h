#pragma once
// Driving windows with the input events a user makes: menus opened and items
// chosen with mouse clicks on the menu bar and the popup, buttons clicked,
// and the event loop run until a condition holds.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <functional>

namespace test {

// A menu text without its accelerator marks and trailing dots.
inline QString PlainMenuTitle(QString text)
{
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// whether it holds.
inline bool RunUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::sendPostedEvents();
        // Objects closed with deleteLater() from this level go as they would
        // when the program's main loop got control back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Clicks the menu bar's menu titled `title` (accelerators ignored), then the
// item of that menu with the object name `item`, as a user does with the
// mouse. False when either is missing or the menu did not open.
inline bool ClickMenuItem(QMainWindow* window, const QString& title, const QString& item)
{
    QMenuBar* bar = window->menuBar();
    QAction* menuAction = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible() && PlainMenuTitle(a->text()) == title)
            menuAction = a;
    if (!menuAction)
        return false;
    // Through the window system's path (the window, then the popup), as
    // the clicks of a user come.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(window, bar->actionGeometry(menuAction).center()));
    QMenu* menu = menuAction->menu();
    if (!RunUntil([menu] { return menu->isVisible(); }, 2000)) {
        qWarning("ClickMenuItem: menu %s did not open", qPrintable(title));
        return false;
    }
    QAction* target = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == item)
            target = a;
    if (!target) {
        qWarning("ClickMenuItem: no item %s in menu %s", qPrintable(item), qPrintable(title));
        menu->close();
        return false;
    }
    if (!target->isEnabled() || !target->isVisible())
        qWarning("ClickMenuItem: item %s is disabled or hidden", qPrintable(item));
    if (!RunUntil([menu] { return menu->windowHandle() != nullptr; }, 2000))
        return false;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(target).center());
    return true;
}

// Clicks through a menu bar's menu and its submenus with the mouse: path
// holds the menu bar's title, the titles of the submenus, and the item (its
// object name or its title; accelerator marks, trailing dots and the blanks
// before a shortcut ignored). False when a step is missing or did not open.
inline bool ClickMenuPath(QMainWindow* window, const QStringList& path)
{
    if (path.size() < 2)
        return false;
    auto plain = [](const QString& text) { return PlainMenuTitle(text.section(QLatin1String("  "), 0, 0)); };
    auto find = [&plain](const QList<QAction*>& actions, const QString& name) -> QAction* {
        for (QAction* a : actions)
            if (a->isVisible() && (a->objectName() == name || plain(a->text()) == name))
                return a;
        return nullptr;
    };
    QMenuBar* bar = window->menuBar();
    QAction* step = find(bar->actions(), path.front());
    if (!step || !step->menu())
        return false;
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, bar->mapTo(window, bar->actionGeometry(step).center()));
    QMenu* menu = step->menu();
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (!RunUntil([menu] { return menu->isVisible() && menu->windowHandle(); }, 2000)) {
            qWarning("ClickMenuPath: menu %s did not open", qPrintable(path.at(i - 1)));
            return false;
        }
        QAction* a = find(menu->actions(), path.at(i));
        if (!a) {
            qWarning("ClickMenuPath: no item %s", qPrintable(path.at(i)));
            menu->close();
            return false;
        }
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(a).center());
        if (i + 1 < path.size()) {
            if (!a->menu())
                return false;
            menu = a->menu();
        }
    }
    return true;
}

// Clicks the menu bar's menu titled `title`, then its submenu titled
// `subMenu`, then that submenu's item (object name or title), each with the
// mouse.
inline bool ClickSubMenuItem(QMainWindow* window, const QString& title, const QString& subMenu, const QString& item)
{
    return ClickMenuPath(window, {title, subMenu, item});
}

// Clicks a button with the mouse.
inline void ClickButton(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Clicks, with the mouse, the button of the tool bars of `owner` whose
// action is titled `title`; false when no tool bar there shows one.
inline bool ClickToolBarButton(QWidget* owner, const QString& title)
{
    for (QToolBar* bar : owner->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (PlainMenuTitle(a->text()) == title)
                if (auto* b = qobject_cast<QAbstractButton*>(bar->widgetForAction(a))) {
                    ClickButton(b);
                    return true;
                }
    return false;
}

} // namespace test
