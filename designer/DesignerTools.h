#pragma once
// The designer's headless pieces: the tool table (caption, hint, code, the
// entity type each tool creates, its Tools-menu caption), the default entity
// names, the snap grid (spacing, snapping, the dotted tile), the alignment,
// spacing and snap operations on a selection, nudging, and stepping through
// the entities of a pane.

#include "design/DesignTypes.h"
#include "platform/Gdi.h"

#include <QImage>
#include <QString>
#include <vector>

class TldBase;

// One tool of the tool lists.
struct TToolInfo {
    const char* caption;
    const char* hint;
    std::uint8_t code;      // 0 select, 1-10 header/footer tools, 11-28 body tools
    int image;              // image index
    const char* menuCaption; // Tools menu item; empty for Select
    int entityType;         // type code created; -1 for Select
    const char* cursor;     // cursor resource name; "" default, "CROSS" the cross
};

// The header/footer list and the body list, each in list order (each starts
// with Select).
const std::vector<TToolInfo>& HeaderTools();
const std::vector<TToolInfo>& BodyTools();
// The tool of a code; nullptr for an unknown code.
const TToolInfo* ToolByCode(int code);
inline bool IsHeaderTool(int code) { return code >= 1 && code <= 10; }
inline bool IsBodyTool(int code) { return code >= 11 && code <= 28; }

// The word of the tool followed by the number; empty for tools without a
// word.
QString DefaultEntityName(int toolCode, int number);

// Snap grid. gridSize is CORDRAFT "Grid Size" in 1/10000 inch.
// The grid the designer works with: a size below the grid resolution's
// minimum of 0.0625 inch (the settings' default of 10 among them) gives the
// designer's own 0.25 inch.
int EffectiveGridSize(int gridSize);
int GridSpacingPixels(int gridSize, int pixelsPerInch);
int SnapToGrid(int v, int gridSize, int pixelsPerInch);
// The tile of the grid dots: white, a black dot at each grid point (within
// 0.012 inch after each multiple of the spacing, single dots kept single).
// A null image when gridSize is not positive.
QImage BuildGridImage(int width, int height, int gridSize, int pixelsPerInch);

// Align submenu operations by Tag.
enum TAlignOp : int {
    alLeft = 0,
    alTop = 1,
    alRight = 2,
    alBottom = 3,
    alHorzSpacing = 4,
    alVertSpacing = 5,
    alHorzSnap = 6,
    alVertSnap = 7,
};
// Whether an Align item is enabled for a selection of n entities whose first
// lies in the body or not.
bool AlignItemEnabled(int op, int n, bool firstInBody);
// Aligns, spaces or stacks the selected entities (container pixels) in
// selection order; marginPixels is the snap margin in pixels. Text items
// keep their anchor offset. Returns true when at least two entities were
// given (the design is then modified).
bool AlignEntities(const std::vector<TldBase*>& selection, int op, int marginPixels);

// Nudges the selection by one pixel for an arrow key (Qt key code); body
// columns never move vertically nor any entity past the left or top edge or
// past canvasWidth. True when at least one entity was visited.
bool NudgeEntities(const std::vector<TldBase*>& selection, int qtKey, bool bodySection, int canvasWidth);

// The index of the entity that "<<" (next false) or ">>" (next true)
// selects among count entities, from the index of the first selected one
// (-1 when none is selected); -1 when count is 0.
int StepEntityIndex(int count, int selectedIndex, bool next);
