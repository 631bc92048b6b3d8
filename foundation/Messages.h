#pragma once
// The message routine: every message to the user goes through ShowNotifier,
// with four kinds (1 information, 2 error, 3 warning, 4 confirmation) and an
// optional error number whose long explanation comes from the error table.

#include <QString>

enum TNotifierKind : int { nkInformation = 1, nkError = 2, nkWarning = 3, nkConfirmation = 4 };

// Shows the message and returns true when the user confirmed it (OK or Yes).
bool ShowNotifier(int kind, const QString& text, int errorNumber = 0);
void ShowError(const QString& text);
void ShowErrorNumber(const QString& text, int number);
void ShowWarning(const QString& text);
void ShowWarningNumber(const QString& text, int number);
void ShowInfo(const QString& text);
