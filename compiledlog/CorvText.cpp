// The renderer's text records: fonts, depth texts, clamped scale labels,
// labels, wrapped descriptions, text boxes, section texts with page macros
// and interval texts.
#include "compiledlog/CorvObject.h"

#include "design/ItemDrawing.h"
#include "design/PaintLog.h"
#include "foundation/StyledLines.h"
#include "foundation/TextFormat.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the whole-degree angles of the records into radians for std::sin and std::cos.
constexpr double kDegToRad = 0.01745329;

// Saves the canvas font and puts it back.
struct FontKeeper {
    // Held by reference: the canvas must outlive the keeper.
    plat::Canvas& c;
    plat::Font f;
    explicit FontKeeper(plat::Canvas& canvas) : c(canvas), f(canvas.font()) {}
    // Runs on early returns and exceptions too, so a method that selects its own font can leave at
    // any point without passing that font to the next record.
    ~FontKeeper() { c.setFont(f); }
};

} // namespace

plat::Canvas& corv_object::measureCanvas()
{
    // The page canvas comes first. Without one, a 1 by 1 bitmap serves, on which fonts can be
    // selected and text measured though nothing is shown.
    if (Canvas)
        return *Canvas;
    const int ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    // The bitmap is kept between calls, so a font chosen by SetTextFont is still selected when
    // DrawLabel measures with it. A change of resolution replaces the bitmap, and the font
    // selected on the old one goes with it.
    if (!m_measureCanvas || m_measureCanvas->dpiY() != ppi)
        m_measureCanvas = std::make_unique<plat::BitmapCanvas>(1, 1, ppi);
    return *m_measureCanvas;
}

plat::Font corv_object::CreateRotatedFont(const plat::Font& font, double angle)
{
    plat::Font f = font;
    // Escapement counts tenths of a degree, so an angle of 45 becomes 450. Positive angles turn
    // the text counterclockwise.
    f.escapement = plat::RoundHalfEven(angle * 10);
    return f;
}

// slot 38
void corv_object::SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour)
{
    // Kept apart from the canvas font because DrawWrappedText and DrawIntervalText work out their
    // own height from it.
    m_fontPointSize = pointSize;
    plat::Canvas& cv = measureCanvas();
    plat::Font f = cv.font();
    // The face-name field of a logical font holds 31 characters: a longer
    // name is cut to it.
    f.face = face.left(31);
    // A negative height asks for the height of the characters without the internal leading; a
    // positive one would mean the whole cell.
    f.height = -FontHeightForDC(cv, pointSize, PixelsPerInch, 1);
    f.width = 0;
    f.escapement = 0;
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. A style of 5 is bold
    // and underlined.
    if (style & 1) {
        f.weight = 900;
        // The height is negative, so taking 1 away makes the font a pixel larger: -11 becomes -12.
        // This touches only bold text of 8 points or less that is not printed.
        if (!PrinterCanvas && pointSize <= 8 && PlatformNTMinorZero)
            f.height -= 1;
    } else {
        f.weight = 400;
    }
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeOut = style & 8;
    cv.setFont(f);
    cv.setTextColor(colour);
}

// Text in black for black-and-white output; the brush takes the pen colour.
void corv_object::useTextColours()
{
    if (BlackAndWhite) {
        setPenColor(plat::clBlack);
        Canvas->setTextColor(plat::clBlack);
    }
    // Comes after the pen change, so that black-and-white output gets a black brush as well.
    // Canvas is used directly here, so a page canvas must be set.
    setBrushColor(Canvas->pen().color);
}

// slot 25
void corv_object::DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y,
                                std::int32_t align, std::uint8_t centre, const QString& text)
{
    useTextColours();
    int px = MapX(x);
    int py = MapY(y);
    if (centre) {
        // Measured before the font is turned. A third of the text height moves the text across its
        // reading direction: a height of 15 shifts vertical text 5 pixels right and horizontal
        // text 5 pixels down.
        const int h = Canvas->textHeight(text);
        if (vertical)
            px += h / 3;
        else
            py += h / 3;
    }
    FontKeeper keep(*Canvas);
    plat::Font f = Canvas->font();
    // -900 is a quarter turn clockwise, so vertical text reads down the page.
    f.escapement = vertical ? -900 : 0;
    Canvas->setFont(f);
    Canvas->setBkColor(plat::clWhite);
    Canvas->setBkMode(transparent ? plat::bkTransparent : plat::bkOpaque);
    Canvas->setTextAlign(unsigned(align));
    clipTo(BodyClip);
    Canvas->textOut(px, py, text);
    clipNone();
    // Alignment is canvas state that FontKeeper does not cover; it goes back to 0, which is left
    // and top.
    Canvas->setTextAlign(0);
}

// slot 26
void corv_object::DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y,
                                  const QString& text, std::uint8_t keepInside)
{
    useTextColours();
    int px = MapX(x);
    int py = MapY(y);
    // The lower limit for clamping: the footer's top for footer sections 3 and 4, otherwise the
    // body's bottom.
    const int limit = (FooterSection == 3 || FooterSection == 4) ? FooterTop : BodyBottom;
    const plat::Size ext = Canvas->textExtent(text);
    const int w = ext.cx, h = ext.cy;
    const bool vertical = direction != 0;
    // Half the room the label takes along the depth: its width when it is turned, its height when
    // it is not.
    int half = vertical ? w / 2 : h / 2;
    // Drops a label that lies wholly outside the body. With BodyTop 100 and half 20, a py of 79 is
    // dropped and 80 is kept. The 64-bit sums keep an extreme py from overflowing.
    if (std::int64_t(py) + half < BodyTop || std::int64_t(py) - half > BodyBottom)
        return;
    // These two flags steer vertical labels only; the horizontal branch looks at keepInside
    // itself. On a continuous log the top is clamped only on the first log page with a header, and
    // the bottom only on the last page.
    bool clampTop = keepInside;
    bool clampBottom = keepInside;
    if (keepInside && header.Continuous) {
        // The log's first page is page 1 when the report has a page of its own.
        const int firstLogPage = ReportPlacement == 1 ? 1 : 0;
        clampTop = CurrentPage == firstLogPage && (header.HeaderFirst == 1 || header.HeaderFirst == 2);
        clampBottom = CurrentPage == LastPageIndex;
    }
    FontKeeper keep(*Canvas);
    if (vertical) {
        // Rounded up here, so that an odd width is covered in full: 51 gives 26, not 25.
        half = (w + 1) / 2;
        // The top is tested first, so a label longer than the body starts at the top edge and runs
        // out at the bottom. With BodyTop 100 and half 26, py becomes 126.
        if (clampTop && py - half < BodyTop)
            py = BodyTop > 0 ? BodyTop + half : half;
        else if (clampBottom && py + half > limit)
            py = std::min(PageHeightPx, limit) - half - 1;
        // A quarter of a letter's height moves the label across its reading direction. The two
        // directions are turned opposite ways, so their signs are opposite too, which makes the
        // shift the same relative to the letters.
        const int q = Canvas->textHeight(QStringLiteral("O")) / 4;
        const bool low = (align & 24) != 0;
        plat::Font f = Canvas->font();
        if (direction == 1) {
            f.escapement = -900;
            px += low ? q : -q;
        } else {
            f.escapement = 900;
            px += low ? -q : q;
        }
        Canvas->setFont(f);
    } else {
        // From here py is the top edge of the text, no longer its middle.
        py -= h / 2;
        if (keepInside) {
            // A horizontal label may reach half a margin outside the body. With BodyTop 100 and
            // MarginPx 40 it is moved to 80, but not above the page's first row. At the bottom,
            // BodyBottom 1000 and a height of 16 give 1004, so the text ends at 1020.
            if (py < BodyTop)
                py = std::max(BodyTop - MarginPx / 2, 0);
            else if (py + h > BodyBottom)
                py = BodyBottom < PageHeightPx ? BodyBottom + MarginPx / 2 - h : limit - h;
        }
        // Keeps the text a quarter of its width away from its anchor: to the left when the bit of
        // value 2 is set in align, otherwise to the right.
        px += (align & 2) ? -(w / 4) : w / 4;
    }
    Canvas->setBkMode(plat::bkTransparent);
    Canvas->setTextAlign(unsigned(align));
    clipTo(BandClip);
    Canvas->textOut(px, py, text);
    clipNone();
    Canvas->setTextAlign(0);
}

// slot 35
void corv_object::DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2,
                                  double y2, const QString& text)
{
    useTextColours();
    setBrushClear();
    const int left = MapX(x1), top = MapY(y1), right = MapX(x2), bottom = MapY(y2);
    // A box that ends above the body or starts below the page is skipped before any text is split
    // or measured.
    if (!(bottom >= BodyTop && top < PageHeightPx))
        return;
    const double ppi = PixelsPerInch;
    int inset = 0, shift = 0;
    // insetB wins when both flags are set. At 200 pixels per inch, insetB gives an inset of 10 and
    // a shift of 10, insetA gives 20 and 5, and neither gives 10 and 0.
    if (insetB) {
        inset = plat::RoundHalfEven(0.05 * ppi);
        shift = plat::RoundHalfEven(0.05 * ppi);
    } else if (insetA) {
        inset = plat::Trunc(0.1 * ppi);
        shift = plat::RoundHalfEven(0.025 * ppi);
    } else {
        inset = plat::RoundHalfEven(0.05 * ppi);
    }
    // The shift moves top and bottom alike, so the area keeps the height of the box.
    const plat::Rect area{left + inset, top + shift, right - inset, bottom + shift};

    // Lines are ended by CR (a LF after it is part of the break); the last
    // line is drawn also when no CR ends it.
    QStringList lines;
    {
        QString cur;
        // Lines break at a CR alone, not by width; the clip cuts what is too wide. "a", CR, LF,
        // "b" gives two lines, two CRs in a row give an empty line between them, and a LF without
        // a CR before it stays in its line.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\r')) {
                lines << cur;
                cur.clear();
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                cur.append(c);
            }
        }
        if (!cur.isEmpty())
            lines << cur;
    }
    if (lines.isEmpty())
        return;

    FontKeeper keep(*Canvas);
    plat::Font f = Canvas->font();
    // 10 points at 200 pixels per inch give 2000 / 72, rounded to 28. The same figure is the step
    // from line to line, rather than the larger cell height in tm.
    f.height = -plat::MulDiv(m_fontPointSize, PixelsPerInch, 72);
    f.escapement = 0;
    Canvas->setFont(f);
    const int lineHeight = std::abs(f.height);
    const plat::TextMetrics tm = Canvas->textMetrics();

    // When the area starts above the body, a continuous log pushes its lines down, so the last
    // ones can pass the area's bottom; one more line height leaves room for them.
    plat::Region clip = plat::Region::fromRect(
        plat::Rect{left, BodyTop, right, area.bottom + (area.top < BodyTop ? lineHeight : 0)});
    clip.combine(BodyClip, plat::RegionOp::And);
    clipTo(clip);
    Canvas->setBkMode(plat::bkTransparent);
    Canvas->setTextAlign(0);

    // A continuous log (the log's own header flag) moves the lines cut by
    // the body's top edge below it and ends the text at the body's bottom.
    const bool continuous = header.Continuous != 0;
    // Held in 64 bits so that stepping through the lines of a far-off box cannot overflow.
    std::int64_t y = area.top;
    for (const QString& raw : lines) {
        QString line = raw;
        while (!line.isEmpty() && line.back() == QLatin1Char(' '))
            line.chop(1);
        if (continuous) {
            // A line wholly above the body is not drawn but still uses up its step. With BodyTop
            // 100, a step of 28, a cell of 34 and a leading of 6, y 60 is skipped; the next line,
            // at 88, is moved to 101 and the one after it follows at 129.
            if (y + tm.height < BodyTop) {
                y += lineHeight;
                continue;
            }
            if (y < BodyTop)
                y = BodyTop + tm.internalLeading / 4;
            else if (y + lineHeight > BodyBottom)
                break;
        } else if (y + lineHeight > area.bottom) {
            break;
        }
        Canvas->textOut(area.left, int(y), line);
        y += lineHeight;
        if (continuous ? y + lineHeight > PageHeightPx : y > PageHeightPx)
            break;
    }
    clipNone();
}

// slot 36
void corv_object::DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2,
                              double y2, std::int32_t formatFlags, double margin, double verticalInset)
{
    if (text.isEmpty())
        return;
    if (BlackAndWhite)
        Canvas->setTextColor(plat::clBlack);
    plat::Rect box{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    if (!(box.bottom >= BodyTop && box.top < PageHeightPx))
        return;
    FontKeeper keep(*Canvas);
    plat::Font f = Canvas->font();
    f.height = -plat::MulDiv(pointSize, PixelsPerInch, 72);
    f.escapement = 0;
    Canvas->setFont(f);
    // The one margin serves left and right; top and bottom get none.
    TTextFormat format(*Canvas, f, pointSize, PixelsPerInch, margin, margin, 0, 0);
    clipTo(BodyClipInclusive);
    // Word break is added whatever the record's flags say, so the text wraps at the box's width.
    const int flags = formatFlags | tfWordBreak;
    if (header.Continuous) {
        format.DrawText(text, box, flags);
    } else {
        // On a paged log the box shrinks by a share of a letter's height at each end: a height of
        // 20 and a verticalInset of 0.25 take off 5. The body's edges go along as the band for the
        // text.
        double w = 0, h = 0;
        format.TextExtent(QStringLiteral("O"), w, h);
        const int inset = plat::Trunc(h * verticalInset);
        box.top += inset;
        box.bottom -= inset;
        format.DrawTextInBand(text, box, flags, BodyTop, BodyBottom);
    }
    clipNone();
    Canvas->setTextAlign(0);
}

// slot 37
void corv_object::DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double, double size,
                            const QString& fullText, bool draw)
{
    // With draw set, the label goes to the page. Without it, only its bounds are worked out, into
    // textMinX to textMaxY. The cut to 60 characters comes first, so both uses see the same text.
    const QString text = fullText.left(60);
    plat::Canvas& cv = measureCanvas();
    if (draw) {
        if (BlackAndWhite) {
            setPenColor(plat::clBlack);
            cv.setTextColor(plat::clBlack);
        }
        setBrushColor(cv.pen().color);
        setBrushClear();
        cv.setBkMode(plat::bkTransparent);
    }
    const int px0 = draw ? MapX(x) : 0;
    const int py0 = draw ? MapY(y) : 0;
    int px = px0, py = py0;
    plat::Font f = cv.font();
    auto pointsHeight = [&](int points) { return -plat::MulDiv(points, PixelsPerInch, 72); };
    if (angle == 0) {
        // For unturned labels, justifications 0 to 2 give the size in depth units, scaled to
        // pixels by YScale, and 3 to 5 give it in points.
        switch (justification) {
        case 0: case 1: case 2: f.height = plat::RoundHalfEven(size * YScale); break;
        case 3: case 4: case 5: f.height = pointsHeight(plat::RoundHalfEven(size)); break;
        default: break;
        }
    } else {
        switch (justification) {
        case 0: case 2: f.height = pointsHeight(plat::RoundHalfEven(size * YScale)); break;
        case 3: case 5: f.height = pointsHeight(plat::RoundHalfEven(size)); break;
        default: break;
        }
    }
    // Needed by the measuring branch, which puts this font back at its end; the drawing branch
    // leaves f selected.
    const plat::Font saved = cv.font();
    cv.setFont(f);
    const plat::Size ext = cv.textExtent(text);
    if (angle == 0) {
        if (justification == 1 || justification == 4)
            px -= ext.cx / 2;
        else if (justification == 2 || justification == 5)
            py -= ext.cy / 2;
    } else if (justification == 2 || justification == 5) {
        // Moves the start down by half the text's rise, so that its middle lies at y: at 90
        // degrees a text 80 pixels long starts 40 pixels lower.
        py += plat::RoundHalfEven(std::sin(angle * kDegToRad) * (ext.cx / 2.0));
    }

    if (draw) {
        clipTo(BodyClip);
        if (angle != 0)
            cv.setFont(CreateRotatedFont(f, angle));
        cv.textOut(px, py, text);
        if (angle != 0)
            cv.setFont(f);
        clipNone();
        // the label's font stays selected, as the record set it
    } else {
        double w = 0, h = 0;
        if (justification <= 2) {
            // Sizes in record units need no font: each character counts as 1.25 times the size.
            // Size 2 with 4 characters gives a width of 10 and a height of 2.5.
            w = size * 1.25 * text.size();
            h = size * 1.25;
        } else {
            // pixels to record units: x by the pixels per x unit, y by the
            // pixels per depth unit (also while compiling, before a page
            // resolution is set)
            const double ppi = PixelsPerInch > 0 ? PixelsPerInch : cv.dpiY();
            const double xs = XScale > 0 ? XScale : ppi;
            // Without a YScale, 96 pixels per inch and a VerticalScale of 2 give 48 pixels per
            // depth unit, so a text 24 pixels high is 0.5 units high.
            const double ys = YScale > 0 ? YScale : ppi / (header.VerticalScale > 0 ? header.VerticalScale : 1.0);
            w = ext.cx / xs;
            h = ext.cy / ys;
        }
        const double a = angle * kDegToRad;
        if (angle == 0) {
            textMinX = x, textMaxX = x + w, textMinY = y - h, textMaxY = y;
        } else if (angle > 0) {
            textMinX = x, textMaxX = x + std::cos(a) * w + h, textMinY = y - h, textMaxY = y + std::sin(a) * w;
        } else {
            textMinX = x - h, textMaxX = x + std::cos(a) * w, textMinY = y - std::sin(a) * w, textMaxY = y + h;
        }
        cv.setFont(saved);
    }
}

// slot 40
void corv_object::DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                                     double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                                     std::int32_t, const QString& text, std::int32_t pointSize, double leftMargin,
                                     double topMargin, double rightMargin, double bottomMargin)
{
    int top = 0, bottom = 0;
    // Both edges must map into the section, otherwise the whole box is left out: fill, frame and
    // text.
    if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
        return;
    if (footerBelowPage(section, top))
        return;
    plat::Rect box{MapX(x1), top, MapX(x2), bottom};
    clipNone();
    // Fill, frame and text are drawn in this order, each over the one before.
    if (opaque) {
        Canvas->fillRect(box, plat::Brush::solid(fillColour));
        setBrushClear();
    }
    if (frame) {
        // Copied before the sides are drawn, because each side takes its style, colour and width
        // from it and the canvas gets it back afterwards.
        const plat::Pen pen = Canvas->pen();
        // Declared outside the loop so that one dash phase is handed from side to side around the
        // box.
        int phase = 0;
        const plat::Point c[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                  {box.left, box.bottom}, {box.left, box.top}};
        for (int i = 0; i < 4; ++i)
            DrawStyledLine(c[i].x, c[i].y, c[i + 1].x, c[i + 1].y, PageHeightPx, phase, *Canvas, pen.style,
                           pen.color, pen.width);
        Canvas->setPen(pen);
        setBrushClear();
    }
    if (!text.isEmpty()) {
        const QString expanded = ExpandPageMacros(text, CurrentPage, LastPageIndex);
        // Stands outside the try block, so the old font comes back after a failed layout as well
        // as after a good one.
        FontKeeper keep(*Canvas);
        // A log may hold sizes and margins no page can draw: they are held
        // to drawable ones, and a box whose text still cannot be laid out is
        // left out alone, never the rest of the page.
        try {
            const int points = DrawablePoints(pointSize);
            plat::Font f = Canvas->font();
            f.height = -plat::MulDiv(points, PixelsPerInch, 72);
            f.escapement = 0;
            Canvas->setFont(f);
            // The order here is left, right, top, bottom, while the record passes left, top,
            // right, bottom; mixing them up would compile without complaint.
            TTextFormat format(*Canvas, f, points, PixelsPerInch, DrawableInches(leftMargin),
                               DrawableInches(rightMargin), DrawableInches(topMargin), DrawableInches(bottomMargin));
            format.DrawText(expanded, box, formatFlags | tfWordBreak);
        } catch (const std::exception& e) {
            LogPaintProblem(QStringLiteral("A text box of the log could not be drawn: ") + QString::fromUtf8(e.what()));
        }
        Canvas->setTextAlign(0);
    }
}

// slot 41
void corv_object::DrawSectionText(std::int32_t, std::int32_t angle, double x, double y, const QString& text,
                                  std::uint8_t section)
{
    int py = 0;
    if (!MapSectionY(section, y, py) || footerBelowPage(section, py))
        return;
    int px = MapX(x);
    useTextColours();
    setBrushClear();
    const QString expanded = ExpandPageMacros(text, CurrentPage, LastPageIndex);
    clipNone();
    // The former alignment is kept and put back at the end, where the other text methods set it to
    // 0.
    const unsigned keepAlign = Canvas->setTextAlign(0);
    if (angle != 0) {
        FontKeeper keep(*Canvas);
        const plat::Size ext = Canvas->textExtent(expanded);
        const double s = std::sin(angle * kDegToRad);
        // Turned text would leave its place at x and y, so its start is moved. At -90 degrees a
        // text 16 pixels high starts 16 pixels further right; at 90 degrees one 80 pixels long
        // starts 80 pixels lower and reads up to y.
        if (angle <= 0)
            px -= plat::RoundHalfEven(ext.cy * s);
        else
            py += plat::RoundHalfEven(ext.cx * s);
        Canvas->setFont(CreateRotatedFont(Canvas->font(), angle));
        Canvas->textOut(px, py, expanded);
    } else {
        Canvas->textOut(px, py, expanded);
    }
    Canvas->setTextAlign(keepAlign);
}

// slot 42
void corv_object::DrawSectionStaticText(std::int32_t alignBits, std::int32_t, double x, double y, std::int32_t angle,
                                        std::uint8_t opaque, plat::COLORREF background, const QString& text,
                                        std::uint8_t section)
{
    int py = 0;
    if (!MapSectionY(section, y, py) || footerBelowPage(section, py))
        return;
    const int px = MapX(x);
    if (BlackAndWhite) {
        setPenColor(plat::clBlack);
        Canvas->setTextColor(plat::clBlack);
    }
    // The cut to 255 characters comes after the page macros are expanded, so their results count
    // towards it.
    const QString expanded = ExpandPageMacros(text, CurrentPage, LastPageIndex).left(255);
    clipNone();
    // Centre wins over right when both bits are set: 3 is centred, and 9 is centred with the
    // bottom of the text at y.
    unsigned align = (alignBits & 1) ? plat::TA_CENTER : (alignBits & 2) ? plat::TA_RIGHT : plat::TA_LEFT;
    if (alignBits & 8)
        align |= plat::TA_BOTTOM;
    Canvas->setTextAlign(align);
    if (opaque) {
        Canvas->setBkMode(plat::bkOpaque);
        Canvas->setBkColor(background);
    } else {
        Canvas->setBkMode(plat::bkTransparent);
    }
    if (angle != 0) {
        FontKeeper keep(*Canvas);
        // No offset is worked out here, unlike DrawSectionText: the text turns about its aligned
        // reference point.
        Canvas->setFont(CreateRotatedFont(Canvas->font(), angle));
        Canvas->textOut(px, py, expanded);
    } else {
        Canvas->textOut(px, py, expanded);
    }
    Canvas->setTextAlign(0);
}

// slot 74
void corv_object::DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                                   double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text)
{
    plat::Rect box{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    // The record may name its depths in either order; the sizes and leaders below need top above
    // bottom.
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    // A rectangle's bottom row is not part of it, so one is added to keep strokes on the box's
    // last row visible.
    plat::Region clip = plat::Region::fromRect(plat::Rect{box.left, box.top, box.right, box.bottom + 1});
    clip.combine(BodyClip, plat::RegionOp::And);
    clipTo(clip);
    if (opaque) {
        Canvas->fillRect(box, plat::Brush::solid(background));
        setBrushClear();
    }
    FontKeeper keep(*Canvas);
    plat::Font f = Canvas->font();
    f.height = -plat::MulDiv(m_fontPointSize, PixelsPerInch, 72);
    f.escapement = 0;
    Canvas->setFont(f);
    // The letter stands in for an empty text, to give the arrowheads a size; the text's own length
    // w is then 0.
    plat::Size ext = Canvas->textExtent(text.isEmpty() ? QStringLiteral("A") : text);
    int w = text.isEmpty() ? 0 : ext.cx;
    int h = ext.cy;
    // The text stands upright in the box, so w runs along the depth and h across it. Two or more
    // narrow characters can be shorter than they are high; the sizes then change places so that
    // the long side stays along the depth.
    if (text.size() >= 2 && w < h)
        std::swap(w, h);
    // Text too large for the box is held to the box less 2 pixels: a box 30 wide holds h to 28. In
    // a tiny box this can fall to zero or below, and the size test before the bitmap then leaves
    // the text out.
    if (box.width() < h)
        h = box.width() - 2;
    if (box.height() < w)
        w = box.height() - 2;
    const plat::Rect tr{(box.left + box.right - h) / 2, (box.top + box.bottom - w) / 2, (box.left + box.right + h) / 2,
                        (box.top + box.bottom + w) / 2};
    const plat::COLORREF fontColour = Canvas->textColor();

    const int gap = plat::RoundHalfEven(0.05 * PixelsPerInch);
    const int textGap = text.isEmpty() ? 0 : gap;
    // The flag of value 4 lets the leaders reach the box's edges; otherwise they stop 0.05 inch
    // short.
    const int inset = (leaderFlags & 4) ? 0 : gap;
    // Leaders need the flag of value 1 or 2 and some room. With box.top 100 and both gaps 10,
    // tr.top must be beyond 140. The text is centred, so testing the upper side is enough.
    if ((leaderFlags & 3) && 2 * inset + box.top + 2 * textGap < tr.top) {
        Canvas->setPen(plat::Pen{plat::psSolid, 0, fontColour});
        const int mid = (box.left + box.right) / 2;
        // The flag of value 1 gives slanted arrowheads. Without it head is 0, and the two end
        // strokes lie flat as a bar across the leader.
        const int head = (leaderFlags & 1) ? h / 2 : 0;
        const int half = h / 2;
        auto line = [&](int ax, int ay, int bx, int by) {
            Canvas->moveTo(ax, ay);
            Canvas->lineTo(bx, by);
        };
        line(mid, tr.top - textGap, mid, box.top + inset);
        line(mid, box.top + inset, mid - half, box.top + inset + head);
        line(mid, box.top + inset, mid + half, box.top + inset + head);
        line(mid, tr.bottom + textGap, mid, box.bottom - inset);
        line(mid, box.bottom - inset, mid - half, box.bottom - inset - head);
        line(mid, box.bottom - inset, mid + half, box.bottom - inset - head);
    }

    if (!text.isEmpty() && tr.width() > 0 && tr.height() > 0) {
        // The bitmap has exactly the size of tr, so stretchDraw does not scale it, and text that
        // was held to the box is cut at the bitmap's edges.
        plat::BitmapCanvas bitmap(tr.width(), tr.height(), PixelsPerInch > 0 ? PixelsPerInch : 96,
                                  QImage::Format_RGB32, opaque ? background : plat::clWhite);
        plat::Font rf = f;
        rf.escapement = direction ? -900 : 900;
        bitmap.setFont(rf);
        bitmap.setTextColor(fontColour);
        bitmap.setBkMode(plat::bkTransparent);
        bitmap.setTextAlign(0);
        // Text reading down starts at the bitmap's top right corner, text reading up at its bottom
        // left; from the other corners the turned letters would fall outside.
        if (direction)
            bitmap.textOut(h, 0, text);
        else
            bitmap.textOut(0, w, text);
        Canvas->stretchDraw(tr, bitmap.image());
    }
    clipNone();
    // The text colour is left black, whatever it was on entry; only the font is put back.
    Canvas->setTextColor(plat::clBlack);
}
