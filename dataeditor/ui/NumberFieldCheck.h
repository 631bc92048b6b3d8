#pragma once
// The OK checks of the data editor's plain number fields: a field in use that
// is empty or holds no number refuses OK by name, and the dialog stays open
// with nothing applied; no empty field is read as 0.

#include <QString>
#include <initializer_list>
#include <utility>

class QDialog;
class QLineEdit;

// The message refusing OK for a number field that is empty or holds no
// number, naming the field; empty when the field reads.
QString UnreadableNumberField(const QLineEdit* e, const QString& name);
// The first of the fields that does not read: its message, and the field in
// *field. Fields whose name is empty are not in use and are skipped.
QString FirstUnreadableNumberField(std::initializer_list<std::pair<QLineEdit*, QString>> fields,
                                   QLineEdit** field);
// Shows the message and puts the cursor in the field, its text selected.
void RefuseField(const QString& message, QLineEdit* field);
