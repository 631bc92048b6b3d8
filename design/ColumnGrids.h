#pragma once
// The two column grids: THorzGrid draws division lines across a column
// (vertical lines), TVertGrid draws depth lines down it (horizontal lines).
// Curve, cross-plot, bar-graph and tadpole columns own them.

#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QDomElement>
#include <QString>

namespace plat {
class Canvas;
}

// A grid draws no more lines than this; a larger count is refused.
constexpr double kMaxGridLines = 10000;

class THorzGrid {
public:
    THorzGrid();

    int minorCount = 10;         // MIN
    int majorCount = 5;          // MAJ
    TPenRecord majorPen;         // MAJPEN, solid
    TPenRecord minorPen;         // MINPEN, dot
    bool linear = true;          // LINEAR
    bool plot = false;           // PLOT

    void Assign(const THorzGrid& other) { *this = other; }

    // Why the grid cannot be drawn into a column of the given pixel width
    // with these scale values; empty when it can.
    QString DrawRefusal(int width, double leftValue, double rightValue) const;
    // Draws the grid; a refused grid draws nothing, reports its reason once
    // (a warning) and returns false.
    bool Draw(const plat::Rect& rect, plat::Canvas& canvas, double leftValue, double rightValue) const;

    void SaveToXML(QDomElement& entity) const;
    void LoadFromXML(const QDomElement& grid);

private:
    mutable QString m_reported;
};

class TVertGrid {
public:
    TVertGrid();

    double minorInterval = 10.0; // MIN
    double majorInterval = 50.0; // MAJ
    TPenRecord majorPen;         // MAJPEN, solid
    TPenRecord minorPen;         // MINPEN, dot
    bool plot = false;           // PLOT

    void Assign(const TVertGrid& other) { *this = other; }

    QString DrawRefusal(int height) const;
    // Draws the placeholder of a depth grid four major intervals high.
    bool Draw(const plat::Rect& rect, plat::Canvas& canvas) const;

    void SaveToXML(QDomElement& entity) const;
    void LoadFromXML(const QDomElement& grid);

private:
    mutable QString m_reported;
};

// One grid line in the pen's style, colour and width; each line starts its
// dash pattern afresh.
void DrawGridLine(plat::Canvas& canvas, const TPenRecord& pen, int x1, int y1, int x2, int y2);
