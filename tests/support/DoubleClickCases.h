#pragma once
// The ways a double click reaches a widget that decides it by the events'
// own timestamps (the page window's paint box, the designer's canvas), as
// one table for the windows' tests: how many times the double click acts
// on the item at a point, whatever the wall time between the events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPoint>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <functional>
#include <vector>

namespace test {

struct DoubleClickCase {
    const char* what;
    std::function<void()> input;
    int acts; // how many times the double click acts on the item
};

// The cases at `at` of `widget`. `send(type, time)` gives one left-button
// event at the point with that timestamp; `clock` is the input's time,
// moved past each case's events.
inline std::vector<DoubleClickCase> DoubleClickCases(QWidget* widget, QPoint at, quint64& clock,
                                                     const std::function<void(QEvent::Type, quint64)>& send)
{
    // Well past the double-click time in wall time.
    const auto handledLate = [] { QThread::msleep(QApplication::doubleClickInterval() + 200); };
    // Press, release, the second press (with the window system's
    // double-click event of its time, or without), release.
    const auto twoPresses = [&clock, send, handledLate](bool late, bool withEvent) {
        return [&clock, send, handledLate, late, withEvent] {
            const quint64 t = clock += 100000;
            send(QEvent::MouseButtonPress, t);
            send(QEvent::MouseButtonRelease, t + 20);
            if (late)
                handledLate();
            send(QEvent::MouseButtonPress, t + 80);
            if (withEvent)
                send(QEvent::MouseButtonDblClick, t + 80);
            send(QEvent::MouseButtonRelease, t + 100);
            clock = t + 100;
        };
    };
    return {
        {"the second press handled late, its time close", twoPresses(true, false), 1},
        {"as the window system gives it, the second press handled late", twoPresses(true, true), 1},
        {"as the window system gives it", twoPresses(false, true), 1},
        {"a double-click event alone, long after the click before it",
         [widget, at, handledLate] {
             handledLate();
             QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
         },
         1},
        {"two clicks whose times are far apart, handled at once",
         [widget, at] {
             QTest::mouseClick(widget, Qt::LeftButton, {}, at);
             QTest::mouseClick(widget, Qt::LeftButton, {}, at);
         },
         0},
    };
}

// Runs each case after `before` (the item made ready as a user makes it,
// e.g. chosen by a click of its own) and expects `acted`, counted from zero
// for each case, to be what the case says, with no dialog left open.
inline void ExpectDoubleClicksAct(const std::vector<DoubleClickCase>& cases, const std::function<void()>& before,
                                  int& acted)
{
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (before)
            before();
        if (::testing::Test::HasFatalFailure())
            return;
        acted = 0;
        c.input();
        QApplication::processEvents();
        EXPECT_EQ(acted, c.acts);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

} // namespace test
