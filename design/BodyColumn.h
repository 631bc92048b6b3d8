#pragma once
// The common base of every body column. A body column runs down the whole
// depth range of the log; in the designer it is a placeholder box of a fixed
// height that always stands at the top of the body view and is moved and
// resized sideways only. Its location keeps only the left and right edges
// that matter (top and bottom are written but ignored on reading).

#include "design/TldBase.h"

#include <array>

// Every body column placeholder is this many pixels high (the control, grab
// margins included).
constexpr int kBodyColumnHeight = 200;

class TldBody : public TldBase {
public:
    explicit TldBody(TDesignSection section = dsBody);

    // The base's placement, then the control's top at 0 and its height
    // kBodyColumnHeight: only the horizontal part of a rectangle survives.
    void SetBoundsFromRect(const plat::Rect& r) override;
    // Placed by the left and right edges only.
    bool PlacedAsRead(const TInchRect& now) const override;
    // "name [left, right]" in display units, from the stored location.
    QString Describe() override;
    // Left, an empty line, right, each "%.4f" inches.
    void AddCoordinates(QStringList& list) override;

protected:
    // A solid black pen of width 0, a clear brush and the rectangle's outline.
    static void DrawBorder(plat::Canvas& canvas, const plat::Rect& rect);
};

// True for the body column classes (derived from TldBody).
inline bool IsBodyColumn(const TldBase* e)
{
    return dynamic_cast<const TldBody*>(e) != nullptr;
}
