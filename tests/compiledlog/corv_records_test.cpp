// Every record kind through the renderer, and the cases where the renderer
// guards against faulty input: pattern and symbol numbers outside the
// libraries, coordinates that overflow, wrapped texts.
#include <gtest/gtest.h>

#include "support/PictureKinds.h"

#include "CorvTestUtil.h"
#include "QntTestUtil.h"
#include "foundation/Settings.h"
#include "platform/RecordingCanvas.h"

#include <QBuffer>
#include <QPainter>

using namespace corvtest;
using fixture::QntFixtureWriter;
using fixture::QntHeaderFields;

namespace {

// A one-page log for the record tests. Header 1.5 and margin 0.25 put depth 0 at 1.75 inches; 900
// units add 9 inches, ending at 10.75, above the footer that starts at 11.25 of 12. A depth d
// therefore lies at 1.75 - d / 100 inches, so -200 is at 3.75, which is how the probes below find
// their rows.
QntHeaderFields Header()
{
    QntHeaderFields h;
    h.header1 = 1.5;
    h.header2 = 0.5;
    h.footer1 = 0.75;
    h.footer2 = 0.5;
    h.headerFirst = 1;
    h.headerMiddle = 2;
    h.headerLast = 2;
    h.footerFirst = 1;
    h.footerMiddle = 2;
    h.footerLast = 1;
    h.headerMargin = 0.25;
    h.topY = 0;
    h.bottomY = -900;
    h.verticalScale = 100;
    h.report = 1;
    h.reportFlag = 0;
    h.pageHeight = 12;
    return h;
}

// Despite the name, the format argument decides the encoding; the header pictures of
// EveryRecordLog ask for BMP.
QByteArray Png(const QImage& img, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Red rises and blue falls from left to right while green rises downwards, so a picture that is
// mirrored or turned can be recognised by eye on a kept page.
QImage Gradient()
{
    QImage img(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 8, 255 - x * 4));
    return img;
}

// Holds 64 rows of 8 bytes, one bit a pixel. Each byte is eight equal pixels and the parity
// changes every eight rows, which gives squares of 8 by 8: row 0 starts 0x00, 0xFF and row 8
// starts 0xFF, 0x00.
QntFixtureWriter::Image Checker()
{
    QntFixtureWriter::Image img{};
    for (int y = 0; y < 64; ++y)
        for (int b = 0; b < 8; ++b)
            img[std::size_t(y * 8 + b)] = ((y / 8 + b) % 2) ? 0xFF : 0x00;
    return img;
}

// A minimal Windows metafile: a filled rectangle.
QByteArray SmallWmf()
{
    plat::ByteWriter w;
    // A record's size counts 16-bit words and includes its own head: two for the size, one for the
    // function. Rectangle with four parameters is therefore 7 words. Parameters are stored last
    // one first, which is why y comes before x.
    auto rec = [&](std::uint16_t fn, std::vector<std::int16_t> params) {
        w.u32(std::uint32_t(3 + params.size()));
        w.u16(fn);
        for (auto p : params)
            w.i16(p);
    };
    plat::ByteWriter body;
    // header: type 1, header size 9, version 0x300, size (filled below), objects 1, max record, 0
    w.u16(1);
    w.u16(9);
    w.u16(0x300);
    // The total size is not known yet; the loop at the end writes it over these four bytes.
    w.u32(0);
    w.u16(1);
    w.u32(8);
    w.u16(0);
    rec(0x020B, {0, 0});     // SetWindowOrg
    rec(0x020C, {100, 200}); // SetWindowExt (y, x)
    rec(0x02FC, {0, std::int16_t(0x00FF), 0, 0}); // CreateBrushIndirect solid, colour 0x000000FF? (style, colour lo, colour hi, hatch)
    rec(0x012D, {0});        // SelectObject
    rec(0x041B, {100, 200, 0, 0}); // Rectangle (bottom, right, top, left)
    rec(0x0000, {});         // EOF
    QByteArray bytes = w.data();
    // The size is also in words: 9 for the header and 31 for the six records make 40, or 80 bytes.
    // It is stored low byte first at byte 6, after three 16-bit fields.
    const std::uint32_t words = std::uint32_t(bytes.size() / 2);
    for (int i = 0; i < 4; ++i)
        bytes[6 + i] = char((words >> (8 * i)) & 0xFF);
    return bytes;
}

// Builds one page that holds the record kinds side by side, each in a place of its own so that a
// kept picture can be checked by eye. Records set state for those after them (font, colour, pen,
// run), so their order matters. Section numbers 1 and 2 are the headers, 3 and 4 the footers.
QntFixtureWriter EveryRecordLog()
{
    QntFixtureWriter w;
    w.header303(Header());
    const auto img = Checker();
    // header section
    w.font("Arial", 12, 1, 0x800000);
    w.sectionRect(0.5, 0.1, 8, 1.4, 0xE0F0FF, 1);
    w.sectionLine(0.5, 1.4, 8, 1.4, 1);
    w.sectionText(0.6, 0.15, 0, 0, "Section text page #p of #t", 1);
    w.sectionLongText(0.6, 0.45, 0, 0, "A longer section text", 1);
    w.sectionStaticText(4.2, 0.15, 1, 0, 0, 1, 0xC0FFC0, "Static centred", 1);
    w.sectionTextBox(4.5, 0.4, 6.5, 1.3, 1, 0, 1, 1, 0xFFFFFF,
                     "A framed section text box whose words wrap inside it.", 10, 0.05, 0.05, 0.05, 0.05);
    w.sectionPicture(6.6, 0.2, 7.9, 0.7, 1, 1, Png(Gradient(), "BMP"));
    w.sectionPicture(6.6, 0.8, 7.9, 1.3, 0, 1, SmallWmf());
    w.sectionBitmap(0.6, 0.8, 1.4, 1.3, 1, Png(Gradient(), "BMP"));
    w.sectionSymbol(2, 1.0, 0, 1, 0.3, 0.3, 0, 1);
    w.sectionRasterSymbol(2.5, 0.8, 3.0, 1.3, img, 0x0000FF, 0xFFFFFF, 1);
    w.sectionPattern(3.2, 0.8, 3.6, 1.3, 1, 1, 1, 1, 1);
    w.sectionPatternColored(3.7, 0.8, 4.1, 1.3, 2, 1, 1, 1, 0xC0E0FF, 0x004080, 1, 1, 0);
    w.legacySectionPatternColored(1.5, 0.8, 1.9, 1.3, 1, 1, 1, 1, 0xFFE0E0, 0x800000, 1, 1);
    w.sectionColorRamp(1, 0x0000FF, 0xFF0000, 0.55, 0.6, 0.75, 4.0, 0);
    w.sectionHatch(1, 6.6, 0.72, 7.9, 0.78, 4, 0x008000);
    w.sectionMarker(1, 2, 2.2, 0.55, 0.05, 0x0000FF);
    // footer sections
    w.sectionStaticText(0.6, 0.2, 0, 0, 0, 0, 0xFFFFFF, "Footer one, page #p", 3);
    // Header() gives footer two to middle pages only, so on this single page the text of section 4
    // is not expected.
    w.sectionStaticText(0.6, 0.1, 0, 0, 0, 0, 0xFFFFFF, "Footer two, page #p", 4);
    w.sectionLine(0.5, 0.05, 8, 0.05, 3);

    // body: frame, grid, column lines
    w.color(0).penWidth(1).penStyle(0);
    w.rectLines(0.5, 0, 8, -900);
    w.columnLine(2.5);
    w.columnLine(5.5);
    w.color(0xC0C0C0);
    // Only the inner depths -100 to -800 are drawn; the frame already covers 0 and -900.
    for (int k = 1; k < 9; ++k)
        w.line(0.5, -100.0 * k, 8, -100.0 * k);
    // The pen style goes back to 0 at the end, otherwise the shapes that follow would be drawn
    // with style 2.
    w.color(0).penStyle(1).line(2.6, -50, 5.4, -50).penStyle(2).line(2.6, -60, 5.4, -60).penStyle(0);
    w.rectOutline(2.6, -70, 3.0, -95);
    w.arrow(3.2, -80, 4.2, -80, 0.08);
    // the radius is in record units on both axes: 0.1 inch wide, 0.1 depth unit high
    w.arc(4.6, -80, 0.1, 0, 180);
    w.circle(5.0, -80, 0.1);
    // lithology column: pattern boxes
    w.patternColored(0.5, -100, 2.5, -250, 1, 1, 1, 1, 0xC0FFFF, 0x000000, 1, 0);
    w.patternColored(0.5, -250, 2.5, -400, 2, 1, 1, 1, 0xFFFFFF, 0x004000, 1, 0);
    // StandardLibraries holds patterns 1 and 2 only, so 7 is not found there; the pattern record
    // written next carries an 8 by 8 cell with two crossing diagonals.
    w.patternColored(0.5, -400, 2.5, -500, 7, 1, 1, 1, 0xE0E0E0, 0x000000, 1, 1);
    w.patternRecord(fixture::QntFixtureWriter::patternBytes(8, 8, {{0, 0, 8, 8}, {0, 8, 8, 0}}));
    w.legacyPatternColored(0.5, -500, 2.5, -550, 1, 1, 1, 1, 0xFFFFFF, 0x0000FF, 0);
    w.patternFill(0.5, -550, 2.5, -600, 2, 1, 1, 1);
    w.filledRect(0.5, -600, 2.5, -650, 0x80FF80);
    w.hatch(0.5, -650, 2.5, -700, 6, 0xFF0000);
    w.colorRamp(0x0000FF, 0x00FF00, -700, 0.5, -800, 2.5, 1.5, 0);
    // curve column: a line run, a polyline, polygon fills, a cross-plot fill
    w.lineRun(2, 0x0000C0, 0);
    for (int i = 0; i < 90; ++i) {
        const double y1 = -100 - i * 8, y2 = y1 - 8;
        w.line(4 + std::sin(i * 0.3), y1, 4 + std::sin((i + 1) * 0.3), y2);
    }
    w.endOfRun();
    // Here the run is made of points instead of lines: 31 of them, from -120 to -870, with x
    // between 2.6 and 3.4.
    w.color(0x008000).polyline();
    for (int i = 0; i <= 30; ++i)
        w.point(3 + 0.4 * std::cos(i * 0.5), -120 - i * 25);
    w.endOfRun();
    w.color(0xFF8080).polygonColor(0xFFC0C0, 0, 0, 0, 0);
    // The outline starts and ends on the base line x = 2.6, so closing it fills the area between
    // the curve and that line.
    w.point(2.6, -100);
    for (int i = 0; i <= 40; ++i)
        w.point(2.6 + 0.3 * (1 + std::sin(i * 0.4)), -100 - i * 5);
    w.point(2.6, -300);
    w.endOfRun();
    // The ramp's range 2.6 to 3.4 is exactly the span the points can reach, 2.6 + 0.4 * (1 + sin),
    // so both end colours can occur.
    w.polygonColorRamp(2.6, 3.4, 0x0000FF, 0xFF0000, 0);
    w.point(2.6, -320);
    for (int i = 0; i <= 40; ++i)
        w.point(2.6 + 0.4 * (1 + std::sin(i * 0.3)), -320 - i * 4);
    w.point(2.6, -480);
    w.endOfRun();
    w.color(0x404040).polygonFill(0, 1, 1, 1);
    w.point(3.5, -500);
    w.point(3.9, -520);
    w.point(3.5, -560);
    w.endOfRun();
    // This fill takes two curves, each a run of points with its own endOfRun. Both begin at (4.0,
    // -600) and end at (4.0, -700), and they cross between sine and cosine, so the fill has parts
    // with either curve on the left.
    w.curveFill(0x0000FF, 0, 1, 0xFFC0C0, 0, 0xFF0000, 0, 1, 0xC0C0FF, 2, 0x80FF80, 0);
    w.point(4.0, -600);
    for (int i = 0; i <= 20; ++i)
        w.point(4.0 + 0.5 * (1 + std::sin(i * 0.3)), -600 - i * 5);
    w.point(4.0, -700);
    w.endOfRun();
    w.point(4.0, -600);
    for (int i = 0; i <= 20; ++i)
        w.point(4.0 + 0.5 * (1 + std::cos(i * 0.3)), -600 - i * 5);
    w.point(4.0, -700);
    w.endOfRun();
    // symbols, markers, tadpoles
    w.color(0x800080).vectorSymbol(5.8, -120, 0, 1, 0.2, 0.2, 0);
    w.vectorSymbol(6.2, -120, 0, 2, 0.2, 0.2, 0);
    w.symbolInInterval(6.6, -100, 0, 2, 0.2, -160);
    w.rasterSymbol(7.0, -130, -130, 0.25, 0x0000FF, 0xFFFFFF, 1, Checker());
    w.rasterSymbol(7.5, -100, -180, 0.3, 0, 0xFFFFFF, 0, Checker());
    // Marker kinds 0 to 12 in a row; the last is centred at 5.7 + 0.17 * 12 = 7.74, still inside
    // the column that ends at 8.
    for (int k = 0; k < 13; ++k)
        w.marker(std::uint8_t(k), 5.7 + 0.17 * k, -200, 0.05, 0x0000FF);
    // Tadpole kinds 0 to 2 with the angles 45, 90 and 135 degrees.
    for (int k = 0; k < 3; ++k)
        w.tadpole(6.0 + 0.5 * k, -250, 0.1, 45.0 * (k + 1), 0x006000, std::uint8_t(k));
    // pictures
    w.rasterImageEmbedded(5.6, -300, 7.9, -380, Png(Gradient()), 1, 1, 0);
    w.rasterImageEmbedded(5.6, -390, 7.9, -430, Png(Gradient()), 1, 0, 0);
    // texts
    w.font("Arial", 9, 0, 0);
    w.depthText(5.6, -450, 0, 1, 0, 1, "Depth text");
    w.depthText(7.8, -450, 1, 0, 0, 0, "Vertical");
    w.clampedText(5.6, -480, 0, 0, "Clamped", 1);
    w.label(5.6, -500, 0, 10, 0, 3, "Label, 10 points");
    w.label(6.8, -520, 0, 10, 30, 3, "Turned label");
    w.wrappedText(5.6, -530, 7.9, -600, 0, 0, "First description line\rSecond line\rThird line");
    w.font("Courier New", 10, 2, 0x400000);
    w.textBox(5.6, -610, 7.9, -700, 10, 0, 0.05, 0.1, "A text box whose words wrap inside the box at 10 points.");
    w.font("Arial", 10, 0, 0x000080);
    w.intervalText(5.6, -710, 6.2, -880, 3, 1, 1, 0xE0FFE0, "Interval");
    w.legacyIntervalText(6.3, -710, 6.9, -880, 1, 0, "Old");
    w.symbolString(7.0, -750, 0, 0.1, 0.15, 90, "AB");
    w.legacy22(0, 0, "ignored");
    // legacy geometry
    w.color(0).legacySymbolScale(0.02);
    w.legacyOrientation(7.4, -800, 30, 20);
    w.legacyGrid(7.0, -860, 7.9, -890, 0.3, 10);
    w.legacyRadialLine(7.6, -820, 0.2, 45);
    w.legacySector(7.2, -830, 0.2, 0, 90);
    w.legacyAxis(2.6, -820, 3.4, -890, 0, 0, 10, 10, 0, 1, 0, 0);
    return w;
}

} // namespace

// Renders the full log four times, at two resolutions and in colour and black and white. Each
// render must report no error and one page, and leave dark pixels in the header, the body and the
// footer.
TEST(CorvRecords, EveryRecordKindRendersWithoutError)
{
    QTemporaryDir dir;
    // It has to exist before the first render, because messages reach it only while it is
    // registered; its destructor unregisters it.
    qnttest::CapturingResponder responder;
    const QntFixtureWriter w = EveryRecordLog();
    for (int ppi : {96, 300}) {
        for (bool bw : {false, true}) {
            SCOPED_TRACE(ppi);
            QString error;
            int pages = 0;
            const QImage page =
                RenderFixture(dir, w, bw ? "every-bw" : "every", 0, ppi, &error, &pages, bw);
            ASSERT_FALSE(page.isNull());
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(pages, 1);
            // something was drawn in the header, the body and the footer
            EXPECT_TRUE(DarkIn(page, QRect(0, 0, page.width(), Px(1.5, ppi))));
            // The probe starts at 1.75 inches, where the body begins, and ends at 9.75, so neither
            // header nor footer ink can satisfy it.
            EXPECT_TRUE(DarkIn(page, QRect(0, Px(1.75, ppi), page.width(), Px(8, ppi))));
            EXPECT_TRUE(DarkIn(page, QRect(0, page.height() - Px(0.75, ppi), page.width(), Px(0.75, ppi))));
        }
    }
    // A message raised during a render fails the test with its own text, even when the picture
    // looks complete.
    for (const auto& m : responder.messages)
        ADD_FAILURE() << m.text.toStdString();
}

// Header pictures larger than their box are read at the box's size: a
// section bitmap and a section picture of 6000 x 6000 pixels each show in
// their box.
TEST(CorvRecords, LargeHeaderPicturesAreReadAtTheSizeTheyAreDrawn)
{
    // Decoded whole at four bytes a pixel, each picture would take 144 million bytes, while the
    // bitmap's box of 0.8 by 1.1 inches is only about 77 by 106 pixels.
    QTemporaryDir dir;
    qnttest::CapturingResponder responder;
    // Both colours are the same dark blue, with a grey of 54, so whichever pixels survive the
    // reduction pass the dark test.
    const QByteArray big = picturekinds::LargeRunLengthBmp(6000, 6000, qRgb(30, 60, 90), qRgb(30, 60, 90));
    QntFixtureWriter w;
    w.header303(Header());
    w.sectionBitmap(0.6, 0.2, 1.4, 1.3, 1, big);
    w.sectionPicture(6.6, 0.2, 7.9, 1.3, 1, 1, big);
    QString error;
    const QImage page = RenderFixture(dir, w, "large-header", 0, 96, &error, nullptr, false);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The probe stays 0.1 inch inside the left and right sides of the box.
    EXPECT_TRUE(DarkIn(page, QRect(PxX(0.7, 96), 0, PxX(1.3, 96) - PxX(0.7, 96), Px(1.5, 96))));
    EXPECT_TRUE(DarkIn(page, QRect(PxX(6.7, 96), 0, PxX(7.8, 96) - PxX(6.7, 96), Px(1.5, 96))));
    for (const auto& m : responder.messages)
        ADD_FAILURE() << m.text.toStdString();
}

// Draws a red line and a coloured pattern box in both modes. Colours in records have red in the
// low byte, so 0x0000FF is red and the background 0xFFC0C0 is light blue.
TEST(CorvRecords, BlackAndWhiteTurnsLinesBlackButKeepsPatternColours)
{
    QTemporaryDir dir;
    QntHeaderFields h = Header();
    QntFixtureWriter w;
    w.header303(h).color(0x0000FF).penWidth(3).line(1, -200, 7, -200);
    w.patternColored(1, -300, 3, -400, 1, 1, 1, 1, 0xFFC0C0, 0x00C000, 0, 0);
    for (bool bw : {false, true}) {
        const QImage img = RenderFixture(dir, w, bw ? "bw" : "colour", 0, 96, nullptr, nullptr, bw);
        // Depth -200 lies two inches below the body's top: 168 + 192 = row 360, which the line,
        // three pixels wide, covers.
        const int y = Px(1.75, 96) + Px(2, 96);
        const QRgb line = img.pixel(PxX(4, 96), y);
        // Red is high only in the colour render; green and blue are low in both, so the line is
        // either red or black.
        EXPECT_EQ(qRed(line) > 200, !bw);
        EXPECT_TRUE(qGreen(line) < 60 && qBlue(line) < 60);
        // the pattern's background stays in colour
        const QRgb bg = img.pixel(PxX(2, 96) + 3, Px(1.75, 96) + Px(3.5, 96) + 1);
        EXPECT_EQ(qBlue(bg), 0xFF) << std::hex << bg;
        EXPECT_EQ(qRed(bg), 0xC0) << std::hex << bg;
    }
}

// Uses numbers of each bad sort: beyond 1000, negative, and in range but not stocked. Each follows
// a valid record, so a pattern or symbol kept from the record before would show up as dark pixels.
TEST(CorvRecords, PatternAndSymbolNumbersOutsideTheLibraryDrawNothing)
{
    QTemporaryDir dir;
    // The background and outline of a fill with no pattern, beside a fill
    // with pattern 1; a valid symbol and then numbers outside the library.
    struct Case {
        std::int32_t pattern;
        bool stripes;
    };
    // Number 1 is the control that must draw. 1001, 5000 and -3 fail the range test of
    // TestLibraries, and 3 passes it but is not in the map.
    const Case cases[] = {{1, true}, {1001, false}, {5000, false}, {-3, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        QntFixtureWriter w;
        w.header303(Header());
        // a fill of pattern 1 first: a later number outside the library must
        // not draw the record read before
        w.patternColored(5, -100, 7, -200, 1, 1, 1, 1, 0xFFFFFF, 0x000000, 0, 0);
        w.patternColored(1, -300, 3, -400, c.pattern, 1, 1, 1, 0xFFFFFF, 0x000000, 0, 0);
        const QImage img = RenderFixture(dir, w, "pattern", 0, 96);
        // Depths -300 and -400 become rows 168 + 288 = 456 and 168 + 384 = 552. The background is
        // white, so only the pattern's lines can make this area dark.
        const int top = Px(1.75, 96) + Px(3, 96), bottom = Px(1.75, 96) + Px(4, 96);
        // The box is 192 by 96 pixels; the probe is 190 by 95 and so stays within it. This first
        // box must have its lines in each case, or the test would prove nothing.
        EXPECT_TRUE(DarkIn(img, QRect(PxX(5, 96), Px(1.75, 96) + Px(1, 96), 190, 95)));
        EXPECT_EQ(DarkIn(img, QRect(PxX(1, 96), top, PxX(3, 96) - PxX(1, 96), bottom - top)), c.stripes);
    }
    // Symbol 1 is the control and 7 is not stocked. 40000 still fits the unsigned 16-bit field,
    // but would be negative if read as signed.
    for (int symbol : {1, 1001, 40000, 7}) {
        SCOPED_TRACE(symbol);
        QntFixtureWriter w;
        w.header303(Header()).color(0);
        // A valid square comes first, so that a bad number that reused the last symbol would be
        // seen.
        w.vectorSymbol(6, -150, 0, 2, 0.5, 0.5, 0);
        w.vectorSymbol(2, -300, 0, std::uint16_t(symbol), 0.5, 0.5, 0);
        w.symbolInInterval(4, -250, 0, std::uint16_t(symbol), 0.5, -350);
        w.sectionSymbol(2, 0.7, 0, std::uint16_t(symbol), 0.5, 0.5, 0, 1);
        const QImage img = RenderFixture(dir, w, "symbol", 0, 96);
        const bool drawn = symbol == 1;
        EXPECT_TRUE(DarkIn(img, Around(PxX(6, 96), Px(1.75, 96) + Px(1.5, 96), 30)));
        EXPECT_EQ(DarkIn(img, Around(PxX(2, 96), Px(1.75, 96) + Px(3, 96), 30)), drawn);
        // The symbol is centred in its interval: -250 to -350 has its middle at -300, the same row
        // as the symbol at x = 2.
        EXPECT_EQ(DarkIn(img, Around(PxX(4, 96), Px(1.75, 96) + Px(3, 96), 30)), drawn);
        EXPECT_EQ(DarkIn(img, Around(PxX(2, 96), Px(0.7, 96), 30)), drawn);
    }
}

// A coordinate that cannot be mapped stops the page: the records before it stay in the picture,
// those after it are missing, and both the error text and one message report it.
TEST(CorvRecords, OverflowingCoordinateEndsThePageWithAnError)
{
    QTemporaryDir dir;
    qnttest::CapturingResponder responder;
    QntFixtureWriter w;
    w.header303(Header());
    w.filledRect(1, -100, 3, -200, 0x0000FF);
    // MapX does not clamp, and 1e15 inches times 96 is far outside the integer range.
    w.color(0).line(1e15, -300, 2, -300); // x far outside any device
    w.filledRect(4, -100, 6, -200, 0xFF0000);
    QString error;
    const QImage img = RenderFixture(dir, w, "overflow", 0, 96, &error);
    // The page drawn so far is still returned, so the pixels can be examined.
    ASSERT_FALSE(img.isNull());
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.contains("could not be drawn"));
    const int y = Px(1.75, 96) + Px(1.5, 96);
    // drawn before the bad record, not after it
    EXPECT_EQ(img.pixel(PxX(2, 96), y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(PxX(5, 96), y) & 0xFFFFFF, 0xFFFFFFu);

    // a depth far beyond the page is clamped, not an error
    QntFixtureWriter deep;
    deep.header303(Header()).color(0).line(2, 1e200, 2, -1e200);
    const QImage ok = RenderFixture(dir, deep, "deep", 0, 96, &error);
    // RenderFixture overwrites error on each call, so this speaks of the second log and not of the
    // failure above.
    EXPECT_TRUE(error.isEmpty());
    // The line is limited to the device range at both ends and still crosses the page; the probe
    // of 3 by 3 pixels sits on it at column 192, row 480.
    EXPECT_TRUE(DarkIn(ok, Around(PxX(2, 96), Px(5, 96), 1)));
}

namespace {

// Plays one wrapped text on a recording canvas and returns the canvas's text calls, so that lines
// can be counted without looking at pixels. The program's continuous setting is changed only for
// the play and then put back.
std::vector<QString> WrappedLines(const QntHeaderFields& h, const QString& text, bool programContinuous)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303(h).font("Arial", 10, 0, 0);
    // a box 0.3 inch (30 units) high: room for about two lines of 10 points
    w.wrappedText(1, -200, 4, -230, 0, 0, text);
    const QString path = dir.filePath("wrapped.qnt");
    w.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    EXPECT_TRUE(r.OpenCompiledLog());
    // The canvas below takes its size from the page's pixel size, so the log is opened and the
    // resolution set first.
    r.SetResolution(96);
    r.CountPages();
    const bool keep = gLogSettings.Continuous;
    gLogSettings.Continuous = programContinuous;
    plat::RecordingCanvas canvas(96, plat::Size{r.PageWidthPx, r.PageHeightPx});
    r.Canvas = &canvas;
    r.CurrentPage = 0;
    r.PlayCommands();
    gLogSettings.Continuous = keep;
    // The canvas is declared after r and so is destroyed before it; this keeps r from holding a
    // pointer to a canvas that is gone.
    r.Canvas = nullptr;
    return canvas.linesStartingWith("Text ");
}

} // namespace

// Counts the lines drawn for different line endings, then shows that the flag in the log's header,
// not the program's setting, decides whether text may run past its box.
TEST(CorvRecords, WrappedTextDrawsItsLastLineAndFollowsTheLogsContinuousFlag)
{
    QntHeaderFields paged = Header();
    // The last line is drawn also without a final CR; without any CR the
    // single line is drawn.
    auto lines = WrappedLines(paged, "ONE\rTWO", false);
    // An assertion and not an expectation, because the next line indexes the second entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].contains("\"TWO\""));
    lines = WrappedLines(paged, "ONLY", false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains("\"ONLY\""));
    // trailing blanks are dropped; CR LF is one break
    lines = WrappedLines(paged, "ONE   \r\nTWO\r", false);
    // The three blanks before the break are gone, the LF after the CR adds no empty line, and
    // neither does the final CR. The quotes in the search text make it match the whole string.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains("\"ONE\""));

    // A paged log ends the text at the box's bottom, whatever the program's
    // continuous setting says; a continuous log lets it run to the body's
    // bottom.
    const QString five = "L1\rL2\rL3\rL4\rL5\r";
    const auto pagedOff = WrappedLines(paged, five, false);
    const auto pagedOn = WrappedLines(paged, five, true);
    EXPECT_LT(pagedOff.size(), 5u);
    // Comparing the two counts, rather than fixing a number, keeps the test independent of the
    // font's exact line height.
    EXPECT_EQ(pagedOn.size(), pagedOff.size());
    QntHeaderFields continuous = paged;
    continuous.continuous = 1;
    // The program's setting is off here, so the five lines can only come from the log's own flag.
    EXPECT_EQ(WrappedLines(continuous, five, false).size(), 5u);
}

// Calls DrawLabel with no canvas set and reads the extent it leaves in the text fields. No log is
// opened, so the vertical scale is put into the header by hand before SetResolution uses it.
TEST(CorvRecords, LabelsAreMeasuredWithoutACanvas)
{
    corv_object r(StandardLibraries());
    r.header.VerticalScale = 100;
    r.SetResolution(96);
    r.DrawLabel(0, 0, 2, -100, 0, 10, QString(70, QLatin1Char('x')), false);
    // justification 0: 1.25 x size a character, 60 characters at most
    EXPECT_DOUBLE_EQ(r.textMinX, 2);
    // Of the 70 characters 60 count: 2 + 10 * 1.25 * 60 = 752. The height is 1.25 * 10 = 12.5,
    // measured down from the label's depth.
    EXPECT_DOUBLE_EQ(r.textMaxX, 2 + 10 * 1.25 * 60);
    EXPECT_DOUBLE_EQ(r.textMinY, -100 - 12.5);
    EXPECT_DOUBLE_EQ(r.textMaxY, -100);
    r.DrawLabel(0, 3, 2, -100, 0, 10, "Wide text", false);
    // justification 3 to 5: the drawn text's width in record units
    EXPECT_GT(r.textMaxX, 2.3);
    EXPECT_LT(r.textMaxX, 3.5);
    // Ten points are about 0.139 inch, or 13.9 units at 100 units per inch, well inside the range
    // of 5 to 30.
    EXPECT_GT(r.textMaxY - r.textMinY, 5);
    EXPECT_LT(r.textMaxY - r.textMinY, 30);
}
