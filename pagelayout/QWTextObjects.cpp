/*
 * Draws, hit-tests, reads and writes the page objects that carry text. Drawing also settles
 * geometry: the block takes its height from the measured text, and the single text rebuilds its
 * turned box around Origin and stores the corners in its handles, which hit testing, dragging and
 * Bounds then use. Reading runs through ReadKeyedListKept, which hands keys to the ReadKey
 * overrides and stores both the bytes read and a fresh writing of the object. Saving writes the
 * object afresh and compares: when nothing differs the bytes read go out again, otherwise the
 * fresh ones.
 */
#include "pagelayout/QWTextObjects.h"

#include "pagelayout/QWDefaults.h"
#include "foundation/Messages.h"
#include "foundation/OneLineText.h"
#include "platform/Numeric.h"
#include "platform/FileRead.h"
#include "platform/Region.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

bool IsStringTag(TValueTag t) { return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String; }
} // namespace

// The wide parameter lets a value past the int range be clamped before it is narrowed: 3000000000
// becomes 268435456.
int ClampDevice(long long v) { return int(std::clamp<long long>(v, -kDeviceLimit, kDeviceLimit)); }

TRect ClampDeviceRect(const TRect& r)
{
    return TRect{ClampDevice(r.left), ClampDevice(r.top), ClampDevice(r.right), ClampDevice(r.bottom)};
}

// A 12 point font at scale 1 and 96 pixels per inch gives 12 * 96 / 72 = 16 pixels, stored as
// height -16; the negative sign marks an em height.
TScaledFont ScaleFont(const TQWFont& font, const TDraw& draw)
{
    TScaledFont s;
    s.Font.face = font.Name;
    ByteToFontStyle(font.Style, s.Font);
    // A million is scaled and divided back so that the factor keeps about six decimals even where
    // ScaleSize gives a whole number.
    const double scale = draw.ScaleSize(1000000) / 1000000.0;
    const int size = std::clamp(font.Size, 1, 1000);
    s.PointSize = size * scale;
    const double px = s.PointSize * draw.YResolution / 72.0;
    // Text shrunk far down still gets a height of one pixel, never zero.
    s.Font.height = -std::max(1, int(std::min(std::lround(px), 1000000L)));
    return s;
}

// readKey must consume the whole value of a key it accepts; a string left unread would be taken
// for the next key.
bool ReadKeyedList(TQWReader& r, int typeId, const std::function<bool(const QString&)>& readKey,
                   const std::function<void()>& atEnd)
{
    try {
        while (!r.EndOfList()) {
            if (!IsStringTag(r.NextValue())) {
                r.SkipValue();
                continue;
            }
            const QString key = r.ReadKeyString();
            if (!readKey(key))
                SkipKnownKeyValue(r, key, typeId);
        }
        // atEnd runs before the list end is consumed, so a position taken in it marks the end of
        // the values without the end mark.
        atEnd();
        r.ReadListEnd();
        return true;
    } catch (const EFilerError& e) {
        return DropAfterFailure(e);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Notes the embedded files an object's values hold, with their bytes left
// out of the stream.
class TKeptFileNotes : public TEmbeddedSink {
public:
    // Keep and KeptAt work as a pair: Keep records the file and its present size, KeptAt then adds
    // the place and stores the note.
    bool Keep(const QString& fileName, qint64& size) override
    {
        const QFileInfo info(fileName);
        if (!info.isFile())
            return false;
        m_next = TKeptFile{fileName, info.size(), 0};
        size = m_next.Size;
        return true;
    }
    void KeptAt(qsizetype at) override
    {
        m_next.At = at;
        Files.push_back(m_next);
    }
    std::vector<TKeptFile> Files;

private:
    TKeptFile m_next;
};

// Values with the bytes of their files left out, written with them put back
// at their places: left to the writer's sink when it keeps them, else read
// from the files.
void WriteWithFiles(TQWWriter& w, const QByteArray& values, const std::vector<TKeptFile>& files,
                    const std::vector<TKeptFile>& places)
{
    // files gives names and sizes, places the offsets into values, matched by index, with offsets
    // rising. With 100 bytes of values and a 500 byte file placed at 40, bytes 0 to 39 go out,
    // then the 500, then 40 to 99.
    qsizetype from = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const qsizetype at = places[k].At;
        w.WriteRaw(values.mid(from, at - from));
        from = at;
        const TKeptFile& f = files[k];
        qint64 size = 0;
        if (w.Sink && w.Sink->Keep(f.File, size) && size == f.Size) {
            w.Sink->KeptAt(w.Size());
            continue;
        }
        QByteArray bytes;
        // Bytes of another length than noted stop the writing with an exception rather than go
        // into the stream.
        if (!plat::ReadRegularFile(f.File, bytes, f.Size) || bytes.size() != f.Size)
            throw EFilerError(QStringLiteral("The embedded file \"%1\" cannot be read.").arg(f.File));
        w.WriteRaw(bytes);
    }
    w.WriteRaw(values.mid(from));
}

} // namespace

bool ReadKeyedListKept(TQWGObject& o, TQWReader& r, const std::function<bool(const QString&)>& readKey,
                       const std::function<void()>& atEnd, TKeptBytes& kept, const TValueWriter& writeFresh)
{
    // kept is filled only when the list was read to its end; after a failure it stays empty, and
    // WriteKeptOrFresh then writes afresh.
    const qsizetype start = r.Position();
    qsizetype end = start;
    const bool ok = ReadKeyedList(r, o.TypeId, readKey, [&] {
        atEnd();
        end = r.Position();
    });
    kept = TKeptBytes{};
    if (ok) {
        // The bytes as read, less those of the embedded files in them.
        const std::vector<TEmbeddedRange>& ranges = r.EmbeddedRanges();
        // The binary search needs the reader's ranges in rising order of At; ranges that begin
        // before this object's values are passed by.
        auto first = std::lower_bound(ranges.begin(), ranges.end(), start,
                                      [](const TEmbeddedRange& e, qsizetype at) { return e.At < at; });
        qsizetype from = start;
        for (auto e = first; e != ranges.end() && e->At + e->InStream() <= end; ++e) {
            // With values from 100 to 400 and a file at 150 taking 200 bytes in the stream, Raw
            // gets 100 to 149 and 350 to 399, and the file's place is 50. The name stays empty: on
            // saving, names come from the object's own notes.
            kept.Raw.append(r.Data().constData() + from, e->At - from);
            kept.RawFiles.push_back(TKeptFile{QString(), e->Size, kept.Raw.size()});
            from = e->At + qsizetype(e->InStream());
        }
        kept.Raw.append(r.Data().constData() + from, end - from);
        TKeptFileNotes notes;
        TQWWriter w(kept.Serial);
        // The sink notes the files in place of their bytes. The object is written now, before
        // anything can change it, so Serial shows its state as read.
        w.Sink = &notes;
        writeFresh(w);
        kept.SerialFiles = std::move(notes.Files);
    }
    return ok;
}

// The object is compared through its own writing, so a change counts only if it shows there; a
// value changed and put back still saves the bytes read. An object that was never read has an
// empty Serial and goes out afresh.
void WriteKeptOrFresh(const TQWGObject& o, TQWWriter& w, const TKeptBytes& kept, const TValueWriter& writeFresh)
{
    QByteArray now;
    TQWWriter fresh(now);
    TKeptFileNotes notes;
    fresh.Sink = &notes;
    writeFresh(fresh);
    // Files are compared apart from the bytes, because their content is in neither buffer.
    if (!kept.Serial.isEmpty() && now == kept.Serial && notes.Files == kept.SerialFiles &&
        kept.RawFiles.size() == notes.Files.size()) {
        bool sameSizes = true;
        for (std::size_t k = 0; k < notes.Files.size(); ++k)
            sameSizes = sameSizes && kept.RawFiles[k].Size == notes.Files[k].Size;
        if (sameSizes) {
            // Raw begins behind the type and layer ids, so they are written here first.
            w.WriteInteger(o.TypeId);
            w.WriteInteger(o.LayerId);
            WriteWithFiles(w, kept.Raw, notes.Files, kept.RawFiles);
            return;
        }
    }
    WriteWithFiles(w, now, notes.Files, notes.Files);
}

// ---------------------------------------------------------------------------
// Text block

TQWTextBlock::TQWTextBlock(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    // A new object starts from the shared defaults, which EditOptions sets from the last text
    // object edited.
    const TDrawDefaults& d = DrawDefaults();
    Font = TQWFont{d.FontName, d.FontSize, d.FontStyle, d.FontColor};
    HorzAlign = d.FontHorzAlign;
    VertAlign = d.FontVertAlign;
    FillType = d.FontFillType;
    Pattern = d.FontPattern;
    BrushStyle = d.FontBrushStyle;
    BrushColor = d.FontBrushColor;
    Pen = TQWPen{d.FontPenStyle, d.FontPenWidth, d.FontPenColor};
}

// FillType 0 selects a brush for the caller's outline, 1 paints the pattern at once, and other
// values leave the box unfilled. It has to run before the outline is drawn, since a pattern
// painted later would cover it.
void TQWTextBlock::SelectPatternOrBrush(TDraw& draw, const TRect& box)
{
    plat::Canvas& c = *draw.Canvas;
    if (FillType == 0) {
        SelectFillBrush(c);
        return;
    }
    if (FillType == 1) {
        try {
            const TRect limited = LimitFillBox(box, c.deviceSize());
            if (!limited.isEmpty())
                DrawPatternFileClipped(DrawDefaults().PatternFile, c, MakePatternFillFor(draw), limited.left,
                                       limited.top, limited.right, limited.bottom, false);
        } catch (const std::exception& e) {
            // The failure stops here, so the caller goes on to draw the frame and the text.
            ReportDrawFailure(QString::fromStdString(e.what()));
        }
    }
    // With a clear brush the outline drawn next adds its frame without painting over the pattern.
    c.setBrush(plat::Brush::clear());
}

// Drawing may change the object, as Bounds.bottom follows the measured text; the order is then
// fill, frame, text, handles.
void TQWTextBlock::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    const plat::Font savedFont = c.font();
    const TScaledFont sf = ScaleFont(Font, draw);
    c.setFont(sf.Font);
    c.setTextColor(Font.Color);
    TTextFormat format(c, sf.Font, sf.PointSize, draw.YResolution, draw.InchesX(10), draw.InchesY(10), 0, 0);
    // Lines break against the box's exact width, so that they break at the
    // same words on every device and at every zoom.
    const double scale = draw.ScaleSize(1000000) / 1000000.0;
    // Bounds counts hundredths of an inch: 200 units at scale 1 and 300 pixels per inch give 600
    // pixels, less the two insets given to the formatter.
    format.LayoutWidth = std::fabs(double(Bounds.right) - Bounds.left) / 100.0 * scale * draw.XResolution -
                         (draw.InchesX(10) + draw.InchesY(10)) * draw.YResolution;

    TRect r;
    NormalizeRect(ClampDeviceRect(draw.RectToDevice(Bounds)), r);
    if (HasText()) {
        // The box always has the height its text needs; its width is the
        // user's.
        TRect measured = r;
        format.DrawText(Text, measured, ptMeasureOnly | ptWordBreak);
        const int bottom = draw.ToLogical(measured.bottom);
        // The bottom moves only when the device heights differ too, so rounding in the conversion
        // alone does not alter Bounds and make the object count as changed on saving. The max
        // keeps the bottom from rising above the top.
        if (bottom != Bounds.bottom && measured.bottom != r.bottom) {
            Bounds.bottom = std::max(bottom, Bounds.top);
            UpdateGeometry();
        }
        r.bottom = measured.bottom;
    }

    c.setNotXorMode(false);
    SelectPatternOrBrush(draw, r);
    c.setPen(Pen);
    c.rectangle(r);
    c.setBkColor(plat::clWhite);
    // Transparent, or the white background would blot out the fill behind the letters.
    c.setBkMode(plat::bkTransparent);
    // VertAlign plays no part here, as the box is as high as its text.
    format.DrawText(Text, r, (HorzAlign == 1 ? ptCenter : HorzAlign == 2 ? ptRight : 0) | ptWordBreak);
    c.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    DrawHandlesIfSelected(draw);
    c.setFont(savedFont);
}

void TQWTextBlock::WriteData(TQWWriter& w)
{
    // WriteFresh is virtual, so this serves TQWText too, with its added keys.
    WriteKeptOrFresh(*this, w, m_kept, [this](TQWWriter& x) { WriteFresh(x); });
}

void TQWTextBlock::WriteFresh(TQWWriter& w)
{
    // The base version is named outright; a virtual call to WriteData would come back here without
    // end.
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("TEXT"));
    w.WriteString(Text);
    w.WriteString(QStringLiteral("HALIGN"));
    w.WriteInteger(HorzAlign);
    w.WriteString(QStringLiteral("VALIGN"));
    w.WriteInteger(VertAlign);
    WriteFontValue(w, Font);
}

// A key unknown here goes to the base class, and false from there makes ReadKeyedList skip the
// value.
bool TQWTextBlock::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("TEXT"))
        Text = r.ReadString();
    else if (key == QLatin1String("HALIGN"))
        HorzAlign = r.ReadInteger();
    else if (key == QLatin1String("VALIGN"))
        VertAlign = r.ReadInteger();
    else if (key == QLatin1String("FONT"))
        ReadFontValue(r, Font);
    else
        return TQWRectangle::ReadKey(r, key);
    return true;
}

bool TQWTextBlock::ReadData(TQWReader& r)
{
    // An object without text is dropped.
    return ReadKeyedListKept(
               *this, r, [&](const QString& key) { return ReadKey(r, key); }, [&] { UpdateGeometry(); }, m_kept,
               [this](TQWWriter& x) { WriteFresh(x); }) &&
           HasText();
}

bool TQWTextBlock::EditOptions(const TPoint& screenPoint)
{
    // A false result leaves the shared defaults alone.
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.FontName = Font.Name;
    d.FontSize = Font.Size;
    d.FontStyle = Font.Style;
    d.FontColor = Font.Color;
    d.FontHorzAlign = HorzAlign;
    d.FontVertAlign = VertAlign;
    d.FontFillType = FillType;
    d.FontPattern = Pattern;
    d.FontBrushStyle = BrushStyle;
    d.FontBrushColor = BrushColor;
    d.FontPenColor = Pen.color;
    d.FontPenStyle = std::uint8_t(Pen.style);
    d.FontPenWidth = Pen.width;
    return true;
}

// ---------------------------------------------------------------------------
// Single text

TQWText::TQWText(int layerId, int typeId) : TQWTextBlock(layerId, typeId)
{
    // Five handles replace those of the base class, in a fixed order that the code below relies
    // on: 0 to 3 are the corners of the turned box, 4 the anchor. They stand at -1, -1 until
    // drawing, SetBounds or reading places them.
    Handles.ClearHandles();
    for (int i = 0; i < 4; ++i)
        Handles.AddHandle(this, -1, -1, hkTextBound);
    Handles.AddHandle(this, -1, -1, hkTextOrigin);
    Angle = 0;
}

void TQWText::placeBoundHandles(const TRect& r)
{
    // The corners run round the box in the same order as in Draw, so joining neighbours gives the
    // outline and not a crossed figure.
    const TPoint pts[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i)
        Handles.GetHandle(i).SetPoint(pts[i]);
}

// Bounds becomes the upright box around the four corners; the anchor handle stays out of it.
void TQWText::UpdateGeometry()
{
    ResetBounds();
    for (int i = 0; i < 4 && i < Handles.Count(); ++i) {
        ExtendRange(Handles.GetHandle(i).X, Bounds.left, Bounds.right);
        ExtendRange(Handles.GetHandle(i).Y, Bounds.top, Bounds.bottom);
    }
}

// The rectangle holds until the next drawing, which works the corners out anew from Origin and the
// text.
void TQWText::SetBounds(const TRect& r)
{
    TRect b;
    NormalizeRect(r, b);
    placeBoundHandles(b);
    UpdateGeometry();
}

// The box is worked out upright first and then turned about the anchor, so that fill, frame,
// handles and text share one geometry.
void TQWText::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    const plat::Font savedFont = c.font();
    const TScaledFont sf = ScaleFont(Font, draw);
    c.setFont(sf.Font);
    c.setTextColor(Font.Color);
    // A one-line text draws a TAB or a line break (from a file or another
    // program) as a blank, never as a glyph the font lacks.
    const QString line = OneLineText(Text);

    Handles.GetHandle(4).SetPoint(Origin);
    TPoint p = draw.PointToDevice(Origin);
    // Holding the anchor to 2^28 here, and the extents below, keeps the sums that follow under
    // 2^30, within an int.
    p = TPoint{ClampDevice(p.x), ClampDevice(p.y)};
    Corners[4] = p;
    TTextFormat format(c, sf.Font, sf.PointSize, draw.YResolution);
    double w = 0, h = 0;
    format.TextExtent(line, w, h);
    // Text wider than the device limit is held to it.
    w = std::min(w, double(kDeviceLimit));
    h = std::min(h, double(kDeviceLimit));
    // Built from the anchor before vertical alignment moves p.y, so the box swings about the
    // anchor itself.
    const T2DMath turn(-Angle, p);

    unsigned flags = plat::TA_LEFT;
    int textLeft = p.x;
    if (HorzAlign == 1) {
        flags = plat::TA_CENTER;
        // With p.x 500 and w 101 the half, 50.5, rounds to the even 50: the text starts at 450 and
        // its box ends at 551.
        textLeft = p.x - plat::RoundHalfEven(w / 2);
    } else if (HorzAlign == 2) {
        flags = plat::TA_RIGHT;
        textLeft = p.x - plat::RoundHalfEven(w);
    }
    int x0 = textLeft;
    int right = x0 + plat::Ceil(w);
    const bool bare = Pen.style == plat::psClear && FillType == 0 && BrushStyle == 1;
    if (!bare) {
        // Half an average character is added on each side: 10 characters 120 pixels wide give a
        // pad of 6 and a box of 132. An empty line has no characters to divide by and gets none.
        const int pad = line.isEmpty() ? 0 : int(w / (2.0 * double(line.size())));
        x0 -= pad;
        right = x0 + plat::Ceil(w) + 2 * pad;
    }
    int top = p.y;
    if (VertAlign == 1) {
        // p itself is raised, not just the top, because the text is drawn from the turned p.
        p.y = plat::RoundHalfEven(p.y - h / 2);
        top = p.y;
    } else if (VertAlign == 2) {
        // The baseline lies on the anchor and the box reaches from the top
        // of the line, so the text fills its box as at the other alignments;
        // turned by 91 to 269 degrees it is drawn upright into the same box.
        flags |= plat::TA_BASELINE;
        // An ascent of 16 with p.y 300 puts the top at 284 while p stays on the baseline. Holding
        // the ascent to the text height keeps the anchor from falling below the box.
        top = p.y - std::min(c.textMetrics().ascent, plat::RoundHalfEven(h));
    }
    const int bottom = top + plat::Ceil(h);

    const TPoint turnedP = turn.Rotate(p);
    const TPoint box[4] = {{x0, top}, {right, top}, {right, bottom}, {x0, bottom}};
    for (int i = 0; i < 4; ++i)
        Corners[std::size_t(i)] = turn.Rotate(box[i]);
    // Printing leaves the handles and Bounds as they were, so it does not alter the object;
    // Corners is set in both cases.
    if (!dynamic_cast<TPrinterDraw*>(&draw)) {
        for (int i = 0; i < 4; ++i)
            Handles.GetHandle(i).SetPoint(draw.PointToLogical(Corners[std::size_t(i)]));
        UpdateGeometry();
    }

    const std::vector<TPoint> outline(Corners.begin(), Corners.begin() + 4);
    c.setNotXorMode(false);
    if (FillType == 1) {
        // The pattern is painted over the upright box around the outline, and the clip region cuts
        // it to the outline itself. The state must be restored before the frame is drawn, or the
        // clip would cut off the outer half of the pen.
        c.saveDC();
        const plat::Region clip = plat::Region::fromPolygon(outline);
        c.selectClipRgn(&clip);
        TRect bbox{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
        for (const TPoint& q : outline) {
            ExtendRange(q.x, bbox.left, bbox.right);
            ExtendRange(q.y, bbox.top, bbox.bottom);
        }
        try {
            const TRect limited = LimitFillBox(bbox, c.deviceSize());
            if (!limited.isEmpty())
                DrawPatternFile(DrawDefaults().PatternFile, c, MakePatternFillFor(draw), limited.left, limited.top,
                                limited.right, limited.bottom, false, false);
        } catch (const std::exception& e) {
            // The failure is only reported and the restore below still runs, so frame and text are
            // drawn without the pattern.
            ReportDrawFailure(QString::fromStdString(e.what()));
        }
        c.restoreDC();
        c.setFont(sf.Font);
        c.setTextColor(Font.Color);
        c.setBrush(plat::Brush::clear());
    } else {
        SelectFillBrush(c);
    }
    c.setPen(Pen);
    c.polygon(outline);
    c.setBkColor(plat::clWhite);
    c.setBkMode(plat::bkTransparent);

    const int a = Angle;
    if (a >= 91 && a <= 269) {
        // Drawn turned by 180 so that it reads upright: the text then starts
        // at the turned far corner of its own box and fills the same box as
        // the frame.
        const TPoint far = turn.Rotate(TPoint{textLeft + plat::RoundHalfEven(w), bottom});
        format.TextOutAligned(far.x, far.y, line, plat::TA_LEFT | plat::TA_TOP, a);
    } else {
        // The flags align the text about the turned anchor, so textLeft is not needed here. Angles
        // of 90 and 270 come this way too.
        format.TextOutAligned(turnedP.x, turnedP.y, line, flags, a);
    }
    DrawHandlesIfSelected(draw);
    c.setFont(savedFont);
}

// A line drawn by exclusive or vanishes when drawn again at the same place, so a second call with
// the same dx and dy removes the outline.
void TQWText::DrawDragOutline(TDraw& draw, int dx, int dy)
{
    TPoint pts[4];
    for (int i = 0; i < 4; ++i) {
        const TPoint q = draw.PointToDevice(Handles.GetHandle(i).GetPoint());
        pts[i] = TPoint{q.x + dx, q.y + dy};
    }
    for (int i = 0; i < 4; ++i)
        draw.DrawXorLine(pts[i], pts[(i + 1) % 4]);
}

void TQWText::MoveBy(int dx, int dy)
{
    TQWGObject::MoveBy(dx, dy);
    // The anchor has to move along: the next drawing rebuilds the box from Origin and would
    // otherwise put the text back.
    Origin.x += dx;
    Origin.y += dy;
}

// Bounds gives a quick refusal in page units; the polygon test in device pixels then leaves out
// the corners of Bounds that a turned box does not cover.
bool TQWText::ContainsPoint(int x, int y, TDraw& draw)
{
    const TPoint at = draw.PointToLogical(TPoint{x, y});
    if (at.x < Bounds.left || at.x > Bounds.right || at.y < Bounds.top || at.y > Bounds.bottom)
        return false;
    std::vector<TPoint> pts;
    for (int i = 0; i < 4; ++i)
        pts.push_back(draw.PointToDevice(Handles.GetHandle(i).GetPoint()));
    return plat::Region::fromPolygon(pts).contains(TPoint{x, y});
}

void TQWText::WriteFresh(TQWWriter& w)
{
    TQWTextBlock::WriteFresh(w);
    w.WriteString(QStringLiteral("POINT"));
    WritePointValue(w, Origin);
    w.WriteString(QStringLiteral("ANGLE"));
    w.WriteInteger(Angle);
}

bool TQWText::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("RECTANGLE")) {
        // The bounds as stored; the bound handles take its corners until
        // the first drawing turns them, so the bounds survive a save.
        TRect b;
        ReadRectValue(r, b);
        placeBoundHandles(b);
        Bounds = b;
    } else if (key == QLatin1String("POINT")) {
        ReadPointValue(r, Origin);
        // Without this the anchor handle would stay at its old place until the first drawing.
        Handles.GetHandle(4).SetPoint(Origin);
    } else if (key == QLatin1String("ANGLE")) {
        Angle = r.ReadInteger();
    } else {
        return TQWTextBlock::ReadKey(r, key);
    }
    return true;
}

bool TQWText::ReadData(TQWReader& r)
{
    const TRect none = Bounds;
    bool readRect = false;
    const bool ok = ReadKeyedListKept(
        *this, r,
        [&](const QString& key) {
            if (key == QLatin1String("RECTANGLE"))
                readRect = true;
            return ReadKey(r, key);
        },
        [&] {
            // Without a RECTANGLE the corner handles were not placed by this reading, and
            // UpdateGeometry would take Bounds from them; the earlier bounds are put back instead.
            // This runs before ReadKeyedListKept writes the object afresh, so Serial holds the
            // final Bounds.
            if (readRect)
                UpdateGeometry();
            else
                Bounds = none;
        },
        m_kept, [this](TQWWriter& x) { WriteFresh(x); });
    return ok && HasText();
}

} // namespace qw
