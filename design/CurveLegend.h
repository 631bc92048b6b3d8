#pragma once
// The scale legend of a curve column: a row of value labels across the
// column, printed at a depth interval down the log.

#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QDomElement>

namespace plat {
class Canvas;
}

class TCurveLegend {
public:
    // The defaults; the font takes the designer's item font.
    TCurveLegend();

    bool enabled = false;      // ENABLED
    double interval = 100.0;   // INTERVAL, depth units between legends
    int labels = 5;            // LABELS
    TFontSpec font;            // FONT
    int angle = 0;             // ANGLE: 0 horizontal, -90 vertical
    bool transparent = false;  // TRANSPARENT
    int decimals = 0;          // DECIMALS
    bool onChange = true;      // ONCHANGE
    double offset = 5.0;       // OFFSET

    void Assign(const TCurveLegend& other) { *this = other; }
    friend bool operator==(const TCurveLegend&, const TCurveLegend&) = default;

    // The 63-byte block of the older binary designs (interval float32,
    // labels int16, font name short string[31], size int16, style byte,
    // colour int32, angle int16, transparent byte, decimals int16, on change
    // byte, offset float32, 8 bytes not read); the enabled flag comes apart.
    // A shorter block raises plat::FormatError.
    void AssignLdfRecord(const QByteArray& block, bool enabledFlag);

    // Appends LEGEND to the curve's element.
    void SaveToXML(QDomElement& curve) const;
    // Reads the children of the LEGEND element; others are ignored.
    void LoadFromXML(const QDomElement& legend);

    // The legend placeholder: the labels of the scale a (left) to b (right)
    // across the rectangle. A scale without a step (fewer than two labels,
    // or a logarithmic scale of non-positive values or of less than half a
    // decade) draws nothing.
    void Draw(plat::Canvas& canvas, const plat::Rect& rect, bool linear, double a, double b) const;
    // The number of steps between the first and the last label; 0 when the
    // scale has none.
    int StepCount(bool linear, double a, double b) const;
};
