#pragma once
// Driving modal dialogs from tests: a responder that says a user is there
// (so dialogs open), and an action run on the first modal dialog of a type
// once it is open.

#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace test {

// Records messages like RecordingResponder and reports an interactive user,
// installed for its scope.
class ScopedInteractiveResponder : public RecordingResponder {
public:
    ScopedInteractiveResponder() { plat::SetResponder(this); }
    ~ScopedInteractiveResponder() override { plat::SetResponder(nullptr); }
    bool interactive() const override { return true; }
};

// The timers of actions whose dialog has not opened yet.
inline QObject& PendingModalActions()
{
    static QObject* holder = new QObject;
    return *holder;
}

// Drops the actions still waiting for their dialog, so that none acts on a
// dialog of a later test; fixtures call it in their tear-down.
inline void DropPendingModalActions()
{
    for (QObject* timer : PendingModalActions().children())
        delete timer;
}

// Runs `action` on the first modal dialog of type D that opens.
template <class D>
void WhenModalOpens(std::function<void(D*)> action)
{
    auto* timer = new QTimer(&PendingModalActions());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

// Runs the dialog's own loop as exec() does, for at most `ms` milliseconds:
// a dialog still open then is closed and the test fails naming it, instead
// of waiting for ever on a dialog nothing answers. exec()'s result.
inline int ExecWithin(QDialog& dialog, int ms = 20000)
{
    constexpr int kGaveUp = -1000;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog] { dialog.done(kGaveUp); });
    limit.start(ms);
    const int result = dialog.exec();
    if (result == kGaveUp)
        ADD_FAILURE() << "gave up waiting " << ms / 1000 << " s for the dialog \"" << dialog.windowTitle().toStdString()
                      << "\" to close";
    return result;
}

// Clicks the menu path of window and runs action on the modal dialog it
// opens; true when the dialog opened and was closed again within limitMs,
// else the test fails naming the path and a dialog left open is closed.
inline bool InDialogOfMenu(QMainWindow* window, const QStringList& menu, const std::function<void(QDialog*)>& action,
                           int limitMs = 10000)
{
    bool ran = false;
    WhenModalOpens<QDialog>([&](QDialog* d) {
        ran = true;
        d->activateWindow();
        RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
        action(d);
    });
    if (!ClickMenuPath(window, menu)) {
        ADD_FAILURE() << "no menu item " << menu.join(" > ").toStdString();
        return false;
    }
    if (!RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, limitMs)) {
        ADD_FAILURE() << "the dialog of " << menu.join(" > ").toStdString() << " did not open and close";
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
        return false;
    }
    return true;
}

} // namespace test
