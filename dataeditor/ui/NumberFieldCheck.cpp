/*
 * Finds the first number field in use that does not parse and words the refusal for it, so that a
 * dialog can show it and return to that field. An empty string means the check passed.
 */
#include "dataeditor/ui/NumberFieldCheck.h"

#include "foundation/Messages.h"
#include "foundation/Utils.h"

#include <QLineEdit>

QString UnreadableNumberField(const QLineEdit* e, const QString& name)
{
    double v = 0;
    if (TryTextToFloat(e->text(), v))
        return QString();
    // Text of blanks alone gets this message too.
    if (e->text().trimmed().isEmpty())
        return QStringLiteral("The %1 field is empty: enter a number.").arg(name);
    return QStringLiteral("The %1 field does not hold a number: \"%2\".").arg(name, e->text());
}

QString FirstUnreadableNumberField(std::initializer_list<std::pair<QLineEdit*, QString>> fields, QLineEdit** field)
{
    for (const auto& [edit, name] : fields) {
        if (name.isEmpty())
            continue;
        const QString message = UnreadableNumberField(edit, name);
        if (!message.isEmpty()) {
            if (field)
                *field = edit;
            return message;
        }
    }
    // *field is left untouched here, so it means something only together with a non-empty message.
    return QString();
}

void RefuseField(const QString& message, QLineEdit* field)
{
    ShowWarning(message);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}
