#pragma once
// The message responder: every question or message a model has for the user
// goes through the installed responder. The interactive responder (installed
// by the programs' start-up when a display exists) shows a dialog; the
// unattended responder (tests, batch runs, no display) writes the message to
// standard error and to the installed log sink and returns the default answer.
// Nothing may block on a hidden dialog.

#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

enum class MessageKind { Information = 1, Error = 2, Warning = 3, Confirmation = 4 };

enum Answer : unsigned {
    ansNone = 0,
    ansOk = 1,
    ansCancel = 2,
    ansYes = 4,
    ansNo = 8,
    ansAbort = 16,
    ansRetry = 32,
    ansIgnore = 64,
    ansYesToAll = 128,
};

struct Message {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    unsigned buttons = ansOk;   // the Answer values offered
    Answer defaultAnswer = ansOk; // what the unattended responder returns
    int errorNumber = 0;
    // The message routine's own window: when set, an interactive responder
    // shows windowLines in that window (caption is its title) instead of a
    // standard message box. The unattended responder ignores both.
    bool ownWindow = false;
    QStringList windowLines;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Answer ask(const Message& m) = 0;
    virtual bool interactive() const { return false; }
};

class UnattendedResponder : public Responder {
public:
    Answer ask(const Message& m) override;
};

// The responder every message goes through: it hands the message to the
// installed responder (the unattended one until another is installed),
// holding it back while a drawing is in progress (see DrawingScope).
Responder& CurrentResponder();
// Installs a responder (not owned); nullptr restores the unattended one.
void SetResponder(Responder* r);
// The responder installed with SetResponder (nullptr for the unattended
// one), for code that installs its own for a while and puts it back.
Responder* InstalledResponder();
// From now on every message is answered as the unattended responder answers
// it, whatever is installed: the program is ending and nobody is assumed to
// be at the screen (a termination signal). A box that is open when this is
// set is answered with AnswerOfABoxTheEndClosed once it closes.
void SetAnswerUnattended(bool on);
bool AnsweringUnattended();
// The answer of a box that was waiting for the user when the program's end
// closed it: nobody chose, so a question is declined (Cancel where the box
// offers it, else No) and nothing new starts on the way out; the save
// question of work already kept is answered No (SetWorkKept); any other
// message keeps its default answer.
Answer AnswerOfABoxTheEndClosed(const Message& m);
// The program is ending without the user and every modified document has
// been kept as a recovery copy: while this is set, the unattended answer to
// a question that offers Yes, No and Cancel (a closing window's "save the
// changes?") is No, so the windows close without writing over the user's
// files. Every other message keeps its default answer.
void SetWorkKept(bool on);
bool WorkKept();
// Lines the unattended responder also hands on (the execution log installs one).
void SetMessageLogSink(std::function<void(const QString&)> sink);
// True when CORVANE_UNATTENDED is set or no display is available.
bool RunningUnattended();

// Drawings. While one is in progress (a window paints, a page or a log is
// printed or exported) no box may open: a box would run an event loop inside
// the drawing, which may then draw again or close the window under it. A
// message asked for while a drawing is in progress, with a user present, is
// answered with its default answer and shown once the outermost drawing has
// ended, from the event loop. Messages to nobody (tests, batch runs) are
// written at once, as they never wait.
class DrawingScope {
public:
    DrawingScope();
    ~DrawingScope();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;
};
bool DrawingInProgress();
// Messages held back by a drawing and not shown yet.
int DeferredMessageCount();

// A modal window that opened while a drawing is in progress went around the
// message layer. What happens then: the hook installed here is called with
// a description of the window; without one, the sanitizer build writes the
// description and the call stack to standard error and aborts, other builds
// write the description only. The test suites install a hook that fails the
// test that drew.
void SetModalDuringDrawingHook(std::function<void(const QString& what)> hook);
void ReportModalDuringDrawing(const QString& what);
// The caller's stack as text (one frame a line), for such reports.
QString CallStackText();

// Convenience: asks the installed responder.
Answer Ask(MessageKind kind, const QString& caption, const QString& text, unsigned buttons, Answer defaultAnswer);

} // namespace plat
