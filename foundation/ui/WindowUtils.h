#pragma once

#include <QMargins>
#include <QRect>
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
// The window rectangle `wanted` made to fit the available area of a screen
// with the frame drawn around it: cut to the room there is and moved inside.
QRect FitWindowToScreen(const QRect& wanted, const QRect& available, const QMargins& frame);
// Fits a main window's place and size to the screen it opens on (the one
// under its centre, else the primary screen; the pinned desktop in tests and
// batch runs), so a stored place or size from another screen, or a tampered
// one, never makes a window larger than the screen or puts it out of sight.
// `wanted`: the place and size to fit and give the window (its present
// geometry when empty).
void FitWindowToItsScreen(QWidget* window, const QRect& wanted = QRect());

// Takes back every busy cursor the program set.
void RestoreDefaultCursor();

// Runs a modal dialog: through `runner` when one is set (tests drive the
// dialog and return whether it ended with OK); with nobody to answer (the
// unattended responder), by pressing OK at once through `okClick` and
// reading the dialog's result, or as cancelled without `okClick`; otherwise
// modally. True when it ended accepted.
bool ExecDialog(QDialog& dialog, const std::function<bool()>& runner, const std::function<void()>& okClick);
