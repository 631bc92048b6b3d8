#pragma once
// How the data editor's LAS and column-tool dialogs are run: by the installed
// runner (tests and batch runs fill in the dialog and return its result), or
// shown modally. Without a runner, an unattended run shows nothing and the
// dialog counts as cancelled, so nothing blocks on a hidden window.

#include <QDialog>
#include <functional>

using TDialogRunner = std::function<int(QDialog& dialog)>;
// Installs a runner; an empty one restores the default.
void SetDialogRunner(TDialogRunner runner);
int RunModalDialog(QDialog& dialog);
