#include "design/TextColumns.h"

#include "design/FieldValues.h"
#include "design/ItemDrawing.h"
#include "design/Painters.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t ByteOf(const QDomElement& c)
{
    return XmlFieldByte(c);
}

// A margin in inches as whole screen pixels, halves to even; held within
// a page's reach so that a wild value from a file cannot overflow.
int MarginPixels(double inches)
{
    const double v = inches * plat::Screen::pixelsPerInch();
    return plat::RoundHalfEven(std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0);
}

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
    plat::Rect box{rect.left + m, rect.top + p / 4, rect.right - m, rect.bottom + p / 4};
    canvas.setBrush(plat::Brush::clear());
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    canvas.setBkMode(plat::bkTransparent);
    canvas.drawText(QStringLiteral("Text Column"), box, unsigned(Flags32Bits(alignment)) | plat::DT_WORD_ELLIPSIS);
    if (border)
        Outline(canvas, rect);
}

QVariant TldTextColumn::FieldValue(QStringView key) const
{
    if (KeyIs(key, u"Border"))
        return border;
    if (KeyIs(key, u"FONT"))
        return FontField(font);
    if (KeyIs(key, u"ALIGN"))
        return Flags32Field(alignment);
    if (KeyIs(key, u"DEPTHALIGN"))
        return depthCentre;
    if (KeyIs(key, u"MARGINS"))
        return margin;
    return TldBody::FieldValue(key);
}

void TldTextColumn::SaveChildren(QDomElement& e) const
{
    XmlAddBool(e, QStringLiteral("Border"), border);
    XmlAddFont(e, QStringLiteral("FONT"), font);
    XmlAddInt(e, QStringLiteral("ALIGN"), alignment);
    XmlAddBool(e, QStringLiteral("DEPTHALIGN"), depthCentre);
    XmlAddFloat(e, QStringLiteral("MARGINS"), margin);
}

void TldTextColumn::LoadChild(const QDomElement& c)
{
    if (XmlNameIs(c, u"Border"))
        border = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"FONT"))
        ReadXmlFont(c, font);
    else if (XmlNameIs(c, u"ALIGN"))
        alignment = XmlFieldFlags32(c);
    else if (XmlNameIs(c, u"DEPTHALIGN"))
        depthCentre = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"MARGINS"))
        margin = StrToFloatStrict(c.text());
}

// ---------------------------------------------------------------------------
// Vertical text column

TldVerticalText::TldVerticalText(TDesignSection section)
    : TldBody(section)
{
    setType(etVerticalText);
    ApplyItemFont(font);
    m_background = 0x00FFFF;
    m_fillBackground = false;
}

void TldVerticalText::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    DrawVerticalText(canvas, rect, down, QStringLiteral("Vertical Text Col."), m_background, m_fillBackground,
                     arrowStyle, arrows);
    if (border)
        Outline(canvas, rect);
}

QVariant TldVerticalText::FieldValue(QStringView key) const
{
    if (KeyIs(key, u"Border"))
        return border;
    if (KeyIs(key, u"FONT"))
        return FontField(font);
    if (KeyIs(key, u"DOWN"))
        return down;
    if (KeyIs(key, u"ARROW"))
        return arrows;
    if (KeyIs(key, u"ARROWSTYLE"))
        return int(arrowStyle);
    return TldBody::FieldValue(key);
}

void TldVerticalText::SaveChildren(QDomElement& e) const
{
    XmlAddBool(e, QStringLiteral("Border"), border);
    XmlAddFont(e, QStringLiteral("FONT"), font);
    XmlAddBool(e, QStringLiteral("DOWN"), down);
    XmlAddBool(e, QStringLiteral("ARROW"), arrows);
    XmlAddInt(e, QStringLiteral("ARROWSTYLE"), arrowStyle);
    XmlAddBool(e, QStringLiteral("FILLBG"), m_fillBackground);
    QDomElement bg = XmlAddChild(e, QStringLiteral("BACKGROUND"));
    WriteXmlColor(m_background, bg);
}

void TldVerticalText::LoadChild(const QDomElement& c)
{
    if (XmlNameIs(c, u"Border"))
        border = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"FONT"))
        ReadXmlFont(c, font);
    else if (XmlNameIs(c, u"DOWN"))
        down = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"ARROW"))
        arrows = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"ARROWSTYLE"))
        arrowStyle = ByteOf(c);
    else if (XmlNameIs(c, u"FILLBG"))
        m_fillBackground = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"BACKGROUND"))
        m_background = ReadXmlColor(c);
}

// ---------------------------------------------------------------------------
// Interval text column

TldIntervalText::TldIntervalText(TDesignSection section)
    : TldBody(section)
{
    setType(etIntervalText);
    ApplyItemFont(font);
}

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
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    canvas.setBkMode(plat::bkTransparent);
    const int H = rect.bottom - rect.top;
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

QVariant TldIntervalText::FieldValue(QStringView key) const
{
    if (KeyIs(key, u"Border"))
        return border;
    if (KeyIs(key, u"FONT"))
        return FontField(font);
    if (KeyIs(key, u"VALIGN"))
        return int(verticalAlign);
    if (KeyIs(key, u"HALIGN"))
        return int(horizontalAlign);
    if (KeyIs(key, u"BOX"))
        return frameSample;
    if (KeyIs(key, u"MARGINS"))
        return margin;
    return TldBody::FieldValue(key);
}

void TldIntervalText::SaveChildren(QDomElement& e) const
{
    XmlAddBool(e, QStringLiteral("Border"), border);
    XmlAddFont(e, QStringLiteral("FONT"), font);
    XmlAddInt(e, QStringLiteral("VALIGN"), verticalAlign);
    XmlAddInt(e, QStringLiteral("HALIGN"), horizontalAlign);
    XmlAddBool(e, QStringLiteral("BOX"), frameSample);
    XmlAddFloat(e, QStringLiteral("MARGINS"), margin);
}

void TldIntervalText::LoadChild(const QDomElement& c)
{
    if (XmlNameIs(c, u"Border"))
        border = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"FONT"))
        ReadXmlFont(c, font);
    else if (XmlNameIs(c, u"VALIGN"))
        verticalAlign = ByteOf(c);
    else if (XmlNameIs(c, u"HALIGN"))
        horizontalAlign = ByteOf(c);
    else if (XmlNameIs(c, u"BOX"))
        frameSample = XmlTextToBool(c.text());
    else if (XmlNameIs(c, u"MARGINS"))
        margin = StrToFloatStrict(c.text());
}
