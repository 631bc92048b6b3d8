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
    TldBody(TldController* controller, TDesignSection section);

    // The base's placement, then the control's top at 0 and its height
    // kBodyColumnHeight: only the horizontal part of a rectangle survives.
    void SetBoundsFromRect(const plat::Rect& r) override;
    // Six candidate handles: corners 6 to 9, left 2 and right 4; the middle
    // of the top and bottom edges is inside (1).
    THandleKind HitTest(int x, int y) override;
    // Six grab handles when selected.
    void DrawSelection(plat::Canvas& canvas, const plat::Rect& inner) const override;
    // "name [left, right]" in display units, from the stored location.
    QString Describe() override;
    // Left, an empty line, right, each "%.4f" inches.
    void AddCoordinates(QStringList& list) override;

    // Body columns size only west-east: every sizing handle maps to the
    // west-east sizing cursor. The designer's cursor choice for a handle.
    enum class TBodyCursor { Default, Drag, SizeWE };
    static TBodyCursor CursorForHandle(THandleKind kind);
    // The rubber rectangle of a drag by (dx, any dy) with the handle kind:
    // moves take (dx, 0), the left handles move the left edge, the right
    // handles the right edge. The vertical offset never counts.
    plat::Rect DragRubberRect(THandleKind kind, int dx) const;

    // The six handle centres of an inner rectangle, in drawing order.
    static std::array<plat::Point, 6> HandlePoints(const plat::Rect& inner);

protected:
    // A solid black pen of width 0, a clear brush and the rectangle's outline.
    static void DrawBorder(plat::Canvas& canvas, const plat::Rect& rect);
};

// True for the body column classes (derived from TldBody).
inline bool IsBodyColumn(const TldBase* e)
{
    return dynamic_cast<const TldBody*>(e) != nullptr;
}
