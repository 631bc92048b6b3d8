#include "design/PaintLog.h"

#include "foundation/ProgramFolders.h"

namespace {
QString& Last()
{
    static QString last;
    return last;
}
} // namespace

void LogPaintProblem(const QString& text)
{
    if (text == Last())
        return; // a repaint says it once
    Last() = text;
    try {
        LogLine(text);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the painting.
    }
}

QString LastPaintProblem()
{
    return Last();
}

void ClearPaintProblems()
{
    Last().clear();
}
