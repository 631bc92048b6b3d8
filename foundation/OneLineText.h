#pragma once
// Text for a one-line field or a one-line drawn text: layer names, one-line
// page texts, every one-line edit of the dialogs (DialogFields.h).

#include <QString>

// text with every TAB, CR, LF and CR LF written as one blank.
QString OneLineText(const QString& text);
