#include "support/ActionWalk.h"

#include "support/FileDialogInput.h"
#include "support/RealInput.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QAbstractButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

namespace test {

namespace {

const char* KindName(plat::MessageKind k)
{
    switch (k) {
    case plat::MessageKind::Information: return "information";
    case plat::MessageKind::Error: return "error";
    case plat::MessageKind::Warning: return "warning";
    case plat::MessageKind::Confirmation: return "question";
    }
    return "message";
}

// The watch over one running action: what opens is noted and left. Watches
// nest (a dialog walked while its opener runs); only the innermost acts.
class Watch : public QObject {
public:
    Watch(ActionWalk& walk, QWidget* window, const std::function<bool(QWidget*)>& onOpen, int depth)
        : m_walk(walk), m_window(window), m_onOpen(onOpen), m_depth(depth)
    {
        m_base = QApplication::activeModalWidget();
        m_hadBase = m_base != nullptr;
        if (m_base)
            m_seen << m_base;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before << w;
        Stack().push_back(this);
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(10);
    }
    ~Watch() override
    {
        qApp->removeEventFilter(this);
        Stack().erase(std::remove(Stack().begin(), Stack().end(), this), Stack().end());
    }
    static std::vector<Watch*>& Stack()
    {
        static std::vector<Watch*> stack;
        return stack;
    }
    static Watch* Current() { return Stack().empty() ? nullptr : Stack().back(); }

    void note(const QString& what) { opened << what; }
    // Whether nothing the action opened is still open.
    bool settled() const
    {
        if (QApplication::activePopupWidget())
            return false;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == m_base && (m_base || !m_hadBase))
            return true;
        // The dialog the action ran in went (a button that closes it): what
        // is modal now was there before.
        return m_hadBase && (!m_base || !m_base->isVisible()) && (!modal || m_before.contains(modal));
    }
    // The windows the action opened and left open, closed.
    void closeNewWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (!w->isVisible() || m_before.contains(w) || qobject_cast<QMenu*>(w) || type == Qt::ToolTip ||
                type == Qt::Popup || type == Qt::Desktop || w->isModal())
                continue;
            note(QStringLiteral("window ") + m_walk.Describe(w));
            w->close();
            if (w->isVisible())
                w->hide();
        }
    }
    // Forces what is still open closed (past the action's limit).
    void forceClose()
    {
        for (int i = 0; i < 20; ++i) {
            if (QWidget* p = QApplication::activePopupWidget()) {
                p->close();
                continue;
            }
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == m_base || !m->isVisible())
                return;
            note(QStringLiteral("(left open, closed by force) ") + m_walk.Describe(m));
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
            QCoreApplication::processEvents();
        }
    }

    QStringList opened;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The walked window is not closed by a command: the close is noted
        // and refused, so the walk goes on in it.
        if (e->type() == QEvent::Close && Current() == this && m_window && o == m_window.data()) {
            if (!opened.contains(QStringLiteral("closes the window")))
                note(QStringLiteral("closes the window"));
            e->ignore();
            return true;
        }
        return false;
    }

private:
    void tick()
    {
        if (Current() != this || m_busy)
            return;
        m_busy = true;
        if (QWidget* p = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(p); menu && !m_route.contains(menu)) {
                // A popup the command opened (a menu of choices).
                note(QStringLiteral("popup menu"));
                menu->close();
            }
        } else if (QWidget* m = QApplication::activeModalWidget();
                   m && m->isVisible() && !m_seen.contains(m) && !m_before.contains(m)) {
            // (A dialog shown before the action, in front again once the
            // action closed its own, is not the action's.)
            m_seen << m;
            note(m_walk.Describe(m));
            if (!(m_onOpen && m_onOpen(m))) {
                if (m_walk.onDialog && IsOwnDialog(m))
                    m_walk.onDialog(m);
                const bool ownsMenus = !m->findChildren<QMenuBar*>().isEmpty() ||
                                       !m->findChildren<QToolBar*>().isEmpty() || !m->findChildren<QMenu*>().isEmpty();
                if (ownsMenus && m_depth + 1 < m_walk.maxDepth && !m_walk.walkPrefix.isEmpty()) {
                    // The dialog's own commands, named after the way to it.
                    m_timer.stop();
                    const QString outer = m_walk.walkPrefix;
                    m_walk.WalkWindow(m, outer + QStringLiteral(" // ") + m_walk.normalise(m_walk.Describe(m)));
                    m_walk.walkPrefix = outer;
                    m_timer.start(10);
                }
                if (!ActionWalk::Leave(m))
                    note(QStringLiteral("(stayed open after Escape)"));
            }
        }
        m_busy = false;
    }

    ActionWalk& m_walk;
    QPointer<QWidget> m_window;
    std::function<bool(QWidget*)> m_onOpen;
    int m_depth;
    QTimer m_timer;
    QSet<QWidget*> m_seen;
    QSet<QWidget*> m_before;
    QPointer<QWidget> m_base; // the modal window the action runs in, if any
    bool m_hadBase = false;
    bool m_busy = false;

public:
    QList<QMenu*> m_route; // the menus the click goes through
};

void Settle(Watch& watch, int actionLimitMs);

// The menus reachable from a list of actions (a bar's, a menu's).
void CollectMenu(const QString& prefix, const QList<QAction*>& actions, QList<QPointer<QAction>> chain,
                 ActionRoute::Where where, QWidget* window, QWidget* holder, const QSet<QAction*>& skip,
                 QList<ActionRoute>& out, QSet<QMenu*>& reached)
{
    for (QAction* a : actions) {
        if (!a->isVisible() || a->isSeparator() || skip.contains(a) || qobject_cast<QWidgetAction*>(a))
            continue;
        const QString text = PlainActionText(a);
        const QString path = prefix.isEmpty() ? text : prefix + QStringLiteral(" > ") + text;
        QList<QPointer<QAction>> here = chain;
        here << a;
        if (QMenu* sub = a->menu()) {
            reached << sub;
            // Menus filled when they are about to show (history, windows).
            Q_EMIT sub->aboutToShow();
            CollectMenu(path, sub->actions(), here, where, window, holder, skip, out, reached);
            continue;
        }
        ActionRoute r;
        r.where = where;
        r.window = window;
        r.chain = here;
        r.holder = holder;
        r.path = path;
        out << r;
    }
}

QString PopupName(QMenu* m)
{
    // A menu a button shows (a dialog's File button).
    if (QWidget* w = m->parentWidget() ? m->parentWidget()->window() : nullptr) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->menu() == m)
                return PlainMenuTitle(b->text()) + QStringLiteral(" button");
        for (QToolButton* b : w->findChildren<QToolButton*>())
            if (b->menu() == m && !qobject_cast<QToolBar*>(b->parentWidget()))
                return PlainMenuTitle(b->text()) + QStringLiteral(" button");
    }
    if (!PlainMenuTitle(m->title()).isEmpty())
        return QStringLiteral("popup ") + PlainMenuTitle(m->title());
    if (!m->objectName().isEmpty())
        return QStringLiteral("popup ") + m->objectName();
    return QStringLiteral("popup of ") + QString::fromLatin1(m->parentWidget()->metaObject()->className());
}

} // namespace

bool IsOwnDialog(const QWidget* w)
{
    return qobject_cast<const QDialog*>(w) && !qobject_cast<const QFileDialog*>(w) &&
           !qobject_cast<const QMessageBox*>(w) && !qobject_cast<const QAbstractPrintDialog*>(w) &&
           !qobject_cast<const QPageSetupDialog*>(w);
}

FileDialogKind KindOfFileDialog(const QWidget* w)
{
    const auto* d = qobject_cast<const QFileDialog*>(w);
    if (!d)
        return FileDialogKind::None;
    if (d->fileMode() == QFileDialog::Directory)
        return FileDialogKind::Folder;
    return d->acceptMode() == QFileDialog::AcceptSave ? FileDialogKind::Write : FileDialogKind::Read;
}

QString WalkedAction::Line() const
{
    return window + QStringLiteral(" | ") + path + QStringLiteral(" | ") +
           (opened.isEmpty() ? QStringLiteral("nothing") : opened.join(QStringLiteral(" > ")));
}

plat::Answer CarefulUser::ask(const plat::Message& m)
{
    messages.push_back(m);
    if (Watch* w = Watch::Current())
        w->note(QStringLiteral("message ") + QString::fromLatin1(KindName(m.kind)));
    if (answer)
        return answer(m);
    for (plat::Answer a : {plat::ansNo, plat::ansCancel})
        if (m.buttons & a)
            return a;
    return m.defaultAnswer;
}

QString PlainActionText(const QAction* a)
{
    QString text = a->text();
    if (text.isEmpty())
        text = a->toolTip().isEmpty() ? a->objectName() : a->toolTip();
    text = text.section(QLatin1Char('\t'), 0, 0).section(QLatin1String("  "), 0, 0);
    return PlainMenuTitle(text).simplified();
}

QList<ActionRoute> CollectRoutes(QWidget* window, const QSet<QAction*>& skip)
{
    QList<ActionRoute> out;
    QSet<QMenu*> reached;
    QList<QMenuBar*> bars;
    if (auto* mw = qobject_cast<QMainWindow*>(window))
        bars << mw->menuBar();
    for (QMenuBar* b : window->findChildren<QMenuBar*>())
        if (!bars.contains(b) && b->window() == window)
            bars << b;
    for (QMenuBar* b : bars)
        if (b->isVisible())
            CollectMenu(QString(), b->actions(), {}, ActionRoute::Where::MenuBar, window, b, skip, out, reached);
    for (QToolBar* t : window->findChildren<QToolBar*>()) {
        if (!t->isVisible() || t->window() != window)
            continue;
        QString name = t->windowTitle().isEmpty() ? t->objectName() : t->windowTitle();
        name = QStringLiteral("tool bar") + (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
        for (QAction* a : t->actions()) {
            if (!a->isVisible() || a->isSeparator() || skip.contains(a) || !qobject_cast<QToolButton*>(t->widgetForAction(a)))
                continue;
            ActionRoute r;
            r.where = ActionRoute::Where::ToolBar;
            r.window = window;
            r.chain << a;
            r.holder = t;
            r.path = name + QStringLiteral(" > ") + PlainActionText(a);
            out << r;
            if (a->menu())
                reached << a->menu();
        }
    }
    // Popup menus: the window's menus no bar, tool bar or other menu reaches.
    const QList<QMenu*> menus = window->findChildren<QMenu*>();
    QSet<QAction*> submenuActions;
    for (QMenu* m : menus)
        for (QAction* a : m->actions())
            if (a->menu())
                submenuActions << a->menu()->menuAction();
    for (QMenu* m : menus) {
        // Popups of parts not on the screen (another tab's) and Qt's own
        // (the menu bar's overflow) are not the window's commands.
        if (reached.contains(m) || submenuActions.contains(m->menuAction()) || !m->parentWidget() ||
            m->parentWidget()->window() != window || !m->parentWidget()->isVisible() ||
            m->objectName().startsWith(QLatin1String("qt_")))
            continue;
        bool insideABar = false;
        for (QWidget* p = m->parentWidget(); p; p = p->parentWidget())
            insideABar = insideABar || qobject_cast<QMenuBar*>(p) != nullptr;
        if (insideABar)
            continue;
        Q_EMIT m->aboutToShow();
        CollectMenu(PopupName(m), m->actions(), {}, ActionRoute::Where::Popup, window, m, skip, out, reached);
    }
    return out;
}

QString ActionWalk::Describe(QWidget* w) const
{
    const QString title = normalise(w->windowTitle());
    const QString quoted = title.isEmpty() ? QString() : QStringLiteral(" \"") + title + QLatin1Char('"');
    switch (KindOfFileDialog(w)) {
    case FileDialogKind::Read: return QStringLiteral("file dialog for reading") + quoted;
    case FileDialogKind::Write: return QStringLiteral("file dialog for writing") + quoted;
    case FileDialogKind::Folder: return QStringLiteral("folder dialog") + quoted;
    case FileDialogKind::None: break;
    }
    if (qobject_cast<QMessageBox*>(w))
        return QStringLiteral("Qt message box") + quoted;
    if (qobject_cast<QAbstractPrintDialog*>(w))
        return QStringLiteral("print dialog");
    if (qobject_cast<QPageSetupDialog*>(w))
        return QStringLiteral("page setup dialog");
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return (qobject_cast<QDialog*>(w) ? QStringLiteral("dialog ") : QString()) + cls + quoted;
}

bool ActionWalk::Leave(QWidget* w, int ms)
{
    QPointer<QWidget> open(w);
    const auto gone = [open] { return !open || !open->isVisible(); };
    // One that went already (its OK taken) is not answered again: an Escape
    // would turn its answer into Cancel before its caller reads it.
    if (gone())
        return true;
    if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        if (QPushButton* cancel = FileDialogButton(fd, QDialogButtonBox::Cancel))
            ClickButton(cancel);
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* b = box->escapeButton();
        if (!b)
            b = box->button(QMessageBox::No);
        if (b)
            ClickButton(b);
        else
            QTest::keyClick(w, Qt::Key_Escape);
    } else {
        QTest::keyClick(w, Qt::Key_Escape);
    }
    if (RunUntil(gone, ms))
        return true;
    if (auto* d = qobject_cast<QDialog*>(open.data()))
        d->reject();
    else if (open)
        open->close();
    RunUntil(gone, 500);
    return false;
}

QStringList ActionWalk::Run(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    if (route.where == ActionRoute::Where::Buttons)
        return RunButtons(route, onOpen);
    if (route.chain.isEmpty() || !route.chain.back() || !route.window) {
        return {QStringLiteral("(gone before it ran)")};
    }
    QAction* item = route.chain.back();
    for (const QPointer<QAction>& a : route.chain)
        if (!a || !a->isEnabled())
            return {QStringLiteral("(disabled)")};
    Watch watch(*this, route.window->window(), onOpen, m_depth);
    ++m_depth;
    bool clicked = false;
    switch (route.where) {
    case ActionRoute::Where::Buttons:
        break;
    case ActionRoute::Where::ToolBar: {
        auto* bar = qobject_cast<QToolBar*>(route.holder.data());
        if (QWidget* button = bar ? bar->widgetForAction(item) : nullptr) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            clicked = true;
        }
        break;
    }
    case ActionRoute::Where::MenuBar:
    case ActionRoute::Where::Popup: {
        QMenu* menu = nullptr;
        qsizetype first = 0;
        if (route.where == ActionRoute::Where::MenuBar) {
            auto* bar = qobject_cast<QMenuBar*>(route.holder.data());
            QAction* top = route.chain.front();
            if (!bar || !top || !top->menu())
                break;
            route.window->window()->activateWindow();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            menu = top->menu();
            first = 1;
        } else {
            menu = qobject_cast<QMenu*>(route.holder.data());
            if (!menu)
                break;
            QWidget* owner = menu->parentWidget();
            menu->popup(owner->mapToGlobal(owner->rect().center()));
        }
        // The menus the clicks go through are the walk's, not the command's.
        watch.m_route << menu;
        for (const QPointer<QAction>& a : route.chain)
            if (a && a->menu())
                watch.m_route << a->menu();
        bool ok = true;
        for (qsizetype i = first; i < route.chain.size() && ok; ++i) {
            if (!RunUntil([menu] { return menu->isVisible() && menu->windowHandle(); }, 3000)) {
                ok = false;
                break;
            }
            QAction* a = route.chain.at(i);
            if (!a || !menu->actions().contains(a)) {
                ok = false;
                break;
            }
            const QRect r = menu->actionGeometry(a);
            if (i + 1 < route.chain.size()) {
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, r.center());
                menu = a->menu();
                ok = menu != nullptr;
            } else {
                clicked = true;
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, r.center());
            }
        }
        if (!ok) {
            while (QWidget* p = QApplication::activePopupWidget())
                p->close();
        }
        break;
    }
    }
    if (!clicked) {
        --m_depth;
        return {QStringLiteral("(could not be reached)")};
    }
    Settle(watch, actionLimitMs);
    --m_depth;
    return watch.opened;
}

namespace {

// The text of the label on the button's row, to its left: what a button
// without words of its own ("...") stands for.
QString LabelBeside(const QAbstractButton* b)
{
    QWidget* parent = b->parentWidget();
    if (!parent)
        return QString();
    const QRect r = b->geometry();
    const QLabel* best = nullptr;
    for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect lr = l->geometry();
        if (!l->isVisible() || PlainMenuTitle(l->text()).isEmpty() || lr.right() > r.left() ||
            lr.bottom() < r.top() || lr.top() > r.bottom())
            continue;
        if (!best || lr.right() > best->geometry().right())
            best = l;
    }
    if (best)
        return PlainMenuTitle(best->text()).remove(QLatin1Char(':')).simplified();
    // Else the box it sits in, when the box holds nothing else to click.
    if (auto* box = qobject_cast<QGroupBox*>(parent); box && box->findChildren<QAbstractButton*>().size() == 1)
        return PlainMenuTitle(box->title()).simplified();
    return QString();
}

QString ButtonName(const QAbstractButton* b)
{
    if (PlainMenuTitle(b->text()).isEmpty() && b->toolTip().isEmpty())
        if (const QString label = LabelBeside(b); !label.isEmpty())
            return b->text().simplified() +
                   (qobject_cast<QGroupBox*>(b->parentWidget()) ? QStringLiteral(" in ") : QStringLiteral(" beside ")) + label;
    QString name = PlainMenuTitle(b->text()).simplified();
    if (name.isEmpty())
        name = b->toolTip().simplified();
    if (name.isEmpty())
        name = b->objectName();
    if (name.isEmpty())
        name = b->text().simplified();
    if (name.isEmpty())
        name = QString::fromLatin1(b->metaObject()->className());
    return name;
}

// The names of the buttons a dialog shows now.
QString ButtonsShown(QWidget* dialog)
{
    QStringList names;
    for (const NamedButton& b : DialogButtons(dialog))
        names << b.name;
    return names.join(QLatin1Char('|'));
}

const QString kButton = QStringLiteral("button ");

} // namespace

QList<NamedButton> DialogButtons(QWidget* dialog)
{
    QList<NamedButton> out;
    QMap<QString, int> met;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) || !b->isVisible() || b->window() != dialog)
            continue;
        if (auto* push = qobject_cast<QPushButton*>(b); push && push->menu())
            continue;
        if (auto* tool = qobject_cast<QToolButton*>(b); tool && (tool->menu() || tool->defaultAction()))
            continue;
        bool inABar = false;
        for (QWidget* p = b->parentWidget(); p && p != dialog; p = p->parentWidget())
            inABar = inABar || qobject_cast<QToolBar*>(p) || qobject_cast<QTabBar*>(p) || qobject_cast<QMenuBar*>(p);
        if (inABar)
            continue;
        QString name = ButtonName(b);
        const int n = ++met[name];
        if (n > 1)
            name += QStringLiteral(" #") + QString::number(n);
        out << NamedButton{b, name};
    }
    return out;
}

QString ButtonPath(const QStringList& names)
{
    QStringList parts;
    for (const QString& n : names)
        parts << kButton + n;
    return parts.join(QStringLiteral(" > "));
}

bool IsButtonPath(const QString& path)
{
    return path.startsWith(kButton);
}

namespace {

void Settle(Watch& watch, int actionLimitMs)
{
    // What the command opens later (from a timer) is waited for a little,
    // then everything it opened is left.
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() > 60 && watch.settled(); }, actionLimitMs);
    if (!watch.settled())
        watch.forceClose();
    watch.closeNewWindows();
    RunUntil([&] { return watch.settled(); }, 2000);
}

} // namespace

QStringList ActionWalk::RunButtons(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    if (!route.window || !route.window->isVisible())
        return {QStringLiteral("(gone before it ran)")};
    // A button may close its dialog: the close is not refused.
    Watch watch(*this, nullptr, onOpen, m_depth);
    ++m_depth;
    QPointer<QWidget> dialog(route.window);
    for (qsizetype i = 0; i < route.buttons.size(); ++i) {
        QAbstractButton* button = nullptr;
        if (dialog && dialog->isVisible())
            for (const NamedButton& b : DialogButtons(dialog))
                if (b.name == route.buttons.at(i))
                    button = b.button;
        if (!button || !button->isEnabled()) {
            --m_depth;
            if (i > 0)
                watch.opened << QStringLiteral("(then ") + kButton + route.buttons.at(i) + QStringLiteral(" could not be clicked)");
            return i == 0 ? QStringList{button ? QStringLiteral("(disabled)") : QStringLiteral("(could not be reached)")}
                          : watch.opened;
        }
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        Settle(watch, actionLimitMs);
    }
    --m_depth;
    return watch.opened;
}

ActionRoute ActionWalk::Find(QWidget* window, const QString& path, const std::function<QString(QString)>& normalise)
{
    if (IsButtonPath(path)) {
        ActionRoute r;
        r.where = ActionRoute::Where::Buttons;
        r.window = window;
        r.path = path;
        r.buttons = path.mid(kButton.size()).split(QStringLiteral(" > ") + kButton);
        return r;
    }
    for (const ActionRoute& r : CollectRoutes(window))
        if (normalise(r.path) == path)
            return r;
    return {};
}

void ActionWalk::WalkWindow(QWidget* window, const QString& name, const QSet<QAction*>& skip)
{
    QPointer<QWidget> w(window);
    QStringList paths;
    for (const ActionRoute& r : CollectRoutes(window, skip))
        paths << normalise(r.path);
    QStringList done;
    for (const QString& path : paths) {
        // A path met twice (two popups with one name) is walked once.
        if (done.contains(path))
            continue;
        done << path;
        if (beforeEach && m_depth == 0 && !beforeEach())
            break;
        // A dialog a command closed (its OK in a menu) has no more commands.
        if (!w || (m_depth > 0 && !w->isVisible()))
            break;
        WalkedAction entry;
        entry.window = name;
        entry.path = path;
        const QString reason = notRun ? notRun(name, path) : QString();
        if (!reason.isEmpty()) {
            entry.opened << reason;
        } else {
            entry.route = Find(w, path, normalise);
            walkPrefix = name + QStringLiteral(" // ") + path;
            entry.opened = !entry.route.Found() ? QStringList{QStringLiteral("(gone before it ran)")}
                                                       : Run(entry.route);
            walkPrefix.clear();
        }
        for (QString& o : entry.opened)
            o = normalise(o);
        entries.push_back(entry);
    }
}

bool ActionWalk::Reach(QWidget* w, QStringList levels, const std::function<void(QWidget*)>& act)
{
    if (levels.isEmpty()) {
        act(w);
        return true;
    }
    if (levels.size() < 2)
        return false;
    const QString step = levels.takeFirst();
    const QString dialog = levels.takeFirst();
    const ActionRoute r = Find(w, step, normalise);
    if (!r.Found())
        return false;
    bool reached = false, ok = false;
    // The dialog is known by its kind; its title may name a file a check
    // gave it.
    const auto kind = [](const QString& d) { return d.section(QStringLiteral(" \""), 0, 0); };
    Run(r, [&](QWidget* opened) {
        if (reached || kind(normalise(Describe(opened))) != kind(dialog))
            return false;
        reached = true;
        ok = Reach(opened, levels, act);
        Leave(opened);
        return true;
    });
    return ok;
}

void ActionWalk::WalkDialogButtons(const std::function<QWidget*(const QString& top)>& bring)
{
    // The dialogs the commands open are recorded by the command walk; a
    // dialog a button opens (a chooser, a library window) has no command of
    // its own to open it again by, and is not recorded here.
    const std::function<void(QWidget*)> recorder = std::exchange(onDialog, {});
    const auto restore = qScopeGuard([&] { onDialog = recorder; });
    const QString level = QStringLiteral(" // ");
    struct ToWalk {
        QString window, path, dialog;
    };
    QList<ToWalk> todo;
    QSet<QString> seen;
    // A dialog an action or a button opened first; one met again from
    // another menu or a tool bar (the same last step) is walked once.
    const auto consider = [&](const QString& window, const QString& path, const QStringList& opened) {
        QString first;
        for (const QString& o : opened)
            if (!o.startsWith(QLatin1String("message "))) {
                first = o;
                break;
            }
        if (!first.startsWith(QLatin1String("dialog ")))
            return;
        const QString cls = first.section(QLatin1Char(' '), 1, 1);
        for (const char* plain : {"QColorDialog", "QFontDialog", "QInputDialog", "QProgressDialog"})
            if (cls == QLatin1String(plain))
                return;
        if (window.count(level) / 2 + 1 > maxDepth)
            return;
        const QString key = window + QLatin1Char('|') + path.section(QStringLiteral(" > "), -1) + QLatin1Char('|') + first;
        if (seen.contains(key))
            return;
        seen << key;
        todo << ToWalk{window, path, first};
    };
    const std::vector<WalkedAction> walked = entries;
    for (const WalkedAction& e : walked)
        if (!IsButtonPath(e.path))
            consider(e.window, e.path, e.opened);
    for (qsizetype t = 0; t < todo.size(); ++t) {
        const ToWalk d = todo.at(t);
        const QString name = d.window + level + d.path + level + d.dialog;
        QStringList levels = d.window.split(level);
        const QString top = levels.takeFirst();
        levels << d.path << d.dialog;
        struct Pending {
            QStringList chain;   // the buttons clicked, the last one the one to try
            QString shownBefore; // the buttons shown before the last click
        };
        QList<Pending> pending;
        QSet<QString> states;
        bool first = true;
        for (int round = 0; round < 200 && (first || !pending.isEmpty()); ++round) {
            bool progressed = false;
            QWidget* w = bring ? bring(top) : nullptr;
            const bool reached = w && Reach(w, levels, [&](QWidget* opened) {
                QPointer<QWidget> dialog(opened);
                if (first) {
                    first = false;
                    const QString shown = ButtonsShown(dialog);
                    states << shown;
                    for (const NamedButton& b : DialogButtons(dialog))
                        pending << Pending{{b.name}, shown};
                }
                if (pending.isEmpty())
                    return;
                const QStringList prefix = pending.front().chain.mid(0, pending.front().chain.size() - 1);
                if (!prefix.isEmpty()) {
                    // The clicks that showed the button, as before.
                    ActionRoute r;
                    r.where = ActionRoute::Where::Buttons;
                    r.window = dialog;
                    r.buttons = prefix;
                    RunButtons(r, {});
                }
                while (!pending.isEmpty() && dialog && dialog->isVisible() &&
                       pending.front().chain.mid(0, pending.front().chain.size() - 1) == prefix &&
                       ButtonsShown(dialog) == pending.front().shownBefore) {
                    const Pending p = pending.takeFirst();
                    progressed = true;
                    ActionRoute r;
                    r.where = ActionRoute::Where::Buttons;
                    r.window = dialog;
                    r.buttons = {p.chain.back()};
                    r.path = ButtonPath(p.chain);
                    const QString reason = notRun ? notRun(name, r.path) : QString();
                    QStringList opened = reason.isEmpty() ? RunButtons(r, {}) : QStringList{reason};
                    for (QString& o : opened)
                        o = normalise(o);
                    const QString all = opened.join(QLatin1Char(' '));
                    if (all.contains(QLatin1String("file dialog")) || all.contains(QLatin1String("folder dialog"))) {
                        WalkedAction entry;
                        entry.window = name;
                        entry.path = r.path;
                        entry.opened = opened;
                        entries.push_back(entry);
                    }
                    consider(name, r.path, opened);
                    if (dialog && dialog->isVisible() && p.chain.size() < maxButtonClicks) {
                        const QString shown = ButtonsShown(dialog);
                        if (shown != p.shownBefore && !states.contains(shown)) {
                            states << shown;
                            for (const NamedButton& b : DialogButtons(dialog))
                                pending << Pending{p.chain + QStringList{b.name}, shown};
                        }
                    }
                }
            });
            // A button that cannot be reached as it was is passed over.
            if ((!reached || !progressed) && !pending.isEmpty())
                pending.removeFirst();
            if (!reached && first)
                break;
        }
    }
}

QStringList InventoryLines(const std::vector<WalkedAction>& entries)
{
    QStringList out;
    for (const WalkedAction& e : entries)
        out << e.Line();
    return out;
}

QString CompareWithKeptInventory(const QStringList& lines, const QString& keptFile)
{
    if (qEnvironmentVariableIntValue("CORVANE_REWRITE_INVENTORY") == 1) {
        QFile f(keptFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + keptFile;
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return QString();
    }
    QFile f(keptFile);
    QStringList kept;
    if (f.open(QIODevice::ReadOnly))
        kept = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList onlyProgram, onlyKept;
    for (const QString& l : lines)
        if (!kept.contains(l))
            onlyProgram << l;
    for (const QString& l : kept)
        if (!lines.contains(l))
            onlyKept << l;
    if (onlyProgram.isEmpty() && onlyKept.isEmpty())
        return QString();
    QString s = QStringLiteral("The commands the windows offer differ from the kept inventory ") + keptFile +
                QStringLiteral(":\n");
    for (const QString& l : onlyProgram)
        s += QStringLiteral("  only in the program: ") + l + QLatin1Char('\n');
    for (const QString& l : onlyKept)
        s += QStringLiteral("  only in the kept file: ") + l + QLatin1Char('\n');
    s += QStringLiteral("A new command enters the load and save checks by itself once it is in the file: run the "
                        "test again with CORVANE_REWRITE_INVENTORY=1 to write the file from the windows, and review "
                        "the difference before committing it.\n");
    return s;
}

} // namespace test
