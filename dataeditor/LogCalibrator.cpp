#include "dataeditor/LogCalibrator.h"

#include "platform/Numeric.h"

#include <cmath>

bool ClipLogCalibration(TLogCalibration& c, int a, int b)
{
    if (c.baseRow == c.topRow)
        return false;
    // The shifts are whole depth units but need not fit a whole number
    // type: a depth is any number a user can type, and a steep depth per
    // row times the rows clipped off can be far beyond one.
    const double g = (c.baseDepth - c.topDepth) / double(c.baseRow - c.topRow);
    const double base = c.baseDepth - std::nearbyint(g * double(c.baseRow - b)); // halves to even
    const double top = c.topDepth + std::nearbyint(g * double(a - c.topRow));
    if (!std::isfinite(base) || !std::isfinite(top))
        return false;
    c.baseDepth = base;
    c.baseRow = b;
    c.topDepth = top;
    c.topRow = a;
    return true;
}

void TLogCalibrator::Start(double topDepth, double baseDepth, int topRow, int baseRow)
{
    m_cal.topDepth = topDepth;
    m_cal.baseDepth = baseDepth;
    if (topRow != baseRow) {
        m_cal.topRow = topRow;
        m_cal.baseRow = baseRow;
    }
}

QString TLogCalibrator::Prompt() const
{
    switch (m_state) {
    case 0: return QStringLiteral("Click on point at top of log ...");
    case 1: return QStringLiteral("Click on point at base of log ...");
    case 2: return QStringLiteral("Click on clipping point at top of log ...");
    default: return QStringLiteral("Click on clipping point at base of log ...");
    }
}

void TLogCalibrator::finish(int a, int b)
{
    ClipLogCalibration(m_cal, a, b);
    m_accepted = true;
}

bool TLogCalibrator::Click(int row, const TLogCalPrompts& prompts)
{
    if (m_accepted)
        return true;
    double depth = 0;
    switch (m_state) {
    case 0:
        depth = m_cal.topDepth;
        if (!prompts.depth || !prompts.depth(false, depth))
            return false;
        m_cal.topDepth = depth;
        m_cal.topRow = row;
        m_state = 1;
        return false;
    case 1: {
        // Both points on one row give no depth per row: the clip would
        // divide by zero.
        if (row == m_cal.topRow) {
            if (prompts.refuse)
                prompts.refuse(QStringLiteral("The base point must lie on another picture row than the top point (row %1).")
                                   .arg(row));
            return false;
        }
        depth = m_cal.baseDepth;
        if (!prompts.depth || !prompts.depth(false, depth))
            return false;
        m_cal.baseDepth = depth;
        m_cal.baseRow = row;
        const int choice = prompts.clipChoice ? prompts.clipChoice() : 0;
        if (choice == 1) {
            m_state = 2;
            return false;
        }
        if (choice == 2)
            finish(0, m_height);
        else
            m_accepted = true; // clipped on the calibration points
        return true;
    }
    case 2:
        if (!prompts.depth || !prompts.depth(true, depth))
            return false;
        m_clipTop = row;
        m_state = 3;
        return false;
    default:
        if (!prompts.depth || !prompts.depth(true, depth))
            return false;
        finish(m_clipTop, row);
        return true;
    }
}
