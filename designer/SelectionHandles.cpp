/*
 * Turns an entity into a list of grab handles and uses that list both for painting and for
 * hit-testing, so what is drawn and what reacts to a press come from the same layout. A table
 * keyed by entity type yields the layout function, with the eight-handle box as the fallback. The
 * kind that HitTest finds is what CursorAt and DragRubberRect take, and DrawRubberBand paints a
 * rectangle such as DragRubberRect returns. The table is the one piece of lasting state here; it
 * changes through RegisterHandleLayout.
 */
#include "designer/SelectionHandles.h"

#include "design/BodyColumn.h"
#include "design/BodyLines.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/TldBase.h"
#include "platform/Canvas.h"

#include <map>

namespace {

// The middle of an edge that runs from a to b, where fixed is the coordinate the edge keeps.
// Integer division drops the half, so 10 and 15 give 12.
plat::Point Mid(int a, int b, int fixed, bool horizontal)
{
    return horizontal ? plat::Point{(a + b) / 2, fixed} : plat::Point{fixed, (a + b) / 2};
}

// The eight handles of a box, in drawing order.
std::vector<THandle> BoxHandles(const TldBase&, const plat::Rect& r)
{
    return {{{r.left, r.top}, hkTopLeft},         {Mid(r.left, r.right, r.top, true), hkTop},
            {{r.right, r.top}, hkTopRight},       {Mid(r.top, r.bottom, r.right, false), hkRight},
            {{r.right, r.bottom}, hkBottomRight}, {Mid(r.left, r.right, r.bottom, true), hkBottom},
            {{r.left, r.bottom}, hkBottomLeft},   {Mid(r.top, r.bottom, r.left, false), hkLeft}};
}

// Body columns: the corners and the middles of the left and right edges;
// the middles of the top and bottom edges are inside.
std::vector<THandle> BodyHandles(const TldBase&, const plat::Rect& r)
{
    return {{{r.left, r.top}, hkTopLeft},         {{r.right, r.top}, hkTopRight},
            {Mid(r.top, r.bottom, r.right, false), hkRight}, {{r.right, r.bottom}, hkBottomRight},
            {{r.left, r.bottom}, hkBottomLeft},   {Mid(r.top, r.bottom, r.left, false), hkLeft}};
}

// A header line: its two end points.
std::vector<THandle> LineHandles(const TldBase& e, const plat::Rect& r)
{
    // An entity that is not a TldLine has no direction to read and gets the descending pair.
    const auto* line = dynamic_cast<const TldLine*>(&e);
    if (!line || line->descending)
        return {{{r.left, r.top}, hkTopLeft}, {{r.right, r.bottom}, hkBottomRight}};
    // The ends of an ascending line carry the other two corner kinds, because the kind decides
    // which edges DragRubberRect moves.
    return {{{r.right, r.top}, hkTopRight}, {{r.left, r.bottom}, hkBottomLeft}};
}

// A horizontal body line: the ends of the line across the middle.
std::vector<THandle> HorzLineHandles(const TldBase&, const plat::Rect& r)
{
    // The ends get edge kinds rather than corner kinds, so dragging one changes the length and
    // leaves top and bottom alone.
    const int m = (r.top + r.bottom) / 2;
    return {{{r.left, m}, hkLeft}, {{r.right, m}, hkRight}};
}

// Items that only move: handles down a vertical line at x.
std::vector<THandle> MoveOnlyAt(int x, const plat::Rect& r)
{
    // HitTest skips handles of kind hkMove, so these three are painted without being targets of
    // their own.
    return {{{x, r.top}, hkMove}, {{x, (r.top + r.bottom) / 2}, hkMove}, {{x, r.bottom}, hkMove}};
}

std::vector<THandle> VertLineHandles(const TldBase&, const plat::Rect& r)
{
    return MoveOnlyAt(r.left, r);
}

std::vector<THandle> ScalebarHandles(const TldBase& e, const plat::Rect& r)
{
    // The handles follow barX() instead of the left edge; an entity of another class falls back to
    // the left edge.
    const auto* bar = dynamic_cast<const TldScalebar*>(&e);
    return MoveOnlyAt(bar ? bar->barX() : r.left, r);
}

// Texts: one handle at the anchor; they only move.
std::vector<THandle> TextHandles(const TldBase& e, const plat::Rect&)
{
    // The anchor comes from the entity, so the rectangle passed in has no effect. An entity that
    // is not a TldStaticText gets no handles.
    const auto* text = dynamic_cast<const TldStaticText*>(&e);
    if (!text)
        return {};
    return {{text->anchor(), hkMove}};
}

// The table is filled with its defaults on the first call, so a registration made during static
// initialisation elsewhere finds it ready and is not overwritten later.
std::map<TEntityType, THandleLayoutFn>& Layouts()
{
    static std::map<TEntityType, THandleLayoutFn> table = [] {
        std::map<TEntityType, THandleLayoutFn> t;
        for (TEntityType type : {etLithology, etDescription, etCurve, etHistogram, etFillBar, etTextColumn,
                                 etPatternPercent, etSymbolColumn, etRasterColumn, etWellColumn, etHistText,
                                 etVerticalText, etCrossPlot, etTadpole, etIntervalText})
            t[type] = BodyHandles;
        t[etHeaderLine] = LineHandles;
        t[etHorzLine] = HorzLineHandles;
        t[etVertLine] = VertLineHandles;
        t[etScaleBar] = ScalebarHandles;
        t[etStaticText] = TextHandles;
        t[etEditText] = TextHandles;
        return t;
    }();
    return table;
}

// Relies on the four corner kinds being adjacent in THandleKind, 6 to 9; a kind inserted between
// them would count as a corner.
bool IsCorner(THandleKind k)
{
    return k >= hkTopLeft && k <= hkBottomLeft;
}

} // namespace

// A registration replaces the built-in layout of the type. Removing it does not bring the built-in
// one back: after an empty function for etCurve, its six handles become the eight of the box.
void RegisterHandleLayout(TEntityType type, THandleLayoutFn fn)
{
    if (fn)
        Layouts()[type] = std::move(fn);
    else
        Layouts().erase(type);
}

std::vector<THandle> TSelectionHandles::Layout(const TldBase& entity, const plat::Rect& inner)
{
    auto it = Layouts().find(entity.type());
    return it != Layouts().end() ? it->second(entity, inner) : BoxHandles(entity, inner);
}

std::vector<THandle> TSelectionHandles::Layout(const TldBase& entity)
{
    return Layout(entity, entity.GetContainerRect());
}

THandleKind TSelectionHandles::HitTest(const TldBase& entity, int x, int y)
{
    // Client x = g lies on inner.left: with g = 5 and inner.left = 100, x = 7 becomes 102. The
    // 64-bit type keeps sums and squares of large coordinates from overflowing.
    const int g = gGrabSize.size();
    const plat::Rect inner = entity.GetContainerRect();
    // Client coordinates to container coordinates.
    const std::int64_t cx = std::int64_t(x) + inner.left - g, cy = std::int64_t(y) + inner.top - g;
    const std::vector<THandle> handles = Layout(entity, inner);
    // Squared distances need no root, and a point exactly on the limit still counts.
    auto near = [&](const THandle& h) {
        const std::int64_t dx = cx - h.centre.x, dy = cy - h.centre.y;
        return dx * dx + dy * dy <= gGrabSize.square();
    };
    // The corners win over the edges, each group in kind order.
    THandleKind best = hkMove;
    // While best is hkMove, nothing has been found. Near both hkLeft (2) and hkTopLeft (6) the
    // corner wins despite its higher number; near hkLeft and hkTop (3) the lower number wins. The
    // result therefore does not depend on the order of the layout's list.
    for (const THandle& h : handles) {
        if (h.kind == hkMove || !near(h))
            continue;
        const bool better = best == hkMove || (IsCorner(h.kind) && !IsCorner(best))
                            || (IsCorner(h.kind) == IsCorner(best) && h.kind < best);
        if (better)
            best = h.kind;
    }
    return best;
}

void TSelectionHandles::DrawGrabHandle(plat::Canvas& canvas, int x, int y)
{
    const int g = gGrabSize.size();
    // Colours are COLORREF values with blue in the high byte, so 0xFF0000 is blue. The highlight's
    // offsets below are fixed and do not grow with g.
    canvas.setBrush(plat::Brush::solid(0xFF0000));
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0xFF0000});
    canvas.ellipse(x - g, y - g, x + g, y + g);
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0xFFFF00});
    canvas.moveTo(x - 4, y - 2);
    canvas.lineTo(x - 1, y - 2);
    canvas.moveTo(x - 2, y - 4);
    canvas.lineTo(x - 2, y - 1);
}

void TSelectionHandles::DrawSelection(plat::Canvas& canvas, const TldBase& entity, const plat::Rect& inner)
{
    for (const THandle& h : Layout(entity, inner))
        DrawGrabHandle(canvas, h.centre.x, h.centre.y);
}

TDesignCursor TSelectionHandles::CursorAt(const TldBase& entity, THandleKind kind, bool insertToolActive,
                                          TDesignCursor current)
{
    if (insertToolActive)
        return current;
    // Corners of a body column show the west-east cursor because DragRubberRect drops dy for them;
    // the two methods must agree on what a handle does.
    const bool body = IsBodyColumn(&entity);
    switch (kind) {
    case hkMove:
        return TDesignCursor::Drag;
    case hkLeft:
    case hkRight:
        return TDesignCursor::SizeWE;
    case hkTop:
    case hkBottom:
        return body ? TDesignCursor::Default : TDesignCursor::SizeNS;
    case hkTopLeft:
    case hkBottomRight:
        return body ? TDesignCursor::SizeWE : TDesignCursor::SizeNWSE;
    case hkTopRight:
    case hkBottomLeft:
        return body ? TDesignCursor::SizeWE : TDesignCursor::SizeNESW;
    default:
        return TDesignCursor::Default;
    }
}

plat::Rect TSelectionHandles::DragRubberRect(const TldBase& entity, THandleKind kind, int dx, int dy)
{
    plat::Rect r = entity.GetContainerRect();
    if (IsBodyColumn(&entity))
        dy = 0;
    // Edges move without being reordered: with left 10 and right 50, hkLeft and a dx of 60 give
    // left 70 and right 50, so the result can be inverted.
    switch (kind) {
    case hkMove:
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        break;
    case hkLeft:
        r.left += dx;
        break;
    case hkTop:
        r.top += dy;
        break;
    case hkRight:
        r.right += dx;
        break;
    case hkBottom:
        r.bottom += dy;
        break;
    case hkTopLeft:
        r.left += dx;
        r.top += dy;
        break;
    case hkTopRight:
        r.right += dx;
        r.top += dy;
        break;
    case hkBottomRight:
        r.right += dx;
        r.bottom += dy;
        break;
    case hkBottomLeft:
        r.left += dx;
        r.bottom += dy;
        break;
    default:
        break;
    }
    return r;
}

namespace {
void RubberPen(plat::Canvas& canvas)
{
    canvas.setBrush(plat::Brush::clear());
    canvas.setPen(plat::Pen{plat::psSolid, 2, 0x800000});
}
} // namespace

void TSelectionHandles::DrawRubberRect(plat::Canvas& canvas, const plat::Rect& r)
{
    RubberPen(canvas);
    canvas.rectangle(r);
    // Replaces the wide pen with one of width 0 in the same colour; the clear brush stays set on
    // the canvas.
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0x800000});
}

void TSelectionHandles::DrawRubberLine(plat::Canvas& canvas, const plat::Rect& r, bool descending)
{
    RubberPen(canvas);
    if (descending) {
        canvas.moveTo(r.left, r.top);
        canvas.lineTo(r.right, r.bottom);
    } else {
        canvas.moveTo(r.left, r.bottom);
        canvas.lineTo(r.right, r.top);
    }
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0x800000});
}

void TSelectionHandles::DrawRubberBand(plat::Canvas& canvas, const TldBase& entity, const plat::Rect& r)
{
    // The direction has to come from the entity, since r alone cannot tell which diagonal the line
    // follows.
    if (const auto* line = dynamic_cast<const TldLine*>(&entity))
        DrawRubberLine(canvas, r, line->descending);
    else
        DrawRubberRect(canvas, r);
}
