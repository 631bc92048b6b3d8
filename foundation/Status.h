#pragma once
// Status reporting of long operations: StatusMessage for each stage,
// ShowProgress in loops, CancelRequested where the loop may stop and
// HideStatus at the end (also after a failure). In the programs the status
// window shows them; without it (tests, batch runs, no display) they do
// nothing and never block.

#include <QString>

#include <functional>

// Set by the status window's Cancel button; cleared by CreateStatusWindow, by
// CancelRequested and by operations before they start a cancellable loop.
extern bool gCancelPressed;

// Clears the cancel flag, logs "Creating status window..." and creates the
// status window (once) and installs it as the status sink, when the program
// runs with a display; no window in unattended runs. A failure
// is raised as std::runtime_error "Error in creating Status window - ...".
void CreateStatusWindow();
// Creates the status window when the program runs with a display and it does
// not exist yet (leaves the cancel flag alone). True when a window exists.
bool EnsureStatusWindow();
// Frees the status window (program end).
void DestroyStatusWindow();
// Where CreateStatusWindow writes its line "Creating status window..." (the
// execution log installs LogLine here).
void SetStatusLogHook(std::function<void(const QString&)> hook);

// Adds a line (the window shows itself, clears after 50 lines, and lets
// pending events run).
void StatusMessage(const QString& text);
// Lets pending events run, shows the window and sets the gauge to the
// fraction in percent, clamped to 0..100.
void ShowProgress(double fraction);
// False unless Cancel was pressed; then asks "Cancellation Confirmation" and
// returns true (hiding the status) when the user answers Yes. The flag is
// cleared either way. True without a question once the program is ending
// without its user (a termination signal).
bool CancelRequested();
// Clears and hides the window and restores the default cursor.
void HideStatus();
void StatusMsgText(const QString& text);
void StatusMsgHide();

// The gauge percentage for a fraction: Round(fraction x 100) within 0..100.
int ProgressPercent(double fraction);
