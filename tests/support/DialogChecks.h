#pragma once
// The fields, buttons and help of every dialog the command walk opens, and
// the checks run over them.
//
// While the walk runs, DialogInventory notes each dialog once: the command
// that opens it, its help context and section, its buttons, and its fields
// (each number field, whole or decimal, each one-line text field, each grid,
// by the name the user sees). The lines are kept beside the command
// inventory, so that a dialog, field or button the program gains or loses
// fails the walk until the file is written again.
//
// DialogChecks opens each kept dialog again through its command, as a user
// does, and with real keys and clicks:
//  - types into every number field an empty text, "1,5", "96,5", "abc",
//    "1e400", "-", the upper bound plus one, and edits a grouped number in
//    place, then clicks OK: the dialog either stays open with a message that
//    names the field, or closes with the field reporting exactly the number
//    typed (a whole-number field may round a decimal), never an empty,
//    unreadable or out-of-bounds text applied. The keys go in one by one: a
//    field that refused every key and marks it (red) still shows its old
//    text, refused as typed, and OK is not clicked for it; a field that
//    dropped keys without marking them, or took keys and then showed its old
//    text again, is a fault;
//  - opens the dialog again after each number it applied: the field shows
//    that number (a field whose dialog starts afresh each time is excused
//    with its reason, or its effect is read back where the dialog left it);
//  - types into every decimal field a number with more decimals than it
//    shows (kManyPlaces), and reads it back digit for digit; then clicks OK
//    on the dialog opened again, nothing typed, and reads it back once
//    more: a stored value is never rounded to the field's places by an
//    untouched OK, nor refused as beyond a bound it equals;
//  - first of all, clicks OK on the dialog as it opens: it takes the values
//    it was given (never refuses its own);
//  - pastes "a<TAB>b<LF>c" into every one-line text field: no TAB, CR or LF
//    may stay in it;
//  - presses F1 and clicks Help (where the dialog has one): the help opener
//    must be asked, both times, for one shipped section that names the
//    dialog (SectionNamesDialog).

#include "support/ActionWalk.h"
#include "support/CommandChecks.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QTableView;
class QWidget;

namespace test {

// The number typed into decimal fields to find one that rounds what it is
// given to the places it shows.
inline constexpr const char* kManyPlaces = "1,2345678901";

// A field of a dialog as the inventory names it.
struct DialogField {
    QPointer<QWidget> widget;
    QString caption;
    QString kind; // "whole number", "decimal number", "one-line text", "grid"
    QString Line() const;
};
// The fields of a dialog, in the order of its children (those of a tab page
// not in front included; those hidden by the dialog left out; of a wizard
// shown at a page after its first, those of that page).
QList<DialogField> DialogFieldList(QWidget* dialog);
// The columns of a grid of a dialog as the inventory names them:
// "\"<header>\" number" (an editable column whose cells are numbers),
// "text", "check", "read-only", or "(no rows)" when there is none to tell by.
QStringList GridCellKinds(QTableView* grid);
// The push buttons of a dialog, by their plain text.
QStringList DialogButtonNames(QWidget* dialog);
// The dialog's OK (accept) button and its Help button, or nullptr.
QAbstractButton* AcceptButtonOf(QWidget* dialog);
QAbstractButton* HelpButtonOf(QWidget* dialog);
// The Next (or Finish) button of a dialog led page by page, or nullptr.
QAbstractButton* NextButtonOf(QWidget* dialog);
// The heading of the section a help address points to, from the page in
// the help folder; empty when the page or the section is missing.
QString HelpSectionHeading(const QUrl& url);
// What pressing Help (a click, F1) in a dialog asks the help opener, which
// records into `asked`: "<contexts> <page>#<section> \"<heading>\"", or
// "nothing".
QString HelpAsked(QWidget* dialog, ActionWalk& walk, const QList<QUrl>& asked, const std::function<void()>& press);
// F1 pressed in the dialog's field that has the focus.
void PressF1(QWidget* dialog);
// The dialog titles a help section lists as the dialogs it describes (the
// attribute data-dialogs="<title>|<title>..." of its heading; a '*' in a
// title stands for any text, for a family of titles such as "New * Name").
QStringList HelpSectionDialogs(const QUrl& url);
// A dialog's own title: its window title without a file name the title
// ends with ("Select Pattern - <folder>/Site/Tarnwick.Pat", "Raster Log
// Calibrator (<folder>/Site/GRANITE.bmp)").
QString DialogOwnTitle(const QString& title);
// Whether the section a help address points to is about the dialog of that
// title: its heading is the dialog's own title, or the section lists that
// title among the dialogs it describes. A section about the window the
// dialog belongs to does not name it.
bool SectionNamesDialog(const QUrl& url, const QString& title);

// Notes every dialog a walk opens, once by its description.
class DialogInventory {
public:
    explicit DialogInventory(ActionWalk& walk);
    ~DialogInventory();
    DialogInventory(const DialogInventory&) = delete;
    DialogInventory& operator=(const DialogInventory&) = delete;
    // "<dialog> | from <window> // <path>", "<dialog> | help ...",
    // "<dialog> | button ...", "<dialog> | field ...", "<dialog> | cell ..."
    // (the columns of each grid field).
    QStringList lines;

private:
    ActionWalk& m_walk;
    QSet<QString> m_seen;
    QList<QUrl> m_asked;
};

// A dialog as the kept inventory lists it.
struct KeptDialog {
    QString dialog;
    InventoryEntry from;
    QStringList fields;
    QStringList cells; // the columns of its grids
    QStringList buttons;
    QStringList help; // what its Help button and F1 open
};
std::vector<KeptDialog> KeptDialogs(const QString& file);

// Each kept dialog once for every route of the command inventory that opens
// it: its kept route first, then the others in the inventory's order, each
// a copy with that route as `from` (the lists of fields, buttons and help
// stay those of the kept route). A route is taken when the dialog is the
// first window its chain opens (messages before it are answered by the
// walk). `notes` gets, per dialog, the routes taken, and every route of
// the inventory naming the dialog that was not taken, with the reason.
std::vector<KeptDialog> EveryRouteOf(const std::vector<KeptDialog>& dialogs, const std::vector<InventoryEntry>& routes,
                                     QStringList& notes);

// Whether the dialog is a chooser of Qt's own (colour, font), which the
// program shows through its wrapper (ChooserDialogs.h). Its fields are
// checked as every dialog's; once they are done it is given another number
// and ended with OK, then again with Cancel, and opened again from the
// window its route left open (the item whose colour or font it chooses):
// after OK the field shows what was typed, after Cancel every field shows
// what it showed before.
bool IsQtsChooser(const KeptDialog& d);
// Why the number a dialog's field (by its caption) applied is not read back
// from it opened again, in whichever program shows it (a one-off command of
// the library windows, the colour chooser's hue), or empty. DialogChecks
// asks it before `noReadBack`.
QString NotReadBackAnywhere(const KeptDialog& d, const QString& caption);

class DialogChecks {
public:
    DialogChecks(CommandChecks& commands, ActionWalk& walk, CarefulUser& user)
        : m_commands(commands), m_walk(walk), m_user(user)
    {
    }
    // A dialog whose checks are left out, with the reason; empty to check it.
    std::function<QString(const KeptDialog&)> exempt;
    // Whether a dialog that opened, described otherwise than the kept one,
    // is the kept dialog all the same: its title names what the route's own
    // start shows (the pattern a library dialog has chosen), which the
    // earlier commands may have changed.
    std::function<bool(const KeptDialog&, QWidget* opened, const QString& described)> sameDialog;
    // When a dialog does not open from its command (the command is off
    // where the window stands): sets the window another way, the n-th,
    // and returns false when there is none left.
    std::function<bool(const KeptDialog&, int n)> anotherState;
    // Gives a dialog, as it opened, what its OK or its first page waits for
    // (a file chosen), so that its fields can be applied.
    std::function<void(const KeptDialog&, QWidget* dialog)> fillIn;
    // A number field whose dialog does not show, when opened again, what it
    // applied (a one-shot command that starts afresh), with the reason;
    // empty to read it back from the dialog opened again.
    std::function<QString(const KeptDialog&, const QString& caption)> noReadBack;
    // Where a dialog leaves what it applied elsewhere (the file it wrote),
    // the number found there for the field, read right after its OK; false
    // to read the field back from the dialog opened again.
    std::function<bool(const KeptDialog&, const QString& caption, double& found)> appliedElsewhere;
    // A decimal field whose dialog keeps the number in coarser steps than
    // the places of kManyPlaces (a page kept in whole dots of the printer),
    // with the reason; empty to read that number back digit for digit.
    std::function<QString(const KeptDialog&, const QString& caption)> coarserSteps;

    // Runs the checks over the dialogs and returns the faults found. The
    // help opener must be the object's record (helpAsked) while they run.
    QStringList Check(const std::vector<KeptDialog>& dialogs);
    // The pages the help opener was asked for.
    QList<QUrl> helpAsked;
    // What was checked, for the log.
    QStringList done;
    // Number fields that could not be applied with OK, or with Next up to
    // the last page, from the dialog as it opens (filled in where fillIn
    // knows how).
    QStringList notApplied;

private:
    struct Case {
        QString key;        // the field's inventory line
        int occurrence = 0; // among fields of that line
        QString text;
        bool grouped = false;
        // A number with more decimals than the field shows: read back,
        // then applied once more by an untouched OK and read back again.
        bool places = false;
    };
    // A number a dialog applied, to be shown by its field when the dialog
    // opens again.
    struct Applied {
        QString key;
        int occurrence = 0;
        QString caption;
        QString how; // the case that applied it
        double value = 0;
        size_t said = 0; // the messages before its OK
        // Read back digit for digit, then OK pressed on the dialog as it
        // opened (nothing typed) and read back once more.
        bool untouchedOk = false;
        bool exact = false;
    };
    void FirstLook(QWidget* dialog, const KeptDialog& kept, QStringList& faults);
    // The numbers applied before this opening, from the fields as they show.
    void ReadBack(QWidget* dialog, const KeptDialog& kept, QStringList& faults);
    // OK clicked on the dialog opened again, nothing typed, after a field
    // showed `a` digit for digit; what it applied is read back once more.
    void UntouchedOk(QWidget* dialog, const KeptDialog& kept, const Applied& a, QStringList& faults);
    // OK clicked on the dialog as it opened, nothing typed; true when it
    // took it and ended, a fault when it refused its own values.
    bool PressOkUntouched(QWidget* dialog, const KeptDialog& kept, const QString& head, QStringList& faults);
    // Runs one case; false when the dialog closed (the rest need it again).
    bool RunCase(QWidget* dialog, const Case& c, const KeptDialog& kept, QStringList& faults);
    // A chooser given another number in its first field that holds one,
    // ended with OK (ok) or Cancel; what it must show when it opens again
    // is kept in m_expectedAtOpen.
    void ChangeAndEnd(QWidget* dialog, const KeptDialog& kept, bool ok, QStringList& faults);
    // The chooser opened again shows what its last end left.
    void ShowsWhatItsEndLeft(QWidget* dialog, const KeptDialog& kept, QStringList& faults);

    CommandChecks& m_commands;
    ActionWalk& m_walk;
    CarefulUser& m_user;
    std::vector<Applied> m_applied;
    // "<caption>: <text>" lines the chooser must show when it opens again,
    // and how it was ended.
    std::optional<QStringList> m_expectedAtOpen;
    QString m_endedBy;
};

} // namespace test
