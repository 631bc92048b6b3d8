/*
 * Reads symbol records from a library file and draws them as line segments, and implements the
 * page object that shows such a symbol or a simple shape. Both renderers open the library for one
 * record, turn its small integer coordinates into device pixels around the centre of the box and
 * draw segment by segment. The page object takes its look from the shared drawing defaults, gives
 * it back to them after an edit, and stores its fields as keyed values that its reader looks up by
 * the same keys.
 */
#include "pagelayout/QWSymbol.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWTextObjects.h"
#include "foundation/Messages.h"
#include "foundation/RecordLibraryFile.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qw {

namespace {

int R(double v) { return plat::RoundHalfEven(v); }

// The record of a symbol, or an empty one for an index outside 0 to 1000.
TSymbolRecord LoadRecord(const QString& file, int index)
{
    if (index < 0 || index > kMaxPageSymbol)
        return {};
    // The library is opened anew for this one record and closed on return. What the constructor or
    // ReadSymbol throws passes through to the caller of the renderer.
    symbol_object lib(file);
    lib.ReadSymbol(index);
    return lib.Symbol;
}

void Segment(plat::Canvas& c, plat::COLORREF color, int x1, int y1, int x2, int y2)
{
    // Both ends can round to the same pixel when the box is small. Setting that pixel keeps the
    // detail visible without relying on how a line of no length is drawn.
    if (x1 == x2 && y1 == y2) {
        c.setPixel(x1, y1, color);
    } else {
        c.moveTo(x1, y1);
        c.lineTo(x2, y2);
    }
}

} // namespace

// m_file only gets its name here and is opened as the last step. Growing puts a new file in the
// place of the old one, so a handle opened earlier would go on reading the old content.
symbol_object::symbol_object(const QString& fileName) : m_fileName(fileName), m_file(fileName)
{
    const auto fail = [&fileName](const QString& why) {
        return std::runtime_error(
            QStringLiteral("Error 1035, Loading Symbol File \"%1\"%2").arg(fileName, why).toStdString());
    };
    if (fileName.isEmpty() || !QFile::exists(fileName))
        throw fail({});
    // Only a regular file of whole library records is a library; any other
    // file (a picture chosen under "All Files", a text) is never grown or
    // written.
    QString why;
    // The result is the number of records, or negative with the reason in why when the file is no
    // library. It has to be known before the branches below, which choose by it whether to grow
    // the file.
    const qint64 old = CheckRecordLibrary(fileName, kSymbolLibraryFormat, &why);
    if (old < 0)
        throw fail(QStringLiteral(": ") + why);
    // The grown library is written beside the old one and takes its place
    // whole, so a failure midway leaves the old library as it was. One that
    // cannot grow is read as it is: the records it lacks are empty.
    if (old < kMaxPageSymbol + 1 && !plat::CheckWritableTarget(fileName)) {
        m_short = true;
    } else if (old < kMaxPageSymbol && !GrowRecordLibraryOrWarn(fileName, kSymbolLibraryFormat, old, kMaxPageSymbol + 1)) {
        m_short = true;
    } else if (old < kMaxPageSymbol) {
        ShowInfo(QStringLiteral("Your symbol library size has been automatically expanded from %1 maximum records "
                                "to the new maximum of %2 records.  File Name = %3")
                     .arg(old)
                     .arg(kMaxPageSymbol)
                     .arg(fileName));
    }
    // The page program only reads the library.
    if (!plat::OpenRegularFile(m_file, &why))
        throw fail(QStringLiteral(": ") + why);
}

// The result is left in Symbol. An index outside 0 to 1000 returns early and leaves the record
// read before in place, so a caller that must not see stale data checks the index first, as
// LoadRecord does.
void symbol_object::ReadSymbol(int index)
{
    if (index < 0 || index > kMaxPageSymbol)
        return;
    // A record past the end is an empty symbol when the library could not be grown, and an error
    // otherwise.
    if (index >= RecordCount()) {
        if (m_short) {
            Symbol = TSymbolRecord{};
            return;
        }
        throw std::runtime_error(QStringLiteral("Error 1037, Loading Symbol = %1").arg(index).toStdString());
    }
    // Records have a fixed size and no index table, so the position is a plain product. The cast
    // comes before the multiplication to have it done in 64 bits.
    m_file.seek(qint64(index) * kSymbolRecordSize);
    const QByteArray bytes = m_file.read(kSymbolRecordSize);
    if (bytes.size() != kSymbolRecordSize)
        throw std::runtime_error(QStringLiteral("Error 1037, Loading Symbol = %1").arg(index).toStdString());
    Symbol = TSymbolRecord::fromBytes(bytes, m_fileName);
}

void DrawLibrarySymbol(const QString& file, int index, plat::COLORREF color, int grid, int left, int top, int right,
                       int bottom, plat::Canvas& canvas, bool fill)
{
    // A grid of 0 would divide by zero in the scaling below.
    if (index < 0 || index > kMaxPageSymbol || grid == 0)
        return;
    const TSymbolRecord rec = LoadRecord(file, index);
    if (rec.segmentCount() == 0)
        return;
    if (fill)
        canvas.fillRect(plat::Rect{left, top, right, bottom}, plat::Brush::solid(plat::clWindow));
    canvas.setPen(plat::Pen{plat::psSolid, 0, color});
    // The sides are computed in 64 bits because the difference of two extreme int coordinates can
    // overflow an int.
    const long long w = (long long)right - left, h = (long long)bottom - top;
    const int cx = int(left + w / 2), cy = int(top + h / 2);
    const double s = double(std::min(w, h));
    for (int i = 0; i < rec.segmentCount(); ++i) {
        const TSymbolSegment& g = rec.segments[std::size_t(i)];
        // Symbol y grows upwards and device y downwards, hence the addition for x and the
        // subtraction for y. With a grid of 20 and a box of 200 by 100, s is 100, so x = 10 lands
        // 50 pixels right of the centre and y = 10 lands 50 above it, on the top edge.
        Segment(canvas, color, R(double(g.x1) / grid * s) + cx, cy - R(double(g.y1) / grid * s),
                R(double(g.x2) / grid * s) + cx, cy - R(double(g.y2) / grid * s));
    }
}

void DrawSymbolStretched(const QString& file, int index, plat::COLORREF color, bool fill, plat::Canvas& canvas,
                         int left, int top, int right, int bottom, bool equalScales)
{
    if (index < 0 || index > kMaxPageSymbol)
        return;
    const TSymbolRecord rec = LoadRecord(file, index);
    const int n = rec.segmentCount();
    if (n == 0)
        return;
    if (fill)
        canvas.fillRect(plat::Rect{left, top, right, bottom}, plat::Brush::solid(plat::clWindow));
    // Each limit starts at the opposite end of the signed 8-bit range, so the first segment
    // replaces them all and no special first case is needed.
    int minX = 127, maxX = -128, minY = 127, maxY = -128;
    for (int i = 0; i < n; ++i) {
        const TSymbolSegment& g = rec.segments[std::size_t(i)];
        minX = std::min({minX, int(g.x1), int(g.x2)});
        maxX = std::max({maxX, int(g.x1), int(g.x2)});
        minY = std::min({minY, int(g.y1), int(g.y2)});
        maxY = std::max({maxY, int(g.y1), int(g.y2)});
    }
    // Without extent in one direction the scales below would divide by zero. Such a symbol, for
    // instance a single horizontal line, gets no segments here, though the box may already have
    // been filled.
    if (maxX == minX || maxY == minY)
        return;
    const double mx = (minX + maxX) / 2.0, my = (minY + maxY) / 2.0;
    double sx = (double(right) - left) / (maxX - minX);
    // Top minus bottom makes sy negative for an upright box, which turns the upward symbol axis
    // into the downward device axis.
    double sy = (double(top) - bottom) / (maxY - minY);
    // The smaller magnitude is used for both directions so that the symbol fits, and copysign
    // keeps the flip of y. For a box of 100 by 100 and an extent of 20 by 10, sx = 5 and sy = -10
    // become 5 and -5, and the symbol covers 100 by 50.
    if (equalScales) {
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    const int cx = int((static_cast<long long>(left) + right) / 2), cy = int((static_cast<long long>(top) + bottom) / 2);
    canvas.setPen(plat::Pen{plat::psSolid, 0, color});
    for (int i = 0; i < n; ++i) {
        const TSymbolSegment& g = rec.segments[std::size_t(i)];
        Segment(canvas, color, R((g.x1 - mx) * sx) + cx, R((g.y1 - my) * sy) + cy, R((g.x2 - mx) * sx) + cx,
                R((g.y2 - my) * sy) + cy);
    }
}

// The position in the list is the SymStyle number: "Circle" at 3 and "Filled Circle" at 6 match
// the cases in Draw. Reordering the names would label the shapes wrongly.
QStringList SymbolStyleNames()
{
    return {QStringLiteral("Kelvane "),       QStringLiteral("Cross"),         QStringLiteral("Diagonal"),
            QStringLiteral("Circle"),         QStringLiteral("Square"),        QStringLiteral("Triangle"),
            QStringLiteral("Filled Circle"),  QStringLiteral("Filled Square "), QStringLiteral("Filled Triangle")};
}

// ---------------------------------------------------------------------------

TQWSymbol::TQWSymbol(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    // The defaults are the ones EditOptions writes, so a new symbol starts with the look of the
    // one last edited.
    const TDrawDefaults& d = DrawDefaults();
    Pen = TQWPen{d.SymbolPenStyle, 0, d.SymbolPenColor};
    BrushStyle = d.SymbolBrushStyle;
    BrushColor = d.SymbolBrushColor;
    SymStyle = d.SymbolType;
    SymIndex = d.SymbolIndex;
    Color = d.SymbolColor;
    FillColor = d.SymbolFillColor;
    HMargin = d.SymbolSideMargin;
    VMargin = d.SymbolTopMargin;
    EqualScale = d.SymbolEqualScale;
    FillType = 0;
}

void TQWSymbol::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    // Selected is switched off while the base class draws, so that nothing belonging to a
    // selection is drawn under the symbol. The handles follow at the end of this method, on top of
    // it.
    const bool selected = Selected;
    Selected = false;
    TQWRectangle::Draw(draw);
    Selected = selected;
    plat::Canvas& c = *draw.Canvas;
    TRect r;
    NormalizeRect(ClampDeviceRect(draw.RectToDevice(Bounds)), r);
    const int hm = ClampDevice(draw.WidthToDevice(HMargin)), vm = ClampDevice(draw.HeightToDevice(VMargin));
    r.left += hm;
    r.right -= hm;
    r.top += vm;
    r.bottom -= vm;
    c.setPen(plat::Pen{plat::psSolid, 0, Color});
    // Styles 6 to 8 are the filled forms of 3 to 5. The brush is their only difference, which is
    // why they share cases below.
    c.setBrush(SymStyle >= 6 && SymStyle <= 8 ? plat::Brush::solid(FillColor) : plat::Brush::clear());
    // Shapes are drawn in a centred square. With w = 200 and h = 100, left moves by 50 and right
    // is set to left + 100. Style 0 keeps the whole box, because DrawSymbolStretched does its own
    // fitting by EqualScale.
    if (SymStyle >= 1 && SymStyle <= 8) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w > h) {
            r.left += (w - h) / 2;
            r.right = r.left + h;
        } else if (h > w) {
            r.top += (h - w) / 2;
            r.bottom = r.top + w;
        }
    }
    const int mx = int((static_cast<long long>(r.left) + r.right) / 2);
    const int my = int((static_cast<long long>(r.top) + r.bottom) / 2);
    switch (SymStyle) {
    case 0:
        // The library name comes from the defaults and not from this object, so the same SymIndex
        // shows another symbol once the defaults name another library. A library that cannot be
        // read throws, and catching it here lets the rest of the object, handles included, still
        // be drawn.
        try {
            DrawSymbolStretched(DrawDefaults().SymbolFile, SymIndex, Color, false, c, r.left, r.top, r.right, r.bottom,
                                EqualScale);
        } catch (const std::exception& e) {
            ReportDrawFailure(QString::fromStdString(e.what()));
        }
        break;
    case 1:
        c.moveTo(r.left, my);
        c.lineTo(r.right, my);
        c.moveTo(mx, r.top);
        c.lineTo(mx, r.bottom);
        break;
    case 2:
        c.moveTo(r.left, r.top);
        c.lineTo(r.right, r.bottom);
        c.moveTo(r.right, r.top);
        c.lineTo(r.left, r.bottom);
        break;
    case 3:
    case 6: c.ellipse(r.left, r.top, r.right, r.bottom); break;
    case 4:
    case 7: c.rectangle(r); break;
    case 5:
    case 8: c.polygon({{mx, r.top}, {r.left, r.bottom}, {r.right, r.bottom}}); break;
    default: break;
    }
    // The fill brush of styles 6 to 8 must not stay on the canvas for what is drawn next.
    c.setBrush(plat::Brush::clear());
    DrawHandlesIfSelected(draw);
}

void TQWSymbol::WriteData(TQWWriter& w)
{
    WriteKeptOrFresh(*this, w, m_kept, [this](TQWWriter& x) { writeFresh(x); });
}

// Writes from the current fields, the base class's data first. The keys named here have their
// branches in ReadKey, so a new field needs a change in both methods.
void TQWSymbol::writeFresh(TQWWriter& w)
{
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("SYMSTYLE"));
    w.WriteInteger(SymStyle);
    w.WriteString(QStringLiteral("SYMINDEX"));
    w.WriteInteger(SymIndex);
    if (!Bitmap.isEmpty()) {
        w.WriteString(QStringLiteral("BITMAP"));
        w.WriteRaw(Bitmap);
    }
    WriteColorValue(w, Color);
    w.WriteString(QStringLiteral("FILLCOLOR"));
    w.WriteInteger(std::int32_t(FillColor));
    w.WriteString(QStringLiteral("ANGLE"));
    w.WriteInteger(Angle);
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteInteger(HMargin);
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteInteger(VMargin);
}

bool TQWSymbol::ReadKey(TQWReader& r, const QString& key)
{
    // The integer is cut to 8 bits, so 257 is read as 1. Values from 9 to 255 are kept, and Draw
    // gives them no shape.
    if (key == QLatin1String("SYMSTYLE"))
        SymStyle = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("SYMINDEX"))
        SymIndex = r.ReadInteger();
    else if (key == QLatin1String("COLOR"))
        Color = r.ReadColor();
    else if (key == QLatin1String("FILLCOLOR"))
        FillColor = r.ReadColor();
    else if (key == QLatin1String("ANGLE"))
        Angle = r.ReadInteger();
    else if (key == QLatin1String("HMARGIN"))
        HMargin = r.ReadInteger();
    else if (key == QLatin1String("VMARGIN"))
        VMargin = r.ReadInteger();
    else if (key == QLatin1String("BITMAP"))
        Bitmap = ReadBitmapBytes(r);
    else
        return TQWRectangle::ReadKey(r, key);
    return true;
}

bool TQWSymbol::ReadData(TQWReader& r)
{
    // m_kept is filled on this side and used again in WriteData; both get writeFresh as the way to
    // produce the symbol's data from its fields.
    return ReadKeyedListKept(
        *this, r, [&](const QString& key) { return ReadKey(r, key); }, [&] { UpdateGeometry(); }, m_kept,
        [this](TQWWriter& x) { writeFresh(x); });
}

bool TQWSymbol::EditOptions(const TPoint& screenPoint)
{
    // The defaults change only after the base class reports an accepted edit; otherwise they stay
    // as they were.
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.SymbolPenStyle = std::uint8_t(Pen.style);
    d.SymbolPenColor = Pen.color;
    d.SymbolBrushStyle = BrushStyle;
    d.SymbolBrushColor = BrushColor;
    d.SymbolType = SymStyle;
    d.SymbolIndex = SymIndex;
    d.SymbolColor = Color;
    d.SymbolFillColor = FillColor;
    d.SymbolSideMargin = HMargin;
    d.SymbolTopMargin = VMargin;
    d.SymbolEqualScale = EqualScale;
    return true;
}

} // namespace qw
