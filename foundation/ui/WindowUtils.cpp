#include "foundation/ui/WindowUtils.h"

#include "foundation/Utils.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>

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
    QPalette pal = box->palette();
    const QColor caption = enabled ? QColor(Qt::black) : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    pal.setColor(QPalette::Active, QPalette::WindowText, caption);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, caption);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, caption);
    box->setPalette(pal);
    box->setEnabled(enabled);
}

void EnableGroupBoxAndChildren(QGroupBox* box, bool enabled)
{
    EnableGroupBox(box, enabled);
    if (!box)
        return;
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
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
