/*
 * Places, draws and stores the line items of the log body. The two plain lines simply draw along
 * the rectangle they are given. The scale bar keeps its own x in m_barX, and EndResize derives the
 * box around ticks and labels from it, taking the height from the box already there. Code that
 * changes the bar's x, font, ticks or labels therefore has to run EndResize afterwards, as
 * setBarX, MoveBy and loading do.
 */
#include "design/BodyLines.h"

#include "design/BodyFields.h"
#include "design/DesignGlobals.h"
#include "design/ItemDrawing.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

using K = TFieldKind;

int Ppi()
{
    return plat::Screen::pixelsPerInch();
}

// A tick offset in pixels from hundredths of an inch, held within a range
// any page can use so that a wild value from a file cannot overflow.
double TickPixels(double hundredths)
{
    // At 96 pixels per inch, 10 hundredths give 9.6 pixels. An infinite value gives 0, not the
    // nearer limit.
    const double v = Ppi() * hundredths / 100.0;
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Vertical line

TldVertLine::TldVertLine(TDesignSection section)
    : TldAbsBodyLine(section)
{
    setType(etVertLine);
}

QString TldVertLine::Describe()
{
    UpdateInches();
    return QStringLiteral("Body Line [%1]").arg(FixedText(m_location.left / UnitFactor(), 2));
}

void TldVertLine::AddCoordinates(QStringList& list)
{
    UpdateInches();
    list << FixedText(m_location.left, 4);
}

void TldVertLine::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    DrawItemLine(canvas, pen, rect.left, rect.top, rect.left, rect.bottom, rect.bottom);
}

std::span<const TFieldDef<TldVertLine>> TldVertLine::Fields()
{
    using T = TldVertLine;
    // The table is static because the returned span still points into it after the call. The names
    // are the stored ones, so renaming an entry cuts that field off from designs already saved.
    static const TFieldDef<T> table[] = {
        {u"PEN", K::Pen, &T::pen},
        {u"MARGINS", K::Bool, &T::ignoreMargin},
    };
    return table;
}

// Supplies FieldValue, SaveChildren and LoadChild from the table. The base named is TldBody, as
// TldAbsBodyLine between them adds nothing but constructors.
CORVANE_FIELD_TABLE_METHODS(TldVertLine, TldBody)

// ---------------------------------------------------------------------------
// Scale bar

TldScalebar::TldScalebar(TDesignSection section)
    : TldAbsBodyLine(section)
{
    setType(etScaleBar);
    // The font must be set before EndResize, which measures a label with it.
    ApplyItemFont(font);
    EndResize();
}

void TldScalebar::setBarX(int x)
{
    m_barX = x;
    EndResize();
}

// With index 1, 100 feet become 30.48 metres. An index outside 1 to 3 means no conversion. A
// custom value is returned unchecked, so callers must cope with 0.
double TldScalebar::ConversionFactor() const
{
    if (!convert)
        return 1.0;
    switch (index) {
    case 1:
        return 0.3048;
    case 2:
        return 3.280839895;
    case 3:
        return value;
    default:
        return 1.0;
    }
}

// The label width comes from a sample ten major ticks up, which leaves room for longer numbers:
// 100 per tick measures 1000 when nothing is converted. The box then reaches the outermost tick
// ends, plus that width on the sides that carry labels.
void TldScalebar::EndResize()
{
    const int g = gGrabSize.size();
    const double f = ConversionFactor();
    m_location.left = double(m_barX) / Ppi();
    plat::Size ext = ItemTextExtent(font, FixedText(majTick * 10 * f, decimals));
    int w = ext.cx, h = ext.cy;
    if (angle != 0)
        std::swap(w, h);
    w += h / 4;
    int left = m_barX + int(std::trunc(TickPixels(std::min(majLeft, minLeft))));
    if (labelLocation == 0 || labelLocation == 2)
        left -= w;
    int right = m_barX + int(std::ceil(TickPixels(std::max(majRight, minRight))));
    if (labelLocation == 1 || labelLocation == 2)
        right += w;
    // The box keeps its height below the grab margin.
    const int controlHeight = m_rect.height() + 2 * g;
    // Both margins were added to the height and come off again here, so repeated calls do not make
    // the box grow: a height of 50 with a grab size of 5 gives 5 to 55.
    SetBoundsFromRect(plat::Rect{left, g, right, controlHeight - g});
}

void TldScalebar::SetBoundsFromRect(const plat::Rect& r)
{
    TldBase::SetBoundsFromRect(r);
}

void TldScalebar::MoveBy(int dx, int)
{
    m_barX += dx;
    EndResize();
}

void TldScalebar::SetRect(const plat::Rect& r)
{
    m_barX = r.left;
}

QString TldScalebar::Describe()
{
    const QString name = m_entityName.isEmpty() ? QStringLiteral("Scalebar") : m_entityName;
    return QStringLiteral("%1 [%2]").arg(name, FixedText(double(m_barX) / Ppi() / UnitFactor(), 2));
}

void TldScalebar::AddCoordinates(QStringList& list)
{
    list << FixedText(double(m_barX) / Ppi(), 4);
}

void TldScalebar::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int T = rect.top, B = rect.bottom;
    const int xb = m_barX;
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.moveTo(xb, T);
    canvas.lineTo(xb, B);

    const double f = style >= 2 && style <= 4 ? 1.0 : ConversionFactor();
    const int H = B - T;

    // The label font and the alignments of left and right labels.
    plat::Font labelFont = ItemCanvasFont(font, canvas);
    unsigned leftAlign = 0, rightAlign = 0;
    // Turning the text also turns its top and bottom, so TA_TOP and TA_BOTTOM are chosen per side
    // to make the label extend away from the ticks. Escapement is in tenths of a degree.
    if (angle == 0) {
        leftAlign = plat::TA_RIGHT | plat::TA_BOTTOM;
        rightAlign = plat::TA_LEFT | plat::TA_BOTTOM;
    } else if (angle == -90) {
        labelFont.escapement = -900;
        leftAlign = plat::TA_RIGHT | plat::TA_TOP;
        rightAlign = plat::TA_RIGHT | plat::TA_BOTTOM;
    } else {
        labelFont.escapement = 900;
        leftAlign = plat::TA_RIGHT | plat::TA_BOTTOM;
        rightAlign = plat::TA_RIGHT | plat::TA_TOP;
    }
    const plat::Font oldFont = canvas.setFont(labelFont);
    canvas.setTextColor(font.color);
    const plat::Size sample = ItemTextExtent(font, FixedText(majTick * 10 * f, decimals));
    const int w = sample.cx, h = sample.cy;
    // Moves the anchor by half the label's extent along y, which centres the label on its tick.
    // Turned text runs along y, hence w instead of h.
    const int o = angle == 0 ? h / 2 : angle == -90 ? w / 2 : -w / 2;

    // A tick loop runs from the top while its ticks lie at or above the
    // bottom. A step that is not a finite length of at least one pixel would
    // put every tick on the same rows (or run without end): nothing is drawn.
    auto ticks = [&](double step, double leftHundredths, double rightHundredths, auto&& each) {
        if (!std::isfinite(step) || step < 1.0)
            return;
        const int xl = xb + int(std::ceil(TickPixels(leftHundredths)));
        const int xr = xb + int(std::ceil(TickPixels(rightHundredths)));
        int y = T;
        for (int count = 0; y <= B && count < kMaxTicks;) {
            canvas.moveTo(xl, y);
            canvas.lineTo(xr, y);
            each(xl, xr, y);
            ++count;
            // Positions come from the count, not from the last rounded y, so rounding errors do
            // not add up. Testing before rounding keeps a huge value from being converted to int.
            const double next = count * step + T;
            if (next > B + 1.0)
                break;
            y = plat::RoundHalfEven(next);
        }
    };

    double majorStep = 0;
    if (majTick > 0) {
        // The bar shows four major intervals: H 401 and f 1 give a step of 100 and five ticks, the
        // first at the top. Labels count in converted units, so the step is divided by f; at
        // 0.3048 it grows to about 328 pixels. A factor of 0 gives a step that is not finite,
        // which ticks rejects.
        majorStep = std::fabs((H - 1) / (f * 4));
        const int gap = h / 4;
        canvas.setBkMode(plat::bkTransparent);
        double v = 0;
        // Without this the labels run 0, -100, -200 down the bar; with it, 0, 100, 200.
        const bool upward = (style == 0 && absolute) || style == 4;
        ticks(majorStep, majLeft, majRight, [&](int xl, int xr, int y) {
            const QString label = FixedText(v, decimals);
            if (labelLocation == 0 || labelLocation == 2) {
                canvas.setTextAlign(leftAlign);
                canvas.textOut(xl - gap, y + o, label);
            }
            if (labelLocation == 1 || labelLocation == 2) {
                canvas.setTextAlign(rightAlign);
                canvas.textOut(xr + gap, y + o, label);
            }
            v = upward ? v + majTick : v - majTick;
        });
    }
    if (minTick > 0) {
        // Taken from the major step so that both sets share one scale: a major step of 100 pixels
        // with ticks of 100 and 20 gives 20 pixels.
        const double minorStep = majTick > 0 ? majorStep * minTick / majTick : (H - 1) / (f * 20);
        ticks(minorStep, minLeft, minRight, [](int, int, int) {});
    }
    canvas.setFont(oldFont);
}

std::span<const TFieldDef<TldScalebar>> TldScalebar::Fields()
{
    using T = TldScalebar;
    static const TFieldDef<T> table[] = {
        {u"STYLE", K::Byte, &T::style},
        {u"MAJLEFT", K::Float, &T::majLeft},
        {u"MAJRIGHT", K::Float, &T::majRight},
        {u"MINLEFT", K::Float, &T::minLeft},
        {u"MINRIGHT", K::Float, &T::minRight},
        {u"MAJTICK", K::Float, &T::majTick},
        {u"MINTICK", K::Float, &T::minTick},
        {u"ANGLE", K::Int, &T::angle},
        {u"ADJUST", K::Bool, &T::adjust},
        {u"VERTDIP", K::Bool, &T::vertDip},
        {u"LABEL_LOCATION", K::Byte, &T::labelLocation},
        {u"FONT", K::Font, &T::font},
        {u"DECIMALS", K::Int, &T::decimals},
        {u"ABSOLUTE", K::Bool, &T::absolute},
        {u"CONVERT", K::Bool, &T::convert},
        {u"INDEX", K::Int, &T::index},
        {u"VALUE", K::Float, &T::value},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldScalebar, TldBody)

bool TldScalebar::PlacedAsRead(const TInchRect& now) const
{
    return SamePixel(now.left, m_location.left) && SamePixel(now.right, m_location.right)
           && SamePixel(now.bottom, m_location.bottom);
}

TInchRect TldScalebar::LocationToSave() const
{
    const int controlHeight = m_rect.height() + 2 * gGrabSize.size();
    // Left and right are both the bar's x, because the box width can be worked out again from the
    // fields.
    return PixelsToInches(plat::Rect{m_barX, 0, m_barX, controlHeight});
}

bool TldScalebar::LoadFromXML(const QDomElement& element)
{
    if (!TldBody::LoadFromXML(element))
        return false;
    // The location may be read before the font, tick and label fields, so the box computed in
    // LoadLocation can be out of date by now.
    EndResize();
    return true;
}

bool TldScalebar::LoadLocation(const QDomElement& child)
{
    if (!ReadLocation(child, m_location))
        return false;
    const plat::Rect r = InchesToPixels(m_location);
    m_barX = r.left;
    // The saved bottom is the height of the bar's control: the box lies
    // inside its grab margin, so saving again writes the same height.
    const int g = gGrabSize.size();
    const int controlHeight = std::max(r.bottom - r.top, 2 * g);
    // Sets the height that EndResize then takes from m_rect; the width given here is temporary. A
    // control height of 60 with a grab size of 5 gives a box from 5 to 55, and LocationToSave adds
    // the 10 back.
    SetBoundsFromRect(plat::Rect{r.left, g, r.right, controlHeight - g});
    EndResize();
    return true;
}

// ---------------------------------------------------------------------------
// Horizontal line

TldHorzLine::TldHorzLine(TDesignSection section)
    : TldBody(section)
{
    setType(etHorzLine);
}

QString TldHorzLine::Describe()
{
    const QString name = m_entityName.isEmpty() ? QStringLiteral("Horizontal Line") : m_entityName;
    const double f = UnitFactor();
    return QStringLiteral("%1 [%2, %3]").arg(name, FixedText(m_location.left / f, 2), FixedText(m_location.right / f, 2));
}

void TldHorzLine::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // The line runs through the middle of the given rectangle; the interval settings have no
    // effect here.
    const int m = (rect.top + rect.bottom) / 2;
    DrawItemLine(canvas, pen, rect.left, m, rect.right, m, rect.bottom);
}

std::span<const TFieldDef<TldHorzLine>> TldHorzLine::Fields()
{
    using T = TldHorzLine;
    static const TFieldDef<T> table[] = {
        {u"PEN", K::Pen, &T::pen},
        {u"AUTO", K::Bool, &T::autoIntervals},
        {u"INTERVAL", K::Float, &T::interval},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldHorzLine, TldBody)

