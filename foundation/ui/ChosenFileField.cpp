#include "foundation/ui/ChosenFileField.h"

#include <QLineEdit>
#include <QPalette>
#include <QString>

void MakeChosenFileField(QLineEdit* edit, const QString& button)
{
    if (!edit)
        return;
    edit->setReadOnly(true);
    // The look of a field that takes no typing, in every state the palette
    // draws (a field of a dialog in the background included).
    QPalette p = edit->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, p.color(g, QPalette::Window));
    edit->setPalette(p);
    edit->setPlaceholderText(QStringLiteral("Choose the file with the %1 button").arg(button));
}

void MakeChosenFileField(QLineEdit* edit)
{
    MakeChosenFileField(edit, QStringLiteral("\"...\""));
}
