#pragma once

#include <functional>
// Window helpers for dialogs: redraw locking, group boxes, edit focus,
// placing a dialog beside a control, and the default cursor.

class QAbstractSpinBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QWidget;

// Stops (lock) or restarts the window's redrawing; restarting repaints it
// with all its children. Nothing for a missing window.
void LockWindowRedraw(QWidget* window, bool lock);
// Caption black when enabled, the grey-text colour when disabled; the
// controls inside keep their own colours.
void EnableGroupBox(QGroupBox* box, bool enabled);
// As EnableGroupBox, and each control directly inside the box.
void EnableGroupBoxAndChildren(QGroupBox* box, bool enabled);
void SelectAllAndFocus(QLineEdit* edit);
void SelectAllAndFocus(QAbstractSpinBox* edit);
// Puts the dialog beside the control (a control of the main window), or on
// its left, or centred, keeping half an inch from the screen's edges.
void PlaceDialogBeside(QWidget* control, QWidget* dialog);
// Takes back every busy cursor the program set.
void RestoreDefaultCursor();

// Runs a modal dialog: through `runner` when one is set (tests drive the
// dialog and return whether it ended with OK); with nobody to answer (the
// unattended responder), by pressing OK at once through `okClick` and
// reading the dialog's result, or as cancelled without `okClick`; otherwise
// modally. True when it ended accepted.
bool ExecDialog(QDialog& dialog, const std::function<bool()>& runner, const std::function<void()>& okClick);
