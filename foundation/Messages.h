#pragma once
// The message routine: every message to the user goes through ShowNotifier,
// with four kinds (1 information, 2 error, 3 warning, 4 confirmation) and an
// optional error number whose long explanation comes from the error table
// "Vesk.Err". A short message without a number goes to a standard message
// box; a longer one, or any with a number, to the program's message window.
// Both go through the installed responder (platform/Responder.h): tests and
// batch runs answer with the default, the programs show dialogs.

#include <QString>
#include <QStringList>

#include <functional>

enum TNotifierKind : int { nkInformation = 1, nkError = 2, nkWarning = 3, nkConfirmation = 4 };

// Shows the message and returns true when the user confirmed it (OK or Yes).
bool ShowNotifier(int kind, const QString& text, int errorNumber = 0);
void ShowError(const QString& text);
void ShowErrorNumber(const QString& text, int number);
void ShowWarning(const QString& text);
void ShowWarningNumber(const QString& text, int number);
void ShowInfo(const QString& text);
// The plain error box with an OK button, whatever the length of the text:
// for refusals whose window offers the user nothing but to go on (the data
// editor's messages, the library windows' refusals).
void ShowErrorBox(const QString& text);
// The plain warning box with an OK button, for the same refusals.
void ShowWarningBox(const QString& text);
// The question before a save or an export replaces a file the user did not
// open as the document: true when there is no such file or the user answers
// Yes; No (also the answer nobody gives) leaves the file as it is.
bool AskReplaceFile(const QString& file);
// The question before a load replaces work that was changed and not saved:
// Yes runs `save` first and the load goes on only when it saved (true); No
// drops the changes and the load goes on; Cancel, also the answer nobody
// gives, keeps them and the load does not happen (false).
bool ChangesSettledBeforeLoad(const QString& question, const std::function<bool()>& save);

// Run-time options of each program.
// The error table; by default the Help folder beside the program's folder
// (<program folder>/../Help/Vesk.Err).
void SetErrorTablePath(const QString& path);
QString ErrorTablePath();
QString DefaultErrorTablePath();
// The page-layout program keeps its table in <program folder>/Tables.
QString PageLayoutErrorTablePath();
// While set, ShowNotifier shows nothing and answers true (page-layout runs
// that must not stop for messages).
void SetNotifierSilent(bool silent);
bool NotifierSilent();

// Shorter texts than this, without a number, go to a standard message box.
constexpr int kNotifierShortText = 40;

// The program's title, which message boxes without a caption of their own
// show ("Corvane 7"); the application name until a program sets it. Window
// captions are not touched: each window keeps the caption it sets.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The caption of the message window for a kind ("Error!" for an unknown one).
QString NotifierCaption(int kind);
// The lines the message window shows for a message: the text, the error
// table's entry for the number (title by kind, the text, its explanation),
// or the lines that say the table is missing or the number is not in it.
// Reads the table at tablePath; needs no window.
QStringList NotifierMemoLines(int kind, const QString& text, int errorNumber, const QString& tablePath);

// True the first time in a run it is asked about `what` (the name of one of
// the program's own files): a file of the program's that cannot be read or
// written is named once, not at each use. Tests forget what was said with
// ForgetToldAbout.
bool FirstTimeAbout(const QString& what);
void ForgetToldAbout();
