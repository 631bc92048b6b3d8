#pragma once
// Mouse input on the page window's paint box as a hand gives it, for the
// page program's window tests. Only for test binaries that link the
// page-layout library.

#include "pagelayout/QWReportFrm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

namespace test {

// The input's time (ms) the paint box's events carry: each event 1 ms after
// the one before, so presses sent one after another are a double click
// however long they take to be handled; PaintBoxPause moves it past any
// double-click time.
inline quint64& PaintBoxTime()
{
    static quint64 time = 1000000;
    return time;
}
inline void PaintBoxPause() { PaintBoxTime() += 100000; }

// A press, move, release or double-click event of `button` at (x, y) of the
// paint box; a move names no button, a release holds none. `time`: the
// event's timestamp (0: the next of PaintBoxTime).
inline void PaintBoxMouse(qw::TQWReportFrm& window, QEvent::Type type, int x, int y,
                          Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
                          quint64 time = 0)
{
    const QPointF local(x, y);
    const QPointF global = window.PaintBox()->mapToGlobal(local);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    e.setTimestamp(time ? time : ++PaintBoxTime());
    QApplication::sendEvent(window.PaintBox(), &e);
}

// A double click as the window system gives it, after a pause: press,
// release, the second press, the double-click event of the second press's
// time, release.
inline void PaintBoxDoubleClick(qw::TQWReportFrm& window, int x, int y)
{
    PaintBoxPause();
    PaintBoxMouse(window, QEvent::MouseButtonPress, x, y);
    PaintBoxMouse(window, QEvent::MouseButtonRelease, x, y);
    const quint64 second = ++PaintBoxTime();
    PaintBoxMouse(window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::NoModifier, second);
    PaintBoxMouse(window, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::NoModifier, second);
    PaintBoxMouse(window, QEvent::MouseButtonRelease, x, y);
}

// A press, moves in a few steps and a release with the left button, as a
// hand drags; it first pauses past the double-click time of an earlier press.
inline void PaintBoxDrag(qw::TQWReportFrm& window, int x0, int y0, int x1, int y1,
                         Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    PaintBoxPause();
    PaintBoxMouse(window, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, mods);
    for (int k = 1; k <= 4; ++k)
        PaintBoxMouse(window, QEvent::MouseMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4, Qt::LeftButton,
                      mods);
    PaintBoxMouse(window, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, mods);
}

} // namespace test
