/*
 * Builds entities with known field values and carries them through a save and a load. Create looks
 * an element name up among the registered entity classes and makes an entity for a section; a
 * row's fill then changes it. Save turns a whole list into bytes and Load turns bytes into a new
 * list, from which ByElement picks an entity by its element name. The small helpers ahead of the
 * table serve the fill functions, and the load check needs a running gtest test.
 */
#pragma once
// One entity of every header and footer item, body line and text column
// kind, with a non-default value in every field: the table the item-kind
// tests of the model and of the designer walk.

#include "design/TestEntities.h"
#include "design/BodyLines.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/TextColumns.h"
#include "foundation/XmlNodes.h"

#include <functional>

namespace designtest {

// Casts with dynamic_cast and throws when the entity is of another class. A row whose element name
// creates the wrong class thus stops with an exception instead of writing through a null pointer.
template <class T>
inline T& As(TldBase& e)
{
    T* t = dynamic_cast<T*>(&e);
    if (!t)
        throw std::runtime_error("unexpected entity class");
    return *t;
}

// Style is a set of fs flags joined with |, and 0 means none of them. The colour is a COLORREF
// with red in its low byte, so 0x000080 is a dark red and 0x800000 a dark blue.
inline TItemFont OddFont(const char* face, int size, unsigned style, plat::COLORREF colour)
{
    TItemFont f;
    f.name = QString::fromLatin1(face);
    f.size = size;
    f.style = style;
    f.color = colour;
    return f;
}

// Draws an opaque gradient, with red rising by 40 per column and green by 60 per row; the modulo
// keeps both within a byte, so column 7 gets 280 - 256 = 24. At 6 by 3 red runs from 0 to 200 and
// green from 0 to 120. No two pixels are alike, so a flipped, shifted or cropped picture no longer
// compares equal.
inline QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 40 % 256, y * 60 % 256, 128, 255));
    return img;
}

// The fill function throws if it is given an entity of a class other than the one its row is for.
// When a field is added to a kind, both fill and keys need it, since nothing here ties the two
// together.
struct Kind {
    const char* element;
    TDesignSection section;
    // Places the entity and gives every field a value other than its default.
    std::function<void(TldBase&)> fill;
    // The fields by their XML keys.
    std::vector<const char16_t*> keys;
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. The fill functions capture nothing and can be applied to any number of entities.
inline const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"HEADER_RECTANGLE", dsHeader1,
         [](TldBase& e) {
             auto& r = As<TldRectangle>(e);
             r.SetBoundsFromRect({10, 12, 110, 60});
             // The colour's three bytes differ, red 0x56, green 0x34 and blue 0x12, so channels
             // swapped on the way through XML show up.
             r.pen = MakePen(3, 0x123456, 2);
             r.setBackground(0x00AA00);
             r.setFillBackground(true);
         },
         {u"PEN", u"BACKGROUND", u"FILLBG"}},
        {"HEADER_LINE", dsFooter1,
         [](TldBase& e) {
             auto& l = As<TldLine>(e);
             // The second y is smaller than the first while x grows. Left, top, right and bottom
             // alone could not tell this line from the falling diagonal of the same box, so the
             // direction has to survive by itself.
             l.SetEndPoints(1, 0.75, 2.5, 0.25); // rising
             l.pen = MakePen(1, 0x0000FF, 3);
         },
         {u"PEN"}},
        {"HEADER_PATTERN", dsHeader2,
         [](TldBase& e) {
             auto& p = As<TldPattern>(e);
             p.SetBoundsFromRect({20, 5, 90, 70});
             p.setBackground(0xDDEEFF);
             p.setForeground(0x332211);
             p.setFillBackground(true);
             p.frame = false;
             p.index = 17;
             // A fraction that binary floating point holds exactly, so reading its decimal text
             // gives back the same double.
             p.density = 4.25;
             p.patternLineWidth = 3;
         },
         {u"BACKGROUND", u"FILLBG", u"FOREGROUND", u"FRAME", u"INDEX", u"PATDENSITY", u"PATLINEWIDTH"}},
        {"HEADER_SYMBOL", dsReport,
         [](TldBase& e) {
             auto& s = As<TldSymbol>(e);
             s.SetBoundsFromRect({30, 30, 62, 62});
             s.setBackground(0x101010);
             s.setForeground(0x0000C0);
             s.frame = false;
             s.index = 42;
             s.raster = true;
             s.rasterName = QStringLiteral("Pyrite");
         },
         {u"BACKGROUND", u"FOREGROUND", u"FRAME", u"INDEX", u"SYMBITMAP", u"SYMNAME"}},
        {"HEADER_PICTURE", dsHeader1,
         [](TldBase& e) {
             auto& p = As<TldPicture>(e);
             p.SetBoundsFromRect({200, 10, 260, 40});
             p.stretch = true;
             // Width and height differ, so a picture that comes back with its sides swapped is
             // noticed.
             p.SetPicture(Picture(6, 3));
         },
         {u"STRETCH", u"PICTURE"}},
        {"HEADER_LEGEND", dsHeader1,
         [](TldBase& e) {
             auto& l = As<TldLegend>(e);
             l.SetBoundsFromRect({300, 10, 480, 100});
             l.setEntityName(QStringLiteral("GR"));
             // The three fonts differ in face, size, style and colour, so a mix-up between FONT_1,
             // FONT_2 and FONT_MM can't pass unseen.
             l.font1 = OddFont("Times New Roman", 12, fsBold, 0x000080);
             l.font2 = OddFont("Courier New", 9, fsItalic, 0x008000);
             l.scaleFont = OddFont("Arial", 7, fsUnderline | fsStrikeOut, 0x800000);
             l.border = false;
             l.text1 = QStringLiteral("Gamma Ray");
             l.text2 = QStringLiteral("API");
             l.decimals = 3;
             l.graphic = false;
             l.setFillBackground(true);
             l.setBackground(0xC0FFC0);
         },
         {u"ENTNAME", u"FONT_1", u"FONT_2", u"FONT_MM", u"Border", u"TEXT_1", u"TEXT_2", u"DECIMALS", u"GRAPHIC",
          u"FILLBG", u"BACKGROUND"}},
        {"HEADER_STATIC_NOTE", dsFooter2,
         [](TldBase& e) {
             auto& n = As<TldStaticNote>(e);
             n.SetBoundsFromRect({5, 5, 200, 80});
             n.setBackground(0xE0E0FF);
             n.setForeground(0x0000FF);
             // An XML parser turns a literal CR LF in text into one LF. The pair comes back only
             // if the carriage return is escaped on writing or restored on reading.
             n.text = QStringLiteral("First line\r\nSecond line");
             n.font = OddFont("Times New Roman", 11, fsBold | fsItalic, 0x404040);
             n.textAlign = 2;
             n.options = tbBorder | tbOpaque | tbAutoSize;
             // Four different sides reveal a swapped pair. 0.1 and 0.2 have no exact binary form,
             // so their text needs enough digits to give the same doubles again.
             n.margins = TInchRect{0.1, 0.125, 0.2, 0.25};
         },
         {u"BACKGROUND", u"FOREGROUND", u"TEXT", u"FONT", u"TEXTALIGN", u"OPTIONS", u"MARGINS"}},
        {"HEADER_EDIT_NOTE", dsHeader2,
         [](TldBase& e) {
             auto& n = As<TldEditNote>(e);
             n.SetBoundsFromRect({210, 5, 400, 80});
             n.setEntityName(QStringLiteral("Remarks"));
             n.group = QStringLiteral("Well");
             n.setBackground(0xFFE0E0);
             n.setForeground(0x00FF00);
             n.text = QStringLiteral("Cored twice\r\nat 120 m");
             n.font = OddFont("Arial", 8, fsUnderline, 0x202020);
             n.textAlign = 1;
             n.options = tbClip;
             // 0.0625 needs four decimals; text cut to two would come back as 0.06. The zero sides
             // must return as zeros too.
             n.margins = TInchRect{0, 0.5, 0.0625, 0};
         },
         {u"ENTNAME", u"GROUP", u"BACKGROUND", u"FOREGROUND", u"TEXT", u"FONT", u"TEXTALIGN", u"OPTIONS",
          u"MARGINS"}},
        {"HEADER_STATIC_TEXT", dsHeader1,
         [](TldBase& e) {
             auto& t = As<TldStaticText>(e);
             t.text = QStringLiteral("Page #p of #t");
             t.font = OddFont("Arial", 14, fsBold, 0x0000A0);
             // Two bits at once, 9 in all; a reader that kept only the lowest bits would return 1.
             t.textAlign = 1 | 8;
             t.angle = 30;
             t.setFillBackground(true);
             t.setBackground(0xA0FFFF);
             // This kind is placed by a point instead of a rectangle. The point is set last, when
             // text, font, alignment and angle already have their values.
             t.setAnchorPoint({150, 120});
         },
         {u"BACKGROUND", u"TEXT", u"FONT", u"TEXTALIGN", u"ANGLE", u"FILLBG"}},
        {"HEADER_EDIT_TEXT", dsReport,
         [](TldBase& e) {
             auto& t = As<TldEditText>(e);
             t.setEntityName(QStringLiteral("Well Name"));
             t.group = QStringLiteral("Location");
             t.text = QStringLiteral("Kelvin 3");
             t.font = OddFont("Courier New", 10, fsItalic, 0x008080);
             t.textAlign = 2;
             // A negative angle, so a lost sign shows.
             t.angle = -90;
             t.setFillBackground(true);
             t.setBackground(0x80FF80);
             t.setAnchorPoint({400, 60});
         },
         {u"ENTNAME", u"GROUP", u"BACKGROUND", u"TEXT", u"FONT", u"TEXTALIGN", u"ANGLE", u"FILLBG"}},
        {"VERTLINE", dsBody,
         [](TldBase& e) {
             auto& v = As<TldVertLine>(e);
             // Left equals right: the line's rectangle has no width, only a position.
             v.SetBoundsFromRect({48, 0, 48, 200});
             v.pen = MakePen(2, 0x0080FF, 1);
             // The key MARGINS stands for this switch here, for an inch rectangle in the notes and
             // for a single number in the text columns, so its value can't be read without knowing
             // the element.
             v.ignoreMargin = true;
         },
         {u"PEN", u"MARGINS"}},
        {"SCALEBAR", dsBody,
         [](TldBase& e) {
             auto& s = As<TldScalebar>(e);
             s.setEntityName(QStringLiteral("SURVEY"));
             s.style = 3;
             s.majLeft = -5;
             s.majRight = 12.5;
             s.minLeft = -2.5;
             s.minRight = 6;
             s.majTick = 50;
             s.minTick = 10;
             s.labelLocation = 2;
             s.angle = 90;
             s.adjust = true;
             s.vertDip = false;
             s.font = OddFont("Arial", 9, fsBold, 0x400000);
             s.decimals = 2;
             s.absolute = true;
             s.convert = true;
             s.index = 3;
             s.value = 1.5;
             // The bar is placed by its x alone; no rectangle is given.
             s.setBarX(100);
         },
         {u"ENTNAME", u"STYLE", u"MAJLEFT", u"MAJRIGHT", u"MINLEFT", u"MINRIGHT", u"MAJTICK", u"MINTICK",
          u"ANGLE", u"ADJUST", u"VERTDIP", u"LABEL_LOCATION", u"FONT", u"DECIMALS", u"ABSOLUTE", u"CONVERT",
          u"INDEX", u"VALUE"}},
        {"HORZLINE", dsBody,
         [](TldBase& e) {
             auto& h = As<TldHorzLine>(e);
             h.SetBoundsFromRect({150, 0, 250, 200});
             h.setEntityName(QStringLiteral("Tops"));
             h.pen = MakePen(4, 0x00FFFF, 2);
             h.autoIntervals = true;
             h.interval = 25.5;
         },
         {u"ENTNAME", u"PEN", u"AUTO", u"INTERVAL"}},
        {"TEXT", dsBody,
         [](TldBase& e) {
             auto& t = As<TldTextColumn>(e);
             t.SetBoundsFromRect({260, 0, 360, 200});
             t.setEntityName(QStringLiteral("Comments"));
             t.border = false;
             t.font = OddFont("Times New Roman", 9, fsItalic, 0x000060);
             // 257 is 256 + 1 and does not fit in a byte; cut to eight bits it would come back as
             // 1.
             t.alignment = 257;
             t.depthCentre = true;
             t.margin = 0.1;
         },
         {u"ENTNAME", u"Border", u"FONT", u"ALIGN", u"DEPTHALIGN", u"MARGINS"}},
        {"VERTTEXT", dsBody,
         [](TldBase& e) {
             auto& v = As<TldVerticalText>(e);
             v.SetBoundsFromRect({370, 0, 400, 200});
             v.setEntityName(QStringLiteral("Formations"));
             v.border = false;
             v.font = OddFont("Arial", 11, fsBold, 0x006000);
             v.down = false;
             v.arrows = false;
             v.arrowStyle = 1;
             v.setFillBackground(true);
             v.setBackground(0xFFC0C0);
         },
         {u"ENTNAME", u"Border", u"FONT", u"DOWN", u"ARROW", u"ARROWSTYLE", u"FILLBG", u"BACKGROUND"}},
        {"INTERVALTEXT", dsBody,
         [](TldBase& e) {
             auto& t = As<TldIntervalText>(e);
             t.SetBoundsFromRect({410, 0, 500, 200});
             t.setEntityName(QStringLiteral("Zones"));
             t.border = false;
             t.font = OddFont("Courier New", 8, 0, 0x0000FF);
             t.verticalAlign = 2;
             t.horizontalAlign = 0;
             t.frameSample = false;
             t.margin = 0.125;
         },
         {u"ENTNAME", u"Border", u"FONT", u"VALIGN", u"HALIGN", u"BOX", u"MARGINS"}},
    };
    return kinds;
}

// Returns null for a name that is not registered, so callers must check before they fill. The
// caller owns the new entity.
inline std::unique_ptr<TldBase> Create(const char* element, TDesignSection section)
{
    const TEntityClassInfo* info = FindEntityClass(QString::fromLatin1(element));
    if (!info)
        return nullptr;
    return info->create(section);
}

// Writes a fresh default header with the list. Load drops the header it reads, so header fields
// are not covered by this pair.
inline QByteArray Save(const TBaseList& list)
{
    TXLDFHeader header;
    return XmlDocumentBytes(BuildDesignDocument(header, list));
}

// A failed load is recorded as a test failure but the list is still returned, perhaps incomplete.
// EXPECT is used because ASSERT can't be used in a function that returns a value.
inline std::unique_ptr<TBaseList> Load(const QByteArray& bytes)
{
    auto list = std::make_unique<TBaseList>(true);
    TXLDFHeader header;
    QStringList groups;
    EXPECT_TRUE(list->LoadFromLDFX(XmlParse(bytes, QStringLiteral("design")), header, &groups));
    return list;
}

// Gives the first entity whose element name matches exactly, or null. It is the list's own
// pointer, not a copy, and further entities of the same element are not reached.
inline const TldBase* ByElement(const TBaseList& list, const char* element)
{
    for (const TldBase* e : list.items())
        if (e->ElementName() == QLatin1String(element))
            return e;
    return nullptr;
}

} // namespace designtest
