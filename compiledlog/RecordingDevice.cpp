/*
 * Turns each drawing call into an operation name and a list of argument texts, and passes them to
 * record, which counts the call and may keep it. Operations whose record is followed by points,
 * picture bytes or a pattern first read that data from the base class, so that it becomes part of
 * the same entry. Some operations then hand the call on to gd_object, whose own drawing comes back
 * through the virtual methods and is recorded after the parent entry. The small helpers at the top
 * fix the text form of each argument type, so changing one changes the expected text of every test
 * that compares such arguments.
 */
#include "compiledlog/RecordingDevice.h"

#include <QLocale>

namespace {

using R = TRecordingDevice;

// The one-letter helpers keep the argument lists below short enough to check against the parameter
// order. This one takes doubles only by intent: an integer passed here would still convert and
// print, so choose the helper by the parameter's type.
QString n(double v) { return R::num(v); }
// Flags, styles, colours and counts all widen to long long here, so a one-byte value prints as a
// number and a 64-bit byte count is not cut.
QString i(long long v) { return QString::number(v); }
QString s(const QString& t) { return R::str(t); }
QString img(const TSymbolImage& im)
{
    // Only a 16-bit checksum of the pixels is kept, which keeps the entry short. Different
    // checksums prove different images; equal ones do not strictly prove equal images.
    return QStringLiteral("image:") +
           QString::number(qChecksum(QByteArrayView(reinterpret_cast<const char*>(im.data()), qsizetype(im.size()))));
}
QString blob(const QByteArray& b)
{
    // The size stands beside the checksum so that a block of the wrong length shows at once. An
    // empty block gives "bytes:0:0".
    return QStringLiteral("bytes:%1:%2").arg(b.size()).arg(qChecksum(QByteArrayView(b)));
}

} // namespace

TRecordingDevice::TRecordingDevice(std::unique_ptr<TDeviceLibraries> libraries)
    : gd_object(libraries ? std::move(libraries) : NoDeviceLibraries())
{
}

QString TRecordingDevice::num(double v)
{
    // The shortest form still reads back to the same double, so two values give the same text only
    // if they are equal as numbers: 0.1 prints as 0.1 and 2.0 as 2. A fixed precision could hide
    // small differences in coordinates.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString TRecordingDevice::str(const QString& t)
{
    // The quotes make empty text and leading or trailing spaces visible. Quotes inside the text
    // are not escaped, so the result is meant for comparing, not for parsing.
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QStringList TRecordingDevice::callTexts() const
{
    // The result has one string per kept call, in call order; it is empty if keepCalls was off
    // while the calls came in.
    QStringList out;
    out.reserve(qsizetype(calls.size()));
    for (const auto& c : calls)
        out << c.text();
    return out;
}

void TRecordingDevice::record(const char* op, QStringList args)
{
    // Counting comes before the test of keepCalls, so the count also covers calls that are not
    // stored.
    ++callCount;
    // The arguments have already been built when this test is made. Turning keepCalls off saves
    // memory, but the trailing data of a record is still read by the operations.
    if (keepCalls)
        calls.push_back({QString::fromLatin1(op), std::move(args)});
}

// Reads one point run and formats it. Each call takes a run from the base class's input, so it
// must be called exactly once for each run that the operation owns, before anything that follows
// the run is read.
QString TRecordingDevice::pointsArg()
{
    std::vector<TPointD> pts;
    ReadPointRun(pts);
    QStringList parts;
    for (const auto& p : pts)
        parts << n(p.x) + QLatin1Char(' ') + n(p.y);
    // Points (0, 1) and (2.5, 3) give "points:[0 1; 2.5 3]", and an empty run gives "points:[]".
    // FillPolygon and DrawPolyline build the same form themselves, so change all three together.
    return QStringLiteral("points:[") + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
}

void R::DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y, std::int32_t align,
                      std::uint8_t centre, const QString& text)
{
    record("DrawDepthText", {i(vertical), i(transparent), n(x), n(y), i(align), i(centre), s(text)});
}

void R::DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                        std::uint8_t keepInside)
{
    record("DrawClampedText", {i(direction), i(align), n(x), n(y), s(text), i(keepInside)});
}

void R::DrawArc(double cx, double cy, double radius, double a1, double a2)
{
    // The entry is made before the base class draws, so in the list the arc stands ahead of the
    // lines it is made of.
    record("DrawArc", {n(cx), n(cy), n(radius), n(a1), n(a2)});
    // The class-qualified call skips virtual dispatch; a plain DrawArc here would call this method
    // again without end.
    if (forwardToBase)
        gd_object::DrawArc(cx, cy, radius, a1, a2);
}

void R::DrawPictureFile(const QString& f, std::uint8_t frame, double x1, double y1, double x2, double y2,
                        std::uint8_t stretch)
{
    record("DrawPictureFile", {s(f), i(frame), n(x1), n(y1), n(x2), n(y2), i(stretch)});
}

void R::DrawRasterStrip(const QString& f, std::uint8_t frame, double x1, double y1, double x2, double y2,
                        std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow, std::int32_t rowLimit)
{
    record("DrawRasterStrip",
           {s(f), i(frame), n(x1), n(y1), n(x2), n(y2), i(stretch), i(keepWidth), i(firstRow), i(rowLimit)});
}

void R::DrawRasterImage(const QString& f, std::uint8_t frame, double x1, double y1, double x2, double y2,
                        std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded, std::uint8_t keepWidth)
{
    QStringList args{s(f), i(frame), n(x1), n(y1), n(x2), n(y2), i(byteCount), i(stretch), i(embedded), i(keepWidth)};
    // The picture bytes follow the record's payload directly, so they are read only when the flag
    // says they are there. An embedded image has eleven arguments, any other has ten.
    if (embedded)
        args << blob(ReadEmbeddedPicture(byteCount));
    record("DrawRasterImage", std::move(args));
}

void R::DrawColumnLine(double x) { record("DrawColumnLine", {n(x)}); }

void R::DrawCircle(double cx, double cy, double radius)
{
    record("DrawCircle", {n(cx), n(cy), n(radius)});
    if (forwardToBase)
        gd_object::DrawCircle(cx, cy, radius);
}

// The colour is printed as one decimal integer, so 0xFF0000 appears as 16711680.
void R::SetDrawColor(plat::COLORREF c) { record("SetDrawColor", {i(c)}); }

void R::FillBetweenCurves(const TCurveFill& f)
{
    // Twelve style values come first, in the order first line, first area, second line, second
    // area, overlap; the two point runs follow as arguments 13 and 14.
    QStringList args{i(f.line1Color), i(f.line1Style), i(f.line1Width), i(f.area1Color), i(f.area1Kind),
                     i(f.line2Color), i(f.line2Style), i(f.line2Width), i(f.area2Color), i(f.area2Kind),
                     i(f.overlapColor), i(f.overlapKind)};
    // The first curve's run comes first in the input, so the two calls must stay in this order and
    // both must be made even if a curve is empty.
    args << pointsArg();
    args << pointsArg();
    record("FillBetweenCurves", std::move(args));
}

void R::DrawWrappedText(std::uint8_t a, std::uint8_t b, double x1, double y1, double x2, double y2,
                        const QString& text)
{
    record("DrawWrappedText", {i(a), i(b), n(x1), n(y1), n(x2), n(y2), s(text)});
}

void R::DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                    std::int32_t flags, double margin, double inset)
{
    record("DrawTextBox", {s(text), i(pointSize), n(x1), n(y1), n(x2), n(y2), i(flags), n(margin), n(inset)});
}

void R::DrawLabel(std::int32_t angle, std::uint8_t just, double x, double y, double z, double size,
                  const QString& text, bool draw)
{
    // The call is recorded whether or not draw is set; the last argument, 1 or 0, tells the two
    // cases apart.
    record("DrawLabel", {i(angle), i(just), n(x), n(y), n(z), n(size), s(text), i(draw ? 1 : 0)});
}

void R::SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour)
{
    record("SetTextFont", {s(face), i(pointSize), i(style), i(colour)});
}

void R::DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2)
{
    record("DrawSectionLine", {i(section), n(x1), n(y1), n(x2), n(y2)});
}

void R::DrawSectionTextBox(std::uint8_t section, std::int32_t flags, double x1, double y1, double x2, double y2,
                           std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fill, std::int32_t textLength,
                           const QString& text, std::int32_t pointSize, double lm, double tm, double rm, double bm)
{
    // The length passed in is recorded as well as the text, so a test can see when the two do not
    // agree.
    record("DrawSectionTextBox", {i(section), i(flags), n(x1), n(y1), n(x2), n(y2), i(frame), i(opaque), i(fill),
                                  i(textLength), s(text), i(pointSize), n(lm), n(tm), n(rm), n(bm)});
}

void R::DrawSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                        std::uint8_t section)
{
    record("DrawSectionText", {i(ignored), i(angle), n(x), n(y), s(text), i(section)});
}

void R::DrawSectionStaticText(std::int32_t align, std::int32_t ignored, double x, double y, std::int32_t angle,
                              std::uint8_t opaque, plat::COLORREF bg, const QString& text, std::uint8_t section)
{
    record("DrawSectionStaticText", {i(align), i(ignored), n(x), n(y), i(angle), i(opaque), i(bg), s(text), i(section)});
}

void R::DrawSectionPicture(std::int32_t count, const QByteArray& bytes, double x1, double y1, double x2, double y2,
                           std::uint8_t kind, std::uint8_t section)
{
    // The count argument and the size inside the blob text come from different sources: a count of
    // 10 with 8 bytes would show as 10 beside "bytes:8:" and the checksum.
    record("DrawSectionPicture", {i(count), blob(bytes), n(x1), n(y1), n(x2), n(y2), i(kind), i(section)});
}

void R::DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2, double y2)
{
    record("DrawSectionBitmap", {i(section), blob(bmp), n(x1), n(y1), n(x2), n(y2)});
}

void R::DrawSectionRasterSymbol(const TSymbolImage& im, plat::COLORREF colour, double x1, double y1, double x2,
                                double y2, plat::COLORREF bg, std::uint8_t section)
{
    record("DrawSectionRasterSymbol", {img(im), i(colour), n(x1), n(y1), n(x2), n(y2), i(bg), i(section)});
}

void R::DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size)
{
    record("DrawMarker", {i(kind), i(colour), n(x), n(y), n(size)});
}

void R::DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double d, double az)
{
    record("DrawTadpole", {i(colour), i(style), n(x), n(y), n(d), n(az)});
}

void R::DrawSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                          plat::COLORREF colour)
{
    record("DrawSectionMarker", {i(section), i(kind), n(x), n(y), n(size), i(colour)});
}

void R::DrawLine(double x1, double y1, double x2, double y2) { record("DrawLine", {n(x1), n(y1), n(x2), n(y2)}); }

void R::DrawArrow(double x1, double y1, double x2, double y2, double head)
{
    record("DrawArrow", {n(x1), n(y1), n(x2), n(y2), n(head)});
}

void R::FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                    double ux, double uy)
{
    record("FillPattern", {i(pattern), i(outline), n(x1), n(y1), n(x2), n(y2), n(ux), n(uy)});
    // Only this plain pattern fill is passed to the base class; the coloured and section fills
    // below are recorded and go no further.
    if (forwardToBase)
        gd_object::FillPattern(pattern, outline, x1, y1, x2, y2, ux, uy);
}

void R::FillPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2, double y2,
                           double sx, double sy, plat::COLORREF bg, plat::COLORREF fg, std::uint8_t inset,
                           std::uint8_t embedded)
{
    QStringList args{i(pattern), i(penWidth), n(x1), n(y1), n(x2), n(y2), n(sx), n(sy), i(bg), i(fg), i(inset),
                     i(embedded)};
    // The embedded pattern is a record of its own after this one. Reading it here takes it from
    // the input and adds its bytes as a thirteenth argument.
    if (embedded) {
        TPatternBytes rec;
        ReadEmbeddedPattern(rec);
        args << blob(QByteArray(reinterpret_cast<const char*>(rec.data()), qsizetype(rec.size())));
    }
    record("FillPatternColored", std::move(args));
}

void R::FillColorRamp(std::int32_t v1, std::int32_t v2, double top, double left, double bottom, double right,
                      double endX, std::uint8_t reversed)
{
    // The corners are in the order top, left, bottom, right, which differs from
    // FillSectionColorRamp with left, top, right, bottom. Compare the two entries with care.
    record("FillColorRamp", {i(v1), i(v2), n(top), n(left), n(bottom), n(right), n(endX), i(reversed)});
}

void R::FillSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                           double sx, double sy, std::uint8_t section)
{
    record("FillSectionPattern", {i(pattern), i(outline), n(x1), n(y1), n(x2), n(y2), n(sx), n(sy), i(section)});
}

void R::FillSectionColorRamp(std::uint8_t section, std::int32_t v1, std::int32_t v2, std::uint8_t reversed,
                             double left, double top, double right, double bottom)
{
    record("FillSectionColorRamp", {i(section), i(v1), i(v2), i(reversed), n(left), n(top), n(right), n(bottom)});
}

void R::FillSectionHatch(std::uint8_t section, std::uint8_t brush, plat::COLORREF colour, std::uint8_t ignored,
                         double x1, double y1, double x2, double y2)
{
    record("FillSectionHatch", {i(section), i(brush), i(colour), i(ignored), n(x1), n(y1), n(x2), n(y2)});
}

void R::FillSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                  double y2, double sx, double sy, plat::COLORREF bg, plat::COLORREF fg,
                                  std::uint8_t inset, std::uint8_t section, std::uint8_t embedded)
{
    QStringList args{i(pattern), i(penWidth), n(x1), n(y1), n(x2), n(y2), n(sx), n(sy), i(bg), i(fg), i(inset),
                     i(section), i(embedded)};
    // Works as in FillPatternColored, but the section comes before the flag, so the pattern bytes
    // become the fourteenth argument.
    if (embedded) {
        TPatternBytes rec;
        ReadEmbeddedPattern(rec);
        args << blob(QByteArray(reinterpret_cast<const char*>(rec.data()), qsizetype(rec.size())));
    }
    record("FillSectionPatternColored", std::move(args));
}

void R::FillSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2, double y2)
{
    record("FillSectionRect", {i(colour), i(section), n(x1), n(y1), n(x2), n(y2)});
}

void R::FillPolygon(std::int32_t pattern, std::uint8_t outline, double ux, double uy)
{
    std::vector<TPointD> pts;
    // The points are read into a local list instead of through pointsArg, because they are needed
    // twice: for the text and for drawing. The run can be taken from the input only once.
    ReadPointRun(pts);
    QStringList parts;
    for (const auto& p : pts)
        parts << n(p.x) + QLatin1Char(' ') + n(p.y);
    record("FillPolygon", {i(pattern), i(outline), n(ux), n(uy),
                           QStringLiteral("points:[") + parts.join(QStringLiteral("; ")) + QLatin1Char(']')});
    // The base class gets the points already read, through its helper, and not through its
    // FillPolygon, as the run has been used up by now.
    if (forwardToBase)
        fillPolygonPoints(pts, pattern, outline, ux, uy);
}

void R::FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21)
{
    QStringList args{i(colour), i(b20), n(d4), n(d12), i(i21)};
    // The run is read even though nothing is drawn from it, so that its Point records are taken
    // together with their polygon.
    args << pointsArg();
    record("FillPolygonColor", std::move(args));
}

void R::FillPolygonColorRamp(std::int32_t v1, std::int32_t v2, double left, double right, std::uint8_t reversed)
{
    QStringList args{i(v1), i(v2), n(left), n(right), i(reversed)};
    args << pointsArg();
    record("FillPolygonColorRamp", std::move(args));
}

void R::DrawPolyline()
{
    std::vector<TPointD> pts;
    ReadPointRun(pts);
    QStringList parts;
    for (const auto& p : pts)
        parts << n(p.x) + QLatin1Char(' ') + n(p.y);
    record("DrawPolyline", {QStringLiteral("points:[") + parts.join(QStringLiteral("; ")) + QLatin1Char(']')});
    // As in FillPolygon, the base class is given the list read above. With forwarding off, the
    // polyline is one entry and no lines follow it.
    if (forwardToBase)
        drawPolylinePoints(pts);
}

void R::DrawLineRun(std::int32_t width, plat::COLORREF colour, std::uint8_t style)
{
    // Unlike the polygon and polyline operations this one reads no run, so the entry holds only
    // the width, colour and style.
    record("DrawLineRun", {i(width), i(colour), i(style)});
}

void R::FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2)
{
    record("FillSolidRect", {i(colour), n(x1), n(y1), n(x2), n(y2)});
}

void R::DrawRectOutline(double x1, double y1, double x2, double y2)
{
    record("DrawRectOutline", {n(x1), n(y1), n(x2), n(y2)});
}

void R::SetPenStyle(std::uint8_t style) { record("SetPenStyle", {i(style)}); }

void R::DrawVectorSymbol(std::uint16_t symbol, double x, double y, double ig16, double w, double h, double ig42)
{
    // The two ignored values are recorded too, so a change in them still shows in a comparison.
    record("DrawVectorSymbol", {i(symbol), n(x), n(y), n(ig16), n(w), n(h), n(ig42)});
    if (forwardToBase)
        gd_object::DrawVectorSymbol(symbol, x, y, ig16, w, h, ig42);
}

void R::DrawRasterSymbol(const TSymbolImage& im, plat::COLORREF colour, double x, double top, double bottom,
                         double size, plat::COLORREF bg, std::uint8_t frame)
{
    record("DrawRasterSymbol", {img(im), i(colour), n(x), n(top), n(bottom), n(size), i(bg), i(frame)});
}

void R::DrawSymbolInInterval(std::uint16_t symbol, double x, double top, double ig16, double bottom, double width)
{
    record("DrawSymbolInInterval", {i(symbol), n(x), n(top), n(ig16), n(bottom), n(width)});
}

void R::DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ig16, double w,
                          double h, double ig42)
{
    record("DrawSectionSymbol", {i(symbol), i(section), n(x), n(y), n(ig16), n(w), n(h), n(ig42)});
}

void R::FillHatch(std::uint8_t brush, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                  std::uint8_t ignored)
{
    record("FillHatch", {i(brush), i(colour), n(x1), n(y1), n(x2), n(y2), i(ignored)});
}

QChar R::DrawSymbolString(std::int32_t angle, const QString& text, double x, double y, double ig16, double w,
                          double h, bool draw)
{
    // Recorded even when draw is false, with the flag as the last argument, before the base class
    // can add its strokes.
    record("DrawSymbolString", {i(angle), s(text), n(x), n(y), n(ig16), n(w), n(h), i(draw ? 1 : 0)});
    if (forwardToBase)
        return gd_object::DrawSymbolString(angle, text, x, y, ig16, w, h, draw);
    // Without forwarding, the result is the last of the first 60 characters: "ABC" gives C, and a
    // text of 70 characters gives the one at index 59. Empty text gives a null QChar, as back()
    // must not be called on an empty string.
    return text.isEmpty() ? QChar() : text.left(60).back();
}

// Recorded like any other operation, so its place in the sequence can be checked although its name
// says it does nothing.
void R::LegacyNoOp(const QString& text, double d0, double d8) { record("LegacyNoOp", {s(text), n(d0), n(d8)}); }

void R::DrawIntervalText(std::uint8_t leader, std::uint8_t direction, double x1, double y1, double x2, double y2,
                         std::uint8_t opaque, plat::COLORREF bg, const QString& text)
{
    record("DrawIntervalText", {i(leader), i(direction), n(x1), n(y1), n(x2), n(y2), i(opaque), i(bg), s(text)});
}

void R::SetPenWidth(std::int32_t width) { record("SetPenWidth", {i(width)}); }
