/*
 * Holds the page's drawable objects and carries them through creation, drawing, picking, dragging,
 * reading and writing. Positions are kept in logical units and turned into device pixels through
 * TDraw when they are drawn or hit. A handle drag runs in the order FindAt, BeginHandleDrag,
 * DragHandle, EndHandleDrag, with HitIndex and the device outline as shared state, and only the
 * last step changes the object. ReadObjects takes type and layer, has CreateObject build the
 * object and lets it read its own keys; an unreadable object is skipped and noted. Problems met
 * while drawing are queued and shown later by ReportDrawProblems.
 */
#include "pagelayout/QWBase.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/QWRaster.h"
#include "foundation/Messages.h"
#include "foundation/PatternLibrary.h"
#include "platform/Region.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace qw {

namespace {
// A COLORREF holds blue in its high byte and red in its low one, so this value is dark blue, not
// dark red.
constexpr plat::COLORREF kNavy = 0x800000;

// The editor lives inside the function so that it exists at its first use, whatever order the
// program's static objects are built in.
TOptionsEditor& OptionsEditor()
{
    static TOptionsEditor editor;
    return editor;
}

// Maps a type id to the function that builds its object. RegisterObjectKind can add or replace
// entries. An id in range without an entry is still readable, because CreateObject then builds a
// TQWPendingObject.
std::map<int, TObjectFactory>& Factories()
{
    static std::map<int, TObjectFactory> f = {
        {qwLine, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWLine(l, t)); }},
        {qwPolyline, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWPolyline(l, t)); }},
        {qwPolygon, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWPolygon(l, t)); }},
        {qwRectangle, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWRectangle(l, t)); }},
        {qwSymbol, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWSymbol(l, t)); }},
        {qwText, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWText(l, t)); }},
        {qwTextBlock, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWTextBlock(l, t)); }},
        {qwScaleBar, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWScaleBar(l, t)); }},
        {qwPatternLegend, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWPatternLegend(l, t)); }},
        {qwSymbolLegend, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWSymbolLegend(l, t)); }},
        {qwColorLegend, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWColorLegend(l, t)); }},
        {qwRaster, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWRaster(l, t)); }},
        {qwWorldRaster, [](int l, int t) { return std::unique_ptr<TQWGObject>(new TQWWorldRaster(l, t)); }},
    };
    return f;
}

// The sum is taken in 64 bits, so coordinates near the limits of int do not overflow. The division
// cuts toward zero: -3 and 0 give -1.
int HalfSum(int a, int b) { return int(((long long)a + b) / 2); }

// A problem met while drawing is reported once per text, so a repaint does
// not repeat it.
struct TDrawProblem {
    QString text;
    bool warning = false;
};

std::vector<TDrawProblem>& PendingDrawProblems()
{
    static std::vector<TDrawProblem> pending;
    return pending;
}

// How many window drawings are under way (TWindowDrawing).
int& WindowDrawings()
{
    static int depth = 0;
    return depth;
}

void ShowDrawProblems(const std::vector<TDrawProblem>& problems)
{
    // The set is not emptied while the program runs, so a text shown once stays quiet even if the
    // same trouble comes back later.
    static QSet<QString> reported;
    for (const TDrawProblem& p : problems) {
        if (reported.contains(p.text))
            continue;
        // The text is recorded before its warning opens, so a repaint behind the open message that
        // reports it again does not open a second one.
        reported.insert(p.text);
        // What an object meets drawing comes from the files it shows (a
        // picture, a world file, a legend table, a library): the user's
        // files, refused with a warning and OK, never with the offer to end
        // the program.
        ShowWarning(p.text);
    }
}
} // namespace

namespace {
// Returns a reference to the pointer, so the constructor and destructor of TDrawFailures can
// replace the current collector through it.
TDrawFailures*& CollectingFailures()
{
    static TDrawFailures* current = nullptr;
    return current;
}
} // namespace

// Collectors nest: each remembers the one before it and puts it back when destroyed. They must
// therefore end in the reverse order of their creation, as local variables do; while an inner one
// lives, the outer one receives nothing.
TDrawFailures::TDrawFailures() : m_outer(CollectingFailures()) { CollectingFailures() = this; }

TDrawFailures::~TDrawFailures() { CollectingFailures() = m_outer; }

// A failure goes to the current collector if there is one, so the code producing that output can
// read it there. Warnings, and failures without a collector, go to the queue of
// ReportDrawProblems. Both places keep a text once.
void ReportDrawFailure(const QString& text, bool warning)
{
    if (TDrawFailures* output = CollectingFailures(); output && !warning) {
        if (!output->m_failures.contains(text))
            output->m_failures << text;
        return;
    }
    auto& pending = PendingDrawProblems();
    for (const TDrawProblem& p : pending)
        if (p.text == text)
            return;
    pending.push_back(TDrawProblem{text, warning});
}

void ReportDrawProblems()
{
    // The counts gathered by the pattern code are turned into warnings first, so that they join
    // the queue before it is taken below.
    if (const int n = TakeSimplifiedPatternFills(); n > 0)
        ReportDrawFailure(SimplifiedPatternFillsNotice(n), true);
    if (const int n = TakeJobHatchedPatternFills(); n > 0)
        ReportDrawFailure(JobHatchedPatternFillsNotice(n), true);
    std::vector<TDrawProblem> problems;
    // The swap empties the shared queue before anything is shown, so problems reported while a
    // message is open start a new queue and do not change the list being walked.
    problems.swap(PendingDrawProblems());
    if (problems.empty())
        return;
    // A message box opened in the middle of a paint would run events and re-enter the drawing.
    // Inside an event loop or a window drawing the list is therefore copied into a zero timer and
    // shown once control is back in the loop; otherwise it is shown at once.
    if (QCoreApplication::instance() && (QThread::currentThread()->loopLevel() > 0 || WindowDrawings() > 0)) {
        QTimer::singleShot(0, QCoreApplication::instance(), [problems] { ShowDrawProblems(problems); });
        return;
    }
    ShowDrawProblems(problems);
}

// The count goes up and down with the object's lifetime, so nested drawings and a drawing left by
// an exception keep it right.
TWindowDrawing::TWindowDrawing() { ++WindowDrawings(); }

TWindowDrawing::~TWindowDrawing() { --WindowDrawings(); }

// The bare throw passes on the exception being handled, so this may be called only from inside a
// catch block; elsewhere it would end the program. Otherwise it returns false, which the callers
// hand on as the result of ReadData.
bool DropAfterFailure(const EFilerError& e)
{
    // A stream that ran out, or a key that swallowed what followed it, leaves
    // nothing after it to be found: not one object but the document fails.
    if (e.message() == QLatin1String(kStreamReadError) || e.message() == QLatin1String(kDamagedKeyError))
        throw;
    return false;
}

QString TypeIdName(int typeId)
{
    static const char* const names[] = {"symbol", "line", "polyline", "polygon", "rectangle", "text",
                                        "text block", "plot file object", "raster", "scale bar",
                                        "world raster", "pattern legend", "symbol legend", "colour legend"};
    // The names stand in the order of the type ids and there are 14 of them, for ids 0 to 13.
    // Raising kMaxTypeId needs a new name as well, or the lookup would run past the array.
    if (typeId < 0 || typeId > kMaxTypeId)
        return QStringLiteral("unknown object");
    return QString::fromLatin1(names[typeId]);
}

// ---------------------------------------------------------------------------
// Handles

void TQWHandle::Draw(TDraw& draw) const
{
    const int s = DrawDefaults().HandleSize;
    const int dx = draw.XToDevice(X), dy = draw.YToDevice(Y);
    plat::Canvas& c = *draw.Canvas;
    // Kinds up to hkVertex are squares drawn with the brush THandleList::Draw has set. The later
    // kinds are circles in a colour of their own, and the brush is put back afterwards because the
    // next handle relies on it.
    if (Kind <= hkVertex) {
        c.rectangle(dx - s, dy - s, dx + s, dy + s);
        return;
    }
    const plat::Brush old = c.setBrush(plat::Brush::solid(Kind == hkTextOrigin ? DrawDefaults().TextOrigin
                                                                               : DrawDefaults().TextBounds));
    c.ellipse(dx - s, dy - s, dx + s, dy + s);
    c.setBrush(old);
}

bool TQWHandle::HitTest(int x, int y, const TDraw& draw) const
{
    const int s = DrawDefaults().HandleSize;
    // The centre is widened to 64 bits so that subtracting or adding the handle size cannot
    // overflow for far-off points. The edges count as hits: a size of 3 gives a target 7 pixels
    // wide.
    const long long dx = draw.XToDevice(X), dy = draw.YToDevice(Y);
    return x >= dx - s && x <= dx + s && y >= dy - s && y <= dy + s;
}

int THandleList::AddHandle(TQWGObject* owner, int x, int y, std::uint8_t kind)
{
    TQWHandle h(owner);
    h.X = x;
    h.Y = y;
    h.Kind = kind;
    // Running out of memory is reported as index -1 and the list stays as it was.
    // TQWLine::AddVertex relies on this and leaves its bounds alone then.
    try {
        m_items.push_back(h);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return int(m_items.size()) - 1;
}

void THandleList::Draw(TDraw& draw) const
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    // Handles are filled without an outline. The pen and brush in use before are not put back: the
    // canvas is left with a solid black pen and the last handle brush.
    c.setPen(plat::Pen{plat::psClear, 1, 0});
    c.setBrush(plat::Brush::solid(DrawDefaults().HandleColor));
    for (const TQWHandle& h : m_items)
        h.Draw(draw);
    c.setPen(plat::Pen{plat::psSolid, 1, 0});
}

bool THandleList::FindAt(int x, int y, const TDraw& draw)
{
    // The index found stays in HitIndex, where HandleCursor and the handle drag methods read it.
    // The first match in list order wins, so of two overlapping handles the lower index is taken,
    // and a miss leaves -1.
    HitIndex = -1;
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].HitTest(x, y, draw)) {
            HitIndex = i;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Base object

TQWGObject::TQWGObject(int layerId, int typeId) : TypeId(std::uint8_t(typeId)), LayerId(layerId) {}

// The offset is in logical units. Bounds and handles move by the same amount, and as a line's
// vertices are its handles, this moves the line itself too.
void TQWGObject::MoveBy(int dx, int dy)
{
    OffsetRectCopy(Bounds, dx, dy, Bounds);
    for (int i = 0; i < Handles.Count(); ++i) {
        TQWHandle& h = Handles.GetHandle(i);
        h.X += dx;
        h.Y += dy;
    }
}

bool TQWGObject::ContainsPoint(int x, int y, TDraw& draw)
{
    // The point is widened to a square of the handle size before the test, so an object can be
    // picked from slightly outside its box.
    const int s = DrawDefaults().HandleSize;
    return RectsIntersect(draw.RectToLogical(TRect{x - s, y - s, x + s, y + s}), Bounds);
}

bool TQWGObject::IntersectsRect(const TRect& deviceRect, TDraw& draw)
{
    TRect r;
    // A selection rectangle may have been pulled up or to the left, so its sides are put in order
    // before the test.
    NormalizeRect(draw.RectToLogical(deviceRect), r);
    return RectsIntersect(r, Bounds);
}

void TQWGObject::WriteData(TQWWriter& w)
{
    // These two integers carry no key and must stay first: ReadObjects reads them to choose the
    // class before any key can be read. What follows is read by key through ReadKey.
    w.WriteInteger(TypeId);
    w.WriteInteger(LayerId);
    WritePenValue(w, Pen);
    w.WriteString(QStringLiteral("FILLTYPE"));
    w.WriteInteger(FillType);
    WriteBrushValue(w, BrushColor, BrushStyle);
    WritePatternValue(w, Pattern);
}

// Derived classes try their own keys first and then call this one. False means that no class took
// the key and that its value is still unread.
bool TQWGObject::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("PEN"))
        ReadPenValue(r, Pen);
    else if (key == QLatin1String("FILLTYPE"))
        FillType = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("BRUSH"))
        ReadBrushValue(r, BrushColor, BrushStyle);
    else if (key == QLatin1String("QWPATTERN"))
        ReadPatternValue(r, Pattern);
    else
        return false;
    return true;
}

bool TQWGObject::ReadData(TQWReader& r)
{
    // The reader stands behind the type and layer, which ReadObjects has taken. ReadKey is
    // virtual, so this one loop serves the derived classes; EndOfRead runs when the keys are done
    // but before the end mark is consumed. A false result makes ReadObjects skip the object.
    try {
        while (!r.EndOfList()) {
            const QString key = r.ReadKeyString();
            ReadKey(r, key);
        }
        EndOfRead();
        r.ReadListEnd();
        return true;
    } catch (const EFilerError& e) {
        return DropAfterFailure(e);
    }
}

bool TQWGObject::EditOptions(const TPoint& screenPoint)
{
    const TOptionsEditor& editor = OptionsEditor();
    // Without an installed editor the answer is false, the same as a cancelled dialog, and the
    // derived classes then leave the drawing defaults alone.
    return editor ? editor(*this, screenPoint) : false;
}

// Turns the box inside out, with left and top at the largest value and right and bottom at the
// smallest. The first point then sets all four sides: a point at x 100 makes both left and right
// 100.
void TQWGObject::ResetBounds() { Bounds = TRect{2147483647, 2147483647, -2147483647, -2147483647}; }

bool TQWGObject::SamePlace(const TQWGObject& other) const
{
    // Only the kind and the top left corner count; objects of different size, layer or colour can
    // still be at the same place.
    return TypeId == other.TypeId && Bounds.left == other.Bounds.left && Bounds.top == other.Bounds.top;
}

THoverCursor TQWGObject::HandleCursor(int x, int y, const TDraw& draw)
{
    // The search also sets HitIndex, so asking for the cursor chooses the handle that a following
    // drag would take.
    if (!Handles.FindAt(x, y, draw))
        return THoverCursor::Drag;
    switch (Handles.GetHandle(Handles.HitIndex).Kind) {
    case hkTopLeft: case hkBottomRight: return THoverCursor::SizeNWSE;
    case hkTop: case hkBottom: return THoverCursor::SizeNS;
    case hkTopRight: case hkBottomLeft: return THoverCursor::SizeNESW;
    case hkRight: case hkLeft: return THoverCursor::SizeWE;
    case hkVertex: return THoverCursor::SizeAll;
    default: return THoverCursor::Default;
    }
}

::TPatternFill TQWGObject::MakePatternFillFor(const TDraw& draw) const
{
    // The density is scaled by the device's resolution against the screen's, which keeps a
    // pattern's look on paper: at 600 dots per inch against 96 it is multiplied by 6.25. The lower
    // limit of 1 avoids a division by zero.
    const double density = Pattern.Density * draw.YResolution / std::max(1, plat::Screen::pixelsPerInch());
    return ::MakePatternFill(Pattern.Index, Pattern.BackColor, Pattern.ForeColor, density, Pattern.LineWidth);
}

void TQWGObject::SelectFillBrush(plat::Canvas& c) const
{
    if (FillType != 0)
        return;
    // Style 0 is solid and 1 is clear. Styles 2 to 7 become hatches 0 to 5, and a larger number,
    // as a file may hold, is drawn as clear.
    if (BrushStyle == 0)
        c.setBrush(plat::Brush::solid(BrushColor));
    else if (BrushStyle == 1)
        c.setBrush(plat::Brush::clear());
    else if (BrushStyle <= 7)
        c.setBrush(plat::Brush::hatched(BrushStyle - 2, BrushColor));
    else
        c.setBrush(plat::Brush::clear());
    // The transparent mode lets what lies beneath show between the hatch lines.
    if (c.brush().kind == plat::BrushKind::Hatch) {
        c.setBkColor(plat::clWhite);
        c.setBkMode(plat::bkTransparent);
    }
}

void TQWGObject::DrawHandlesIfSelected(TDraw& draw) const
{
    if (Selected && draw.DrawHandles)
        Handles.Draw(draw);
}

void SetOptionsEditor(TOptionsEditor editor) { OptionsEditor() = std::move(editor); }

// ---------------------------------------------------------------------------
// Rectangle

TQWRectangle::TQWRectangle(int layerId, int typeId) : TQWGObject(layerId, typeId)
{
    // A new rectangle starts with the current defaults, which are those of the last rectangle
    // whose options were accepted; see EditOptions below.
    const TDrawDefaults& d = DrawDefaults();
    Pen = TQWPen{d.RectLineStyle, d.RectLineWidth, d.RectLineColor};
    FillType = d.RectFillType;
    Pattern = d.RectPattern;
    BrushColor = d.RectFillColor;
    BrushStyle = d.RectFillStyle;
}

void TQWRectangle::SetBounds(const TRect& r)
{
    TRect b = r;
    // A box without width or height would be hard to see or grab, so the flat side is opened to 96
    // logical units: left and right both 10 give 10 to 106. The corners may come in any order, as
    // NormalizeRect sorts them afterwards.
    if (b.left == b.right)
        b.right = b.left + 96;
    if (b.top == b.bottom)
        b.bottom = b.top + 96;
    NormalizeRect(b, Bounds);
    UpdateGeometry();
}

void TQWRectangle::UpdateGeometry()
{
    const TRect& b = Bounds;
    const int mx = HalfSum(b.left, b.right), my = HalfSum(b.top, b.bottom);
    // The points run clockwise from the top left corner and the index is also stored as the
    // handle's kind. DragHandle and HandleCursor depend on that numbering, so the order must not
    // change.
    const TPoint pts[8] = {{b.left, b.top}, {mx, b.top}, {b.right, b.top}, {b.right, my},
                           {b.right, b.bottom}, {mx, b.bottom}, {b.left, b.bottom}, {b.left, my}};
    if (Handles.Count() != 8) {
        Handles.ClearHandles();
        for (int k = 0; k < 8; ++k)
            Handles.AddHandle(this, pts[k].x, pts[k].y, std::uint8_t(k));
        return;
    }
    // Eight existing handles are moved in place and not rebuilt, so an index held elsewhere still
    // means the same handle.
    for (int k = 0; k < 8; ++k)
        Handles.GetHandle(k).SetPoint(pts[k]);
}

void TQWRectangle::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    if (FillType == 0) {
        SelectFillBrush(c);
    } else if (FillType == 1) {
        // The pattern is painted before the outline so that it cannot cover it. A pattern that
        // fails is only reported, and the outline is still drawn.
        try {
            const TRect box = LimitFillBox(dr, c.deviceSize());
            if (!box.isEmpty())
                DrawPatternFileClipped(DrawDefaults().PatternFile, c, MakePatternFillFor(draw), box.left, box.top,
                                       box.right, box.bottom, false);
        } catch (const std::exception& e) {
            ReportDrawFailure(QString::fromStdString(e.what()));
        }
        // The rectangle call below also fills with the current brush, so a clear one is needed to
        // keep the pattern just painted.
        c.setBrush(plat::Brush::clear());
    }
    c.setPen(Pen);
    c.rectangle(dr);
    DrawHandlesIfSelected(draw);
}

void TQWRectangle::DrawDragOutline(TDraw& draw, int dx, int dy)
{
    TRect r;
    // The offset is in device pixels and is added after the conversion. The outline is drawn by
    // inversion: drawing it a second time at the same place removes it.
    OffsetRectCopy(draw.RectToDevice(Bounds), dx, dy, r);
    draw.DrawXorRect(r, kNavy);
}

void TQWRectangle::BeginHandleDrag(TDraw& draw)
{
    DragRect = draw.RectToDevice(Bounds);
    draw.DrawXorRect(DragRect, kNavy);
}

void TQWRectangle::DragHandle(int dx, int dy, TDraw& draw)
{
    // The old outline must be drawn again, and so erased, before DragRect changes; afterwards its
    // place would be lost and a trace would stay on the screen.
    draw.DrawXorRect(DragRect, kNavy);
    if (Handles.HitIndex >= 0 && Handles.HitIndex < Handles.Count()) {
        // Each handle moves the sides it touches, a corner two and an edge one. With kind 2, the
        // top right corner, a step of dx 5 and dy -3 moves the right side by 5 and the top by -3.
        const int k = Handles.GetHandle(Handles.HitIndex).Kind;
        if (k == 0 || k == 6 || k == 7)
            DragRect.left += dx;
        if (k == 2 || k == 3 || k == 4)
            DragRect.right += dx;
        if (k == 0 || k == 1 || k == 2)
            DragRect.top += dy;
        if (k == 4 || k == 5 || k == 6)
            DragRect.bottom += dy;
    }
    NormalizeRect(DragRect, DragRect);
    draw.DrawXorRect(DragRect, kNavy);
}

void TQWRectangle::EndHandleDrag(TDraw& draw)
{
    // The drag works in device pixels alone; here the result is turned back into logical units
    // once, so rounding does not add up from step to step.
    Bounds = draw.RectToLogical(DragRect);
    UpdateGeometry();
}

void TQWRectangle::WriteData(TQWWriter& w)
{
    TQWGObject::WriteData(w);
    w.WriteString(QStringLiteral("RECTANGLE"));
    WriteRectValue(w, Bounds);
}

bool TQWRectangle::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("RECTANGLE")) {
        ReadRectValue(r, Bounds);
        return true;
    }
    return TQWGObject::ReadKey(r, key);
}

bool TQWRectangle::EditOptions(const TPoint& screenPoint)
{
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    // Reached only after the options were accepted: they become the defaults that the constructor
    // gives to the next rectangle.
    TDrawDefaults& d = DrawDefaults();
    d.RectLineColor = Pen.color;
    d.RectLineStyle = std::uint8_t(Pen.style);
    d.RectLineWidth = Pen.width;
    d.RectFillColor = BrushColor;
    d.RectFillStyle = BrushStyle;
    d.RectFillType = FillType;
    d.RectPattern = Pattern;
    return true;
}

// ---------------------------------------------------------------------------
// Line

TQWLine::TQWLine(int layerId, int typeId) : TQWGObject(layerId, typeId)
{
    const TDrawDefaults& d = DrawDefaults();
    Pen = TQWPen{d.LineStyle, d.LineWidth, d.LineColor};
    ResetBounds();
}

int TQWLine::AddVertex(int x, int y)
{
    // A full line and a failed allocation both give -1, and the bounds grow only for a vertex that
    // was really added.
    if (VertexCount() >= MaxVertices)
        return -1;
    const int i = Handles.AddHandle(this, x, y, hkVertex);
    if (i >= 0) {
        ExtendRange(x, Bounds.left, Bounds.right);
        ExtendRange(y, Bounds.top, Bounds.bottom);
    }
    return i;
}

// DevicePoints is one working list shared by drawing, hit tests and handle drags; this fills it
// anew with the whole line, in place of whatever it held.
void TQWLine::BuildDevicePoints(const TDraw& draw)
{
    // Device points are held within +-2^24 pixels (thousands of inches even
    // on a printer), so that regions and fills never meet coordinates whose
    // arithmetic overflows.
    constexpr int kLimit = 1 << 24;
    DevicePoints.clear();
    for (int i = 0; i < VertexCount(); ++i) {
        const TPoint p = draw.PointToDevice(Vertex(i));
        DevicePoints.push_back(TPoint{std::clamp(p.x, -kLimit, kLimit), std::clamp(p.y, -kLimit, kLimit)});
    }
}

void TQWLine::UpdateGeometry()
{
    // The box is rebuilt from nothing because ExtendRange can only widen it; a vertex moved inward
    // would otherwise leave it too large.
    ResetBounds();
    for (int i = 0; i < VertexCount(); ++i) {
        ExtendRange(Vertex(i).x, Bounds.left, Bounds.right);
        ExtendRange(Vertex(i).y, Bounds.top, Bounds.bottom);
    }
}

void TQWLine::Draw(TDraw& draw)
{
    if (VertexCount() == 0 || !draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    c.setPen(Pen);
    c.setBrush(plat::Brush::clear());
    BuildDevicePoints(draw);
    c.polyline(DevicePoints);
    DrawHandlesIfSelected(draw);
}

void TQWLine::DrawDragOutline(TDraw& draw, int dx, int dy)
{
    for (int i = 0; i + 1 < VertexCount(); ++i) {
        const TPoint a = draw.PointToDevice(Vertex(i)), b = draw.PointToDevice(Vertex(i + 1));
        draw.DrawXorLine(TPoint{a.x + dx, a.y + dy}, TPoint{b.x + dx, b.y + dy});
    }
}

void TQWLine::BeginHandleDrag(TDraw& draw)
{
    const int i = Handles.HitIndex;
    if (i < 0 || i >= VertexCount() || VertexCount() < 2)
        return;
    // The fixed neighbour comes first and the dragged vertex second. The first vertex has none
    // before it, so its neighbour is vertex 1. DragHandle and EndHandleDrag expect the dragged
    // point at index 1, and the overriding methods keep to this.
    DevicePoints = {draw.PointToDevice(Vertex(i == 0 ? 1 : i - 1)), draw.PointToDevice(Vertex(i))};
    draw.DrawXorPolyline(DevicePoints);
}

void TQWLine::DragHandle(int dx, int dy, TDraw& draw)
{
    // A drag that could not begin leaves fewer than two points in the list, and there is no
    // outline to move.
    if (DevicePoints.size() < 2)
        return;
    draw.DrawXorPolyline(DevicePoints);
    DevicePoints[1].x += dx;
    DevicePoints[1].y += dy;
    draw.DrawXorPolyline(DevicePoints);
}

void TQWLine::EndHandleDrag(TDraw& draw)
{
    const int i = Handles.HitIndex;
    // Only here does the vertex itself move. The bounds are then worked out again and the working
    // list is emptied, which ends the drag.
    if (DevicePoints.size() >= 2 && i >= 0 && i < VertexCount())
        Handles.GetHandle(i).SetPosition(draw.ToLogical(DevicePoints[1].x), draw.ToLogical(DevicePoints[1].y));
    UpdateGeometry();
    DevicePoints.clear();
}

bool TQWLine::ContainsPoint(int x, int y, TDraw& draw)
{
    const TPoint p{draw.ToLogical(x), draw.ToLogical(y)};
    // A cheap test against the box, widened by 4 logical units, comes first, so that distant lines
    // cost no work per segment.
    if (!PointNearRect(p, Bounds, 4))
        return false;
    // Derived kinds other than the line and the polyline are taken as hit anywhere near their box
    // unless they override this, as the polygon does.
    if (TypeId != qwLine && TypeId != qwPolyline)
        return true;
    for (int i = 0; i + 1 < VertexCount(); ++i)
        if (PointOnSegment(Vertex(i), Vertex(i + 1), p, 1000))
            return true;
    return false;
}

bool TQWLine::IntersectsRect(const TRect& deviceRect, TDraw& draw)
{
    const TRect r = draw.RectToLogical(deviceRect);
    // A vertex must lie inside the rectangle; a segment that merely crosses it does not count.
    // Left and top belong to the rectangle, right and bottom do not.
    for (int i = 0; i < VertexCount(); ++i) {
        const TPoint v = Vertex(i);
        if (v.x >= r.left && v.x < r.right && v.y >= r.top && v.y < r.bottom)
            return true;
    }
    return false;
}

void TQWLine::WriteData(TQWWriter& w)
{
    TQWGObject::WriteData(w);
    w.WriteString(QStringLiteral("POINTS"));
    w.WriteListBegin();
    for (int i = 0; i < VertexCount(); ++i)
        WritePointValue(w, Vertex(i));
    w.WriteListEnd();
}

bool TQWLine::ReadKey(TQWReader& r, const QString& key)
{
    if (key != QLatin1String("POINTS"))
        return TQWGObject::ReadKey(r, key);
    r.ReadListBegin();
    while (!r.EndOfList()) {
        TPoint p;
        ReadPointValue(r, p);
        // Points beyond MaxVertices are still read but not added, so the reader stays in step and
        // reaches the end of the list.
        AddVertex(p.x, p.y);
    }
    r.ReadListEnd();
    return true;
}

bool TQWLine::EditOptions(const TPoint& screenPoint)
{
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.LineStyle = std::uint8_t(Pen.style);
    d.LineColor = Pen.color;
    d.LineWidth = Pen.width;
    return true;
}

TQWPolyline::TQWPolyline(int layerId, int typeId) : TQWLine(layerId, typeId) { MaxVertices = 16384; }

void TQWPolyline::BeginHandleDrag(TDraw& draw)
{
    const int i = Handles.HitIndex;
    // An inner vertex has two segments to redraw, so both neighbours are held. With four vertices
    // this covers indices 1 and 2; the ends have one segment and go to the line's method. The
    // dragged point is at index 1 either way.
    if (VertexCount() > 2 && i >= 1 && i <= VertexCount() - 2) {
        DevicePoints = {draw.PointToDevice(Vertex(i - 1)), draw.PointToDevice(Vertex(i)),
                        draw.PointToDevice(Vertex(i + 1))};
        draw.DrawXorPolyline(DevicePoints);
        return;
    }
    TQWLine::BeginHandleDrag(draw);
}

// ---------------------------------------------------------------------------
// Polygon

TQWPolygon::TQWPolygon(int layerId, int typeId) : TQWLine(layerId, typeId)
{
    // The pen has already been set from the line defaults by the base constructor; only the fill
    // has defaults of its own for polygons.
    const TDrawDefaults& d = DrawDefaults();
    MaxVertices = 16384;
    FillType = d.PolyFillType;
    Pattern = d.PolyPattern;
    BrushStyle = d.PolyFillStyle;
    BrushColor = d.PolyFillColor;
}

// Building a region from a polygon costs far more than its size once it
// holds more than a few thousand rectangles (seconds for a circle of 13,000
// scan lines, a page's height at printer resolution); up to this many it
// takes milliseconds.
const std::int64_t kMaxClipRegionRuns = 4000;

std::int64_t ClipRegionRuns(const std::vector<TPoint>& points)
{
    // Every scan line an edge crosses ends or starts a run.
    std::int64_t crossings = 0;
    // The remainder joins the last point to the first. A box 100 lines high has two upright edges
    // of 100 crossings each, so 200 / 2 = 100 runs. The differences are summed in 64 bits, as many
    // long edges would overflow an int.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& a = points[i];
        const TPoint& b = points[(i + 1) % points.size()];
        crossings += std::llabs(std::int64_t(b.y) - a.y);
    }
    return crossings / 2;
}

void TQWPolygon::Draw(TDraw& draw)
{
    if (VertexCount() < 2 || !draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    BuildDevicePoints(draw);
    if (FillType == 0) {
        SelectFillBrush(c);
    } else if (FillType == 1) {
        // Only the part on the device matters: the clip path and the pattern
        // box are cut to it (with a margin).
        const plat::Size dev = c.deviceSize();
        const std::vector<TPoint> onDevice = ClipPolygonToRect(DevicePoints, TRect{-2, -2, dev.cx + 2, dev.cy + 2});
        TRect box{0, 0, 0, 0};
        // The box starts at the first point so that widening it by the others gives their true
        // extent. When nothing of the polygon is on the device it stays empty and no pattern is
        // drawn.
        if (!onDevice.empty())
            box = TRect{onDevice[0].x, onDevice[0].y, onDevice[0].x, onDevice[0].y};
        for (const TPoint& p : onDevice) {
            ExtendRange(p.x, box.left, box.right);
            ExtendRange(p.y, box.top, box.bottom);
        }
        // The clip is built once for the polygon. A region holds a rectangle
        // for every run of every scan line; a polygon that would need too
        // many (thousands of crossing edges at printer resolution) clips as
        // a path instead.
        const int saved = c.saveDC();
        if (ClipRegionRuns(onDevice) <= kMaxClipRegionRuns) {
            const plat::Region clip = plat::Region::fromPolygon(onDevice, plat::pfAlternate);
            c.selectClipRgn(&clip);
        } else {
            // The clip in force is taken off first, so that this branch, like the region one,
            // leaves the polygon as the clip.
            c.selectClipRgn(nullptr);
            c.intersectClipPolygon(onDevice, plat::pfAlternate);
        }
        try {
            if (!box.isEmpty())
                DrawPatternFile(DrawDefaults().PatternFile, c, MakePatternFillFor(draw), box.left, box.top, box.right,
                                box.bottom, false, false);
        } catch (const std::exception& e) {
            ReportDrawFailure(QString::fromStdString(e.what()));
        }
        // Placed after the catch so that the clip is undone even when the pattern fails. It must
        // also come before the outline, whose outer half would otherwise be cut away along the
        // polygon's edge.
        c.restoreDC(saved);
        c.setBrush(plat::Brush::clear());
    }
    c.setPen(Pen);
    c.polygon(DevicePoints);
    DevicePoints.clear();
    c.setBrush(plat::Brush::clear());
    DrawHandlesIfSelected(draw);
}

void TQWPolygon::DrawDragOutline(TDraw& draw, int dx, int dy)
{
    const int n = VertexCount();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        // The remainder closes the outline, joining the last vertex to the first.
        const TPoint a = draw.PointToDevice(Vertex(i)), b = draw.PointToDevice(Vertex((i + 1) % n));
        draw.DrawXorLine(TPoint{a.x + dx, a.y + dy}, TPoint{b.x + dx, b.y + dy});
    }
}

void TQWPolygon::BeginHandleDrag(TDraw& draw)
{
    const int n = VertexCount(), i = Handles.HitIndex;
    if (n <= 2 || i < 0 || i >= n) {
        TQWLine::BeginHandleDrag(draw);
        return;
    }
    // The ring has no ends, so the neighbours wrap around: with five vertices, vertex 0 lies
    // between 4 and 1. Two vertices or a missing hit are left to the line's method above.
    const int prev = i == 0 ? n - 1 : i - 1, next = i == n - 1 ? 0 : i + 1;
    DevicePoints = {draw.PointToDevice(Vertex(prev)), draw.PointToDevice(Vertex(i)), draw.PointToDevice(Vertex(next))};
    draw.DrawXorPolyline(DevicePoints);
}

bool TQWPolygon::ContainsPoint(int x, int y, TDraw& draw)
{
    const TPoint p{draw.ToLogical(x), draw.ToLogical(y)};
    // The test against the logical box is cheap and runs before any point is converted. Fewer than
    // three vertices enclose nothing and cannot be hit by their area.
    if (!PointInRectValue(p, Bounds) || VertexCount() < 3)
        return false;
    BuildDevicePoints(draw);
    // The region is built only around the point, so its size stays small.
    const std::vector<TPoint> near = ClipPolygonToRect(DevicePoints, TRect{x - 2, y - 2, x + 3, y + 3});
    // The alternate rule is the one Draw clips its pattern with, so a hole left where the outline
    // crosses itself is not hit either.
    const bool inside = plat::Region::fromPolygon(near, plat::pfAlternate).contains(TPoint{x, y});
    DevicePoints.clear();
    return inside;
}

bool TQWPolygon::EditOptions(const TPoint& screenPoint)
{
    // The pen becomes the line defaults, the fill the polygon defaults.
    if (!TQWLine::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.PolyFillType = FillType;
    d.PolyPattern = Pattern;
    d.PolyFillStyle = BrushStyle;
    d.PolyFillColor = BrushColor;
    return true;
}

// ---------------------------------------------------------------------------
// Pending objects

TQWPendingObject::TQWPendingObject(int layerId, int typeId) : TQWRectangle(layerId, typeId) {}

void TQWPendingObject::WriteData(TQWWriter& w)
{
    // Type and layer come from the fields and the rest are the bytes ReadData kept, so values this
    // class cannot interpret are written back as they were read. The list marks around them are
    // written by WriteObjects.
    w.WriteInteger(TypeId);
    w.WriteInteger(LayerId);
    w.WriteRaw(Values);
}

namespace {

// What follows a key in the keyed list of a kind not drawn yet.
enum class TKeyValue { Scalar, List, Point, Bitmap, Embedded };

// The keys of every kind (symbols, texts, text blocks, plot-file objects,
// rasters, scale bars, world rasters and legends) beyond those every
// box-shaped object reads (PEN, FILLTYPE, BRUSH, QWPATTERN,
// RECTANGLE), with what follows them. A scalar is one integer, float,
// boolean or string.
const std::map<QString, TKeyValue>& PendingKeys()
{
    using K = TKeyValue;
    static const std::map<QString, TKeyValue> keys{
        // symbols
        {"SYMSTYLE", K::Scalar}, {"SYMINDEX", K::Scalar}, {"BITMAP", K::Bitmap}, {"COLOR", K::Scalar},
        {"FILLCOLOR", K::Scalar}, {"ANGLE", K::Scalar}, {"HMARGIN", K::Scalar}, {"VMARGIN", K::Scalar},
        // texts and text blocks
        {"TEXT", K::Scalar}, {"HALIGN", K::Scalar}, {"VALIGN", K::Scalar}, {"FONT", K::List}, {"POINT", K::Point},
        // plot-file objects
        {"AUTOSCALE", K::Scalar}, {"XSCALE", K::Scalar}, {"YSCALE", K::Scalar}, {"UNITS", K::Scalar},
        {"CLIP", K::Scalar}, {"MONOCHROME", K::Scalar}, {"EQUALSCALE", K::Scalar}, {"VERTEXAG", K::Scalar},
        {"NAME", K::Scalar}, {"FIXEDPAT", K::Scalar}, {"FIXEDPAT_HORZ", K::Scalar}, {"FIXEDPAT_VERT", K::Scalar},
        {"EMBEDDED", K::Embedded},
        // world rasters
        {"WORLDNAME", K::Scalar}, {"SCALER", K::Scalar},
        // scale bars
        {"SCALESTYLE", K::Scalar}, {"SCALEPOSITION", K::Scalar}, {"MAJINTERVAL", K::Scalar},
        {"MININTERVAL", K::Scalar}, {"WIDTH", K::Scalar}, {"DECIMAL", K::Scalar}, {"PLOTLABELS", K::Scalar},
        {"START", K::Scalar},
        // legends
        {"COLUMNS", K::Scalar}, {"HEIGHT", K::Scalar}};
    return keys;
}

// Reads past the value of a key by what the key is followed by.
void SkipKeyValue(TQWReader& r, TKeyValue kind, int typeId)
{
    switch (kind) {
    case TKeyValue::Scalar:
        // A value of the wrong shape is an error, not something to step over: the reader would be
        // out of step and take the bytes that follow for keys.
        if (r.NextValue() == vaList)
            throw EFilerError(QString::fromLatin1(kInvalidPropertyValue));
        r.SkipValue();
        break;
    case TKeyValue::List:
        if (r.NextValue() != vaList)
            throw EFilerError(QString::fromLatin1(kInvalidPropertyValue));
        r.SkipValue();
        break;
    case TKeyValue::Point: {
        TPoint p;
        ReadPointValue(r, p);
        break;
    }
    case TKeyValue::Bitmap: ReadBitmapBytes(r); break;
    case TKeyValue::Embedded:
        SkipEmbeddedBytes(r);
        // A world raster's EMBEDDED holds the picture's bytes, one key whose
        // text is not looked at, and the world file's bytes.
        if (typeId == qwWorldRaster) {
            r.ReadString();
            SkipEmbeddedBytes(r);
        }
        break;
    }
}

} // namespace

void TQWPendingObject::MoveBy(int dx, int dy)
{
    // Without a known place for the rectangle nothing moves, not even Bounds, so that the object
    // shown and the bytes to be saved stay in agreement.
    if (RectStart < 0 || RectEnd < RectStart || RectEnd > Values.size())
        return;
    TQWGObject::MoveBy(dx, dy);
    QByteArray rect;
    TQWWriter w(rect);
    WriteRectValue(w, Bounds);
    // Only the rectangle's bytes are replaced. The new value may have another length, so the end
    // is worked out again: a start of 40 with 24 new bytes ends at 64. The start stays valid for
    // the next move.
    Values = Values.left(RectStart) + rect + Values.mid(RectEnd);
    RectEnd = RectStart + rect.size();
}

bool SkipKnownKeyValue(TQWReader& r, const QString& key, int typeId)
{
    static const QStringList common = {QStringLiteral("PEN"), QStringLiteral("BRUSH")};
    if (common.contains(key)) {
        SkipKeyValue(r, TKeyValue::List, typeId);
        return true;
    }
    if (key == QLatin1String("QWPATTERN")) {
        // The value is read into a variable that is then dropped, since reading it is what moves
        // the reader past all its parts.
        TQWPatternFields p;
        ReadPatternValue(r, p);
        return true;
    }
    if (key == QLatin1String("RECTANGLE")) {
        TRect b;
        ReadRectValue(r, b);
        return true;
    }
    if (key == QLatin1String("FILLTYPE")) {
        SkipKeyValue(r, TKeyValue::Scalar, typeId);
        return true;
    }
    // For an unknown key nothing is read and the result is false; the caller must find its own way
    // to the next key.
    const auto it = PendingKeys().find(key);
    if (it == PendingKeys().end())
        return false;
    SkipKeyValue(r, it->second, typeId);
    return true;
}

bool TQWPendingObject::ReadData(TQWReader& r)
{
    // Read key by key, each value by what its key is followed by, so that a
    // string value is never taken for a key. After a key no kind knows, the
    // reader looks for the next key, passing over values that are no string.
    const std::map<QString, TKeyValue>& keys = PendingKeys();
    try {
        // Positions are counted from here, behind the type and layer, so that RectStart and
        // RectEnd can be used directly as offsets into Values.
        const qsizetype start = r.Position();
        while (!r.EndOfList()) {
            const TValueTag t = r.NextValue();
            if (t != vaString && t != vaLString && t != vaWString && t != vaUTF8String) {
                r.SkipValue();
                continue;
            }
            const QString key = r.ReadKeyString();
            if (key == QLatin1String("RECTANGLE")) {
                // Where the rectangle's value lies, so that a move can
                // rewrite it without touching the other values.
                RectStart = r.Position() - start;
                ReadRectValue(r, Bounds);
                RectEnd = r.Position() - start;
                continue;
            }
            // The keys common to box-shaped objects are really read, which fills the pen and brush
            // fields; the remaining known ones are merely passed over, since their bytes are kept
            // in Values.
            if (TQWRectangle::ReadKey(r, key))
                continue;
            const auto it = keys.find(key);
            if (it != keys.end())
                SkipKeyValue(r, it->second, TypeId);
        }
        // The bytes are copied before the end mark is read, because WriteObjects adds its own
        // mark; copying it too would end the object's list twice.
        Values = QByteArray(r.Data().constData() + start, r.Position() - start);
        UpdateGeometry();
        r.ReadListEnd();
        return true;
    } catch (const EFilerError& e) {
        return DropAfterFailure(e);
    }
}

// ---------------------------------------------------------------------------
// Factory

void RegisterObjectKind(int typeId, TObjectFactory factory)
{
    // An id outside the table is ignored without a word, and a second registration for the same id
    // replaces the first.
    if (typeId >= 0 && typeId <= kMaxTypeId)
        Factories()[typeId] = std::move(factory);
}

bool ObjectKindAvailable(int typeId) { return Factories().count(typeId) > 0; }

std::unique_ptr<TQWGObject> CreateObject(int layerId, int typeId)
{
    // Null is returned only for an id outside the table, which ReadObjects treats as a damaged
    // document. An id in range without a factory gets an object that keeps its bytes.
    if (typeId < 0 || typeId > kMaxTypeId)
        return nullptr;
    const auto it = Factories().find(typeId);
    if (it != Factories().end())
        return it->second(layerId, typeId);
    return std::make_unique<TQWPendingObject>(layerId, typeId);
}

// ---------------------------------------------------------------------------
// Object list

int TGObjectList::IndexOf(const TQWGObject* o) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), o);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int TGObjectList::AddUnique(TQWGObject* o)
{
    int i = IndexOf(o);
    if (i < 0) {
        m_items.push_back(o);
        i = Count() - 1;
    }
    // The mark is set even when the object was already in the list, so being listed and being
    // marked cannot drift apart here.
    o->Selected = true;
    return i;
}

void TGObjectList::UnselectAll()
{
    // The objects are only forgotten, not deleted: a list used as a selection does not own them.
    // Their marks must be cleared before the list is emptied, while they can still be reached.
    for (TQWGObject* o : m_items)
        o->Selected = false;
    m_items.clear();
}

void TGObjectList::FreeAll()
{
    // For a list that owns its objects. Pointers to them held in other lists are invalid
    // afterwards, so a selection has to be cleared first.
    for (TQWGObject* o : m_items)
        delete o;
    m_items.clear();
}

int TGObjectList::ObjectAt(int x, int y, TDraw& draw) const
{
    // The search runs from the end, so of overlapping objects the one later in the list is found.
    for (int i = Count() - 1; i >= 0; --i)
        if (m_items[std::size_t(i)]->ContainsPoint(x, y, draw))
            return i;
    return -1;
}

void TGObjectList::DrawMoveOutlines(TDraw& draw, int dx, int dy) const
{
    for (TQWGObject* o : m_items)
        o->DrawDragOutline(draw, dx, dy);
}

void TGObjectList::MoveAll(TDraw& draw, int dx, int dy) const
{
    // The distance is converted once for the whole list, so every object moves by the same logical
    // amount and their arrangement is kept.
    const int lx = draw.ToLogical(dx), ly = draw.ToLogical(dy);
    for (TQWGObject* o : m_items)
        o->MoveBy(lx, ly);
}

void TGObjectList::WriteObjects(TQWWriter& w) const
{
    w.WriteString(QStringLiteral("QWOBJECTS"));
    w.WriteListBegin();
    for (TQWGObject* o : m_items) {
        w.WriteListBegin();
        o->WriteData(w);
        w.WriteListEnd();
    }
    w.WriteListEnd();
}

namespace {

// Reads past one object's list from its start, key by key, each value by
// what its key is followed by (pictures and embedded files are raw bytes
// whose length only the key tells); after a key no kind knows, values that
// are no string are passed over. Throws EFilerError when the list cannot be
// walked to its end.
void SkipObjectList(TQWReader& r)
{
    r.ReadListBegin();
    // The type is needed later because the value behind EMBEDDED is longer for a world raster than
    // for the other kinds.
    const int typeId = r.ReadInteger();
    r.ReadInteger(); // the layer
    while (!r.EndOfList()) {
        const TValueTag t = r.NextValue();
        if (t == vaString || t == vaLString || t == vaWString || t == vaUTF8String)
            SkipKnownKeyValue(r, r.ReadKeyString(), typeId);
        else
            r.SkipValue();
    }
    r.ReadListEnd();
}

} // namespace

void TGObjectList::ReadObjects(TQWReader& r, TReadNotes* notes)
{
    // Both variables stand outside the try block so that the last handler can still say which
    // object was being read. Counting starts at 1, and 0 means that not even the first object was
    // reached.
    int number = 0;
    int typeId = -1;
    try {
        r.ReadListBegin();
        while (!r.EndOfList()) {
            ++number;
            typeId = -1;
            // The start is remembered because a failed read can stop anywhere inside the object;
            // skipping it has to begin again from a known place.
            const qsizetype objectStart = r.Position();
            bool kept = false;
            QString why;
            try {
                r.ReadListBegin();
                typeId = r.ReadInteger();
                const int layerId = r.ReadInteger();
                std::unique_ptr<TQWGObject> o = CreateObject(layerId, typeId);
                if (!o) // a kind outside the table: not a document of this program
                    throw EFilerError(QStringLiteral("Error loading object ID=%1").arg(typeId));
                const bool pending = dynamic_cast<TQWPendingObject*>(o.get()) != nullptr;
                // Ownership passes to the list only after a full read. An object that fails
                // halfway is still held by the unique pointer and is deleted with it.
                if (o->ReadData(r)) {
                    TQWGObject* read = o.release();
                    read->Selected = false;
                    m_items.push_back(read); // a new object: no need to look for it in the list
                    kept = true;
                    if (pending && notes)
                        notes->Pending << QStringLiteral("Error loading object ID=%1 (object %2, %3)")
                                              .arg(typeId).arg(number).arg(TypeIdName(typeId));
                }
            } catch (const EFilerError& e) {
                // Without a usable type the values cannot be told apart, and a damaged key may
                // have swallowed what follows, so both end the whole read. Other errors are kept
                // as the reason, and the skip below decides whether reading can go on.
                if (typeId < 0 || typeId > kMaxTypeId || e.message() == QLatin1String(kDamagedKeyError))
                    throw;
                why = e.message();
            }
            if (kept)
                continue;
            // An object that cannot be read is left out: reading goes on
            // after the end of its list, which must be found, or the
            // document cannot be read.
            r.SetPosition(objectStart);
            // Runs outside the inner try block, so a list whose end cannot be found reaches the
            // outer handler and fails the document.
            SkipObjectList(r);
            if (notes) {
                QString name = QStringLiteral("object %1 (ID=%2, %3)").arg(number).arg(typeId).arg(TypeIdName(typeId));
                if (!why.isEmpty())
                    name += QStringLiteral(": ") + why;
                notes->Dropped << name;
            }
        }
        r.ReadListEnd();
    } catch (const EFilerError& e) {
        // The message gains the place where reading stopped, for instance "in object 3 (ID=5,
        // text)". The objects read before it stay in the list, so the caller still has to free
        // them.
        QString where = QStringLiteral("object %1").arg(number);
        if (typeId >= 0 && typeId <= kMaxTypeId)
            where += QStringLiteral(" (ID=%1, %2)").arg(typeId).arg(TypeIdName(typeId));
        throw EFilerError(number > 0 ? e.message() + QStringLiteral(" in ") + where : e.message());
    }
}

void TGObjectList::InvalidateAll() const
{
    for (TQWGObject* o : m_items)
        o->Changed = true;
}

bool TGObjectList::FindSnapPoint(int x, int y, int& snappedX, int& snappedY) const
{
    const double r = DrawDefaults().SnapRadius;
    const double limit = r * r;
    // Squared distances are compared, which saves the root. The start lies just above the limit so
    // that a handle exactly on the radius counts: with radius 10, a handle 6 across and 8 down
    // gives 100 and is taken.
    double best = limit + 0.001;
    bool found = false;
    for (TQWGObject* o : m_items)
        for (int i = 0; i < o->Handles.Count(); ++i) {
            const TQWHandle& h = o->Handles.GetHandle(i);
            const double dx = double(h.X) - x, dy = double(h.Y) - y;
            const double d = dx * dx + dy * dy;
            // The strict comparison keeps the first of several equally near handles. When none is
            // near enough, the two output values are left untouched, so the caller must look at
            // the result first.
            if (d <= limit && d < best) {
                best = d;
                snappedX = h.X;
                snappedY = h.Y;
                found = true;
            }
        }
    return found;
}

} // namespace qw
