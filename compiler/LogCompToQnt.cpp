/*
 * Turns the drawing calls of a log compile into records of the compiled log held by Output.
 * TQNCompLog's Compile drives the work, and CompileLog then completes the header from the settings
 * and the design. Most drawing methods convert their arguments and write a record at once, so the
 * order of calls is the order of records. Pen records act on what follows them, and several
 * methods set the pen themselves before drawing. Polygons, polylines, line runs and curve fills
 * are opened by a Begin method, fed by AddPoint and closed by EndRun, with RunOpen marking the
 * open state.
 */
#include "compiler/LogCompToQnt.h"

#include "compiler/CompileSettings.h"
#include "compiledlog/GdObject.h"
#include "design/ItemDrawing.h"
#include "design/TldBase.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"

#include <cmath>

namespace {

// Cuts by QString characters, not bytes: a text of 300 keeps its first 255. Wrapped texts, text
// boxes and section notes do not pass through here and are written whole.
QString cut255(const QString& s) { return s.left(255); }

// The 64 x 64 one-bit picture of a raster symbol, 8 bytes a row, set bits
// for black pixels.
bool symbolImage(const QImage& bitmap, TSymbolImage& out)
{
    // A missing picture leaves out untouched, so callers must test the result before writing the
    // image.
    if (bitmap.isNull())
        return false;
    out.fill(0);
    // One known pixel format, whatever the picture was stored in; the mask below then drops the
    // unused top byte.
    const QImage img = bitmap.convertToFormat(QImage::Format_RGB32);
    // Larger pictures are cropped to their top left 64 x 64 and smaller ones leave the remaining
    // bits clear; nothing is scaled. Only pure black sets a bit, the leftmost pixel of eight being
    // the highest: x 10, y 2 goes to byte 17 with mask 0x20.
    for (int y = 0; y < 64 && y < img.height(); ++y)
        for (int x = 0; x < 64 && x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0)
                out[std::size_t(y * 8 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    return true;
}

// Meant for x positions, which are never negative on the page, unlike depths. Huge markers for a
// missing value, such as 2e27, fail the upper bound, and a NaN fails both comparisons.
bool inDrawingRange(double x) { return x >= 0 && x < 1e27; }

} // namespace

TQNLogCompToQNT::TQNLogCompToQNT(TBinaryData* data, const QString& outputName, plat::Canvas* workCanvas,
                                 gd_object* output)
    : TQNCompLog(data, outputName, workCanvas, output)
{
}

bool TQNLogCompToQNT::CompileLog()
{
    // A failed compile leaves the header fields below unset, so the output is usable only when
    // this method returns true.
    if (!Compile())
        return false;
    TQntHeader& h = Output->header;
    const TLogEdRecord& s = gLogSettings;
    // Compile set the bottom and top; text kept below the log's bottom has
    // lowered the bottom since, and that stays.
    h.Continuous = s.Continuous ? 1 : 0;
    // Heights and page size come from the design's header, while margins, report and page choices
    // come from the log settings.
    h.Header1Height = DesignHeader.header1Height;
    h.Header2Height = DesignHeader.header2Height;
    h.ReportHeight = DesignHeader.reportHeight;
    h.Footer1Height = DesignHeader.footer1Height;
    h.Footer2Height = DesignHeader.footer2Height;
    h.HeaderMargin = s.CompileHeaderMargin;
    h.Report = s.Report ? 1 : 0;
    h.HeaderFirst = s.HeaderPage1;
    h.HeaderMiddle = s.HeaderPage2;
    h.HeaderLast = s.HeaderPageLast;
    h.FooterFirst = s.FooterPage1;
    h.FooterMiddle = s.FooterPage2;
    h.FooterLast = s.FooterPageLast;
    h.PageHeight = DesignHeader.pageHeight;
    h.PageWidth = DesignHeader.pageWidth;
    h.UnitsPerInch = 1.0;
    // The scale is that of the running compile, not a field of the log settings used above.
    h.VerticalScale = CurrentCompileSettings().scale;
    h.Elevation = Elevation;
    h.CustomPageLength = 0;
    return true;
}

// Reduces a pattern to one colour on white. A coloured background wins: black on yellow becomes
// yellow on white. On a white background the foreground stays, except that white on white becomes
// black so the pattern can be seen. The foreground has to take the background's colour before the
// last line overwrites it.
void TQNLogCompToQNT::AdjustPatternColors(plat::COLORREF& background, plat::COLORREF& foreground)
{
    if (background != plat::clWhite)
        foreground = background;
    else if (foreground == plat::clWhite)
        foreground = plat::clBlack;
    background = plat::clWhite;
}

void TQNLogCompToQNT::DrawDepthText(std::int32_t rotated, std::uint8_t transparent, double x, double y,
                                    std::int32_t align, std::uint8_t centre, const QString& text)
{
    Output->WriteDepthText(rotated != 0 ? 1 : 0, transparent, x, y, align, centre, cut255(text));
}

void TQNLogCompToQNT::DrawClampedText(std::int32_t orientation, std::int32_t align, double x, double y,
                                      const QString& text, std::uint8_t adjust)
{
    Output->WriteClampedText(std::uint8_t(orientation), align, x, y, cut255(text), adjust);
}

// The two records take the same values in a different order: keepWidth comes last for the image
// but before firstRow for the strip. Both rows and flags are plain integers, so a mix-up would
// compile without complaint.
void TQNLogCompToQNT::DrawRasterImage(const QString& fileName, std::uint8_t frame, float x1, float y1, float x2,
                                      float y2, std::uint8_t stretch, bool whole, std::uint8_t keepWidth,
                                      std::int32_t firstRow, std::int32_t rowLimit)
{
    // A column that links its pictures (whole off) names the file in the
    // log whatever the compile's embedding setting says: the user chose a
    // smaller log and keeps the picture where it is.
    if (whole)
        Output->WriteRasterImage(cut255(fileName), frame, x1, y1, x2, y2, stretch, firstRow, rowLimit, keepWidth);
    else
        Output->WriteRasterStrip(cut255(fileName), frame, x1, y1, x2, y2, stretch, keepWidth, firstRow, rowLimit,
                                 false);
}

// Only x is recorded; the two depths passed in are dropped.
void TQNLogCompToQNT::DrawColumnLine(double x, double, double) { Output->WriteColumnLine(x); }
void TQNLogCompToQNT::SetColor(plat::COLORREF color) { Output->WriteColor(color); }
// Closes the run opened by BeginPolygon, BeginRampPolygon, BeginPolyline, BeginLineRun or
// BeginCurveFill. Without the end record, the points of the next run would follow straight on from
// this one.
void TQNLogCompToQNT::EndRun()
{
    Output->WriteEndOfRun();
    RunOpen = false;
}

void TQNLogCompToQNT::SetFont(const TItemFont& font)
{
    // The size is held to what can be drawn, and only the low four style bits are kept: 0x13 is
    // written as 0x03.
    Output->WriteFont(cut255(font.name), DrawablePoints(font.size), std::uint8_t(font.style & 0x0F), font.color);
}

void TQNLogCompToQNT::DrawLabel(std::int32_t pointSize, std::int32_t angle, float x, float y,
                                std::uint8_t justification, const QString& text)
{
    Output->WriteLabel(pointSize, angle, x, y, 0.0, justification, cut255(text));
}

void TQNLogCompToQNT::DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2)
{
    Output->WriteSectionLine(section, x1, y1, x2, y2);
}

void TQNLogCompToQNT::DrawSectionPattern(const TInchRect& rect, std::int32_t patternIndex, float density,
                                         std::int32_t lineWidth, bool frame, plat::COLORREF background,
                                         plat::COLORREF foreground, std::uint8_t section)
{
    // Section patterns arrive with their bare density, so the setting is applied here: 2.0 with a
    // setting of 1.5 gives 3.0. DrawPattern must not do the same, as its callers for keyword
    // patterns have already multiplied it in.
    density = float(density * float(gLogSettings.CompilePatternDensity));
    // The colours are parameters held by value, so the change stays within this record.
    if (gLogSettings.CompileNoPatternFill)
        AdjustPatternColors(background, foreground);
    Output->WriteSectionPatternColored(patternIndex, lineWidth, rect.left, rect.top, rect.right, rect.bottom, density,
                                       density, background, foreground, frame ? 1 : 0, section);
}

void TQNLogCompToQNT::DrawSectionBitmap(const TInchRect& rect, const QImage& picture, std::uint8_t section)
{
    Output->WriteSectionBitmap(picture, section, rect.left, rect.top, rect.right, rect.bottom);
}

void TQNLogCompToQNT::DrawSectionColorRamp(std::uint8_t section, std::int32_t firstColor, std::int32_t lastColor,
                                           const TInchRect& rect, std::uint8_t increasing)
{
    Output->WriteSectionColorRamp(section, firstColor, lastColor, increasing, rect.left, rect.top, rect.right,
                                  rect.bottom);
}

void TQNLogCompToQNT::DrawSectionHatch(std::uint8_t section, const TInchRect& rect, std::uint8_t brushStyle,
                                       plat::COLORREF color, std::int32_t brushColor, std::uint8_t ignored)
{
    // The pen (outline) takes the colour; the hatch record carries the
    // brush's own colour.
    Output->WriteColor(color);
    // Width and style are reset so that the outline does not inherit the pen of an earlier SetPen.
    // The reset outlasts the hatch, so a caller that goes on drawing lines has to set its pen
    // again.
    Output->WritePenWidth(0);
    Output->WritePenStyle(0);
    Output->WriteSectionHatch(section, brushStyle, plat::COLORREF(brushColor), ignored, rect.left, rect.top,
                              rect.right, rect.bottom);
}

// Writes the point without looking at RunOpen; a Begin method must have been called first.
void TQNLogCompToQNT::AddPoint(float x, float y) { Output->WritePoint(x, y); }

void TQNLogCompToQNT::BeginPolygon(std::int32_t i21, std::uint8_t b20, float d4, float d12, plat::COLORREF color)
{
    Output->WritePolygonColor(color, b20, d4, d12, i21);
    RunOpen = true;
}

void TQNLogCompToQNT::BeginRampPolygon(std::int32_t firstColor, std::int32_t lastColor, double leftX, double rightX,
                                       std::uint8_t reversed)
{
    Output->WritePolygonColorRamp(firstColor, lastColor, leftX, rightX, reversed);
    RunOpen = true;
}

// Carries no width or colour, unlike BeginLineRun, which takes both for its run.
void TQNLogCompToQNT::BeginPolyline()
{
    Output->WritePolyline(0.0);
    RunOpen = true;
}

void TQNLogCompToQNT::BeginLineRun(std::int32_t width, plat::COLORREF color, std::uint8_t style)
{
    Output->WriteLineRun(width, color, style);
    RunOpen = true;
}

// The fill is written first so that the outline lies on top of it. The colour belongs to the fill
// alone: the four sides are drawn in the pen current at the call, and an unfilled rectangle
// consists of just those.
void TQNLogCompToQNT::DrawSectionRectangle(const TInchRect& r, std::uint8_t section, bool filled,
                                           plat::COLORREF color)
{
    if (filled)
        Output->WriteSectionRect(color, section, r.left, r.top, r.right, r.bottom);
    DrawSectionLine(section, r.left, r.top, r.right, r.top);
    DrawSectionLine(section, r.right, r.top, r.right, r.bottom);
    DrawSectionLine(section, r.right, r.bottom, r.left, r.bottom);
    DrawSectionLine(section, r.left, r.bottom, r.left, r.top);
}

// Writes either a raster symbol, looked up by name and stretched over the location, or a numbered
// vector symbol centred in it. SYMBITMAP chooses between them.
void TQNLogCompToQNT::DrawSectionSymbol(const TldBase& entity)
{
    const TInchRect& loc = entity.location();
    const std::uint8_t section = std::uint8_t(entity.section());
    if (compfield::Bool(entity, "SYMBITMAP")) {
        if (!gRasterSymbols)
            return;
        const int index = gRasterSymbols->IndexOf(entity.FieldValue(u"SYMNAME").toString());
        TSymbolImage image;
        // An unknown name or a null picture writes nothing, and does not fall back to the vector
        // symbol.
        if (index < 0 || !symbolImage(gRasterSymbols->GetBitmap(index), image))
            return;
        // The entity's own colours stand in where the FOREGROUND or BACKGROUND field gives none.
        Output->WriteSectionRasterSymbol(image, compfield::Color(entity, "FOREGROUND", entity.foreground()), loc.left,
                                         loc.top, loc.right, loc.bottom,
                                         compfield::Color(entity, "BACKGROUND", entity.background()), section);
        return;
    }
    const double cx = (loc.left + loc.right) / 2, cy = (loc.top + loc.bottom) / 2;
    const double w = loc.right - loc.left, h = loc.bottom - loc.top;
    double s1, s2;
    // Both sizes come from the shorter side, one the whole and one half of it. A box 2 wide and 1
    // high gives 0.5 and 1; a box 1 wide and 2 high gives 1 and 0.5. A square takes the second
    // branch.
    if (w > h) {
        s1 = h / 2;
        s2 = h;
    } else {
        s1 = w;
        s2 = w / 2;
    }
    Output->WriteSectionSymbol(std::uint16_t(compfield::Int(entity, "INDEX")), section, cx, cy, 0.0, s1, s2, 0.0);
}

// The text hangs from the location's top left corner; its right and bottom are not recorded.
void TQNLogCompToQNT::DrawSectionText(const TldBase& entity, const QString& text)
{
    const QVariant fontField = entity.FieldValue(u"FONT");
    // Of the font only the size enters this record, and 10 points stand in when the field holds no
    // TItemFont.
    const int pointSize = fontField.canConvert<TItemFont>() ? fontField.value<TItemFont>().size : 10;
    const TInchRect& loc = entity.location();
    Output->WriteSectionStaticText(compfield::Int(entity, "TEXTALIGN"), DrawablePoints(pointSize), loc.left, loc.top,
                                   compfield::Int(entity, "ANGLE"), compfield::Bool(entity, "FILLBG") ? 1 : 0,
                                   compfield::Color(entity, "BACKGROUND", entity.background()), cut255(text),
                                   std::uint8_t(entity.section()));
}

void TQNLogCompToQNT::DrawSectionTextBox(const TInchRect& rect, const QString& text, std::int32_t textAlign,
                                         bool outline, plat::COLORREF outlineColor, bool fill,
                                         plat::COLORREF fillColor, std::uint8_t section, std::int32_t fontSize,
                                         double leftMargin, double topMargin, double rightMargin,
                                         double bottomMargin)
{
    // The outline is drawn in the current pen, so its colour must be written before the box; this
    // happens even when no outline is asked for.
    SetPen(MakePen(0, outlineColor, 0));
    // Sizes and margins held to what a page can draw, as the designer draws
    // the note (the design keeps its values).
    Output->WriteSectionTextBox(section, textAlign, rect.left, rect.top, rect.right, rect.bottom, outline ? 1 : 0,
                                fill ? 1 : 0, fillColor, std::int32_t(text.size()), text, DrawablePoints(fontSize),
                                DrawableInches(leftMargin), DrawableInches(topMargin), DrawableInches(rightMargin),
                                DrawableInches(bottomMargin));
}

void TQNLogCompToQNT::DrawColorRamp(std::int32_t firstColor, std::int32_t lastColor, float topY, float leftX,
                                    float bottomY, float rightX, float endX, std::uint8_t reversed)
{
    Output->WriteColorRamp(firstColor, lastColor, topY, leftX, bottomY, rightX, endX, reversed);
}

// Drops the whole line when either x is missing or negative, instead of clipping it. Depths are
// not checked, since they may well be negative. The arrow size counts only for an arrow.
void TQNLogCompToQNT::DrawLine(bool arrow, double x1, double y1, double x2, double y2, double arrowSize)
{
    if (!inDrawingRange(x1) || !inDrawingRange(x2))
        return;
    if (arrow)
        Output->WriteArrow(x1, y1, 0.0, x2, y2, 0.0, arrowSize);
    else
        Output->WriteLine(x1, y1, 0.0, x2, y2, 0.0);
}

// Has no range check, unlike DrawLine, so the caller must pass real positions.
void TQNLogCompToQNT::DrawPlainLine(float x1, float y1, float x2, float y2)
{
    Output->WriteLine(x1, y1, 0.0, x2, y2, 0.0);
}

// Takes the density as already scaled by the settings, and writes it for both density values of
// the record.
void TQNLogCompToQNT::DrawPattern(std::int32_t patternIndex, std::int32_t lineWidth, float x1, float y1, float x2,
                                  float y2, float density, plat::COLORREF background, plat::COLORREF foreground,
                                  std::uint8_t frame)
{
    if (gLogSettings.CompileNoPatternFill)
        AdjustPatternColors(background, foreground);
    // A rectangle with no width or no height has nothing to fill and becomes a line. With y1 and
    // y2 both -50 it is a horizontal line at that depth, drawn in the current pen, with the
    // pattern's colours and line width unused. DrawLine's range check applies to it as well.
    if (std::fabs(double(x1) - x2) <= 1e-7 || std::fabs(double(y1) - y2) <= 1e-7) {
        DrawLine(false, x1, y1, x2, y2, 0.125);
        return;
    }
    Output->WritePatternColored(patternIndex, lineWidth, x1, y1, x2, y2, density, density, background, foreground,
                                frame);
}

// The pen is three separate records that stay in force for later lines, so setting it is needed
// only when it changes or another method has reset it.
void TQNLogCompToQNT::SetPen(const TPenRecord& pen)
{
    Output->WritePenStyle(pen.style);
    Output->WriteColor(pen.color);
    Output->WritePenWidth(pen.width);
}

void TQNLogCompToQNT::DrawRectLines(float x1, float y1, float x2, float y2) { Output->WriteRectLines(x1, y1, x2, y2); }

void TQNLogCompToQNT::DrawFilledRect(plat::COLORREF color, double x1, double y1, double x2, double y2)
{
    Output->WriteFilledRect(color, x1, y1, x2, y2);
}

void TQNLogCompToQNT::DrawVectorSymbol(std::int32_t symbolIndex, plat::COLORREF color, double x, double y1, double y2,
                                       float size)
{
    // Colour, width and style replace the current pen, as the hatch methods do; lines drawn
    // afterwards need their own SetPen.
    Output->WriteColor(color);
    Output->WritePenWidth(0);
    Output->WritePenStyle(0);
    // Equal depths mean a symbol at one point, with size used both ways. Different depths give the
    // interval record, which takes both depths and one size.
    if (y1 == y2)
        Output->WriteVectorSymbol(std::uint16_t(symbolIndex), x, y1, 0.0, size, size, 0.0);
    else
        Output->WriteSymbolInInterval(std::uint16_t(symbolIndex), x, y1, 0.0, y2, size);
}

// The log receives the symbol's pixels, not its index, so later changes to the symbol table do not
// alter a compiled log. The name passed in is not used, and an index outside the table writes
// nothing.
void TQNLogCompToQNT::DrawRasterSymbol(std::int32_t symbolIndex, const QString&, double x, double topY,
                                       double bottomY, plat::COLORREF color, plat::COLORREF background,
                                       std::uint8_t frame, float size)
{
    if (!gRasterSymbols || symbolIndex < 0 || symbolIndex >= gRasterSymbols->Count())
        return;
    TSymbolImage image;
    if (!symbolImage(gRasterSymbols->GetBitmap(symbolIndex), image))
        return;
    Output->WriteRasterSymbol(image, color, x, topY, bottomY, size, background, frame);
}

void TQNLogCompToQNT::DrawHatch(std::int32_t brushStyle, std::int32_t brushColor, float x1, float y1, float x2,
                                float y2, plat::COLORREF color, std::uint8_t ignored)
{
    // The pen (outline) takes the colour; the hatch record carries the
    // brush's own colour.
    Output->WriteColor(color);
    Output->WritePenWidth(0);
    Output->WritePenStyle(0);
    Output->WriteHatch(std::uint8_t(brushStyle), plat::COLORREF(brushColor), x1, y1, x2, y2, ignored);
}

void TQNLogCompToQNT::DrawTadpole(plat::COLORREF color, std::uint8_t style, double x, double depth, double size,
                                  double azimuth)
{
    Output->WriteTadpole(color, style, x, depth, size, azimuth);
}

void TQNLogCompToQNT::DrawWrappedText(std::int32_t insetA, std::uint8_t insetB, float x1, float y1, float x2,
                                      float y2, const QString& text)
{
    // Text goes out at full length, but insetA is narrowed to a byte, so values above 255 would
    // lose their upper bits.
    Output->WriteWrappedText(std::uint8_t(insetA), insetB, x1, y1, x2, y2, text);
}

// With keepBottom, a box reaching to -103 in a log ending at -100 moves BottomY to -103. The lower
// limit keeps a huge negative placeholder from becoming the log's bottom. BottomY only ever goes
// down here, so the order of the boxes does not matter.
void TQNLogCompToQNT::DrawTextBox(const TInchRect& rect, const QString& text, std::int32_t formatFlags,
                                  std::int32_t pointSize, double margin, double verticalInset, bool keepBottom)
{
    Output->WriteTextBox(text, pointSize, rect.left, rect.top, rect.right, rect.bottom, formatFlags, margin,
                         verticalInset);
    // Text hanging below the log's bottom lengthens the log.
    if (keepBottom && rect.bottom > -9.99999e26 && rect.bottom < Output->header.BottomY)
        Output->header.BottomY = rect.bottom;
}

void TQNLogCompToQNT::DrawIntervalText(const TInchRect& rect, std::int32_t leaderFlags, std::uint8_t direction,
                                       std::uint8_t opaque, plat::COLORREF background, const QString& text)
{
    Output->WriteIntervalText(std::uint8_t(leaderFlags), direction, rect.left, rect.top, rect.right, rect.bottom,
                              opaque, background, cut255(text));
}

// Opens a run like the Begin methods above, so its points must be followed by EndRun.
void TQNLogCompToQNT::BeginCurveFill(const TCurveFill& fill)
{
    Output->WriteCurveFill(fill);
    RunOpen = true;
}

// Section 0 has a marker record of its own, which carries the colour; other sections use a record
// that names the section and is given no colour from here.
void TQNLogCompToQNT::DrawMarker(std::uint8_t section, std::uint8_t style, double a, double b, double c,
                                 std::int32_t colour)
{
    if (section == 0)
        Output->WriteMarker(style, plat::COLORREF(colour), a, b, c);
    else
        Output->WriteSectionMarker(section, style, a, b, c, 0);
}
