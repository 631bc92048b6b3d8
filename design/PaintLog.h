#pragma once
// Problems met while painting placeholders (a grid that cannot be drawn, a
// value that had to be held to a drawable one, a drawing that failed) go to
// the execution log: painting never asks. The latest is kept for whoever
// shows the design (the designer's status line, the tests).

#include <QString>

void LogPaintProblem(const QString& text);
QString LastPaintProblem();
void ClearPaintProblems();
