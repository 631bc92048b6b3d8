/*
 * Keeps a help context number as a dynamic property on a widget and connects Help buttons that
 * capture that number. The lookup climbs from a widget to its window and takes the first positive
 * number. The help request tries that number first, then falls back on clicking a visible, enabled
 * Help button.
 */
#include "foundation/ui/DialogHelp.h"

#include "foundation/HelpPages.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

void SetDialogHelp(QWidget* dialog, QDialogButtonBox* buttons, int context)
{
    // Stored before the button box is looked at, so a dialog without one still answers F1.
    dialog->setProperty(kHelpContextProperty, context);
    if (!buttons)
        return;
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    if (!help)
        help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("HelpBtn"));
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, [context] { ShowHelpContext(context); });
}

QPushButton* NewHelpButton(QWidget* dialog, int context)
{
    dialog->setProperty(kHelpContextProperty, context);
    auto* help = new QPushButton(QStringLiteral("Help"), dialog);
    help->setObjectName(QStringLiteral("HelpBtn"));
    // A push button in a QDialog is auto-default; left so, Enter could open the help.
    help->setAutoDefault(false);
    QObject::connect(help, &QPushButton::clicked, dialog, [context] { ShowHelpContext(context); });
    return help;
}

int DialogHelpContext(const QWidget* w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // An unset property reads as 0, which sends the walk on to the parent.
        const int context = w->property(kHelpContextProperty).value<int>();
        if (context > 0)
            return context;
    }
    return 0;
}

bool ShowWindowHelp(QWidget* w)
{
    if (!w)
        return false;
    if (const int context = DialogHelpContext(w)) {
        ShowHelpContext(context);
        return true;
    }
    // A window that names no context but has a Help button (of a button
    // box, or one laid out by hand): the button's own action.
    for (auto* box : w->window()->findChildren<QDialogButtonBox*>()) {
        QPushButton* help = box->button(QDialogButtonBox::Help);
        if (help && help->isVisible() && help->isEnabled()) {
            help->click();
            return true;
        }
    }
    for (QPushButton* help : w->window()->findChildren<QPushButton*>()) {
        // findChildren also reaches into child dialogs, whose buttons belong to another window.
        if (help->window() != w->window() || !help->isVisible() || !help->isEnabled())
            continue;
        if (help->objectName() == QLatin1String("HelpBtn") ||
            help->text().remove(QLatin1Char('&')).compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0) {
            help->click();
            return true;
        }
    }
    return false;
}
