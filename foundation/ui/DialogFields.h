#pragma once
// What the fields of every dialog of both programs share, applied by the
// application object (ProgramApplication.h) to every window, so that no
// dialog has to ask for it:
//  - OK and Apply (a button box's accept, yes and apply buttons, a button
//    named OK, Apply or Finish) are refused while a number field of their
//    window holds a text it cannot take (empty, unreadable, not a whole
//    number, beyond its bounds): the message names the field and what it
//    takes, the field comes forward with its text selected, the dialog stays
//    open and nothing is applied. A click, Space, Enter and the button's
//    shortcut are refused alike. A wizard's Next is refused alike while a
//    number field of the page it leaves holds such a text;
//  - the number spin boxes of Qt's own dialogs (the colour chooser's) follow
//    the same rule: a key they drop is marked as the programs' fields mark
//    it, and the keys after it are refused until the text is corrected (no
//    digits joined across a dropped one: "1,5" is never 15); a text that
//    holds no number (emptied, a lone sign) stays, red,
//    when the focus leaves, instead of Qt's old number put back without a
//    word, so that OK refuses it by name;
//  - a one-line text field takes a TAB, CR or LF (pasted or set) as a blank.

#include <QString>

class QCoreApplication;
class QLineEdit;
class QObject;
class QWidget;

// Empty when the field (a TIntSpinBox, TRealSpinBox, TJvValidateEdit,
// TIntComboBox or a number spin box of Qt's own, enabled and writable) can
// be applied; else why not (NumberFields.h).
QString NumberFieldRefusal(const QWidget* field);
// Which refusals a check looks for: every one, or only a field that holds
// no number at all (empty or unreadable), which no comparison of the
// dialog's own can judge.
enum class TFieldCheck { Every, NoNumber };
// The first field of window (in its children's order) that cannot be applied,
// or nullptr; `shownOnly`: among the fields on the screen (a wizard's page).
QWidget* FirstRefusedNumberField(const QWidget* window, bool shownOnly = false,
                                 TFieldCheck which = TFieldCheck::Every);
// The name the user sees for a field: the label of its form row, the label
// whose buddy it is or that stands before it, its group box's title, its
// accessible name, or its object name.
QString FieldCaption(const QWidget* field);
// Refuses with a message when a number field of window cannot be applied
// and brings that field forward; true when every field can be applied. For
// code that applies a dialog other than through its buttons.
bool NumberFieldsApplicable(QWidget* window, bool shownOnly = false, TFieldCheck which = TFieldCheck::Every);
// For a dialog whose own Apply checks its fields in an order of its own and
// calls NumberFieldsApplicable after them: the application then leaves its
// OK and Apply buttons to it. Such an Apply refuses a field that holds no
// number (TFieldCheck::NoNumber) before its own checks, which compare numbers.
void LeaveNumberFieldsToDialog(QWidget* dialog);
// Shows control, bringing forward the tab page it stands on, with the focus
// (and its text selected when selectText and it is a line edit).
void FocusOnItsPage(QWidget* control, bool selectText = true);

// Makes edit take a TAB, CR or LF as a blank (OneLineText.h),
// whatever way it comes in (typed, pasted, dropped, set). The application
// does it for every line edit that has no validator of its own when it is
// first shown.
void TakeOneLineText(QLineEdit* edit);

// Installs the above on app (an event filter that sees every event,
// including a key handed on from a field to its dialog).
void GuardDialogFields(QCoreApplication* app);
