/*
 * Draws the designer's placeholders for two body columns, eight sample bars and eight matching
 * numbers, and ties their stored fields to XML. Both Draw methods derive their samples from the
 * rectangle's size through TBarSampleRows, not from data. Each class lists its fields once in a
 * static table that saving, loading and lookup by key all walk; a key for which the table gives no
 * value goes on to TldBody.
 */
#include "design/BarGraphColumns.h"

#include "design/BodyPaint.h"
#include "foundation/ColorRamp.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"

// ---------------------------------------------------------------------------
// Sample rows

int TBarSampleRows::RowTop(int i) const
{
    // The last row ends at the bottom edge and takes the division remainder: at height 203 the
    // unit is 25, so row 7 starts at 175 and is 28 high.
    if (i >= 8)
        return r.bottom;
    return r.top + i * (r.height() / 8);
}

int TBarSampleRows::BarLength(int i) const
{
    const int W = r.width();
    const int u = W / 6;
    // Six bars climb by u, then two fall back: width 600 gives 100 to 600, then 350 and 250.
    // Integer division can leave the longest bar short of the edge: at width 100, u is 16 and row
    // 5 gives 96, where SampleValue gives about 100.
    return i < 6 ? (i + 1) * u : W - (i - 3) * u + u / 2;
}

double TBarSampleRows::SampleValue(int i) const
{
    const double W = r.width();
    const double u = W / 6.0;
    return i < 6 ? (i + 1) * u : W - (i - 3) * u + u / 2;
}

// ---------------------------------------------------------------------------
// TldHistogram

TldHistogram::TldHistogram(TDesignSection section)
    : TldBody(section)
{
    // Replaces the etLithology that the TldBody constructor has set.
    setType(etHistogram);
    m_background = 0x00FFFF;
}

std::span<const TFieldDef<TldHistogram>> TldHistogram::Fields()
{
    using T = TldHistogram;
    using K = TFieldKind;
    // Row order is the order in which the children are written. A row's kind must match its
    // member's type, because std::get reports a mismatch only at run time, by throwing. The casts
    // turn inherited members into member pointers of this class.
    static const TFieldDef<T> table[] = {
        {u"FOREGROUND", K::Color, static_cast<plat::COLORREF T::*>(&T::m_foreground)},
        {u"Border", K::Bool, &T::border},
        {u"FILLBG", K::Bool, static_cast<bool T::*>(&T::m_fillBackground)},
        {u"BACKGROUND", K::Color, static_cast<plat::COLORREF T::*>(&T::m_background)},
        {u"MIN", K::Float, &T::leftValue},
        {u"MAX", K::Float, &T::rightValue},
        {u"LINEAR", K::Bool, &T::linear},
        {u"ONTOP", K::Bool, &T::gridsOnTop},
        {u"BRUSH", K::Brush, &T::barBrush},
        {u"PEN", K::Pen, &T::barPen},
        {u"HORZGRID", K::HorzGrid, &T::valueGrid},
        {u"VERTGRID", K::VertGrid, &T::depthGrid},
        {u"VALUECOLOR", K::Bool, &T::valueColor},
        {u"MINCOLOR", K::Color, &T::minColor},
        {u"MAXCOLOR", K::Color, &T::maxColor},
        {u"SCALE", K::Byte, &T::scaleMode},
    };
    return table;
}

void TldHistogram::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldHistogram>(*this, Fields(), element);
}

void TldHistogram::LoadChild(const QDomElement& child)
{
    // The result is dropped, so a child that matches no row changes nothing.
    LoadFieldTable<TldHistogram>(*this, Fields(), child);
}

QVariant TldHistogram::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldHistogram>(*this, Fields(), key);
    // The grid rows yield an invalid value, so their keys go to the base just like unknown ones.
    return v.isValid() ? v : TldBody::FieldValue(key);
}

void TldHistogram::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    if (m_fillBackground)
        canvas.fillRect(rect, plat::Brush::solid(m_background));
    if (border) {
        canvas.setBrush(plat::Brush::clear());
        canvas.setPen(plat::Pen{plat::psSolid, 0, m_foreground});
        canvas.rectangle(rect);
    }
    // The placeholder shows the grids under the bars.
    if (depthGrid.plot)
        depthGrid.Draw(rect, canvas);
    if (valueGrid.plot)
        valueGrid.Draw(rect, canvas, leftValue, rightValue);

    const TBarSampleRows rows(rect);
    canvas.setPen(plat::Pen{plat::psSolid, 0, barPen.color});
    canvas.setBrush(plat::Brush::clear());
    if (valueColor) {
        TDrawHSV ramp(canvas, minColor, maxColor, rect.width(), true);
        for (int i = 0; i < 8; ++i) {
            const plat::Rect bar{rect.left, rows.RowTop(i), rect.left + rows.BarLength(i), rows.RowTop(i + 1)};
            ramp.FillRect(bar);
            canvas.frameRect(bar, plat::Brush::solid(barPen.color));
        }
        return;
    }
    if (barBrush.style == 1) {
        canvas.setBrush(plat::Brush::solid(plat::clWhite));
    } else {
        canvas.setBrush(BrushFromSpec(barBrush));
        // With a hatched brush, opaque mode paints the gaps between the lines white, so the grids
        // drawn earlier do not show through the bars.
        canvas.setBkMode(plat::bkOpaque);
        canvas.setBkColor(plat::clWhite);
    }
    canvas.setPen(plat::Pen{plat::psSolid, 0, barPen.color});
    for (int i = 0; i < 8; ++i)
        canvas.rectangle(rect.left, rows.RowTop(i), rect.left + rows.BarLength(i), rows.RowTop(i + 1));
}

// ---------------------------------------------------------------------------
// TldHistText

TldHistText::TldHistText(TDesignSection section)
    : TldBody(section)
{
    setType(etHistText);
    ApplyItemFont(font);
}

std::span<const TFieldDef<TldHistText>> TldHistText::Fields()
{
    using T = TldHistText;
    using K = TFieldKind;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"FONT", K::Font, &T::font},
        {u"DECIMALS", K::Int, &T::decimals},
        {u"Opaque", K::Bool, &T::opaque},
        {u"ALIGN", K::Int, &T::alignment},
    };
    return table;
}

void TldHistText::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldHistText>(*this, Fields(), element);
}

void TldHistText::LoadChild(const QDomElement& child)
{
    LoadFieldTable<TldHistText>(*this, Fields(), child);
}

QVariant TldHistText::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldHistText>(*this, Fields(), key);
    return v.isValid() ? v : TldBody::FieldValue(key);
}

void TldHistText::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    canvas.setFont(FontSpecToFont(font, canvas.dpiY()));
    canvas.setTextColor(font.color);
    if (opaque) {
        canvas.setBkMode(plat::bkOpaque);
        canvas.setBkColor(plat::clWhite);
    } else {
        canvas.setBkMode(plat::bkTransparent);
        canvas.setBrush(plat::Brush::clear());
    }
    canvas.setTextAlign(unsigned(alignment) & (plat::TA_CENTER | plat::TA_BASELINE));
    // The margin is a sixteenth of an inch, 6 pixels at 96 per inch. It is taken off whichever
    // edge the text is anchored to, so the numbers keep clear of the border.
    const int m = plat::Screen::pixelsPerInch() / 16;
    const int x = (alignment & 2) ? rect.right - m : rect.left + m;
    const TBarSampleRows rows(rect);
    int y = rect.top;
    for (int i = 0; i < 8; ++i) {
        canvas.textOut(x, y, LocaleFixed(rows.SampleValue(i), decimals));
        // The same step as in RowTop, so number i starts level with the top of bar i.
        y += rect.height() / 8;
    }
    canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    if (border)
        DrawBorder(canvas, rect);
}
