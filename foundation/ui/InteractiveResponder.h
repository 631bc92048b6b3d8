#pragma once
// The responder the programs install at start-up when a display exists:
// standard message boxes, and the program's message window for the messages
// the message routine sends there.

#include "platform/Responder.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QFileDialog;
class QPrintDialog;
class QPrinter;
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
// F1 in it opens the section of `helpContext` when one is given.
bool AskUserText(QWidget* parent, const QString& caption, const QString& prompt, QString& value, int helpContext = 0);

// The file dialogs: every file or folder a user names in a dialog is asked
// for here. `prepare` sets what a caller needs beyond the title, the start
// (a folder or a file) and the filter (a preview, the file type chosen at
// first, a default suffix), before the dialog shows. An empty answer means
// Cancel.
QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                             bool multiple = true, const std::function<void(QFileDialog&)>& prepare = {});
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        const std::function<void(QFileDialog&)>& prepare = {});
QString AskFolderName(QWidget* parent, const QString& title, const QString& start);
// The file to write: the dialog's own replace question is not used. With
// `checkTarget` the chosen file passes SaveTargetAccepted before it is
// returned; a caller that settles the name further (adds its own extension)
// checks the name it writes instead.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        bool checkTarget = true, const std::function<void(QFileDialog&)>& prepare = {});
// Whether a file may be written under the name a user gave: a folder, a
// device, a pipe and a file or folder the program may not write are refused
// with a warning naming them; an existing file is replaced only after Yes
// to a question naming it (No keeps it), unless it is `ownFile`, the
// document's own file. A name no file has passes.
bool SaveTargetAccepted(const QString& file, const QString& ownFile = QString());

// The print dialog, run through ExecModal. The file its "Print to File"
// entry names is a file the program writes, taken by the same rule as the
// file dialogs' names: on Print it must pass SaveTargetAccepted (a folder, a
// device or a pipe refused by name before anything opens it, an existing
// file replaced only after the program's own question), and the dialog
// stays open when it does not. A name typed without a folder means beside
// `defaultFile`; a printer without an output file of its own shows
// `defaultFile` when the entry is chosen. The "..." button asks through the
// file dialogs above. The printer's output file is the full name chosen;
// the print writes it through plat::PrintFileGuard. Returns the dialog's
// result.
int ExecPrintDialog(QPrintDialog& dialog, const QString& defaultFile = QString());
// The set-up of the program's printer, for every button that offers it
// (a page setup's "Printers", an index's "Printer Setup"): Qt's page setup
// over the current printer, its paper and orientation (for the PDF file
// printer, the paper of the file it writes), run through ExecModal. Where
// there is no printer to set up, the user is told so through the message
// layer instead. True when the user accepted the set-up; the printer is
// then changed.
bool ExecPrinterSetup(QWidget* parent);
// The file a print of `document` to a file writes unless the user names
// another: beside it, under its name with ".pdf". A document of no file,
// or one in the System folder (a compile's or a report's file, named by
// the program), prints to "Untitled.pdf" in the user's folder.
QString DefaultPrintFile(const QString& document);

// A file name a user typed into a dialog's field rather than chose in a file
// dialog, as the dialog's next step takes it: a name without a folder (or
// with a relative one) lies beside the document, in `documentFolder` (left
// as typed when no folder is given), never in the folder the program was
// started from; `suffix` (".las") is added to a name that has none, as the
// file dialogs' default suffix does (not to a folder's name). Blanks around
// the name are dropped; an empty field gives an empty name. Nothing is
// opened here; the checks come with SaveTargetAccepted and
// OpenSourceAccepted when the dialog takes the name (OK, Next, leaving the
// field), never on every keystroke.
QString TypedFileName(const QString& typed, const QString& documentFolder, const QString& suffix = QString());
// Whether a file a user named may be read: a name no file has, a folder, a
// device and a pipe are refused with a warning naming them, before anything
// opens the file. A regular file passes.
bool OpenSourceAccepted(const QString& file);
