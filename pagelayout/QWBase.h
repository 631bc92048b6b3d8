#pragma once
// Page objects: the class tree rooted in TQWGObject with the plain shapes
// (rectangle, line, polyline, polygon), their selection handles, the object
// list with the object factory, and the snap search. All geometry is in page
// units (1/100 inch, int32); device values come only through a TDraw.

#include "pagelayout/QWDraw.h"
#include "pagelayout/QWFiler.h"
#include "pagelayout/QWGeometry.h"
#include "foundation/PatternLibrary.h"
#include "platform/Responder.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qw {

class TQWGObject;

// Type ids: the number written to files and the factory's key.
enum TQWTypeId : std::uint8_t {
    qwSymbol = 0,
    qwLine = 1,
    qwPolyline = 2,
    qwPolygon = 3,
    qwRectangle = 4,
    qwText = 5,
    qwTextBlock = 6,
    qwGeomira = 7,
    qwRaster = 8,
    qwScaleBar = 9,
    qwWorldRaster = 10,
    qwPatternLegend = 11,
    qwSymbolLegend = 12,
    qwColorLegend = 13,
};
constexpr int kMaxTypeId = 13;
// The kind's name for messages ("rectangle", "text block", ...).
QString TypeIdName(int typeId);

// Problems met while objects are drawn (a fill that failed, a picture,
// plot or legend table that cannot be read, fills too fine to draw stroke
// by stroke) are collected during the drawing and reported here when the
// drawing is done: painting never shows a box. Each text is shown once, so
// a repaint does not repeat a message already shown. Inside a running event
// loop, or while a window draws its picture (TWindowDrawing), the messages
// come from the event loop, after the drawing.
void ReportDrawProblems();
// Notes a problem met while an object draws, for ReportDrawProblems.
void ReportDrawFailure(const QString& text, bool warning = false);
// Held by an output (a print, an export) while its page is drawn: the
// failures (not the warnings) its objects meet are the output's own error,
// collected here instead of being shown, so that the output fails naming
// them rather than leave something out without a word.
class TDrawFailures {
public:
    TDrawFailures();
    ~TDrawFailures();
    TDrawFailures(const TDrawFailures&) = delete;
    TDrawFailures& operator=(const TDrawFailures&) = delete;
    // The failures met so far, each once.
    const QStringList& failures() const { return m_failures; }

private:
    friend void ReportDrawFailure(const QString& text, bool warning);
    QStringList m_failures;
    TDrawFailures* m_outer = nullptr;
};

// Held while a window draws its picture: the problems that drawing meets
// are shown from the event loop even when none runs yet (a window drawn
// while the program starts), never with the picture half drawn or from
// inside the event that drew it.
// It is also a drawing for the message layer: a box asked for meanwhile
// waits until the drawing has ended.
class TWindowDrawing {
public:
    TWindowDrawing();
    ~TWindowDrawing();
    TWindowDrawing(const TWindowDrawing&) = delete;
    TWindowDrawing& operator=(const TWindowDrawing&) = delete;

private:
    plat::DrawingScope m_drawing;
};

// The rectangles a polygon's clip region would hold, at most (one for each
// run of each scan line); a polygon above kMaxClipRegionRuns clips as a path.
std::int64_t ClipRegionRuns(const std::vector<TPoint>& points);
extern const std::int64_t kMaxClipRegionRuns;

// Handle kinds: 0 to 7 the frame of a box clockwise from the top-left corner,
// 8 a vertex, 9 the origin and 10 a bound of a rotated text.
enum THandleKind : std::uint8_t {
    hkTopLeft = 0, hkTop, hkTopRight, hkRight, hkBottomRight, hkBottom, hkBottomLeft, hkLeft,
    hkVertex = 8, hkTextOrigin = 9, hkTextBound = 10,
};

// Cursor shown over an object (the window maps them to its cursors).
enum class THoverCursor { Drag, SizeNWSE, SizeNS, SizeNESW, SizeWE, SizeAll, Default };

struct TQWHandle {
    TQWGObject* Owner = nullptr;
    int X = 0;
    int Y = 0;
    std::uint8_t Kind = 0;

    explicit TQWHandle(TQWGObject* owner = nullptr) : Owner(owner) {}
    void SetPoint(const TPoint& p) { X = p.x; Y = p.y; }
    void SetPosition(int x, int y) { X = x; Y = y; }
    TPoint GetPoint() const { return TPoint{X, Y}; }
    void Draw(TDraw& draw) const;
    bool HitTest(int x, int y, const TDraw& draw) const;
};

class THandleList {
public:
    int HitIndex = -1;

    int AddHandle(TQWGObject* owner, int x, int y, std::uint8_t kind);
    void Draw(TDraw& draw) const;
    void ClearHandles() { m_items.clear(); HitIndex = -1; }
    TQWHandle& GetHandle(int index) { return m_items.at(std::size_t(index)); }
    const TQWHandle& GetHandle(int index) const { return m_items.at(std::size_t(index)); }
    int Count() const { return int(m_items.size()); }
    bool FindAt(int x, int y, const TDraw& draw);

private:
    std::vector<TQWHandle> m_items;
};

class TQWGObject {
public:
    TQWGObject(int layerId, int typeId);
    virtual ~TQWGObject() = default;
    TQWGObject(const TQWGObject&) = delete;
    TQWGObject& operator=(const TQWGObject&) = delete;

    TRect Bounds{0, 0, 0, 0};
    std::uint8_t TypeId = 0;
    bool Selected = false;
    THandleList Handles;
    plat::COLORREF BrushColor = 0;
    std::uint8_t BrushStyle = 0; // 0 solid, 1 clear, 2..7 hatches
    std::uint8_t FillType = 0;   // 0 brush, 1 library pattern
    TQWPatternFields Pattern;
    TQWPen Pen;
    int LayerId = -1;
    int Angle = 0;
    bool Changed = false;
    // Set when the user chose another file for a linked file that could not
    // be found (a picture, world file, legend table or plot file): the
    // document then names another file than the one it was read with, a
    // change of the document the window takes (TakeReplacedLinks).
    bool LinkReplaced = false;

    virtual void UpdateGeometry() {}
    virtual void SetBounds(const TRect& r) {}
    virtual void Draw(TDraw& draw) = 0;
    // Does the work a Draw left for later (see TDraw::DeferWork) on the next
    // Draw; true when there was some.
    virtual bool FinishDeferredDrawing() { return false; }
    virtual void DrawDragOutline(TDraw& draw, int dx, int dy) = 0;
    virtual void MoveBy(int dx, int dy);
    virtual void BeginHandleDrag(TDraw& draw) = 0;
    virtual void DragHandle(int dx, int dy, TDraw& draw) = 0;
    virtual void EndHandleDrag(TDraw& draw) = 0;
    virtual bool ContainsPoint(int x, int y, TDraw& draw);
    virtual bool IntersectsRect(const TRect& deviceRect, TDraw& draw);
    // The base list: type id, layer id, PEN, FILLTYPE, BRUSH, QWPATTERN; the
    // object list writes the list end after it.
    virtual void WriteData(TQWWriter& w);
    // Reads the keyed values to the end of the list and consumes the end;
    // false (the object is dropped) when the reader failed.
    virtual bool ReadData(TQWReader& r);
    // The options dialog at a screen point; true on OK. The dialogs are
    // installed by the window (SetOptionsEditor); without one nothing opens.
    virtual bool EditOptions(const TPoint& screenPoint);

    void ResetBounds();
    bool HandleHit(int x, int y, const TDraw& draw) { return Handles.FindAt(x, y, draw); }
    bool SamePlace(const TQWGObject& other) const;
    void SetSelected(bool s) { Selected = s; }
    THoverCursor HandleCursor(int x, int y, const TDraw& draw);
    // The pattern fill for a context: density scaled by its resolution.
    ::TPatternFill MakePatternFillFor(const TDraw& draw) const;

protected:
    // One keyed value of the object's list; false for a key the class does
    // not know (it is skipped without reading a value).
    virtual bool ReadKey(TQWReader& r, const QString& key);
    // Called at the end of the list, before the list end is consumed.
    virtual void EndOfRead() {}
    // Canvas brush for FillType 0 (and a white transparent background under
    // hatches).
    void SelectFillBrush(plat::Canvas& c) const;
    void DrawHandlesIfSelected(TDraw& draw) const;
};

class TQWRectangle : public TQWGObject {
public:
    TQWRectangle(int layerId, int typeId = qwRectangle);
    TRect DragRect;

    void UpdateGeometry() override;
    void SetBounds(const TRect& r) override;
    void Draw(TDraw& draw) override;
    void DrawDragOutline(TDraw& draw, int dx, int dy) override;
    void BeginHandleDrag(TDraw& draw) override;
    void DragHandle(int dx, int dy, TDraw& draw) override;
    void EndHandleDrag(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool EditOptions(const TPoint& screenPoint) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    void EndOfRead() override { UpdateGeometry(); }
};

class TQWLine : public TQWGObject {
public:
    TQWLine(int layerId, int typeId = qwLine);
    std::vector<TPoint> DevicePoints;
    int MaxVertices = 2;

    int AddVertex(int x, int y);
    int VertexCount() const { return Handles.Count(); }
    TPoint Vertex(int i) const { return Handles.GetHandle(i).GetPoint(); }
    void BuildDevicePoints(const TDraw& draw);

    void UpdateGeometry() override;
    void Draw(TDraw& draw) override;
    void DrawDragOutline(TDraw& draw, int dx, int dy) override;
    void BeginHandleDrag(TDraw& draw) override;
    void DragHandle(int dx, int dy, TDraw& draw) override;
    void EndHandleDrag(TDraw& draw) override;
    bool ContainsPoint(int x, int y, TDraw& draw) override;
    bool IntersectsRect(const TRect& deviceRect, TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool EditOptions(const TPoint& screenPoint) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
};

class TQWPolyline : public TQWLine {
public:
    TQWPolyline(int layerId, int typeId = qwPolyline);
    void BeginHandleDrag(TDraw& draw) override;
};

class TQWPolygon : public TQWLine {
public:
    TQWPolygon(int layerId, int typeId = qwPolygon);
    void Draw(TDraw& draw) override;
    void DrawDragOutline(TDraw& draw, int dx, int dy) override;
    void BeginHandleDrag(TDraw& draw) override;
    bool ContainsPoint(int x, int y, TDraw& draw) override;
    bool EditOptions(const TPoint& screenPoint) override;
};

// An object of a kind this build does not draw yet (a valid type id without a
// registered factory): its keyed values are kept as read and written back
// unchanged, its RECTANGLE gives its bounds for selection; it draws nothing
// but its handles. Moving it moves its RECTANGLE, the one value rewritten.
class TQWPendingObject : public TQWRectangle {
public:
    TQWPendingObject(int layerId, int typeId);
    QByteArray Values; // the object's keyed values, without its list end
    // Where the RECTANGLE value lies in Values (-1: the object has none).
    qsizetype RectStart = -1;
    qsizetype RectEnd = -1;

    void SetBounds(const TRect& r) override {}
    void MoveBy(int dx, int dy) override;
    void Draw(TDraw& draw) override { DrawHandlesIfSelected(draw); }
    void EndHandleDrag(TDraw& draw) override {}
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override { return false; }
};

// The end of an object's failed read: false (the object is dropped and the
// read goes on) for a wrong value; a stream that ran out of bytes is a
// truncated document, whose read cannot go on, so that error is thrown again.
bool DropAfterFailure(const EFilerError& e);

// Reads past the value of a key that some kind of object knows (its value
// read by what the key is followed by); false, reading nothing, for a key no
// kind knows.
bool SkipKnownKeyValue(TQWReader& r, const QString& key, int typeId);

// The options dialog of an object; installed by the page window.
using TOptionsEditor = std::function<bool(TQWGObject& object, const TPoint& screenPoint)>;
void SetOptionsEditor(TOptionsEditor editor);

// Factory: kinds of later parts register themselves; ids 1 to 4 are built in.
using TObjectFactory = std::function<std::unique_ptr<TQWGObject>(int layerId, int typeId)>;
void RegisterObjectKind(int typeId, TObjectFactory factory);
bool ObjectKindAvailable(int typeId);
// The object of a type id: a registered kind, a pending object for a valid id
// without one, nullptr for an id outside 0 to 13.
std::unique_ptr<TQWGObject> CreateObject(int layerId, int typeId);

// What a read met besides errors: objects kept as pending, objects dropped.
struct TReadNotes {
    QStringList Pending;
    QStringList Dropped;
};

// A list of object references. The page's object list owns its objects
// (FreeAll frees them); the selection list only refers to them.
class TGObjectList {
public:
    TGObjectList() = default;
    ~TGObjectList() = default;
    TGObjectList(const TGObjectList&) = delete;
    TGObjectList& operator=(const TGObjectList&) = delete;

    int Count() const { return int(m_items.size()); }
    TQWGObject* GetItem(int index) const { return m_items.at(std::size_t(index)); }
    int IndexOf(const TQWGObject* o) const;
    void Add(TQWGObject* o) { m_items.push_back(o); }
    void Insert(int index, TQWGObject* o) { m_items.insert(m_items.begin() + index, o); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }
    const std::vector<TQWGObject*>& Items() const { return m_items; }

    int AddUnique(TQWGObject* o);
    void UnselectAll();
    void FreeAll();
    int ObjectAt(int x, int y, TDraw& draw) const;
    void DrawMoveOutlines(TDraw& draw, int dx, int dy) const;
    void MoveAll(TDraw& draw, int dx, int dy) const;
    // "QWOBJECTS" and the object list.
    void WriteObjects(TQWWriter& w) const;
    // The object list after the key. Throws EFilerError with
    // "Error loading object ID=%d" for a type id outside 0 to 13 and the
    // reader's errors outside an object; the objects read so far stay listed.
    void ReadObjects(TQWReader& r, TReadNotes* notes = nullptr);
    void InvalidateAll() const;
    bool FindSnapPoint(int x, int y, int& snappedX, int& snappedY) const;

private:
    std::vector<TQWGObject*> m_items;
};

} // namespace qw
