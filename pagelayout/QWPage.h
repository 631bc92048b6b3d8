#pragma once
// The open page: the object list (drawing order, owns the objects), the
// selection, the layers, the sheet and printable area in pixels of the page
// resolution, zoom and units; it draws the sheet and its objects through a
// drawing context and reads and writes page documents.
//
// A page document is a 524-byte header ("QWR2006") followed by the filer
// stream: a list of "PAGESIZE" and 24 raw bytes, "LAYERS" with one "LAYER"
// list per layer ("NAME", "LAYERID", "LAYERACTIVe"), and "QWOBJECTS".

#include "pagelayout/QWBase.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWFiler.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace qw {

// A layer: its name, id and visibility (the window shows them as the nodes
// of a tree with check boxes).
struct TLayerNode {
    QString Text = QStringLiteral("Layer");
    int Id = -1;
    bool Checked = false;
};

class TLayerTree {
public:
    std::vector<TLayerNode> Nodes;
    int Selected = -1; // index of the selected node, -1 for none

    int Count() const { return int(Nodes.size()); }
    // Appends a node, makes it the selected one and returns its index.
    int Add(const QString& text, int id, bool checked);
    // Id of the selected node, -1 without one.
    int ActiveId() const;
};

// A layer name as a layer keeps it: one line, so every TAB, CR, LF and CR LF
// (a pasted name) becomes one blank; blanks at both ends are dropped.
QString SingleLineLayerName(const QString& text);
// Check state of the first node with the id; false when none has it.
bool LayerVisible(const TLayerTree& tree, int layerId);
void ClearLayers(TLayerTree& tree);
int LayerNodeId(const TLayerNode* node);
void SetLayerNodeId(TLayerNode& node, int id);
void WriteLayers(TQWWriter& w, const TLayerTree& tree);
void ReadLayers(TQWReader& r, TLayerTree& tree);
// `id`, or the next id above it that no layer of the tree has.
int UnusedLayerId(const TLayerTree& tree, int id);
// A new layer id: the millisecond tick count.
int NewLayerId();
// Milliseconds since the system started, as a signed 32-bit value.
int TickCount();

// Documents are read whole; larger files are refused before reading.
constexpr qint64 kMaxDocumentBytes = qint64(1) << 30;

// The page sizes a page may have: resolutions of 1 to 100000 dots per inch,
// sheets of at least one dot and at most kMaxSheetInches on either side, and
// margins that leave a printable area (each margin less than half the
// sheet). Page setup and the document reader hold to the same rule.
constexpr int kMaxSheetInches = 1000;
// Why the page size cannot be used, as the user is told, with lengths in
// the page's units (0 inches, 1 centimetres); empty when it can.
QString PageSizeProblem(const TPageSizeRecord& p, int units = 0);
QString PageSizeProblem(const TPageSettings& p);

class TQWPage {
public:
    TQWPage();
    ~TQWPage();
    TQWPage(const TQWPage&) = delete;
    TQWPage& operator=(const TQWPage&) = delete;

    std::uint8_t Units = 0; // 0 inches, 1 centimetres
    QByteArray Header;      // 524 bytes
    TRect Sheet;
    TRect Printable;
    int PageXResolution = 300;
    int PageYResolution = 300;
    int ScreenXResolution = 96;
    int ScreenYResolution = 96;
    int Zoom = 100;
    // Size of the page view at the current zoom, in screen pixels.
    int ViewWidth = 0;
    int ViewHeight = 0;
    TGObjectList Objects;
    TGObjectList Selection;
    TLayerTree Layers;

    // Sheet, printable area and resolutions from the page settings.
    void ApplyPageSize();
    void PageToScreenRect(const TRect& pageRect, TRect& screenRect) const;
    int ZoomActualSize();
    // Zoom that fits the sheet into a view of the given size.
    int ZoomToFit(int viewWidth, int viewHeight);
    void ApplyZoom();
    void SetUnits(std::uint8_t units) { Units = units; }
    // Zoom to a device rectangle of the view; gives the scroll position that
    // centres it.
    void ZoomToRect(int l, int t, int r, int b, int viewWidth, int viewHeight, int& scrollX, int& scrollY);

    // The sheet, the printable area and (showGrid) the grid. `area`: the
    // part of the view (screen pixels of the whole view) that is shown; the
    // grid draws only its lines there. Null: the whole view.
    void DrawBackground(TDraw& draw, bool showGrid, const TRect* area = nullptr) const;
    void DrawGrid(TDraw& draw, const TRect* area = nullptr) const;
    // Every object on a visible layer, in list order.
    void DrawObjects(TDraw& draw) const;

    void ChangeOrder(int index, bool toFront);
    int SelectedIndex(int n) const;
    void UnselectLayer(int nodeIndex);
    // Empties the selection and frees the objects that were selected on
    // visible layers.
    void DeleteSelected();
    // Empties the selection, frees every object and deletes every layer.
    void Clear();

    // Reads a document; layers and objects are added after the ones the page
    // has. Refusals and errors are shown through the message routine, naming
    // the file and the object; the page keeps what was read before an error.
    // shownName names the document in messages in place of the file read.
    bool LoadFromFile(const QString& fileName, bool keepHeader, const QString& shownName = QString());
    // The files a document links by a relative name are taken from the
    // folder of the file read. A page read back from a copy kept elsewhere
    // (the undo's snapshots) keeps the names as they stand.
    bool LinksBesideFile = true;
    // The same for a document's bytes already read; fileName names them in
    // messages. `held`: the embedded files the bytes leave out (a stream
    // written with a sink), read from the files that hold them.
    bool LoadFromBytes(const QByteArray& data, const QString& fileName, bool keepHeader,
                       const std::vector<THeldBytes>& held = {});
    // The user's Save: asks before a page read from an older edition is
    // written in the current format (Cancel writes nothing), then writes the
    // document through a temporary file renamed over the old one; a file that
    // cannot be written is named to the user.
    bool SaveToFile(const QString& fileName);
    // Writes the document as it is, without a question or a message (undo
    // snapshots); false with LastError set when it cannot be written. A sink
    // takes the bytes of embedded files apart (see TEmbeddedSink).
    bool WriteDocument(const QString& fileName, TEmbeddedSink* sink = nullptr);
    // Whether the last failure of SaveToFile was already shown to the user
    // (false for the format question answered with Cancel).
    bool LastErrorShown() const { return m_lastErrorShown; }
    // Takes the layers, the objects (unselected) and the header of another
    // page in place of its own, leaving the other page empty.
    void TakeContentsOf(TQWPage& other);
    // The document's bytes (header, page size, layers, objects); with a
    // sink, without the bytes of the embedded files it takes.
    QByteArray DocumentBytes(TEmbeddedSink* sink = nullptr) const;
    // What tells whether the page changed: the document's bytes with those
    // of each embedded file left out, and the files' names and sizes after
    // them (an embedded file replaced is another working file). A large
    // picture is not held to find that out.
    QByteArray DocumentSignature() const;
    // The last refusal or error text of LoadFromFile or SaveToFile.
    const QString& LastError() const { return m_lastError; }

private:
    QString m_lastError;
    bool m_lastErrorShown = false;
    QString m_mappedFile; // the file whose mapping LoadFromBytes reads, while it does
    QString m_linkFolder; // the folder the linked files of the document read are taken from

};

// Draws one object; an object that cannot be drawn at this resolution is
// left out and gives false, never an error that ends the drawing.
bool DrawObjectGuarded(TQWGObject& object, TDraw& draw);

} // namespace qw
