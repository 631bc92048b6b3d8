#include "foundation/ui/ProgramApplication.h"

#include "foundation/ui/ProgramEnd.h"
#include "platform/Responder.h"

#include <QEvent>
#include <QThread>
#include <QWidget>

TProgramApplication::TProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}
