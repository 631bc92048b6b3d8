#pragma once
// Help: every help context id has an HTML page in the Help folder, listed in
// its "Contexts.txt" (lines "id=page.html#anchor": the page and the section
// about that window or dialog). A context without a page, or whose page is
// missing, opens the contents page "index.html". Pages open in the desktop's
// browser through xdg-open, whose exit status tells whether a browser showed
// the page; when none could, the user is told which file it is. Unattended
// runs write the page's address to standard error and the execution log
// instead, and tests may install an opener of their own.

#include <QString>
#include <QUrl>
#include <functional>

// A help context as the code writes it. Every context a window or dialog
// asks for is written HelpTopic(n) (0 alone stands for the contents page),
// so that the help test finds each one in the sources and holds it against
// a shipped page and anchor.
constexpr int HelpTopic(int id) { return id; }

// The help contexts the program uses.
enum THelpContext : int {
    hcMainWindow = HelpTopic(278),
    hcTutorial = HelpTopic(261),
    hcViewer = HelpTopic(174),
    hcCompileSelected = HelpTopic(47),
    hcCompileAll = HelpTopic(49),
    // The interval asked before the data editor compiles its data file.
    hcCompileInterval = HelpTopic(7052),
    hcImportExistingSymbol = HelpTopic(7053),
    hcOpenLog = HelpTopic(305),
};

// The page of a context in the help folder, with the section's anchor as
// the address's fragment (the contents page when the context has none or its
// page is missing).
QUrl HelpPageUrl(int context, const QString& helpFolder);
// Opens the page of a context from gHelpFolder; false when nothing opened,
// after saying so with the page's file name (`quietOnFailure`: only the
// execution log is told, as for the tutorial at start-up).
bool ShowHelpContext(int context, bool quietOnFailure = false);
// Tests: replaces the browser; an empty function restores it.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);
