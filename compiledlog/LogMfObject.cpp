// The metafile renderer: the whole log on a WMF or EMF canvas.
#include "compiledlog/LogMfObject.h"

#include "design/ItemDrawing.h"
#include "design/PaintLog.h"
#include "foundation/ColorRamp.h"
#include "foundation/Messages.h"
#include "foundation/Status.h"
#include "foundation/StyledLines.h"
#include "foundation/TextFormat.h"
#include "foundation/Utils.h"
#include "platform/EmfCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/WmfCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Forwards both reads to a library object that somebody else owns. The renderer's constructor
// takes its libraries as a unique_ptr; this wrapper can be handed over and destroyed with the
// renderer while the source lives on.
class BorrowedLibraries : public TDeviceLibraries {
public:
    explicit BorrowedLibraries(TDeviceLibraries& source) : m_source(source) {}
    std::optional<TPatternBytes> readPattern(int index) override { return m_source.readPattern(index); }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int index) override { return m_source.readSymbol(index); }

private:
    // A plain reference, not owned: the source must outlive this wrapper, and so the renderer that
    // holds it.
    TDeviceLibraries& m_source;
};

} // namespace

// Gives the caller something it may move into the renderer without parting with its own libraries.
// The result is valid as long as `libraries` is.
std::unique_ptr<TDeviceLibraries> BorrowedDeviceLibraries(TDeviceLibraries& libraries)
{
    return std::make_unique<BorrowedLibraries>(libraries);
}

// Takes over ownership of the libraries and fixes the base class's settings for this device. The
// canvas is not made here but in RenderMetafile, and the picture's size is set in Prepare.
logmf_object::logmf_object(std::unique_ptr<TDeviceLibraries> libraries) : corv_object(std::move(libraries))
{
    TruncateX = true;
    FixedPenScale = UnitsPerInch;
    // Zero is the resting value. FooterOneUp below sets it to -1 for the length of a scope.
    FooterRowShift = 0;
}

namespace {

// Footer items one unit higher while a step runs.
struct FooterOneUp {
    std::int32_t& shift;
    explicit FooterOneUp(std::int32_t& s) : shift(s) { shift = -1; }
    // Goes back to 0 rather than to the value found, so two of these must not be nested: the inner
    // one's end would drop the shift for the rest of the outer scope. Being a destructor, it also
    // runs on an early return or an exception.
    ~FooterOneUp() { shift = 0; }
};

} // namespace

// Runs a step of the base class with both clip regions widened to the whole canvas, then puts the
// old regions back. The base drawing code can thus be reused for items that a metafile shows uncut
// across the body's edges.
template <class Step>
void logmf_object::withoutBodyClip(Step step)
{
    const plat::Region body = BodyClip, band = BandClip;
    // Restoring in a destructor keeps the regions right even when the step throws; otherwise later
    // items would be drawn with the wide clip.
    struct Restore {
        logmf_object& o;
        plat::Region body, band;
        ~Restore()
        {
            o.BodyClip = body;
            o.BandClip = band;
        }
    } restore{*this, body, band};
    // The extra quarter inch below TotalHeight matches the canvas size that RenderMetafile asks
    // for, 24 units at 96 per inch.
    BodyClip = BandClip = plat::Region::fromRect(plat::Rect{0, 0, TotalWidth, TotalHeight + UnitsPerInch / 4});
    step();
}

// ---- state ---------------------------------------------------------------------------------

// slot 75: the record's width in units.
void logmf_object::SetPenWidth(std::int32_t width)
{
    // No canvas exists outside RenderMetafile, so there is no pen to change.
    if (!Canvas)
        return;
    plat::Pen p = Canvas->pen();
    // A negative width is held to 0; other widths are taken as they are, without scaling.
    p.width = std::max(width, 0);
    Canvas->setPen(p);
}

// slot 38: the record's face, its size in points of the picture's 96 units
// per inch, bold as a plain bold weight (no heavier small fonts), and its
// colour.
void logmf_object::SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour)
{
    // While no canvas is there the base class keeps track of the font instead.
    if (!Canvas) {
        corv_object::SetTextFont(face, pointSize, style, colour);
        return;
    }
    // Kept for DrawIntervalText, which works out the height of WMF text from the point size and
    // not from the font set here.
    m_fontPointSize = pointSize;
    plat::Font f = Canvas->font();
    // The face-name field of a logical font holds 31 characters.
    f.face = face.left(31);
    // The minus sign asks for a character height; a positive value in a logical font would mean
    // the cell height, which includes the internal leading.
    f.height = -FontHeightForDC(*Canvas, pointSize, UnitsPerInch, 1);
    f.width = 0;
    f.escapement = 0;
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A style of 5 gives
    // bold underlined text.
    f.weight = (style & 1) ? 700 : 400;
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeOut = style & 8;
    Canvas->setFont(f);
    Canvas->setTextColor(colour);
}

logmf_object::~logmf_object() = default;

// Lays the log out and fixes TotalWidth and TotalHeight. It has to succeed before RenderMetafile,
// which sizes its canvas from them. On failure it returns false and, if `error` is given, leaves a
// message there; exceptions from the layout are turned into such a message too.
bool logmf_object::Prepare(int headerKind, int footerKind, QString* error)
{
    // Kinds other than 1 and 2 are folded into 0, which stands for no header here, and for no
    // footer on the next line.
    m_headerKind = headerKind == 1 || headerKind == 2 ? headerKind : 0;
    m_footerKind = footerKind == 1 || footerKind == 2 ? footerKind : 0;
    try {
        SetResolution(UnitsPerInch);
        const double scale = header.VerticalScale;
        // A missing header or footer still takes its margin: the body starts
        // an eighth of an inch down and ends a margin above the bottom.
        const double margin = header.HeaderMargin;
        // The height in inches of the whole log, with one margin added for a header that is absent
        // and one for an absent footer. With a margin of 0.125 and neither present, 0.25 inch is
        // added.
        const double inches = WholeLogHeight(m_headerKind, m_footerKind, scale, false) +
                              (m_headerKind == 0 ? margin : 0.0) + (m_footerKind == 0 ? margin : 0.0);
        const double width = std::round(UnitsPerInch * header.PageWidth);
        const double height = std::round(UnitsPerInch * inches);
        // Tested as doubles, before the values are narrowed to 32 bits below. The form !(x > 0)
        // also refuses a NaN, which x <= 0 would let through. The quarter inch is counted because
        // the canvas is that much taller than TotalHeight.
        if (!(width > 0) || !(height > 0) || width > MaxUnits || height + UnitsPerInch / 4 > MaxUnits) {
            if (error)
                *error = QStringLiteral("The metafile of %1 would be %2 x %3 units (%4 x %5 inches at %6 units per "
                                        "inch); a metafile holds at most %7 units in each direction. Export a "
                                        "raster picture, or shorten the depth range or enlarge the scale.")
                             .arg(FileName)
                             .arg(width, 0, 'f', 0)
                             .arg(height, 0, 'f', 0)
                             .arg(header.PageWidth, 0, 'f', 2)
                             .arg(inches, 0, 'f', 2)
                             .arg(UnitsPerInch)
                             .arg(MaxUnits);
            return false;
        }
        TotalWidth = std::int32_t(width);
        TotalHeight = std::int32_t(height);
        // Set ahead of LayOutWholeLog, so that the layout finds it: 12 units at 96 per inch.
        BodyTopWithoutHeader = UnitsPerInch / 8;
        LayOutWholeLog(m_headerKind, m_footerKind, scale, false, TotalWidth, TotalHeight);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("The metafile of %1 cannot be laid out: %2").arg(FileName, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Plays the whole log onto a fresh canvas and returns the finished metafile's bytes. An empty
// array means failure, with the reason in `error` if the caller gave one. Needs the size that
// Prepare worked out.
QByteArray logmf_object::RenderMetafile(QString* error)
{
    const plat::Size size{TotalWidth, TotalHeight + UnitsPerInch / 4};
    // The owner of the canvas. The two raw pointers below point to the same object under its own
    // type, because finish() and unwrittenLetters() are called on the concrete classes; one of
    // them stays null.
    std::unique_ptr<plat::Canvas> canvas;
    plat::WmfCanvas* wmf = nullptr;
    plat::EmfCanvas* emf = nullptr;
    if (Enhanced) {
        auto c = std::make_unique<plat::EmfCanvas>(size, UnitsPerInch);
        c->setDescription(QStringLiteral("Corvane7 - ") + QFileInfo(FileName).fileName());
        emf = c.get();
        canvas = std::move(c);
    } else {
        auto c = std::make_unique<plat::WmfCanvas>(size, UnitsPerInch, true);
        wmf = c.get();
        canvas = std::move(c);
    }
    // A metafile has no background of its own, so white is recorded first, over the full canvas
    // and beneath what is played afterwards.
    canvas->fillRect(plat::Rect{0, 0, size.cx, size.cy}, plat::Brush::solid(plat::clWhite));
    // The member only borrows the local canvas. `release` is declared after `canvas` and so is
    // destroyed before it: the member is back to null by the time the canvas goes, on each way out
    // of this method.
    Canvas = canvas.get();
    PrinterCanvas = false;
    struct Release {
        logmf_object& o;
        ~Release() { o.Canvas = nullptr; }
    } release{*this};
    // The log's commands are played here; the drawing methods below write into Canvas while this
    // runs.
    PlayCommands();
    // A drawing stopped midway is no metafile of the log: nothing is written.
    if (PlayStopped()) {
        if (error)
            *error = QStringLiteral("The metafile %1 was not written: %2").arg(MetafileName, PlayStopReason());
        return QByteArray();
    }
    // An error noted during play also costs the whole picture, although the commands ran to the
    // end.
    if (!LastError().isEmpty()) {
        if (error)
            *error = LastError();
        return QByteArray();
    }
    // Asked of the WMF canvas alone. Letters it could not write lead to a warning, and the
    // metafile is still returned.
    if (wmf && !wmf->unwrittenLetters().isEmpty())
        ShowWarning(plat::UnwrittenLettersNotice(MetafileName, wmf->unwrittenLetters()));
    return emf ? emf->finish() : wmf->finish();
}

// Renders in memory first and touches the target file only when the bytes are complete. A failed
// drawing therefore leaves a metafile already there as it was.
bool logmf_object::WriteMetafile(QString* error)
{
    // Collected locally so the reason can be built into the message even when the caller passed no
    // `error`.
    QString why;
    const QByteArray bytes = RenderMetafile(&why);
    // Emptiness is RenderMetafile's sign of failure; the fallback text serves when it came without
    // a reason.
    if (bytes.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Nothing was drawn for ") + MetafileName : why;
        return false;
    }
    StatusMessage(QStringLiteral("Closing ") + MetafileName + QStringLiteral(" ..."));
    if (!plat::WriteFileSafely(MetafileName, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Unable to write the metafile ") + MetafileName + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// ---- lines ---------------------------------------------------------------------------------

// slot 49
void logmf_object::DrawLine(double x1, double y1, double x2, double y2)
{
    applyLineBrushRule();
    clipNone();
    // The dash phase starts at 0, so each line begins its pattern afresh. The last argument of the
    // next call is the canvas's bottom edge, a quarter inch below TotalHeight.
    int phase = 0;
    styledLine(MapX(x1), MapY(y1), MapX(x2), MapY(y2), phase, TotalHeight + UnitsPerInch / 4);
    setBrushClear();
}

// slots 27 and 32: arcs and circles as the base device draws them, chords of
// a degree each through slot 49, whole wherever they lie.
void logmf_object::DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle)
{
    // Names gd_object's version outright, which passes over the one corv_object offers.
    gd_object::DrawArc(cx, cy, radius, firstAngle, secondAngle);
}

// slot 50
void logmf_object::DrawArrow(double x1, double y1, double x2, double y2, double headSize)
{
    // The shaft goes through slot 49 in the pen's own style; the filled head is then laid over it
    // at the first point, (x1, y1).
    DrawLine(x1, y1, x2, y2);
    const plat::COLORREF c = Canvas->pen().color;
    const plat::Point tip{MapX(x1), MapY(y1)};
    const plat::Point other{MapX(x2), MapY(y2)};
    Canvas->setBrush(plat::Brush::solid(c));
    plat::Pen p = Canvas->pen();
    // The head is outlined solid, since a dashed pen would leave gaps around so small a triangle.
    p.style = plat::psSolid;
    Canvas->setPen(p);
    // The head size is in inches: 0.1 gives 9.6, rounded to 10 units.
    const int size = plat::RoundHalfEven(UnitsPerInch * headSize);
    // The direction is taken from the tip back to the other end, so the head's two rear corners
    // lie along the shaft, 15 degrees to either side. That makes a point of 30 degrees, with each
    // long side `size` units long. It is computed from mapped points, so the angle fits the line
    // as drawn.
    const double d = AzimuthDegrees(double(other.x) - tip.x, double(other.y) - tip.y);
    double ax = 0, ay = 0, bx = 0, by = 0;
    PolarToXY(tip.x, tip.y, d + 15, size, ax, ay);
    PolarToXY(tip.x, tip.y, d - 15, size, bx, by);
    Canvas->polygon({tip, {plat::RoundHalfEven(ax), plat::RoundHalfEven(ay)},
                     {plat::RoundHalfEven(bx), plat::RoundHalfEven(by)}});
}

// slot 31
void logmf_object::DrawColumnLine(double x)
{
    applyLineBrushRule();
    const int px = MapX(x);
    clipNone();
    int phase = 0;
    // The record gives just x; the line spans the body from the header's lower edge to the
    // footer's upper edge.
    styledLine(px, HeaderBottom, px, FooterTop, phase, TotalHeight + UnitsPerInch / 4);
}

// slot 39
void logmf_object::DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2)
{
    int ay = 0, by = 0;
    // Section items have their own vertical mapping. When it refuses either end, the line is left
    // out before the brush or the clip has been touched.
    if (!MapSectionY(section, y1, ay) || !MapSectionY(section, y2, by))
        return;
    applyLineBrushRule();
    clipNone();
    int phase = 0;
    styledLine(MapX(x1), ay, MapX(x2), by, phase, TotalHeight + UnitsPerInch / 4);
    setBrushClear();
}

// slot 62
void logmf_object::DrawPolyline()
{
    setBrushColor(Canvas->pen().color);
    PointRoom room(*this);
    std::vector<TPointD>& pts = room.pts;
    ReadPointRun(pts);
    clipNone();
    // One phase serves the whole polyline, so a dash pattern is not begun again at each point.
    int phase = 0;
    plat::Point prev;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const plat::Point p{MapX(pts[i].x), MapY(pts[i].y)};
        // At the first point `prev` holds nothing usable yet. A run of a single point therefore
        // draws nothing.
        if (i > 0)
            styledLine(prev.x, prev.y, p.x, p.y, phase, TotalHeight + UnitsPerInch / 4);
        prev = p;
    }
}

// slot 63
void logmf_object::DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle)
{
    // Width 0 is passed on as 0, the thinnest line, and does not go through penPixels.
    const int width = penWidth == 0 ? 0 : penPixels(penWidth);
    clipNone();
    // Style, colour and width come with the record and are handed to styledLine for this run. Pen
    // and brush are saved here and put back afterwards so that the next item finds its own.
    const plat::Pen keepPen = Canvas->pen();
    const plat::Brush keepBrush = Canvas->brush();
    int phase = 0;
    // The callback is run for a line at a time, and the phase outside it is shared by the whole
    // run.
    ReadLineRun([&](const TLineD& l) {
        styledLine(MapX(l.x1), MapY(l.y1), MapX(l.x2), MapY(l.y2), phase, TotalHeight + UnitsPerInch / 4, penStyle,
                   colour, width);
    });
    Canvas->setPen(keepPen);
    Canvas->setBrush(keepBrush);
}

// slot 34: the whole runs, the fills cut to the picture from the body's top
// down, the outlines whole in the recorded width.
void logmf_object::FillBetweenCurves(const TCurveFill& fill)
{
    // Takes the next run of points and maps it to canvas units.
    auto readRun = [this]() {
        std::vector<TPointD> run;
        ReadPointRun(run);
        std::vector<plat::Point> pts;
        pts.reserve(run.size());
        for (const TPointD& p : run)
            pts.push_back({MapX(p.x), MapY(p.y)});
        return pts;
    };
    // The order of these two calls matters: the first run belongs to curve 1, the second to curve
    // 2. Both are read before any early return below.
    const std::vector<plat::Point> p1 = readRun();
    const std::vector<plat::Point> p2 = readRun();
    const int n1 = int(p1.size()), n2 = int(p2.size());
    // A polygon needs three points. With fewer in both runs there is nothing to fill, and no
    // outline either.
    if (n1 <= 2 && n2 <= 2)
        return;
    // Starts inside out, so the first point replaces all four sides.
    plat::Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto* run : {&p1, &p2})
        for (const plat::Point& p : *run) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    // Points that all lie on one vertical or one horizontal line enclose no area.
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    clipNone();
    plat::Region r1, r2, r3;
    bool fill1 = n1 >= 3, fill2 = n2 >= 3, fill3 = false;
    if (fill1)
        r1 = plat::Region::fromPolygon(p1, plat::pfWinding);
    if (fill2)
        r2 = plat::Region::fromPolygon(p2, plat::pfWinding);
    // Splits two polygons into three regions that do not overlap, so each can have its own
    // filling. If one covers x 0 to 10 and the other 6 to 14, r3 gets 6 to 10, r1 keeps 0 to 6 and
    // r2 keeps 10 to 14. With a single polygon this block is passed over.
    if (fill1 && fill2) {
        const plat::Region picture = plat::Region::fromRect(plat::Rect{0, BodyTop, TotalWidth, TotalHeight});
        r1.combine(picture, plat::RegionOp::And);
        r2.combine(picture, plat::RegionOp::And);
        r3 = r1;
        // The overlap has to be taken before it is subtracted from r1 and r2; afterwards they have
        // nothing in common.
        r3.combine(r2, plat::RegionOp::And);
        fill3 = !r3.isEmpty();
        r1.combine(r3, plat::RegionOp::Diff);
        r2.combine(r3, plat::RegionOp::Diff);
        fill1 = !r1.isEmpty();
        fill2 = !r2.isEmpty();
    }
    // Kind 1 leaves an area unfilled. The same holds for area 2 and the overlap.
    if (fill1 && fill.area1Kind != 1)
        fillRegionStyled(r1, fill.area1Kind, fill.area1Color);
    if (fill2 && fill.area2Kind != 1)
        fillRegionStyled(r2, fill.area2Kind, fill.area2Color);
    if (fill3 && fill.overlapKind != 1)
        fillRegionStyled(r3, fill.overlapKind, fill.overlapColor);
    // The curve points: all but the first point and the last two, which close
    // the run along its base line.
    auto outline = [this](const std::vector<plat::Point>& pts, int style, plat::COLORREF colour, int width) {
        int phase = 0;
        // With six points, 0 to 5, i takes 1 and 2 and the segments 1-2 and 2-3 are drawn. Five
        // points give one segment; four or fewer give none. The sum i + 3 also avoids subtracting
        // from an unsigned size, which would wrap on a short run.
        for (std::size_t i = 1; i + 3 < pts.size(); ++i)
            styledLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, phase, TotalHeight + UnitsPerInch / 4, style,
                       colour, std::max(width, 0));
    };
    // Saved once around both outlines, which bring their own style, colour and width.
    const plat::Pen keepPen = Canvas->pen();
    const plat::Brush keepBrush = Canvas->brush();
    if (fill.line1Style != plat::psClear)
        outline(p1, fill.line1Style, fill.line1Color, fill.line1Width);
    if (fill.line2Style != plat::psClear)
        outline(p2, fill.line2Style, fill.line2Color, fill.line2Width);
    Canvas->setPen(keepPen);
    Canvas->setBrush(keepBrush);
}

// ---- fills ---------------------------------------------------------------------------------

// slot 40
void logmf_object::DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                                      double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                                      std::int32_t, const QString& text, std::int32_t pointSize,
                                      double leftMargin, double topMargin, double rightMargin, double bottomMargin)
{
    int top = 0, bottom = 0;
    {
        // The inner block limits the shift to the mapping of the two edges; it is over before
        // anything is drawn or the text is laid out.
        FooterOneUp up(FooterRowShift);
        if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
            return;
    }
    plat::Rect box{MapX(x1), top, MapX(x2), bottom};
    clipNone();
    // Background, frame and text follow in this order, each lying over the one before.
    if (opaque) {
        Canvas->fillRect(box, plat::Brush::solid(fillColour));
        setBrushClear();
    }
    if (frame) {
        const plat::Pen pen = Canvas->pen();
        int phase = 0;
        // Five corners, the first repeated, give the four sides. They share one phase, so a dash
        // pattern runs on around the box.
        const plat::Point c[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                  {box.left, box.bottom}, {box.left, box.top}};
        for (int i = 0; i < 4; ++i)
            styledLine(c[i].x, c[i].y, c[i + 1].x, c[i + 1].y, phase, TotalHeight + UnitsPerInch / 4);
        Canvas->setPen(pen);
        setBrushClear();
    }
    if (text.isEmpty())
        return;
    // Page macros give the picture's one page.
    const QString expanded = ExpandPageMacros(text, CurrentPage, LastPageIndex);
    // Put back at the end of the method. The catch below does not leave the method, so this also
    // happens after a failed layout.
    const plat::Font keep = Canvas->font();
    // The font and the format at the canvas's own resolution; sizes and
    // margins no picture can draw are held to drawable ones, and a box whose
    // text still cannot be laid out is left out alone.
    try {
        const int points = DrawablePoints(pointSize);
        const int resolution = Canvas->dpiY();
        plat::Font f = keep;
        f.height = -FontHeightForDC(*Canvas, points, resolution, 1);
        // The box text is laid out level, whatever rotation the current font carries.
        f.escapement = 0;
        Canvas->setFont(f);
        TTextFormat format(*Canvas, f, points, resolution, DrawableInches(leftMargin), DrawableInches(rightMargin),
                           DrawableInches(topMargin), DrawableInches(bottomMargin));
        // Word breaking is added to whatever flags the record has, so long text wraps inside the
        // box.
        format.DrawText(expanded, box, formatFlags | tfWordBreak);
    } catch (const std::exception& e) {
        // The problem is logged and play goes on, unlike a bad header picture in
        // DrawSectionPicture, which throws.
        LogPaintProblem(QStringLiteral("A text box of the log could not be drawn: ") + QString::fromUtf8(e.what()));
    }
    Canvas->setTextAlign(0);
    Canvas->setFont(keep);
}

// slot 55
void logmf_object::FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                                        std::uint8_t reversed, double leftX, double topY, double rightX,
                                        double bottomY)
{
    // Here the shift lasts for the whole base call, since the base class does the mapping itself.
    FooterOneUp up(FooterRowShift);
    corv_object::FillSectionColorRamp(section, firstValue, secondValue, reversed, leftX, topY, rightX, bottomY);
}

// slot 64: a solid fill unless it lies wholly above the body or below the
// picture.
void logmf_object::FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2)
{
    const int t = MapY(y1), b = MapY(y2);
    // Works for either order of y1 and y2. A rectangle whose lower edge is exactly at BodyTop is
    // still drawn; one whose upper edge is exactly at TotalHeight is not.
    if (std::max(t, b) < BodyTop || std::min(t, b) >= TotalHeight)
        return;
    withoutBodyClip([&] { corv_object::FillSolidRect(colour, x1, y1, x2, y2); });
}

// slot 59
void logmf_object::FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY)
{
    withoutBodyClip([&] { corv_object::FillPolygon(pattern, outline, unitX, unitY); });
}

// slot 60
void logmf_object::FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21)
{
    withoutBodyClip([&] { corv_object::FillPolygonColor(colour, b20, d4, d12, i21); });
}

// slot 61: the ramp spans the picture from its top to the footer.
void logmf_object::FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX,
                                        double rightX, std::uint8_t reversed)
{
    const plat::Pen keepPen = Canvas->pen();
    // The ramp is drawn with a solid pen, as a dashed one would break up the colours; the record's
    // pen comes back at the end.
    plat::Pen solid = keepPen;
    solid.style = plat::psSolid;
    Canvas->setPen(solid);
    clipNone();
    // The colours are spread over this rectangle and not over the polygon's own extent, so
    // neighbouring polygons with the same leftX and rightX show the same colour at the same x.
    const plat::Rect ramp{MapX(leftX), 0, MapX(rightX), FooterTop};
    TDrawHSV hsv(*Canvas, plat::COLORREF(firstValue), plat::COLORREF(secondValue), ramp.right - ramp.left,
                 reversed != 0);
    // The polygon arrives in pieces. Each is painted against the one ramp rectangle, which keeps
    // the colours continuous from piece to piece.
    fillPolygonChunks(255, false, [&](const std::vector<plat::Point>& pts) {
        hsv.FillPolygon(pts, int(pts.size()) - 1, ramp);
    });
    Canvas->setPen(keepPen);
}

// slot 53
void logmf_object::FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX,
                                 double bottomY, double rightX, double endX, std::uint8_t reversed)
{
    withoutBodyClip(
        [&] { corv_object::FillColorRamp(firstValue, secondValue, topY, leftX, bottomY, rightX, endX, reversed); });
}

// slot 71
void logmf_object::FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2,
                             double y2, std::uint8_t frame)
{
    const int l = MapX(x1), t = MapY(y1), r = MapX(x2), b = MapY(y2);
    // One unit right of the left edge: the column's own line stays visible.
    const plat::Rect box{std::min(l, r) + 1, std::min(t, b), std::max(l, r), std::max(t, b)};
    clipNone();
    const plat::Pen pen = Canvas->pen();
    // First pass: a white rectangle with a white edge wipes out what lay under the column. The
    // hatch is drawn over it in a second pass.
    Canvas->setPen(plat::Pen{pen.style, pen.width, plat::clWhite});
    Canvas->setBrush(plat::Brush::solid(plat::clWhite));
    Canvas->rectangle(box);
    // In opaque background mode the gaps between hatch lines are filled with the background
    // colour, so it is made white before the second pass.
    Canvas->setBkColor(plat::clWhite);
    Canvas->setBrush(BrushOfStyle(brushStyle, colour));
    // The edge takes the hatch colour when a frame is asked for or the brush style is 1; otherwise
    // it gets the colour of the pen saved before the white pass.
    Canvas->setPen(plat::Pen{pen.style, pen.width, (frame || brushStyle == 1) ? colour : pen.color});
    Canvas->rectangle(box);
    // Leaves a black pen and a clear brush behind rather than the pen found on entry.
    setPenColor(plat::clBlack);
    setBrushClear();
}

void logmf_object::DrawRasterStrip(const QString&, std::uint8_t, double, double, double, double, std::uint8_t,
                                   std::uint8_t, std::int32_t, std::int32_t)
{
}

void logmf_object::FillSectionHatch(std::uint8_t, std::uint8_t, plat::COLORREF, std::uint8_t, double, double, double,
                                    double)
{
}

// ---- text ----------------------------------------------------------------------------------

// slot 37
void logmf_object::DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double z, double size,
                             const QString& text, bool draw)
{
    // A call that does not draw goes to the base with the size unchanged: the WMF reduction below
    // applies to drawn labels only.
    if (!draw || !Canvas) {
        corv_object::DrawLabel(angle, justification, x, y, z, size, text, draw);
        return;
    }
    // A WMF label is drawn one size smaller, and no label is cut to the body.
    if (!Enhanced)
        size -= 1;
    withoutBodyClip([&] { corv_object::DrawLabel(angle, justification, x, y, z, size, text, draw); });
}

// slot 25
void logmf_object::DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y,
                                 std::int32_t align, std::uint8_t centre, const QString& text)
{
    withoutBodyClip([&] { corv_object::DrawDepthText(vertical, transparent, x, y, align, centre, text); });
}

// slot 26
void logmf_object::DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y,
                                   const QString& text, std::uint8_t keepInside)
{
    useTextColours();
    int px = MapX(x);
    int py = MapY(y);
    const int margin = plat::RoundHalfEven(UnitsPerInch * header.HeaderMargin);
    // The lowest y for text kept inside: one margin above the footer.
    const int limit = FooterTop - margin;
    const plat::Size ext = Canvas->textExtent(text);
    const int w = ext.cx, h = ext.cy;
    const plat::Font keep = Canvas->font();
    if (direction != 0) {
        // Turned text runs along y, so its width becomes its height on the page, and half of it
        // reaches to each side of the anchor.
        const int half = w / 2;
        if (keepInside) {
            if (py - half < BodyTop)
                py = BodyTop <= 0 ? half : BodyTop + (w - margin) / 2;
            else if (py + half > limit)
                py = limit < TotalHeight ? limit - (w - margin) / 2 : limit - half;
        }
        const int q = Canvas->textHeight(QStringLiteral("O")) / 4;
        // Bits 8 and 16 cover the bottom (8) and baseline (24) alignments.
        const bool low = (align & 24) != 0;
        plat::Font f = keep;
        if (direction == 1) {
            // Escapement is in tenths of a degree, counter-clockwise: -900 reads downwards, 900
            // upwards. The tops of the letters face right in the first case and left in the
            // second, which is why the sign of the quarter-height nudge is reversed between the
            // branches.
            f.escapement = -900;
            px += low ? q : -q;
        } else {
            f.escapement = 900;
            px += low ? -q : q;
        }
        Canvas->setFont(f);
    } else {
        // Level text is centred on its depth: the anchor becomes the top of the line, half a text
        // height higher.
        py -= h / 2;
        if (keepInside) {
            if (py < BodyTop)
                py = std::max(BodyTop - margin / 2, 0);
            else if (py > limit)
                py = limit < TotalHeight ? limit + margin / 2 - h : limit - h;
        }
        // Right (2) and centre (6) alignment share bit 2 and move left by a quarter of the text's
        // width; left alignment moves right by as much.
        px += (align & 2) ? -(w / 4) : w / 4;
    }
    Canvas->setBkMode(plat::bkTransparent);
    Canvas->setTextAlign(unsigned(align));
    clipNone();
    Canvas->textOut(px, py, text);
    Canvas->setTextAlign(0);
    Canvas->setFont(keep);
}

// slot 35
void logmf_object::DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2,
                                   double y2, const QString& text)
{
    useTextColours();
    setBrushClear();
    const int left = MapX(x1), top = MapY(y1), right = MapX(x2), bottom = MapY(y2);
    // A box wholly above the body or below the picture is skipped; one that reaches in is kept.
    if (!(bottom >= BodyTop && top < TotalHeight))
        return;
    // Boxed: outlined, 0.05 in in from the sides and down; indented: no side
    // inset, 0.025 in down; otherwise 0.05 in from the sides.
    const int fivePercent = plat::RoundHalfEven(0.05 * UnitsPerInch);
    int inset = fivePercent, shift = 0;
    // The box wins when both flags are set.
    if (insetB) {
        Canvas->rectangle(left, top, right, bottom);
        shift = fivePercent;
    } else if (insetA) {
        inset = 0;
        shift = plat::RoundHalfEven(0.025 * UnitsPerInch);
    }
    // The bottom moves down with the top, so the shift does not cost any height.
    const plat::Rect area{left + inset, top + shift, right - inset, bottom + shift};

    // Lines are ended by CR (a LF after it is part of the break); the last
    // line is drawn also when no CR ends it.
    QStringList lines;
    {
        QString cur;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // "A\r\nB" gives two lines, and "A\r\rB" has an empty one between them. "A\r" gives
            // just one, since nothing is left over after the break. A LF without a CR before it
            // stays in the line as a character.
            if (c == QLatin1Char('\r')) {
                lines << cur;
                cur.clear();
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                cur.append(c);
            }
        }
        if (!cur.isEmpty())
            lines << cur;
    }
    if (lines.isEmpty())
        return;

    // At least 1, so that y moves on in the loop below even if the font reports no height.
    const int lineHeight = std::max(1, Canvas->textHeight(QStringLiteral("Xy")));
    // Text that begins above the body can be pushed down to BodyTop below, so the clip is then a
    // line longer at the bottom.
    clipTo(plat::Region::fromRect(
        plat::Rect{left, BodyTop, right, area.bottom + (area.top < BodyTop ? lineHeight : 0)}));
    Canvas->setBkMode(plat::bkTransparent);
    const unsigned keepAlign = Canvas->setTextAlign(0);
    const bool continuous = header.Continuous != 0;
    // Held in 64 bits, so adding line heights cannot overflow for a box that starts near the
    // limits of an int.
    std::int64_t y = area.top;
    for (const QString& line : lines) {
        // In a continuous log, lines wholly above the body are skipped and the first one cut by
        // its top edge is pushed down to it. With BodyTop 12, line height 15 and a start at -10,
        // the first line ends at 5 and is skipped; the second would start at 5 and is drawn at 12.
        // The lines after it follow from there.
        if (continuous) {
            if (y + lineHeight <= BodyTop) {
                y += lineHeight;
                continue;
            }
            if (y < BodyTop)
                y = BodyTop;
            else if (y + lineHeight > TotalHeight)
                break;
        }
        Canvas->textOut(area.left, int(y), line);
        y += lineHeight;
        // A continuous log stops before a line that would not fit completely. Otherwise a line
        // that starts at or above the lower edge is still written.
        if (continuous ? y + lineHeight > TotalHeight : y > TotalHeight)
            break;
    }
    Canvas->setTextAlign(keepAlign);
    clipNone();
}

// slot 36
void logmf_object::DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2,
                               double y2, std::int32_t formatFlags, double margin, double verticalInset)
{
    if (text.isEmpty())
        return;
    plat::Rect box{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    if (!(box.bottom >= BodyTop && box.top < TotalHeight))
        return;
    const plat::Font keep = Canvas->font();
    plat::Font f = keep;
    const int resolution = Canvas->dpiY();
    // Uses the canvas's own resolution, the same value the formatter gets below, so that measuring
    // and drawing agree.
    f.height = -FontHeightForDC(*Canvas, pointSize, resolution, 1);
    f.escapement = 0;
    Canvas->setFont(f);
    TTextFormat format(*Canvas, f, pointSize, resolution, margin, margin, 0, 0);
    // Unlike labels, this text is cut to the body, between BodyTop and FooterTop.
    clipTo(plat::Region::fromRect(plat::Rect{0, BodyTop, TotalWidth, FooterTop}));
    double w = 0, h = 0;
    format.TextExtent(QStringLiteral("O"), w, h);
    // The vertical inset is a fraction of the height of one "O": at a height of 16 and an inset of
    // 0.5 the box loses 8 units at the top and 8 at the bottom.
    const int inset = plat::RoundHalfEven(h * verticalInset);
    box.top += inset;
    box.bottom -= inset;
    format.DrawText(text, box, formatFlags | tfWordBreak);
    clipNone();
    Canvas->setTextAlign(0);
    Canvas->setFont(keep);
}

// slot 41
void logmf_object::DrawSectionText(std::int32_t size, std::int32_t angle, double x, double y, const QString& text,
                                   std::uint8_t section)
{
    int py = 0;
    if (!MapSectionY(section, y, py))
        return;
    int px = MapX(x);
    useTextColours();
    setBrushClear();
    const QString expanded = ExpandPageMacros(text, CurrentPage, LastPageIndex);
    clipNone();
    // The record's size: an EMF takes it as it is; a WMF draws it a size
    // larger (points at 96 per inch less one) with the characters closer.
    const std::int32_t points = Enhanced ? size : plat::RoundHalfEven(size * 96.0 / 72.0) - 1;
    const std::int32_t extra = Enhanced ? 0 : -std::abs(points / 10);
    plat::Font f = Canvas->font();
    f.height = -plat::MulDiv(points, PixelsPerInch, 72);
    f.escapement = 0;
    Canvas->setFont(f);
    // Measured while the font is still level, so cx is the text's length and cy its height
    // whatever the angle.
    const plat::Size ext = Canvas->textExtent(expanded);
    // Moves the starting point so that turned text stays beside its anchor. At 90 degrees py goes
    // down by the full length, so that the text rises back up to the given y; at -90 degrees px
    // goes right by one text height.
    if (angle != 0) {
        const double s = std::sin(angle * (3.14159265358979323846 / 180.0));
        if (angle <= 0)
            px -= plat::RoundHalfEven(ext.cy * s);
        else
            py += plat::RoundHalfEven(ext.cx * s);
    }
    // The font stays selected, as the record made it.
    Canvas->setFont(CreateRotatedFont(f, angle));
    const unsigned keepAlign = Canvas->setTextAlign(0);
    std::vector<int> advances;
    // Left empty when the spacing is natural. Otherwise there is one entry for each QChar, the
    // order extTextOut needs to match them to the text.
    if (extra != 0) {
        advances.reserve(std::size_t(expanded.size()));
        const plat::Font upright = f;
        const plat::Font turned = Canvas->font();
        // Widths are taken with the level font, because the advances are meant along the line of
        // text. The turned font is selected again before drawing.
        Canvas->setFont(upright);
        for (const QChar c : expanded)
            advances.push_back(std::max(0, Canvas->textExtent(QString(c)).cx + extra));
        Canvas->setFont(turned);
    }
    Canvas->extTextOut(px, py, 0, nullptr, expanded, advances);
    Canvas->setTextAlign(keepAlign);
}

// slot 74
void logmf_object::DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                                    double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text)
{
    plat::Rect box{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    // Makes the rest independent of the order in which the record gives its two depths.
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    clipNone();
    if (opaque) {
        Canvas->fillRect(box, plat::Brush::solid(background));
        setBrushClear();
    }
    const plat::Font keep = Canvas->font();
    plat::Font f = keep;
    // A WMF takes the point size as a cell height; an EMF keeps the font.
    if (!Enhanced)
        f.height = plat::MulDiv(m_fontPointSize, UnitsPerInch, 72);
    f.escapement = 0;
    Canvas->setFont(f);
    // Empty text is measured as "A": the height is still needed for the arrow heads, while the
    // length is set to 0.
    const plat::Size ext = Canvas->textExtent(text.isEmpty() ? QStringLiteral("A") : text);
    int w = text.isEmpty() ? 0 : ext.cx;
    int h = ext.cy;
    // The text runs along the interval, so w counts vertically and h across. With two or more
    // characters the longer side is taken as the length.
    if (text.size() >= 2 && w < h)
        std::swap(w, h);
    if (box.width() < h)
        h = box.width() - 2;
    // The text's rectangle, centred in the box with its sides exchanged. In a box from x 100 to
    // 140 with h 16 it spans 112 to 128.
    const plat::Rect tr{(box.left + box.right - h) / 2, (box.top + box.bottom - w) / 2, (box.left + box.right + h) / 2,
                        (box.top + box.bottom + w) / 2};
    const plat::COLORREF fontColour = Canvas->textColor();

    const int gap = plat::RoundHalfEven(0.05 * UnitsPerInch);
    const int textGap = text.isEmpty() ? 0 : gap;
    // Bit 4 lets the leaders reach the edges of the box; otherwise they stop 0.05 inch short.
    const int inset = (leaderFlags & 4) ? 0 : gap;
    // Leaders are drawn only if bit 1 or 2 asks for them and the space above the text is larger
    // than the gaps. With gaps of 5 units more than 20 are needed, or more than 10 when bit 4 is
    // set.
    if ((leaderFlags & 3) && 2 * inset + box.top + 2 * textGap < tr.top) {
        // The arrows in the current pen.
        const int mid = (box.left + box.right) / 2;
        // Bit 1 gives arrow heads whose strokes slope back by half the text height. With bit 2
        // alone the slope is 0, and the same two strokes form a flat bar across the end.
        const int head = (leaderFlags & 1) ? h / 2 : 0;
        const int half = h / 2;
        auto line = [this](int ax, int ay, int bx, int by) {
            Canvas->moveTo(ax, ay);
            Canvas->lineTo(bx, by);
        };
        line(mid, tr.top - textGap, mid, box.top + inset);
        line(mid, box.top + inset, mid - half, box.top + inset + head);
        line(mid, box.top + inset, mid + half, box.top + inset + head);
        line(mid, tr.bottom + textGap, mid, box.bottom - inset);
        line(mid, box.bottom - inset, mid - half, box.bottom - inset - head);
        line(mid, box.bottom - inset, mid + half, box.bottom - inset - head);
    }

    if (!text.isEmpty() && tr.width() > 0 && tr.height() > 0) {
        plat::Font rf = f;
        rf.escapement = direction ? -900 : 900;
        Canvas->setFont(rf);
        Canvas->setTextColor(fontColour);
        // On a painted background the letters go straight onto it. Without one they bring their
        // own white, which keeps them legible over whatever is beneath.
        if (opaque) {
            Canvas->setBkMode(plat::bkTransparent);
        } else {
            Canvas->setBkMode(plat::bkOpaque);
            Canvas->setBkColor(plat::clWhite);
        }
        const unsigned keepAlign = Canvas->setTextAlign(0);
        // The text starts at the corner where the turned line begins: the upper right when it
        // reads downwards, the lower left when it reads upwards.
        if (direction)
            Canvas->textOut(tr.right, tr.top, text);
        else
            Canvas->textOut(tr.left, tr.bottom, text);
        Canvas->setTextAlign(keepAlign);
        Canvas->setBkMode(plat::bkTransparent);
    }
    Canvas->setFont(keep);
    // Leaves the text colour black, not the colour found on entry.
    Canvas->setTextColor(plat::clBlack);
}

// ---- markers -------------------------------------------------------------------------------

// slot 46
void logmf_object::DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size)
{
    withoutBodyClip([&] { corv_object::DrawMarker(kind, colour, x, y, size); });
}

// slot 47: wherever it lies, uncut.
void logmf_object::DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                               double azimuth)
{
    const int py = MapY(y);
    const int px = MapX(x);
    // A diameter of 0.1 inch gives 4.8, rounded to a radius of 5. A radius that rounds to 0 is
    // raised to 1 so the head does not vanish.
    int r = plat::RoundHalfEven(UnitsPerInch * diameter / 2);
    if (r == 0 || r == 1)
        r = 1;
    // The pen is two fifths of the radius wide: 2 units at radius 5, and 0, the thinnest line, at
    // radius 1.
    Canvas->setPen(plat::Pen{plat::psSolid, plat::MulDiv(r, 2, 5), colour});
    Canvas->setBrush(style == 0 ? plat::Brush::solid(colour) : plat::Brush::clear());
    clipNone();
    Canvas->ellipse(px - r, py - r, px + r, py + r);
    if (style == 2) {
        // 0.707 is about the cosine of 45 degrees, so the cross of style 2 ends at the circle. At
        // radius 5 this is 3.
        const int k = plat::Trunc(r * 0.707);
        Canvas->moveTo(px - k, py - k);
        Canvas->lineTo(px + k, py + k);
        Canvas->moveTo(px - k, py + k);
        Canvas->lineTo(px + k, py - k);
    }
    // The azimuth runs clockwise from straight up, so sine gives x and cosine gives y, which is
    // subtracted because y grows downwards. At 90 degrees and radius 5 the tail lies between px +
    // 10 and px + 5.
    const double a = azimuth * (3.14159265358979323846 / 180.0);
    const int dx = plat::RoundHalfEven(r * std::sin(a));
    const int dy = plat::RoundHalfEven(r * std::cos(a));
    // The tail is one radius long and ends at the head's rim, so an open head stays open.
    Canvas->moveTo(px + 2 * dx, py - 2 * dy);
    Canvas->lineTo(px + dx, py - dy);
}

// ---- pictures and raster symbols --------------------------------------------------------------

// slot 28
void logmf_object::DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                   double y2, std::uint8_t stretch)
{
    withoutBodyClip([&] { corv_object::DrawPictureFile(fileName, frame, x1, y1, x2, y2, stretch); });
}

// slot 30
void logmf_object::DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                   double y2, std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                                   std::uint8_t keepWidth)
{
    withoutBodyClip([&] {
        corv_object::DrawRasterImage(fileName, frame, x1, y1, x2, y2, byteCount, stretch, embedded, keepWidth);
    });
}

QString logmf_object::TempMetafileName()
{
    // A fixed name in the process's own temporary folder: each picture writes the same file anew,
    // and DrawSectionPicture removes it when done.
    return QDir(plat::ProcessTempFolder()).filePath(QStringLiteral("~tempmet.wmf"));
}

// slot 43: a bitmap as on the screen; a metafile goes through a placeable
// metafile file, is painted into a bitmap of its own size and that bitmap is
// stretched into place.
void logmf_object::DrawSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                                      double y2, std::uint8_t kind, std::uint8_t section)
{
    if (kind == 1) {
        corv_object::DrawSectionPicture(byteCount, bytes, x1, y1, x2, y2, kind, section);
        return;
    }
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, y1, y2, top, bottom))
        return;
    const plat::Rect rect{MapX(x1), top, MapX(x2), bottom};
    clipNone();
    // A copy, as a header may be put in front of it while `bytes` stays as it came.
    QByteArray data = bytes;
    switch (plat::DetectMetafileKind(data)) {
    case plat::MetafileKind::Wmf:
        // A bare WMF says nothing about its size, so it gets a placeable header with the target
        // box's dimensions. The length is halved because WMF counts in 16-bit words.
        AddPlaceableHeader(data, std::uint32_t(data.size() / 2),
                           plat::Rect{0, 0, std::abs(rect.right - rect.left), std::abs(rect.bottom - rect.top)});
        break;
    case plat::MetafileKind::PlaceableWmf:
    case plat::MetafileKind::Emf:
        break;
    case plat::MetafileKind::Unknown:
        throw plat::FormatError(QStringLiteral("A header picture in %1 is not a Windows metafile (%2 bytes).")
                                    .arg(FileName)
                                    .arg(bytes.size()));
    }
    const QString path = TempMetafileName();
    // Set up before the file is written, so that a partly written one is removed as well, also
    // when an exception leaves this method.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};
    if (QString why; !plat::WriteFileSafely(path, data, &why))
        throw plat::FormatError(QStringLiteral("A header picture of %1 cannot be written: %2").arg(FileName, why));
    const plat::Pen pen = Canvas->pen();
    const plat::Brush brush = Canvas->brush();
    try {
        DrawMetafileFileAsBitmap(*Canvas, rect, path);
    } catch (const plat::FormatError& e) {
        // Caught only to be thrown again with the log's name, which the reader of the metafile
        // does not know.
        throw plat::FormatError(QStringLiteral("A header picture in %1 cannot be read: %2").arg(FileName, e.message()));
    }
    Canvas->setPen(pen);
    Canvas->setBrush(brush);
}

// slot 44: the bitmap stretched into its rectangle.
void logmf_object::DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                                     double y2)
{
    int top = 0, bottom = 0;
    if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
        return;
    const int left = MapX(x1), right = MapX(x2);
    clipNone();
    StretchBitmapToDC(*Canvas, cachedBytes(bmp, false), left, top, right - left, bottom - top);
}

// slot 45: pen and brush take the symbol's colour; nearest pixels at exactly
// the box's size.
void logmf_object::DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1,
                                           double x2, double y2, plat::COLORREF background, std::uint8_t section)
{
    int top = 0, bottom = 0;
    if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
        return;
    // The colours are set before the size is tested, so they take effect even when the box turns
    // out empty.
    setPenColor(colour);
    setBrushColor(colour);
    const plat::Rect r{MapX(x1), top, MapX(x2), bottom};
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Scaled here to the final size, so the canvas has nothing left to stretch and the pixels keep
    // hard edges. Fast transformation is Qt's nearest-pixel scaling.
    const QImage scaled = rasterSymbolImage(image, colour, background)
                              .scaled(r.width(), r.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    Canvas->stretchDraw(r, scaled);
}

// slot 68
void logmf_object::DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY,
                                    double bottomY, double size, plat::COLORREF background, std::uint8_t frame)
{
    setPenColor(colour);
    setBrushColor(colour);
    const int h = plat::RoundHalfEven(UnitsPerInch * size / 2);
    int top = MapY(topY), bottom = MapY(bottomY);
    // With a single depth given, the symbol becomes a square centred on it. For size 0.25 h is 12,
    // and the box reaches 12 units up and down; otherwise the height comes from the two depths and
    // just the width from the size.
    if (top == bottom) {
        const int y = top;
        top = y - h;
        bottom = y + h;
    }
    // Drawn whole as soon as some part of it lies between header and footer.
    if (!(top < FooterTop && bottom > HeaderBottom))
        return;
    const int cx = MapX(x);
    const plat::Rect r{cx - h, top, cx + h, bottom};
    clipNone();
    if (r.width() > 0 && r.height() > 0) {
        // Nearest pixels, at exactly the box's size.
        const QImage scaled = rasterSymbolImage(image, colour, background)
                                  .scaled(r.width(), r.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        Canvas->stretchDraw(r, scaled);
    }
    if (frame) {
        setBrushClear();
        // The frame is solid and as thin as possible, whatever style and width the pen had, but
        // keeps the symbol's colour.
        Canvas->setPen(plat::Pen{plat::psSolid, 0, Canvas->pen().color});
        Canvas->rectangle(r);
    }
}

// ---- vector symbols --------------------------------------------------------------------------

namespace {

// The lowest and highest y among a symbol's segments, used by DrawSymbolInInterval to fit it to a
// depth span.
struct Extent {
    double min = 0, max = 0;
};

} // namespace

// slot 67
void logmf_object::DrawVectorSymbol(std::uint16_t symbol, double x, double y, double, double width, double, double)
{
    setBrushColor(Canvas->pen().color);
    const auto segs = libraries().readSymbol(symbol);
    // A symbol the library cannot supply is left out without an error.
    if (!segs)
        return;
    const int cx = MapX(x), cy = MapY(y);
    // Twice the screen's scale: a symbol unit is a tenth of the width.
    const double unit = UnitsPerInch * width / 10;
    clipNone();
    for (const TLibrarySegment& s : *segs) {
        // Symbol y grows upwards and canvas y downwards, hence the minus. Each segment has its own
        // start, so segments need not join.
        Canvas->moveTo(cx + plat::RoundHalfEven(unit * s.x1), cy - plat::RoundHalfEven(unit * s.y1));
        Canvas->lineTo(cx + plat::RoundHalfEven(unit * s.x2), cy - plat::RoundHalfEven(unit * s.y2));
    }
}

// slot 69
void logmf_object::DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double, double bottomY,
                                        double width)
{
    setBrushColor(Canvas->pen().color);
    const int top = MapY(topY);
    const int bottom = MapY(bottomY);
    const auto segs = libraries().readSymbol(symbol);
    if (!segs || segs->empty())
        return;
    // Begins with a real y of the symbol; beginning with 0 would stretch the range of one that
    // lies entirely above or below its origin.
    Extent e{double(segs->front().y1), double(segs->front().y1)};
    for (const TLibrarySegment& s : *segs) {
        e.min = std::min({e.min, double(s.y1), double(s.y2)});
        e.max = std::max({e.max, double(s.y1), double(s.y2)});
    }
    // A symbol without height cannot be stretched: v below would divide by zero.
    if (e.min == e.max)
        return;
    clipNone();
    const int cx = MapX(x);
    const double h = UnitsPerInch * width; // twice the screen's half-width
    // Height and width are scaled separately, so the symbol fills the interval exactly. For y from
    // -5 to 5 in an interval from 100 to 150, v is 5 and the middle 125; y 5 lands at 100 and y -5
    // at 150.
    const double v = (double(bottom) - top) / (e.max - e.min);
    const double mid = (e.min + e.max) / 2;
    // Added in 64 bits, since the sum of two large coordinates may not fit an int.
    const int c = int((std::int64_t(top) + bottom) / 2);
    const plat::COLORREF colour = Canvas->pen().color;
    for (const TLibrarySegment& s : *segs) {
        const int X1 = cx + plat::RoundHalfEven(h * s.x1 / 10), Y1 = c - plat::RoundHalfEven(v * (s.y1 - mid));
        const int X2 = cx + plat::RoundHalfEven(h * s.x2 / 10), Y2 = c - plat::RoundHalfEven(v * (s.y2 - mid));
        // A segment that shrinks to a point would disappear, because lineTo in GDI does not draw
        // its end point. A pixel is set instead.
        if (X1 == X2 && Y1 == Y2) {
            Canvas->setPixel(X1, Y1, colour);
        } else {
            Canvas->moveTo(X1, Y1);
            Canvas->lineTo(X2, Y2);
        }
    }
}

// slot 70
void logmf_object::DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double, double,
                                     double height, double)
{
    int py = 0;
    // Returns before the brush changes if the section's mapping refuses the position.
    if (!MapSectionY(section, y, py))
        return;
    const int px = MapX(x);
    setBrushColor(Canvas->pen().color);
    const auto segs = libraries().readSymbol(symbol);
    clipNone();
    if (!segs)
        return;
    // The second size alone: 96 units x size per 10 symbol units.
    const double scale = UnitsPerInch * height / 10;
    for (const TLibrarySegment& s : *segs) {
        Canvas->moveTo(px + plat::RoundHalfEven(scale * s.x1), py - plat::RoundHalfEven(scale * s.y1));
        Canvas->lineTo(px + plat::RoundHalfEven(scale * s.x2), py - plat::RoundHalfEven(scale * s.y2));
    }
}
