#pragma once
// A file name field that only its "..." button fills: the file dialogs'
// load and save rules hold for every name it shows, so nothing typed is
// taken. It looks as a field one cannot type into looks (the window's
// colour behind the text, not the white of an edit), says when it is empty
// which button fills it, and keeps the name selectable for copying.

class QLineEdit;
class QString;

// Makes `edit` such a field; `button` is the caption of the button that
// fills it ("..." unless given).
void MakeChosenFileField(QLineEdit* edit, const QString& button);
void MakeChosenFileField(QLineEdit* edit);
