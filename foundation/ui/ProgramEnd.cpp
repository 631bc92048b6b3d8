#include "foundation/ui/ProgramEnd.h"

#include "platform/Responder.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace programend {

namespace {
std::function<void()>& ProgramExit()
{
    static std::function<void()> exit;
    return exit;
}

bool g_requested = false;
bool g_mainLoopDeclared = false;
bool g_mainLoopRunning = false;
bool g_attemptPosted = false;

// How often a request that cannot be carried out yet is looked at again.
constexpr int kRetryMs = 20;

void Attempt();

void PostAttempt(int delayMs)
{
    if (g_attemptPosted || !qApp)
        return;
    g_attemptPosted = true;
    QTimer::singleShot(delayMs, qApp, [] {
        g_attemptPosted = false;
        Attempt();
    });
}

// True when the event being delivered now came straight from the main loop:
// no command is on the stack under it.
bool AtTheMainLoop()
{
    const int level = QThread::currentThread()->loopLevel();
    if (EventDeliveryDepth() > 1)
        return false;
    if (g_mainLoopDeclared)
        return g_mainLoopRunning && level == 1;
    return level == 0;
}

// Cancels the innermost popup, dialog or box; true when one was open.
bool CancelInnermostWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return true;
    }
    return false;
}

void Attempt()
{
    if (!g_requested)
        return;
    // Each window gets the event loop back (its own code returns) before
    // the next is cancelled.
    if (CancelInnermostWindow() || !AtTheMainLoop() || !ProgramExit()) {
        PostAttempt(kRetryMs);
        return;
    }
    g_requested = false;
    // A copy: the exit may remove the installed function.
    const std::function<void()> exit = ProgramExit();
    exit();
}
} // namespace

void SetProgramExit(std::function<void()> exit)
{
    ProgramExit() = std::move(exit);
    if (g_requested)
        PostAttempt(0);
}

bool HasProgramExit()
{
    return bool(ProgramExit());
}

int& EventDeliveryDepth()
{
    static int depth = 0;
    return depth;
}

void DeclareMainLoop()
{
    g_mainLoopDeclared = true;
}

int RunMainLoop()
{
    DeclareMainLoop();
    g_mainLoopRunning = true;
    if (g_requested)
        PostAttempt(0);
    const int rc = QApplication::exec();
    g_mainLoopRunning = false;
    return rc;
}

void RequestProgramEnd(bool unattended)
{
    if (unattended)
        plat::SetAnswerUnattended(true);
    g_requested = true;
    PostAttempt(0);
}

bool ProgramEndRequested()
{
    return g_requested;
}

bool InstallTerminationHandling()
{
    return plat::OnTerminationSignal([](int) { RequestProgramEnd(true); });
}

} // namespace programend
