/*
 * Describes each record layout by a Fields template and runs it with one of three visitors, which
 * read bytes, append bytes or collect text. DecodeRecord, EncodeRecord and ListRecord each create
 * the matching visitor, pass it through the record once and return what was gathered. The order
 * and widths of the calls in Fields are therefore the file format itself: moving, adding or
 * resizing one shifts all that follow it, for reading and writing alike. The order of the struct's
 * members has no such effect. Data of variable length, such as polygon points, is not in the
 * layouts; they hold only its byte count.
 */
#pragma once
// The payload of every plot-file record type, field by field. Each record
// lists its fields once, in file order with their widths, through Fields();
// the same list reads a payload, writes one and names the fields for the
// record listing of the plot tool.
#include "platform/Gdi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace pfw {

// The 9-byte pen record: style byte, width int32 (screen pixels), colour.
struct TPlotPen {
    // One byte in the file, which puts Width at offset 1 and Color at offset 5 of the packed pen.
    std::uint8_t Style = 0;
    std::int32_t Width = 0;
    std::int32_t Color = 0;
    // Compares all three members, so two pens of equal look but different stored colour are
    // unequal.
    friend bool operator==(const TPlotPen&, const TPlotPen&) = default;
};

struct TPlotPoint {
    double X = 0;
    double Y = 0;
};
struct TPlotVertex {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// A field visitor receives, in order: u8, i16, i32, i64, f64, pen, str
// (a 256-byte short string) and pad (bytes not read). Each call names the
// field.
#define PFW_FIELDS template <class F> void Fields(F& f)

struct TVersionRecord {
    // Has the layout's full width from the start, so a record that was never filled also lists and
    // writes eight bytes.
    QByteArray Text = QByteArray(8, '\0');
    PFW_FIELDS { f.raw("version", Text, 8); }
};

// 52 bytes: six doubles and 4 skipped ones. The values come in min and max pairs for each axis,
// not as two corners.
struct TDimensionsRecord {
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
    PFW_FIELDS
    {
        f.f64("xmin", XMin); f.f64("xmax", XMax); f.f64("ymin", YMin); f.f64("ymax", YMax);
        f.f64("zmin", ZMin); f.f64("zmax", ZMax); f.pad(4);
    }
};

// 48 bytes: the same six doubles as TDimensionsRecord but without the 4 bytes at the end, so the
// two layouts must stay separate.
struct TProjectDimensionsRecord {
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
    PFW_FIELDS
    {
        f.f64("xmin", XMin); f.f64("xmax", XMax); f.f64("ymin", YMin); f.f64("ymax", YMax);
        f.f64("zmin", ZMin); f.f64("zmax", ZMax);
    }
};

// 56 bytes, 4 + 6 * 8 + 4. There is no visible flag and no trailing pad, unlike in the polygon or
// circle layout.
struct TTriangleRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
    std::int32_t FillColor = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.f64("x3", X3); f.f64("y3", Y3); f.i32("fill", FillColor);
    }
};

// 72 bytes: the triangle layout with one more corner, inserted before the fill colour.
struct TQuadRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
    std::int32_t FillColor = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.f64("x3", X3); f.f64("y3", Y3); f.f64("x4", X4); f.f64("y4", Y4); f.i32("fill", FillColor);
    }
};

// 96 bytes including the 48 skipped at the end. Fields are packed without alignment: the layer
// takes bytes 0 to 3, the solid flag byte 4 and the fill colour bytes 5 to 8. A flag of 0 does not
// shorten the record; the colour or pen it governs is still there.
struct TPolygonRecord {
    std::int32_t Layer = 0;
    std::uint8_t SolidFill = 0;
    std::int32_t FillColor = 0;
    std::uint8_t Outline = 0;
    TPlotPen OutlinePen;
    std::uint8_t PatternFill = 0;
    // 16 bits wide here but 32 bits in TRectangleRecord, so the two pattern fields cannot share a
    // layout.
    std::int16_t Pattern = 0;
    TPlotPen PatternPen;
    double Density = 0;
    // A byte count, not a number of points. The points themselves are not read by Fields.
    std::int64_t PointBytes = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.u8("solid", SolidFill); f.i32("fill", FillColor); f.u8("outline", Outline);
        f.pen("pen", OutlinePen); f.u8("patternfill", PatternFill); f.i16("pattern", Pattern);
        f.pen("patternpen", PatternPen); f.f64("density", Density); f.i64("pointbytes", PointBytes);
        f.u8("visible", Visible); f.pad(48);
    }
};

// 358 bytes, of which the text takes 256 whatever its length.
struct TTextRecord {
    std::int32_t Layer = 0;
    double X = 0, Y = 0, Height = 0, Angle = 0;
    std::int32_t HAlign = 0, VAlign = 0, Color = 0;
    // The background colour is in the file even when this is 0, so it has to be read either way.
    std::uint8_t Opaque = 0;
    std::int32_t Background = 0;
    // Writing keeps at most 255 characters, so longer text does not survive a round trip.
    QString Text;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x", X); f.f64("y", Y); f.f64("height", Height); f.f64("angle", Angle);
        f.i32("halign", HAlign); f.i32("valign", VAlign); f.i32("color", Color); f.u8("opaque", Opaque);
        f.i32("background", Background); f.str("text", Text); f.u8("visible", Visible); f.pad(48);
    }
};

// 92 bytes: 44 in named fields and 48 skipped.
struct TCircleRecord {
    std::int32_t Layer = 0;
    double X = 0, Y = 0, Radius = 0;
    // Listed as "fillflag", because "fill" names the colour that follows it.
    std::uint8_t Fill = 0;
    std::int32_t FillColor = 0;
    std::uint8_t Outline = 0;
    TPlotPen OutlinePen;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x", X); f.f64("y", Y); f.f64("radius", Radius); f.u8("fillflag", Fill);
        f.i32("fill", FillColor); f.u8("outline", Outline); f.pen("pen", OutlinePen); f.u8("visible", Visible);
        f.pad(48);
    }
};

// 419 bytes for the frame, title and spacing of the legend. The rows have a layout of their own,
// TPatternLegendEntry.
struct TPatternLegendRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint8_t SwatchSolid = 0, Frame = 0;
    TPlotPen Pen;
    std::uint8_t TitleFlag = 0;
    QString Title;
    // Comes after the title in the file, away from SwatchSolid, so the two flags cannot be read as
    // a pair.
    std::uint8_t SwatchPattern = 0;
    double TitleMaxWidth = 0, TitleBand = 0, SwatchWidth = 0, RowGap = 0, LeftMargin = 0, LabelGap = 0,
           RightMargin = 0;
    std::uint8_t RowLines = 0;
    // Size in bytes of the entries, not their number. One entry's layout takes 296 bytes, so three
    // would make 888.
    std::int64_t EntryBytes = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.u8("swatchsolid", SwatchSolid); f.u8("frame", Frame); f.pen("pen", Pen); f.u8("titleflag", TitleFlag);
        f.str("title", Title); f.u8("swatchpattern", SwatchPattern); f.f64("titlewidth", TitleMaxWidth);
        f.f64("titleband", TitleBand); f.f64("swatchwidth", SwatchWidth); f.f64("rowgap", RowGap);
        f.f64("leftmargin", LeftMargin); f.f64("labelgap", LabelGap); f.f64("rightmargin", RightMargin);
        f.u8("rowlines", RowLines); f.i64("entrybytes", EntryBytes); f.u8("visible", Visible); f.pad(48);
    }
};

// 296 bytes: 4 + 4 + 2, then 14 skipped, 8 + 4 + 256, and 4 skipped at the end. Without the inner
// gap Density would be read from offset 10 instead of 24.
struct TPatternLegendEntry {
    std::int32_t Background = 0;
    std::int32_t PatternColor = 0;
    std::int16_t Pattern = 0;
    double Density = 0;
    std::int32_t PenWidth = 0;
    QString Label;
    PFW_FIELDS
    {
        f.i32("background", Background); f.i32("patterncolor", PatternColor); f.i16("pattern", Pattern);
        f.pad(14); f.f64("density", Density); f.i32("penwidth", PenWidth); f.str("label", Label); f.pad(4);
    }
};

// 703 bytes, the two short strings taking 512 of them. Eight bytes between Value2 and Pen are
// skipped; they must stay counted or the pen and everything after it would be misread.
struct TAxisRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Value1 = 0, Value2 = 0;
    TPlotPen Pen;
    std::int32_t LabelColor = 0;
    std::uint8_t LabelOpaque = 0;
    std::int32_t LabelBackground = 0;
    std::uint8_t Side = 0;
    QString EndText;
    double LabelHeight = 0;
    std::uint8_t LabelsParallel = 0;
    double TickLength = 0;
    // TickInterval and LabelInterval are stored whether or not this is set.
    std::uint8_t IntervalsGiven = 0;
    double TickInterval = 0, LabelInterval = 0;
    std::int32_t TitleColor = 0;
    std::uint8_t TitleOpaque = 0;
    std::int32_t TitleBackground = 0;
    double TitleHeight = 0;
    std::uint8_t TitleParallel = 0;
    QString Title;
    // Two separate one-byte flags; the int32 Decimals follows them directly, with no alignment
    // gap.
    std::uint8_t LabelledTicks = 0, FixedDecimals = 0;
    std::int32_t Decimals = 0;
    std::uint8_t SkipCrossing = 0;
    std::int32_t TickStyle = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.f64("value1", Value1); f.f64("value2", Value2); f.pad(8); f.pen("pen", Pen);
        f.i32("labelcolor", LabelColor); f.u8("labelopaque", LabelOpaque); f.i32("labelbackground", LabelBackground);
        f.u8("side", Side); f.str("endtext", EndText); f.f64("labelheight", LabelHeight);
        f.u8("labelsparallel", LabelsParallel); f.f64("ticklength", TickLength); f.u8("intervalsgiven", IntervalsGiven);
        f.f64("tickinterval", TickInterval); f.f64("labelinterval", LabelInterval); f.i32("titlecolor", TitleColor);
        f.u8("titleopaque", TitleOpaque); f.i32("titlebackground", TitleBackground); f.f64("titleheight", TitleHeight);
        f.u8("titleparallel", TitleParallel); f.str("title", Title); f.u8("labelledticks", LabelledTicks);
        f.u8("fixeddecimals", FixedDecimals); f.i32("decimals", Decimals); f.u8("skipcrossing", SkipCrossing);
        f.i32("tickstyle", TickStyle); f.u8("visible", Visible); f.pad(48);
    }
};

// 104 bytes. The pen comes before the position here, and the 2-byte Symbol leaves the three
// doubles after it at odd offsets, which is harmless because values are built from single bytes.
struct TSymbolRecord {
    std::int32_t Layer = 0;
    TPlotPen Pen;
    double X = 0, Y = 0;
    std::int16_t Symbol = 0;
    double Width = 0, Height = 0, Angle = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.pen("pen", Pen); f.f64("x", X); f.f64("y", Y); f.i16("symbol", Symbol);
        f.f64("width", Width); f.f64("height", Height); f.f64("angle", Angle); f.u8("visible", Visible); f.pad(48);
    }
};

// 377 bytes, describing the picture's place and source rectangle but not holding the picture.
struct TRasterRecord {
    std::int32_t Layer = 0;
    QString Name;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // Size of the picture data, which Fields does not read. It is 64 bits wide, while the readers
    // and writers here count in int.
    std::int64_t PictureBytes = 0;
    std::uint8_t Crop = 0;
    // Present in the layout even when Crop is 0.
    std::int32_t SrcLeft = 0, SrcTop = 0, SrcRight = 0, SrcBottom = 0;
    std::uint8_t Frame = 0;
    TPlotPen FramePen;
    std::uint8_t Resample = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.str("name", Name); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2);
        f.f64("y2", Y2); f.i64("picturebytes", PictureBytes); f.u8("crop", Crop); f.i32("srcleft", SrcLeft);
        f.i32("srctop", SrcTop); f.i32("srcright", SrcRight); f.i32("srcbottom", SrcBottom); f.u8("frame", Frame);
        f.pen("framepen", FramePen); f.u8("resample", Resample); f.u8("visible", Visible); f.pad(48);
    }
};

// 94 bytes: 4 for the layer, 9 for the pen, 32 for the two end points, the visible flag and 48
// skipped.
struct TLineRecord {
    std::int32_t Layer = 0;
    TPlotPen Pen;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.pen("pen", Pen); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.u8("visible", Visible); f.pad(48);
    }
};

// 387 bytes. Eight bytes between LabelSpacing and Smoothing are skipped, and another 48 at the
// end.
struct TPolylineRecord {
    std::int32_t Layer = 0;
    TPlotPen Pen;
    QString Label;
    std::int32_t LabelColor = 0;
    double LabelHeight = 0;
    std::uint8_t LabelOpaque = 0;
    std::int32_t LabelBackground = 0;
    double LabelSpacing = 0;
    std::int32_t Smoothing = 0;
    std::int32_t Decoration = 0;
    double DecorationSize = 0, DecorationSpacing = 0;
    // 32 bits wide, unlike the 16-bit Symbol of TSymbolRecord.
    std::int32_t DecorationSymbol = 0;
    // Counts bytes, as in TPolygonRecord; the points are not part of this layout.
    std::int64_t PointBytes = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.pen("pen", Pen); f.str("label", Label); f.i32("labelcolor", LabelColor);
        f.f64("labelheight", LabelHeight); f.u8("labelopaque", LabelOpaque); f.i32("labelbackground", LabelBackground);
        f.f64("labelspacing", LabelSpacing); f.pad(8); f.i32("smoothing", Smoothing); f.i32("decoration", Decoration);
        f.f64("decorationsize", DecorationSize); f.f64("decorationspacing", DecorationSpacing);
        f.i32("decorationsymbol", DecorationSymbol); f.i64("pointbytes", PointBytes); f.u8("visible", Visible);
        f.pad(48);
    }
};

// 400 bytes. Three pens of 9 bytes each follow their own flag, and each pen is stored even when
// its flag is 0.
struct TTextTableRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint8_t Frame = 0;
    TPlotPen FramePen;
    std::uint8_t TitleFlag = 0;
    QString Title;
    std::int32_t TitleColor = 0;
    std::uint8_t RowLines = 0;
    TPlotPen RowPen;
    std::uint8_t ColumnLine = 0;
    TPlotPen ColumnPen;
    std::int32_t LeftAlign = 0, LeftColor = 0, RightAlign = 0, RightColor = 0;
    // Size in bytes of the rows. With the layout of TTextTableRow one row is 512 bytes, so 1024
    // would mean two rows.
    std::int64_t RowBytes = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.u8("frame", Frame); f.pen("framepen", FramePen); f.u8("titleflag", TitleFlag); f.str("title", Title);
        f.i32("titlecolor", TitleColor); f.u8("rowlines", RowLines); f.pen("rowpen", RowPen);
        f.u8("columnline", ColumnLine); f.pen("columnpen", ColumnPen); f.i32("leftalign", LeftAlign);
        f.i32("leftcolor", LeftColor); f.i32("rightalign", RightAlign); f.i32("rightcolor", RightColor);
        f.i64("rowbytes", RowBytes); f.u8("visible", Visible); f.pad(48);
    }
};

// Two short strings of 256 bytes each, with no skipped bytes.
struct TTextTableRow {
    QString Left;
    QString Right;
    PFW_FIELDS { f.str("left", Left); f.str("right", Right); }
};

// 158 bytes: four limits, four values, four flags and four pens, then two more flags and the
// skipped 48.
struct TGridRecord {
    std::int32_t Layer = 0;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double A = 0, B = 0, C = 0, D = 0;
    // The flags are stored from d to a, while the values and pens run from a to d. Sorting the
    // flag calls to match the pens would switch the wrong ones.
    std::uint8_t DrawD = 0, DrawC = 0, DrawB = 0, DrawA = 0;
    TPlotPen PenA, PenB, PenC, PenD;
    std::uint8_t Compute = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("xmin", XMin); f.f64("xmax", XMax); f.f64("ymin", YMin); f.f64("ymax", YMax);
        f.f64("a", A); f.f64("b", B); f.f64("c", C); f.f64("d", D); f.u8("drawd", DrawD); f.u8("drawc", DrawC);
        f.u8("drawb", DrawB); f.u8("drawa", DrawA); f.pen("pena", PenA); f.pen("penb", PenB); f.pen("penc", PenC);
        f.pen("pend", PenD); f.u8("compute", Compute); f.u8("visible", Visible); f.pad(48);
    }
};

// TriangleMesh (353 bytes) and LimitedTriangleMesh (the same and 18 more).
struct TTriangleMeshRecord {
    std::int32_t Layer = 0;
    double ZMin = 0, ZMax = 0;
    std::int32_t Mode = 0;
    double Interval = 0;
    QString TableFile;
    // A byte count for data that Fields does not read.
    std::int64_t TriangleBytes = 0;
    std::uint8_t Visible = 0;
    std::uint8_t LowerFlag = 0;
    double Lower = 0;
    std::uint8_t UpperFlag = 0;
    double Upper = 0;
    bool Limited = false; // not a field: which of the two layouts
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("zmin", ZMin); f.f64("zmax", ZMax); f.i32("mode", Mode);
        f.f64("interval", Interval); f.pad(8); f.str("table", TableFile); f.i64("trianglebytes", TriangleBytes);
        f.u8("visible", Visible); f.pad(48);
        if (Limited) {
            // The limits come after the skipped 48 bytes, so the first 353 bytes are the same in
            // both layouts: 1 + 8 + 1 + 8 adds 18 and makes 371. The buffer's size does not select
            // the layout, so Limited must be set before Fields is called.
            f.u8("lowerflag", LowerFlag); f.f64("lower", Lower); f.u8("upperflag", UpperFlag); f.f64("upper", Upper);
        }
    }
};

// 725 bytes, with 512 of them in the title and the table name.
struct TColorLegendRecord {
    std::int32_t Layer = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint8_t Frame = 0;
    TPlotPen Pen;
    std::uint8_t TitleFlag = 0;
    QString Title;
    // The same seven spacing values in the same order as in TPatternLegendRecord, but here they
    // directly follow the title, with no flag between.
    double TitleMaxWidth = 0, TitleBand = 0, SwatchWidth = 0, RowGap = 0, LeftMargin = 0, LabelGap = 0,
           RightMargin = 0;
    double ZMin = 0, ZMax = 0;
    std::int32_t Mode = 0;
    double Interval = 0;
    std::int32_t FalseColor = 0, TrueColor = 0;
    QString TableFile;
    std::uint8_t SwatchOutline = 0;
    TPlotPen OutlinePen;
    std::uint8_t Leader = 0;
    TPlotPen LeaderPen;
    // Stored next to Decimals, which is present even when this is 0.
    std::uint8_t FixedDecimals = 0;
    std::int32_t Decimals = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.u8("frame", Frame); f.pen("pen", Pen); f.u8("titleflag", TitleFlag); f.str("title", Title);
        f.f64("titlewidth", TitleMaxWidth); f.f64("titleband", TitleBand); f.f64("swatchwidth", SwatchWidth);
        f.f64("rowgap", RowGap); f.f64("leftmargin", LeftMargin); f.f64("labelgap", LabelGap);
        f.f64("rightmargin", RightMargin); f.f64("zmin", ZMin); f.f64("zmax", ZMax); f.i32("mode", Mode);
        f.f64("interval", Interval); f.i32("falsecolor", FalseColor); f.i32("truecolor", TrueColor);
        f.str("table", TableFile); f.u8("swatchoutline", SwatchOutline); f.pen("outlinepen", OutlinePen);
        f.u8("leader", Leader); f.pen("leaderpen", LeaderPen); f.u8("fixeddecimals", FixedDecimals);
        f.i32("decimals", Decimals); f.u8("visible", Visible); f.pad(48);
    }
};

// 121 bytes. The fill and pattern fields come after the corners, and there is no outline flag as
// the polygon has.
struct TRectangleRecord {
    std::int32_t Layer = 0;
    TPlotPen Pen;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint8_t SolidFill = 0;
    std::int32_t FillColor = 0;
    std::uint8_t PatternFill = 0;
    // An int32, so reading it with the polygon's 16-bit call would put the pattern pen two bytes
    // too early.
    std::int32_t Pattern = 0;
    TPlotPen PatternPen;
    double Density = 0;
    std::uint8_t Visible = 0;
    PFW_FIELDS
    {
        f.i32("layer", Layer); f.pen("pen", Pen); f.f64("x1", X1); f.f64("y1", Y1); f.f64("x2", X2); f.f64("y2", Y2);
        f.u8("solid", SolidFill); f.i32("fill", FillColor); f.u8("patternfill", PatternFill);
        f.i32("pattern", Pattern); f.pen("patternpen", PatternPen); f.f64("density", Density);
        f.u8("visible", Visible); f.pad(48);
    }
};

// 262 bytes, 4 + 256 + 1 + 1, and no skipped bytes at the end, so Extra is the last byte.
struct TLayerRecord {
    std::int32_t Id = 0;
    QString Name;
    std::uint8_t Visible = 0;
    std::uint8_t Extra = 0;
    PFW_FIELDS { f.i32("id", Id); f.str("name", Name); f.u8("visible", Visible); f.u8("extra", Extra); }
};

#undef PFW_FIELDS

// Field access over raw bytes.
class TFieldReader {
public:
    // Keeps the pointer without copying, so the data must stay alive and unchanged while the
    // reader is used.
    TFieldReader(const char* data, int size) : m_data(data), m_size(size) {}
    void u8(const char*, std::uint8_t& v);
    void i16(const char*, std::int16_t& v);
    void i32(const char*, std::int32_t& v);
    void i64(const char*, std::int64_t& v);
    void f64(const char*, double& v);
    void pen(const char*, TPlotPen& p);
    void str(const char*, QString& s);
    void raw(const char*, QByteArray& b, int n);
    // Moves on without looking at the bytes or the size. If this passes the end, the next read
    // notices and yields zeros.
    void pad(int n) { m_pos += n; }
    // Bytes consumed so far, skipped ones included. After a record's Fields it equals the layout
    // size, such as 353 for a plain triangle mesh, and it can exceed the buffer's size when that
    // was too short.
    int Position() const { return m_pos; }

private:
    // Returns the next n bytes and advances; the field calls get their data through it, so the
    // bounds check is in one place.
    const unsigned char* at(int n);
    const char* m_data;
    int m_size;
    int m_pos = 0;
};

// Takes values where TFieldReader takes references, under the same method names, so one Fields
// template compiles with either. The names passed in are not written.
class TFieldWriter {
public:
    void u8(const char*, std::uint8_t v) { m_bytes.append(char(v)); }
    void i16(const char*, std::int16_t v);
    void i32(const char*, std::int32_t v);
    void i64(const char*, std::int64_t v);
    void f64(const char*, double v);
    void pen(const char*, const TPlotPen& p);
    // A short string: length byte and up to 255 Windows-1252 characters,
    // padded with NULs to 256 bytes.
    void str(const char*, const QString& s);
    // Writes exactly n bytes, whatever the size of b.
    void raw(const char*, const QByteArray& b, int n);
    // Writes zeros for skipped bytes. What a file held there was never kept, so decoding and
    // encoding a record can change those bytes.
    void pad(int n) { m_bytes.append(QByteArray(n, '\0')); }
    // Refers to the writer's own buffer, so it must be copied if it is to outlive the writer.
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// "name=value" pairs of every field, for listings.
class TFieldLister {
public:
    // The byte is promoted to int here, so a flag of 1 prints as 1 and not as a character.
    void u8(const char* n, std::uint8_t v) { add(n, QString::number(v)); }
    void i16(const char* n, std::int16_t v) { add(n, QString::number(v)); }
    void i32(const char* n, std::int32_t v) { add(n, QString::number(v)); }
    void i64(const char* n, std::int64_t v) { add(n, QString::number(v)); }
    void f64(const char* n, double v);
    void pen(const char* n, const TPlotPen& p);
    void str(const char* n, const QString& s);
    void raw(const char* n, const QByteArray& b, int);
    // Skipped bytes have no name or value to show, so a listing does not reveal gaps in the
    // layout.
    void pad(int) {}
    QString Text() const { return m_parts.join(QLatin1Char(' ')); }

private:
    // The + operators bind before <<, so name, equals sign and value join into one list entry;
    // Text then separates whole pairs.
    void add(const char* n, const QString& v) { m_parts << QString::fromLatin1(n) + QLatin1Char('=') + v; }
    QStringList m_parts;
};

// Decodes a payload buffer (of at least the record's layout size).
template <class R>
R DecodeRecord(const char* data, int size)
{
    // Starts from the defaults of the struct, and members outside the layout keep them: a
    // TTriangleMeshRecord decoded this way has Limited false and reads only the first 353 bytes.
    R r;
    TFieldReader fr(data, size);
    r.Fields(fr);
    return r;
}

// Takes the record by value because Fields is not const: the copy lets callers pass a const or
// temporary record. Members set beforehand count, so a mesh with Limited set encodes to 371 bytes
// instead of 353.
template <class R>
QByteArray EncodeRecord(R r)
{
    TFieldWriter w;
    r.Fields(w);
    return w.Bytes();
}

// By value for the same reason as EncodeRecord. Pairs come out in file order, as in "id=3
// name="Roads" visible=1 extra=0" for a layer.
template <class R>
QString ListRecord(R r)
{
    TFieldLister l;
    r.Fields(l);
    return l.Text();
}

// A record's fields listed from its payload buffer (its layout size); empty
// for a type without a layout.
QString ListPayload(std::uint16_t type, const char* data, int size);

} // namespace pfw
