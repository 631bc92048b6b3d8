/*
 * Answers questions about resolution, desktop size and the primary rectangle from one shared
 * state. Each query first reads the environment, then takes the pinned values, else asks Qt's
 * primary screen, else falls back on the defaults in that state. Pinning replaces the values and
 * unpinning restores the defaults.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace plat {

namespace {
struct ScreenState {
    bool pinned = false;
    bool envRead = false;
    int ppi = 96;
    Size size{1920, 1080};
    Rect primary{0, 0, 1920, 1080};
};
ScreenState g_screen;

void readEnvironment()
{
    if (g_screen.envRead)
        return;
    // Set before parsing, so a missing or malformed value is not parsed again at every query.
    g_screen.envRead = true;
    const QString env = qEnvironmentVariable("CORVANE_SCREEN");
    static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)$"));
    auto m = re.match(env.trimmed());
    if (m.hasMatch()) {
        int w = m.captured(1).toInt(), h = m.captured(2).toInt(), p = m.captured(3).toInt();
        // toInt() gives 0 for a number too large for an int, so an overflowing part is refused
        // like a zero and the defaults stay.
        if (w > 0 && h > 0 && p > 0) {
            g_screen.pinned = true;
            g_screen.size = {w, h};
            g_screen.primary = {0, 0, w, h};
            g_screen.ppi = p;
        }
    }
}
} // namespace

int Screen::pixelsPerInch()
{
    readEnvironment();
    if (!g_screen.pinned && qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            return qRound(s->logicalDotsPerInch());
    }
    return g_screen.ppi;
}

Size Screen::desktopSize()
{
    readEnvironment();
    if (!g_screen.pinned && qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QRect g = s->availableVirtualGeometry();
            return {g.width(), g.height()};
        }
    }
    return g_screen.size;
}

Rect Screen::primaryRect()
{
    readEnvironment();
    if (!g_screen.pinned && qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->geometry();
            // Right and bottom are exclusive: a screen at left 0 and 1920 wide gives 1920, where
            // QRect::right() would give 1919.
            return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    return g_screen.primary;
}

void Screen::pin(int ppi, int width, int height)
{
    pinMonitors(ppi, Rect{0, 0, width, height}, Rect{0, 0, width, height});
}

void Screen::pinMonitors(int ppi, const Rect& primary, const Rect& desktop)
{
    // Without this the next query would read the environment and could replace the values pinned
    // here.
    g_screen.envRead = true;
    g_screen.pinned = true;
    g_screen.ppi = ppi;
    g_screen.size = {desktop.width(), desktop.height()};
    g_screen.primary = primary;
}

void Screen::unpin()
{
    // Clears envRead too, so the next query reads the environment again and may pin from it.
    g_screen = ScreenState{};
}

bool Screen::pinned()
{
    readEnvironment();
    return g_screen.pinned;
}

} // namespace plat
