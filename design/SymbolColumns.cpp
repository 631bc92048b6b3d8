/*
 * Paints designer placeholders for six body columns, using fixed sample content scaled to the
 * rectangle instead of real data. Each class follows one pattern: the constructor sets the entity
 * type, Fields() ties stored names to members, and the macro line after it builds the lookup, save
 * and load methods on that table. Draw() then reads the same members, so a loaded setting shows in
 * the next painting. Contents are painted first and the border last, so that it stays visible on
 * top.
 */
#include "design/SymbolColumns.h"

#include "design/BodyPaint.h"
#include "design/Painters.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

using K = TFieldKind;

// ---------------------------------------------------------------------------
// TldPatternPercent

TldPatternPercent::TldPatternPercent(TDesignSection section)
    : TldBody(section)
{
    setType(etPatternPercent);
}

std::span<const TFieldDef<TldPatternPercent>> TldPatternPercent::Fields()
{
    using T = TldPatternPercent;
    // The table is static because the returned span only points at it and must stay valid after
    // the call. A new stored setting needs an entry here as well as a member.
    static const TFieldDef<T> table[] = {{u"Border", K::Bool, &T::border}};
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldPatternPercent, TldBody)

void TldPatternPercent::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The third band runs to R and not to L + 3 * t, so it takes up the rounding: a width of 100
    // gives bands of 33, 33 and 34. The clear pen keeps lines from appearing between them.
    const int t = rect.width() / 3;
    canvas.setPen(plat::Pen{plat::psClear, 0, plat::clBlack});
    canvas.setTextColor(plat::clBlack);
    canvas.setBkMode(plat::bkOpaque);
    canvas.setBkColor(plat::clWhite);
    canvas.setBrush(ItemBitmapBrush(6));
    canvas.rectangle(L, T, L + t, B);
    canvas.setBrush(ItemBitmapBrush(1));
    canvas.rectangle(L + t, T, L + 2 * t, B);
    canvas.setBrush(ItemBitmapBrush(7));
    canvas.rectangle(L + 2 * t, T, R, B);
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setBrush(plat::Brush::clear());
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldSymbolColumn

TldSymbolColumn::TldSymbolColumn(TDesignSection section)
    : TldBody(section)
{
    setType(etSymbolColumn);
}

std::span<const TFieldDef<TldSymbolColumn>> TldSymbolColumn::Fields()
{
    using T = TldSymbolColumn;
    static const TFieldDef<T> table[] = {{u"Border", K::Bool, &T::border}};
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldSymbolColumn, TldBody)

void TldSymbolColumn::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // The circle's radius is a sixth of the shorter side, and the cross reaches one and a half
    // radii each way, so its arms stick out past the circle. A rectangle of 60 by 120 gives n = 10
    // and e = 15.
    const int n = std::min(rect.height(), rect.width()) / 6;
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setBrush(plat::Brush::solid(0x00FFFF));
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    canvas.ellipse(cx - n, cy - n, cx + n, cy + n);
    const int e = plat::MulDiv(n, 3, 2);
    canvas.moveTo(cx - e, cy - e);
    canvas.lineTo(cx + e, cy + e);
    canvas.moveTo(cx - e, cy + e);
    canvas.lineTo(cx + e, cy - e);
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldFillColumn

TldFillColumn::TldFillColumn(TDesignSection section)
    : TldBody(section)
{
    setType(etFillBar);
}

std::span<const TFieldDef<TldFillColumn>> TldFillColumn::Fields()
{
    using T = TldFillColumn;
    // m_foreground is inherited, so its plain address is a pointer to a member of the base; the
    // cast turns it into a pointer to a member of T, as the table entries take. The kind is
    // ColorInt here but Color in the raster and well columns, and swapping them would change how
    // the colour is stored.
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"BRUSH", K::Brush, &T::brush},
        {u"FOREGROUND", K::ColorInt, static_cast<plat::COLORREF T::*>(&T::m_foreground)},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldFillColumn, TldBody)

void TldFillColumn::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // The sample bar fills the middle third of the height: in a rectangle 90 high it runs from 30
    // to 60.
    const int h = rect.height() / 3;
    canvas.setBrush(BrushFromSpec(brush));
    canvas.setPen(plat::Pen{plat::psSolid, 0, m_foreground});
    canvas.rectangle(rect.left, rect.top + h, rect.right, rect.top + 2 * h);
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldRasterColumn

TldRasterColumn::TldRasterColumn(TDesignSection section)
    : TldBody(section)
{
    setType(etRasterColumn);
}

std::span<const TFieldDef<TldRasterColumn>> TldRasterColumn::Fields()
{
    using T = TldRasterColumn;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"STRETCH", K::Bool, &T::stretch},
        {u"FRAME", K::Bool, &T::frame},
        {u"IMBED", K::Bool, &T::imbed},
        {u"CLIP", K::Bool, &T::clip},
        {u"FOREGROUND", K::Color, static_cast<plat::COLORREF T::*>(&T::m_foreground)},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldRasterColumn, TldBody)

void TldRasterColumn::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int L = rect.left, T = rect.top, R = rect.right;
    const int P = plat::Screen::pixelsPerInch();
    // The sample picture is a square of two thirds of the shorter side, set a quarter inch below
    // the top. stretch widens only its target rectangle and leaves the height at b.
    const int b = plat::MulDiv(std::min(rect.width(), rect.height()), 2, 3);
    const int top = T + P / 4;
    plat::Rect pictureRect{L, top, stretch ? R : L + b, top + b};
    // A rectangle too small to give a picture of at least one pixel skips the bitmap altogether.
    if (b > 0) {
        plat::BitmapCanvas picture(b, b, canvas.dpiY(), QImage::Format_RGB32, 0x00FFFF);
        plat::Font f;
        f.face = QStringLiteral("Arial");
        f.height = -plat::MulDiv(12, canvas.dpiY(), 72);
        picture.setFont(f);
        picture.setTextColor(plat::clBlack);
        picture.setBkMode(plat::bkTransparent);
        plat::Rect all{0, 0, b, b};
        picture.drawText(QStringLiteral("Picture"), all, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
        const QImage& image = picture.image();
        if (clip && !stretch) {
            // Clipping spreads the left part of the picture over the full column width. With 96
            // pixels per inch and a column of 150 by 300, b is 100, and a source strip 76 wide
            // fills a target 150 wide and 100 high. A strip of no width is not drawn, but the
            // frame below still uses the new rectangle.
            pictureRect = plat::Rect{L, top, R, top + b};
            if (b - P / 4 > 0)
                canvas.stretchDraw(pictureRect, image, plat::Rect{0, 0, b - P / 4, b});
        } else {
            canvas.stretchDraw(pictureRect, image);
        }
    }
    // Without a clear brush the frame's rectangle would fill over the picture just drawn.
    canvas.setBrush(plat::Brush::clear());
    if (frame) {
        canvas.setPen(plat::Pen{plat::psSolid, 0, m_foreground});
        canvas.rectangle(pictureRect);
    }
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldWellColumn

TldWellColumn::TldWellColumn(TDesignSection section)
    : TldBody(section)
{
    setType(etWellColumn);
    ApplyItemFont(font);
}

std::span<const TFieldDef<TldWellColumn>> TldWellColumn::Fields()
{
    using T = TldWellColumn;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"MARGINS", K::Float, &T::margin},
        {u"DIAMETER", K::Float, &T::diameter},
        {u"FOREGROUND", K::Color, static_cast<plat::COLORREF T::*>(&T::m_foreground)},
        {u"TEXT", K::Bool, &T::captions},
        {u"SPLIT", K::Int, &T::split},
        {u"LEADERS", K::Bool, &T::leaders},
        {u"PEN", K::Pen, &T::leaderPen},
        {u"FONT", K::Font, &T::font},
        {u"ARROW", K::Bool, &T::arrows},
    };
    return table;
}

// Draw() calls DiagramRight() to share the width between diagram and captions. A width of 200 with
// split 60 ends the diagram 120 from the left; a negative split counts as 0.
CORVANE_FIELD_TABLE_METHODS(TldWellColumn, TldBody)

int TldWellColumn::DiagramRight(const plat::Rect& rect) const
{
    if (captions && split < 100)
        return rect.left + plat::MulDiv(rect.width(), std::max(split, 0), 100);
    return rect.right;
}

void TldWellColumn::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int D = DiagramRight(rect);
    // When split is 100 or more the diagram takes the whole width and leaves no caption area, so
    // the captions start at the left edge and lie over the diagram.
    const int captionLeft = D < R ? D : L;
    const int w = D - L;
    // All parts derive from the diagram width. For w = 160, c is 40 and e is 10: the upper outer
    // bars span 10 to 50 and 110 to 150, the long inner strips 50 to 60 and 100 to 110, and the
    // bore between them stays open.
    const int c = w / 4;
    const int e = c / 4;
    const int mid = (T + B) / 2;

    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setTextColor(plat::clBlack);
    canvas.setBkMode(plat::bkOpaque);
    canvas.setBkColor(plat::clWhite);
    canvas.setBrush(ItemBitmapBrush(1));
    canvas.rectangle(L + e, T + e, L + e + c, mid);
    canvas.rectangle(D - e - c, T + e, D - e, mid);
    canvas.setBrush(ItemBitmapBrush(7));
    canvas.rectangle(L + e + c, T + e, L + 2 * e + c, B - e);
    canvas.rectangle(D - 2 * e - c, T + e, D - e - c, B - e);

    if (captions) {
        canvas.setFont(FontSpecToFont(font, canvas.dpiY()));
        canvas.setTextColor(font.color);
        const int textLeft = captionLeft + e;
        const int textRight = R - e;
        const int leaderEnd = captionLeft + e - e / 2;
        const int a = canvas.textHeight(QStringLiteral("O")) / 2;
        if (leaders && arrows) {
            // This pen outlines the arrow heads. The leader line switches to its own pen for a
            // moment and then puts this one back, so the heads keep a plain solid outline.
            canvas.setPen(plat::Pen{plat::psSolid, leaderPen.width, leaderPen.color});
            canvas.setBrush(plat::Brush::solid(leaderPen.color));
        }
        const struct {
            const char* text;
            int y;
            // Where the leader touches the diagram: the middle of the right outer bar for the
            // first caption and of the right inner strip for the second.
            int startX;
        } items[] = {
            {"Surface Casing", (T + mid) / 2, ((D - e - c) + (D - e)) / 2},
            {"Bore Hole", (T + B) / 2, ((D - 2 * e - c) + (D - e - c)) / 2},
        };
        for (const auto& item : items) {
            const QString text = QString::fromLatin1(item.text);
            canvas.setBkMode(plat::bkTransparent);
            plat::Rect tr{textLeft, item.y, textRight, item.y};
            // The rectangle starts with no height. DT_CALCRECT draws nothing but grows it to fit
            // the wrapped text, so the next call has room to draw and the leader can be centred on
            // the real text height.
            canvas.drawText(text, tr, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
            canvas.drawText(text, tr, plat::DT_WORDBREAK | plat::DT_NOPREFIX);
            if (!leaders)
                continue;
            const int u = (tr.top + tr.bottom) / 2;
            const plat::Pen old = canvas.setPen(PenFromRecord(leaderPen));
            canvas.moveTo(item.startX, u);
            canvas.lineTo(leaderEnd, u);
            canvas.setPen(old);
            // The tip lies on the diagram at startX and the head opens towards the caption, half a
            // text height long.
            if (arrows)
                canvas.polygon({plat::Point{item.startX, u}, plat::Point{item.startX + a, u - a / 2},
                                plat::Point{item.startX + a, u + a / 2}});
        }
    }
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldTadpole

TldTadpole::TldTadpole(TDesignSection section)
    : TldBody(section)
{
    setType(etTadpole);
}

std::span<const TFieldDef<TldTadpole>> TldTadpole::Fields()
{
    using T = TldTadpole;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"SIZE", K::Float, &T::size},
        {u"HORZGRID", K::HorzGrid, &T::valueGrid},
        {u"VERTGRID", K::VertGrid, &T::depthGrid},
        {u"STYLE", K::Byte, &T::style},
        {u"SCALE", K::Bool, &T::valueSize},
        {u"MIN", K::Float, &T::minSize},
        {u"MAX", K::Float, &T::maxSize},
        {u"VALUE", K::Bool, &T::dataColor},
        {u"FOREGROUND", K::Color, &T::color},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldTadpole, TldBody)

int TldTadpole::SampleSize(const plat::Rect& rect, int x) const
{
    const int P = plat::Screen::pixelsPerInch();
    // With valueSize the size grows with the distance from the left edge. For the default 0.1 and
    // 0.25 inches, 45 pixels give 0.175 inches, which is 16.8 and so 17 pixels at 96 per inch.
    double pixels = valueSize ? ((x - rect.left) * (maxSize - minSize) / 10 / 9 + minSize) * P : P * size;
    // A stored size beyond any page draws as the largest placeholder.
    if (!std::isfinite(pixels))
        pixels = 0;
    // The finite check has to come first, because clamp lets a NaN through. The limits keep the
    // rounded result within an int, and DrawTadpoleSymbol raises a radius below one to one.
    pixels = std::clamp(pixels, -1000.0, 1000.0);
    return plat::RoundHalfEven(pixels);
}

void TldTadpole::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // Grids go down first so that the tadpoles lie over them. The value grid spans 0 to 90, the
    // dip scale.
    if (depthGrid.plot)
        depthGrid.Draw(rect, canvas);
    if (valueGrid.plot)
        valueGrid.Draw(rect, canvas, 0, 90);
    const auto pts = MakeSamplePoints(rect, true);
    static const plat::COLORREF dataColors[9] = {0x0000FF, 0x00FF00, 0x008000, 0x008080, 0x808000,
                                                 0xFF0000, 0x800000, 0xFF00FF, 0x800080};
    for (int i = 1; i <= 9; ++i) {
        // Point 0 is skipped, so MakeSamplePoints must return at least ten points; the colours
        // count from zero, hence i - 1.
        const plat::Point p = pts[std::size_t(i)];
        const plat::COLORREF c = dataColor ? dataColors[i - 1] : color;
        // The azimuth comes from the height on the canvas only to give the tails varied
        // directions: y = 60 points right at 90 degrees, and values past 360 simply go round
        // again.
        DrawTadpoleSymbol(canvas, p, SampleSize(rect, p.x), 1.5 * p.y, style, c);
    }
    if (border) {
        canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
        // A solid tadpole leaves its solid brush on the canvas, and the border rectangle would
        // then paint over the whole column.
        canvas.setBrush(plat::Brush::clear());
        canvas.rectangle(rect);
    }
}
