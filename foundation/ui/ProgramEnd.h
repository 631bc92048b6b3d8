#pragma once
// Ending the program from outside a command of the user's: a termination
// signal (a logout, a service manager) or "Cancel (Terminate Program)" in a
// message window. The end is carried out the way File > Exit carries it out,
// and only from the program's main event loop itself: every dialog, box and
// popup that is open is cancelled first, and the exit waits until no command
// is still on the stack (an operation that lets events through, a modal
// loop), so that no window is deleted under its own code.

#include <QStringList>

#include <functional>

class QObject;

namespace programend {

// The program's own way of ending (its main window's close, with the save
// questions). Each program installs it while its main window lives and
// removes it (an empty function) before the window goes.
void SetProgramExit(std::function<void()> exit);
bool HasProgramExit();

// The program's main loop: QApplication::exec, marked so that an end asked
// for before or outside it waits for it. Programs call this instead of exec;
// code without a main loop (the test suites) ends from the outermost level
// of events instead.
int RunMainLoop();
// Marks the process as one whose end waits for RunMainLoop (a program's main
// calls it before its start-up, so that an end asked for during the start-up
// is carried out once the main loop runs).
void DeclareMainLoop();

// Asks the program to end. `unattended`: nobody is assumed to be at the
// screen (a signal): every message asked from then on is answered with its
// default answer and written to standard error and the execution log instead
// of a box; a running operation stops at its next progress point (its
// cancel); the open work is kept as recovery copies (SetWorkKeeper) before
// any dialog is cancelled, so that a dialog's own document (a list being
// edited) is kept too, and the windows close without saving over the
// user's files. An end that a window still refuses gives the user the
// program back as it was: messages are shown again and the copies written
// for it are removed.
void RequestProgramEnd(bool unattended);
bool ProgramEndRequested();

// SIGTERM, SIGINT and SIGHUP request the end, unattended. Needs the
// application object; returns false when the signals cannot be caught. An
// exit from inside the main loop that is none of the program's (the window
// system's connection broke) keeps the open work as the end does.
bool InstallTerminationHandling();

// The work a window holds, kept when the program ends without its user (a
// signal, a lost display): the keeper writes a recovery copy of each
// modified document it holds (RecoveryCopyName, through the one writer,
// never over the user's file) and adds the copy's name to `kept`; false
// when a copy could not be written (the message says which). `orderly` is
// false when the windows can no longer be used (only the documents are
// written). Installed while the owner lives; an empty keeper removes it.
using WorkKeeper = std::function<bool(bool orderly, QStringList& kept)>;
void SetWorkKeeper(QObject* owner, WorkKeeper keeper);
// Runs every keeper; false when one failed.
bool KeepOpenWork(bool orderly, QStringList& kept);

// A new name in the recovery folder for a copy of the document `fileName`
// (its name, or a title for a document without a file; `extension`, with
// its dot, is added when the name has none), the folder made. Empty with
// the reason in `error` when the folder cannot be made.
QString RecoveryCopyName(const QString& fileName, const QString& extension, QString* error = nullptr);

// The copies kept when the program last ended without its user: each is
// named in a question: Yes opens it (`open`, false when it could not be
// opened), No discards it, Cancel keeps it for the next start. Unattended,
// each is named and kept. The number of copies offered.
int OfferKeptWork(const std::function<bool(const QString& copy)>& open);

// A document opened from a recovery copy (Yes at the start) is work that
// exists nowhere else: it is modified and tied to no file, so its Save asks
// for a place; it is shown by the document's own name (the copy's name,
// without the number a second copy of the same name got) with a mark that
// it is recovered; and the copy stays in the recovery folder until the work
// is safe: saved under a name, discarded by the user's own answer, or kept
// again as a newer copy by another end without the user.
class RecoveredWork {
public:
    RecoveredWork() = default;
    RecoveredWork(const RecoveredWork& other) : m_copy(other.m_copy) {}
    RecoveredWork& operator=(const RecoveredWork& other)
    {
        m_copy = other.m_copy;
        return *this;
    }
    ~RecoveredWork();
    // The document now holds the copy whole.
    void Take(const QString& copy);
    bool Held() const { return !m_copy.isEmpty(); }
    QString Copy() const { return m_copy; }
    // The document's own name ("Well 7.qw6"); empty when none is held.
    QString DocumentName() const;
    // The name with the mark: "Well 7.qw6 (recovered)".
    QString Title() const;
    // Where the Save of the work starts: the document's own name in
    // `folder` (the folder the user last took files from), or in the
    // documents folder when that is none, is gone or is the recovery folder.
    QString SaveProposal(const QString& folder) const;
    // The work is safe (saved under a name, or discarded by the user): the
    // copy goes. While the program ends without its user the copy stays:
    // the save questions answered then discard nothing.
    void Release();
    // The user's answer discards the work (No to its save question). Within
    // a DiscardRound the copy stays, and the document holds it, until the
    // round goes through; outside one it goes at once (Release).
    void Discard();
    // Another end kept the work again as `newCopy`: the older copy goes and
    // the document is tied to the new one.
    void KeptAgain(const QString& newCopy);

private:
    QString m_copy;
};

// A step of the user's that asks about documents before it does what it
// was asked for, and that a later answer may still call off: the
// program's close asking every open document in turn (No on one, Cancel
// on a later one), a File > Open asking about the document shown and then
// for the file. A document discarded during the round keeps its recovery
// copy until GoesThrough; a round that ends without it (called off) has
// discarded nothing, and the documents stay recovered work. Rounds opened
// inside an open one belong to it: the outermost decides.
class DiscardRound {
public:
    DiscardRound();
    ~DiscardRound();
    DiscardRound(const DiscardRound&) = delete;
    DiscardRound& operator=(const DiscardRound&) = delete;
    // The step is done: the copies of the documents discarded in it go
    // (the outermost round's; an inner one leaves that to it).
    void GoesThrough();

private:
    bool m_outermost = false;
};

// True when `path` lies in the recovery folder (no place to save a user's
// document in, nor to start a file dialog in).
bool InRecoveryFolder(const QString& path);

// The folder a Save of recovered work (or of a document without a folder
// of its own) starts in: `preferred`, the folder the user last took files
// from, when it is a folder outside the recovery folder, else the user's
// documents folder (or home).
QString FolderToSaveIn(const QString& preferred);

// Events being delivered on the main thread one inside the other; the
// application object counts them.
int& EventDeliveryDepth();

} // namespace programend
