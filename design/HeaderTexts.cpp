/*
 * Handles the text items of a design: notes, which wrap their text inside a given box, and single
 * texts, whose box follows from an anchor point, the font and the text. Each edit variant derives
 * from its static one and shares its methods, which tell the two apart by type(). For a single
 * text the anchor is what gets loaded, moved and saved; EndResize derives the bounds from it
 * through TextBox and has to run after a change to anything the box depends on. Drawing turns the
 * canvas about the same anchor.
 */
#include "design/HeaderTexts.h"

#include "design/BodyFields.h"
#include "design/DesignGlobals.h"
#include "design/ItemDrawing.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/TextFormat.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

// A coordinate within a billionth of a whole number is that number, so that
// a quarter turn does not widen a box by a pixel through rounding noise.
double Snap(double v)
{
    // Without this, a corner computed as 20.0000000000001 would be rounded out to 21.
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-9 ? r : v;
}

} // namespace

// ---------------------------------------------------------------------------
// Notes

TldStaticNote::TldStaticNote(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderStaticNote);
    ApplyItemFont(font);
}

// The base constructor has already set the static type; setting it again here is what switches on
// the group and the edit look in the shared methods.
TldEditNote::TldEditNote(TDesignSection section)
    : TldStaticNote(section)
{
    text = QStringLiteral("<add your text here>");
    m_entityName = QStringLiteral("Edit-Text");
    group = QStringLiteral("Default");
    setType(etHeaderNote);
}

QString TldStaticNote::Describe()
{
    if (type() == etHeaderNote)
        return group + QLatin1Char('/') + m_entityName + QLatin1Char(' ') + TldBase::Describe();
    return QStringLiteral("Static-Note ") + TldBase::Describe();
}

void TldStaticNote::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const bool border = (options & tbBorder) != 0;
    const bool opaque = (options & tbOpaque) != 0;
    // One rectangle call serves both options. Opaque without a border uses a clear pen, so the
    // fill gets no outline; a border without opaque uses a clear brush, so what lies beneath stays
    // visible.
    if (border || opaque) {
        plat::Pen pen = canvas.pen();
        if (border)
            pen.color = m_foreground;
        else
            pen.style = plat::psClear;
        canvas.setPen(pen);
        canvas.setBrush(opaque ? plat::Brush::solid(m_background) : plat::Brush::clear());
        canvas.rectangle(rect);
        // The pen may have been made clear above, and it stays on the canvas after this item.
        pen.style = plat::psSolid;
        canvas.setPen(pen);
    }

    // The size held to what a page draws, as the compiler writes it.
    TItemFont drawn = font;
    drawn.size = DrawablePoints(font.size);
    plat::Font made = ItemCanvasFont(drawn, canvas);
    // A negative height asks for the character height rather than the cell height, as in GDI.
    // Width 0 leaves the font its natural proportions, and escapement 0 keeps the lines level.
    made.height = -FontHeightForDC(canvas, drawn.size, plat::Screen::pixelsPerInch(), 1);
    made.width = 0;
    made.escapement = 0;
    canvas.setTextColor(font.color);
    // The previous font is kept to be put back at the end. The inner block ends the formatter's
    // life before that happens.
    const plat::Font old = canvas.setFont(made);
    {
        TTextFormat format(canvas, made, drawn.size, canvas.dpiY(), DrawableInches(margins.left),
                           DrawableInches(margins.right), DrawableInches(margins.top),
                           DrawableInches(margins.bottom));
        if (type() == etHeaderNote) {
            format.BackgroundMode = plat::bkOpaque;
            format.BackgroundColour = 0xC0C0C0;
        }
        QString shown = text;
        shown.replace(QStringLiteral("/*"), QStringLiteral("\r\n"));
        plat::Rect r = rect;
        // Adds word breaking to the note's own alignment flags, whichever of the two stored forms
        // of the 32 bits they have.
        format.DrawText(shown, r, unsigned(Flags32Bits(textAlign)) | tfWordBreak);
    }
    canvas.setFont(old);
    plat::Pen pen = canvas.pen();
    pen.color = plat::clBlack;
    canvas.setPen(pen);
    canvas.setBkMode(plat::bkTransparent);
}

std::span<const TFieldDef<TldStaticNote>> TldStaticNote::Fields()
{
    using T = TldStaticNote;
    using K = TFieldKind;
    static const TFieldDef<T> table[] = {
        {u"BACKGROUND", K::Color, &T::m_background},
        {u"FOREGROUND", K::Color, &T::m_foreground},
        {u"TEXT", K::LineText, &T::text},
        {u"FONT", K::Font, &T::font},
        {u"TEXTALIGN", K::Flags32, &T::textAlign},
        {u"OPTIONS", K::TextOptions, &T::options},
    };
    return table;
}

QVariant TldStaticNote::FieldValue(QStringView key) const
{
    // The margins are stored as an element of their own and so are missing from the table. The
    // group is answered only for an edit note; a static note passes that key on.
    if (KeyIs(key, u"MARGINS"))
        return QVariant::fromValue(margins);
    if (type() == etHeaderNote && KeyIs(key, u"GROUP"))
        return group;
    const QVariant v = FieldTableValue<TldStaticNote>(*this, Fields(), key);
    return v.isValid() ? v : TldBase::FieldValue(key);
}

void TldStaticNote::SaveChildren(QDomElement& e) const
{
    // An edit note's group, the fields, then the margins (written in the
    // form of a location with the note's LOCID).
    if (type() == etHeaderNote)
        XmlAddText(e, QStringLiteral("GROUP"), group);
    SaveFieldTable<TldStaticNote>(*this, Fields(), e);
    QDomElement m = XmlAddChild(e, QStringLiteral("MARGINS"));
    WriteXmlLocation(margins, locId(), m);
}

void TldStaticNote::LoadChild(const QDomElement& c)
{
    if (XmlNameIs(c, u"GROUP")) {
        // A static note consumes a GROUP child without keeping it.
        if (type() == etHeaderNote)
            group = c.text();
    } else if (XmlNameIs(c, u"MARGINS")) {
        // The margins are saved in the form of a location, which brings a LOCID along. It is
        // dropped here, so the note's own id is not touched by its margins.
        std::uint8_t ignored = 0;
        ReadXmlLocation(c, margins, ignored);
    } else {
        LoadFieldTable<TldStaticNote>(*this, Fields(), c);
    }
}

// ---------------------------------------------------------------------------
// Texts

TldStaticText::TldStaticText(TDesignSection section)
    : TldBase(section)
{
    setType(etStaticText);
    ApplyItemFont(font);
    m_background = 0x00FFFF;
    m_fillBackground = false;
    EndResize();
}

TldEditText::TldEditText(TDesignSection section)
    : TldStaticText(section)
{
    text = QStringLiteral("Edit-Text");
    group = QStringLiteral("Default");
    setType(etEditText);
    // The base constructor measured the box before this text was set, so it is measured again.
    EndResize();
}

void TldStaticText::setAnchorPoint(plat::Point p)
{
    m_anchor = p;
    EndResize();
}

// The anchor relative to the corner of the control, which lies one grab margin outside the bounds.
// With the anchor at x 100, the bounds starting at 90 and a margin of 3, the result is 13.
plat::Point TldStaticText::GetAnchor() const
{
    const int g = gGrabSize.size();
    return plat::Point{m_anchor.x - (m_rect.left - g), m_anchor.y - (m_rect.top - g)};
}

// The inverse of GetAnchor: 13 + 87 gives 100 again. Unlike setAnchorPoint it leaves the bounds
// alone, so EndResize is still to be called.
void TldStaticText::SetAnchor(const plat::Point& p)
{
    const int g = gGrabSize.size();
    m_anchor = plat::Point{p.x + (m_rect.left - g), p.y + (m_rect.top - g)};
}

QString TldStaticText::Describe()
{
    if (type() == etEditText)
        return group + QLatin1Char('/') + m_entityName + QLatin1Char(' ') + TldBase::Describe();
    return QStringLiteral("Static-Text ") + TldBase::Describe();
}

void TldStaticText::AddCoordinates(QStringList& list)
{
    // Only the corner is listed, since the size of a text follows from its font and wording.
    const TInchRect a = SavedLocation();
    list << FixedText(a.left, 4) << FixedText(a.top, 4);
}

// Finds the pixel box around a text hung on its anchor. By default the anchor is the top left
// corner; bit 2 puts it at the right edge, bit 1 at the centre and bit 8 at the bottom. Bit 2 is
// tested first and wins over bit 1. A text 40 wide at x 100 with bit 2 spans 60 to 100.
plat::Rect TldStaticText::TextBox(plat::Point anchor, plat::Size extent, std::uint32_t textAlign, int angle)
{
    const int w = extent.cx, h = extent.cy;
    if (angle == 0) {
        plat::Rect box{anchor.x, anchor.y, anchor.x + w, anchor.y + h};
        int dx = 0;
        if (textAlign & 2)
            dx = w;
        else if (textAlign & 1)
            dx = w / 2;
        box.left -= dx;
        box.right -= dx;
        if (textAlign & 8) {
            box.top -= h;
            box.bottom -= h;
        }
        return box;
    }
    // The unturned box relative to the anchor, turned about it.
    double x1 = 0, x2 = w, y1 = 0, y2 = h;
    if (textAlign & 2) {
        x1 = -w;
        x2 = 0;
    } else if (textAlign & 1) {
        // Divided as a floating-point number, so an odd width keeps its half pixel until the
        // corners are turned.
        x1 = -w / 2.0;
        x2 = w / 2.0;
    }
    if (textAlign & 8) {
        y1 = -h;
        y2 = 0;
    }
    // A text 20 by 10 turned by 90 degrees has its corners at (0, 0), (0, -20), (10, -20) and (10,
    // 0): it runs upwards from the anchor, and its box is 10 wide and 20 high.
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        // Counter-clockwise on a screen whose y axis points down.
        const double rx = Snap(xs[i] * c + ys[i] * s);
        const double ry = Snap(-xs[i] * s + ys[i] * c);
        if (i == 0 || rx < minX)
            minX = rx;
        if (i == 0 || rx > maxX)
            maxX = rx;
        if (i == 0 || ry < minY)
            minY = ry;
        if (i == 0 || ry > maxY)
            maxY = ry;
    }
    // Rounds outwards on all four sides, so no part of a turned corner falls outside the box.
    return plat::Rect{anchor.x + int(std::floor(minX)), anchor.y + int(std::floor(minY)),
                      anchor.x + int(std::ceil(maxX)), anchor.y + int(std::ceil(maxY))};
}

void TldStaticText::EndResize()
{
    // The box is computed headless too, so loaded designs know the extent
    // of their texts (section bottoms, previews).
    SetBoundsFromRect(TextBox(m_anchor, ItemTextExtent(font, text), std::uint32_t(Flags32Bits(textAlign)), angle));
}

// Moves the anchor and derives the box from it; shifting the bounds alone would be undone by the
// next EndResize.
void TldStaticText::MoveBy(int dx, int dy)
{
    m_anchor.x += dx;
    m_anchor.y += dy;
    EndResize();
}

void TldStaticText::SetRect(const plat::Rect& r)
{
    m_anchor = plat::Point{r.left, r.top};
    TldBase::SetRect(r);
}

void TldStaticText::Draw(plat::Canvas& canvas, const plat::Rect&) const
{
    const plat::Point P = m_anchor;
    const plat::XForm saved = canvas.worldTransform();
    if (angle != 0) {
        // The angle is negated because y points down, which makes a positive angle turn
        // counter-clockwise, as TextBox does. The two offsets are chosen so that the anchor maps
        // onto itself and the text turns about that point.
        const double a = -angle * M_PI / 180.0;
        plat::XForm x;
        x.eM11 = std::cos(a);
        x.eM12 = std::sin(a);
        x.eM21 = -std::sin(a);
        x.eM22 = std::cos(a);
        x.eDx = P.x - P.x * std::cos(a) + P.y * std::sin(a);
        x.eDy = P.y - P.y * std::cos(a) - P.x * std::sin(a);
        canvas.setWorldTransform(x);
    }
    canvas.setFont(ItemCanvasFont(font, canvas));
    canvas.setTextColor(font.color);
    // Asked for at angle 0 even for a turned text, as the canvas already does the turning. The
    // extent is measured with the font just selected on this canvas.
    const plat::Rect box = TextBox(P, canvas.textExtent(text), std::uint32_t(Flags32Bits(textAlign)), 0);
    const plat::Rect wide{box.left - 2, box.top, box.right + 2, box.bottom};
    // A fill of its own takes precedence over the background an edit text otherwise gets behind
    // its characters.
    if (m_fillBackground) {
        canvas.fillRect(wide, plat::Brush::solid(m_background));
        canvas.setBkMode(plat::bkTransparent);
    } else if (type() == etEditText) {
        canvas.setBkMode(plat::bkOpaque);
        canvas.setBkColor(0xC0C0C0);
    } else {
        canvas.setBkMode(plat::bkTransparent);
    }
    // TextBox has already applied the alignment, so the text is put out from its top left corner;
    // aligning again on the canvas would shift it twice.
    canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    canvas.textOut(box.left, box.top, text);
    // Otherwise the items drawn next would be turned too.
    if (angle != 0)
        canvas.setWorldTransform(saved);
}

std::span<const TFieldDef<TldStaticText>> TldStaticText::Fields()
{
    using T = TldStaticText;
    using K = TFieldKind;
    static const TFieldDef<T> table[] = {
        {u"TEXT", K::Text, &T::text},
        {u"FONT", K::Font, &T::font},
        {u"TEXTALIGN", K::Flags32, &T::textAlign},
        {u"ANGLE", K::Int, &T::angle},
        {u"FILLBG", K::Bool, &T::m_fillBackground},
        {u"BACKGROUND", K::Color, &T::m_background},
    };
    return table;
}

QVariant TldStaticText::FieldValue(QStringView key) const
{
    if (type() == etEditText && KeyIs(key, u"GROUP"))
        return group;
    const QVariant v = FieldTableValue<TldStaticText>(*this, Fields(), key);
    return v.isValid() ? v : TldBase::FieldValue(key);
}

bool TldStaticText::PlacedAsRead(const TInchRect& now) const
{
    // Right and bottom are left out, because they depend on the font's measurements and not on
    // where the text was placed.
    return SamePixel(now.left, m_location.left) && SamePixel(now.top, m_location.top);
}

TInchRect TldStaticText::LocationToSave() const
{
    // The anchor serves as both corners, so the saved location has no width or height.
    return PixelsToInches(plat::Rect{m_anchor.x, m_anchor.y, m_anchor.x, m_anchor.y});
}

bool TldStaticText::LoadFromXML(const QDomElement& element)
{
    if (!TldBase::LoadFromXML(element))
        return false;
    // The text, font, alignment and angle may be read after the location, so the box is only right
    // once the whole element is in.
    EndResize();
    return true;
}

bool TldStaticText::LoadLocation(const QDomElement& child)
{
    if (!ReadLocation(child, m_location))
        return false;
    const plat::Rect r = InchesToPixels(m_location);
    // Only the left top corner counts; the stored right and bottom do not reach the box.
    m_anchor = plat::Point{r.left, r.top};
    EndResize();
    return true;
}

void TldStaticText::SaveChildren(QDomElement& e) const
{
    // An edit text's group, then the colours as the text's element begins
    // (BACKGROUND again among the fields), then the fields.
    if (type() == etEditText)
        XmlAddText(e, QStringLiteral("GROUP"), group);
    XmlAddColor(e, QStringLiteral("BACKGROUND"), m_background);
    XmlAddColor(e, QStringLiteral("FOREGROUND"), m_foreground);
    SaveFieldTable<TldStaticText>(*this, Fields(), e);
}

void TldStaticText::LoadChild(const QDomElement& c)
{
    // FOREGROUND is written but not read: a text's colour is its font's.
    if (XmlNameIs(c, u"GROUP")) {
        // As with the notes, a static text takes a GROUP child without storing it.
        if (type() == etEditText)
            group = c.text();
    } else {
        LoadFieldTable<TldStaticText>(*this, Fields(), c);
    }
}
