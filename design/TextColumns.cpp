/*
 * Paints designer placeholders for three text columns and lists their stored fields. Each
 * constructor sets the entity type and takes the item font as its starting font. Draw() puts that
 * font and its colour on the canvas before any text is drawn, places a fixed sample caption, and
 * outlines the column last if asked. Margins pass through one helper, which turns inches into
 * bounded pixels, while the field tables feed the macro-built lookup, save and load methods.
 */
#include "design/TextColumns.h"

#include "design/BodyFields.h"
#include "design/ItemDrawing.h"
#include "design/Painters.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

using K = TFieldKind;

// A margin in inches as whole screen pixels, halves to even; held within
// a page's reach so that a wild value from a file cannot overflow.
int MarginPixels(double inches)
{
    const double v = inches * plat::Screen::pixelsPerInch();
    // An infinite or NaN margin counts as zero, tested first because clamp would pass a NaN on. At
    // 96 pixels per inch, 0.0625 inches gives 6.
    return plat::RoundHalfEven(std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0);
}

// Called after the contents, so the brush must be clear or the rectangle would cover them.
void Outline(plat::Canvas& canvas, const plat::Rect& rect)
{
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setBrush(plat::Brush::clear());
    canvas.rectangle(rect);
}

} // namespace

// ---------------------------------------------------------------------------
// Text column

TldTextColumn::TldTextColumn(TDesignSection section)
    : TldBody(section)
{
    setType(etTextColumn);
    ApplyItemFont(font);
}

void TldTextColumn::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int p = plat::Screen::pixelsPerInch();
    const int m = MarginPixels(margin);
    // Top and bottom both move down by a quarter inch, so the box keeps the column's full height,
    // while the margin narrows it at the left and right only.
    plat::Rect box{rect.left + m, rect.top + p / 4, rect.right - m, rect.bottom + p / 4};
    canvas.setBrush(plat::Brush::clear());
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    canvas.setBkMode(plat::bkTransparent);
    // The stored alignment bits go straight in as DT_ flags, and a caption too wide for the box
    // ends in an ellipsis.
    canvas.drawText(QStringLiteral("Text Column"), box, unsigned(Flags32Bits(alignment)) | plat::DT_WORD_ELLIPSIS);
    if (border)
        Outline(canvas, rect);
}

std::span<const TFieldDef<TldTextColumn>> TldTextColumn::Fields()
{
    using T = TldTextColumn;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"FONT", K::Font, &T::font},
        {u"ALIGN", K::Flags32, &T::alignment},
        {u"DEPTHALIGN", K::Bool, &T::depthCentre},
        {u"MARGINS", K::Float, &T::margin},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldTextColumn, TldBody)

// ---------------------------------------------------------------------------
// Vertical text column

TldVerticalText::TldVerticalText(TDesignSection section)
    : TldBody(section)
{
    setType(etVerticalText);
    ApplyItemFont(font);
    // The colour is set but not shown at first: while filling is off, DrawVerticalText paints the
    // ground white.
    m_background = 0x00FFFF;
    m_fillBackground = false;
}

void TldVerticalText::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // Font and text colour must be on the canvas before the call, since DrawVerticalText measures
    // with the one and draws its arrows in the other. It also fills the whole rectangle, so an
    // outline drawn earlier would be lost.
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    DrawVerticalText(canvas, rect, down, QStringLiteral("Vertical Text Col."), m_background, m_fillBackground,
                     arrowStyle, arrows);
    if (border)
        Outline(canvas, rect);
}

std::span<const TFieldDef<TldVerticalText>> TldVerticalText::Fields()
{
    using T = TldVerticalText;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"FONT", K::Font, &T::font},
        {u"DOWN", K::Bool, &T::down},
        {u"ARROW", K::Bool, &T::arrows},
        {u"ARROWSTYLE", K::Byte, &T::arrowStyle},
        {u"FILLBG", K::Bool, &T::m_fillBackground},
        {u"BACKGROUND", K::Color, &T::m_background},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldVerticalText, TldBody)

// ---------------------------------------------------------------------------
// Interval text column

TldIntervalText::TldIntervalText(TDesignSection section)
    : TldBody(section)
{
    setType(etIntervalText);
    ApplyItemFont(font);
}

// Builds the flags Draw() passes for the sample. Values other than 1 and 2 add nothing, which
// means top and left, as those flags are zero. DT_SINGLELINE is needed because DT_VCENTER and
// DT_BOTTOM work only on single-line text. For example, vertical 1 with horizontal 2 centres the
// text in height and sets it to the right.
unsigned TldIntervalText::SampleFlags() const
{
    unsigned flags = 0;
    if (verticalAlign == 1)
        flags |= plat::DT_VCENTER;
    else if (verticalAlign == 2)
        flags |= plat::DT_BOTTOM;
    if (horizontalAlign == 1)
        flags |= plat::DT_CENTER;
    else if (horizontalAlign == 2)
        flags |= plat::DT_RIGHT;
    return flags | plat::DT_WORD_ELLIPSIS | plat::DT_SINGLELINE;
}

void TldIntervalText::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    canvas.setBrush(plat::Brush::clear());
    // This pen and the clear brush serve the sample frame further down, which is drawn after the
    // text and must not hide it.
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    canvas.setBkMode(plat::bkTransparent);
    const int H = rect.bottom - rect.top;
    // The sample interval is the middle third: a height of 100 puts it from 33 to 66. The margin
    // moves only the text, and the frame keeps the full column width.
    const int y1 = rect.top + H / 3;
    const int y2 = y1 + H / 3;
    const int m = MarginPixels(margin);
    plat::Rect box{rect.left + m, y1, rect.right - m, y2};
    canvas.drawText(QStringLiteral("Interval Text"), box, SampleFlags());
    if (frameSample)
        canvas.rectangle(rect.left, y1, rect.right, y2);
    if (border)
        Outline(canvas, rect);
}

std::span<const TFieldDef<TldIntervalText>> TldIntervalText::Fields()
{
    using T = TldIntervalText;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"FONT", K::Font, &T::font},
        {u"VALIGN", K::Byte, &T::verticalAlign},
        {u"HALIGN", K::Byte, &T::horizontalAlign},
        {u"BOX", K::Bool, &T::frameSample},
        {u"MARGINS", K::Float, &T::margin},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldIntervalText, TldBody)

