/*
 * Keeps one page document with its layers, objects, selection and zoom, and turns it into drawing,
 * bytes and files. Saving runs from SaveToFile through WriteDocument to DocumentBytes; loading
 * runs from LoadFromFile through LoadFromBytes to the layer and object readers. The page size
 * lives in the shared DrawDefaults().Page: ApplyPageSize copies it into the page, and ApplyZoom
 * must follow so that the view size matches. Objects owns the objects while Selection only points
 * at them, so the selection is emptied before objects are freed.
 */
#include "pagelayout/QWPage.h"

#include "foundation/Messages.h"
#include "foundation/OneLineText.h"
#include "platform/PictureFile.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <limits>

namespace qw {

namespace {
constexpr plat::COLORREF kSilver = 0xC0C0C0;

// Ends the reading of a document: LoadFromBytes catches this error and adds the part being read to
// the message.
[[noreturn]] void Invalid() { throw EFilerError(QString::fromLatin1(kInvalidPropertyValue)); }

} // namespace

QString PageSizeProblem(const TPageSizeRecord& p, int units)
{
    // The resolution is checked first because the lengths below are divided by it.
    if (p.xDpi < 1 || p.xDpi > 100000 || p.yDpi < 1 || p.yDpi > 100000)
        return QStringLiteral("The resolution must be 1 to 100000 dots per inch (it is %1 x %2).").arg(p.xDpi).arg(p.yDpi);
    const auto inches = [](int dots, int dpi) { return double(dots) / dpi; };
    // Lengths as the user sees them: in the page's units.
    const bool cm = units == 1;
    // Only the text shown is converted, and the limit itself is compared in inches. A width of
    // 2550 dots at 300 dpi is 8.5 inches and is shown as 21.59 cm.
    const double factor = cm ? 2.54 : 1.0;
    const QString unit = cm ? QStringLiteral("cm") : QStringLiteral("inches");
    const auto shown = [&](int dots, int dpi) { return inches(dots, dpi) * factor; };
    if (p.width < 1 || p.height < 1 || inches(p.width, p.xDpi) > kMaxSheetInches ||
        inches(p.height, p.yDpi) > kMaxSheetInches)
        return QStringLiteral("The page must be larger than nothing and at most %1 %2 on each side (it is %3 x %4 "
                              "%2).")
            .arg(kMaxSheetInches * factor)
            .arg(unit)
            .arg(shown(p.width, p.xDpi), 0, 'f', 2)
            .arg(shown(p.height, p.yDpi), 0, 'f', 2);
    // The printable area is the sheet less a margin on each side.
    if (p.left < 0 || 2LL * p.left >= p.width)
        return QStringLiteral("The horizontal margin (%1 %3) must be less than half the page width (%2 %3): "
                              "it leaves no printable width.")
            .arg(shown(p.left, p.xDpi), 0, 'f', 2)
            .arg(shown(p.width, p.xDpi), 0, 'f', 2)
            .arg(unit);
    // Doubling in 64 bits keeps a huge margin from overflowing. With a height of 200, a margin of
    // 100 is refused and one of 99 leaves 2 dots to print on.
    if (p.top < 0 || 2LL * p.top >= p.height)
        return QStringLiteral("The vertical margin (%1 %3) must be less than half the page height (%2 %3): it "
                              "leaves no printable height.")
            .arg(shown(p.top, p.yDpi), 0, 'f', 2)
            .arg(shown(p.height, p.yDpi), 0, 'f', 2)
            .arg(unit);
    return QString();
}

QString PageSizeProblem(const TPageSettings& p)
{
    // Right and Bottom are not part of the record, so they are not checked here.
    return PageSizeProblem(TPageSizeRecord{p.XDpi, p.YDpi, p.Width, p.Height, p.Left, p.Top});
}

// ---------------------------------------------------------------------------
// Layers

int TLayerTree::Add(const QString& text, int id, bool checked)
{
    Nodes.push_back(TLayerNode{text, id, checked});
    Selected = Count() - 1;
    return Selected;
}

int TLayerTree::ActiveId() const
{
    // Selected is -1 after ClearLayers, and an index outside the list gives the id -1 as well.
    return Selected >= 0 && Selected < Count() ? Nodes[std::size_t(Selected)].Id : -1;
}

QString SingleLineLayerName(const QString& text)
{
    return OneLineText(text).trimmed();
}

bool LayerVisible(const TLayerTree& tree, int layerId)
{
    // The first node with the id decides. An id that no node has counts as hidden, so an object on
    // such a layer is not drawn, reordered or deleted with the selection.
    for (const TLayerNode& n : tree.Nodes)
        if (n.Id == layerId)
            return n.Checked;
    return false;
}

void ClearLayers(TLayerTree& tree)
{
    while (!tree.Nodes.empty())
        tree.Nodes.pop_back();
    tree.Selected = -1;
}

int LayerNodeId(const TLayerNode* node) { return node ? node->Id : -1; }
void SetLayerNodeId(TLayerNode& node, int id) { node.Id = id; }

void WriteLayers(TQWWriter& w, const TLayerTree& tree)
{
    w.WriteString(QStringLiteral("LAYERS"));
    w.WriteListBegin();
    for (const TLayerNode& n : tree.Nodes) {
        w.WriteString(QStringLiteral("LAYER"));
        w.WriteListBegin();
        w.WriteString(QStringLiteral("NAME"));
        w.WriteString(n.Text);
        w.WriteString(QStringLiteral("LAYERID"));
        w.WriteInteger(n.Id);
        // The lower-case last letter is part of the format: ReadLayers compares keys exactly and
        // refuses a document with one it does not know.
        w.WriteString(QStringLiteral("LAYERACTIVe"));
        w.WriteBoolean(n.Checked);
        w.WriteListEnd();
    }
    w.WriteListEnd();
}

void ReadLayers(TQWReader& r, TLayerTree& tree)
{
    // Nodes are added after those the tree already has, and Add moves Selected along, so the last
    // layer read ends up active.
    r.ReadListBegin();
    while (!r.EndOfList()) {
        if (r.ReadString() != QLatin1String("LAYER"))
            Invalid();
        r.ReadListBegin();
        // The reference is used only until the next Add, which may move the nodes. A key that is
        // absent leaves its default: the name "Layer", the id -1 or unchecked.
        TLayerNode& node = tree.Nodes[std::size_t(tree.Add(QStringLiteral("Layer"), -1, false))];
        while (!r.EndOfList()) {
            const QString key = r.ReadString();
            if (key == QLatin1String("NAME"))
                node.Text = r.ReadString();
            else if (key == QLatin1String("LAYERID"))
                node.Id = r.ReadInteger();
            else if (key == QLatin1String("LAYERACTIVe"))
                node.Checked = r.ReadBoolean();
            else
                Invalid();
        }
        r.ReadListEnd();
    }
    r.ReadListEnd();
}

int TickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Keeps the low 32 bits, so the count wraps after about 49.7 days and can be negative:
    // 3000000000 ms becomes -1294967296.
    return std::int32_t(std::uint32_t(std::uint64_t(ms)));
}

// Two calls within one millisecond give the same id; UnusedLayerId moves an id off those a tree
// already uses.
int NewLayerId() { return TickCount(); }

int UnusedLayerId(const TLayerTree& tree, int id)
{
    // One pass is not enough, because a raised id can meet a node already passed. With nodes 6 and
    // 5 and the id 5, the first pass raises it to 6, the second to 7, and the third finds no
    // clash.
    for (bool clash = true; clash;) {
        clash = false;
        for (const TLayerNode& n : tree.Nodes)
            if (n.Id == id) {
                // Past the largest id the count wraps to the smallest.
                id = id == std::numeric_limits<int>::max() ? std::numeric_limits<int>::min() : id + 1;
                clash = true;
            }
    }
    return id;
}

// ---------------------------------------------------------------------------
// Page

TQWPage::TQWPage()
{
    ScreenXResolution = ScreenYResolution = std::max(1, plat::Screen::pixelsPerInch());
    Header = MakeHeader();
    // The zoom comes last because it works out the view size from the sheet and both resolutions.
    ApplyPageSize();
    ZoomActualSize();
}

TQWPage::~TQWPage()
{
    // The selection points at objects that the list is about to free, so it is emptied first.
    Selection.Clear();
    Objects.FreeAll();
}

void TQWPage::ApplyPageSize()
{
    const TPageSettings& p = DrawDefaults().Page;
    // The page resolutions are divisors in the conversions to screen pixels, so they are held at 1
    // or more.
    PageXResolution = std::max(1, p.XDpi);
    PageYResolution = std::max(1, p.YDpi);
    Sheet = TRect{0, 0, p.Width, p.Height};
    Printable = TRect{p.Left, p.Top, p.Right, p.Bottom};
}

void TQWPage::PageToScreenRect(const TRect& pageRect, TRect& screenRect) const
{
    // Zoom is a percentage, hence the 100 in the divisor. At zoom 200 on a 96 dpi screen, x = 600
    // on a 300 dpi page becomes 200 * 96 * 600 / 30000 = 384. The factors are 64-bit because zoom
    // can reach 100000.
    const long long nx = (long long)Zoom * ScreenXResolution, dx = (long long)PageXResolution * 100;
    const long long ny = (long long)Zoom * ScreenYResolution, dy = (long long)PageYResolution * 100;
    screenRect = TRect{MulDivClamped(nx, pageRect.left, dx), MulDivClamped(ny, pageRect.top, dy),
                       MulDivClamped(nx, pageRect.right, dx), MulDivClamped(ny, pageRect.bottom, dy)};
}

int TQWPage::ZoomActualSize()
{
    Zoom = 100;
    ApplyZoom();
    return 100;
}

int TQWPage::ZoomToFit(int viewWidth, int viewHeight)
{
    // The sheet's size on screen at 100 percent; the smaller ratio then wins, so both sides fit. A
    // sheet of 2550 x 3300 dots at 300 dpi is 816 x 1056 pixels at 96 dpi, and a view of 408 x
    // 1056 gives 50 and 100, so the zoom is 50.
    const int w = MulDivClamped(ScreenXResolution, Sheet.width(), PageXResolution);
    const int h = MulDivClamped(ScreenYResolution, Sheet.height(), PageYResolution);
    const int zx = w > 0 ? MulDivClamped(100, viewWidth, w) : 100;
    const int zy = h > 0 ? MulDivClamped(100, viewHeight, h) : 100;
    Zoom = std::clamp(std::min(zx, zy), 1, 100000);
    ApplyZoom();
    return Zoom;
}

void TQWPage::ApplyZoom()
{
    // These sizes are stored, not worked out on demand, so this has to run after any change of
    // zoom, sheet or resolution; DrawGrid cuts its lines to them.
    ViewWidth = MulDivClamped((long long)Zoom * ScreenXResolution, Sheet.width(), (long long)PageXResolution * 100);
    ViewHeight = MulDivClamped((long long)Zoom * ScreenYResolution, Sheet.height(), (long long)PageYResolution * 100);
}

void TQWPage::ZoomToRect(int l, int t, int r, int b, int viewWidth, int viewHeight, int& scrollX, int& scrollY)
{
    long long cx, cy;
    // A plain click, or a rectangle without width or height, doubles the zoom. The middle (l + r)
    // / 2 lies at l + r on the doubled scale, so a click at 150 is centred at 300.
    if (l == r || t == b) {
        Zoom = std::clamp(Zoom * 2, 1, 100000);
        cx = (long long)l + r;
        cy = (long long)t + b;
    } else {
        // The corners may come in either order. Only the longer side is fitted: from l = 50 to r =
        // 250 at zoom 100, in a view 800 wide, the zoom becomes 400 if the rectangle is no taller
        // than wide. The middle moves from 150 to 600 and scrollX is 600 - 400 = 200.
        const int w = std::abs(r - l), h = std::abs(b - t);
        const int old = Zoom;
        const int zoom = w < h ? MulDivClamped(viewHeight, Zoom, h) : MulDivClamped(viewWidth, Zoom, w);
        Zoom = std::clamp(zoom, 1, 100000);
        // Taken from the clamped zoom, so the centre agrees with the scale really used.
        const double f = double(Zoom) / old;
        cx = plat::RoundHalfEven(f * (double(l) + r) / 2);
        cy = plat::RoundHalfEven(f * (double(t) + b) / 2);
    }
    ApplyZoom();
    // Puts the centre in the middle of the view. A position before the sheet's start becomes 0,
    // while no upper end is applied here.
    scrollX = int(std::max(0LL, cx - viewWidth / 2));
    scrollY = int(std::max(0LL, cy - viewHeight / 2));
}

void TQWPage::DrawBackground(TDraw& draw, bool showGrid, const TRect* area) const
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    TRect sheet, printable;
    PageToScreenRect(Sheet, sheet);
    PageToScreenRect(Printable, printable);
    // The opaque white background fills the gaps between the hatch lines.
    c.setBkColor(plat::clWhite);
    c.setBkMode(plat::bkOpaque);
    // The hatch covers the whole sheet and the white rectangle is drawn over it, so the hatch
    // stays visible only in the margins. The order of the two matters.
    c.fillRect(sheet, plat::Brush::hatched(plat::hsDiagCross, kSilver));
    c.setBrush(plat::Brush::solid(plat::clWhite));
    c.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    c.rectangle(printable);
    if (showGrid)
        DrawGrid(draw, area);
}

void TQWPage::DrawGrid(TDraw& draw, const TRect* area) const
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    // One centimetre or one inch on the screen: at zoom 100 and 96 dpi, 9600 / 254 is about 38
    // pixels and 9600 / 100 is 96. A very small zoom can give 0, with which the loops below would
    // not advance, so nothing is drawn then.
    const int step = MulDivClamped((long long)Zoom * ScreenXResolution, 1, Units == 1 ? 254 : 100);
    if (step < 1)
        return;
    // Only the lines in the part shown, each drawn across that part; the
    // lines start on a whole number of dot periods (6 pixels) from the
    // view's edge, so their dots stay where they are when the view scrolls.
    TRect shown{0, 0, ViewWidth, ViewHeight};
    if (area)
        shown = TRect{std::max(0, area->left), std::max(0, area->top), std::min(ViewWidth, area->right),
                      std::min(ViewHeight, area->bottom)};
    if (shown.right <= shown.left || shown.bottom <= shown.top)
        return;
    constexpr int kDotPeriod = 6;
    const int x0 = shown.left - shown.left % kDotPeriod, y0 = shown.top - shown.top % kDotPeriod;
    c.setPen(plat::Pen{plat::psDot, 0, kSilver});
    // Rounds the edge up to a multiple of step and leaves out the line at 0. With step 96 and left
    // 200, (200 + 95) / 96 is 3, so the first line is at 288. The 64-bit counter cannot overflow
    // when the last step passes the edge.
    const long long firstX = std::max<long long>(step, (shown.left + step - 1) / step * (long long)step);
    for (long long x = firstX; x < shown.right; x += step) {
        c.moveTo(int(x), y0);
        c.lineTo(int(x), shown.bottom);
    }
    const long long firstY = std::max<long long>(step, (shown.top + step - 1) / step * (long long)step);
    for (long long y = firstY; y < shown.bottom; y += step) {
        c.moveTo(x0, int(y));
        c.lineTo(shown.right, int(y));
    }
}

void TQWPage::DrawObjects(TDraw& draw) const
{
    // The page's fills share one bound of strokes.
    const TPatternStrokeJob job;
    // List order is drawing order, so the last object lies on top; ChangeOrder relies on this.
    for (TQWGObject* o : Objects.Items()) {
        // The program is ending without its user: a print or an export
        // stops here (its caller drops what it drew), and so does a window's
        // drawing that nobody will see.
        if (plat::EndRequested())
            break;
        if (LayerVisible(Layers, o->LayerId))
            DrawObjectGuarded(*o, draw);
    }
    ReportDrawProblems();
}

bool DrawObjectGuarded(TQWGObject& object, TDraw& draw)
{
    // An object whose values cannot be drawn at this resolution is left
    // out; the rest of the page still draws, and nothing it holds ends the
    // program.
    try {
        object.Draw(draw);
        return true;
    } catch (const std::exception&) {
        // The failed object may have left another text alignment set, which the next objects would
        // inherit.
        if (draw.Canvas)
            draw.Canvas->setTextAlign(plat::TA_LEFT | plat::TA_TOP);
        return false;
    }
}

void TQWPage::ChangeOrder(int index, bool toFront)
{
    if (index < 0 || index >= Objects.Count())
        return;
    TQWGObject* o = Objects.GetItem(index);
    if (!o->Selected || !LayerVisible(Layers, o->LayerId))
        return;
    // Delete only takes the pointer out of the list and does not free the object, so it can be put
    // back at the end (front) or at 0 (back).
    Objects.Delete(index);
    if (toFront)
        Objects.Add(o);
    else
        Objects.Insert(0, o);
}

int TQWPage::SelectedIndex(int n) const
{
    if (n < 0 || n >= Selection.Count())
        return -1;
    TQWGObject* o = Selection.GetItem(n);
    // Turns a place in the selection into one in Objects. Callers must expect -1 for an object on
    // a hidden layer; ChangeOrder ignores that index.
    return LayerVisible(Layers, o->LayerId) ? Objects.IndexOf(o) : -1;
}

void TQWPage::UnselectLayer(int nodeIndex)
{
    if (nodeIndex < 0 || nodeIndex >= Layers.Count())
        return;
    const TLayerNode& node = Layers.Nodes[std::size_t(nodeIndex)];
    // Only a hidden layer loses its selection, so the node has to be unchecked before this is
    // called.
    if (node.Checked)
        return;
    // Runs backwards so that deleting an entry does not shift those still to be visited.
    for (int i = Selection.Count() - 1; i >= 0; --i) {
        TQWGObject* o = Selection.GetItem(i);
        if (o->LayerId == node.Id) {
            o->Selected = false;
            Selection.Delete(i);
        }
    }
}

void TQWPage::DeleteSelected()
{
    // Emptied first so that the list is not left pointing at deleted objects. The loop goes by
    // each object's own Selected flag, which this call must leave as it is.
    Selection.Clear();
    for (int i = Objects.Count() - 1; i >= 0; --i) {
        TQWGObject* o = Objects.GetItem(i);
        if (o->Selected && LayerVisible(Layers, o->LayerId)) {
            Objects.Delete(i);
            delete o;
        }
    }
    // Selected objects on hidden layers are still there; their flags are dropped to match the
    // emptied selection.
    for (TQWGObject* o : Objects.Items())
        o->Selected = false;
}

void TQWPage::Clear()
{
    // The selection has to let go of the objects while they still exist.
    Selection.UnselectAll();
    Objects.FreeAll();
    ClearLayers(Layers);
}

QByteArray TQWPage::DocumentBytes(TEmbeddedSink* sink) const
{
    QByteArray out;
    TQWWriter w(out);
    w.Sink = sink;
    w.WriteHeader();
    w.WriteListBegin();
    w.WriteString(QStringLiteral("PAGESIZE"));
    // The size comes from the shared defaults and not from Sheet, so they must describe this page
    // when it is written.
    const TPageSettings& p = DrawDefaults().Page;
    w.WritePageSize(TPageSizeRecord{p.XDpi, p.YDpi, p.Width, p.Height, p.Left, p.Top});
    WriteLayers(w, Layers);
    Objects.WriteObjects(w);
    w.WriteListEnd();
    return out;
}

namespace {
// Leaves the bytes of every embedded file out and notes the file.
class TEmbeddedNames : public TEmbeddedSink {
public:
    bool Keep(const QString& fileName, qint64& size) override
    {
        const QFileInfo info(fileName);
        if (!info.isFile())
            return false;
        size = info.size();
        // Keep prepares the name and size, and KeptAt then puts the position before them, so Keep
        // has to come first for each file. A file a.bmp of 5000 bytes kept at 120 gives the line
        // "120 a.bmp 5000".
        m_next = fileName.toUtf8() + ' ' + QByteArray::number(size);
        return true;
    }
    void KeptAt(qsizetype at) override { Names += QByteArray::number(qint64(at)) + ' ' + m_next + '\n'; }
    QByteArray Names;

private:
    QByteArray m_next;
};
} // namespace

QByteArray TQWPage::DocumentSignature() const
{
    // Two signatures are equal when the streams match and the embedded files have the same places,
    // names and sizes. The sink asks only for file information and does not open the files.
    TEmbeddedNames names;
    QByteArray bytes = DocumentBytes(&names);
    return bytes + '\0' + names.Names;
}

bool TQWPage::SaveToFile(const QString& fileName)
{
    m_lastError.clear();
    m_lastErrorShown = false;
    // Header has the identifier of the file the page was loaded from, so the question comes up
    // when a page read from the older format is saved.
    if (HeaderIdentifier(Header) != QLatin1String(kCurrentIdentifier)) {
        plat::Message m;
        m.kind = plat::MessageKind::Warning;
        m.caption = NotifierCaption(nkWarning);
        m.text = QStringLiteral("This file is not in the current format.\r\nIf you save it the format will be changed and images may be lost.");
        m.buttons = plat::ansOk | plat::ansCancel;
        m.defaultAnswer = plat::ansOk;
        if (plat::CurrentResponder().ask(m) != plat::ansOk) {
            // The user's own answer: nothing more is said about it.
            m_lastError = QStringLiteral("Not saved: \"%1\" keeps its older format.").arg(fileName);
            m_lastErrorShown = true;
            return false;
        }
    }
    if (WriteDocument(fileName))
        return true;
    // WriteDocument only records its error. It is shown here and marked as shown, so that a caller
    // need not repeat it.
    ShowWarning(m_lastError);
    m_lastErrorShown = true;
    return false;
}

bool TQWPage::WriteDocument(const QString& fileName, TEmbeddedSink* sink)
{
    m_lastError.clear();
    m_lastErrorShown = false;
    // The stream is made without the bytes of the embedded files; each is
    // copied from its own file into the file written, a block at a time (a
    // snapshot's sink keeps them apart instead).
    TStreamedEmbeddedFiles streamed;
    QByteArray bytes;
    // The stream is built before the target file is opened, so an error here leaves that file
    // untouched.
    try {
        bytes = DocumentBytes(sink ? sink : &streamed);
    } catch (const std::exception& e) {
        m_lastError = QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(e.what()));
        return false;
    }
    plat::SafeFileWriter out(fileName);
    QString why;
    // Each step runs only if the one before succeeded, so commit is reached only after the whole
    // stream has been written.
    if (out.open() && streamed.WriteStream(bytes, out, why) && out.commit())
        return true;
    // With no reason from WriteStream, as when open or commit failed, the writer's own error text
    // is used. It is read before cancel.
    if (why.isEmpty())
        m_lastError = QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString());
    else
        m_lastError = QStringLiteral("Cannot save \"%1\": %2").arg(fileName, why);
    out.cancel();
    return false;
}

void TQWPage::TakeContentsOf(TQWPage& other)
{
    // Frees this page's own objects first, so other must be a different page; a page passed to
    // itself would lose everything.
    Clear();
    Header = other.Header;
    Layers = other.Layers;
    for (TQWGObject* o : other.Objects.Items()) {
        // This page's selection is empty now, so a flag left set would disagree with it.
        o->Selected = false;
        Objects.Add(o);
    }
    other.Selection.Clear();
    // The objects belong to this page now. Clear only empties the other list, where FreeAll would
    // delete them under both pages.
    other.Objects.Clear();
    ClearLayers(other.Layers);
}

// A document that cannot be read is refused with a warning and OK alone:
// the page that is open stays, and nothing about a refused file ends the
// program.
bool TQWPage::LoadFromFile(const QString& fileName, bool keepHeader, const QString& shownName)
{
    m_lastError.clear();
    const QString shown = shownName.isEmpty() ? fileName : shownName;
    // Only a regular file is read, and never more than a document may hold:
    // a device or a pipe has no size to check and may never end. It is
    // mapped, not read: a picture it embeds is copied out of it once, never
    // held beside a whole copy of the document.
    plat::PictureFile file;
    QString why;
    if (!file.open(fileName, &why, kMaxDocumentBytes)) {
        m_lastError = QStringLiteral("Cannot open file \"%1\". %2").arg(shown, why);
        ShowWarning(m_lastError);
        return false;
    }
    // The reader takes the file name and link folder from these two members. They are set just for
    // this call and cleared after it, so a later direct LoadFromBytes is not tied to this file.
    m_mappedFile = fileName;
    if (LinksBesideFile)
        m_linkFolder = QFileInfo(fileName).absolutePath();
    const bool read = LoadFromBytes(file.bytes(), shown, keepHeader);
    m_mappedFile.clear();
    m_linkFolder.clear();
    if (!read)
        return false;
    if (file.changed()) {
        // Read while another program rewrote it: what was read is not the
        // document. The page read is kept no more than a refused one.
        m_lastError = QStringLiteral("Cannot open file \"%1\". It changed on disk while it was read.").arg(shown);
        ShowWarning(m_lastError);
        return false;
    }
    return true;
}

bool TQWPage::LoadFromBytes(const QByteArray& data, const QString& fileName, bool keepHeader,
                            const std::vector<THeldBytes>& held)
{
    m_lastError.clear();
    TQWReader r(data);
    r.Held = held;
    r.SourceFile = m_mappedFile;
    r.Folder = m_linkFolder;
    const QString notValid = fileName + QStringLiteral(" is not a valid Pagenfold file.");
    // Checked before ReadHeader, which needs that many bytes.
    if (data.size() < kHeaderSize) {
        m_lastError = notValid + QStringLiteral(" (") + QString::fromLatin1(kStreamReadError) + QStringLiteral(" in the header)");
        ShowWarning(m_lastError);
        return false;
    }
    const QByteArray header = r.ReadHeader();
    const QString id = HeaderIdentifier(header);
    bool go = id == QLatin1String(kCurrentIdentifier);
    // The older format goes on only if the user agrees; any other identifier is refused without a
    // question.
    if (!go && id == QLatin1String(kOlderIdentifier))
        go = ShowNotifier(nkConfirmation, QStringLiteral("Pagenfold 2004 files (pfw) with pre-Terravex2006 graphics (gm6) will be incomplete.\r\n\r\nDo you want to continue?"));
    if (!go) {
        m_lastError = notValid;
        ShowWarning(m_lastError);
        return false;
    }

    TReadNotes notes;
    // Names the part being read for the error message, so an unknown layer key is reported as
    // being "in the layers".
    QString where = QStringLiteral("the document");
    bool pageSizeRead = false;
    TPageSizeRecord pageSize;
    bool ok = true;
    // Layers and objects go straight into this page, added to what it holds. An error halfway
    // leaves those already read, so a caller must not use the page as a document after false.
    try {
        r.ReadListBegin();
        while (!r.EndOfList()) {
            where = QStringLiteral("the document");
            const QString key = r.ReadString();
            if (key == QLatin1String("LAYERS")) {
                where = QStringLiteral("the layers");
                ReadLayers(r, Layers);
            } else if (key == QLatin1String("QWOBJECTS")) {
                where.clear(); // the object list names the object itself
                Objects.ReadObjects(r, &notes);
            } else if (key == QLatin1String("PAGESIZE")) {
                where = QStringLiteral("the page size");
                pageSize = r.ReadPageSize();
                // Checked at once, so a size that cannot be used ends the reading before anything
                // is taken from it.
                const QString problem = PageSizeProblem(pageSize);
                if (!problem.isEmpty())
                    throw EFilerError(QString::fromLatin1(kInvalidPropertyValue) + QStringLiteral(" (") + problem +
                                      QLatin1Char(')'));
                pageSizeRead = true;
            } else {
                throw EFilerError(QStringLiteral("Invalid table or corrupted file."));
            }
        }
    } catch (const EFilerError& e) {
        ok = false;
        m_lastError = QStringLiteral("Error reading \"%1\": %2").arg(fileName, e.message());
        if (!where.isEmpty())
            m_lastError += QStringLiteral(" in ") + where;
        ShowWarning(m_lastError);
    }
    // The shared defaults change only when the whole document was read, so a failed one leaves the
    // old page size in place.
    if (ok && pageSizeRead) {
        TPageSettings& p = DrawDefaults().Page;
        // The right and bottom edges are derived with equal margins on both sides: a width of 2550
        // and a left margin of 75 give a right edge of 2475.
        p = TPageSettings{pageSize.xDpi, pageSize.yDpi, pageSize.width, pageSize.height, pageSize.left, pageSize.top,
                          pageSize.width - pageSize.left, pageSize.height - pageSize.top};
        ApplyPageSize();
        ApplyZoom();
    }
    // SaveToFile later judges the format by this header; with keepHeader the page stays with the
    // one it has.
    if (!keepHeader)
        Header = header;
    // Objects kept unread or left out only cause warnings and do not turn the result into false.
    if (!notes.Pending.isEmpty())
        ShowWarning(QStringLiteral("\"%1\": %2. These kinds of objects are not available yet; they are kept and saved back unchanged.")
                        .arg(fileName, notes.Pending.join(QStringLiteral("; "))));
    if (!notes.Dropped.isEmpty())
        ShowWarning(QStringLiteral("\"%1\": these objects could not be read and were left out: %2")
                        .arg(fileName, notes.Dropped.join(QStringLiteral(", "))));
    return ok;
}

} // namespace qw
