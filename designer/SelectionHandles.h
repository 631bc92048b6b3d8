#pragma once
// The grab handles of selected entities: one object for every entity type,
// driven by a handle layout registered per type beside the type's setup
// dialog. It draws the handles, hit-tests them, chooses the cursor of the
// handle under the mouse and draws the rubber bands of drags.

#include "design/DesignTypes.h"
#include "platform/Gdi.h"

#include <functional>
#include <vector>

namespace plat {
class Canvas;
}
class TldBase;

// Handle kinds of HitTest.
enum THandleKind : std::uint8_t {
    hkNone = 0,
    hkMove = 1,
    hkLeft = 2,
    hkTop = 3,
    hkRight = 4,
    hkBottom = 5,
    hkTopLeft = 6,
    hkTopRight = 7,
    hkBottomRight = 8,
    hkBottomLeft = 9,
};

// The cursors of the designer's entities.
enum class TDesignCursor : std::uint8_t { Default, Drag, SizeWE, SizeNS, SizeNWSE, SizeNESW };

// One grab handle: its centre in container coordinates and the kind a press
// on it starts; a handle of kind hkMove is drawn but moves the entity like
// any other point of it.
struct THandle {
    plat::Point centre;
    THandleKind kind = hkMove;
};

// The handles of an entity whose rectangle (container coordinates) is inner,
// in drawing order.
using THandleLayoutFn = std::function<std::vector<THandle>(const TldBase& entity, const plat::Rect& inner)>;
// Registers (or, with an empty function, removes) the layout of a type; a
// type without one has the eight handles of a box.
void RegisterHandleLayout(TEntityType type, THandleLayoutFn fn);

class TSelectionHandles {
public:
    // The handles of an entity at its container rectangle.
    static std::vector<THandle> Layout(const TldBase& entity);
    static std::vector<THandle> Layout(const TldBase& entity, const plat::Rect& inner);
    // The handle kind under a point in the entity's client coordinates (its
    // control box, whose inner rectangle starts at the grab size): the
    // corners first, then the edges, each within the grab size; hkMove when
    // no handle is near.
    static THandleKind HitTest(const TldBase& entity, int x, int y);
    // The handles of a selected entity into its inner rectangle.
    static void DrawSelection(plat::Canvas& canvas, const TldBase& entity, const plat::Rect& inner);
    // A blue disc of the grab size with an aqua highlight in its upper left.
    static void DrawGrabHandle(plat::Canvas& canvas, int x, int y);
    // The cursor for the handle kind; the current cursor while an insert tool
    // is active. Body columns size only west-east.
    static TDesignCursor CursorAt(const TldBase& entity, THandleKind kind, bool insertToolActive,
                                  TDesignCursor current);
    // The rubber rectangle of a drag by (dx, dy) from the entity's container
    // rectangle: a move offsets it, a handle moves the edges it holds. Body
    // columns move and size sideways only.
    static plat::Rect DragRubberRect(const TldBase& entity, THandleKind kind, int dx, int dy);
    // The rubber band: a navy pen of width 2 and a clear brush, the
    // rectangle, or for lines one diagonal (left-top to right-bottom when
    // descending, left-bottom to right-top otherwise).
    static void DrawRubberRect(plat::Canvas& canvas, const plat::Rect& r);
    static void DrawRubberLine(plat::Canvas& canvas, const plat::Rect& r, bool descending);
    // The rubber band of one entity: a line's diagonal or a rectangle.
    static void DrawRubberBand(plat::Canvas& canvas, const TldBase& entity, const plat::Rect& r);
};
