/*
 * Implements two body columns of a design, one for lithology and one for descriptions, each
 * drawing a sample of itself. A static field table per class ties the stored names to members, and
 * saving, loading and lookup by key all run over that table, so a new property needs one entry
 * there to take part in all three. Draw works from the members and the given rectangle alone and
 * sets the canvas state it needs first.
 */
#include "design/LithologyColumns.h"

#include "design/BodyPaint.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"

// ---------------------------------------------------------------------------
// TldLithology

TldLithology::TldLithology(TDesignSection section)
    : TldBody(section)
{
    setType(etLithology);
}

std::span<const TFieldDef<TldLithology>> TldLithology::Fields()
{
    using T = TldLithology;
    // The table is static, so the returned span stays valid after the call. The names are what
    // saved designs contain; renaming one would leave its value in existing files unmatched.
    static const TFieldDef<T> table[] = {
        {u"Border", TFieldKind::Bool, &T::border},
        {u"PROFILE", TFieldKind::Bool, &T::profile},
        {u"PROFILENAME", TFieldKind::Text, &T::profileName},
        {u"PROFILELEFTVAL", TFieldKind::Float, &T::profileLeftValue},
        {u"PROFILERIGHTVAL", TFieldKind::Float, &T::profileRightValue},
        {u"PROFILELEFT2RIGHT", TFieldKind::Bool, &T::profileLeftToRight},
    };
    return table;
}

void TldLithology::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldLithology>(*this, Fields(), element);
}

void TldLithology::LoadChild(const QDomElement& child)
{
    LoadFieldTable<TldLithology>(*this, Fields(), child);
}

QVariant TldLithology::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldLithology>(*this, Fields(), key);
    // An invalid variant means the key is not in this table, so the base class gets its turn.
    return v.isValid() ? v : TldBody::FieldValue(key);
}

void TldLithology::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // Under GDI a monochrome pattern brush takes its two colours from the text and background
    // colours, which is why they are set before the fill.
    canvas.setBrush(ItemBitmapBrush(6));
    canvas.setTextColor(plat::clBlack);
    canvas.setBkMode(plat::bkOpaque);
    canvas.setBkColor(0x00FFFF);
    if (profile) {
        const auto pts = MakeSamplePoints(rect, profileLeftToRight);
        canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
        canvas.polygon(std::vector<plat::Point>(pts.begin(), pts.end()));
    } else {
        // The clear pen leaves the filled rectangle without an outline; an edge appears only if
        // border is set.
        canvas.setPen(plat::Pen{plat::psClear, 0, plat::clBlack});
        canvas.rectangle(rect);
    }
    // Dropping the pattern brush keeps shapes drawn later on this canvas from being filled with
    // it.
    canvas.setBrush(plat::Brush::clear());
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldDescription

TldDescription::TldDescription(TDesignSection section)
    : TldBody(section)
{
    setType(etDescription);
    ApplyItemFont(font);
}

std::span<const TFieldDef<TldDescription>> TldDescription::Fields()
{
    using T = TldDescription;
    // Keys must stay spelled exactly as they are, PLOTKEYWORDCOLORN included, because saving and
    // loading share them.
    static const TFieldDef<T> table[] = {
        {u"Border", TFieldKind::Bool, &T::border},
        {u"FONT", TFieldKind::Font, &T::font},
        {u"ALIGN", TFieldKind::Int, &T::alignment},
        {u"MARGINS", TFieldKind::Float, &T::margin},
        {u"AUTO", TFieldKind::Bool, &T::offsetDescriptions},
        {u"MOVE", TFieldKind::Bool, &T::moveUp},
        {u"PLOTKEYWORD", TFieldKind::Bool, &T::plotKeyword},
        {u"PLOTKEYWORDCOLORN", TFieldKind::Bool, &T::keywordColon},
        {u"PLOTDESCRIPTION", TFieldKind::Bool, &T::plotDescription},
        {u"PLOTLINE", TFieldKind::Bool, &T::intervalDividers},
        {u"PLOTPARENS", TFieldKind::Bool, &T::parentheses},
        {u"ABSOLUTE", TFieldKind::Bool, &T::positiveDepth},
        {u"ELEVATION", TFieldKind::Bool, &T::elevation},
        {u"NEWLINE", TFieldKind::Bool, &T::newLine},
        {u"TOP", TFieldKind::Bool, &T::top},
        {u"BASE", TFieldKind::Bool, &T::base},
        {u"PREFIX", TFieldKind::Text, &T::prefix},
        {u"SEPARATOR", TFieldKind::Text, &T::separator},
        {u"POSTFIX", TFieldKind::Text, &T::postfix},
        {u"DECIMALS", TFieldKind::Int, &T::decimals},
        {u"THOUSANDS", TFieldKind::Bool, &T::thousands},
    };
    return table;
}

void TldDescription::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldDescription>(*this, Fields(), element);
}

void TldDescription::LoadChild(const QDomElement& child)
{
    LoadFieldTable<TldDescription>(*this, Fields(), child);
}

QVariant TldDescription::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldDescription>(*this, Fields(), key);
    return v.isValid() ? v : TldBody::FieldValue(key);
}

// Builds the sample from fixed depths 0 and 100 in the order of a real entry. With every option
// on, one decimal, separator "-", prefix "(" and postfix ")", a locale with a decimal point gives
// "(0.0- 100.0)", a line break, then "Keyword: Description".
QString TldDescription::SampleText() const
{
    QString s;
    if (top) {
        s = LocaleFixed(0.0, decimals);
        if (base)
            s += separator + QLatin1Char(' ');
    }
    if (base)
        s += LocaleFixed(100.0, decimals);
    // Prefix and postfix wrap only the depths, so this must come before the keyword and
    // description are appended.
    if (parentheses)
        s = prefix + s + postfix;
    if (newLine)
        s += QStringLiteral("\r\n");
    if (plotKeyword)
        s += QStringLiteral("Keyword");
    if (keywordColon)
        s += QLatin1Char(':');
    if (plotDescription)
        s += QStringLiteral(" Description");
    // With all parts switched off the column would show nothing, so a plain word stands in.
    if (s.isEmpty())
        s = QStringLiteral("Description");
    return s;
}

void TldDescription::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    canvas.setBrush(plat::Brush::clear());
    canvas.setFont(FontSpecToFont(font, canvas.dpiY()));
    canvas.setTextColor(font.color);
    canvas.setBkMode(plat::bkTransparent);
    // A sixteenth of an inch at screen resolution, 6 pixels at 96 ppi.
    const int inset = plat::Screen::pixelsPerInch() / 16;
    const plat::Rect textRect{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
    const QString s = SampleText();
    plat::Rect measured = textRect;
    // DT_CALCRECT draws nothing; it fits the rectangle to the wrapped text, leaving its left edge
    // in place.
    canvas.drawText(s, measured, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    // The fitted block must be moved for centring or right alignment: 100 pixels of room and 60 of
    // text leave 40 free, so alignment 1 shifts by 20 and alignment 2 by 40.
    const int free = textRect.width() - measured.width();
    int shift = 0;
    if (alignment == 2)
        shift = free;
    else if (alignment == 1)
        shift = free / 2;
    measured.left += shift;
    measured.right += shift;
    // The low two bits of alignment serve as the DT_CENTER and DT_RIGHT flags, which align the
    // single lines within the shifted block; the mask keeps other bits from switching on unrelated
    // flags.
    canvas.drawText(s, measured, plat::DT_WORDBREAK | plat::DT_NOPREFIX | (unsigned(alignment) & 3u));
    if (border)
        DrawBorder(canvas, rect);
}
