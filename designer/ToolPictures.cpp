/*
 * Turns a tool's image index or cursor name into a picture drawn with QPainter. Two lookup tables
 * reduce the index or name to a TGlyph, PaintGlyph draws that glyph in a box 16 units wide and
 * high, and GlyphImage scales the box to the wanted pixel size. Icons, plain images and cursors
 * share this path, so a change to a glyph shows in all of them. The toolbar commands go their own
 * way, from CommandIcon straight to PaintCommand, in the same unit box. Icons and cursors are
 * built from QPixmap, so a QGuiApplication must exist before they are requested.
 */
#include "designer/ToolPictures.h"

#include <QBitmap>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace {

// What a picture shows.
enum class TGlyph {
    // The answer of both lookups for something they don't know. GlyphImage leaves the picture
    // empty for it, while ToolIcon and ToolCursor test for it to return a null icon or the arrow.
    None,
    Select,
    Line,
    Rectangle,
    Picture,
    Pattern,
    Symbol,
    StaticText,
    EditText,
    StaticNote,
    EditNote,
    Legend,
    LithColumn,
    DescColumn,
    ScaleBar,
    Curve,
    CrossPlot,
    Percent,
    BarGraph,
    BarValue,
    TextColumn,
    VertText,
    SymbolColumn,
    FillBar,
    Pictures,
    Well,
    HorzLine,
    VertLine,
    Tadpole,
    IntervalText,
};

// The case numbers are the image indexes callers pass in, so they can't be renumbered here alone.
// The gaps (25 to 29, 32, 33 and 36) and everything outside 5 to 41 give None.
TGlyph GlyphOfImage(int image)
{
    switch (image) {
    case 5: return TGlyph::Select;
    case 6: return TGlyph::StaticText;
    case 7: return TGlyph::EditText;
    case 8: return TGlyph::Line;
    case 9: return TGlyph::Rectangle;
    case 10: return TGlyph::Picture;
    case 11: return TGlyph::LithColumn;
    case 12: return TGlyph::DescColumn;
    case 13: return TGlyph::ScaleBar;
    case 14: return TGlyph::Curve;
    case 15: return TGlyph::BarGraph;
    case 16: return TGlyph::TextColumn;
    case 17: return TGlyph::Percent;
    case 18: return TGlyph::SymbolColumn;
    case 19: return TGlyph::FillBar;
    case 20: return TGlyph::VertLine;
    case 21: return TGlyph::Pictures;
    case 22: return TGlyph::Well;
    case 23: return TGlyph::Pattern;
    case 24: return TGlyph::Symbol;
    case 30: return TGlyph::VertText;
    case 31: return TGlyph::CrossPlot;
    case 34: return TGlyph::HorzLine;
    case 35: return TGlyph::BarValue;
    case 37: return TGlyph::StaticNote;
    case 38: return TGlyph::EditNote;
    case 39: return TGlyph::Legend;
    case 40: return TGlyph::Tadpole;
    case 41: return TGlyph::IntervalText;
    default: return TGlyph::None;
    }
}

TGlyph GlyphOfCursor(const QString& name)
{
    // The keys must be upper case, because the name is upper-cased before the lookup; a key with a
    // small letter would never match. Select, Pattern, EditNote, SymbolColumn, Pictures and
    // VertLine have no cursor name and are reached by image index only.
    static const QHash<QString, TGlyph> glyphs = {
        {QStringLiteral("STCURS"), TGlyph::StaticText},  {QStringLiteral("ETCURS"), TGlyph::EditText},
        {QStringLiteral("LINCURS"), TGlyph::Line},       {QStringLiteral("RECTCURS"), TGlyph::Rectangle},
        {QStringLiteral("PICTCURS"), TGlyph::Picture},   {QStringLiteral("LITHCURS"), TGlyph::LithColumn},
        {QStringLiteral("DESCCURS"), TGlyph::DescColumn}, {QStringLiteral("SCALCURS"), TGlyph::ScaleBar},
        {QStringLiteral("CURVCURS"), TGlyph::Curve},     {QStringLiteral("HISTCURS"), TGlyph::BarGraph},
        {QStringLiteral("TCOLCURS"), TGlyph::TextColumn}, {QStringLiteral("PATPCURS"), TGlyph::Percent},
        {QStringLiteral("SYMCURS"), TGlyph::Symbol},     {QStringLiteral("FILCCURS"), TGlyph::FillBar},
        {QStringLiteral("LBLNCURS"), TGlyph::HorzLine},  {QStringLiteral("WELLCURS"), TGlyph::Well},
        {QStringLiteral("VERTTEXT"), TGlyph::VertText},  {QStringLiteral("CROSSFILL"), TGlyph::CrossPlot},
        {QStringLiteral("HISTVAL"), TGlyph::BarValue},   {QStringLiteral("NOTECURS"), TGlyph::StaticNote},
        {QStringLiteral("LEGEND"), TGlyph::Legend},      {QStringLiteral("TADPOLE"), TGlyph::Tadpole},
        {QStringLiteral("INT_TXT"), TGlyph::IntervalText},
    };
    return glyphs.value(name.toUpper(), TGlyph::None);
}

const QColor kInk(0, 0, 0);
const QColor kBlue(0, 0, 160);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 224, 64);
const QColor kBrown(160, 96, 32);
const QColor kGrey(128, 128, 128);

// Flat caps end a line exactly at its end points, and miter joins keep the corners of boxes sharp.
// The width is in box units and grows with the painter's scale: 1.0 is one pixel in a 16-pixel
// image and two in a 32-pixel one.
QPen Ink(const QColor& c = kInk, double w = 1.0)
{
    QPen p(c, w);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// Text in the unit box.
void Letters(QPainter& p, const QRectF& r, const QString& text, const QColor& c, double size, bool bold = true)
{
    // The size is in box units too, so 14 becomes 28 pixels high in a 32-pixel image. QFont takes
    // whole pixel sizes above 0 only, hence the rounding and the lower bound of 1.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(bold);
    // Saving and restoring keeps the font and pen set here from leaking into the caller's later
    // strokes.
    p.save();
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// A body column: a white frame the height of the box.
void ColumnFrame(QPainter& p, double left = 3.5, double right = 12.5)
{
    // The half-unit edges centre the one-unit pen on a pixel at size 16: the top line at 0.5
    // covers 0 to 1, the bottom one at 15.5 covers 15 to 16. The ink pen and white brush stay set
    // afterwards, so a caller that draws more shapes inside sets its own first.
    p.setPen(Ink());
    p.setBrush(Qt::white);
    p.drawRect(QRectF(left, 0.5, right - left, 15));
}

// Draws a glyph into a 16 x 16 unit box (the painter is scaled).
void PaintGlyph(QPainter& p, TGlyph g)
{
    // Glyphs that only outline a shape, such as Rectangle, count on this empty brush; with a
    // filled one the box would be painted solid.
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case TGlyph::None: break;
    case TGlyph::Select: {
        QPolygonF arrow({{3, 1}, {3, 13}, {6, 10}, {8.5, 15}, {10.5, 14}, {8, 9.5}, {12, 9.5}});
        p.setPen(Ink());
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        break;
    }
    case TGlyph::Line:
        p.setPen(Ink(kInk, 1.5));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    case TGlyph::Rectangle:
        p.setPen(Ink(kInk, 1.5));
        p.drawRect(QRectF(2, 4, 12, 8));
        break;
    case TGlyph::Picture:
    case TGlyph::Pictures: {
        if (g == TGlyph::Pictures)
            ColumnFrame(p, 2.5, 13.5);
        // The same scene serves both glyphs: an 8 x 8 picture inside a column frame, or a 13 x 9
        // one standing alone. All that follows is placed by fractions of this rectangle.
        const QRectF r = g == TGlyph::Pictures ? QRectF(4, 4, 8, 8) : QRectF(1.5, 3.5, 13, 9);
        p.setPen(Ink());
        p.setBrush(QColor(160, 208, 255));
        p.drawRect(r);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        // The skyline runs from the lower left to the lower right corner. For the 13 x 9 picture
        // the first peak lies at x = 1.5 + 13 * 0.4 = 6.7 and y = 3.5 + 9 * 0.35 = 6.65.
        p.drawPolygon(QPolygonF({r.bottomLeft(), {r.left() + r.width() * 0.4, r.top() + r.height() * 0.35},
                                 {r.left() + r.width() * 0.65, r.top() + r.height() * 0.7},
                                 {r.left() + r.width() * 0.8, r.top() + r.height() * 0.5}, r.bottomRight()}));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.25), 1.2, 1.2);
        break;
    }
    case TGlyph::Pattern:
    case TGlyph::LithColumn: {
        const QRectF r = g == TGlyph::Pattern ? QRectF(1.5, 3.5, 13, 9) : QRectF(3.5, 0.5, 9, 15);
        p.setPen(Ink());
        p.setBrush(kYellow);
        p.drawRect(r);
        p.save();
        // The hatching below overshoots the rectangle on both sides, and the clip cuts it off at
        // the edges.
        p.setClipRect(r);
        p.setPen(Ink(kBrown, 0.8));
        // Each line climbs at 45 degrees, moving right by the full height, so the first must start
        // one height left of the box for the upper left corner to be covered. For Pattern, x runs
        // from 1.5 - 9 = -7.5 in steps of 3 to 13.5, which makes eight lines.
        for (double x = r.left() - r.height(); x < r.right(); x += 3)
            p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
        // Ends the clip before the dividing line of the column is drawn.
        p.restore();
        if (g == TGlyph::LithColumn) {
            p.setPen(Ink());
            p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        }
        break;
    }
    case TGlyph::Symbol:
    case TGlyph::SymbolColumn: {
        if (g == TGlyph::SymbolColumn)
            ColumnFrame(p);
        // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it, giving
        // five tips. The start at -90 degrees puts the first tip on top because y grows downwards:
        // centre (8, 8) with radius 6.5 starts at (8, 1.5).
        auto star = [&](QPointF c, double r) {
            QPolygonF s;
            for (int i = 0; i < 10; ++i) {
                const double a = -M_PI / 2 + i * M_PI / 5;
                const double rr = i % 2 ? r * 0.45 : r;
                s << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            }
            p.setPen(Ink(kInk, 0.6));
            p.setBrush(kRed);
            p.drawPolygon(s);
        };
        if (g == TGlyph::Symbol)
            star({8, 8}, 6.5);
        else
            star({8, 4.5}, 3), star({8, 11.5}, 3);
        break;
    }
    case TGlyph::StaticText: Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("A"), kInk, 14); break;
    case TGlyph::EditText:
        // The letter is centred in the left 12 units only, which leaves the right side free for
        // the text caret drawn next.
        Letters(p, QRectF(0, 0, 12, 16), QStringLiteral("A"), kBlue, 13);
        p.setPen(Ink(kInk, 1));
        p.drawLine(QPointF(13.5, 2), QPointF(13.5, 14));
        p.drawLine(QPointF(12, 2), QPointF(15, 2));
        p.drawLine(QPointF(12, 14), QPointF(15, 14));
        break;
    case TGlyph::StaticNote:
    case TGlyph::EditNote: {
        p.setPen(Ink());
        p.setBrush(QColor(255, 255, 192));
        // The lower right corner is cut off, from (13.5, 10.5) to (9.5, 14.5). The text lines at y
        // = 4.5, 7 and 9.5 all lie above the cut.
        p.drawPolygon(QPolygonF({{2.5, 1.5}, {13.5, 1.5}, {13.5, 10.5}, {9.5, 14.5}, {2.5, 14.5}}));
        p.setPen(Ink(g == TGlyph::EditNote ? kBlue : kInk, 1));
        for (double y = 4.5; y < 12; y += 2.5)
            p.drawLine(QPointF(4, y), QPointF(y < 10 ? 12 : 8.5, y));
        break;
    }
    case TGlyph::Legend:
        p.setPen(Ink());
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 2.5, 15, 11));
        p.setPen(Ink(kRed, 1.5));
        p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        Letters(p, QRectF(0, 9, 5, 5), QStringLiteral("0"), kInk, 5, false);
        Letters(p, QRectF(11, 9, 5, 5), QStringLiteral("9"), kInk, 5, false);
        break;
    case TGlyph::DescColumn:
        ColumnFrame(p, 2.5, 13.5);
        p.setPen(Ink(kGrey, 1));
        // The lines vary in length by the whole part of y: 3, 5.5 and 13 give odd numbers and long
        // lines, 8 and 10.5 give even numbers and short ones.
        for (double y = 3; y < 15; y += 2.5)
            p.drawLine(QPointF(4, y), QPointF(int(y) % 2 ? 12 : 9.5, y));
        break;
    case TGlyph::ScaleBar:
        p.setPen(Ink(kInk, 1.5));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        p.setPen(Ink(kInk, 1));
        // Ticks stand at every odd y from 1 to 15. Those at 1, 5, 9 and 13 leave remainder 1 and
        // are four units long; the ones between are two units long.
        for (double y = 1; y < 16; y += 2)
            p.drawLine(QPointF(int(y) % 4 == 1 ? 4 : 6, y), QPointF(8, y));
        break;
    case TGlyph::Curve:
    case TGlyph::CrossPlot: {
        ColumnFrame(p, 2.5, 13.5);
        const QPolygonF a({{5, 0.5}, {9, 3}, {6, 6}, {11, 9}, {7, 12}, {9, 15.5}});
        // The second curve goes down first, so that the red one shared by both glyphs lies on top
        // where they cross.
        if (g == TGlyph::CrossPlot) {
            const QPolygonF b({{11, 0.5}, {7, 3}, {10, 6}, {5, 9}, {10, 12}, {6, 15.5}});
            p.setPen(Ink(kBlue, 1.2));
            p.drawPolyline(b);
        }
        p.setPen(Ink(kRed, 1.2));
        p.drawPolyline(a);
        break;
    }
    case TGlyph::Percent: {
        ColumnFrame(p);
        // Without a pen the two halves cover just 4 to 12 by 1 to 15, the area inside the frame's
        // border, and leave the border visible. The dividing line comes last, over the seam at x =
        // 8.
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawRect(QRectF(4, 1, 4, 14));
        p.setBrush(QBrush(kBrown, Qt::BDiagPattern));
        p.drawRect(QRectF(8, 1, 4, 14));
        p.setPen(Ink());
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        break;
    }
    case TGlyph::BarGraph:
        ColumnFrame(p, 2.5, 13.5);
        p.setPen(Ink(kInk, 0.6));
        p.setBrush(kBlue);
        // The bars start at x = 3, the inner edge of the frame's left border, which is centred on
        // 2.5 and one unit wide.
        p.drawRect(QRectF(3, 2, 8, 2.5));
        p.drawRect(QRectF(3, 6.5, 5, 2.5));
        p.drawRect(QRectF(3, 11, 9.5, 2.5));
        break;
    case TGlyph::BarValue:
        ColumnFrame(p, 2.5, 13.5);
        Letters(p, QRectF(2.5, 1, 11, 7), QStringLiteral("12"), kBlue, 6);
        Letters(p, QRectF(2.5, 8, 11, 7), QStringLiteral("7"), kBlue, 6);
        break;
    case TGlyph::TextColumn:
        ColumnFrame(p, 2.5, 13.5);
        Letters(p, QRectF(2.5, 1, 11, 14), QStringLiteral("T"), kInk, 11);
        break;
    case TGlyph::VertText:
        ColumnFrame(p, 3.5, 12.5);
        p.save();
        // Moving the origin to the middle before turning lets the text rectangle be given around
        // (0, 0). After the quarter turn its 16 x 9 units stand 9 wide and 16 high, the width of
        // the frame, and the text reads upwards. The restore undoes both steps.
        p.translate(8, 8);
        p.rotate(-90);
        Letters(p, QRectF(-8, -4.5, 16, 9), QStringLiteral("Ab"), kInk, 8);
        p.restore();
        break;
    case TGlyph::FillBar:
        ColumnFrame(p, 4.5, 11.5);
        // Three bands without outline meet at y = 5.5 and 10.5 and together fill the 14 units
        // between the top and bottom borders, so no white shows between them.
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(5, 1, 6, 4.5));
        p.setBrush(kGreen);
        p.drawRect(QRectF(5, 5.5, 6, 5));
        p.setBrush(kBlue);
        p.drawRect(QRectF(5, 10.5, 6, 4.5));
        break;
    case TGlyph::Well:
        p.setPen(Ink(kGrey, 1));
        p.setBrush(QColor(224, 224, 224));
        p.drawRect(QRectF(3.5, 0.5, 9, 15));
        p.setPen(Ink(kInk, 1.5));
        p.drawLine(QPointF(6, 0.5), QPointF(6, 12));
        p.drawLine(QPointF(10, 0.5), QPointF(10, 12));
        p.setPen(Ink(kInk, 1));
        // Three cross lines, at y = 12.5, 14 and 15.5, continue below the two upright lines, which
        // stop at 12.
        for (double y = 12.5; y < 16; y += 1.5)
            p.drawLine(QPointF(6, y), QPointF(10, y));
        break;
    case TGlyph::HorzLine:
        p.setPen(Ink(kInk, 1.5));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setPen(Ink(kGrey, 1));
        p.drawLine(QPointF(1, 2), QPointF(1, 14));
        p.drawLine(QPointF(15, 2), QPointF(15, 14));
        break;
    case TGlyph::VertLine:
        p.setPen(Ink(kInk, 1.5));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        break;
    case TGlyph::Tadpole:
        ColumnFrame(p, 1.5, 14.5);
        p.setPen(Ink(kInk, 1));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(6, 9), 2.2, 2.2);
        p.drawLine(QPointF(6, 9), QPointF(12, 4));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 13), 1.5, 1.5);
        p.drawLine(QPointF(10, 13), QPointF(13.5, 12));
        break;
    case TGlyph::IntervalText:
        ColumnFrame(p, 2.5, 13.5);
        p.setPen(Ink(kInk, 1));
        // The two lines bound the band from y = 5 to 11, and the letters get exactly that band as
        // their box; move them together.
        p.drawLine(QPointF(2.5, 5), QPointF(13.5, 5));
        p.drawLine(QPointF(2.5, 11), QPointF(13.5, 11));
        Letters(p, QRectF(2.5, 5, 11, 6), QStringLiteral("ab"), kBlue, 6);
        break;
    }
}

QImage GlyphImage(TGlyph g, int size)
{
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn, and also
    // before the early return for None. Callers therefore get an image of the requested size in
    // either case.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (g == TGlyph::None)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Maps the 16-unit box onto the image: size 24 gives a factor of 1.5. At 16 and 32 the
    // half-unit edges fall on whole pixels; at 24 some don't, and antialiasing smooths them.
    p.scale(size / 16.0, size / 16.0);
    PaintGlyph(p, g);
    return image;
}

// The toolbar's commands.
void PaintCommand(QPainter& p, const QString& command)
{
    // A sheet with its upper right corner cut by 3 units, filled so that it covers what was drawn
    // before it; copy and paste rely on this for their overlapping sheets.
    auto page = [&](QRectF r, const QColor& fill) {
        p.setPen(Ink());
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({r.topLeft(), {r.right() - 3, r.top()}, {r.right(), r.top() + 3}, r.bottomRight(),
                                 r.bottomLeft()}));
    };
    // Names are compared exactly, including case. One that matches no branch draws nothing.
    if (command == QLatin1String("new")) {
        page(QRectF(3.5, 1.5, 9, 13), Qt::white);
    } else if (command == QLatin1String("open")) {
        p.setPen(Ink());
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({{1.5, 4.5}, {5.5, 4.5}, {7, 6}, {13.5, 6}, {13.5, 13.5}, {1.5, 13.5}}));
        p.setBrush(QColor(255, 240, 160));
        // The front flap is drawn over the back of the folder and shares its bottom edge, from x =
        // 1.5 to 13.5.
        p.drawPolygon(QPolygonF({{3.5, 8.5}, {15.5, 8.5}, {13.5, 13.5}, {1.5, 13.5}}));
    } else if (command == QLatin1String("save")) {
        p.setPen(Ink());
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kGrey);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    } else if (command == QLatin1String("cut")) {
        p.setPen(Ink(kInk, 1.2));
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5, 12.5), 2.3, 2.3);
        p.drawEllipse(QPointF(11, 12.5), 2.3, 2.3);
    } else if (command == QLatin1String("copy")) {
        page(QRectF(1.5, 1.5, 8, 10), Qt::white);
        page(QRectF(6.5, 4.5, 8, 10), Qt::white);
    } else if (command == QLatin1String("paste")) {
        p.setPen(Ink());
        p.setBrush(kBrown);
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(kGrey);
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        page(QRectF(6.5, 6.5, 8, 9), Qt::white);
    } else if (command == QLatin1String("list")) {
        p.setPen(Ink());
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Ink(kBlue, 1));
        // Four lines, at y = 4.5, 7.5, 10.5 and 13.5.
        for (double y = 4.5; y < 14; y += 3)
            p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
    }
}

} // namespace

QImage ToolImage(int imageIndex, int size)
{
    return GlyphImage(GlyphOfImage(imageIndex), size);
}

QIcon ToolIcon(int imageIndex)
{
    // Tested first because the images of an unknown index are blank but not null, so an icon made
    // from them would not report isNull().
    if (GlyphOfImage(imageIndex) == TGlyph::None)
        return {};
    QIcon icon;
    // Each size is drawn anew rather than scaled from one bitmap, which keeps the lines crisp;
    // QIcon picks the fitting one.
    for (int size : {16, 24, 32})
        icon.addPixmap(QPixmap::fromImage(ToolImage(imageIndex, size)));
    return icon;
}

QIcon CommandIcon(const QString& command)
{
    QIcon icon;
    // Unlike ToolIcon, an unknown command still gives an icon holding two transparent images, not
    // a null icon.
    for (int size : {16, 24}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(size / 16.0, size / 16.0);
        PaintCommand(p, command);
        // Painting has to be finished before the image is copied into a pixmap.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

const QStringList& ToolCursorNames()
{
    // The position in this list sets the cursor's number, the first being 1, so the order must
    // stay. Each name also has an entry in GlyphOfCursor; a name added here without one would get
    // the arrow.
    static const QStringList names = {
        QStringLiteral("STCURS"),   QStringLiteral("ETCURS"),   QStringLiteral("LINCURS"),  QStringLiteral("RECTCURS"),
        QStringLiteral("PICTCURS"), QStringLiteral("LITHCURS"), QStringLiteral("DESCCURS"), QStringLiteral("SCALCURS"),
        QStringLiteral("CURVCURS"), QStringLiteral("HISTCURS"), QStringLiteral("TCOLCURS"), QStringLiteral("PATPCURS"),
        QStringLiteral("SYMCURS"),  QStringLiteral("FILCCURS"), QStringLiteral("LBLNCURS"), QStringLiteral("WELLCURS"),
        QStringLiteral("VERTTEXT"), QStringLiteral("CROSSFILL"), QStringLiteral("HISTVAL"), QStringLiteral("NOTECURS"),
        QStringLiteral("LEGEND"),   QStringLiteral("TADPOLE"),  QStringLiteral("INT_TXT"),
    };
    return names;
}

QImage ToolCursorImage(const QString& name)
{
    // Filled on first use and kept until the program ends. It has no lock, so calls must stay on
    // one thread. The upper-case key makes "legend" and "LEGEND" share an entry, and an unknown
    // name is stored too, as a blank image.
    static QHash<QString, QImage> cache;
    const QString key = name.toUpper();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const TGlyph g = GlyphOfCursor(key);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (g != TGlyph::None) {
        QPainter p(&image);
        // The cross-hair, its centre (7, 7) the hot spot, black with a white
        // edge so it shows on any colour; the tool's picture below right.
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(7, 0, 7, 14);
        p.drawLine(0, 7, 14, 7);
        // The one-pixel black lines run down the middle of the three-pixel white ones, leaving a
        // white pixel on either side.
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(7, 0, 7, 14);
        p.drawLine(0, 7, 14, 7);
        p.setPen(Qt::NoPen);
        // A mostly opaque white plate keeps the picture readable on dark backgrounds. It covers 13
        // to 31, one pixel more on each side than the picture at 14 to 30, and so still fits into
        // the 32 pixels.
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(13, 13, 18, 18);
        p.drawImage(QPoint(14, 14), GlyphImage(g, 16));
    }
    cache.insert(key, image);
    return image;
}

QCursor ToolCursor(const QString& name)
{
    // Without this test an unknown name would produce a fully transparent cursor, and the pointer
    // would vanish.
    if (GlyphOfCursor(name) == TGlyph::None)
        return QCursor(Qt::ArrowCursor);
    // The hot spot must match the centre of the cross-hair drawn in ToolCursorImage; if one moves,
    // so must the other.
    return QCursor(QPixmap::fromImage(ToolCursorImage(name)), 7, 7);
}
