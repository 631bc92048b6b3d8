#pragma once
// A form that the main window hosts in one of its tabs (the log designer, a
// data editor). The main window owns the tab; the form brings its own menus,
// which the main window merges into its menu bar by group index: a menu of
// the form replaces the main window's menu of the same group index while the
// tab is active, and menus with a new group index are shown between the main
// window's menus in group order.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

class TTabForm {
public:
    virtual ~TTabForm() = default;

    // One menu of the form with the group it merges into.
    struct MenuGroup {
        int groupIndex = 0;
        QMenu* menu = nullptr;
    };

    // The widget placed in the tab (the form itself).
    virtual QWidget* TabWidget() = 0;
    // The text of the tab.
    virtual QString TabCaption() const = 0;
    // The menus merged into the main window while the tab is active.
    virtual QList<MenuGroup> TabMenus() = 0;
    // Called before the tab closes (the main window's shut-down included):
    // the form offers to save its document; false refuses the close.
    virtual bool CanCloseTab() = 0;
    // The program ends without its user (a signal, a lost display): the
    // form writes each modified document it holds as a recovery copy
    // (programend::RecoveryCopyName), never over the user's file, and adds
    // the copy's name to `kept`; false when one could not be written.
    // `orderly` is false when the form's widgets can no longer be used.
    // The default holds no document of its own.
    virtual bool KeepForRecovery(bool orderly, QStringList& kept)
    {
        (void)orderly;
        (void)kept;
        return true;
    }
    // The tab has closed; the form itself is deleted once the event loop
    // has control again. It lets go of what marks it as open.
    virtual void TabClosed() {}
    // The tab became active (true) or inactive (false): the form refreshes
    // its caption and menu states.
    virtual void TabActivated(bool active) { (void)active; }
    // Opens a file into the form (a data file into a data editor); false
    // when the form cannot take it. The default takes none.
    virtual bool OpenFile(const QString& file, bool blankSeparated)
    {
        (void)file;
        (void)blankSeparated;
        return false;
    }
    // True while the form holds a new, unchanged document that the next
    // opened file may replace.
    virtual bool Reusable() const { return false; }
    // The help context of what the form shows (F1 and Help > Search while
    // the tab is active); 0 for the main window's own page.
    virtual int HelpContext() const { return 0; }
    // The main window hands the form its own actions (by object name:
    // "NewDataEditorA", "NewCorscopeA", "PageSetupA", "FileExit1",
    // "LogSettingsA", "SystemSettingsA", "ProgramFilesA", "RestoreA",
    // "KeywordEditorA", "ACompileAll", ...) once, right after the form is
    // created. The form places those it shows in its own menus and tool bar;
    // the main window then adds every action still missing from the form's
    // menus next to the form's menu of the same group, so that each command
    // of the main window stays reachable while the tab is active.
    virtual void PlaceHostActions(const QHash<QString, QAction*>& actions) { (void)actions; }
};

// The forms the main window can open in a tab. Each library that provides a
// form registers its factory once at program start (the program's main calls
// the library's registration routine); the main window asks for a form by
// kind and shows an empty tab when none is registered.
#include <functional>

enum class TTabKind { Designer, DataEditor };
using TTabFormFactory = std::function<TTabForm*(QWidget* parent)>;

void SetTabFormFactory(TTabKind kind, TTabFormFactory factory);
// The registered factory, or an empty function.
TTabFormFactory TabFormFactory(TTabKind kind);
