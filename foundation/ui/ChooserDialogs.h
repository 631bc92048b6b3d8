#pragma once
// Qt's colour and font choosers as the programs show them: modal through
// the program's dialog runner, F1 opening the section that describes them.

#include <QColor>
#include <QFont>

class QWidget;

// The colour chosen, starting from `start`; an invalid colour on Cancel.
QColor AskColor(const QColor& start, QWidget* parent);
// The font chosen, starting from `font`: true and `font` set on OK.
bool AskFont(QFont& font, QWidget* parent);
