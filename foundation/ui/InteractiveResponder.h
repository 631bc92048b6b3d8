#pragma once
// The responder the programs install at start-up when a display exists:
// standard message boxes, and the program's message window for the messages
// the message routine sends there.

#include "platform/Responder.h"

#include <QString>

class QDialog;
class QWidget;

class InteractiveResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override;
    bool interactive() const override { return true; }
};

// Installs one interactive responder for the program's life, unless the run
// is unattended (CORVANE_UNATTENDED or no display). True when installed.
bool InstallInteractiveResponder();

// The message layer's modal runs: every modal dialog outside the dialog's own
// code, and every input box, opens through these. A dialog asked for while a
// drawing is in progress is not opened (it would run an event loop inside
// the drawing): that is reported (plat::ReportModalDuringDrawing) and the
// dialog is taken as cancelled. Returns the dialog's result.
int ExecModal(QDialog& dialog);
// The input box for one line of text: true with the text in `value` on OK.
bool AskUserText(QWidget* parent, const QString& caption, const QString& prompt, QString& value);

// The file dialogs of the message layer; an empty name when the user
// cancels or nobody is there to choose. The open dialog takes an existing
// file only. The save dialog asks nothing itself: a chosen name (given
// `defaultSuffix` when it has no extension) of an existing file other than
// `own` (the document's own file) is taken only when the user answers Yes
// to AskReplaceFile.
QString ChooseOpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString ChooseSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                           const QString& defaultSuffix, const QString& own = QString());
