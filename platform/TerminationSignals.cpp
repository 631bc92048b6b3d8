#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <qguiapplication_platform.h>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define CORVANE_ASK_XCB 1
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {
int g_fds[2] = {-1, -1};
std::function<void(int)> g_handler;
volatile std::sig_atomic_t g_endRequested = 0;
QSocketNotifier* g_notifier = nullptr;
// A logout or a closed terminal (SIGHUP) ends the program as SIGTERM does.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int sig)
{
    const int saved = errno;
    g_endRequested = 1;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_fds[0] >= 0)
        (void)!::write(g_fds[0], &b, 1);
    errno = saved;
}
} // namespace

bool CatchTerminationSignals()
{
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    return true;
}

const char kStoppedForTheEnd[] = "stopped, the program is ending";

bool EndRequested() { return g_endRequested != 0 || DisplayLost(); }
void SetEndRequested(bool on) { g_endRequested = on ? 1 : 0; }

bool DisplayLost()
{
    // The connection's error is set by the thread that reads the window
    // system's events as soon as the connection breaks; the main thread
    // sees it only when it comes back to its events.
#if defined(CORVANE_ASK_XCB)
    // Long jobs ask at every record: the connection is looked up once for
    // each application object, and only its error flag is read after that.
    static std::atomic<QCoreApplication*> lookedUpFor{nullptr};
    static std::atomic<xcb_connection_t*> connection{nullptr};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (lookedUpFor.load(std::memory_order_acquire) != app) {
        const auto* gui = qobject_cast<QGuiApplication*>(app);
        const auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection.store(x11 ? x11->connection() : nullptr, std::memory_order_relaxed);
        lookedUpFor.store(app, std::memory_order_release);
    }
    xcb_connection_t* c = connection.load(std::memory_order_relaxed);
    return c && xcb_connection_has_error(c) != 0;
#else
    // A window system this build cannot ask: its loss is seen when the
    // job lets events through again.
    return false;
#endif
}

bool OnTerminationSignal(std::function<void(int)> handler)
{
    g_handler = std::move(handler);
    if (!g_handler) {
        // The default again: the signal ends the process.
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        for (int sig : kSignals)
            ::sigaction(sig, &sa, nullptr);
        return true;
    }
    if (!CatchTerminationSignals())
        return false;
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
            unsigned char b = 0;
            while (::read(g_fds[1], &b, 1) == 1) {
                if (g_handler)
                    g_handler(int(b));
            }
        });
    }
    // A signal caught before the handler was there waits in the pipe, and
    // the notifier reports it once the event loop looks.
    return true;
}

} // namespace plat
