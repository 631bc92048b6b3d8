/*
 * Holds the designer's tool tables and the arithmetic behind its grid, alignment, nudging and
 * stepping from entity to entity. Grid sizes are in ten-thousandths of an inch, so 2500 is a
 * quarter inch, and become pixels through the resolution passed in. The alignment and nudge
 * functions read container rectangles and move entities through MoveBy. AlignItemEnabled tells
 * which alignments a selection allows; AlignEntities knows nothing of the body, so that test has
 * to come first.
 */
#include "designer/DesignerTools.h"

#include "design/TldBase.h"
#include "platform/Numeric.h"

#include <Qt>
#include <algorithm>
#include <cmath>

namespace {

// The first number of a row is the one DefaultEntityName switches on: 2 is Edit Text, 8 is Edit
// Note. Rows do not stand in code order, so a code is no index into the table.
const std::vector<TToolInfo> kHeaderTools = {
    {"Select", "Select and edit", 0, 5, "", -1, ""},
    {"Line", "Draw a line", 3, 8, "&Line...", etHeaderLine, "CROSS"},
    {"Rectangle", "Draw a rectangle", 4, 9, "&Rectangle...", etHeaderRectangle, "CROSS"},
    {"Picture", "Insert a raster image", 5, 10, "&Picture...", etHeaderPicture, "PICTCURS"},
    {"Pattern", "Insert a pattern", 7, 23, "P&attern...", etHeaderPattern, "LITHCURS"},
    {"Symbol", "Insert a symbol", 6, 24, "&Symbol...", etHeaderSymbol, "SYMCURS"},
    {"Static Text", "Add a fixed text item", 1, 6, "S&tatic Text...", etStaticText, "STCURS"},
    {"Edit Text", "Add a linked text item", 2, 7, "&Edit Text...", etEditText, "ETCURS"},
    {"Static Note", "Add a fixed note", 9, 37, "Static Note...", etHeaderStaticNote, "NOTECURS"},
    {"Edit Note", "Add a linked note", 8, 38, "Edit Note...", etHeaderNote, "NOTECURS"},
    {"Legend", "Add a curve or bar graph legend", 10, 39, "&Curve/Bargraph Legend...", etHeaderLegend, "LEGEND"},
};

// Apart from the 0 of Select, no first number here occurs in the header table. A new row must keep
// to that, because ToolByCode searches both.
const std::vector<TToolInfo> kBodyTools = {
    {"Select", "Select and edit", 0, 5, "", -1, ""},
    {"Pattern", "Insert a lithology/stratigraphy pattern column", 11, 11, "&Lithology Pattern Column...", etLithology, "LITHCURS"},
    {"Description", "Insert a lithology/stratigraphy description column", 12, 12, "Lithology &Description Column...", etDescription, "DESCCURS"},
    {"Scale Bar", "Insert a scale bar", 13, 13, "&Scale Bar...", etScaleBar, "SCALCURS"},
    {"Curve", "Insert a curve column", 14, 14, "&Curve Column...", etCurve, "CURVCURS"},
    {"Cross Plot", "Insert cross plot curves column", 22, 31, "C&rossplot Curves Column...", etCrossPlot, "CROSSFILL"},
    {"Percent", "Insert a pattern perccent column", 17, 17, "&Pattern Percent Column...", etPatternPercent, "PATPCURS"},
    {"Bar Graph", "Insert a bar graph column", 15, 15, "&Bargraph Column...", etHistogram, "HISTCURS"},
    {"Bar Graph Value", "Insert a bar graph values column", 25, 35, "Bargraph &Value Column...", etHistText, "HISTVAL"},
    {"Text", "Insert a text column", 16, 16, "&Text Column...", etTextColumn, "TCOLCURS"},
    {"Vertical Text", "Insert a vertical text column", 23, 30, "Vertical Te&xt Column...", etVerticalText, "VERTTEXT"},
    {"Symbol", "Insert a symbol column", 18, 18, "S&ymbol Column...", etSymbolColumn, "SYMCURS"},
    {"Fill Bar", "Insert a fill bar column", 19, 19, "&Fill Bar Column...", etFillBar, "FILCCURS"},
    {"Pictures", "Insert a raster images column", 21, 21, "Pict&ure Column...", etRasterColumn, "PICTCURS"},
    {"Well Construction", "Insert a well construction column", 26, 22, "&Well Construction Column...", etWellColumn, "WELLCURS"},
    {"Horizontal Line", "Insert a horizontal line", 24, 34, "Hori&zontal Line...", etHorzLine, "CROSS"},
    {"Vertical Line", "Insert a vertical body line", 20, 20, "V&ertical Line...", etVertLine, "CROSS"},
    {"Tadpoles", "Insert a tadpoles column", 27, 40, "T&adpole Column...", etTadpole, "TADPOLE"},
    {"Interval Text", "Insert an interval based text column", 28, 41, "&Interval Text...", etIntervalText, "INT_TXT"},
};

} // namespace

const std::vector<TToolInfo>& HeaderTools()
{
    return kHeaderTools;
}

const std::vector<TToolInfo>& BodyTools()
{
    return kBodyTools;
}

// The header table is searched first, so code 0 gives its Select row. The pointer leads into a
// constant table and stays valid while the program runs; an unknown code gives nullptr.
const TToolInfo* ToolByCode(int code)
{
    for (const auto* list : {&kHeaderTools, &kBodyTools})
        for (const TToolInfo& t : *list)
            if (t.code == code)
                return &t;
    return nullptr;
}

// Related tools share a word: codes 11 and 12 with number 1 both give "Lithology1". A code without
// a word, such as 20, gives a null string.
QString DefaultEntityName(int toolCode, int number)
{
    const char* word = nullptr;
    switch (toolCode) {
    case 2: word = "EditText"; break;
    case 8: word = "Note"; break;
    case 11:
    case 12: word = "Lithology"; break;
    case 13: word = "ScaleBar"; break;
    case 14: word = "Curve"; break;
    case 15:
    case 25: word = "Bargraph"; break;
    case 16: word = "TextCol"; break;
    case 17: word = "PatPerc"; break;
    case 18: word = "SymbolCol"; break;
    case 19: word = "FillCol"; break;
    case 21: word = "BitmapCol"; break;
    case 22: word = "CrossPlot"; break;
    case 23: word = "VertText"; break;
    case 24: word = "HorzLine"; break;
    case 26: word = "WellCol"; break;
    case 27: word = "Tadpole"; break;
    case 28: word = "IntText"; break;
    default: return {};
    }
    return QString::fromLatin1(word) + QString::number(number);
}

// Sizes below 625 (1/16 inch), zero and negative ones included, are replaced by a quarter inch;
// 625 itself is kept.
int EffectiveGridSize(int gridSize)
{
    return gridSize >= 625 ? gridSize : 2500;
}

// 2500 at 96 pixels per inch gives 24. The result is rounded, 9.6 to 10 for a size of 1000, so
// multiples of it drift away from the true grid.
int GridSpacingPixels(int gridSize, int pixelsPerInch)
{
    return plat::RoundHalfEven(gridSize / 10000.0 * pixelsPerInch);
}

// Finds the nearest grid step and turns it back into pixels. With 2500 at 96 pixels per inch, 40
// lies at step 1.67, goes to step 2 and returns 48. Halves go to the even step: 12 gives 0, 36
// gives 48.
int SnapToGrid(int v, int gridSize, int pixelsPerInch)
{
    if (gridSize <= 0 || pixelsPerInch <= 0)
        return v;
    const double g = gridSize / 10000.0;
    const double p = pixelsPerInch;
    const int n = plat::RoundHalfEven(v / p / g);
    // Rounds only after multiplying: with a size of 1000, step 3 is 28.8 and gives 29, not three
    // times 10.
    return plat::RoundHalfEven(g * (p * n));
}

QImage BuildGridImage(int width, int height, int gridSize, int pixelsPerInch)
{
    if (gridSize <= 0 || width <= 0 || height <= 0 || pixelsPerInch <= 0)
        return {};
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    const double g = gridSize / 10000.0;
    const double p = pixelsPerInch;
    // A dot may cover the first 0.012 inch of a step, written here as a share of the step: 0.048
    // for a size of 2500. At 96 pixels per inch that is 1.15 pixels, so a grid line that falls
    // between two pixels still finds one.
    const double t = 0.012 / g;
    auto frac = [](double v) { return v - std::trunc(v); };
    // From row and column 0, so that tiles laid one under the other keep
    // the rows of dots evenly spaced across the seam.
    for (int y = 0; y < height; ++y) {
        if (frac(y / p / g) > t)
            continue;
        for (int x = 0; x < width; ++x) {
            if (frac(x / p / g) <= t) {
                img.setPixel(x, y, 0xFF000000u);
                // Passes over the next pixel. With 2500 at 96 pixels per inch, pixel 1 lies at
                // 0.042 of a step, also within 0.048, and would make the dot two wide.
                ++x;
            }
        }
        // Does the same for rows; only a row that was drawn gets here.
        ++y;
    }
    return img;
}

// firstInBody rules out all but the two horizontal operations, spacing and snap. Spacing needs
// three entities because the outer two stay where they are.
bool AlignItemEnabled(int op, int n, bool firstInBody)
{
    switch (op) {
    case alLeft:
    case alTop:
    case alRight:
    case alBottom: return n > 1 && !firstInBody;
    case alHorzSpacing: return n > 2;
    case alVertSpacing: return n > 2 && !firstInBody;
    case alHorzSnap: return n > 1;
    case alVertSnap: return n > 1 && !firstInBody;
    default: return false;
    }
}

namespace {

// Selection positions sorted by a key; ties keep selection order.
std::vector<TldBase*> SortedBy(const std::vector<TldBase*>& sel, bool vertical)
{
    // Sorts a copy, so the caller's selection order stays as it was.
    std::vector<TldBase*> s = sel;
    auto key = [vertical](const TldBase* e) {
        const plat::Rect r = e->GetContainerRect();
        return vertical ? r.top : r.left;
    };
    std::stable_sort(s.begin(), s.end(), [&](const TldBase* a, const TldBase* b) { return key(a) < key(b); });
    return s;
}

void MoveEntityBy(TldBase* e, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    e->MoveBy(dx, dy);
    // A scale bar moved sideways re-applies its bounds.
    if (e->type() == etScaleBar && dx != 0)
        e->EndResize(e->GetContainerRect());
}

} // namespace

// True means that the operation is known and at least two entities were given, not that anything
// moved: spacing two entities returns true and leaves them in place.
bool AlignEntities(const std::vector<TldBase*>& sel, int op, int marginPixels)
{
    const int n = int(sel.size());
    if (n < 2)
        return false;
    switch (op) {
    case alLeft:
    case alTop:
    case alRight:
    case alBottom: {
        // The first selected entity is the reference and stays put: with its left at 100, an
        // entity at 130 gets a dx of -30.
        const plat::Rect ref = sel.front()->GetContainerRect();
        for (int i = 1; i < n; ++i) {
            const plat::Rect r = sel[std::size_t(i)]->GetContainerRect();
            int dx = 0, dy = 0;
            if (op == alLeft)
                dx = ref.left - r.left;
            else if (op == alTop)
                dy = ref.top - r.top;
            else if (op == alRight)
                dx = ref.right - r.right;
            else
                dy = ref.bottom - r.bottom;
            MoveEntityBy(sel[std::size_t(i)], dx, dy);
        }
        break;
    }
    case alHorzSpacing:
    case alVertSpacing: {
        if (n < 3)
            break;
        const bool vert = op == alVertSpacing;
        const std::vector<TldBase*> s = SortedBy(sel, vert);
        auto key = [vert](const TldBase* e) {
            const plat::Rect r = e->GetContainerRect();
            return vert ? r.top : r.left;
        };
        const int first = key(s.front()), last = key(s.back());
        // The step runs between left or top edges, not between gaps. Edges at 0, 5, 50 and 100
        // give a step of 33.33, so the middle two go to 33 and 67. Targets are reckoned from the
        // first edge, which keeps rounding from adding up.
        const double step = double(last - first) / (n - 1);
        for (int i = 1; i < n - 1; ++i) {
            const int target = plat::RoundHalfEven(i * step) + first;
            const int d = target - key(s[std::size_t(i)]);
            MoveEntityBy(s[std::size_t(i)], vert ? 0 : d, vert ? d : 0);
        }
        break;
    }
    case alHorzSnap:
    case alVertSnap: {
        const bool vert = op == alVertSnap;
        const std::vector<TldBase*> s = SortedBy(sel, vert);
        const plat::Rect r0 = s.front()->GetContainerRect();
        // The controls are the drawn rectangles widened by the grab size on
        // each side, so the drawn rectangles end up a margin apart.
        int p = (vert ? r0.bottom : r0.right) + marginPixels;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const plat::Rect r = s[i]->GetContainerRect();
            // With the first right edge at 50 and a margin of 4, an entity at 80 moves by 54 - 80
            // = -26: wide gaps are closed just as overlaps are opened.
            const int d = p - (vert ? r.top : r.left);
            MoveEntityBy(s[i], vert ? 0 : d, vert ? d : 0);
            // Read again after the move, since a scale bar re-applies its bounds and may not end
            // where it was sent.
            const plat::Rect now = s[i]->GetContainerRect();
            p = (vert ? now.bottom : now.right) + marginPixels;
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Moves by one pixel. Entities are tested one by one, so one at the edge stays while the others
// move on. In the body Up and Down do nothing; elsewhere Down has no lower limit. The result only
// says that the selection was not empty, whatever the key.
bool NudgeEntities(const std::vector<TldBase*>& sel, int key, bool body, int canvasWidth)
{
    for (TldBase* e : sel) {
        const plat::Rect r = e->GetContainerRect();
        switch (key) {
        case Qt::Key_Left:
            if (r.left > 0)
                e->MoveBy(-1, 0);
            break;
        case Qt::Key_Up:
            if (!body && r.top > 0)
                e->MoveBy(0, -1);
            break;
        case Qt::Key_Right:
            if (r.right < canvasWidth)
                e->MoveBy(1, 0);
            break;
        case Qt::Key_Down:
            if (!body)
                e->MoveBy(0, 1);
            break;
        default: break;
        }
    }
    return !sel.empty();
}

// Wraps at both ends: of 5 entities, next after 4 is 0 and previous to 0 is 4. With nothing
// selected it starts at the first or the last, and an empty list gives -1.
int StepEntityIndex(int count, int selectedIndex, bool next)
{
    if (count <= 0)
        return -1;
    if (selectedIndex < 0)
        return next ? 0 : count - 1;
    int i = selectedIndex + (next ? 1 : -1);
    if (i < 0)
        i = count - 1;
    if (i >= count)
        i = 0;
    return i;
}
