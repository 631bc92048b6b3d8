#pragma once
// Help: every help context id has an HTML page in the Help folder, listed in
// its "Contexts.txt" (lines "id=page.html"). A context without a page, or
// whose page is missing, opens the contents page "index.html". Pages open in
// the desktop's browser; unattended runs write the page's address to standard
// error and the execution log instead, and tests may install an opener of
// their own.

#include <QString>
#include <QUrl>
#include <functional>

// The help contexts the program uses.
enum THelpContext : int {
    hcMainWindow = 278,
    hcTutorial = 261,
    hcViewer = 174,
    hcCompileSelected = 47,
    hcCompileAll = 49,
    hcOpenLog = 305,
};

// The page of a context in the help folder (the contents page when the
// context has none or its page is missing).
QUrl HelpPageUrl(int context, const QString& helpFolder);
// Opens the page of a context from gHelpFolder; false when nothing opened,
// after saying so with the page's file name (`quietOnFailure`: only the
// execution log is told, as for the tutorial at start-up).
bool ShowHelpContext(int context, bool quietOnFailure = false);
// Tests: replaces the browser; an empty function restores it.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);
