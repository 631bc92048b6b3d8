// Fixture logs rendered to page pictures: frames, lines, texts and pictures
// land where their records say, at screen and printer resolutions.
#include <gtest/gtest.h>

#include <cmath>

#include "CorvTestUtil.h"
#include "QntTestUtil.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "support/DeclaredSizeJpeg.h"
#include "support/RecordingResponder.h"

#include <QBuffer>
#include <QPainter>

using namespace corvtest;
using fixture::QntFixtureWriter;
using fixture::OnePageHeader;
using fixture::QntHeaderFields;

namespace {

// Device row of a depth on the first page of OnePageHeader.
int BodyY(double depth, int ppi) { return Px(1.25, ppi) + Px(-depth / 100.0, ppi); }

bool IsRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }
bool IsBlue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 90 && qGreen(p) < 90; }

QByteArray Encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A 40 x 20 picture: red left half, blue right half.
QImage TwoColourPicture()
{
    QImage img(40, 20, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 20, 20, Qt::red);
    p.fillRect(20, 0, 20, 20, Qt::blue);
    return img;
}

} // namespace

TEST(CorvRender, OnePageFrameAndGridLines)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303(OnePageHeader()).color(0).penWidth(1).penStyle(0).rectLines(1, 0, 7, -800);
    w.color(0x0000FF); // red
    for (int k = 1; k < 8; ++k)
        w.line(1, -100.0 * k, 7, -100.0 * k);
    for (int ppi : {96, 300}) {
        SCOPED_TRACE(ppi);
        QString error;
        int pages = 0;
        const QImage page = RenderFixture(dir, w, "frame", 0, ppi, &error, &pages);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(page.size(), QSize(Px(8.5, ppi), Px(11, ppi)));
        const int slack = ppi / 96 + 1;
        // the frame's four edges
        EXPECT_TRUE(DarkIn(page, Around(PxX(1, ppi), BodyY(-450, ppi), slack)));
        EXPECT_TRUE(DarkIn(page, Around(PxX(7, ppi), BodyY(-450, ppi), slack)));
        EXPECT_TRUE(DarkIn(page, Around(PxX(4, ppi), BodyY(0, ppi), slack)));
        EXPECT_TRUE(DarkIn(page, Around(PxX(4, ppi), BodyY(-800, ppi), slack)));
        // grid lines in red at every 100 units, white between them
        for (int k = 1; k < 8; ++k) {
            EXPECT_TRUE(AnyIn(page, Around(PxX(4.2, ppi), BodyY(-100.0 * k, ppi), slack), IsRed)) << k;
            EXPECT_TRUE(AllWhite(page, Around(PxX(4.2, ppi), BodyY(-100.0 * k - 50, ppi), slack))) << k;
        }
        // nothing outside the frame, nor in the header
        EXPECT_TRUE(AllWhite(page, QRect(0, 0, page.width(), Px(1.25, ppi) - slack)));
        EXPECT_TRUE(AllWhite(page, QRect(0, 0, PxX(1, ppi) - slack, page.height())));
        EXPECT_TRUE(AllWhite(page, QRect(0, BodyY(-800, ppi) + slack + 1, page.width(), page.height())));
    }
}

namespace {

// Three pages: header 1 (1.5 in) on the first page, header 2 (0.75 in) on the
// others; footer 1 (0.75 in) on the first and last page, footer 2 (0.5 in) in
// the middle.
QntHeaderFields ThreePageHeader()
{
    QntHeaderFields h;
    h.header1 = 1.5;
    h.header2 = 0.75;
    h.footer1 = 0.75;
    h.footer2 = 0.5;
    h.headerMargin = 0.25;
    h.headerFirst = 1;
    h.headerMiddle = 2;
    h.headerLast = 2;
    h.footerFirst = 1;
    h.footerMiddle = 2;
    h.footerLast = 1;
    h.topY = 0;
    h.bottomY = -2250;
    h.verticalScale = 100;
    return h;
}

QntFixtureWriter ThreePageLog(const QString& footerText)
{
    QntFixtureWriter w;
    w.header303(ThreePageHeader()).font("Arial", 14, 1, 0);
    w.sectionStaticText(0.5, 0.2, 0, 0, 0, 0, 0xFFFFFF, "HEADER ONE", 1);
    w.sectionStaticText(4.5, 0.1, 0, 0, 0, 0, 0xFFFFFF, "HEADER TWO", 2);
    w.sectionStaticText(0.5, 0.1, 0, 0, 0, 0, 0xFFFFFF, footerText, 3);
    w.sectionStaticText(4.5, 0.1, 0, 0, 0, 0, 0xFFFFFF, footerText, 4);
    w.color(0).penWidth(1).sectionLine(0.5, 1.4, 8, 1.4, 1);
    for (int k = 1; k <= 22; ++k)
        w.depthText(2, -100.0 * k, 0, 1, 0, 0, QStringLiteral("DEPTH %1").arg(k * 100));
    return w;
}

} // namespace

TEST(CorvRender, ThreePagesWithHeaderFooterAndTexts)
{
    QTemporaryDir dir;
    const QntFixtureWriter w = ThreePageLog("FOOTER #p");
    for (int ppi : {96, 300}) {
        SCOPED_TRACE(ppi);
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            int pages = 0;
            QString error;
            const QImage img = RenderFixture(dir, w, "three", page, ppi, &error, &pages);
            ASSERT_FALSE(img.isNull());
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(pages, 3);
            const bool first = page == 0;
            // header texts: HEADER ONE at 0.5 in on the first page only,
            // HEADER TWO at 4.5 in on the others
            const QRect one(PxX(0.5, ppi), Px(0.2, ppi), Px(2.5, ppi), Px(0.3, ppi));
            const QRect two(PxX(4.5, ppi), Px(0.1, ppi), Px(2.5, ppi), Px(0.3, ppi));
            EXPECT_EQ(DarkIn(img, one), first);
            EXPECT_EQ(DarkIn(img, two), !first);
            // the header line of header 1
            EXPECT_EQ(DarkIn(img, Around(PxX(6, ppi), Px(1.4, ppi), 1)), first);
            // footers: footer 1 (0.75 in) on the first and last page, footer 2 (0.5 in) between
            const bool middle = page == 1;
            const int footerTop = Px(11, ppi) - Px(middle ? 0.5 : 0.75, ppi);
            const QRect f1(PxX(0.5, ppi), footerTop, Px(2.5, ppi), Px(0.3, ppi));
            const QRect f2(PxX(4.5, ppi), footerTop, Px(2.5, ppi), Px(0.3, ppi));
            EXPECT_EQ(DarkIn(img, f1), !middle);
            EXPECT_EQ(DarkIn(img, f2), middle);
            // depth texts in the body on every page, nothing in the margin below the header
            const int headerHeight = Px(first ? 1.5 : 0.75, ppi);
            EXPECT_TRUE(DarkIn(img, QRect(PxX(2, ppi), headerHeight + Px(0.25, ppi), Px(1.5, ppi),
                                          footerTop - headerHeight - Px(0.5, ppi))));
            EXPECT_TRUE(AllWhite(img, QRect(PxX(2, ppi), headerHeight + 1, Px(1.5, ppi), Px(0.25, ppi) - 2)));
        }
    }
}

// A text box whose size or margins no page can draw (a log written before
// the compiler bounded them) leaves out at most its own text: its frame, the
// header line after it and the body texts of the page still draw.
TEST(CorvRender, AnUndrawableTextBoxLeavesTheRestOfThePage)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::int32_t points;
        double margin;
    } cases[] = {
        {"size", -2000000000, 0.05},
        {"huge", 2000000000, 0.05},
        {"margin", 10, 1e300},
        {"negative", 10, -1e300},
        {"nan", 10, std::nan("")},
    };
    const int ppi = 96;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QntFixtureWriter w;
        w.header303(ThreePageHeader()).font("Arial", 14, 1, 0);
        w.sectionTextBox(4, 0.2, 7, 1.0, 1, 0, 1, 0, 0xFFFFFF, "Drilled with mud", c.points, c.margin, c.margin,
                         c.margin, c.margin);
        w.color(0).penWidth(1).sectionLine(0.5, 1.4, 8, 1.4, 1);
        for (int k = 1; k <= 22; ++k)
            w.depthText(2, -100.0 * k, 0, 1, 0, 0, QStringLiteral("DEPTH %1").arg(k * 100));
        QString error;
        const QImage img = RenderFixture(dir, w, QString::fromLatin1(c.name), 0, ppi, &error);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // the box's frame (its left edge) and the header line after it
        EXPECT_TRUE(DarkIn(img, QRect(PxX(4, ppi) - 1, Px(0.5, ppi), 3, 3)));
        EXPECT_TRUE(DarkIn(img, Around(PxX(6, ppi), Px(1.4, ppi), 1)));
        // the depth texts of the body
        EXPECT_TRUE(DarkIn(img, QRect(PxX(2, ppi), Px(1.75, ppi), Px(1.5, ppi), Px(8, ppi))));
    }
}

TEST(CorvRender, DepthTextsContinueAcrossPages)
{
    QTemporaryDir dir;
    QntFixtureWriter w = ThreePageLog("x");
    const QString path = dir.filePath("depth.qnt");
    w.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    ASSERT_TRUE(r.OpenCompiledLog());
    r.SetResolution(96);
    ASSERT_EQ(r.CountPages(), 3);
    // Each depth text is drawn on exactly one page, at its mapped row.
    std::map<QString, int> seen;
    for (int page = 0; page < 3; ++page) {
        plat::RecordingCanvas canvas(96, plat::Size{r.PageWidthPx, r.PageHeightPx});
        r.Canvas = &canvas;
        r.CurrentPage = page;
        r.PlayCommands();
        for (const QString& line : canvas.linesStartingWith("Text ")) {
            const int q = line.indexOf('"');
            const QString text = line.mid(q + 1, line.indexOf('"', q + 1) - q - 1);
            if (!text.startsWith("DEPTH "))
                continue;
            const int depth = text.mid(6).toInt();
            const int y = line.section(' ', 1, 1).section(',', 1, 1).toInt();
            if (y >= r.BodyTop && y < r.BodyBottom) {
                ++seen[text];
                EXPECT_EQ(y, r.MapY(-depth));
            }
        }
    }
    r.Canvas = nullptr;
    for (int k = 1; k <= 22; ++k)
        EXPECT_EQ(seen[QStringLiteral("DEPTH %1").arg(k * 100)], 1) << k;
}

TEST(CorvRender, PageMacrosExpandPerPage)
{
    QTemporaryDir dir;
    const QntFixtureWriter macros = ThreePageLog("Page #p of #t ##1");
    const QString path = dir.filePath("macros.qnt");
    macros.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    ASSERT_TRUE(r.OpenCompiledLog());
    r.SetResolution(96);
    ASSERT_EQ(r.CountPages(), 3);
    for (int page = 0; page < 3; ++page) {
        plat::RecordingCanvas canvas(96, plat::Size{r.PageWidthPx, r.PageHeightPx});
        r.Canvas = &canvas;
        r.CurrentPage = page;
        r.PlayCommands();
        const QString expected = QStringLiteral("\"Page %1 of 3 #1\"").arg(page + 1);
        int found = 0;
        for (const QString& line : canvas.linesStartingWith("Text "))
            found += line.contains(expected) ? 1 : 0;
        EXPECT_EQ(found, 1) << page;
    }
    r.Canvas = nullptr;

    // The drawn footer equals that of a log holding the expanded text.
    for (int ppi : {96, 300}) {
        const QImage a = RenderFixture(dir, macros, "macros", 1, ppi);
        const QImage b = RenderFixture(dir, ThreePageLog("Page 2 of 3 #1"), "literal", 1, ppi);
        const QRect footer(0, Px(11, ppi) - Px(0.5, ppi), a.width(), Px(0.5, ppi));
        EXPECT_EQ(a.copy(footer), b.copy(footer)) << ppi;
        EXPECT_TRUE(DarkIn(a, footer));
    }
}

TEST(CorvRender, EmbeddedAndSectionPictures)
{
    QTemporaryDir dir;
    const QImage picture = TwoColourPicture();
    QntFixtureWriter w;
    w.header303(OnePageHeader()).color(0);
    // a body picture 2 inches by 1 inch at x 2 .. 4, depth 100 .. 200, framed
    w.rasterImageEmbedded(2, -100, 4, -200, Encode(picture, "PNG"), 1, 1, 0);
    // a header picture (bitmap file bytes) at 5 .. 7 inches, 0.2 .. 0.7 inch down
    w.sectionPicture(5, 0.2, 7, 0.7, 1, 1, Encode(picture, "BMP"));
    for (int ppi : {96, 300}) {
        SCOPED_TRACE(ppi);
        QString error;
        const QImage img = RenderFixture(dir, w, "pictures", 0, ppi, &error);
        EXPECT_TRUE(error.isEmpty());
        const int top = BodyY(-100, ppi), bottom = BodyY(-200, ppi);
        const int mid = (top + bottom) / 2;
        EXPECT_TRUE(IsRed(img.pixel(PxX(2.5, ppi), mid)));
        EXPECT_TRUE(IsBlue(img.pixel(PxX(3.5, ppi), mid)));
        // the picture fills its rectangle: red up to the middle, blue after it
        EXPECT_TRUE(IsRed(img.pixel(PxX(2, ppi) + 3, top + 3)));
        EXPECT_TRUE(IsBlue(img.pixel(PxX(4, ppi) - 3, bottom - 3)));
        EXPECT_TRUE(IsRed(img.pixel(PxX(2.95, ppi), mid)));
        EXPECT_TRUE(IsBlue(img.pixel(PxX(3.05, ppi), mid)));
        // its frame, and white around it
        EXPECT_TRUE(DarkIn(img, Around(PxX(3, ppi), bottom, 1)));
        EXPECT_TRUE(AllWhite(img, QRect(PxX(2, ppi) - Px(0.3, ppi), top, Px(0.25, ppi), bottom - top)));
        EXPECT_TRUE(AllWhite(img, QRect(PxX(2, ppi), bottom + 3, PxX(4, ppi) - PxX(2, ppi), Px(0.3, ppi))));
        // the header picture
        const int hy = (Px(0.2, ppi) + Px(0.7, ppi)) / 2;
        EXPECT_TRUE(IsRed(img.pixel(PxX(5.5, ppi), hy)));
        EXPECT_TRUE(IsBlue(img.pixel(PxX(6.5, ppi), hy)));
        EXPECT_TRUE(AllWhite(img, QRect(PxX(5, ppi), Px(0.75, ppi), Px(2, ppi), Px(0.2, ppi))));
    }
}

TEST(CorvRender, PicturesDecodedOnceAndOnlyWhenOnThePage)
{
    QTemporaryDir dir;
    QntHeaderFields h = OnePageHeader();
    h.bottomY = -3000; // several pages
    QntFixtureWriter w;
    w.header303(h);
    w.rasterImageEmbedded(2, -100, 4, -200, Encode(TwoColourPicture(), "PNG"), 0, 1, 0);
    const QString path = dir.filePath("cache.qnt");
    w.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    // a page that the picture does not reach decodes nothing
    r.RenderPage(2, 96, false);
    EXPECT_EQ(r.CachedPictureCount(), 0);
    r.RenderPage(0, 96, false);
    EXPECT_EQ(r.CachedPictureCount(), 1);
    r.RenderPage(0, 300, false);
    EXPECT_EQ(r.CachedPictureCount(), 1);
}

// A scanned log larger than the renderer decodes whole (4100 x 4100 pixels)
// is read straight into the size it is drawn at: embedded, linked, and as a
// strip of its lower rows. Only the drawn sizes are kept.
TEST(CorvRender, LargePicturesAreReadStraightIntoTheirDrawnSize)
{
    QTemporaryDir dir;
    const int side = 4100;
    QImage picture(side, side, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        p.fillRect(0, 0, side, side / 2, Qt::green);
        p.fillRect(0, side / 2, side / 2, side - side / 2, Qt::red);
        p.fillRect(side / 2, side / 2, side - side / 2, side - side / 2, Qt::blue);
    }
    const QByteArray png = Encode(picture, "PNG");
    picture = QImage();
    const QString file = dir.filePath("scan.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    QntFixtureWriter w;
    w.header303(OnePageHeader()).color(0);
    // embedded at x 1 .. 3, depth 100 .. 300: green above red and blue
    w.rasterImageEmbedded(1, -100, 3, -300, png, 0, 1, 0);
    // the lower half of the linked file at x 4 .. 6, depth 100 .. 200
    w.rasterStrip(4, -100, 6, -200, file, 0, 1, 0, side / 2, side);
    const QString path = dir.filePath("large.qnt");
    w.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    const int ppi = 96;
    const QImage img = r.RenderPage(0, ppi, false);
    EXPECT_TRUE(r.LastError().isEmpty()) << r.LastError().toStdString();
    const int top = BodyY(-100, ppi), lower = BodyY(-250, ppi), stripMid = BodyY(-150, ppi);
    EXPECT_EQ(img.pixel(PxX(2, ppi), top + 5), qRgb(0, 255, 0));
    EXPECT_TRUE(IsRed(img.pixel(PxX(1.5, ppi), lower)));
    EXPECT_TRUE(IsBlue(img.pixel(PxX(2.5, ppi), lower)));
    EXPECT_TRUE(IsRed(img.pixel(PxX(4.5, ppi), top + 3)));
    EXPECT_TRUE(IsRed(img.pixel(PxX(4.5, ppi), stripMid)));
    EXPECT_TRUE(IsBlue(img.pixel(PxX(5.5, ppi), stripMid)));
    // Two drawn sizes of 2 x 2 and 2 x 1 inches, nothing of the pictures'
    // own 17 million pixels.
    EXPECT_LE(r.CachedPicturePixels(), qint64(2 * ppi + 2) * (3 * ppi + 4));
}

// A large picture drawn wider than it is is read at its own width (and at
// its drawn height, smaller than its own) and stretched the rest of the way:
// never decoded whole, embedded or linked.
TEST(CorvRender, ALargePictureDrawnWiderThanItIsIsReadAtItsOwnWidth)
{
    QTemporaryDir dir;
    const int w = 500, h = 34000; // 17 million pixels
    QImage picture(w, h, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        p.fillRect(0, 0, w / 2, h, Qt::red);
        p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    }
    const QByteArray png = plat::WritePng(picture, plat::PngOptions{0});
    picture = QImage();
    const QString file = dir.filePath("core strip.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    QntFixtureWriter wr;
    wr.header303(OnePageHeader()).color(0);
    // 2 inches wide: 600 pixels at 300 per inch, more than the picture's 500
    wr.rasterImageEmbedded(1, -100, 3, -300, png, 0, 1, 0);
    wr.rasterStrip(4, -100, 6, -300, file, 0, 1, 0, 0, -1);
    const QString path = dir.filePath("wide.qnt");
    wr.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    test::ScopedRecordingResponder rec;
    const int ppi = 300;
    const QImage img = r.RenderPage(0, ppi, false);
    EXPECT_TRUE(r.LastError().isEmpty()) << r.LastError().toStdString();
    EXPECT_TRUE(rec.messages.empty());
    const int mid = BodyY(-200, ppi);
    for (double left : {1.0, 4.0}) {
        SCOPED_TRACE(left);
        EXPECT_TRUE(IsRed(img.pixel(PxX(left + 0.5, ppi), mid)));
        EXPECT_TRUE(IsBlue(img.pixel(PxX(left + 1.5, ppi), mid)));
    }
    // Each picture read at 500 x 600 pixels, nothing of its own 17 million.
    EXPECT_LE(r.CachedPicturePixels(), qint64(2) * w * (2 * ppi + 4));
}

namespace {
// A picture the renderer cannot draw (its bytes, and the same in a file
// of the folder, `rows` rows high) is named where it is drawn, once,
// through the message routine: embedded, with the log it is embedded in;
// linked, by its file; the message gives `reason`. Its place stays empty
// and it is not read again at another resolution.
void ExpectNamedOnceWhereDrawn(const QTemporaryDir& dir, const QByteArray& bytes, const QString& file, int rows,
                               const QString& reason)
{
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    for (bool embedded : {true, false}) {
        SCOPED_TRACE(embedded ? "embedded" : "linked");
        QntFixtureWriter w;
        w.header303(OnePageHeader()).color(0);
        if (embedded)
            w.rasterImageEmbedded(1, -100, 3, -300, bytes, 0, 1, 0);
        else
            w.rasterStrip(1, -100, 3, -300, file, 0, 1, 0, 0, rows);
        const QString path = dir.filePath(embedded ? "embedded.qnt" : "linked.qnt");
        w.save(path);
        corv_object r(StandardLibraries());
        r.FileName = path;
        test::ScopedRecordingResponder rec;
        const QImage img = r.RenderPage(0, 96, false);
        EXPECT_FALSE(img.isNull());
        ASSERT_EQ(rec.messages.size(), 1u) << "the picture was left out without a word";
        const QString& text = rec.messages[0].text;
        EXPECT_TRUE(text.contains(embedded ? QStringLiteral("embedded in [") + path + QStringLiteral("]")
                                           : QStringLiteral("[") + file + QStringLiteral("]")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        EXPECT_FALSE(img.pixel(PxX(2, 96), BodyY(-200, 96)) == qRgb(0, 255, 0));
        r.RenderPage(0, 300, false);
        r.RenderPage(0, 96, false);
        EXPECT_EQ(rec.messages.size(), 1u);
    }
}
} // namespace

// A damaged picture larger than the renderer decodes whole.
TEST(CorvRender, ADamagedLargePictureIsNamedWhereItIsDrawn)
{
    QTemporaryDir dir;
    QImage picture(4100, 4100, QImage::Format_RGB32);
    picture.fill(qRgb(0, 255, 0));
    const QByteArray png = Encode(picture, "PNG");
    picture = QImage();
    ExpectNamedOnceWhereDrawn(dir, png.left(png.size() / 2), dir.filePath("cut scan.png"), 4100,
                              QStringLiteral("Invalid PNG picture"));
}

// A progressive JPEG whose coefficients are beyond what the decoder may
// hold is refused by its reader, and named where the log draws it, never
// left as an empty column without a word. The fixture is a small green
// progressive picture whose frame header declares 16384 x 16384 pixels:
// refused from its header, before any coefficient is decoded.
TEST(CorvRender, AProgressiveJpegBeyondTheBoundIsNamedWhereItIsDrawn)
{
    QTemporaryDir dir;
    const QByteArray jpeg = test::ProgressiveJpegDeclaring(16384, 16384);
    ASSERT_FALSE(jpeg.isEmpty()) << "the writer made no progressive picture";
    ExpectNamedOnceWhereDrawn(dir, jpeg, dir.filePath("progressive scan.jpg"), 16384,
                              QStringLiteral("Progressive JPEG picture too large"));
}

TEST(CorvRender, SuccessivePagesJoinAndTheLastPageShowsTheWholeFooter)
{
    // A paged log of three pages; a continuous log whose header, margins,
    // footer and body make exactly two page heights (2112 pixels at 96 ppi),
    // without and with a report at the top of the first page.
    QntHeaderFields paged = ThreePageHeader();
    QntHeaderFields continuous;
    continuous.continuous = 1;
    continuous.topY = 0;
    continuous.bottomY = -1800; // 18 in + 2 in header + 2 x 0.25 in margin + 1.5 in footer = 22 in
    continuous.verticalScale = 100;
    // The report (1 in) and its own margin below it take 1.25 in of body.
    QntHeaderFields withReport = continuous;
    withReport.reportFlag = 1;
    withReport.report = 1;
    withReport.bottomY = -1675;
    // A quarter inch more: the footer no longer fits the second page and
    // goes whole onto a third.
    QntHeaderFields longer = withReport;
    longer.bottomY = -1700;
    struct Kind {
        const char* what;
        QntHeaderFields h;
        int pages;
        double footer; // the last page's footer height, inches
    } kinds[] = {{"paged", paged, 3, 0.75},
                 {"continuous", continuous, 2, 1.5},
                 {"continuous with report", withReport, 2, 1.5},
                 {"continuous with report and footer on a page of its own", longer, 3, 1.5}};
    QTemporaryDir dir;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        QntFixtureWriter w;
        w.header303(k.h).font("Arial", 14, 1, 0);
        w.sectionStaticText(0.5, 0.1, 0, 0, 0, 0, 0xFFFFFF, "LAST FOOTER", 3);
        w.color(0).penWidth(1);
        for (int d = 0; d >= int(k.h.bottomY); d -= 50)
            w.line(1, d, 7, d);
        const QString path = dir.filePath(QStringLiteral("join.qnt"));
        ASSERT_TRUE(w.save(path));
        corv_object r(StandardLibraries());
        r.FileName = path;
        ASSERT_TRUE(r.OpenCompiledLog());
        const double pixel = 100.0 / 96; // depth units of one pixel
        double previousBottom = 0;
        for (int page = 0; page < k.pages; ++page) {
            SCOPED_TRACE(page);
            const QImage img = r.RenderPage(page, 96, false);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(r.PageCount(), k.pages);
            Keep(img, QStringLiteral("join-%1-p%2").arg(QString::fromLatin1(k.what).replace(' ', '-')).arg(page));
            // The depths the page shows: from its body's top to the body's
            // bottom or the page's, whichever comes first.
            // A last page may hold the footer alone.
            if (r.BodyBottom > r.BodyTop) {
                const double top = r.DeviceToDepth(r.BodyTop, false);
                const double bottom = std::max(r.DeviceToDepth(std::min(r.BodyBottom, r.PageHeightPx), false), k.h.bottomY);
                if (page == 0)
                    EXPECT_NEAR(top, k.h.topY, pixel);
                else
                    EXPECT_NEAR(top, previousBottom, pixel) << "the page goes on where the one before stopped";
                EXPECT_LT(bottom, top);
                previousBottom = bottom;
            }
            if (page + 1 < k.pages) {
                // A continuous log shows its footer on the last page only.
                if (k.h.continuous)
                    EXPECT_EQ(r.FooterSection, 0);
                continue;
            }
            // The last page: the body reaches the log's bottom and the whole
            // last-page footer is on it, its text included.
            EXPECT_NEAR(previousBottom, k.h.bottomY, pixel);
            EXPECT_EQ(r.FooterSection, 3);
            EXPECT_LE(r.FooterTop + Px(k.footer, 96), r.PageHeightPx);
            EXPECT_TRUE(DarkIn(img, QRect(PxX(0.5, 96), r.FooterTop + Px(0.1, 96), Px(2.5, 96), Px(0.3, 96))));
        }
    }
}
