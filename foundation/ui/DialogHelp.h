#pragma once
// A dialog's help: every dialog names the help context of its own section
// with the property "helpContext". Its Help button opens that section, and
// so does F1 pressed anywhere in it (the application object sends an F1 that
// no field took to the window's help).

#include <QByteArray>

class QDialogButtonBox;
class QPushButton;
class QWidget;

inline constexpr const char* kHelpContextProperty = "helpContext";

// Names the dialog's help context and, when buttons is given, makes its Help
// button open that section (the dialog stays open).
void SetDialogHelp(QWidget* dialog, QDialogButtonBox* buttons, int context);
// A "Help" push button for a dialog laid out by hand: names the dialog's
// help context and opens its section when clicked.
QPushButton* NewHelpButton(QWidget* dialog, int context);
// The help context named by w or the nearest of its parents within its
// window, or by the window; 0 when none names one.
int DialogHelpContext(const QWidget* w);
// F1 in w: opens the section its window names, or presses the window's Help
// button when it names none. False when the window offers no help.
bool ShowWindowHelp(QWidget* w);
