#pragma once
// Keeps a dialog shown at the mouse position inside the desktop work area
// (the screen without the task bar).

class QWidget;

namespace qw {

void FitFormToWorkArea(QWidget* form);

} // namespace qw
