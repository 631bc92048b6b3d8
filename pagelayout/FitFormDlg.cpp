// Options dialogs shown at the mouse position are kept inside the desktop's
// work area.
#include "pagelayout/FitFormDlg.h"

#include "pagelayout/QWGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qw {

void FitFormToWorkArea(QWidget* form)
{
    if (!form)
        return;
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = form->frameGeometry();
    const TRect fitted = FitRectToWorkArea(TRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                                           TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    form->move(form->pos() + QPoint(fitted.left - frame.left(), fitted.top - frame.top()));
}

} // namespace qw
