#include "support/ActionWalk.h"

#include "foundation/ui/NumberFields.h"
#include "support/FileDialogInput.h"
#include "support/RealInput.h"

#include <QAbstractItemView>
#include <QAbstractPrintDialog>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QVariant>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShortcut>
#include <QTest>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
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

// A chooser of Qt's own (a colour, a font, a typed value, a progress).
bool QtsChooser(const QWidget* w)
{
    return w->inherits("QColorDialog") || w->inherits("QFontDialog") || w->inherits("QInputDialog") ||
           w->inherits("QProgressDialog") || w->inherits("QErrorMessage");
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
        QList<QPointer<QWidget>> tops;
        for (QWidget* w : QApplication::topLevelWidgets())
            tops << w;
        for (const QPointer<QWidget>& w : tops) {
            if (!w)
                continue;
            const Qt::WindowType type = w->windowType();
            if (!w->isVisible() || m_before.contains(w) || qobject_cast<QMenu*>(w) || type == Qt::ToolTip ||
                type == Qt::Popup || type == Qt::Desktop || w->isModal())
                continue;
            const QString name = m_walk.Opened(w);
            note(name);
            if (m_onOpen && m_onOpen(w))
                continue;
            if (m_depth + 1 < m_walk.maxDepth && !m_walk.walkPrefix.isEmpty() && m_walk.walksNewWindow &&
                m_walk.walksNewWindow(w)) {
                // The window's own commands, named after the way to it.
                m_timer.stop();
                const QString outer = m_walk.walkPrefix;
                m_walk.WalkWindow(w, outer + QStringLiteral(" // ") + m_walk.normalise(name));
                m_walk.walkPrefix = outer;
                m_timer.start(10);
                if (!w->isVisible())
                    continue;
            }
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
                   m && m->isVisible() && !Seen(m) && !m_before.contains(m)) {
            // (A dialog shown before the action, in front again once the
            // action closed its own, is not the action's.)
            m_seen << m;
            note(m_walk.Describe(m));
            if (WizardPages(m))
                m_walk.wizards << m_walk.normalise(m_walk.Describe(m));
            auto* fileDialog = qobject_cast<QFileDialog*>(m);
            if (m_onOpen && m_onOpen(m)) {
                // (Taken care of by the one who asked.)
            } else if (fileDialog && m_walk.ChooseSample(fileDialog)) {
                // What the command does with the chosen file comes next.
                note(kSampleChosen);
            } else {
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
                } else if (m_depth + 1 < m_walk.maxDepth && !m_walk.walkPrefix.isEmpty() && m_walk.walkWidgets &&
                           IsOwnDialog(m) && !QtsChooser(m)) {
                    // The popups of its lists, trees and tables (a chooser
                    // of Qt's own has Qt's).
                    m_timer.stop();
                    const QString outer = m_walk.walkPrefix;
                    m_walk.WalkViewPopups(m, outer + QStringLiteral(" // ") + m_walk.normalise(m_walk.Describe(m)));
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
    // (Held by QPointer: a dialog made after one that went may take the
    // address of the one that went, and is another dialog.)
    QList<QPointer<QWidget>> m_seen;
    bool Seen(const QWidget* m) const
    {
        return std::any_of(m_seen.begin(), m_seen.end(), [m](const QPointer<QWidget>& p) { return p.data() == m; });
    }
    QSet<QWidget*> m_before;
    QPointer<QWidget> m_base; // the modal window the action runs in, if any
    bool m_hadBase = false;
    bool m_busy = false;

public:
    QList<QMenu*> m_route; // the menus the click goes through
};

void Settle(Watch& watch, int actionLimitMs);
bool ShowUnderExtension(QAbstractButton* b, int limitMs);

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

const QString kFilledInStep = QStringLiteral("filled in");
const QString kSampleChosen = QStringLiteral("(a sample chosen)");
const QString kAnsweredOk = QStringLiteral("(answered with OK)");
const QString kWithOk = QStringLiteral(" with OK");

namespace {

// A step "<step> with OK, then <answer>, then ..." answers the dialogs its
// click opens one after the other: the first with its OK, each later one
// with the button of that name (a choice the prompt leads to).
const QString kThenAnswer = QStringLiteral(", then ");
const QString kAnsweredWith = QStringLiteral("(answered with ");
// How many dialogs one click's step answers at most.
constexpr int kMostAnswers = 3;

// The step without its answers.
QString StepOfAnswered(const QString& step)
{
    const qsizetype at = step.indexOf(kWithOk);
    return at < 0 ? step : step.left(at);
}

// The answers a step gives, in order ("OK" first); none for a plain step.
QStringList AnswersOf(const QString& step)
{
    const qsizetype at = step.indexOf(kWithOk);
    if (at < 0)
        return {};
    QStringList answers{QStringLiteral("OK")};
    const QString rest = step.mid(at + kWithOk.size());
    if (rest.startsWith(kThenAnswer))
        answers << rest.mid(kThenAnswer.size()).split(kThenAnswer);
    return answers;
}

} // namespace

QStackedWidget* WizardPages(const QWidget* dialog)
{
    if (!dialog || !qobject_cast<const QDialog*>(dialog))
        return nullptr;
    bool back = false;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        back = back || (b->window() == dialog && !qobject_cast<QDialogButtonBox*>(b->parentWidget()) &&
                        PlainMenuTitle(b->text()) == QLatin1String("Back"));
    if (!back)
        return nullptr;
    for (QStackedWidget* s : dialog->findChildren<QStackedWidget*>(Qt::FindDirectChildrenOnly))
        if (s->count() > 1)
            return s;
    return nullptr;
}

QString WizardPageSuffix(const QWidget* dialog)
{
    const QStackedWidget* pages = WizardPages(dialog);
    if (!pages || pages->currentIndex() <= 0)
        return QString();
    return QStringLiteral(" page %1 of %2").arg(pages->currentIndex() + 1).arg(pages->count());
}

bool OnAnotherWizardPage(const QWidget* w, const QWidget* dialog)
{
    const QStackedWidget* pages = WizardPages(dialog);
    return pages && pages->currentIndex() > 0 && pages->isAncestorOf(w) && pages->currentWidget() &&
           !pages->currentWidget()->isAncestorOf(w) && pages->currentWidget() != w;
}

QString FileDialogExtension(const QFileDialog* d)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
    const QRegularExpressionMatch m = pattern.match(d->selectedNameFilter());
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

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
           (opened.isEmpty() ? QStringLiteral("nothing") : opened.join(QStringLiteral(" > "))) +
           (changed.isEmpty() ? QString() : QStringLiteral("; ") + changed.join(QStringLiteral("; ")));
}

plat::Answer CarefulUser::ask(const plat::Message& m)
{
    messages.push_back(m);
    if (Watch* w = Watch::Current())
        w->note(QStringLiteral("message ") + QString::fromLatin1(KindName(m.kind)));
    return answer ? answer(m) : Careful(m);
}

plat::Answer CarefulUser::Careful(const plat::Message& m)
{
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
    // A wizard past its first page is named with the page.
    return (qobject_cast<QDialog*>(w) ? QStringLiteral("dialog ") : QString()) + cls + quoted + WizardPageSuffix(w);
}

QString ActionWalk::Opened(QWidget* w) const
{
    return w->isModal() ? Describe(w) : QStringLiteral("window ") + Describe(w);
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

bool ActionWalk::ChooseSample(QFileDialog* d)
{
    if (!choosesSample || KindOfFileDialog(d) != FileDialogKind::Read || !choosesSample(d))
        return false;
    const QString sample = samples.value(FileDialogExtension(d));
    return !sample.isEmpty() && ChooseInFileDialog(d, QString(), sample);
}

QStringList ActionWalk::Run(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    if (route.where == ActionRoute::Where::Buttons)
        return RunButtons(route, onOpen);
    if (route.where == ActionRoute::Where::Widget)
        return RunWidget(route, onOpen);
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
    case ActionRoute::Where::Widget:
        break;
    case ActionRoute::Where::ToolBar: {
        auto* bar = qobject_cast<QToolBar*>(route.holder.data());
        QWidget* button = bar ? bar->widgetForAction(item) : nullptr;
        // (One the bar keeps under its "»" is reached through the "»".)
        if (auto* b = qobject_cast<QAbstractButton*>(button); b && !b->isVisible() && !ShowUnderExtension(b, actionLimitMs))
            button = nullptr;
        if (button) {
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
            if (!RunUntil([menu] { return menu->isVisible() && menu->windowHandle(); }, actionLimitMs)) {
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

const QString kButton = QStringLiteral("button ");
const QString kPage = QStringLiteral("page ");
const QString kRow = QStringLiteral("row ");
const QString kRowOf = QStringLiteral(" of ");
const QString kPanel = QStringLiteral("panel ");
const QString kTick = QStringLiteral("tick ");
const QString kChoose = QStringLiteral("choose ");
const QString kPress = QStringLiteral("press ");

// The keys a widget lists as its own in its "ownKeys" property, as
// QKeySequence's portable texts of one key each.
QStringList OwnKeysOf(const QWidget* w)
{
    QStringList out;
    for (const QString& text : w->property("ownKeys").toStringList())
        if (const QKeySequence k = QKeySequence::fromString(text, QKeySequence::PortableText); k.count() == 1) {
            const QString portable = k.toString(QKeySequence::PortableText);
            if (!out.contains(portable))
                out << portable;
        }
    return out;
}

// The keys the visible commands of a window's menus and tool bars take
// (portable texts): pressed, they run that command, walked with it.
QSet<QString> TwinKeys(const QWidget* window)
{
    QSet<QString> twins;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->isVisible())
            for (const QKeySequence& k : a->shortcuts())
                twins << k.toString(QKeySequence::PortableText);
    return twins;
}


// A panel that takes a point where it is clicked: the cross shows over it.
bool TakesAPoint(const QWidget* w)
{
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::CrossCursor;
}

// One thing a user clicks in a dialog: a button, the tab of a page not in
// front, or a row of a list double-clicked. Its name is the button's, "page
// <tab>" or "row <text> of <list>".
struct DialogStep {
    enum class Kind { Button, Page, Row, Panel, Tick, Key };
    Kind kind = Kind::Button;
    QPointer<QWidget> widget; // the button, the tab bar, the list
    int index = -1;           // the tab
    QPersistentModelIndex row;
    QString name;
};

// The rows of a list a user tells apart: by the text of the second column
// where the list has more (the kind of what a row holds), else by the
// first; the first row of each text, to a bound.
QList<QModelIndex> RowsOf(QAbstractItemView* v)
{
    QList<QModelIndex> out;
    QAbstractItemModel* m = v->model();
    if (!m)
        return out;
    const int column = m->columnCount(v->rootIndex()) > 1 ? 1 : 0;
    QSet<QString> met;
    for (int r = 0; r < m->rowCount(v->rootIndex()) && out.size() < 24; ++r) {
        const QModelIndex i = m->index(r, column, v->rootIndex());
        const QString text = i.data().toString().simplified();
        if (text.isEmpty() || met.contains(text) || !(m->flags(i) & Qt::ItemIsEnabled))
            continue;
        met << text;
        out << i;
    }
    // A list of one kind is told apart by its first row alone.
    if (column == 0 && !out.isEmpty())
        out = out.mid(0, 1);
    return out;
}

QString ListName(const QWidget* v)
{
    return v->objectName().isEmpty() ? QString::fromLatin1(v->metaObject()->className()) : v->objectName();
}

// The check boxes of a dialog not ticked and its radio buttons not chosen,
// those a user can click now: "tick <text>" and "choose <text>".
QList<DialogStep> TickSteps(QWidget* dialog)
{
    QList<DialogStep> out;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        const bool box = qobject_cast<QCheckBox*>(b) != nullptr;
        if ((!box && !qobject_cast<QRadioButton*>(b)) || b->isChecked() || !b->isVisible() || !b->isEnabled() ||
            b->window() != dialog)
            continue;
        QString name = PlainMenuTitle(b->text()).simplified();
        if (name.isEmpty())
            name = b->toolTip().simplified();
        if (name.isEmpty())
            name = b->objectName();
        out << DialogStep{DialogStep::Kind::Tick, b, -1, {}, (box ? kTick : kChoose) + name};
    }
    return out;
}

// Everything a user may click in a dialog now: its buttons, the tabs of its
// pages not in front, the rows of its lists and its boxes not ticked.
QList<DialogStep> DialogSteps(QWidget* dialog)
{
    QList<DialogStep> out;
    for (const NamedButton& b : DialogButtons(dialog))
        out << DialogStep{DialogStep::Kind::Button, b.button.data(), -1, {}, b.name};
    QMap<QString, int> met;
    const auto add = [&](DialogStep s) {
        const int n = ++met[s.name];
        if (n > 1)
            s.name += QStringLiteral(" #") + QString::number(n);
        out << s;
    };
    for (QTabBar* bar : dialog->findChildren<QTabBar*>()) {
        if (!bar->isVisible() || bar->window() != dialog)
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (i != bar->currentIndex() && bar->isTabVisible(i) && bar->isTabEnabled(i) &&
                bar->rect().contains(bar->tabRect(i)))
                add(DialogStep{DialogStep::Kind::Page, bar, i, {}, kPage + PlainMenuTitle(bar->tabText(i))});
    }
    // A panel that takes a click in place of a button (a sample of a line,
    // a fill or a symbol) shows the hand as the mouse comes over it; one
    // that takes a point (a picture to calibrate), the cross.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != dialog || qobject_cast<QAbstractButton*>(w) ||
            !w->testAttribute(Qt::WA_SetCursor) ||
            (w->cursor().shape() != Qt::PointingHandCursor && !TakesAPoint(w)))
            continue;
        bool inPanel = false;
        for (QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
            inPanel = inPanel || (p->testAttribute(Qt::WA_SetCursor) && p->cursor().shape() == Qt::PointingHandCursor);
        if (inPanel)
            continue;
        QString name = w->objectName();
        if (name.isEmpty())
            name = w->toolTip().simplified();
        if (name.isEmpty())
            name = QString::fromLatin1(w->metaObject()->className());
        add(DialogStep{DialogStep::Kind::Panel, w, -1, {}, kPanel + name});
    }
    for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>()) {
        if (!v->isVisible() || v->window() != dialog || !v->isEnabled() || v->width() < 32 || v->height() < 32)
            continue;
        // (A combo box's list is its own popup's.)
        if (v->window() != dialog || qobject_cast<QMenu*>(v->parentWidget()))
            continue;
        for (const QModelIndex& i : RowsOf(v))
            add(DialogStep{DialogStep::Kind::Row, v, -1, QPersistentModelIndex(i.siblingAtColumn(0)),
                           kRow + i.data().toString().simplified() + kRowOf + ListName(v)});
    }
    for (const DialogStep& s : TickSteps(dialog))
        add(s);
    // The keys a window to work in takes itself, as it lists them
    // ("press <key>").
    for (const QString& key : dialog->property("ownKeys").toStringList())
        add(DialogStep{DialogStep::Kind::Key, dialog, -1, {}, kPress + key});
    // And the keys a part of it lists ("press <key> on <part>"), pressed
    // with the part in focus.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != dialog || OnAnotherWizardPage(w, dialog))
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        for (const QString& key : OwnKeysOf(w))
            add(DialogStep{DialogStep::Kind::Key, w, -1, {}, kPress + key + QStringLiteral(" on ") + name});
    }
    return out;
}

// The names of what a dialog offers to click now.
QString ButtonsShown(QWidget* dialog)
{
    QStringList names;
    for (const DialogStep& s : DialogSteps(dialog))
        names << s.name;
    return names.join(QLatin1Char('|'));
}

// Clicks a step of a dialog as a user does; false when it cannot be. A
// panel that takes a point is clicked in the part of it in view, at a
// quarter, a half or three quarters of its height for its `point`th click.
bool ClickStep(const DialogStep& s, int point = 0)
{
    if (!s.widget || !s.widget->isEnabled())
        return false;
    switch (s.kind) {
    case DialogStep::Kind::Panel:
        if (TakesAPoint(s.widget)) {
            const QRect seen = s.widget->visibleRegion().boundingRect();
            const QRect area = seen.isEmpty() ? s.widget->rect() : seen;
            QTest::mouseClick(s.widget, Qt::LeftButton, {},
                              QPoint(area.center().x(), area.top() + area.height() * (point % 3 + 1) / 4));
            return true;
        }
        [[fallthrough]];
    case DialogStep::Kind::Button:
        QTest::mouseClick(s.widget, Qt::LeftButton, {}, s.widget->rect().center());
        return true;
    case DialogStep::Kind::Tick: {
        // On the box or the circle, where a click takes on any width.
        const bool box = qobject_cast<QCheckBox*>(s.widget.data()) != nullptr;
        const int side = s.widget->style()->pixelMetric(box ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                                        nullptr, s.widget);
        QTest::mouseClick(s.widget, Qt::LeftButton, {}, QPoint(side / 2 + 1, s.widget->height() / 2));
        return true;
    }
    case DialogStep::Kind::Key: {
        // The key goes to the widget that has the focus in the window.
        const QKeySequence seq = QKeySequence::fromString(s.name.mid(kPress.size()).section(QStringLiteral(" on "), 0, 0),
                                                          QKeySequence::PortableText);
        if (seq.isEmpty())
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!s.widget->isWindow()) {
            // A part's key: the part in focus, as a click or Tab puts it.
            if (s.widget->focusPolicy() != Qt::NoFocus)
                s.widget->setFocus(Qt::TabFocusReason);
            focus = QApplication::focusWidget();
            if (!focus || (focus != s.widget && !s.widget->isAncestorOf(focus)))
                focus = s.widget;
        } else if (!focus || focus->window() != s.widget->window()) {
            focus = s.widget;
        }
        QTest::keyClick(focus, seq[0].key(), seq[0].keyboardModifiers());
        return true;
    }
    case DialogStep::Kind::Page: {
        auto* bar = static_cast<QTabBar*>(s.widget.data());
        if (s.index >= bar->count())
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(s.index).center());
        return true;
    }
    case DialogStep::Kind::Row: {
        auto* v = static_cast<QAbstractItemView*>(s.widget.data());
        if (!s.row.isValid())
            return false;
        // The list is scrolled to the row, as a user scrolls it, and the row
        // double-clicked.
        v->scrollTo(s.row);
        const QRect r = v->visualRect(s.row);
        if (!r.intersects(v->viewport()->rect()))
            return false;
        const QPoint at = r.intersected(v->viewport()->rect()).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        return true;
    }
    }
    return false;
}

// The names of a path of dialog steps ("button A > page B > row C of D").
QStringList StepNames(const QString& path)
{
    static const QRegularExpression split(QStringLiteral(" > (?=(button|page|row|panel|tick|choose|press) |filled in( > |$))"));
    QStringList names;
    for (const QString& part : path.split(split))
        names << (part.startsWith(kButton) ? part.mid(kButton.size()) : part);
    return names;
}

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
        parts << (n.startsWith(kPage) || n.startsWith(kRow) || n.startsWith(kPanel) || n.startsWith(kTick) ||
                          n.startsWith(kChoose) || n.startsWith(kPress) || n == kFilledInStep
                      ? n
                      : kButton + n);
    return parts.join(QStringLiteral(" > "));
}

bool IsButtonPath(const QString& path)
{
    return path.startsWith(kButton) || path.startsWith(kPage) || path.startsWith(kRow) || path.startsWith(kPanel) ||
           path.startsWith(kTick) || path.startsWith(kChoose) || path.startsWith(kPress) || path == kFilledInStep ||
           path.startsWith(kFilledInStep + QStringLiteral(" > "));
}

namespace {

void Settle(Watch& watch, int actionLimitMs)
{
    // What the command opens later (from what it queued) is waited for
    // until the program has run its queue, then everything it opened is
    // left.
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return RunQueued(actionLimitMs) && watch.settled(); }, actionLimitMs);
    if (!watch.settled())
        watch.forceClose();
    watch.closeNewWindows();
    RunUntil([&] { return watch.settled(); }, actionLimitMs);
    RunQueued(actionLimitMs);
}

// Whether a window of the program has a short single-shot timer running
// (what it does later: a deferred drawing, a rename taken from the event
// loop).
bool TimerPending()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const QTimer* t : top->findChildren<QTimer*>())
            if (t->isActive() && t->isSingleShot() && t->interval() <= 1000)
                return true;
    return false;
}

} // namespace

bool RunQueued(int limitMs)
{
    // Three rounds in a row with nothing pending: a zero timer a posted
    // event started, and one that one started, have run.
    QElapsedTimer clock;
    clock.start();
    int calm = 0;
    while (clock.elapsed() <= limitMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (TimerPending()) {
            calm = 0;
            QThread::msleep(5);
            continue;
        }
        if (++calm >= 3)
            return true;
    }
    return false;
}

QStringList ActionWalk::RunButtonsNoting(const ActionRoute& route, QStringList& changed)
{
    QPointer<QWidget> window(route.window);
    const WindowState before = StateOf(window);
    QStringList opened = RunButtons(route, {});
    RunQueued();
    changed.clear();
    if (window && window->isVisible())
        for (const QString& c : StateChanges(before, StateOf(window)))
            changed << normalise(c);
    return opened;
}

QStringList ActionWalk::RunButtons(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    if (!route.window || !route.window->isVisible())
        return {QStringLiteral("(gone before it ran)")};
    QPointer<QWidget> dialog(route.window);
    const QString pageBefore = WizardPageSuffix(dialog);
    QStringList opened;
    {
        // A step "<step> with OK" answers the first dialog its click opens
        // with the dialog's OK, as a user gives a prompt what it asks, and
        // "..., then <answer>" the dialogs after it with those buttons. The
        // buttons of a dialog that came after the answers are noted
        // (m_leftChoices): the answers a longer step may give it.
        // The prompts the route's own last step answers are offered to
        // `onOpen` first: a check of such a prompt stops in it there, as
        // the user who gave the answers would have met it.
        QStringList answers;
        bool answered = false;
        bool lastStep = false;
        const auto opener = [&](QWidget* w) {
            if (!answers.isEmpty() && IsOwnDialog(w) && lastStep && onOpen && onOpen(w)) {
                answers.clear();
                return true;
            }
            if (!answers.isEmpty() && IsOwnDialog(w)) {
                const QString answer = answers.takeFirst();
                for (const NamedButton& b : DialogButtons(w))
                    if (b.name == answer && b.button && b.button->isEnabled()) {
                        QTest::mouseClick(b.button, Qt::LeftButton, {}, b.button->rect().center());
                        if (Watch* current = Watch::Current())
                            current->note(answer == QLatin1String("OK") ? kAnsweredOk
                                                                        : kAnsweredWith + answer + QLatin1Char(')'));
                        return true;
                    }
                answers.clear();
            } else if (answered && answers.isEmpty() && m_leftChoices.isEmpty() && IsOwnDialog(w)) {
                for (const NamedButton& b : DialogButtons(w))
                    if (b.button && b.button->isEnabled() && b.name != QLatin1String("Help"))
                        m_leftChoices << b.name;
            }
            return onOpen && onOpen(w);
        };
        // A button may close its dialog: the close is not refused.
        Watch watch(*this, nullptr, opener, m_depth);
        ++m_depth;
        const auto done = qScopeGuard([this] { --m_depth; });
        int points = std::exchange(m_pointsBefore, 0);
        for (qsizetype i = 0; i < route.buttons.size(); ++i) {
            if (route.buttons.at(i) == kFilledInStep && dialog && dialog->isVisible()) {
                FillInPage(dialog);
                Settle(watch, actionLimitMs);
                continue;
            }
            const QString name = StepOfAnswered(route.buttons.at(i));
            DialogStep step;
            if (dialog && dialog->isVisible())
                for (const DialogStep& s : DialogSteps(dialog))
                    if (s.name == name)
                        step = s;
            const bool found = !step.widget.isNull();
            const int point = step.kind == DialogStep::Kind::Panel ? points++ : 0;
            answers = AnswersOf(route.buttons.at(i));
            answered = !answers.isEmpty();
            lastStep = i + 1 == route.buttons.size();
            m_leftChoices.clear();
            if (!found || !step.widget->isEnabled() || !ClickStep(step, point)) {
                if (i > 0)
                    watch.opened << QStringLiteral("(then ") + ButtonPath({route.buttons.at(i)}) +
                                        QStringLiteral(" could not be clicked)");
                return i == 0 ? QStringList{found ? QStringLiteral("(disabled)") : QStringLiteral("(could not be reached)")}
                              : watch.opened;
            }
            Settle(watch, actionLimitMs);
            answers.clear();
            answered = false;
        }
        opened = watch.opened;
    }
    // A wizard brought to another page shows that page as a window of its
    // own: it is noted, and `onOpen` may act on it (once the clicks' watch
    // is over, as on a dialog a command opened).
    if (dialog && dialog->isVisible() && !WizardPageSuffix(dialog).isEmpty() && WizardPageSuffix(dialog) != pageBefore) {
        opened << Describe(dialog);
        if (onOpen)
            onOpen(dialog);
    }
    return opened;
}

namespace {

// The class of an object as the sources name it (also one declared without
// a meta-object of its own), without its namespace.
QString ClassOf(const QObject* o)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
    const QString s = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(o->metaObject()->className());
    std::free(name);
    return s.section(QStringLiteral("::"), -1);
}

} // namespace

namespace {

// A label met before in a snapshot gets "#2", "#3" ...
void PutState(WindowState& state, QHash<QString, int>& seen, const QString& kind, const QString& label,
              const QString& value)
{
    const int n = ++seen[kind + QLatin1Char('\t') + label];
    const QString name = n == 1 ? label : label + QStringLiteral(" #%1").arg(n);
    state.insert(kind + QLatin1Char('\t') + name, value);
}

// A widget's name in a snapshot: its object name, else its class.
QString PartName(const QWidget* w)
{
    return w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ? ClassOf(w)
                                                                                          : w->objectName();
}

} // namespace

WindowState StateOf(const QWidget* window)
{
    WindowState state;
    if (!window)
        return state;
    QHash<QString, int> seen;
    const QString title = window->windowTitle();
    PutState(state, seen, QStringLiteral("title"), QStringLiteral("title"),
             QLatin1Char('"') + QString(title).remove(QLatin1String("[*]")) + QLatin1Char('"'));
    PutState(state, seen, QStringLiteral("modified"), QStringLiteral("modified mark"),
             window->isWindowModified() ? QStringLiteral("on") : QStringLiteral("off"));
    // The document's own flag, where the window shows it as a property.
    for (const char* p : {"modified", "documentModified"})
        if (const QVariant v = window->property(p); v.isValid())
            PutState(state, seen, QStringLiteral("modified"), QStringLiteral("document modified"),
                     v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
    // Every command of the window: checked when it can be, and enabled
    // (not those of another window it holds, as a viewer it opened).
    const auto ownedHere = [window](const QObject* o) {
        // (A menu is a window of its own: the one it belongs to is its
        // parent's. A menu made for one showing, as a text field's own
        // context menu, goes once closed, when the event loop gets to it:
        // its commands are no lasting part of the window.)
        for (; o; o = o->parent()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (qobject_cast<const QMenu*>(w) && w->testAttribute(Qt::WA_DeleteOnClose))
                return false;
            if (w && !qobject_cast<const QMenu*>(w))
                return w->window() == window;
        }
        return false;
    };
    // The window's objects in one pass, each kind in the order met.
    QList<const QAction*> actions;
    QList<const QTabBar*> tabBars;
    QList<const QStackedWidget*> stacks;
    QList<const QAbstractButton*> buttons;
    for (const QObject* o : window->findChildren<QObject*>()) {
        if (const auto* a = qobject_cast<const QAction*>(o))
            actions << a;
        else if (const auto* t = qobject_cast<const QTabBar*>(o))
            tabBars << t;
        else if (const auto* st = qobject_cast<const QStackedWidget*>(o))
            stacks << st;
        else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            buttons << b;
    }
    for (const QAction* a : std::as_const(actions)) {
        if (a->isSeparator() || a->menu() || qobject_cast<const QWidgetAction*>(a) ||
            a->objectName().startsWith(QLatin1String("qt_")) || a->objectName().startsWith(QLatin1String("_q_")) ||
            !ownedHere(a))
            continue;
        const QString text = PlainActionText(a);
        if (text.isEmpty())
            continue;
        if (a->isCheckable())
            PutState(state, seen, QStringLiteral("checked"), text,
                     a->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        PutState(state, seen, QStringLiteral("enabled"), text,
                 a->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    // The window's own parts shown now (not those of a dialog it opened).
    const auto own = [window](const QWidget* w) { return w->window() == window && w->isVisible(); };
    for (const QTabBar* t : std::as_const(tabBars))
        if (own(t) && t->currentIndex() >= 0) {
            const QWidget* named = qobject_cast<const QTabWidget*>(t->parentWidget()) ? t->parentWidget() : t;
            PutState(state, seen, QStringLiteral("tab"), QStringLiteral("tab of ") + PartName(named),
                     QLatin1Char('"') + t->tabText(t->currentIndex()).remove(QLatin1Char('&')) + QLatin1Char('"'));
        }
    for (const QStackedWidget* s : std::as_const(stacks))
        if (own(s) && !qobject_cast<const QTabWidget*>(s->parentWidget()) && s->count() > 1)
            PutState(state, seen, QStringLiteral("page"), QStringLiteral("page of ") + PartName(s),
                     QString::number(s->currentIndex() + 1));
    // The check boxes, switches and tool buttons that stay down, on a tool
    // bar or a panel of the window (a command's button is the command
    // above).
    // (Also one a narrow window's tool bar keeps out of view under its "»"
    // button.)
    for (const QAbstractButton* b : std::as_const(buttons)) {
        const auto* tool = qobject_cast<const QToolButton*>(b);
        if (b->window() != window || !b->isCheckable() || (tool && tool->defaultAction()) ||
            b->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString label = b->text().remove(QLatin1Char('&')).simplified();
        if (label.isEmpty())
            label = b->toolTip().isEmpty() ? PartName(b) : b->toolTip().simplified();
        PutState(state, seen, QStringLiteral("checked"), label,
                 b->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    return state;
}

QStringList StateChanges(const WindowState& before, const WindowState& after)
{
    // The parts that changed alike are named together ("Cut + Copy
    // enabled→disabled"); a part met again under its label with "#2" is
    // named once when it changed as the first did.
    static const QRegularExpression again(QStringLiteral(" #\\d+$"));
    QStringList order;
    QMap<QString, QStringList> alike;
    const auto note = [&](const QString& key, const QString& change) {
        const QString kind = key.section(QLatin1Char('\t'), 0, 0);
        const QString group = kind + QLatin1Char('\t') + change;
        if (!alike.contains(group))
            order << group;
        QString label = key.section(QLatin1Char('\t'), 1);
        const QString first = QString(label).remove(again);
        if (first != label && alike[group].contains(first))
            return;
        alike[group] << label;
    };
    for (auto it = after.begin(); it != after.end(); ++it) {
        const auto was = before.find(it.key());
        if (was == before.end())
            note(it.key(), QStringLiteral("new ") + it.value());
        else if (was.value() != it.value())
            note(it.key(), was.value() + QStringLiteral("\u2192") + it.value());
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            note(it.key(), QStringLiteral("gone"));
    // (A command that opened a part of the window brings many commands at
    // once: the first few are named, and how many more.)
    constexpr int kNamed = 6;
    QStringList out;
    for (const QString& group : std::as_const(order)) {
        QStringList labels = alike.value(group);
        const qsizetype more = labels.size() - kNamed;
        if (more > 1) {
            labels = labels.mid(0, kNamed);
            labels << QStringLiteral("%1 more").arg(more);
        }
        out << labels.join(QStringLiteral(" + ")) + QLatin1Char(' ') + group.section(QLatin1Char('\t'), 1);
    }
    return out;
}

namespace {

const QString kContextMenu = QStringLiteral("context menu");
const QString kDoubleClick = QStringLiteral("double click");
const QString kTab = QStringLiteral("tab");
const QString kClick = QStringLiteral("click");
// The gestures on a column's header: "column header click on <view>
// column header > <column>" ...
const QString kHeaderClick = QStringLiteral("column header click");
const QString kHeaderDoubleClick = QStringLiteral("column header double click");
const QString kHeaderMenu = QStringLiteral("column header context menu");
// The name of a tool bar's extension button, the "»" that shows what the
// bar has no room for.
const QString kExtension = QStringLiteral("\u00bb");

bool IsExtensionButton(const QWidget* w)
{
    return w && w->objectName() == QLatin1String("qt_toolbar_ext_button") && qobject_cast<QToolBar*>(w->parentWidget());
}

// The buttons a tool bar keeps under its "»" button now: hidden for want of
// room, their actions shown. Empty when the bar shows everything.
QList<QAbstractButton*> UnderExtension(const QWidget* extension)
{
    QList<QAbstractButton*> out;
    auto* bar = extension ? qobject_cast<QToolBar*>(extension->parentWidget()) : nullptr;
    if (!bar || !extension->isVisible())
        return out;
    for (QAction* a : bar->actions())
        if (auto* b = qobject_cast<QAbstractButton*>(bar->widgetForAction(a)); b && a->isVisible() && !b->isVisible())
            out << b;
    return out;
}

// Opens the "»" of the tool bar that keeps `b` out of view, as a user
// does to reach it; whether `b` shows then.
bool ShowUnderExtension(QAbstractButton* b, int limitMs)
{
    if (!b || b->isVisible())
        return b != nullptr;
    auto* bar = qobject_cast<QToolBar*>(b->parentWidget());
    QWidget* extension = bar ? bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!extension || !extension->isVisible() || !UnderExtension(extension).contains(b))
        return false;
    QTest::mouseClick(extension, Qt::LeftButton, {}, extension->rect().center());
    return RunUntil([b] { return b->isVisible(); }, limitMs);
}

// The columns a header shows, by their texts ("column <n>" for one without
// text, "#2" after a text met before), each with its logical index.
QList<QPair<QString, int>> SectionsOf(const QHeaderView* header)
{
    QList<QPair<QString, int>> out;
    QHash<QString, int> met;
    if (!header->model())
        return out;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        QString text = header->model()->headerData(logical, header->orientation()).toString().simplified();
        if (text.isEmpty())
            text = QStringLiteral("column %1").arg(logical + 1);
        const int n = ++met[text];
        out << qMakePair(n > 1 ? text + QStringLiteral(" #%1").arg(n) : text, logical);
    }
    return out;
}

// The middle of a column's header, the column scrolled into view as a
// user scrolls to it; a point outside the header when it cannot be shown.
QPoint SectionPoint(QHeaderView* header, int logical)
{
    auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget());
    if (view && view->model() && header->orientation() == Qt::Horizontal) {
        const QModelIndex first = view->model()->index(0, logical, view->rootIndex());
        if (first.isValid())
            view->scrollTo(first);
    }
    const int at = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    return header->orientation() == Qt::Horizontal ? QPoint(at, header->height() / 2) : QPoint(header->width() / 2, at);
}
const QString kOn = QStringLiteral(" on ");
const QString kKey = QStringLiteral("key ");
const QString kThen = QStringLiteral(" > ");

bool OwnClass(const QObject* o)
{
    return !ClassOf(o).startsWith(QLatin1Char('Q'));
}

// The widget an event for w goes to: a scroll area's viewport.
QWidget* EventTarget(QWidget* w)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return area->viewport();
    return w;
}

// The widget a handler of an event stands for: a viewport's scroll area.
QWidget* StandsFor(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (w)
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return area;
    return w;
}

// The item of a view a gesture goes to: the current one, else the first.
QModelIndex ItemOf(QAbstractItemView* v)
{
    if (!v->model())
        return {};
    if (v->currentIndex().isValid() && v->visualRect(v->currentIndex()).intersects(v->viewport()->rect()))
        return v->currentIndex();
    const QModelIndex first = v->model()->index(0, 0, v->rootIndex());
    return first.isValid() && v->visualRect(first).intersects(v->viewport()->rect()) ? first : QModelIndex();
}

// The points of w (in its event target) a gesture is tried at: an item
// view's item; a widget's middle, and for a widget of the program's own
// classes (a canvas) the middles of its quarters too.
QList<QPoint> PointsOf(QWidget* w)
{
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        const QModelIndex i = ItemOf(v);
        if (i.isValid())
            return {v->visualRect(i).center()};
        return {v->viewport()->rect().center()};
    }
    const QRect r = EventTarget(w)->rect();
    QList<QPoint> points{r.center()};
    if (OwnClass(w))
        for (const QPoint& p : {QPoint(r.width() / 4, r.height() / 4), QPoint(3 * r.width() / 4, r.height() / 4),
                                QPoint(r.width() / 4, 3 * r.height() / 4), QPoint(3 * r.width() / 4, 3 * r.height() / 4)})
            points << p;
    return points;
}

// The points a search for an item on a canvas tries: the walk's points
// first, then the canvas in a grid of 16 columns by 8 rows.
QList<QPoint> SearchPointsOf(QWidget* w)
{
    QList<QPoint> points = PointsOf(w);
    if (qobject_cast<QAbstractItemView*>(w))
        return points;
    const QRect r = EventTarget(w)->rect();
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 16; ++col) {
            const QPoint p((2 * col + 1) * r.width() / 32, (2 * row + 1) * r.height() / 16);
            if (!points.contains(p))
                points << p;
        }
    return points;
}

// The columns of a table a user sees, by their headers' texts, when it has
// more than one: the cells a gesture may go to in the row ItemOf gives.
QStringList ColumnsOf(QWidget* w)
{
    auto* table = qobject_cast<QTableView*>(w);
    QStringList out;
    if (!table || !table->model() || !ItemOf(table).isValid())
        return out;
    for (int c = 0; c < table->model()->columnCount(table->rootIndex()); ++c) {
        const QString text = table->model()->headerData(c, Qt::Horizontal).toString().simplified();
        if (!table->isColumnHidden(c) && !text.isEmpty() && !out.contains(text))
            out << text;
    }
    return out.size() > 1 ? out : QStringList{};
}

// The cell of the table's row under a column's header text.
QModelIndex CellOf(QTableView* table, const QString& column)
{
    const QModelIndex row = ItemOf(table);
    if (!row.isValid())
        return {};
    for (int c = 0; c < table->model()->columnCount(table->rootIndex()); ++c)
        if (table->model()->headerData(c, Qt::Horizontal).toString().simplified() == column)
            return row.siblingAtColumn(c);
    return {};
}

struct NamedTarget {
    QPointer<QWidget> widget;
    QString name;
};

// The widgets of a window a gesture may go to, each with its name (a
// button's as the dialogs' buttons are named, else its object name, else
// its class), "#2", "#3" ... after a name met before.
QList<NamedTarget> TargetsOf(QWidget* window)
{
    QList<NamedTarget> out;
    QMap<QString, int> met;
    QList<QWidget*> all{window};
    all << window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        auto* bar = qobject_cast<QTabBar*>(w);
        auto* tabs = bar ? qobject_cast<QTabWidget*>(w->parentWidget()) : nullptr;
        if (!w->isVisible() || w->window() != window || qobject_cast<QMenu*>(w) ||
            (w->objectName().startsWith(QLatin1String("qt_")) && !tabs && !IsExtensionButton(w)))
            continue;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            continue;
        QString name;
        if (IsExtensionButton(w))
            name = kExtension;
        else if (auto* header = qobject_cast<QHeaderView*>(w); header && w->parentWidget())
            name = (w->parentWidget()->objectName().isEmpty() ? QString::fromLatin1(w->parentWidget()->metaObject()->className())
                                                              : w->parentWidget()->objectName()) +
                   (header->orientation() == Qt::Horizontal ? QStringLiteral(" column header") : QStringLiteral(" row header"));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            name = ButtonName(b);
        else if (tabs)
            name = (tabs->objectName().isEmpty() ? QString::fromLatin1(tabs->metaObject()->className()) : tabs->objectName()) +
                   QStringLiteral(" tabs");
        else
            name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        const int n = ++met[name];
        if (n > 1)
            name += QStringLiteral(" #") + QString::number(n);
        out << NamedTarget{w, name};
    }
    return out;
}

// The target whose name is the longest that starts `rest` (a name may hold
// " > "); null when none does.
const NamedTarget* LongestTargetStarting(const QList<NamedTarget>& targets, const QString& rest)
{
    const NamedTarget* best = nullptr;
    for (const NamedTarget& t : targets)
        if ((rest == t.name || rest.startsWith(t.name + kThen)) && (!best || t.name.size() > best->name.size()))
            best = &t;
    return best;
}

// Catches the menu a context-menu event shows: notes its items and closes
// it (a probe), or chooses an item with the mouse.
class MenuCatcher : public QObject {
public:
    explicit MenuCatcher(QStringList items = {}) : m_items(std::move(items))
    {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
    }
    ~MenuCatcher() override { qApp->removeEventFilter(this); }

    bool shown = false; // (a menu of the handler's own goes when its exec ends)
    QPointer<QWidget> handler;
    QStringList leaves;    // the paths of its items
    bool qtsEditing = false; // a text field's own menu of Qt's
    bool chosen = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ContextMenu ||
            (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)) {
            m_receiver = o;
        } else if (auto* d = qobject_cast<QWidget*>(o); e->type() == QEvent::Show && m_items.isEmpty() && d &&
                                                          d->isWindow() && d->isModal()) {
            // A probe opens nothing else: a window it opened goes again.
            QTimer::singleShot(0, d, [d] {
                if (auto* dialog = qobject_cast<QDialog*>(d))
                    dialog->reject();
                else
                    d->close();
            });
        } else if (e->type() == QEvent::Show && !shown) {
            auto* m = qobject_cast<QMenu*>(o);
            if (m && m->isWindow()) {
                shown = true;
                handler = StandsFor(m_receiver);
                QList<ActionRoute> routes;
                QSet<QMenu*> reached;
                CollectMenu(QString(), m->actions(), {}, ActionRoute::Where::Popup, m, m, {}, routes, reached);
                for (const ActionRoute& r : routes)
                    leaves << r.path;
                // (A text field's menu of Qt's holds Qt's named editing
                // items, with a spin box's steps after them.)
                // A main window's list of its tool bars is Qt's too.
                bool bars = true;
                for (QAction* a : m->actions()) {
                    qtsEditing = qtsEditing || a->objectName().startsWith(QLatin1String("edit-")) ||
                                 a->objectName() == QLatin1String("select-all");
                    bool toggle = a->isSeparator();
                    for (QObject* o = a->parent(); o && !toggle; o = nullptr)
                        if (auto* bar = qobject_cast<QToolBar*>(o))
                            toggle = bar->toggleViewAction() == a;
                    bars = bars && toggle;
                }
                qtsEditing = qtsEditing || (bars && !m->actions().isEmpty());
                if (Watch* w = Watch::Current()) {
                    w->m_route << m;
                    for (QMenu* sub : m->findChildren<QMenu*>())
                        w->m_route << sub;
                    for (QAction* a : m->actions())
                        if (a->menu())
                            w->m_route << a->menu();
                }
                m_menu = m;
                m_clock.start();
                m_timer.start(10);
            }
        }
        return false;
    }

private:
    void step()
    {
        if (!m_menu || m_items.isEmpty() || m_next >= m_items.size() || m_clock.elapsed() > 3000) {
            // A probe, a choice made, or one that cannot be made: what is
            // still open goes.
            m_timer.stop();
            if (!chosen)
                while (QWidget* p = QApplication::activePopupWidget())
                    p->close();
            return;
        }
        if (!m_menu->isVisible() || !m_menu->windowHandle())
            return;
        QAction* hit = nullptr;
        for (QAction* a : m_menu->actions())
            if (a->isVisible() && !a->isSeparator() && PlainActionText(a) == m_items.at(m_next))
                hit = a;
        if (!hit || !hit->isEnabled()) {
            m_next = m_items.size();
            return;
        }
        const QRect r = m_menu->actionGeometry(hit);
        QMenu* menu = m_menu;
        ++m_next;
        if (m_next < m_items.size()) {
            m_menu = hit->menu();
            if (Watch* w = Watch::Current(); w && m_menu)
                w->m_route << m_menu;
        } else {
            chosen = true;
            m_timer.stop();
        }
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, r.center());
    }

    QStringList m_items;
    qsizetype m_next = 0;
    QPointer<QMenu> m_menu;
    QPointer<QObject> m_receiver;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Clicks the mouse's right button at p of w's event target, as the window
// system gives it: the press, the context-menu event, the release (what a
// menu shown takes instead).
void SendContextMenu(QWidget* w, const QPoint& p)
{
    QPointer<QWidget> target = EventTarget(w);
    QTest::mousePress(target, Qt::RightButton, {}, p);
    if (!target || QApplication::activePopupWidget())
        return;
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, target->mapToGlobal(p), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    if (target && !QApplication::activePopupWidget())
        QTest::mouseRelease(target, Qt::RightButton, {}, p);
}

// Whether a context-menu route of w is the walk's: a menu the program
// gives (its own class's, or one it asked for with a policy), not Qt's own
// editing menu of a text field or a main window's list of tool bars.
bool ProgramsMenu(const QWidget* handler, const MenuCatcher& c)
{
    if (c.qtsEditing || c.leaves.isEmpty())
        return false;
    // A text field that leaves its menu to Qt shows Qt's editing menu.
    const bool textField = handler->inherits("QLineEdit") || handler->inherits("QAbstractSpinBox") ||
                           handler->inherits("QTextEdit") || handler->inherits("QPlainTextEdit") ||
                           handler->inherits("QComboBox");
    if (textField && handler->contextMenuPolicy() == Qt::DefaultContextMenu &&
        QByteArray(handler->metaObject()->className()).startsWith('Q'))
        return false;
    return OwnClass(handler) || handler->contextMenuPolicy() == Qt::CustomContextMenu ||
           handler->contextMenuPolicy() == Qt::ActionsContextMenu;
}

bool IsCanvas(const QWidget* w)
{
    // A widget of the program's own that draws what a user works on: it
    // holds no widgets of its own and has room to work in.
    if (!OwnClass(w) || w->isWindow() || w->width() < 64 || w->height() < 64)
        return false;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            return false;
    return true;
}

} // namespace

QList<ActionRoute> CollectWidgetRoutes(QWidget* window, const std::function<bool(const QWidget*)>& takes)
{
    QList<ActionRoute> out;
    const auto route = [&](const NamedTarget& t, const QString& gesture, const QStringList& items, const QString& path) {
        ActionRoute r;
        r.where = ActionRoute::Where::Widget;
        r.window = window;
        r.target = t.widget;
        r.gesture = gesture;
        r.items = items;
        r.path = path;
        out << r;
    };
    // (A modal dialog's buttons are walked with the dialogs.)
    const bool isDialog = window->isModal();
    const QSet<QString> twins = TwinKeys(window);
    // The parts' keys come after every other route: a key that moves what
    // is chosen or scrolls the view leaves the other gestures' points as
    // they were.
    QList<ActionRoute> keys;
    const auto keyRoute = [&](const NamedTarget& t, const QStringList& items, const QString& path) {
        route(t, kKey.trimmed(), items, path);
        keys << out.takeLast();
    };
    // (A button a user may click: not one whose command is the tool bar's,
    // nor one that shows a menu, nor one on a tab bar or a menu bar.)
    const auto clickable = [window](QWidget* w) {
        auto* tool = qobject_cast<QToolButton*>(w);
        if (!qobject_cast<QPushButton*>(w) && !tool)
            return false;
        bool inABar = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inABar = inABar || qobject_cast<QTabBar*>(p) || qobject_cast<QMenuBar*>(p);
        const bool barsOwn = tool && tool->defaultAction() && qobject_cast<QToolBar*>(w->parentWidget());
        const bool hasMenu = (tool && tool->menu()) || (qobject_cast<QPushButton*>(w) && static_cast<QPushButton*>(w)->menu());
        return !inABar && !barsOwn && !hasMenu;
    };
    for (const NamedTarget& t : TargetsOf(window)) {
        QWidget* w = t.widget;
        if (!w || (takes && !takes(w)))
            continue;
        // The buttons a tool bar keeps under its "»", each clicked as a
        // user reaches it: the "»" opened, then the button.
        if (IsExtensionButton(w)) {
            if (!isDialog)
                for (QAbstractButton* b : UnderExtension(w))
                    if (clickable(b))
                        route(t, kClick, {ButtonName(b)}, kClick + kOn + t.name + kThen + ButtonName(b));
            continue;
        }
        // Each column of a header a user can click: a click, a double
        // click, and its context menu where the header has one.
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (!isDialog && header->orientation() == Qt::Horizontal)
                for (const auto& [column, logical] : SectionsOf(header)) {
                    if (header->sectionsClickable()) {
                        route(t, kHeaderClick, {column}, kHeaderClick + kOn + t.name + kThen + column);
                        route(t, kHeaderDoubleClick, {column}, kHeaderDoubleClick + kOn + t.name + kThen + column);
                    }
                    const QPoint p = SectionPoint(header, logical);
                    if (!header->rect().contains(p))
                        continue;
                    MenuCatcher c;
                    SendContextMenu(header, p);
                    RunUntil([] { return !QApplication::activePopupWidget(); }, 15000);
                    if (c.shown && c.handler == w && ProgramsMenu(w, c))
                        for (const QString& leaf : c.leaves)
                            route(t, kHeaderMenu, QStringList{column} + leaf.split(kThen),
                                  kHeaderMenu + kOn + t.name + kThen + column + kThen + leaf);
                }
            continue;
        }
        // A context menu: tried at the widget's points until one shows.
        for (const QPoint& p : PointsOf(w)) {
            MenuCatcher c;
            SendContextMenu(w, p);
            RunUntil([] { return !QApplication::activePopupWidget(); }, 15000);
            if (!c.shown)
                continue;
            if (c.handler == w && ProgramsMenu(w, c))
                for (const QString& leaf : c.leaves)
                    route(t, kContextMenu, leaf.split(kThen), kContextMenu + kOn + t.name + kThen + leaf);
            break;
        }
        // The current item of a view, and a canvas.
        auto* view = qobject_cast<QAbstractItemView*>(w);
        const QStringList columns = ColumnsOf(w);
        if (!columns.isEmpty()) {
            // A table's cells differ by their column: each column's cell of
            // the row is double-clicked.
            for (const QString& c : columns)
                route(t, kDoubleClick, {c}, kDoubleClick + kOn + t.name + kThen + c);
        } else if ((view && ItemOf(view).isValid()) || IsCanvas(w)) {
            route(t, kDoubleClick, {}, kDoubleClick + kOn + t.name);
        }
        if (view && ItemOf(view).isValid())
            for (const char* key : {"Return", "F2"})
                route(t, QString::fromLatin1(key), {}, QString::fromLatin1(key) + kOn + t.name);
        // The keys a part lists as its own ("ownKeys"), pressed with the
        // part in focus: a table's on each column's cell of the row. (The
        // window's own are walked with the window's keys; a key a command
        // of the window's menus or tool bars takes is that command's.)
        if (w != window && w->isEnabled())
            for (const QString& key : OwnKeysOf(w)) {
                if (twins.contains(key))
                    continue;
                if (columns.isEmpty())
                    keyRoute(t, {key}, kKey + key + kOn + t.name);
                else
                    for (const QString& c : columns)
                        keyRoute(t, {key, c}, kKey + key + kOn + t.name + kThen + c);
            }
        // Every tab a bar shows.
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && bar->rect().contains(bar->tabRect(i)))
                    route(t, kTab, {bar->tabText(i)}, kTab + kOn + t.name + kThen + PlainMenuTitle(bar->tabText(i)));
        // The buttons of a window that is no dialog (a dialog's buttons are
        // walked with the dialogs), also those added to a tool bar.
        if (!isDialog && clickable(w))
            route(t, kClick, {}, kClick + kOn + t.name);
    }
    out << keys;
    return out;
}

bool ActionWalk::AtACanvasPoint(const ActionRoute& route)
{
    return route.where == ActionRoute::Where::Widget && route.target &&
           (route.gesture == kContextMenu || route.gesture == kDoubleClick) && IsCanvas(route.target);
}

QStringList ActionWalk::RunUntilTaken(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    if (!AtACanvasPoint(route) || !onOpen)
        return Run(route, onOpen);
    ActionRoute at = route;
    at.fromPoint = 0;
    for (;;) {
        bool taken = false;
        const QStringList opened = Run(at, [&](QWidget* w) {
            const bool t = onOpen(w);
            taken = taken || t;
            return t;
        });
        // What it opened was taken, or the canvas has no point left (or
        // went): as far as the search goes. A point where nothing opened
        // holds no item, or one without that command.
        if (taken || m_lastPoint < 0 || !at.target || !at.target->isVisible())
            return opened;
        at.fromPoint = m_lastPoint + 1;
    }
}

QStringList ActionWalk::RunWidget(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen)
{
    // (Noted as the run ends: a run inside it, from onOpen, notes its own.)
    int used = -1;
    const auto noteThePoint = qScopeGuard([&] { m_lastPoint = used; });
    QWidget* w = route.target;
    if (!w || !route.window || !w->isVisible())
        return {QStringLiteral("(gone before it ran)")};
    if (!w->isEnabled())
        return {QStringLiteral("(disabled)")};
    Watch watch(*this, route.window->window(), onOpen, m_depth);
    ++m_depth;
    const auto done = qScopeGuard([this] { --m_depth; });
    route.window->window()->activateWindow();
    QWidget* target = EventTarget(w);
    const QList<QPoint> points = route.fromPoint < 0 ? PointsOf(w) : SearchPointsOf(w);
    const int first = std::max(route.fromPoint, 0);
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (route.gesture == kContextMenu) {
        bool chosen = false;
        for (int i = first; i < points.size(); ++i) {
            MenuCatcher c(route.items);
            SendContextMenu(w, points.at(i));
            RunUntil([] { return !QApplication::activePopupWidget(); }, 15000);
            if (!c.shown)
                continue;
            used = i;
            chosen = c.chosen && c.handler == w;
            break;
        }
        if (!chosen)
            return {QStringLiteral("(could not be reached)")};
    } else if (route.gesture == kDoubleClick) {
        if (first >= points.size())
            return {QStringLiteral("(could not be reached)")};
        QPoint at = points.at(first);
        used = first;
        if (auto* table = qobject_cast<QTableView*>(w); table && !route.items.isEmpty()) {
            // The column's cell, scrolled into view as a user scrolls to it.
            const QModelIndex cell = CellOf(table, route.items.front());
            if (!cell.isValid())
                return {QStringLiteral("(could not be reached)")};
            table->scrollTo(cell);
            at = table->visualRect(cell).intersected(table->viewport()->rect()).center();
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        }
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    } else if (route.gesture == QLatin1String("Return") || route.gesture == QLatin1String("F2")) {
        QTest::mouseClick(target, Qt::LeftButton, {}, points.front());
        QTest::keyClick(w, route.gesture == QLatin1String("F2") ? Qt::Key_F2 : Qt::Key_Return);
    } else if (route.gesture == kTab) {
        auto* bar = qobject_cast<QTabBar*>(w);
        int tab = -1;
        for (int i = 0; bar && i < bar->count(); ++i)
            if (PlainMenuTitle(bar->tabText(i)) == PlainMenuTitle(route.items.value(0)))
                tab = i;
        if (tab < 0 || !bar->isTabEnabled(tab))
            return {tab < 0 ? QStringLiteral("(could not be reached)") : QStringLiteral("(disabled)")};
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    } else if (route.gesture == kKey.trimmed()) {
        // A key goes to the widget that has the focus in the window.
        const QKeySequence seq = QKeySequence::fromString(route.items.value(0), QKeySequence::PortableText);
        if (seq.isEmpty())
            return {QStringLiteral("(could not be reached)")};
        QWidget* focus = QApplication::focusWidget();
        if (w != route.window) {
            // A part's own key goes to the part, in focus as a click or Tab
            // puts it; a table's to the column's cell, clicked first.
            if (auto* table = qobject_cast<QTableView*>(w); table && route.items.size() > 1) {
                const QModelIndex cell = CellOf(table, route.items.at(1));
                if (!cell.isValid())
                    return {QStringLiteral("(could not be reached)")};
                table->scrollTo(cell);
                QTest::mouseClick(target, Qt::LeftButton, {},
                                  table->visualRect(cell).intersected(table->viewport()->rect()).center());
            } else if (w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::TabFocusReason);
            }
            focus = QApplication::focusWidget();
            if (!focus || (focus != w && !w->isAncestorOf(focus)))
                focus = w;
        } else if (!focus || focus->window() != w->window()) {
            focus = w;
        }
        QTest::keyClick(focus, seq[0].key(), seq[0].keyboardModifiers());
    } else if (route.gesture == kHeaderClick || route.gesture == kHeaderDoubleClick || route.gesture == kHeaderMenu) {
        auto* header = qobject_cast<QHeaderView*>(w);
        int logical = -1;
        for (const auto& [column, index] : header ? SectionsOf(header) : QList<QPair<QString, int>>{})
            if (column == route.items.value(0))
                logical = index;
        const QPoint at = logical < 0 ? QPoint(-1, -1) : SectionPoint(header, logical);
        if (!header || !header->rect().contains(at))
            return {QStringLiteral("(could not be reached)")};
        if (route.gesture == kHeaderMenu) {
            MenuCatcher c(route.items.mid(1));
            SendContextMenu(header, at);
            RunUntil([] { return !QApplication::activePopupWidget(); }, 15000);
            if (!c.shown || !c.chosen || c.handler != w)
                return {QStringLiteral("(could not be reached)")};
        } else if (route.gesture == kHeaderDoubleClick) {
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
    } else if (route.gesture == kClick && IsExtensionButton(w)) {
        // A button under the "»": the "»" clicked, then the button.
        QAbstractButton* under = nullptr;
        auto* bar = qobject_cast<QToolBar*>(w->parentWidget());
        for (QAction* a : bar->actions())
            if (auto* b = qobject_cast<QAbstractButton*>(bar->widgetForAction(a)); b && a->isVisible() && ButtonName(b) == route.items.value(0))
                under = b;
        if (!under)
            return {QStringLiteral("(could not be reached)")};
        if (!under->isEnabled())
            return {QStringLiteral("(disabled)")};
        if (!ShowUnderExtension(under, actionLimitMs))
            return {QStringLiteral("(could not be reached)")};
        QTest::mouseClick(under, Qt::LeftButton, {}, under->rect().center());
        Settle(watch, actionLimitMs);
        // The "»" closed again, as a user leaves it.
        if (w && w->isVisible() && UnderExtension(w).isEmpty())
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return watch.opened;
    } else if (route.gesture == kClick) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    } else {
        return {QStringLiteral("(could not be reached)")};
    }
    Settle(watch, actionLimitMs);
    // An item left in editing (F2, a double click) is left as a user leaves
    // it, with Escape.
    if (QWidget* editor = QApplication::focusWidget(); view && editor && editor != view && view->isAncestorOf(editor))
        QTest::keyClick(editor, Qt::Key_Escape);
    return watch.opened;
}

namespace {

// A widget route found by its path, without trying it.
ActionRoute FindWidgetRoute(QWidget* window, const QString& path)
{
    ActionRoute r;
    if (path.startsWith(kKey) && path.indexOf(kOn) > 0) {
        // A part's key: "key <key> on <part>[ > <column>]".
        const qsizetype on = path.indexOf(kOn);
        const QString key = path.mid(kKey.size(), on - kKey.size());
        const QString rest = path.mid(on + kOn.size());
        const QList<NamedTarget> targets = TargetsOf(window);
        const NamedTarget* best = LongestTargetStarting(targets, rest);
        if (!best)
            return r;
        r.where = ActionRoute::Where::Widget;
        r.window = window;
        r.target = best->widget;
        r.gesture = kKey.trimmed();
        r.items = {key};
        if (rest.size() > best->name.size())
            r.items << rest.mid(best->name.size() + kThen.size());
        r.path = path;
        return r;
    }
    if (path.startsWith(kKey)) {
        r.where = ActionRoute::Where::Widget;
        r.window = window;
        r.target = window;
        r.gesture = kKey.trimmed();
        r.items = {path.mid(kKey.size())};
        r.path = path;
        return r;
    }
    for (const QString& gesture : {kHeaderClick, kHeaderDoubleClick, kHeaderMenu, kContextMenu, kDoubleClick,
                                   QStringLiteral("Return"), QStringLiteral("F2"), kTab, kClick}) {
        if (!path.startsWith(gesture + kOn))
            continue;
        const QString rest = path.mid(gesture.size() + kOn.size());
        const QList<NamedTarget> targets = TargetsOf(window);
        const NamedTarget* best = LongestTargetStarting(targets, rest);
        if (!best)
            return r;
        r.where = ActionRoute::Where::Widget;
        r.window = window;
        r.target = best->widget;
        r.gesture = gesture;
        r.path = path;
        if (rest.size() > best->name.size())
            r.items = rest.mid(best->name.size() + kThen.size()).split(kThen);
        return r;
    }
    return r;
}

bool IsWidgetPath(const QString& path)
{
    if (path.startsWith(kKey))
        return true;
    for (const QString& gesture : {kHeaderClick, kHeaderDoubleClick, kHeaderMenu, kContextMenu, kDoubleClick,
                                   QStringLiteral("Return"), QStringLiteral("F2"), kTab, kClick})
        if (path.startsWith(gesture + kOn))
            return true;
    return false;
}

} // namespace

ShownClasses::ShownClasses()
{
    // The windows on the screen already were shown by the program's start.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            classes << ClassOf(w);
    qApp->installEventFilter(this);
}

ShownClasses::~ShownClasses()
{
    qApp->removeEventFilter(this);
}


bool ShownClasses::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Show) {
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMenu*>(w) &&
                                                 w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            classes << ClassOf(w);
    }
    return false;
}

namespace {

// A command as another instance of its window part holds it: its name, its
// text and the title of the menu it is in.
QString TwinKey(const QAction* a)
{
    const auto* menu = qobject_cast<const QMenu*>(a->parent());
    return a->objectName() + QLatin1Char('|') + PlainActionText(a) + QLatin1Char('|') +
           (menu ? PlainMenuTitle(menu->title()) : QString());
}

} // namespace

const QStringList& RouteKinds()
{
    static const QStringList kinds = {
        QStringLiteral("menu"),         QStringLiteral("tool bar button"), QStringLiteral("popup"),
        QStringLiteral("context menu"), QStringLiteral("double click"),    QStringLiteral("key"),
        QStringLiteral("click"),        QStringLiteral("Return/F2"),       QStringLiteral("tab"),
        QStringLiteral("wizard page"),  QStringLiteral("dialog button"),   QStringLiteral("work window step"),
        QStringLiteral("column header"), QStringLiteral("tab close button"),
    };
    return kinds;
}

QString RouteKind(const WalkedAction& e)
{
    const QString& p = e.path;
    static const QRegularExpression wizardPage(QStringLiteral(" page \\d+ of \\d+( >|$)"));
    const auto starts = [&p](const char* s) { return p.startsWith(QLatin1String(s)); };
    if (starts("(as it opens)") || starts("filled in") || e.window.contains(wizardPage))
        return QStringLiteral("wizard page");
    if (starts("tool bar "))
        return QStringLiteral("tool bar button");
    if (starts("popup "))
        return QStringLiteral("popup");
    if (starts("context menu "))
        return QStringLiteral("context menu");
    if (starts("double click "))
        return QStringLiteral("double click");
    if (starts("key "))
        return QStringLiteral("key");
    if (starts("click "))
        return QStringLiteral("click");
    if (starts("Return ") || starts("F2 "))
        return QStringLiteral("Return/F2");
    if (starts("column header "))
        return QStringLiteral("column header");
    if (starts("tab close "))
        return QStringLiteral("tab close button");
    if (starts("tab ") || starts("page "))
        return QStringLiteral("tab");
    if (starts("press ") || starts("panel "))
        return QStringLiteral("work window step");
    if (IsButtonPath(p))
        return QStringLiteral("dialog button");
    if (p.contains(QLatin1String(" > ")))
        return QStringLiteral("menu");
    return QString();
}

RouteCounts CountRoutes(const std::vector<WalkedAction>& entries)
{
    RouteCounts c;
    QSet<QString> windows;
    for (const WalkedAction& e : entries) {
        ++c.byKind[RouteKind(e)];
        if (e.route.fromPoint >= 0 || ActionWalk::AtACanvasPoint(e.route))
            ++c.canvasPoint;
        const QStringList levels = e.window.split(QStringLiteral(" // "));
        if (std::any_of(levels.begin(), levels.end(), [](const QString& l) { return l.startsWith(QLatin1String("window ")); })) {
            ++c.inNonModal;
            windows << e.window;
        }
        if (levels.size() > 1 && levels.back().startsWith(QLatin1String("dialog ")) &&
            std::any_of(e.opened.begin(), e.opened.end(), [](const QString& o) { return o.startsWith(QLatin1String("dialog ")); }))
            ++c.dialogFromDialog;
        if (!e.changed.isEmpty())
            ++c.changing;
        if (e.path.contains(kOn + kExtension + kThen))
            ++c.underExtension;
        if (std::any_of(e.changed.begin(), e.changed.end(), [](const QString& x) { return x.startsWith(QLatin1String("from ")); }))
            ++c.fromAnotherState;
    }
    c.nonModalWindows = int(windows.size());
    return c;
}

Completeness CheckCompleteness(const std::vector<WalkedAction>& entries, const QSet<QString>& shown,
                               const QStringList& declared, const QList<QWidget*>& windows,
                               const QMap<QString, QString>& exceptions, const QMap<QString, QSet<QString>>& workSteps,
                               const QStringList& everyKind)
{
    Completeness out;
    QSet<QString> used;
    // The dialog and window classes.
    int opened = 0;
    for (const QString& cls : declared) {
        if (shown.contains(cls)) {
            ++opened;
            continue;
        }
        if (exceptions.contains(cls)) {
            used << cls;
            continue;
        }
        out.faults << QStringLiteral("no route opens the class ") + cls;
    }
    // The actions: those a route runs, and those a context menu's item names.
    // A command met again in another instance of its window part (a second
    // data editor's) is the one walked: the same object name and text.
    QSet<const QAction*> walked;
    QSet<QString> itemTexts, twins;
    QSet<const QMenu*> walkedMenus;
    QSet<QString> walkedMenuKeys;
    for (const WalkedAction& e : entries) {
        for (const QPointer<QAction>& a : e.route.chain)
            if (a) {
                walked << a.data();
                twins << TwinKey(a);
                if (a->menu())
                    walkedMenus << a->menu();
            }
        // (The commands of a window started anew since are those kept.)
        for (const QString& c : e.commands)
            if (c.startsWith(QLatin1String("menu ")))
                walkedMenuKeys << c;
            else
                twins << c;
        if (e.route.where == ActionRoute::Where::Widget && !e.route.items.isEmpty())
            itemTexts << e.route.items.back();
    }
    int held = 0, inRoutes = 0;
    QSet<QString> named;
    for (QWidget* window : windows) {
        if (!window)
            continue;
        QSet<const QAction*> barToggles;
        for (QToolBar* t : window->findChildren<QToolBar*>())
            barToggles << t->toggleViewAction();
        for (QAction* a : window->findChildren<QAction*>()) {
            // Separators, submenu titles (their items are the commands),
            // Qt's own (a field's clear button, a tool bar's toggle) and
            // widgets put in a menu or a bar are no commands of their own.
            if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a) || barToggles.contains(a) ||
                a->objectName().startsWith(QLatin1String("qt_")) || a->objectName().startsWith(QLatin1String("_q_")) ||
                PlainActionText(a).isEmpty())
                continue;
            const QString name = ClassOf(window) + QStringLiteral(" | ") + PlainActionText(a);
            ++held;
            // (An item without a name in a menu walked is one of the list
            // the menu fills as it shows: the open windows, the last files.)
            const auto* inMenu = qobject_cast<const QMenu*>(a->parent());
            if (walked.contains(a) || itemTexts.contains(PlainActionText(a)) ||
                twins.contains(TwinKey(a)) ||
                (a->objectName().isEmpty() && inMenu &&
                 (walkedMenus.contains(inMenu) || walkedMenuKeys.contains(QStringLiteral("menu ") + TwinKey(inMenu->menuAction()))))) {
                ++inRoutes;
                continue;
            }
            if (exceptions.contains(name)) {
                used << name;
                continue;
            }
            if (!named.contains(name))
                out.faults << QStringLiteral("no route runs the") + (a->isVisible() ? QString() : QStringLiteral(" hidden")) +
                                  QStringLiteral(" action ") + name +
                                  (a->objectName().isEmpty() ? QString() : QStringLiteral(" (") + a->objectName() + QLatin1Char(')'));
            named << name;
        }
    }

    // The pages of the wizards: each reached by a route, else a fault
    // naming it ("<wizard> page <i> of <n>"), unless an exception gives its
    // reason.
    static const QRegularExpression pageOf(QStringLiteral("^(dialog .*) page (\\d+) of (\\d+)$"));
    QMap<QString, int> pageCounts;
    QMap<QString, QSet<int>> pagesReached;
    for (const WalkedAction& e : entries)
        for (const QString& o : e.opened)
            if (const QRegularExpressionMatch m = pageOf.match(o); m.hasMatch()) {
                pageCounts[m.captured(1)] = m.captured(3).toInt();
                pagesReached[m.captured(1)] << m.captured(2).toInt();
            }
    for (const WalkedAction& e : entries)
        if (e.path == QLatin1String("(as it opens)") && e.opened == QStringList{QStringLiteral("(could not be reached)")})
            out.faults << QStringLiteral("the pages of the wizard ") + e.window.section(QStringLiteral(" // "), -1) +
                              QStringLiteral(" were not walked: the wizard could not be reached again by ") + e.window;
    int pagesHeld = 0;
    QStringList pageLines;
    for (auto it = pageCounts.begin(); it != pageCounts.end(); ++it)
        for (int p = 1; p <= it.value(); ++p) {
            ++pagesHeld;
            const QString page = it.key() + QStringLiteral(" page %1 of %2").arg(p).arg(it.value());
            if (pagesReached[it.key()].contains(p)) {
                pageLines << QStringLiteral("  wizard page reached: ") + page + QLatin1Char('\n');
            } else if (exceptions.contains(page)) {
                used << page;
            } else {
                out.faults << QStringLiteral("no route reaches the wizard's ") + page;
            }
        }
    int pagesIn = 0;
    for (const QSet<int>& p : pagesReached)
        pagesIn += int(p.size());

    // The steps of the windows to work in: each the last click of a route
    // in its window (a point's prompt answered with OK or not).
    int stepsHeld = 0, stepsIn = 0;
    for (auto it = workSteps.begin(); it != workSteps.end(); ++it) {
        QSet<QString> clicked;
        for (const WalkedAction& e : entries)
            if (e.window == it.key() && IsButtonPath(e.path)) {
                QString last = StepNames(e.path).value(StepNames(e.path).size() - 1);
                clicked << StepOfAnswered(last);
            }
        QStringList steps(it.value().begin(), it.value().end());
        steps.sort();
        for (const QString& step : steps) {
            ++stepsHeld;
            const QString name = it.key() + QStringLiteral(" | ") + step;
            if (clicked.contains(step))
                ++stepsIn;
            else if (exceptions.contains(name))
                used << name;
            else
                out.faults << QStringLiteral("no route clicks ") + name;
        }
    }

    // The routes by kind, and the kinds of the first-reached list no route
    // has: a fault unless an exception ("route kind <kind>") gives the
    // reason.
    const RouteCounts kinds = CountRoutes(entries);
    for (const QString& kind : everyKind) {
        if (kinds.byKind.value(kind) > 0)
            continue;
        const QString name = QStringLiteral("route kind ") + kind;
        if (exceptions.contains(name))
            used << name;
        else
            out.faults << QStringLiteral("no route of the kind \"") + kind + QStringLiteral("\"");
    }

    out.counts = QStringLiteral("routes %1; dialog and window classes opened %2 of %3 declared; actions in routes %4 of "
                                "%5 held; wizard pages reached %7 of %8; steps of windows to work in clicked %9 of "
                                "%10; exceptions %6\n")
                     .arg(entries.size())
                     .arg(opened)
                     .arg(declared.size())
                     .arg(inRoutes)
                     .arg(held)
                     .arg(exceptions.size())
                     .arg(pagesIn)
                     .arg(pagesHeld)
                     .arg(stepsIn)
                     .arg(stepsHeld);
    out.counts += QStringLiteral("  routes by kind:");
    for (const QString& kind : RouteKinds())
        out.counts += QStringLiteral(" %1 %2;").arg(kind).arg(kinds.byKind.value(kind));
    out.counts += QStringLiteral(" other %1\n").arg(kinds.byKind.value(QString()));
    out.counts += QStringLiteral("  routes across kinds: at a canvas point %1; in a non-modal window %2 (windows %3); "
                                 "opening a dialog from a dialog %4; noting a change of state %5; under a tool bar's "
                                 "\u00bb %6; starting from another state than their window's walk %7\n")
                      .arg(kinds.canvasPoint)
                      .arg(kinds.inNonModal)
                      .arg(kinds.nonModalWindows)
                      .arg(kinds.dialogFromDialog)
                      .arg(kinds.changing)
                      .arg(kinds.underExtension)
                      .arg(kinds.fromAnotherState);
    for (const QString& l : pageLines)
        out.counts += l;
    for (auto it = exceptions.begin(); it != exceptions.end(); ++it)
        out.counts += QStringLiteral("  exception ") + it.key() + QStringLiteral(": ") + it.value() +
                      (used.contains(it.key()) ? QString() : QStringLiteral(" (reached this time)")) + QLatin1Char('\n');
    return out;
}

ActionRoute ActionWalk::Find(QWidget* window, const QString& path, const std::function<QString(QString)>& normalise)
{
    if (IsButtonPath(path)) {
        ActionRoute r;
        r.where = ActionRoute::Where::Buttons;
        r.window = window;
        r.path = path;
        r.buttons = StepNames(path);
        return r;
    }
    if (IsWidgetPath(path))
        if (ActionRoute r = FindWidgetRoute(window, path); r.Found())
            return r;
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
    if (walkWidgets)
        for (const ActionRoute& r : CollectWidgetRoutes(window, takesWidget))
            if (!takesRoute || takesRoute(r))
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
            entry.route = Find(w, path, normalise);
            for (const QPointer<QAction>& a : entry.route.chain)
                if (a)
                    entry.commands << (a->menu() ? QStringLiteral("menu ") : QString()) + TwinKey(a);
        } else {
            QStringList from;
            if (m_depth == 0)
                w = FromTheStart(w, name, from);
            if (!w)
                break;
            entry.route = Find(w, path, normalise);
            for (const QPointer<QAction>& a : entry.route.chain)
                if (a)
                    entry.commands << (a->menu() ? QStringLiteral("menu ") : QString()) + TwinKey(a);
            walkPrefix = name + QStringLiteral(" // ") + path;
            const WindowState before = StateOf(w);
            entry.opened = !entry.route.Found() ? QStringList{QStringLiteral("(gone before it ran)")}
                                                       : Run(entry.route);
            RunQueued();
            if (w && w->isVisible())
                entry.changed = StateChanges(before, StateOf(w));
            entry.changed = from + entry.changed;
            walkPrefix.clear();
        }
        for (QString& o : entry.opened)
            o = normalise(o);
        for (QString& c : entry.changed)
            c = normalise(c);
        entries.push_back(entry);
    }
    if (walkKeys && w && !w->isModal())
        WalkKeys(w, name);
}

QWidget* ActionWalk::FromTheStart(QWidget* window, const QString& name, QStringList& from)
{
    RunQueued();
    if (!window)
        return nullptr;
    const auto start = startStates.constFind(name);
    if (start == startStates.constEnd()) {
        startStates.insert(name, StateOf(window));
        return window;
    }
    WindowState now = StateOf(window);
    if (now == start.value())
        return window;
    if (startOver) {
        window = startOver(name);
        RunQueued();
        if (!window)
            return nullptr;
        now = StateOf(window);
    }
    for (const QString& c : StateChanges(start.value(), now))
        from << QStringLiteral("from ") + c;
    return window;
}

QList<QKeySequence> ActionWalk::KeysWithoutATwin(QWidget* window)
{
    // The keys a user tries: the function keys, Delete, Insert, Escape and
    // Ctrl with a letter; and the keys the window's shortcuts take.
    QList<QKeySequence> keys;
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
        keys << QKeySequence(Qt::Key(f));
    keys << QKeySequence(Qt::Key_Delete) << QKeySequence(Qt::Key_Insert) << QKeySequence(Qt::Key_Escape);
    for (int c = Qt::Key_A; c <= Qt::Key_Z; ++c)
        keys << QKeySequence(Qt::CTRL | Qt::Key(c));
    for (QShortcut* s : window->findChildren<QShortcut*>())
        if (s->isEnabled())
            for (const QKeySequence& k : s->keys())
                if (k.count() == 1 && !keys.contains(k))
                    keys << k;
    // And the keys the window lists as its own ("ownKeys"); those of its
    // parts are routes of the parts (CollectWidgetRoutes), pressed with the
    // part in focus.
    for (const QString& text : OwnKeysOf(window))
        if (const QKeySequence k = QKeySequence::fromString(text, QKeySequence::PortableText); !keys.contains(k))
            keys << k;
    // A key a command of the window's menus or tool bars takes is that
    // command's, walked with it.
    const QSet<QString> twins = TwinKeys(window);
    QList<QKeySequence> out;
    for (const QKeySequence& k : keys)
        if (!twins.contains(k.toString(QKeySequence::PortableText)))
            out << k;
    return out;
}

void ActionWalk::WalkKeys(QWidget* window, const QString& name)
{
    QPointer<QWidget> w(window);
    for (const QKeySequence& k : KeysWithoutATwin(window)) {
        if (beforeEach && m_depth == 0 && !beforeEach())
            break;
        if (!w || (m_depth > 0 && !w->isVisible()))
            break;
        QStringList from;
        if (m_depth == 0)
            w = FromTheStart(w, name, from);
        if (!w)
            break;
        WalkedAction entry;
        entry.window = name;
        entry.path = kKey + k.toString(QKeySequence::PortableText);
        entry.route = FindWidgetRoute(w, entry.path);
        walkPrefix = name + QStringLiteral(" // ") + entry.path;
        const WindowState before = StateOf(w);
        entry.opened = Run(entry.route);
        RunQueued();
        if (w && w->isVisible())
            entry.changed = StateChanges(before, StateOf(w));
        walkPrefix.clear();
        // A key that opens nothing and changes nothing the window shows is
        // no route of its own (the window's fields and views take keys for
        // their editing).
        const bool something = std::any_of(entry.opened.begin(), entry.opened.end(), [](const QString& o) {
            return !o.startsWith(QLatin1Char('(')) && o != QLatin1String("closes the window");
        });
        if (!something && entry.changed.isEmpty())
            continue;
        entry.changed = from + entry.changed;
        for (QString& o : entry.opened)
            o = normalise(o);
        for (QString& c : entry.changed)
            c = normalise(c);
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
    // gave it. One that a gesture at a point of a canvas opens is known by
    // its title too: the item there may be another than the walk's (its
    // setup another dialog of the same kind), and the canvas's other points
    // are tried for the walk's.
    const auto kind = [](const QString& d) { return d.section(QStringLiteral(" \""), 0, 0); };
    const bool exact = AtACanvasPoint(r);
    RunUntilTaken(r, [&](QWidget* opened) {
        const QString d = normalise(Opened(opened));
        if (reached || (exact ? d != dialog : kind(d) != kind(dialog)))
            return false;
        reached = true;
        ok = Reach(opened, levels, act);
        Leave(opened);
        return true;
    });
    return ok;
}

namespace {

// A box of a dialog ticked (or a radio button chosen) as a step of the walk:
// what could be clicked before, so that what the tick brings into view or
// enables is clicked after it, and the way back, so that the dialog is as
// it was for the steps that follow.
struct Tick {
    QPointer<QAbstractButton> box;
    QPointer<QAbstractButton> chosen; // the radio button of its group chosen before
    QSet<QWidget*> enabled;

    static Tick Of(QWidget* dialog, const QString& step)
    {
        Tick t;
        if (!dialog || !(step.startsWith(kTick) || step.startsWith(kChoose)))
            return t;
        for (const DialogStep& s : DialogSteps(dialog))
            if (s.kind == DialogStep::Kind::Tick && s.name == step)
                t.box = qobject_cast<QAbstractButton*>(s.widget.data());
        if (!t.box)
            return t;
        if (auto* radio = qobject_cast<QRadioButton*>(t.box.data())) {
            QList<QAbstractButton*> group = radio->group() ? radio->group()->buttons() : QList<QAbstractButton*>{};
            if (group.isEmpty() && radio->autoExclusive() && radio->parentWidget())
                for (QRadioButton* r : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                    if (r->autoExclusive())
                        group << r;
            for (QAbstractButton* b : group)
                if (b != radio && b->isChecked())
                    t.chosen = b;
        }
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled())
                t.enabled << w;
        return t;
    }
    bool Is() const { return !box.isNull(); }
    // The steps the tick brought into view or enabled.
    QStringList Brought(QWidget* dialog) const
    {
        QStringList out;
        for (const DialogStep& s : DialogSteps(dialog))
            if (s.widget && s.widget->isEnabled() && !enabled.contains(s.widget.data()))
                out << s.name;
        return out;
    }
    // The box clicked again, or the radio button chosen before chosen
    // again; what that opens is left.
    void Undo(ActionWalk& walk) const
    {
        QAbstractButton* b = qobject_cast<QCheckBox*>(box.data()) ? box.data() : chosen.data();
        if (!b || !box || !box->isChecked() || !b->isVisible() || !b->isEnabled() || (b != box && b->isChecked()))
            return;
        Watch watch(walk, nullptr, {}, walk.maxDepth);
        ClickStep(DialogStep{DialogStep::Kind::Tick, b, -1, {}, QString()});
        // (The tick was given its time to open what it opens; the way back
        // is not waited for beyond what it opens at once.)
        RunUntil([&] { return watch.settled(); }, walk.actionLimitMs);
        if (!watch.settled())
            watch.forceClose();
        watch.closeNewWindows();
    }
};

} // namespace

void ActionWalk::WalkDialogButtons(const std::function<QWidget*(const QString& top)>& bring)
{
    // A dialog a click opens (a chooser, a library window, a row's setup)
    // is recorded under that click: "<dialog's window> // <path> //
    // <dialog>" and the path of the clicks, by which it is opened again.
    // What opens while the walk only reaches a dialog (its command, the
    // clicks before the one tried) was recorded when those ran.
    const std::function<void(QWidget*)> recorder = std::exchange(onDialog, {});
    const auto restore = qScopeGuard([&] { onDialog = recorder; });
    QString clickRoute;
    if (recorder)
        onDialog = [&](QWidget* d) {
            if (clickRoute.isEmpty())
                return;
            const QString outer = std::exchange(walkPrefix, clickRoute);
            recorder(d);
            walkPrefix = outer;
        };
    const QString level = QStringLiteral(" // ");
    struct ToWalk {
        QString window, path, dialog;
    };
    QList<ToWalk> todo;
    QSet<QString> seen;
    // A dialog an action or a button opened first; one met again from
    // another menu or a tool bar (the same last step) is walked once.
    const auto consider = [&](const QString& window, const QString& path, const QStringList& opened) {
        // (A file dialog answered with a sample and a prompt answered with
        // its OK are passed over: what came after them is the dialog.)
        QString first;
        for (qsizetype i = 0; i < opened.size(); ++i) {
            const QString& o = opened.at(i);
            if (o.startsWith(QLatin1String("message ")))
                continue;
            if (i + 1 < opened.size() && (opened.at(i + 1) == kSampleChosen || opened.at(i + 1).startsWith(kAnsweredWith))) {
                ++i;
                continue;
            }
            first = o;
            break;
        }
        if (!first.startsWith(QLatin1String("dialog ")))
            return;
        // A wizard's later page is gone through from the steps that fill in
        // each page before its Next (WalkWizardPages).
        static const QRegularExpression page(QStringLiteral(" page \\d+ of \\d+$"));
        if (page.match(first).hasMatch())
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
        const bool work = workWindow && workWindow(d.dialog);
        // (The steps a window to work in offers, as they come into view.)
        const auto offered = [&](QWidget* dialog) {
            if (work && dialog)
                for (const DialogStep& s : DialogSteps(dialog))
                    workSteps[name] << s.name;
        };
        for (int round = 0; round < 200 && (first || !pending.isEmpty()); ++round) {
            bool progressed = false;
            QWidget* w = bring ? bring(top) : nullptr;
            // (Each round from the state the window's walk started from.)
            QStringList from;
            w = FromTheStart(w, top, from);
            const bool reached = w && Reach(w, levels, [&](QWidget* opened) {
                QPointer<QWidget> dialog(opened);
                if (first) {
                    first = false;
                    offered(dialog);
                    const QString shown = ButtonsShown(dialog);
                    states << shown;
                    for (const DialogStep& s : DialogSteps(dialog))
                        pending << Pending{{s.name}, shown};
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
                // (A point given moves the window to work in on to its next
                // step: what follows starts from the dialog opened again.)
                bool moved = false;
                while (!moved && !pending.isEmpty() && dialog && dialog->isVisible() &&
                       pending.front().chain.mid(0, pending.front().chain.size() - 1) == prefix &&
                       ButtonsShown(dialog) == pending.front().shownBefore) {
                    const Pending p = pending.takeFirst();
                    progressed = true;
                    ActionRoute r;
                    r.where = ActionRoute::Where::Buttons;
                    r.window = dialog;
                    r.buttons = {p.chain.back()};
                    r.path = ButtonPath(p.chain);
                    QSet<QWidget*> before;
                    for (const DialogStep& s : DialogSteps(dialog))
                        before << s.widget.data();
                    const Tick tick = Tick::Of(dialog, p.chain.back());
                    const QString reason = notRun ? notRun(name, r.path) : QString();
                    // A panel that takes a point, by the name of its step.
                    bool point = false;
                    for (const DialogStep& s : DialogSteps(dialog))
                        if (s.kind == DialogStep::Kind::Panel && s.widget &&
                            s.name == StepOfAnswered(p.chain.back()))
                            point = TakesAPoint(s.widget);
                    clickRoute = name + level + r.path;
                    m_pointsBefore = int(std::count_if(prefix.begin(), prefix.end(),
                                                       [](const QString& n) { return n.startsWith(kPanel); }));
                    QStringList changed;
                    QStringList opened = reason.isEmpty() ? RunButtonsNoting(r, changed) : QStringList{reason};
                    m_pointsBefore = 0;
                    clickRoute.clear();
                    if (point && std::any_of(opened.begin(), opened.end(),
                                             [](const QString& o) { return o.startsWith(QLatin1String("dialog ")); })) {
                        // The point's prompt answered with its OK; each
                        // answer of a choice that came after the answers
                        // (the same click, the choice answered too); and
                        // the next point after that, to what comes once the
                        // points are given. In a window to work in, the
                        // points go on to `maxPointClicks`.
                        const QStringList answers = AnswersOf(p.chain.back());
                        moved = !answers.isEmpty();
                        if (answers.isEmpty())
                            pending << Pending{prefix + QStringList{p.chain.back() + kWithOk},
                                               dialog && dialog->isVisible() ? ButtonsShown(dialog) : p.shownBefore};
                        if (!answers.isEmpty() && answers.size() < kMostAnswers)
                            for (const QString& choice : std::as_const(m_leftChoices))
                                pending << Pending{prefix + QStringList{p.chain.back() + kThenAnswer + choice}, p.shownBefore};
                        if (!answers.isEmpty() && dialog && dialog->isVisible() &&
                            p.chain.size() < (work ? maxPointClicks : maxButtonClicks))
                            pending << Pending{p.chain + QStringList{StepOfAnswered(p.chain.back())}, ButtonsShown(dialog)};
                    }
                    if (tick.Is() && dialog && dialog->isVisible()) {
                        // What the tick brought is clicked after it, the
                        // dialog ticked again; here the tick is undone.
                        const QString shown = ButtonsShown(dialog);
                        if (p.chain.size() < maxButtonClicks && !states.contains(shown)) {
                            states << shown;
                            for (const QString& step : tick.Brought(dialog))
                                pending << Pending{p.chain + QStringList{step}, shown};
                        }
                        tick.Undo(*this);
                    }
                    for (QString& o : opened)
                        o = normalise(o);
                    const QString all = opened.join(QLatin1Char(' '));
                    // (A print dialog names a file too: its "Print to File".)
                    if (work || all.contains(QLatin1String("file dialog")) || all.contains(QLatin1String("folder dialog")) ||
                        all.contains(QLatin1String("print dialog"))) {
                        WalkedAction entry;
                        entry.window = name;
                        entry.path = r.path;
                        entry.opened = opened;
                        entry.changed = changed;
                        entries.push_back(entry);
                    }
                    consider(name, r.path, opened);
                    if (dialog && dialog->isVisible() && p.chain.size() < maxButtonClicks && !tick.Is()) {
                        const QString shown = ButtonsShown(dialog);
                        if (shown != p.shownBefore && !states.contains(shown)) {
                            states << shown;
                            offered(dialog);
                            // After a button, its buttons again (a wizard's
                            // Next) and what came into view; after a page's
                            // tab, what the page shows.
                            const bool page = p.chain.back().startsWith(kPage);
                            for (const DialogStep& s : DialogSteps(dialog))
                                if (!before.contains(s.widget.data()) ||
                                    (!page && (s.kind == DialogStep::Kind::Button || s.kind == DialogStep::Kind::Panel)))
                                    pending << Pending{p.chain + QStringList{s.name}, shown};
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

void ActionWalk::WalkViewPopups(QWidget* dialog, const QString& name)
{
    const auto takes = std::exchange(takesWidget, [](const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w) != nullptr; });
    const auto routes = std::exchange(takesRoute, [](const ActionRoute& r) { return r.gesture == kContextMenu; });
    const bool keys = std::exchange(walkKeys, false);
    const auto restore = qScopeGuard([&] {
        takesWidget = takes;
        takesRoute = routes;
        walkKeys = keys;
    });
    WalkWindow(dialog, name);
}

namespace {

// The "..." button that stands beside a text field on its row: the field
// names a file.
QAbstractButton* BrowseButtonBeside(const QLineEdit* edit)
{
    QWidget* parent = edit->parentWidget();
    if (!parent)
        return nullptr;
    const QRect r = edit->geometry();
    for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisible() && b->text().trimmed() == QLatin1String("...") && b->geometry().left() >= r.right() &&
            b->geometry().top() <= r.bottom() && b->geometry().bottom() >= r.top())
            return b;
    return nullptr;
}

// The name of the first file of `stem` and `extension` in folder not there.
QString NewFileName(const QString& folder, const QString& stem, const QString& extension)
{
    QDir().mkpath(folder);
    const QString dot = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int n = 1;; ++n) {
        const QString name = folder + QLatin1Char('/') + stem + (n > 1 ? QString::number(n) : QString()) + dot;
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace

namespace {

// Ticks the unticked items of the view's first column, as a user does: a
// click on the item's row (on its second column, where the row has one,
// away from the box), Home to the first column, and Space.
void TickEveryItem(QAbstractItemView* v)
{
    QAbstractItemModel* m = v->model();
    if (!m)
        return;
    const int columns = m->columnCount(v->rootIndex());
    for (int r = 0; r < m->rowCount(v->rootIndex()) && r < 64; ++r) {
        const QModelIndex item = m->index(r, 0, v->rootIndex());
        if (!(m->flags(item) & Qt::ItemIsUserCheckable) || !(m->flags(item) & Qt::ItemIsEnabled) ||
            item.data(Qt::CheckStateRole).toInt() != Qt::Unchecked)
            continue;
        const QModelIndex at = columns > 1 ? item.siblingAtColumn(1) : item;
        v->scrollTo(at);
        const QRect rect = v->visualRect(at);
        if (!rect.intersects(v->viewport()->rect()))
            continue;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.intersected(v->viewport()->rect()).center());
        if (columns > 1)
            QTest::keyClick(v, Qt::Key_Home);
        if (v->currentIndex() == item)
            QTest::keyClick(v, Qt::Key_Space);
    }
}

} // namespace

void ActionWalk::FillInPage(QWidget* dialog)
{
    QStackedWidget* pages = WizardPages(dialog);
    QWidget* page = pages ? pages->currentWidget() : dialog;
    if (!page)
        return;
    QList<QPointer<QWidget>> fields;
    for (QWidget* w : page->findChildren<QWidget*>())
        fields << w;
    for (const QPointer<QWidget>& w : fields) {
        if (!w || !w->isVisible() || !w->isEnabled() || w->window() != dialog)
            continue;
        auto* spin = qobject_cast<QAbstractSpinBox*>(w.data());
        auto* edit = qobject_cast<QLineEdit*>(w.data());
        if (edit && (edit->isReadOnly() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) ||
                     qobject_cast<QComboBox*>(edit->parentWidget())))
            continue;
        if ((!spin && !edit) || (spin && (spin->isReadOnly() || !spin->text().trimmed().isEmpty())) ||
            (edit && !edit->text().trimmed().isEmpty()))
            continue;
        QString text;
        if (spin || TakesTypedNumbers(edit)) {
            text = QStringLiteral("1");
        } else if (QAbstractButton* browse = BrowseButtonBeside(edit)) {
            // The kind of file the field names, from the file dialog its
            // button opens (left with Cancel).
            FileDialogKind kind = FileDialogKind::None;
            QString extension;
            {
                Watch asked(*this, nullptr, [&](QWidget* opened) {
                    auto* fd = qobject_cast<QFileDialog*>(opened);
                    if (!fd || kind != FileDialogKind::None)
                        return false;
                    kind = KindOfFileDialog(fd);
                    extension = FileDialogExtension(fd);
                    Leave(fd);
                    return true;
                }, m_depth);
                ++m_depth;
                const auto done = qScopeGuard([this] { --m_depth; });
                QTest::mouseClick(browse, Qt::LeftButton, {}, browse->rect().center());
                Settle(asked, actionLimitMs);
            }
            if (kind == FileDialogKind::Read)
                text = samples.value(extension);
            else if (kind == FileDialogKind::Write && !newFiles.isEmpty()) {
                text = NewFileName(newFiles, QStringLiteral("walk"), extension);
                m_typedNewFile = true;
            }
        } else {
            text = QStringLiteral("Walk");
        }
        if (text.isEmpty() || !w || !w->isVisible())
            continue;
        QWidget* target = spin ? static_cast<QWidget*>(spin) : edit;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QTest::keyClicks(target, text);
    }
    // A list of items to tick (the curves to take): every item ticked.
    for (QAbstractItemView* v : page->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->isEnabled() && v->window() == dialog)
            TickEveryItem(v);
}

void ActionWalk::WalkWizardPages(const std::function<QWidget*(const QString& top)>& bring)
{
    const QString level = QStringLiteral(" // ");
    QSet<QString> walked;
    const std::vector<WalkedAction> before = entries;
    for (const WalkedAction& e : before) {
        // A wizard a command opened first, walked once by the first route
        // that opened it.
        QString first;
        for (const QString& o : e.opened)
            if (!o.startsWith(QLatin1String("message "))) {
                first = o;
                break;
            }
        if (!wizards.contains(first) || walked.contains(first) || e.window.count(level) / 2 + 1 > maxDepth)
            continue;
        walked << first;
        const QString name = e.window + level + e.path + level + first;
        QStringList levels = e.window.split(level);
        const QString top = levels.takeFirst();
        levels << e.path << first;
        QWidget* w = bring ? bring(top) : nullptr;
        QStringList from;
        w = FromTheStart(w, top, from);
        const bool reached = w && Reach(w, levels, [&](QWidget* wizard) { WalkPagesOf(wizard, name); });
        if (!reached) {
            WalkedAction entry;
            entry.window = name;
            entry.path = QStringLiteral("(as it opens)");
            entry.opened << QStringLiteral("(could not be reached)");
            entries.push_back(entry);
        }
    }
}

void ActionWalk::WalkPagesOf(QWidget* wizard, const QString& name)
{
    const QString level = QStringLiteral(" // ");
    QPointer<QWidget> d(wizard);
    QStringList steps;
    QSet<int> met;
    QStringList opened{normalise(Describe(wizard))};
    QStringList changed;
    m_typedNewFile = false;
    for (int i = 0; i < 16 && d && d->isVisible(); ++i) {
        QStackedWidget* pages = WizardPages(d);
        if (!pages || met.contains(pages->currentIndex()))
            break;
        met << pages->currentIndex();
        WalkedAction page;
        page.window = name;
        page.path = steps.isEmpty() ? QStringLiteral("(as it opens)") : ButtonPath(steps);
        page.opened = opened;
        page.changed = changed;
        const QString described = normalise(Describe(d));
        if (steps.isEmpty())
            page.opened.back() += QStringLiteral(" page 1 of %1").arg(pages->count());
        const bool last = pages->currentIndex() + 1 == pages->count();
        // Finish is pressed where what the wizard makes is the walk's own:
        // a page was given a new file to write. One that works on the
        // user's data is left with Cancel.
        const bool finish = last && m_typedNewFile;
        if (last)
            page.opened << (finish ? QStringLiteral("(its last page: Finish pressed, the wizard writes a new file of the walk's own)")
                                   : QStringLiteral("(its last page: Finish left, the wizard left with Cancel)"));
        entries.push_back(page);
        if (!steps.isEmpty()) {
            // A later page is a dialog of its own: its fields, buttons and
            // help, and the file dialogs its own buttons open.
            if (onDialog) {
                walkPrefix = name + level + page.path;
                onDialog(d);
                walkPrefix.clear();
            }
            if (d && d->isVisible() && !WalkPageButtons(d, name + level + page.path + level + described))
                break;
        }
        if (finish && d && d->isVisible()) {
            QString finishName;
            QStackedWidget* now = WizardPages(d);
            for (const NamedButton& b : DialogButtons(d))
                if ((b.name == QLatin1String("Finish") || b.name == QLatin1String("OK")) && b.button &&
                    !(now && now->isAncestorOf(b.button)))
                    finishName = b.name;
            if (!finishName.isEmpty()) {
                ActionRoute r;
                r.where = ActionRoute::Where::Buttons;
                r.window = d;
                r.buttons = {kFilledInStep, finishName};
                WalkedAction finished;
                finished.window = name;
                finished.path = ButtonPath(steps + r.buttons);
                finished.opened = RunButtonsNoting(r, finished.changed);
                for (QString& o : finished.opened)
                    o = normalise(o);
                finished.opened << (d && d->isVisible() ? QStringLiteral("(the wizard stayed open)")
                                                        : QStringLiteral("(the wizard closed)"));
                entries.push_back(finished);
            }
        }
        if (last || !d || !d->isVisible())
            break;
        QString next;
        for (const NamedButton& b : DialogButtons(d))
            if (b.name == QLatin1String("Next"))
                next = b.name;
        if (next.isEmpty())
            break;
        ActionRoute r;
        r.where = ActionRoute::Where::Buttons;
        r.window = d;
        r.buttons = {kFilledInStep, next};
        const int from = pages->currentIndex();
        opened = RunButtonsNoting(r, changed);
        for (QString& o : opened)
            o = normalise(o);
        steps << kFilledInStep << next;
        if (d && d->isVisible() && WizardPages(d) && WizardPages(d)->currentIndex() == from) {
            // Next kept the page: what it said is noted, and the pages
            // after it are not reached.
            WalkedAction stayed;
            stayed.window = name;
            stayed.path = ButtonPath(steps);
            stayed.opened = opened;
            stayed.changed = changed;
            stayed.opened << QStringLiteral("(Next kept the page)");
            entries.push_back(stayed);
            break;
        }
    }
}

bool ActionWalk::WalkPageButtons(QWidget* wizard, const QString& name)
{
    // The buttons on the page itself, each clicked once, then the wizard's
    // Back (and Next to come back); each click is an entry. A click that
    // took the wizard off its page ends it.
    QPointer<QWidget> d(wizard);
    QStackedWidget* pages = WizardPages(wizard);
    QWidget* page = pages ? pages->currentWidget() : nullptr;
    if (!page)
        return false;
    const int index = pages->currentIndex();
    const auto onThePage = [&] { return d && d->isVisible() && WizardPages(d) && WizardPages(d)->currentIndex() == index; };
    for (const NamedButton& b : DialogButtons(wizard)) {
        if (!onThePage())
            return false;
        if (!b.button || !page->isAncestorOf(b.button) || !b.button->isEnabled())
            continue;
        ActionRoute r;
        r.where = ActionRoute::Where::Buttons;
        r.window = d;
        r.buttons = {b.name};
        r.path = ButtonPath(r.buttons);
        const QString reason = notRun ? notRun(name, r.path) : QString();
        WalkedAction entry;
        QStringList opened = reason.isEmpty() ? RunButtonsNoting(r, entry.changed) : QStringList{reason};
        for (QString& o : opened)
            o = normalise(o);
        entry.window = name;
        entry.path = r.path;
        entry.opened = opened;
        entries.push_back(entry);
    }
    if (!onThePage())
        return false;
    // Back, to the page before, and Next to this one again.
    for (const NamedButton& b : DialogButtons(wizard)) {
        if (b.name != QLatin1String("Back") || !b.button || page->isAncestorOf(b.button) || !b.button->isEnabled())
            continue;
        ActionRoute r;
        r.where = ActionRoute::Where::Buttons;
        r.window = d;
        r.buttons = {b.name};
        WalkedAction entry;
        entry.window = name;
        entry.path = ButtonPath(r.buttons);
        entry.opened = RunButtonsNoting(r, entry.changed);
        for (QString& o : entry.opened)
            o = normalise(o);
        if (d && d->isVisible() && WizardPages(d) && WizardPages(d)->currentIndex() == 0)
            entry.opened << QStringLiteral("(the wizard at its first page)");
        entries.push_back(entry);
        if (!d || !d->isVisible() || !WizardPages(d) || WizardPages(d)->currentIndex() == index)
            break;
        for (const NamedButton& n : DialogButtons(d))
            if (n.name == QLatin1String("Next") && n.button && n.button->isEnabled()) {
                ActionRoute back;
                back.where = ActionRoute::Where::Buttons;
                back.window = d;
                back.buttons = {n.name};
                RunButtons(back, {});
                break;
            }
        break;
    }
    return onThePage();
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
