/*
 * Routes messages and questions to the installed responder, or to one that prints them to stderr
 * and answers without a user. Ask() builds a Message and hands it to the guard that
 * CurrentResponder() returns, which looks up the real responder on every call. While a
 * DrawingScope is alive, a message for an interactive responder is queued and its default answer
 * returned at once; the end of the outermost scope arranges for the queue to be shown. All state
 * is in globals without locking, so calls must not overlap across threads.
 */
#include "platform/Responder.h"

#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <execinfo.h>

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_HAS_SANITIZER_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_HAS_SANITIZER_STACK 1
#endif
#endif
#ifdef CORVANE_HAS_SANITIZER_STACK
#include <sanitizer/common_interface_defs.h>
#endif

namespace plat {

namespace {
UnattendedResponder g_unattended;
// Not owned: nothing here deletes it, so it must stay alive while installed. Null leaves the
// unattended responder to answer.
Responder* g_current = nullptr;
std::function<void(const QString&)> g_logSink;
std::function<void(const QString&)> g_modalHook;
// A count, not a flag: an inner drawing that ends must not release messages while an outer one is
// still running.
int g_drawingDepth = 0;
std::deque<Message> g_deferred;
bool g_flushPosted = false;
bool g_answerUnattended = false;
bool g_workKept = false;

// The unattended switch overrides the installed responder without removing it, so switching it off
// brings that responder back.
Responder& Installed() { return g_current && !g_answerUnattended ? *g_current : g_unattended; }

void FlushDeferredMessages();

void PostFlush()
{
    if (g_deferred.empty() || g_flushPosted)
        return;
    // Without an application object there is no event loop to fire the timer, so the queue is
    // shown right here.
    if (!QCoreApplication::instance()) {
        FlushDeferredMessages();
        return;
    }
    g_flushPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Cleared before the flush, so a drawing that ends while a message is shown can post
        // another flush for what it held back.
        g_flushPosted = false;
        FlushDeferredMessages();
    });
}

// Shows the held-back messages in the order they were asked for; a drawing
// that starts while one is shown holds back the rest again.
void FlushDeferredMessages()
{
    while (!g_deferred.empty() && g_drawingDepth == 0) {
        // Copied and removed before asking, since ask() may re-enter and change the queue: a
        // reference could dangle, and a nested flush would show the message twice.
        const Message m = g_deferred.front();
        g_deferred.pop_front();
        // The answer is dropped: the asker already went on with the default one.
        Installed().ask(m);
    }
}

// What CurrentResponder hands out: the installed responder behind the
// drawing guard.
class GuardedResponder : public Responder {
public:
    Answer ask(const Message& m) override
    {
        Responder& r = Installed();
        // A responder that is not interactive is asked at once, even during a drawing.
        if (g_drawingDepth > 0 && r.interactive()) {
            g_deferred.push_back(m);
            return m.defaultAnswer;
        }
        return r.ask(m);
    }
    bool interactive() const override { return Installed().interactive(); }
};
GuardedResponder g_guard;

const char* kindName(MessageKind k)
{
    switch (k) {
    case MessageKind::Information: return "Information";
    case MessageKind::Error: return "Error";
    case MessageKind::Warning: return "Warning";
    case MessageKind::Confirmation: return "Confirmation";
    }
    return "Message";
}
// A closing window's "save the changes?" (Yes, No and Cancel) while the end
// has kept every modified document: No.
bool SaveQuestionOfKeptWork(const Message& m)
{
    constexpr unsigned kSaveQuestion = ansYes | ansNo | ansCancel;
    return g_workKept && (m.buttons & kSaveQuestion) == kSaveQuestion;
}
} // namespace

Answer UnattendedResponder::ask(const Message& m)
{
    QString line = QString::fromLatin1(kindName(m.kind));
    if (m.errorNumber != 0)
        line += QStringLiteral(" #") + QString::number(m.errorNumber);
    if (!m.caption.isEmpty())
        line += QStringLiteral(" [") + m.caption + QLatin1Char(']');
    line += QStringLiteral(": ") + m.text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    if (g_logSink)
        g_logSink(line);
    // Tested after the logging, so the question is recorded even when kept work decides its
    // answer.
    if (SaveQuestionOfKeptWork(m))
        return ansNo;
    return m.defaultAnswer;
}

Answer AnswerOfABoxTheEndClosed(const Message& m)
{
    if (SaveQuestionOfKeptWork(m))
        return ansNo;
    // Cancel is preferred to No: Yes, No and Cancel together give Cancel (No if the work was
    // kept), Yes and No give No, and a confirmation with neither No nor Cancel gets its default.
    if (m.kind == MessageKind::Confirmation || (m.buttons & ansYes)) {
        if (m.buttons & ansCancel)
            return ansCancel;
        if (m.buttons & ansNo)
            return ansNo;
    }
    return m.defaultAnswer;
}

Responder& CurrentResponder() { return g_guard; }
void SetAnswerUnattended(bool on) { g_answerUnattended = on; }
bool AnsweringUnattended() { return g_answerUnattended; }
void SetWorkKept(bool on) { g_workKept = on; }
bool WorkKept() { return g_workKept; }
Responder* InstalledResponder() { return g_current; }
void SetResponder(Responder* r)
{
    // The guard stands for whatever is installed: installing it changes nothing.
    if (r != &g_guard)
        g_current = r;
}

DrawingScope::DrawingScope() { ++g_drawingDepth; }

DrawingScope::~DrawingScope()
{
    if (--g_drawingDepth == 0)
        PostFlush();
}

bool DrawingInProgress() { return g_drawingDepth > 0; }
int DeferredMessageCount() { return int(g_deferred.size()); }

void SetModalDuringDrawingHook(std::function<void(const QString&)> hook) { g_modalHook = std::move(hook); }

void ReportModalDuringDrawing(const QString& what)
{
    // A hook replaces the whole report, including the abort of a sanitizer build.
    if (g_modalHook) {
        g_modalHook(what);
        return;
    }
    std::fprintf(stderr, "A modal window opened while a drawing is in progress: %s\n", what.toLocal8Bit().constData());
#ifdef CORVANE_SANITIZE_BUILD
    std::fprintf(stderr, "%s\n", CallStackText().toLocal8Bit().constData());
#ifdef CORVANE_HAS_SANITIZER_STACK
    __sanitizer_print_stack_trace();
#endif
    std::abort();
#endif
}

QString CallStackText()
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    QString text;
    // Frame 0 is this function itself, so it is skipped and the caller is numbered #0.
    for (int i = 1; i < n; ++i) {
        // backtrace_symbols returns null when it cannot allocate; the bare address in hex then
        // stands in.
        QString line = names ? QString::fromLocal8Bit(names[i]) : QString::number(quintptr(frames[i]), 16);
        // "binary(mangled+offset) [address]": the name demangled where it can be.
        const qsizetype open = line.indexOf(QLatin1Char('(')), plus = line.indexOf(QLatin1Char('+'), open);
        // For "app(_Z3foov+0x1c)", open is 3 and plus is 11, so the 7 characters between are
        // demangled, giving "app(foo()+0x1c)". In "app(+0x1c)" plus is open + 1: there is no name,
        // and the line stays as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            if (char* d = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status)) {
                line = line.left(open + 1) + QString::fromLatin1(d) + line.mid(plus);
                std::free(d);
            }
        }
        text += QStringLiteral("  #%1 ").arg(i - 1) + line + QLatin1Char('\n');
    }
    // The names are one malloc'd block, so the strings are not freed singly.
    std::free(names);
    return text;
}
void SetMessageLogSink(std::function<void(const QString&)> sink) { g_logSink = std::move(sink); }

bool RunningUnattended()
{
    // Any value that is not empty counts, even "0".
    if (!qEnvironmentVariableIsEmpty("CORVANE_UNATTENDED"))
        return true;
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

Answer Ask(MessageKind kind, const QString& caption, const QString& text, unsigned buttons, Answer defaultAnswer)
{
    Message m;
    m.kind = kind;
    m.caption = caption;
    m.text = text;
    m.buttons = buttons;
    m.defaultAnswer = defaultAnswer;
    return CurrentResponder().ask(m);
}

} // namespace plat
