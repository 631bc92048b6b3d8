/*
 * Draws a map scale bar on a page and carries its settings between the object, the document and
 * the shared drawing defaults. Draw converts the frame to device pixels, sets the bar against the
 * side away from the labels, turns the intervals into pixel steps and hands them to drawFilledBars
 * or drawLineTicks, which call drawLabel at the major boundaries. Both helpers rely on the checks
 * in Draw for finite, positive steps and a bounded cell count. writeFresh and ReadKey are two
 * halves of one key and value format and must change together. The constructor reads the defaults,
 * and an accepted EditOptions writes them back, apart from Units.
 */
#include "pagelayout/QWScaleBar.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/TextFormat.h"
#include "platform/Numeric.h"

#include <cmath>

namespace qw {

namespace {
// The gap keeps its size at any zoom or resolution, so labels stand relatively closer to the bar
// on a fine printer than on the screen.
constexpr int kLabelGap = 6; // device pixels, not scaled

// For coordinates about to be drawn. In the filled bars a far end first passes a loop test made
// with RC, so a value beyond the int range does not get here.
int R(double v) { return plat::RoundHalfEven(v); }

// Rounds a position that only takes part in a comparison; held to the int
// range so that no value a document holds can make it fail.
int RC(double v) { return plat::RoundHalfEven(std::clamp(v, -2.0e9, 2.0e9)); }

// An interval longer than this on paper (about 250 m) is no scale bar a
// sheet can show; it draws the frame only, at every resolution.
constexpr double kMaxIntervalInches = 10000.0;

// The label text: the value with `decimals` digits after the point.
QString LabelText(double value, int decimals)
{
    // Decimals comes from the document unchecked. The clamp turns -3 into 0 and 40 into 15 before
    // Qt formats the number.
    return QString::number(value, 'f', std::clamp(decimals, 0, 15));
}
} // namespace

TQWScaleBar::TQWScaleBar(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    // The values set here replace the initializers in the class, so a new bar starts with the
    // settings last accepted in EditOptions and not with the header's numbers.
    const TDrawDefaults& d = DrawDefaults();
    FillType = 0;
    BrushStyle = 1;
    BrushColor = 0xFFFFFF;
    // The clear pen makes Draw skip the frame rectangle; a new bar shows no outline until it is
    // given another pen.
    Pen = TQWPen{plat::psClear, 0, 0};
    PlotLabels = true;
    Units = d.Units;
    ScalePosition = 0;
    Font = TQWFont{d.FontName, d.FontSize, 0, 0};
    ScaleStyle = d.ScalebarStyle;
    Scaler = d.ScalebarScaler;
    MajorInterval = d.ScalebarMajorInterval;
    MinorInterval = d.ScalebarMinorInterval;
    Thickness = d.ScalebarThickness;
    Decimals = d.ScalebarDecimals;
    VMargin = d.ScalebarVertMargin;
    HMargin = d.ScalebarHorzMargin;
    Color = d.ScalebarColor;
    Start = d.ScalebarStart;
}

// A frame wider than high gets a horizontal bar with labels below; a square or higher one gets a
// vertical bar with labels on the left. Call it after Bounds is set, since the choice is made from
// Bounds once and does not follow later changes.
void TQWScaleBar::OrientFromShape()
{
    if (Bounds.right - Bounds.left > Bounds.bottom - Bounds.top) {
        ScalePosition = 3;
        Angle = 90;
    } else {
        ScalePosition = 0;
        Angle = 180;
    }
}

// Gives the label position across a vertical bar, just outside the edge that faces the labels.
// Only the vertical branches call it, so anything but 0 means the right side; labelY does the same
// for horizontal bars.
int TQWScaleBar::labelX(const TRect& b) const { return ScalePosition == 0 ? b.left - kLabelGap : b.right + kLabelGap; }
int TQWScaleBar::labelY(const TRect& b) const { return ScalePosition == 1 ? b.top - kLabelGap : b.bottom + kLabelGap; }

void TQWScaleBar::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    TRect r;
    // The bar is placed by counting inward from the edges of r, which needs left before right and
    // top before bottom even if the bounds were dragged the other way.
    NormalizeRect(ClampDeviceRect(draw.RectToDevice(Bounds)), r);
    // z carries the zoom as the scaled size of 100. With z at 100, a margin of 12 at 300 dots per
    // inch gives 100 * 12 * 300 / 10000 = 36 pixels. The products start in long long so that a
    // large setting does not overflow int.
    const int z = draw.ScaleSize(100);
    const int vm = ClampDevice(MulDivClamped((long long)z * VMargin, draw.YResolution, 10000));
    const int hm = ClampDevice(MulDivClamped((long long)z * HMargin, draw.XResolution, 10000));
    const int ra = Vertical() ? draw.YResolution : draw.XResolution;
    const int t = ClampDevice(MulDivClamped((long long)z * Thickness, ra, 10000));

    c.setNotXorMode(false);
    if (Pen.style != plat::psClear) {
        c.setPen(Pen);
        c.setBrush(plat::Brush::clear());
        c.rectangle(r);
    }
    TRect b;
    // The bar lies against the side opposite its labels, which leaves the rest of the frame for
    // the text. Positions above 3 can come from a document and share the last case with 3.
    switch (ScalePosition) {
    case 0: b = TRect{r.right - hm - t, r.top + vm, r.right - hm, r.bottom - vm}; break;
    case 1: b = TRect{r.left + hm, r.bottom - vm - t, r.right - hm, r.bottom - vm}; break;
    case 2: b = TRect{r.left + hm, r.top + vm, r.left + hm + t, r.bottom - vm}; break;
    default: b = TRect{r.left + hm, r.top + vm, r.right - hm, r.top + vm + t}; break;
    }

    // A scale of 0, an interval of 0 or below, an interval longer than any
    // sheet, or more cells than a bar can show draw the frame only. The cells
    // are counted over the bar's length plus one pixel, so that a bar of no
    // length with a vanishing interval is refused too.
    const double length = Vertical() ? double(b.bottom) - b.top : double(b.right) - b.left;
    // The finite tests come first because a document can hold NaN or infinity, and zero is refused
    // before Scaler is used as a divisor. A negative Scaler is accepted and drawn like its
    // positive value through fabs.
    if (std::isfinite(Scaler) && Scaler != 0 && std::isfinite(MajorInterval) && MajorInterval > 0 &&
        std::isfinite(MinorInterval) && MinorInterval >= 0 && std::isfinite(Start)) {
        const double majorInches = std::fabs(UnitsToInches(MajorInterval) / Scaler);
        const double minorInches = std::fabs(UnitsToInches(MinorInterval) / Scaler);
        // Pixels per inch along the bar, zoom included. A major interval of 100 inches at a Scaler
        // of 100 is 1 inch on paper, which is 300 pixels at 300 dots per inch with z at 100.
        const double perInch = z * double(ra) / 100.0;
        const double major = majorInches * perInch;
        const double minor = minorInches * perInch;
        // The interval must pass both as inches and as pixels: the first limit does not depend on
        // resolution, the second bounds the number of loop steps. A length of 2999 with steps of
        // 0.3 pixels gives 10000 cells and just passes.
        const auto fits = [&](double inches, double pixels) {
            return inches <= kMaxIntervalInches && pixels > 0 && std::isfinite(pixels) &&
                   (length + 1) / pixels <= kMaxCells;
        };
        const bool minorOk = MinorInterval == 0 || fits(minorInches, minor);
        // The length is negative when the margins together exceed the frame, and then no bar is
        // drawn. A minor interval that fails its test drops the whole bar, not just the division.
        if (length >= 0 && fits(majorInches, major) && minorOk) {
            c.setPen(plat::Pen{plat::psSolid, 0, Color});
            if (ScaleStyle == 1)
                drawLineTicks(draw, b, major, MinorInterval == 0 ? 0 : minor);
            else
                drawFilledBars(draw, b, major, MinorInterval == 0 ? 0 : minor);
        }
    }
    // The filled bars leave a solid brush selected after a filled cell, so it is cleared before
    // the handles are drawn.
    c.setBrush(plat::Brush::clear());
    DrawHandlesIfSelected(draw);
}

void TQWScaleBar::drawCell(plat::Canvas& c, bool filled, double x1, double y1, double x2, double y2)
{
    c.setBrush(filled ? plat::Brush::solid(Color) : plat::Brush::clear());
    // Each corner is rounded on its own from the exact position. The end of one cell and the start
    // of the next come from the same number, so they round to the same pixel and leave no gap.
    c.rectangle(R(x1), R(y1), R(x2), R(y2));
}

void TQWScaleBar::drawSegment(plat::Canvas& c, double x1, double y1, double x2, double y2)
{
    c.moveTo(R(x1), R(y1));
    c.lineTo(R(x2), R(y2));
}

// Draws two rows of alternating cells: major cells in one half of the thickness, minor cells in
// the other. Only whole major cells are drawn. A bar 700 pixels long with steps of 300 gets two
// cells, labels at 0, 300 and 600, and an empty rest of 100. A minor step of 0 leaves the second
// row out.
void TQWScaleBar::drawFilledBars(TDraw& draw, const TRect& b, double major, double minor)
{
    plat::Canvas& c = *draw.Canvas;
    double value = Start;
    bool majorFilled = true, minorFilled = true;
    if (Vertical()) {
        const double mid = (b.left + b.right) / 2;
        double e = b.top;
        const int lx = labelX(b);
        // The end is rounded before the test, so 300.3 still fits a bar that ends at 300. The
        // second condition stops the loop when the step is too small to change e in double
        // precision, which would otherwise repeat for ever.
        while (RC(e + major) <= b.bottom && e + major > e) {
            drawCell(c, majorFilled, b.left, e, mid, e + major);
            if (PlotLabels) {
                drawLabel(draw, lx, value, R(e));
                value += MajorInterval;
            }
            majorFilled = !majorFilled;
            const double endOfMajor = e + major;
            if (minor > 0)
                while (RC(e + minor) <= RC(endOfMajor) && RC(e + minor) <= b.bottom && e + minor > e) {
                    drawCell(c, minorFilled, mid, e, b.right, e + minor);
                    minorFilled = !minorFilled;
                    e += minor;
                }
            // Restarting from the major boundary keeps minor steps from adding up an error. With
            // 300 and 120 the minor cells end at 120 and 240, the last 60 stay undivided, and the
            // next cell starts at 300.
            e = endOfMajor;
        }
        // The loop labels the start of each major cell, so the end of the last one is labelled
        // here. When no cell fits, this is the one label drawn and it shows Start.
        if (PlotLabels)
            drawLabel(draw, lx, value, R(e));
    } else {
        const double mid = (b.top + b.bottom) / 2;
        double e = b.left;
        const int ly = labelY(b);
        while (RC(e + major) <= b.right && e + major > e) {
            drawCell(c, majorFilled, e, b.bottom, e + major, mid);
            if (PlotLabels) {
                drawLabel(draw, R(e), value, ly);
                value += MajorInterval;
            }
            majorFilled = !majorFilled;
            const double endOfMajor = e + major;
            if (minor > 0)
                while (RC(e + minor) <= RC(endOfMajor) && RC(e + minor) <= b.right && e + minor > e) {
                    drawCell(c, minorFilled, e, mid, e + minor, b.top);
                    minorFilled = !minorFilled;
                    e += minor;
                }
            e = endOfMajor;
        }
        if (PlotLabels)
            drawLabel(draw, R(e), value, ly);
    }
}

// Draws an axis line on the side away from the labels, with full ticks at major steps and half
// ticks at minor steps, both pointing towards the labels. The axis ends at the last major tick and
// no minor ticks follow it, so the line does not claim a length that has no label.
void TQWScaleBar::drawLineTicks(TDraw& draw, const TRect& b, double major, double minor)
{
    plat::Canvas& c = *draw.Canvas;
    double value = Start;
    if (Vertical()) {
        const double a = ScalePosition == 0 ? b.right : b.left;
        const double far = ScalePosition == 0 ? b.left : b.right;
        const double middle = (a + far) / 2;
        const int lx = labelX(b);
        double m = b.top, last = m;
        while (m <= b.bottom) {
            drawSegment(c, a, m, far, m);
            last = m;
            if (PlotLabels) {
                drawLabel(draw, lx, value, R(m));
                value += MajorInterval;
            }
            const double next = m + major;
            if (next > b.bottom || next <= m)
                break;
            // Minor ticks stop short of the next major position, where the outer loop draws the
            // full tick. Each group counts from its own major tick.
            if (minor > 0)
                for (double v = m + minor; v < next && v <= b.bottom; v += minor)
                    drawSegment(c, a, v, middle, v);
            m = next;
        }
        drawSegment(c, a, b.top, a, last);
    } else {
        const double a = ScalePosition == 1 ? b.bottom : b.top;
        const double far = ScalePosition == 1 ? b.top : b.bottom;
        const double middle = (a + far) / 2;
        const int ly = labelY(b);
        double m = b.left, last = m;
        while (m <= b.right) {
            drawSegment(c, m, a, m, far);
            last = m;
            if (PlotLabels) {
                drawLabel(draw, R(m), value, ly);
                value += MajorInterval;
            }
            const double next = m + major;
            if (next > b.right || next <= m)
                break;
            if (minor > 0)
                for (double v = m + minor; v < next && v <= b.right; v += minor)
                    drawSegment(c, v, a, v, middle);
            m = next;
        }
        drawSegment(c, b.left, a, last, a);
    }
}

void TQWScaleBar::drawLabel(TDraw& draw, int x, double value, int y)
{
    plat::Canvas& c = *draw.Canvas;
    // The font and the text alignment are put back at the end, because the same canvas goes on to
    // draw the next tick or cell.
    const plat::Font saved = c.font();
    const TScaledFont sf = ScaleFont(Font, draw);
    c.setFont(sf.Font);
    c.setTextColor(Font.Color);
    static const int angles[4] = {180, 90, 0, 270};
    // The table is indexed by the label side. The minimum keeps a position above 3 from a document
    // inside the four entries.
    const int angle = angles[std::min<int>(ScalePosition, 3)];
    TTextFormat format(c, sf.Font, sf.PointSize, draw.YResolution);
    double w = 0, h = 0;
    format.TextExtent(QStringLiteral("W"), w, h);
    // Half the height of a W moves the label along the bar, sideways for a horizontal bar and
    // upwards for a vertical one. Measuring a fixed letter gives each label the same shift
    // whatever its digits.
    const int half = R(h / 2);
    if (ScalePosition == 1)
        x -= half;
    else if (ScalePosition == 3)
        x += half;
    else
        y -= half;
    c.setBkMode(plat::bkTransparent);
    format.TextOutAngle(x, y, LabelText(value, Decimals), angle);
    c.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    c.setFont(saved);
}

// Passes both m_kept and the callback that builds the data from the fields. ReadData hands over
// the same pair, so the two directions agree on what a fresh record looks like.
void TQWScaleBar::WriteData(TQWWriter& w)
{
    WriteKeptOrFresh(*this, w, m_kept, [this](TQWWriter& x) { writeFresh(x); });
}

// The base class data goes first, then each key followed by its value. A new field needs a branch
// in ReadKey with the same key and the matching read call, or the values after it would be taken
// for keys.
void TQWScaleBar::writeFresh(TQWWriter& w)
{
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("SCALESTYLE"));
    w.WriteInteger(ScaleStyle);
    w.WriteString(QStringLiteral("SCALEPOSITION"));
    w.WriteInteger(ScalePosition);
    WriteColorValue(w, Color);
    w.WriteString(QStringLiteral("SCALER"));
    w.WriteFloat(Scaler);
    w.WriteString(QStringLiteral("UNITS"));
    w.WriteInteger(Units);
    w.WriteString(QStringLiteral("MAJINTERVAL"));
    w.WriteFloat(MajorInterval);
    w.WriteString(QStringLiteral("MININTERVAL"));
    w.WriteFloat(MinorInterval);
    w.WriteString(QStringLiteral("WIDTH"));
    w.WriteInteger(Thickness);
    w.WriteString(QStringLiteral("DECIMAL"));
    w.WriteInteger(Decimals);
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteInteger(VMargin);
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteInteger(HMargin);
    WriteFontValue(w, Font);
    w.WriteString(QStringLiteral("PLOTLABELS"));
    w.WriteBoolean(PlotLabels);
    w.WriteString(QStringLiteral("START"));
    w.WriteFloat(Start);
}

bool TQWScaleBar::ReadKey(TQWReader& r, const QString& key)
{
    // A matching branch must consume exactly the value that follows its key. The one-byte fields
    // are narrowed without a check, so 257 arrives as 1.
    if (key == QLatin1String("SCALESTYLE"))
        ScaleStyle = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("SCALEPOSITION"))
        ScalePosition = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("COLOR"))
        Color = r.ReadColor();
    else if (key == QLatin1String("UNITS"))
        Units = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("WIDTH"))
        Thickness = r.ReadInteger();
    else if (key == QLatin1String("DECIMAL"))
        Decimals = r.ReadInteger();
    else if (key == QLatin1String("VMARGIN"))
        VMargin = r.ReadInteger();
    else if (key == QLatin1String("HMARGIN"))
        HMargin = r.ReadInteger();
    else if (key == QLatin1String("SCALER"))
        Scaler = r.ReadFloat();
    else if (key == QLatin1String("MAJINTERVAL"))
        MajorInterval = r.ReadFloat();
    else if (key == QLatin1String("MININTERVAL"))
        MinorInterval = r.ReadFloat();
    else if (key == QLatin1String("START"))
        Start = r.ReadFloat();
    else if (key == QLatin1String("FONT"))
        ReadFontValue(r, Font);
    else if (key == QLatin1String("PLOTLABELS"))
        PlotLabels = r.ReadBoolean();
    else
        return TQWRectangle::ReadKey(r, key);
    return true;
}

bool TQWScaleBar::ReadData(TQWReader& r)
{
    return ReadKeyedListKept(
        *this, r, [&](const QString& key) { return ReadKey(r, key); }, [&] { UpdateGeometry(); }, m_kept,
        [this](TQWWriter& x) { writeFresh(x); });
}

bool TQWScaleBar::EditOptions(const TPoint& screenPoint)
{
    // A false result leaves the defaults as they were. After an accepted edit the bar's settings
    // become the start values of the next bar constructed.
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.FontName = Font.Name;
    d.FontSize = Font.Size;
    d.ScalebarStyle = ScaleStyle;
    d.ScalebarScaler = Scaler;
    d.ScalebarMajorInterval = MajorInterval;
    d.ScalebarMinorInterval = MinorInterval;
    d.ScalebarThickness = Thickness;
    d.ScalebarDecimals = Decimals;
    d.ScalebarHorzMargin = HMargin;
    d.ScalebarVertMargin = VMargin;
    d.ScalebarColor = Color;
    d.ScalebarStart = Start;
    return true;
}

} // namespace qw
