#pragma once
// Every command a window offers, run as a user runs it, and what it opened.
//
// The walk collects the actions of a window's menu bar (with its submenus),
// its tool bars and the popup menus it owns, and runs each with the mouse:
// the menu bar's title, the submenus and the item clicked, a tool button
// clicked, a popup opened where it belongs and its item clicked. While an
// action runs, a watch notes what it opens and closes each opened thing as a
// user leaves it (Cancel in a file dialog, Escape in a dialog or a box, a
// new window closed); a dialog that owns a menu bar is walked in turn before
// it is left. Questions through the message layer are answered as a
// careful user answers them (No, else Cancel, else the offered default: a
// question before a load is answered so that the load's dialog shows, and
// nothing is saved or deleted), and noted. A close of the walked window is refused and noted, so a
// command that ends the program leaves it running.
//
// Besides the menus, the widgets of a walked window are routes of their own,
// found at run time from the widget tree: a widget that shows a menu when a
// context-menu event comes at it (its items run like a popup's), the current
// item of an item view double-clicked (a table's: its cell in each column)
// and given Return and F2, a canvas double-clicked, every tab of a tab bar
// clicked, and the buttons of a window that is no dialog (a tool palette,
// a tool button added to a tool bar as a widget). A non-modal window a command opens is walked in turn before it
// is closed, named "<window> // <path> // window <class> \"<title>\"".
//
// The walk's result is a list of lines, one per action:
//   <window> | <menu path> | <what opened, in order, or "nothing">[; <change>...]
// which a test compares with the list kept beside it. The changes are
// those the route left in the state of the window it ran in (StateOf):
// a route that opens nothing and changes nothing is "nothing" alone, so a
// key or a click that also switches a setting on the side shows in the
// difference with the kept list.

#include "platform/Responder.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QFileDialog;
class QMenu;
class QStackedWidget;
class QWidget;

namespace test {

// Whether w is a dialog of the program's own (or one of Qt's it shows):
// not a file dialog, a message box or a print or page setup dialog.
bool IsOwnDialog(const QWidget* w);

// What a file dialog is for.
enum class FileDialogKind { None, Read, Write, Folder };
FileDialogKind KindOfFileDialog(const QWidget* w);
// The extension the file dialog's chosen file type asks for (lower case,
// no dot; empty for any).
QString FileDialogExtension(const QFileDialog* d);

// How one action is reached: the chain of menus from the menu bar (or the
// popup menu it sits in, or the tool bar) down to the item; or the buttons
// of a dialog clicked one after the other.
struct ActionRoute {
    enum class Where { MenuBar, ToolBar, Popup, Buttons, Widget };
    Where where = Where::MenuBar;
    QPointer<QWidget> window;          // the window whose menus hold it
    QList<QPointer<QAction>> chain;    // MenuBar: menu actions then the item; others: the item
    QPointer<QWidget> holder;          // ToolBar: the tool bar; Popup: the popup menu
    QStringList buttons;               // Buttons: the buttons' names, in the order clicked
    QString path;                      // as the inventory names it
    // Widget: what is done to `target` ("context menu", "double click",
    // "Return", "F2", "tab", "click") and, for a context menu, the texts of
    // the items chosen down its submenus; for a tab, the tab's text.
    QString gesture;
    QPointer<QWidget> target;
    QStringList items;
    // Widget, a context menu or a double click on a canvas: -1 as the walk
    // runs it (at the canvas's first point that takes it); else the index,
    // among the points a search tries (ActionWalk::RunUntilTaken), of the
    // first point to try.
    int fromPoint = -1;
    bool Found() const
    {
        return where == Where::Buttons ? !buttons.isEmpty() : where == Where::Widget ? !target.isNull() : !chain.isEmpty();
    }
};

// The push and tool buttons of a dialog a user can click (not those of its
// tool bars and tab bars, whose commands the walk runs as actions, nor
// those that show a menu), each with its name: its text, else its tool
// tip, else its object name, and "#2", "#3" ... after a name met before.
struct NamedButton {
    QPointer<QAbstractButton> button;
    QString name;
};
QList<NamedButton> DialogButtons(QWidget* dialog);

// A route's path of buttons: "button A > button B".
QString ButtonPath(const QStringList& names);
// The step of a route that fills in a wizard's page (ActionWalk::FillInPage).
extern const QString kFilledInStep;
// What a route notes after a file dialog the walk answered with a sample
// (ActionWalk::choosesSample), and after a dialog a step answered with its
// OK (a step named "<step> with OK").
extern const QString kSampleChosen;
extern const QString kAnsweredOk;
extern const QString kWithOk;

// The stack of pages of a dialog led page by page with Back and Next (a
// stack right under the dialog and a Back button outside a button box), or
// nullptr.
QStackedWidget* WizardPages(const QWidget* dialog);
// " page <i> of <n>" for a wizard shown at a page after its first; empty
// for any other window.
QString WizardPageSuffix(const QWidget* dialog);
// Whether w stands on a page of the wizard other than the one in front,
// when the wizard is shown at a page after its first (the fields and
// buttons of such a page are those of its own page).
bool OnAnotherWizardPage(const QWidget* w, const QWidget* dialog);
bool IsButtonPath(const QString& path);

// One action as walked.
struct WalkedAction {
    QString window;
    QString path;
    QStringList opened; // what opened, in order
    // What the route changed in its window and left so (StateChanges),
    // noted after what opened: "nothing; Snap on→off; Undo
    // disabled→enabled".
    QStringList changed;
    ActionRoute route;
    // The commands the route ran, kept as it ran (its window may be
    // started anew after it): each by its object name, text and menu, and
    // the menus it went through by "menu " and their titles.
    QStringList commands;
    QString Line() const;
};

// Runs what the program has queued until nothing more is: the posted
// events, the zero timers they start, and the short single-shot timers of
// the program's windows (a deferred drawing, a rename from the event loop),
// so that a snapshot after a route is taken once what the route queued has
// run. Waits at most `limitMs`; whether the program came to rest.
bool RunQueued(int limitMs = 10000);

// The responder of a walk: a user at the window who answers a question
// with No when offered, else Cancel, else the default; every message kept.
class CarefulUser : public plat::Responder {
public:
    CarefulUser() : m_previous(plat::InstalledResponder()) { plat::SetResponder(this); }
    ~CarefulUser() override { plat::SetResponder(m_previous); }
    bool interactive() const override { return true; }
    plat::Answer ask(const plat::Message& m) override;
    std::vector<plat::Message> messages;
    // When set, the answer to every question instead.
    std::function<plat::Answer(const plat::Message&)> answer;
    // The careful answer to a question (No, else Cancel, else the default).
    static plat::Answer Careful(const plat::Message& m);

private:
    plat::Responder* m_previous;
};

// What a user sees of a window's state, taken from the window itself: the
// checked state of every command that can be checked, the enabled state of
// every command, the title and its modified mark (and the document's flag
// where the window holds it as the property "modified"), the current tab
// of each tab bar and the page of each stack shown, and every button of
// the window shown that stays down (check boxes, switches, tool buttons of
// a bar or a panel). Keyed by kind and label.
using WindowState = QMap<QString, QString>;
WindowState StateOf(const QWidget* window);
// What differs between two states, one text for each change, the parts
// changed alike together: "Snap on→off", "Cut + Copy enabled→disabled",
// "title \"a\"→\"b\"".
QStringList StateChanges(const WindowState& before, const WindowState& after);

// The text of a menu item as the inventory shows it: no accelerator marks,
// trailing dots or shortcut, blanks folded.
QString PlainActionText(const QAction* a);

// The routes to every visible, leaf action of a window: its menu bar (and
// submenus), its tool bars, and the menus among its children that no menu
// bar reaches (its popup menus). Separators, submenu titles and actions in
// `skip` are left out.
QList<ActionRoute> CollectRoutes(QWidget* window, const QSet<QAction*>& skip = {});

// The routes the widgets of a window offer (see above), found by sending
// each widget a context-menu event and looking at what shows. `takes`, when
// given, says which widgets are looked at.
QList<ActionRoute> CollectWidgetRoutes(QWidget* window, const std::function<bool(const QWidget*)>& takes = {});

// The class names of the dialogs and windows shown while it lives.
class ShownClasses : public QObject {
public:
    ShownClasses();
    ~ShownClasses() override;
    QSet<QString> classes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class ActionWalk {
public:
    // The names of windows and paths are passed through here (a test puts
    // its temporary folder's path to a fixed word).
    std::function<QString(QString)> normalise = [](QString s) { return s; };
    // Run before each action of a window walk (brings the window's tab
    // forward, opens it again when a command closed it); false: the window
    // is gone and the walk of it ends.
    std::function<bool()> beforeEach;
    // Every route starts from the state its window's walk started from.
    // The walk notes the window's state (StateOf) before its first route,
    // under the window's name; where a route left the window otherwise (a
    // tool chosen, a unit switched, a command enabled), the next route
    // starts over: `startOver` gives the window of that name as it was
    // (a new window where the program takes no other way back) and the
    // walk goes on in what it returns. A window that cannot be brought back
    // (no `startOver`, or its state still another) is walked as it is, and
    // the route notes the state it started from ("from <change>").
    std::function<QWidget*(const QString& name)> startOver;
    // The walk's start states by window name (see `startOver`).
    QMap<QString, WindowState> startStates;
    // Actions not run: their reason is the entry's "opened" (a command that
    // reaches the network). Checked by window and path.
    std::function<QString(const QString& window, const QString& path)> notRun;
    // How long one action may keep things open before the walk closes what
    // is left by force, and says so in the entry.
    int actionLimitMs = 15000;
    // The dialogs that own menu bars or tool bars are walked too, named
    // "<window> // <path to the dialog> // <the dialog>"; deeper than this,
    // they are only noted.
    int maxDepth = 3;
    // While a window walk runs an action: "<window> // <path>".
    QString walkPrefix;
    // Called with every dialog an action opens (not a file dialog, a box or
    // a print dialog) before the walk leaves it, while it is on the screen.
    std::function<void(QWidget* dialog)> onDialog;
    // Whether the widgets of walked windows are routes too, and which.
    bool walkWidgets = true;
    std::function<bool(const QWidget*)> takesWidget;
    // Which of the widgets' routes are walked (all when not set).
    std::function<bool(const ActionRoute&)> takesRoute;
    // Whether the keys a user tries (function keys, Delete, Insert, Escape,
    // Ctrl with a letter, the window's shortcuts, the keys the window or a
    // part of it lists as its own in its "ownKeys" property) are sent to each walked
    // window that is no dialog, those a menu or tool-bar command takes left
    // out; a key that opened something becomes the route "key <key>".
    bool walkKeys = false;
    static QList<QKeySequence> KeysWithoutATwin(QWidget* window);
    // Whether a non-modal window a command opens is walked (else only noted).
    std::function<bool(QWidget*)> walksNewWindow = [](QWidget*) { return true; };

    // Walks every action of `window` under the name `name`.
    void WalkWindow(QWidget* window, const QString& name, const QSet<QAction*>& skip = {});
    // The popups of the lists, trees and tables of a dialog that owns no
    // menus of its own: a right click on a view's item that shows a menu of
    // the program's, each of its items run ("context menu on <view> >
    // <item>" in the window `name`), as the walked windows' popups are.
    void WalkViewPopups(QWidget* dialog, const QString& name);
    // Runs one action with real input and returns what it opened (the watch
    // closes each). `onOpen` may act on an opened widget instead of the
    // watch: it returns true when it took care of it (a test that types a
    // file's name into the file dialog).
    QStringList Run(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen = {});
    // Runs a route until `onOpen` takes a window it opened. A context menu
    // or a double click on a canvas lands on what lies at the canvas's point
    // now, which may be another item than the walk found there (a check's
    // own commands move the items of a design): while something opened and
    // `onOpen` took none of it, the gesture is given at the canvas's next
    // point, as a user looks for the item, until the canvas has no point
    // left. Any other route runs once, as Run runs it.
    QStringList RunUntilTaken(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen);
    // Whether the route's gesture goes to a point of a canvas, so that what
    // it opens depends on what lies there.
    static bool AtACanvasPoint(const ActionRoute& route);
    // Finds the route of `path` among a window's routes now (menus may be
    // rebuilt between runs); an empty route when none. A path of buttons is
    // a route of its own, found button by button as it runs.
    static ActionRoute Find(QWidget* window, const QString& path, const std::function<QString(QString)>& normalise);

    // Reaches the window an inventory's window names below its top window:
    // `levels` are the steps after the top, "<path>", "<dialog>", ... each
    // path run in the window before it until the dialog named next opens;
    // `act` is called in the last one, which is left after it.
    bool Reach(QWidget* top, QStringList levels, const std::function<void(QWidget*)>& act);

    // What a user clicks in the dialogs the walked commands opened: the
    // buttons, the tabs of the pages not in front ("page <tab>"), the panels
    // that take a click in place of a button ("panel <name>", those showing
    // the hand) or a point (those showing the cross; each click of a route
    // at another height) and a row of each kind of a list double-clicked
    // ("row <text> of <list>"). A panel whose click opened a dialog is also
    // clicked with that dialog answered with its OK ("panel <name> with
    // OK"), again after itself, so that what the program asks after the
    // first answer is reached; a choice its OK led to (a dialog of buttons
    // after the prompt) is answered with each of its buttons in turn
    // ("panel <name> with OK, then <button>"). A window to work in also
    // takes the keys it lists itself (its "ownKeys" property: "press
    // <key>"). Each is clicked with the mouse in the dialog as it opened
    // (opened again when a click closed it), and what a click brings into
    // view (a wizard's next page, a page's buttons) is clicked after it, to
    // `maxButtonClicks` clicks in a row. A click that opened a file,
    // folder or print dialog becomes an entry, in the window "<dialog's window> //
    // <path> // <dialog>" and the path "button <name>[ > page <tab> ...]";
    // the dialogs a click opens are gone through in turn, to `maxDepth`
    // dialogs deep, and each of them is given to `onDialog` under the window
    // "<dialog's window> // <path> // <dialog>" and the path of the clicks
    // that opened it. `bring` brings a top window of the entries to the screen.
    void WalkDialogButtons(const std::function<QWidget*(const QString& top)>& bring);
    int maxButtonClicks = 3;
    // The clicks in a row on a panel that takes a point in a window to work
    // in (the calibrator's points: two calibration points, the choice of
    // clipping, two clip points).
    int maxPointClicks = 6;
    // The dialogs (by their description) that are windows to work in rather
    // than to fill in (the calibrator over its picture): every click the
    // walk makes in one is a route of the inventory, whatever it opened,
    // and each step the window offers is kept in `workSteps` (by the
    // window's name, as the routes name it), so that the completeness check
    // names a step no route clicked.
    std::function<bool(const QString& dialog)> workWindow;
    QMap<QString, QSet<QString>> workSteps;

    std::vector<WalkedAction> entries;

    // Describes an opened widget: "file dialog for reading", "dialog
    // <class> \"<title>\"", "window <class>" ...
    QString Describe(QWidget* w) const;
    // What the inventory notes for an opened widget: Describe's text, after
    // "window " for one that is no dialog and not modal.
    QString Opened(QWidget* w) const;
    // Closes an opened widget as a user leaves it; true when it went.
    static bool Leave(QWidget* w, int ms = 15000);

    // The pages of the wizards the walk met (dialogs led page by page: a
    // stack of pages and Back and Next buttons). Each wizard is opened again
    // by its route, and on each page the walk fills in what the page's Next
    // waits for (FillInPage) and clicks Next, to the last page; the wizard
    // is left with Cancel. Each page is an entry in the
    // window "<wizard's window> // <path> // <wizard>": the first with the
    // path "(as it opens)", each later one with the path of the steps to it
    // ("filled in > button Next > ..."), each opening the wizard's
    // description with " page <i> of <n>". Each button of a later page, and
    // its Back (Next brings the wizard back), is an entry in the window
    // "<wizard's window> // <path> // <wizard> // <steps> // <wizard> page
    // <i> of <n>". Finish is pressed (an entry of its own, in the wizard's
    // window) where a page was given a new file to write, so that what the
    // wizard makes is the walk's own; elsewhere it is left. Every later
    // page is given to `onDialog` as a dialog of its own.
    void WalkWizardPages(const std::function<QWidget*(const QString& top)>& bring);
    // Types into the empty fields of the dialog's page in front what its
    // Next waits for, as the fields ask for it: a number into a number
    // field; into a field with a "..." button beside it, the name of a file
    // of the kind the button's file dialog asks for (a sample of that kind
    // for a file to read, a new name in `newFiles` for one to write; the
    // file dialog is left with Cancel); a name into any other text field.
    void FillInPage(QWidget* dialog);
    // Files of a kind by extension (lower case, no dot), typed where a page
    // asks for a file to read.
    QMap<QString, QString> samples;
    // The folder where the names of files to write are made up.
    QString newFiles;
    // The wizards the walk met, by their description.
    QSet<QString> wizards;
    // The file dialogs for reading a user answers with a file of the kind
    // they ask for (from `samples`) rather than Cancel: those this takes,
    // where what a command does with a chosen file is reached only so (the
    // calibrator over a chosen picture). The route notes kSampleChosen
    // after the file dialog, and what the file opened after it.
    std::function<bool(const QFileDialog*)> choosesSample;
    // Answers the file dialog with a sample when choosesSample takes it;
    // true when it did.
    bool ChooseSample(QFileDialog* d);

private:
    void WalkPagesOf(QWidget* wizard, const QString& name);
    bool WalkPageButtons(QWidget* wizard, const QString& name);
    QStringList RunButtons(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen);
    // RunButtons, with what the clicks changed in the window they ran in
    // (StateChanges, once what they queued has run) in `changed`.
    QStringList RunButtonsNoting(const ActionRoute& route, QStringList& changed);
    QStringList RunWidget(const ActionRoute& route, const std::function<bool(QWidget*)>& onOpen);
    void WalkKeys(QWidget* window, const QString& name);
    // The window to run the next route of `name` in, in the state the walk
    // of `name` started from (see `startOver`); `from` gets what differs
    // when it could not be brought back.
    QWidget* FromTheStart(QWidget* window, const QString& name, QStringList& from);
    int m_depth = 0;
    // The clicks on a panel that takes a point (the cross shows over it)
    // made before the steps RunButtons runs, in the same opening of the
    // dialog: each click takes another point.
    int m_pointsBefore = 0;
    // The index of the point RunWidget last gave its gesture at, among
    // those it tried; -1 when it gave none.
    int m_lastPoint = -1;
    // The buttons of the dialog a step's click opened after the dialogs
    // its answers answered (RunButtons): the answers a longer step gives it.
    QStringList m_leftChoices;
    // Whether FillInPage typed a new file to write since a wizard's walk
    // began.
    bool m_typedNewFile = false;
};

// Whether the walk reached everything the program holds: every dialog and
// window class its sources declare (`declared`) was shown while `shown`
// watched, and every action the walked `windows` hold is in a route. A
// fault names each class or action (as "<window class> | <text>") no route
// reached that `exceptions` does not name with its reason, and each page of
// a wizard the walk met that no route reached ("<wizard> page <i> of <n>");
// `counts` gives the numbers, the wizard pages reached and every exception
// (marked when its item was reached).
struct Completeness {
    QStringList faults;
    QString counts;
};
// The kinds of routes, each route of one ("menu", "tool bar button",
// "popup", "context menu", "double click", "key", "click", "Return/F2",
// "tab", "wizard page", "dialog button", "work window step", "column
// header", "tab close button"), found from its path; an empty kind for a
// route of none.
const QStringList& RouteKinds();
QString RouteKind(const WalkedAction& e);
// The routes counted by kind, and across the kinds: those given at a
// point of a canvas, those in a non-modal window a command opened, those
// that open a dialog from a dialog, and those that changed their window's
// state.
struct RouteCounts {
    QMap<QString, int> byKind;
    int canvasPoint = 0;
    int inNonModal = 0;
    int nonModalWindows = 0;
    int dialogFromDialog = 0;
    int changing = 0;
    // Those that click a button a tool bar keeps under its "»", and those
    // that started from another state than their window's walk (no way
    // back to it).
    int underExtension = 0;
    int fromAnotherState = 0;
};
RouteCounts CountRoutes(const std::vector<WalkedAction>& entries);
// A kind of `everyKind` (RouteKinds() for the walk of a whole program) no
// route has is a fault, unless `exceptions` names "route kind <kind>" with
// its reason.
// `workSteps` (ActionWalk::workSteps): the steps of the windows to work in,
// each of which a route's last click must be; a fault names a step no route
// clicked ("<window> | <step>") that `exceptions` does not name.
Completeness CheckCompleteness(const std::vector<WalkedAction>& entries, const QSet<QString>& shown,
                               const QStringList& declared, const QList<QWidget*>& windows,
                               const QMap<QString, QString>& exceptions,
                               const QMap<QString, QSet<QString>>& workSteps = {},
                               const QStringList& everyKind = {});

// The walk's lines, one per action, in the order walked.
QStringList InventoryLines(const std::vector<WalkedAction>& entries);

// Compares the lines with the kept inventory file: empty when equal, else a
// description of the difference (lines only the program has, lines only the
// file has) and how to write the file again. With the environment variable
// CORVANE_REWRITE_INVENTORY=1 the file is written from the lines instead.
QString CompareWithKeptInventory(const QStringList& lines, const QString& keptFile);

} // namespace test
