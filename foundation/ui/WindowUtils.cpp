/*
 * Helps dialogs and main windows with repainting, group box colours, keyboard focus, placement,
 * modal running and the busy cursor. The functions keep no state of their own: each works on the
 * widget it is handed, and those taking a widget pointer return at once on null. Placement is
 * split in two, so that FitWindowToScreen does pure rectangle arithmetic while
 * FitWindowToItsScreen finds the screen and the frame, calls it and applies the result. ExecDialog
 * picks one of three ways to get an answer, in a fixed order.
 */
#include "foundation/ui/WindowUtils.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/Utils.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void LockWindowRedraw(QWidget* window, bool lock)
{
    if (!window)
        return;
    window->setUpdatesEnabled(!lock);
    if (!lock) {
        window->update();
        for (QWidget* child : window->findChildren<QWidget*>())
            child->update();
    }
}

void EnableGroupBox(QGroupBox* box, bool enabled)
{
    if (!box)
        return;
    // The colours the box and its controls have from the window around them.
    const QPalette natural = box->parentWidget() ? box->parentWidget()->palette() : QApplication::palette();
    // The enabled caption is black whatever the palette says; the disabled one takes the grey of
    // the surrounding window, so it follows the desktop's colours.
    const QColor caption = enabled ? QColor(Qt::black) : natural.color(QPalette::Disabled, QPalette::WindowText);
    constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    constexpr QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::Text};
    QPalette pal = box->palette();
    for (QPalette::ColorGroup g : groups)
        for (QPalette::ColorRole r : roles)
            pal.setColor(g, r, caption);
    box->setPalette(pal);
    // Only the caption changes colour: the controls inside keep theirs.
    for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QPalette own = child->palette();
        // Qt passes a parent's palette down to its children, so the caption colour would reach
        // them too. Writing the surrounding colours into each direct child stops that, and deeper
        // widgets inherit from those children.
        for (QPalette::ColorGroup g : groups)
            for (QPalette::ColorRole r : roles)
                own.setColor(g, r, natural.color(g, r));
        child->setPalette(own);
    }
    box->setEnabled(enabled);
}

void EnableGroupBoxAndChildren(QGroupBox* box, bool enabled)
{
    EnableGroupBox(box, enabled);
    if (!box)
        return;
    // Enabling a parent leaves a child disabled that was disabled by its own call, so the
    // children's own state is set as well.
    for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

void SelectAllAndFocus(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->selectAll();
    edit->setFocus();
}

void SelectAllAndFocus(QAbstractSpinBox* edit)
{
    if (!edit)
        return;
    edit->selectAll();
    edit->setFocus();
}

void PlaceDialogBeside(QWidget* control, QWidget* dialog)
{
    if (!control || !dialog)
        return;
    const QPoint p = control->mapToGlobal(QPoint(0, 0));
    const plat::Point at = DialogPositionBeside(plat::Point{p.x(), p.y()}, control->width(), dialog->width(), dialog->height());
    dialog->move(at.x, at.y);
}

void RestoreDefaultCursor()
{
    // Qt keeps override cursors on a stack and each restore takes off one, hence the loop until
    // none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool ExecDialog(QDialog& dialog, const std::function<bool()>& runner, const std::function<void()>& okClick)
{
    if (runner)
        return runner();
    if (!plat::CurrentResponder().interactive()) {
        if (!okClick)
            return false;
        // The result is set to Rejected first, so an okClick that refuses and does not accept the
        // dialog reads as a cancel.
        dialog.setResult(QDialog::Rejected);
        okClick();
        return dialog.result() == QDialog::Accepted;
    }
    return ExecModal(dialog) == QDialog::Accepted;
}

QRect FitWindowToScreen(const QRect& wanted, const QRect& available, const QMargins& frame)
{
    if (available.isEmpty())
        return wanted;
    // The room for the client area once the frame is drawn around it.
    const int roomW = std::max(1, available.width() - frame.left() - frame.right());
    const int roomH = std::max(1, available.height() - frame.top() - frame.bottom());
    // The size is cut before the position is worked out, because the largest x and y depend on it.
    // Example: 2000 x 500 wanted at (100, 900) on a 1920 x 1080 area with frame 4, 30, 4, 4
    // becomes 1912 x 500 at (4, 576).
    QRect r(wanted.topLeft(), QSize(std::min(wanted.width(), roomW), std::min(wanted.height(), roomH)));
    const int minX = available.left() + frame.left();
    const int minY = available.top() + frame.top();
    const int maxX = available.right() + 1 - frame.right() - r.width();
    const int maxY = available.bottom() + 1 - frame.bottom() - r.height();
    // std::clamp needs its upper bound not below its lower one. Where the frame leaves no room,
    // the left and top edges win.
    r.moveTo(std::clamp(r.x(), minX, std::max(minX, maxX)), std::clamp(r.y(), minY, std::max(minY, maxY)));
    return r;
}

void FitWindowToItsScreen(QWidget* window, const QRect& wanted)
{
    if (!window)
        return;
    const QRect g = wanted.isEmpty() ? window->geometry() : wanted;
    QRect available(QPoint(0, 0), QSize(plat::Screen::desktopSize().cx, plat::Screen::desktopSize().cy));
    if (!plat::Screen::pinned()) {
        QScreen* screen = QGuiApplication::screenAt(g.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        available = screen->availableGeometry();
    }
    const QRect now = window->geometry(), f = window->frameGeometry();
    QMargins frame(0, 0, 0, 0);
    // The frame's widths are the gaps between the outer and the client rectangle, which are
    // measured only once the window is shown.
    if (window->isVisible())
        frame = QMargins(now.left() - f.left(), now.top() - f.top(), f.right() - now.right(), f.bottom() - now.bottom());
    if (frame.isNull())
        frame = QMargins(4, 30, 4, 4); // until the window manager has drawn its frame
    const QRect fitted = FitWindowToScreen(g, available, frame);
    if (fitted != now)
        window->setGeometry(fitted);
}
