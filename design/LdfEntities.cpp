// The reader of .ldf design files: each component record becomes an entity
// of its registered class. The entity's own element (as it saves it with
// its defaults) is changed field by field from the record and read back by
// the entity, so the fields and their checks are the entity's field tables.

#include "design/LdfFile.h"

#include "design/ColumnGrids.h"
#include "design/CurveLegend.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/ItemDrawing.h"
#include "design/TldBase.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/XmlNodes.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>

namespace {

// The element of one entity, changed child by child.
class TRecordElement {
public:
    // The entity saves itself under a throwaway SECTION parent, and its first child there is the
    // element to edit. A field that no case of MakeEntity sets therefore keeps the default the
    // entity wrote, and that default is what gets read back.
    TRecordElement(TldBase& entity)
    {
        QDomElement sec = m_doc.createElement(QStringLiteral("SECTION"));
        m_doc.appendChild(sec);
        entity.SaveToXML(sec);
        m_e = sec.firstChildElement();
    }
    QDomElement& element() { return m_e; }

    // Every direct child of the name (any case) is replaced by the one the
    // writer makes; one is appended when there is none.
    template <class Fn>
    void Set(const QString& key, Fn write)
    {
        // The Xml writers append to a parent, so the writer runs on a scratch element that is
        // never attached to the tree, and its result is lifted out. Just the first child is taken,
        // so a writer passed here must make a single element.
        QDomElement scratch = m_doc.createElement(QStringLiteral("X"));
        write(scratch, key);
        const QDomElement made = scratch.firstChildElement();
        bool found = false;
        for (const QDomElement& c : XmlChildElements(m_e))
            if (XmlNameIs(c, key)) {
                // A DOM node has one parent, so inserting the same node twice would move it rather
                // than copy it. Cloning lets duplicates of the key all receive the new value,
                // whichever one the entity reads back.
                m_e.replaceChild(made.cloneNode(true), c);
                found = true;
            }
        if (!found)
            m_e.appendChild(made.cloneNode(true));
    }
    void Text(const QString& key, const QString& v)
    {
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddText(p, k, v); });
    }
    void Bool(const QString& key, bool v)
    {
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddBool(p, k, v); });
    }
    void Int(const QString& key, std::int64_t v)
    {
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddInt(p, k, v); });
    }
    void Float(const QString& key, double v)
    {
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddFloat(p, k, v); });
    }
    // A colour in the form the entity writes it: an element with RED,
    // GREEN and BLUE, or a decimal integer.
    void Color(const QString& key, std::int32_t v)
    {
        // The low 24 bits hold the colour and the high byte is dropped, so a stored -1 becomes
        // 0xFFFFFF.
        const plat::COLORREF c = plat::COLORREF(v) & 0xFFFFFF;
        // The default the entity saved decides the form. A child without a RED attribute means the
        // entity keeps this colour as a number. A missing child, or one with RED, gets the element
        // form.
        const QDomElement old = XmlFindChild(m_e, key);
        if (!old.isNull() && !old.hasAttribute(QStringLiteral("RED")) && !old.hasAttribute(QStringLiteral("red")))
            Int(key, std::int64_t(c));
        else
            Set(key, [&](QDomElement& p, const QString& k) { XmlAddColor(p, k, c); });
    }
    void Font(const QString& key, const QString& name, int size, int style, std::int32_t color)
    {
        TItemFont f;
        f.name = name;
        f.size = size;
        // The four low style bits are kept, so a stored 0x1F is taken as 0x0F.
        f.style = unsigned(style) & 0x0F;
        f.color = plat::COLORREF(color) & 0xFFFFFF;
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddFont(p, k, f); });
    }
    void Pen(const QString& key, int style, std::int32_t color, int width)
    {
        const TPenRecord pen = MakePen(style, plat::COLORREF(color) & 0xFFFFFF, width);
        Set(key, [&](QDomElement& p, const QString& k) { XmlAddPen(p, k, pen); });
    }
    void Brush(const QString& key, int style, std::int32_t color)
    {
        TBrushSpec b;
        b.style = std::uint8_t(style);
        b.color = plat::COLORREF(color) & 0xFFFFFF;
        Set(key, [&](QDomElement& p, const QString& k) {
            QDomElement e = XmlAddChild(p, k);
            WriteXmlBrush(b, e);
        });
    }
    void Location(const TInchRect& r, int section)
    {
        Set(QStringLiteral("LOCATION"), [&](QDomElement& p, const QString& k) {
            QDomElement e = XmlAddChild(p, k);
            WriteXmlLocation(r, section, e);
        });
    }
    void Grids(const TLDComp& c, int horzOff, int vertOff)
    {
        // Both blocks are packed, and their fields are read at offsets relative to the start the
        // caller passes. A curve passes 132 and 184, so its horizontal major colour is at 136 and
        // its vertical major interval at 190, six bytes after the minor one. The four callers all
        // place the vertical block 52 bytes after the horizontal one.
        THorzGrid h;
        h.minorCount = c.i16(horzOff);
        h.majorCount = c.i16(horzOff + 2);
        h.majorPen = MakePen(c.u8(horzOff + 12), plat::COLORREF(c.i32(horzOff + 4)) & 0xFFFFFF, c.i16(horzOff + 16));
        h.minorPen = MakePen(c.u8(horzOff + 13), plat::COLORREF(c.i32(horzOff + 8)) & 0xFFFFFF, c.i16(horzOff + 14));
        h.linear = c.flag(horzOff + 18);
        h.plot = c.flag(horzOff + 19);
        TVertGrid v;
        v.minorInterval = c.real6(vertOff);
        v.majorInterval = c.real6(vertOff + 6);
        v.majorPen = MakePen(c.u8(vertOff + 24), plat::COLORREF(c.i32(vertOff + 12)) & 0xFFFFFF, c.i16(vertOff + 20));
        v.minorPen = MakePen(c.u8(vertOff + 25), plat::COLORREF(c.i32(vertOff + 16)) & 0xFFFFFF, c.i16(vertOff + 22));
        v.plot = c.flag(vertOff + 26);
        // The grids name their own elements when they save, so the key given to Set here just
        // selects the child to replace. It has to match the name the grid writes, or the element
        // already there would be swapped for one of another name.
        Set(QStringLiteral("HORZGRID"), [&](QDomElement& p, const QString&) { h.SaveToXML(p); });
        Set(QStringLiteral("VERTGRID"), [&](QDomElement& p, const QString&) { v.SaveToXML(p); });
    }

private:
    QDomDocument m_doc;
    // A handle into the tree of m_doc, not a copy: a change made through it is a change to the
    // document.
    QDomElement m_e;
};

// The edition defaults, written into the record before its fields are
// taken.
void ApplyEditionDefaults(TLDComp& c, int edition, int ppi)
{
    // The blocks add up: a 2001 record passes through all three, a record older than 2004 through
    // the first two, and a 2005 record through none. They overwrite the record at the offsets
    // MakeEntity reads, so this has to run before it. A 2001 curve, for instance, gets its true
    // depth and dip flags from the first block and its colours from the last.
    const int t = c.type();
    if (edition < 2005) {
        if (t == etDescription) {
            c.setStr(184, 7, QStringLiteral(","));
            // The prefix and postfix are single bytes in the record. MakeEntity decodes each into
            // a one-character text.
            c.setU8(192, '(');
            c.setU8(193, ')');
        } else if (t == etCurve) {
            c.setFlag(329, false);
            c.setFlag(330, true);
        } else if (t == etVertLine) {
            // MakeEntity takes the left edge of the line from offset 120, so for older editions it
            // is derived from the pixel rectangle. A left of 95 at 96 pixels per inch gives 96 /
            // 96 = 1.0 inch.
            c.setF32(120, float(double(c.rect.left + 1) / ppi));
        } else if (t == etRasterColumn) {
            c.setFlag(120, false);
            c.setFlag(121, false);
        } else if (t == etHeaderSymbol) {
            c.setFlag(124, false);
            // Offset 4 is the background colour and offset 48 the name that MakeEntity writes as
            // SYMNAME, so whatever an older record held in those places is replaced.
            c.setI32(4, 0xFFFFFF);
            c.setStr(48, 64, QString());
        }
    }
    if (edition < 2004) {
        if (t == etLithology) {
            c.setFlag(118, false);
            c.setStr(119, 64, QString());
            // The profile is switched off above, but its scale still gets a usable span of 0 to
            // 100.
            c.setF64(184, 0.0);
            c.setF64(192, 100.0);
            c.setFlag(200, false);
        } else if (t == etCurve) {
            // The direction follows from the order of the scale limits: 0 to 100 runs left to
            // right, 100 to 0 does not, and equal limits count as not.
            c.setFlag(328, c.f32(120) < c.f32(124));
        }
    }
    if (edition == 2001) {
        switch (t) {
        case etDescription:
            c.setFlag(159, true);
            c.setU8(160, 0);
            c.setF64(168, 0.0);
            // Clearing this byte turns off all six label options that MakeEntity unpacks from it,
            // from TOP to ELEVATION.
            c.setU8(176, 0);
            c.setI32(180, 2);
            break;
        case etScaleBar: {
            // The sign of the value at 148 becomes the label location: zero or more gives 1, a
            // negative value gives 0.
            c.setU8(208, c.f32(148) >= 0 ? 1 : 0);
            const int a = c.i16(192);
            // The sign of the old angle is reduced to a code that MakeEntity turns back into
            // degrees: positive gives 0 and then -90, zero gives 1 and then 0, negative gives 2
            // and then 90.
            c.setU8(209, a > 0 ? 0 : a == 0 ? 1 : 2);
            c.setFlag(210, false);
            c.setFlag(211, true);
            c.setStr(48, 64, QStringLiteral("Scalebar0"));
            break;
        }
        case etCurve:
            c.setFlag(317, false);
            c.setFlag(318, false);
            // Colours are in COLORREF order with blue in the high byte, so 0x800000 is a dark blue
            // and 0x0000FF is red.
            c.setI32(320, 0x800000);
            c.setI32(324, 0x0000FF);
            c.setFlag(328, c.f32(120) < c.f32(124));
            break;
        case etHistogram:
            c.setFlag(242, false);
            c.setFlag(243, false);
            c.setI32(244, 0x800000);
            c.setI32(248, 0x0000FF);
            break;
        case etTextColumn:
            c.setI32(156, 256);
            c.setF64(160, 0.05);
            break;
        case etCrossPlot:
            c.setFlag(368, false);
            break;
        default:
            break;
        }
    }
}

// A single as the decimal it was written from (0.1f gives 0.1), so the
// design file keeps the numbers a user typed.
double Single(float f)
{
    // Infinity and NaN have no decimal that could be stored, so they become 0 here instead of
    // refusing the file.
    if (!std::isfinite(f))
        return 0.0;
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    // Widening 0.1f directly would give about 0.10000000149, while the text "0.1" parses to the
    // double 0.1. The shortest form of a float fits easily in 32 characters, so the result needs
    // no error check.
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    return QByteArray(buf, int(res.ptr - buf)).toDouble();
}

// The type numbers a record may have. Within 0 to 33 the gaps are 17, 18, 21, 25, 27 and 30, which
// MakeEntity refuses even when a class is registered for them.
bool HasLdfRow(int t)
{
    switch (t) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 13: case 14: case 15: case 16: case 19: case 20: case 22: case 23: case 24: case 26: case 28: case 29:
    case 31: case 32: case 33:
        return true;
    default:
        return false;
    }
}

// The entity of one record.
std::unique_ptr<TldBase> MakeEntity(const TLDComp& c, const plat::ByteReader& r, int ppi)
{
    const int t = c.type();
    // Both tests are needed: a number can have a registered class and yet not be a record type, or
    // be a record type with no class registered.
    const TEntityClassInfo* info = FindEntityClassByType(TEntityType(t));
    if (!HasLdfRow(t) || !info)
        throw EDesignError(QStringLiteral("Invalid type \"%1\" (#%2)").arg(EntityTypeName(t)).arg(t));
    const int section = c.section();
    if (section >= kSectionCount)
        r.fail(QStringLiteral("the section %1 is not a section of a design").arg(section));
    // Two instances are made of each entity. This one just supplies the element with its defaults.
    // The one returned is created at the end and loaded from the edited element, so the record's
    // values pass through the entity's own loading checks.
    std::unique_ptr<TldBase> entity = info->create(TDesignSection(section));
    TRecordElement x(*entity);
    auto S = [&](int off, int n) { return c.str(off, n, &r); };
    // 32-bit values go through Single to regain their short decimal. The f64 fields are already
    // doubles and are written as they are.
    auto F = [&](int off) { return Single(c.f32(off)); };
    const std::int32_t colorA = c.i32(0);
    const std::int32_t colorB = c.i32(4);
    const bool fill = c.flag(8);
    // The entity lies on the record's location as stored (a body column from
    // 4 to 204 pixels down), so a design saved as .ldfx keeps its numbers.
    TInchRect loc = c.location();
    // Each axis is sorted on its own, so a rectangle stored from right to left or bottom to top
    // still has its left and top first. A case below may replace loc with coordinates of its own.
    if (loc.left > loc.right)
        std::swap(loc.left, loc.right);
    if (loc.top > loc.bottom)
        std::swap(loc.top, loc.bottom);
    if (section == dsBody) {
        // At 96 pixels per inch this is about 0.042 to 2.125 inches, whatever height the record
        // holds.
        loc.top = 4.0 / ppi;
        loc.bottom = 204.0 / ppi;
    }
    // Taken after the sorting and the body heights, so a case that rebuilds loc can still use the
    // settled top and bottom.
    const TInchRect pix = loc;
    const QString name = S(48, 64);
    // Called just by the types that keep a name of their own. The others leave ENTNAME at the
    // entity's default, and a header symbol stores the same text as SYMNAME instead.
    auto Name = [&] { x.Text(QStringLiteral("ENTNAME"), name); };
    auto Q = [](const char* k) { return QString::fromLatin1(k); };

    switch (t) {
    case etStaticText:
    case etEditText: {
        const QString text = S(167, 120);
        const int angle = c.i16(164);
        x.Font(Q("FONT"), S(128, 32), c.i16(162), c.u8(166), colorA);
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), false);
        x.Int(Q("ANGLE"), angle);
        x.Text(Q("TEXT"), text);
        if (t == etEditText) {
            Name();
            // The same field, with the same offset and length, from which LoadFromLDF gathers the
            // group names. The two must stay in step.
            x.Text(Q("GROUP"), S(288, 87));
        }
        TItemFont f;
        f.name = S(128, 32);
        f.size = c.i16(162);
        f.style = c.u8(166) & 0x0F;
        int h = 0;
        // The text height is measured just for slanted text. At 0, 90 and -90 degrees the anchor
        // is worked out with a height of 0.
        if (angle != 0 && angle != 90 && angle != -90)
            h = ItemTextExtent(f, text).cy;
        // The anchor comes from the record's location as stored, not from the sorted loc, and
        // brings the alignment flags that go with it.
        const TOldTextAnchor a = OldTextAnchor(c.location(), h, angle, ppi);
        x.Int(Q("TEXTALIGN"), a.flags);
        const double ax = double(a.anchor.x) / ppi, ay = double(a.anchor.y) / ppi;
        // The text is placed by a point, so all four sides collapse onto the anchor. An anchor at
        // pixel (96, 48) with 96 pixels per inch gives left and right 1.0, top and bottom 0.5.
        loc = TInchRect{ax, ay, ax, ay};
        break;
    }
    case etHeaderLine:
        x.Pen(Q("PEN"), c.u8(138), colorA, c.i16(136));
        // The end points have fields of their own and replace the sorted rectangle. They are not
        // sorted themselves, because swapping one axis would mirror a sloping line.
        loc = TInchRect{F(120), F(124), F(128), F(132)};
        break;
    case etHeaderRectangle:
        x.Pen(Q("PEN"), c.u8(120), colorA, c.i16(118));
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), fill);
        break;
    case etHeaderPicture:
        // The record keeps the opposite of STRETCH, so a set flag turns stretching off.
        x.Bool(Q("STRETCH"), !c.flag(132));
        break;
    case etLithology:
        Name();
        x.Bool(Q("Border"), c.flag(117));
        x.Bool(Q("PROFILE"), c.flag(118));
        x.Text(Q("PROFILENAME"), S(119, 64));
        x.Float(Q("PROFILELEFTVAL"), c.f64(184));
        x.Float(Q("PROFILERIGHTVAL"), c.f64(192));
        x.Bool(Q("PROFILELEFT2RIGHT"), c.flag(200));
        break;
    case etDescription: {
        Name();
        x.Font(Q("FONT"), S(117, 32), c.i16(150), c.u8(152), 0);
        x.Bool(Q("AUTO"), c.flag(153));
        x.Bool(Q("PLOTKEYWORD"), c.flag(154));
        x.Bool(Q("PLOTKEYWORDCOLORN"), c.flag(155));
        x.Bool(Q("PLOTLINE"), c.flag(156));
        x.Bool(Q("Border"), c.flag(157));
        x.Bool(Q("PLOTDESCRIPTION"), c.flag(158));
        x.Bool(Q("MOVE"), c.flag(159));
        x.Int(Q("ALIGN"), c.u8(160));
        x.Float(Q("MARGINS"), c.f64(168));
        // Six options are packed in one byte. A value of 41 is 32 + 8 + 1 and sets ELEVATION,
        // PLOTPARENS and TOP.
        const int flags = c.u8(176);
        x.Bool(Q("TOP"), flags & 1);
        x.Bool(Q("BASE"), flags & 2);
        x.Bool(Q("NEWLINE"), flags & 4);
        x.Bool(Q("PLOTPARENS"), flags & 8);
        x.Bool(Q("ABSOLUTE"), flags & 16);
        x.Bool(Q("ELEVATION"), flags & 32);
        x.Int(Q("DECIMALS"), c.i32(180));
        x.Text(Q("SEPARATOR"), S(184, 7));
        x.Text(Q("PREFIX"), plat::FromWindows1252(QByteArray(1, char(c.u8(192)))));
        x.Text(Q("POSTFIX"), plat::FromWindows1252(QByteArray(1, char(c.u8(193)))));
        x.Bool(Q("THOUSANDS"), false);
        break;
    }
    case etScaleBar: {
        Name();
        x.Int(Q("STYLE"), c.u8(117));
        // Tick ends are hundredths of an inch in the entity.
        x.Float(Q("MAJLEFT"), F(124) * 100.0);
        x.Float(Q("MAJRIGHT"), F(128) * 100.0);
        x.Float(Q("MINLEFT"), F(132) * 100.0);
        x.Float(Q("MINRIGHT"), F(136) * 100.0);
        // These two are written unscaled, unlike the four tick ends before them.
        x.Float(Q("MAJTICK"), F(140));
        x.Float(Q("MINTICK"), F(144));
        x.Font(Q("FONT"), S(152, 32), c.i16(186), c.u8(188), 0);
        x.Int(Q("DECIMALS"), c.i16(190));
        x.Bool(Q("ABSOLUTE"), c.flag(194));
        x.Bool(Q("CONVERT"), c.flag(195));
        x.Int(Q("INDEX"), c.i32(196));
        x.Float(Q("VALUE"), c.f64(200));
        x.Int(Q("LABEL_LOCATION"), c.u8(208));
        const int code = c.u8(209);
        // Codes 0 and 2 are the upright angles, and any other value gives horizontal labels. For a
        // 2001 file the code was put there by ApplyEditionDefaults.
        x.Int(Q("ANGLE"), code == 0 ? -90 : code == 2 ? 90 : 0);
        x.Bool(Q("ADJUST"), c.flag(210));
        x.Bool(Q("VERTDIP"), c.flag(211));
        const double bar = F(120);
        // The bar is a line without width: left and right are both its position from the record,
        // while the height stays that of the settled rectangle.
        loc = TInchRect{bar, pix.top, bar, pix.bottom};
        break;
    }
    case etCurve: {
        Name();
        x.Pen(Q("PEN"), c.u8(129), colorA, c.i16(130));
        x.Color(Q("BACKGROUND"), colorB);
        x.Float(Q("MIN"), F(120));
        x.Float(Q("MAX"), F(124));
        x.Bool(Q("LINEAR"), c.flag(128));
        // Offsets 132 and 184 are where this record type keeps its two grid blocks. The histogram,
        // cross plot and tadpole cases pass others.
        x.Grids(c, 132, 184);
        x.Int(Q("WRAP"), c.u8(243));
        x.Int(Q("STYLE"), c.u8(244));
        x.Int(Q("SIZE"), c.u8(245));
        x.Int(Q("INDEX"), c.u8(246));
        x.Color(Q("COLOR"), c.i32(248));
        TCurveLegend legend;
        // The legend is parsed from its own 63 bytes, 254 to 316, which end just before the ONTOP
        // flag at 317. Its leading flag at 253 is passed separately.
        legend.AssignLdfRecord(c.record.mid(254, 63), c.flag(253));
        x.Set(Q("LEGEND"), [&](QDomElement& p, const QString&) { legend.SaveToXML(p); });
        x.Bool(Q("ONTOP"), c.flag(317));
        x.Bool(Q("VALUECOLOR"), c.flag(318));
        x.Color(Q("MINCOLOR"), c.i32(320));
        x.Color(Q("MAXCOLOR"), c.i32(324));
        x.Bool(Q("L2R"), c.flag(328));
        x.Bool(Q("TRUEDEPTH"), c.flag(329));
        x.Bool(Q("VERTDIP"), c.flag(330));
        break;
    }
    case etHistogram:
        Name();
        x.Color(Q("FOREGROUND"), colorA);
        // The histogram record gives no pen of its own here, so the outline is style 0, width 0,
        // in the foreground colour.
        x.Pen(Q("PEN"), 0, colorA, 0);
        x.Brush(Q("BRUSH"), c.u8(129), colorB);
        x.Color(Q("BACKGROUND"), 0x00FFFF);
        x.Bool(Q("FILLBG"), false);
        x.Float(Q("MIN"), F(120));
        x.Float(Q("MAX"), F(124));
        x.Bool(Q("LINEAR"), c.flag(128));
        x.Grids(c, 130, 182);
        x.Bool(Q("Border"), c.flag(241));
        x.Bool(Q("ONTOP"), c.flag(242));
        x.Bool(Q("VALUECOLOR"), c.flag(243));
        x.Color(Q("MINCOLOR"), c.i32(244));
        x.Color(Q("MAXCOLOR"), c.i32(248));
        break;
    case etFillBar:
        Name();
        x.Color(Q("FOREGROUND"), colorA);
        x.Brush(Q("BRUSH"), c.u8(117), colorB);
        x.Bool(Q("Border"), c.flag(118));
        break;
    case etTextColumn:
        Name();
        x.Font(Q("FONT"), S(117, 32), c.i16(150), c.u8(152), colorA);
        x.Bool(Q("Border"), c.flag(153));
        x.Int(Q("ALIGN"), c.i32(156));
        x.Float(Q("MARGINS"), c.f64(160));
        break;
    case etPatternPercent:
        Name();
        x.Bool(Q("Border"), true);
        break;
    case etSymbolColumn:
        Name();
        x.Bool(Q("Border"), c.flag(117));
        break;
    case etVertLine:
        // Just the left edge is replaced. The other three sides stay as settled above.
        loc.left = F(120);
        x.Pen(Q("PEN"), c.u8(126), colorA, c.i16(124));
        x.Bool(Q("MARGINS"), c.flag(127));
        break;
    case etRasterColumn:
        Name();
        x.Color(Q("FOREGROUND"), colorA);
        x.Bool(Q("STRETCH"), c.flag(117));
        x.Bool(Q("Border"), c.flag(118));
        x.Bool(Q("FRAME"), c.flag(119));
        x.Bool(Q("IMBED"), c.flag(120));
        x.Bool(Q("CLIP"), c.flag(121));
        break;
    case etWellColumn:
        Name();
        x.Color(Q("FOREGROUND"), colorA);
        x.Bool(Q("Border"), c.flag(117));
        x.Float(Q("DIAMETER"), F(120));
        break;
    case etHeaderSymbol:
        x.Color(Q("FOREGROUND"), colorA);
        x.Color(Q("BACKGROUND"), colorB);
        x.Text(Q("SYMNAME"), name);
        x.Bool(Q("FRAME"), c.flag(117));
        x.Int(Q("INDEX"), c.i32(120));
        x.Bool(Q("SYMBITMAP"), c.flag(124));
        break;
    case etHeaderPattern:
        x.Color(Q("FOREGROUND"), colorA);
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), fill);
        x.Bool(Q("FRAME"), c.flag(117));
        x.Int(Q("INDEX"), c.i32(120));
        x.Float(Q("PATDENSITY"), F(124));
        x.Int(Q("PATLINEWIDTH"), c.i32(128));
        break;
    case etHistText:
        Name();
        x.Font(Q("FONT"), S(117, 32), c.i32(152), c.u8(156), c.i32(160));
        x.Bool(Q("Border"), c.flag(164));
        x.Int(Q("ALIGN"), c.flag(165) ? 2 : 0);
        x.Bool(Q("Opaque"), c.flag(166));
        x.Int(Q("DECIMALS"), c.i32(168));
        break;
    case etVerticalText:
        Name();
        x.Font(Q("FONT"), S(117, 32), c.i16(150), c.u8(152), colorA);
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), fill);
        x.Bool(Q("Border"), c.flag(153));
        x.Bool(Q("DOWN"), c.flag(154));
        x.Bool(Q("ARROW"), c.flag(155));
        break;
    case etCrossPlot:
        x.Bool(Q("Border"), true);
        x.Text(Q("ENTNAME_1"), S(117, 26));
        x.Float(Q("LEFT_1"), c.f64(144));
        x.Float(Q("RIGHT_1"), c.f64(152));
        x.Bool(Q("L2R_1"), c.flag(160));
        // The cross plot stores the opposite of LINEAR for both axes, whereas the curve and
        // histogram flags are written unchanged.
        x.Bool(Q("LINEAR_1"), !c.flag(161));
        x.Pen(Q("PEN_1"), c.u8(168), c.i32(164), c.i32(172));
        x.Bool(Q("LINE_1"), c.flag(169));
        x.Brush(Q("BRUSH_1"), c.u8(180), c.i32(176));
        x.Text(Q("ENTNAME_2"), S(181, 26));
        x.Float(Q("LEFT_2"), c.f64(208));
        x.Float(Q("RIGHT_2"), c.f64(216));
        x.Bool(Q("L2R_2"), c.flag(224));
        x.Bool(Q("LINEAR_2"), !c.flag(225));
        x.Pen(Q("PEN_2"), c.u8(232), c.i32(228), c.i32(236));
        x.Bool(Q("LINE_2"), c.flag(240));
        x.Brush(Q("BRUSH_2"), c.u8(248), c.i32(244));
        x.Brush(Q("BRUSH"), c.u8(256), c.i32(252));
        x.Grids(c, 257, 309);
        x.Bool(Q("ONTOP"), c.flag(368));
        break;
    case etHorzLine:
        Name();
        // The horizontal extent comes from two doubles in the record, while top and bottom keep
        // the values settled above, which in the body are the fixed ones.
        loc.left = c.f64(120);
        loc.right = c.f64(128);
        x.Pen(Q("PEN"), c.u8(138), colorA, c.i16(136));
        x.Bool(Q("AUTO"), c.flag(139));
        x.Float(Q("INTERVAL"), c.f64(144));
        break;
    case etHeaderNote:
    case etHeaderStaticNote: {
        if (t == etHeaderNote)
            Name();
        x.Color(Q("FOREGROUND"), colorA);
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), fill);
        x.Int(Q("TEXTALIGN"), c.i16(118));
        // The note's font colour is its own field at 156. The record's first colour is used as the
        // foreground.
        x.Font(Q("FONT"), S(120, 35), c.i16(160), c.u8(162), c.i32(156));
        const std::uint8_t options = c.u8(163);
        x.Set(Q("OPTIONS"), [&](QDomElement& p, const QString& k) {
            QDomElement e = XmlAddChild(p, k);
            WriteXmlTextOptions(options, e);
        });
        // The four margins go in as left, top, right and bottom, so the location writer can be
        // reused for them under the name MARGINS.
        const TInchRect m{c.f64(176), c.f64(184), c.f64(192), c.f64(200)};
        x.Set(Q("MARGINS"), [&](QDomElement& p, const QString& k) {
            QDomElement e = XmlAddChild(p, k);
            WriteXmlLocation(m, section, e);
        });
        // A note's text lies outside the fixed record, so it is decoded from Windows-1252 here
        // rather than through S. Its line breaks are encoded for storage in the element.
        x.Text(Q("TEXT"), EncodeLineBreaks(plat::FromWindows1252(c.text)));
        break;
    }
    case etHeaderLegend:
        Name();
        x.Color(Q("BACKGROUND"), colorB);
        x.Bool(Q("FILLBG"), fill);
        x.Text(Q("TEXT_1"), S(117, 60));
        x.Text(Q("TEXT_2"), S(178, 60));
        x.Bool(Q("Border"), c.flag(239));
        x.Int(Q("DECIMALS"), c.u8(240));
        // The three fonts are not stored one after another: the names lie 33 bytes apart from 241,
        // then come the three styles from 340, the three sizes from 343 and the colours from 348.
        x.Font(Q("FONT_1"), S(241, 32), c.u8(343), c.u8(340), c.i32(348));
        x.Font(Q("FONT_2"), S(274, 32), c.u8(344), c.u8(341), c.i32(352));
        x.Font(Q("FONT_MM"), S(307, 32), c.u8(345), c.u8(342), c.i32(356));
        x.Bool(Q("GRAPHIC"), c.flag(360));
        break;
    case etTadpole:
        Name();
        x.Float(Q("SIZE"), c.f64(120));
        x.Bool(Q("Border"), c.flag(128));
        x.Grids(c, 129, 181);
        x.Int(Q("STYLE"), c.u8(240));
        x.Bool(Q("SCALE"), c.flag(241));
        x.Float(Q("MIN"), c.f64(248));
        x.Float(Q("MAX"), c.f64(256));
        x.Bool(Q("VALUE"), c.flag(264));
        x.Color(Q("FOREGROUND"), c.i32(268));
        break;
    case etIntervalText:
        Name();
        // Here the style byte at 154 comes before the size at 155, and the size is a single byte
        // rather than the 16-bit value that most font cases read.
        x.Font(Q("FONT"), S(121, 32), c.u8(155), c.u8(154), colorA);
        x.Int(Q("VALIGN"), c.u8(117));
        x.Int(Q("HALIGN"), c.u8(118));
        x.Bool(Q("Border"), c.flag(119));
        x.Bool(Q("BOX"), c.flag(120));
        x.Float(Q("MARGINS"), c.f64(160));
        break;
    default:
        break;
    }
    // The location is written last because several cases above change loc.
    x.Location(loc, section);
    std::unique_ptr<TldBase> made = info->create(TDesignSection(section));
    try {
        if (!made->LoadFromXML(x.element()))
            r.fail(QStringLiteral("the entity's location cannot be used"));
    } catch (const plat::FormatError&) {
        // A format error already carries its message for the user and passes unchanged. Any other
        // standard exception is turned into a failure that names the record.
        throw;
    } catch (const std::exception& e) {
        r.fail(QString::fromStdString(e.what()));
    }
    // The picture is not part of the edited element, so it is handed over after loading, and to
    // the entity that is returned. The cast relies on the class registered for this type being
    // TldPicture.
    if (t == etHeaderPicture)
        static_cast<TldPicture&>(*made).SetPicture(c.picture);
    return made;
}

void CopySettings(const TLdfHeader& h, bool fromExtension)
{
    // Other editions leave the user's drawing grid settings as they are. The page size and
    // orientation are copied for every edition.
    if (fromExtension) {
        gLogSettings.CordraftGridSize = h.gridSize;
        gLogSettings.CordraftPageUnitsInchs = h.unitsInches;
        gLogSettings.CordraftGridOn = h.gridShown;
        gLogSettings.CordraftSnapOn = h.snapOn;
    }
    gLogSettings.PageHeight = h.pageHeight;
    gLogSettings.PageWidth = h.pageWidth;
    gLogSettings.PageOrientation = h.orientation;
    // The read-only attribute of the design the settings name.
    if (!gLogSettings.FilesFormat.isEmpty() && QFileInfo::exists(gLogSettings.FilesFormat)) {
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // Read-only means that none of the three write permissions is set. When the path is empty
        // or the file does not exist, the previous value stays.
        gLogSettings.FilesFormatReadOnly = !(QFileInfo(gLogSettings.FilesFormat).permissions() & write);
    }
}

// A number of a record that is infinite, not a number or beyond what its
// field can hold: the file is refused naming the record.
[[noreturn]] void RefuseNumber(const plat::ByteReader& r, const plat::RangeError& e)
{
    r.fail(QStringLiteral("a number is infinite, not a number or out of range (%1)").arg(QString::fromUtf8(e.what())));
}

} // namespace

bool LoadFromLDF(TBaseList& list, const QString& fileName, TXLDFHeader& header, QStringList* groupNames,
                 TLdfConvertAnswer answer, QString* error)
{
    const QString native = QDir::toNativeSeparators(fileName);
    const int ppi = plat::Screen::pixelsPerInch();
    StatusMessage(QStringLiteral("Opening ") + native);
    // Entities are collected here and reach the list just when the whole file has been read, so a
    // refused record adds nothing to it.
    std::vector<std::unique_ptr<TldBase>> made;
    QStringList groups{QStringLiteral("Default")};
    // A second pass happens just after a successful conversion, which writes over the same file
    // name so that the loop reads the new content. The attempt count stops a file that is still
    // not recognised from being converted again and again.
    for (int attempt = 0;; ++attempt) {
        try {
            const QByteArray data = ReadLdfFile(fileName);
            plat::ByteReader r(data, native);
            TLdfHeader h = ParseLdfHeader(r);
            StatusMessage(QStringLiteral("Version = ") + h.version);
            const int edition = LdfEdition(h.version);
            if (edition == 0) {
                if (attempt > 0)
                    return false;
                const QString question =
                    native + QStringLiteral(" is not a Corvane 7 LDFX. Do you want to convert this file?");
                // A caller that has already answered yes skips the question, because the
                // right-hand side is then not evaluated. Otherwise No is the preset answer.
                const bool yes = answer == TLdfConvertAnswer::Yes ||
                                 plat::Ask(plat::MessageKind::Confirmation, NotifierCaption(4), question,
                                           plat::ansYes | plat::ansNo, plat::ansNo) == plat::ansYes;
                if (!yes || !ConvertOldLdf(fileName, fileName)) {
                    if (error)
                        *error = native + QStringLiteral(" was not converted.");
                    return false;
                }
                continue;
            }
            r.setRecord(QStringLiteral("header"));
            // A negative count has to be refused before the cast to size_t below, where -1 would
            // become the largest possible value. A count of 0 is accepted and loads no entities.
            if (h.count < 0)
                r.fail(QStringLiteral("the record count %1 is negative").arg(h.count));
            // The printer takes the design's orientation (nothing happens
            // without a printer).
            plat::SetPrinterOrientation(h.orientation);
            CopySettings(h, edition == 2005);
            // Other editions get default values for the extension, and this has to happen before
            // FillDesignHeaderFromLdf uses h.
            if (edition != 2005)
                DefaultLdfExtension(h);
            header.SetDefaults();
            FillDesignHeaderFromLdf(h, header);
            StatusMessage(QStringLiteral("Loading ") + QString::number(h.count) + QStringLiteral(" entities."));
            made.clear();
            // Each record is read against what is left; the count only bounds
            // what is reserved.
            made.reserve(std::min<std::size_t>(std::size_t(h.count), r.remaining() / kLdfRecordSize));
            for (int i = 0; i < h.count; ++i) {
                // Error messages count records from 1, so the first one is named "1".
                r.setRecord(QString::number(i + 1));
                TLDComp c;
                try {
                    c.LoadFromStream(r, ppi);
                } catch (const plat::FormatError&) {
                    throw;
                } catch (const std::exception& e) {
                    // A number that cannot be a position.
                    r.fail(QString::fromStdString(e.what()));
                }
                if (c.type() == etEditText) {
                    const QString g = c.str(288, 87, &r);
                    // Groups keep the order in which they first appear, after "Default". Edit
                    // texts in groups "B", "A", "B" and one with none give Default, B, A. The
                    // comparison is case-sensitive.
                    if (!g.isEmpty() && !groups.contains(g))
                        groups << g;
                }
                try {
                    // The missing fields are filled first, since MakeEntity reads them straight
                    // from the record. Both calls share the try block so that a number out of
                    // range in either is reported with the record's name.
                    ApplyEditionDefaults(c, edition, ppi);
                    made.push_back(MakeEntity(c, r, ppi));
                } catch (const EDesignError& e) {
                    r.fail(e.message());
                } catch (const plat::RangeError& e) {
                    RefuseNumber(r, e);
                }
            }
            // Set after the last record, so a failed load leaves the list's version as it was.
            list.fileVersion = edition;
            break;
        } catch (const plat::FormatError& e) {
            const QString msg = e.message();
            if (error)
                *error = msg;
            // The message is shown to the user as well as returned, even when the caller passed no
            // error string.
            ShowWarning(msg);
            return false;
        }
    }
    // Ownership of each entity moves to the list, in the order of the records in the file.
    for (auto& e : made)
        list.add(std::move(e));
    if (groupNames)
        *groupNames = groups;
    return true;
}
