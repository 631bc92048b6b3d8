#include "foundation/ui/ProgramApplication.h"

#include "foundation/ui/DialogFields.h"
#include "platform/Responder.h"

#include <QEvent>
#include <QWidget>

TProgramApplication::TProgramApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    GuardDialogFields(this);
}

bool TProgramApplication::notify(QObject* receiver, QEvent* event)
{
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
