#include "foundation/ui/ProgramApplication.h"

#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/ui/DialogFields.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/Responder.h"

#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

TProgramApplication::TProgramApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    GuardDialogFields(this);
}

namespace {
// Counts the events delivered on the main thread while one is delivered.
struct DeliveryCount {
    bool counted;
    explicit DeliveryCount(bool mainThread) : counted(mainThread)
    {
        if (counted)
            ++programend::EventDeliveryDepth();
    }
    ~DeliveryCount()
    {
        if (counted)
            --programend::EventDeliveryDepth();
    }
};
} // namespace

bool TProgramApplication::notify(QObject* receiver, QEvent* event)
{
    // No exception leaves an event handler: one thrown through Qt's event
    // delivery would unwind a dialog's exec() and leave the dialog pointing
    // at its finished event loop (it crashes when it is closed or deleted).
    // What a handler did not catch is reported here, through the message
    // layer, and the event counts as not taken.
    try {
        return deliver(receiver, event);
    } catch (const ESilentAbort&) {
        return false; // its message was shown
    } catch (const std::exception& e) {
        ReportEscapedException(ExceptionMessage(e));
    } catch (...) {
        ReportEscapedException(QString());
    }
    return false;
}

void ReportEscapedException(const QString& what)
{
    ShowError(what.isEmpty() ? QStringLiteral("The command was stopped by an unexpected error.")
                             : QStringLiteral("The command was stopped: %1").arg(what));
}

bool TProgramApplication::deliver(QObject* receiver, QEvent* event)
{
    const DeliveryCount delivering(QThread::currentThread() == thread());
    switch (event->type()) {
    case QEvent::Paint: {
        const plat::DrawingScope drawing;
        return QApplication::notify(receiver, event);
    }
    case QEvent::Show:
        if (plat::DrawingInProgress() && receiver->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(receiver);
            if (w->isWindow() && w->isModal())
                plat::ReportModalDuringDrawing(QStringLiteral("%1 \"%2\"")
                                                   .arg(QString::fromLatin1(w->metaObject()->className()),
                                                        w->windowTitle()));
        }
        break;
    case QEvent::KeyPress:
        // F1 in a window that names its help section opens it, whichever
        // field has the focus (a file dialog's name field takes every key);
        // in another window, F1 that nothing took presses its Help button.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && receiver->isWidgetType()) {
            auto* w = static_cast<QWidget*>(receiver);
            if (DialogHelpContext(w) > 0) {
                ShowWindowHelp(w);
                event->accept();
                return true;
            }
            const bool done = QApplication::notify(receiver, event);
            if (!event->isAccepted() && ShowWindowHelp(w))
                event->accept();
            return done;
        }
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}
