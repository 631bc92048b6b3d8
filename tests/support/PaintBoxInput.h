#pragma once
// Mouse input on the page window's paint box as a hand gives it, for the
// page program's window tests. Only for test binaries that link the
// page-layout library.

#include "pagelayout/QWReportFrm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

namespace test {

// A press, move or release of `button` at (x, y) of the paint box; a move
// names no button, a release holds none.
inline void PaintBoxMouse(qw::TQWReportFrm& window, QEvent::Type type, int x, int y,
                          Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF local(x, y);
    const QPointF global = window.PaintBox()->mapToGlobal(local);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QApplication::sendEvent(window.PaintBox(), &e);
}

// A press, moves in a few steps and a release with the left button, as a
// hand drags; it first waits out the double-click time of an earlier press.
inline void PaintBoxDrag(qw::TQWReportFrm& window, int x0, int y0, int x1, int y1,
                         Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QThread::msleep(60);
    PaintBoxMouse(window, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, mods);
    for (int k = 1; k <= 4; ++k)
        PaintBoxMouse(window, QEvent::MouseMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4, Qt::LeftButton,
                      mods);
    PaintBoxMouse(window, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, mods);
}

} // namespace test
