// The renderer's frame: resolution, page count, page layout, mapping and the
// header patch.
#include <gtest/gtest.h>

#include "compiledlog/CorvObject.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/QPainterCanvas.h"
#include "QntTestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

using fixture::QntFixtureWriter;
using fixture::QntHeaderFields;

namespace {

// Calls that keep the default name replace the same log.qnt in dir; a test that needs two logs
// side by side passes its own names.
QString WriteLog(const QTemporaryDir& dir, const QntFixtureWriter& w, const QString& name = "log.qnt")
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(w.save(path));
    return path;
}

// Loads the header and sets the scales but does not count pages, so a test calls CountPages itself
// before it uses LastPageIndex. A failed open is reported without ending the test.
std::unique_ptr<corv_object> Open(const QString& path, int ppi = 96)
{
    auto r = std::make_unique<corv_object>(NoDeviceLibraries());
    r->FileName = path;
    EXPECT_TRUE(r->OpenCompiledLog());
    r->SetResolution(ppi);
    return r;
}

// The body heights of a page kind as the layout rules give them.
int Body(int ppi, double pageHeight, double header, double footer, double margin, int margins)
{
    // Header, footer and margins are summed in inches and rounded once, not one by one. At 96 ppi
    // a first page gives 1056 - round(2.25 * 96) = 1056 - 216 = 840 pixels.
    return plat::RoundHalfEven(pageHeight * ppi) - plat::RoundHalfEven((header + footer + margin * margins) * ppi);
}

} // namespace

// Checks the state of an object that has opened nothing, then the scales derived from the header.
// With 50 depth units per inch at 96 ppi, one unit is 1.92 pixels high, while x stays at 96 pixels
// per inch.
TEST(CorvFrame, DefaultNameAndResolution)
{
    corv_object r(NoDeviceLibraries());
    EXPECT_EQ(r.FileName, QStringLiteral("TEMP.IN"));
    EXPECT_EQ(r.LastPageIndex, -1);
    EXPECT_EQ(r.header.UnitsPerInch, 1.0);

    QTemporaryDir dir;
    QntHeaderFields h;
    h.verticalScale = 50;
    h.pageWidth = 8.5;
    h.pageHeight = 11;
    for (int ppi : {96, 300}) {
        auto o = Open(WriteLog(dir, QntFixtureWriter().header303(h)), ppi);
        EXPECT_DOUBLE_EQ(o->XScale, ppi / 1.0);
        EXPECT_DOUBLE_EQ(o->YScale, ppi / 50.0);
        EXPECT_EQ(o->PageHeightPx, plat::RoundHalfEven(11.0 * ppi));
        EXPECT_EQ(o->PageWidthPx, plat::RoundHalfEven(8.5 * ppi));
    }
    // a printer with another horizontal resolution
    auto o = Open(WriteLog(dir, QntFixtureWriter().header303(h)));
    // The first argument is the vertical resolution and the second the horizontal one: 11 * 600 =
    // 6600 rows and 8.5 * 300 = 2550 columns.
    o->SetResolution(600, 300);
    EXPECT_DOUBLE_EQ(o->XScale, 300.0);
    EXPECT_EQ(o->PageWidthPx, 2550);
    EXPECT_EQ(o->PageHeightPx, 6600);
}

// Recomputes the page count with a simple loop and compares it with the renderer's, then checks
// the body heights that the count rests on.
TEST(CorvFrame, PagedCountAndLayout)
{
    QTemporaryDir dir;
    struct Case {
        double top, bottom;
        int ppi;
    };
    // 900 depth units at 100 units per inch (9 inches of body), 40 inches,
    // and a body that exactly fills the first page.
    const Case cases[] = {{-100, -1000, 96}, {-100, -1000, 300}, {0, -4000, 96}, {0, -4000, 300}, {0, -875, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top - c.bottom);
        SCOPED_TRACE(c.ppi);
        QntHeaderFields h; // header first 1 (2 in), middle/last 2 (1 in), footer last 1 (1.5 in), margin 0.25
        h.topY = c.top;
        h.bottomY = c.bottom;
        auto r = Open(WriteLog(dir, QntFixtureWriter().header303(h)), c.ppi);
        const int first = Body(c.ppi, 11, 2, 0, 0.25, 1);
        const int middle = Body(c.ppi, 11, 1, 0, 0.25, 1);
        const int last = Body(c.ppi, 11, 1, 1.5, 0.25, 2);
        // independent count: pages until the remaining body fits a last page
        double L = (c.top - c.bottom) / 100.0 * c.ppi - first;
        // Middle pages are taken off while the rest is too tall for a last page, which is shorter
        // because it also holds the footer. For 0 to -4000 at 96 ppi the rest goes 3000, 2064,
        // 1128, 192, so n reaches 3 here.
        int n = 0;
        while (last < L) {
            ++n;
            L -= middle;
        }
        // A rest above half a pixel needs a last page of its own: 192 makes n = 4 and five pages.
        // For 0 to -875 the body is exactly 840 pixels, the rest is 0 and one page is enough.
        if (L > 0.5)
            ++n;
        EXPECT_EQ(r->CountPages(), n + 1);
        EXPECT_EQ(r->LastPageIndex, n);
        EXPECT_EQ(r->LastBodyPage, n);
        EXPECT_EQ(r->ReportPlacement, 0);
        const TPageLayout l = r->GetPageLayout();
        EXPECT_EQ(l.firstBody, first);
        EXPECT_EQ(l.middleBody, middle);
        EXPECT_EQ(l.lastBody, last);
        EXPECT_EQ(l.headerSection, 1);
        // This holds for the one-page case too: a paged log keeps its first-page footer choice
        // there, unlike the single continuous page in the next test.
        EXPECT_EQ(l.footerSection, 0);
        EXPECT_DOUBLE_EQ(l.headerHeight, 2.0);
    }
}

// In a continuous log the header appears on the first page and the footer on the last, and the
// pages between are cut from one long strip.
TEST(CorvFrame, ContinuousCountAndLastPageFooter)
{
    QTemporaryDir dir;
    QntHeaderFields h;
    h.continuous = 1;
    h.topY = 0;
    h.bottomY = -500; // 5 inches
    // Body 5, header 2, footer 1.5 and two margins of 0.25 make 9 inches, or 864 pixels, which
    // fits the 1056 of one page.
    auto one = Open(WriteLog(dir, QntFixtureWriter().header303(h), "one.qnt"));
    EXPECT_EQ(one->CountPages(), 1);
    // a single page: its first-page layout has the last-page footer
    TPageLayout l = one->GetPageLayout();
    EXPECT_EQ(l.footerSection, 3);
    EXPECT_EQ(l.headerSection, 1);

    h.bottomY = -3000; // 30 inches: several pages, the first without footer
    auto many = Open(WriteLog(dir, QntFixtureWriter().header303(h), "many.qnt"));
    // The strip is 2880 + 24 + 192 + 24 + 144 = 3264 pixels; divided by 1056 that is 3.09, so four
    // pages are expected.
    const double total = 30 * 96 + 0.25 * 96 + 2 * 96 + 0.25 * 96 + 1.5 * 96;
    EXPECT_EQ(many->CountPages(), int(total / 1056) + 1);
    // GetPageLayout answers for CurrentPage, so the page is set before each query.
    many->CurrentPage = 0;
    EXPECT_EQ(many->GetPageLayout().footerSection, 0);
    many->CurrentPage = many->LastPageIndex;
    EXPECT_EQ(many->GetPageLayout().footerSection, 3);
    EXPECT_EQ(many->GetPageLayout().headerSection, 0);
}

// Plays the first, second and last page of one paged log and checks the fields that PlayCommands
// leaves behind. CountPages has to run first, since LastPageIndex decides which page gets the
// last-page footer.
TEST(CorvFrame, PageFieldsOfFirstMiddleAndLastPage)
{
    QTemporaryDir dir;
    QntHeaderFields h;
    h.topY = 0;
    h.bottomY = -3000;
    h.maxX = 7;
    auto r = Open(WriteLog(dir, QntFixtureWriter().header303(h)));
    r->CountPages();
    ASSERT_GE(r->LastPageIndex, 2);
    plat::BitmapCanvas canvas(r->PageWidthPx, r->PageHeightPx, 96);
    r->Canvas = &canvas;
    const int first = Body(96, 11, 2, 0, 0.25, 1);
    const int middle = Body(96, 11, 1, 0, 0.25, 1);

    r->CurrentPage = 0;
    r->PlayCommands();
    EXPECT_EQ(r->HeaderSection, 1);
    // The body starts below the 192-pixel header and the 24-pixel margin. YOffset is the pixel row
    // of the log's top depth, here 0, so on this page it equals BodyTop.
    EXPECT_EQ(r->BodyTop, 216);
    EXPECT_EQ(r->YOffset, 216);
    EXPECT_EQ(r->BodyBottom, 216 + first);
    EXPECT_EQ(r->HeaderBottom, 192);
    EXPECT_EQ(r->MapY(0), 216);
    EXPECT_EQ(r->MapY(-100), 216 + 96);

    r->CurrentPage = 1;
    r->PlayCommands();
    EXPECT_EQ(r->HeaderSection, 2);
    EXPECT_EQ(r->BodyTop, 120);
    // the body continues where the first page stopped
    EXPECT_EQ(r->YOffset, 120 - first);
    EXPECT_EQ(r->MapY(-first / 96.0 * 100), 120);
    EXPECT_EQ(r->BodyBottom, 120 + middle);

    r->CurrentPage = r->LastPageIndex;
    r->PlayCommands();
    EXPECT_EQ(r->FooterSection, 3);
    // The 1.5 inch footer takes the lowest 144 pixels of the page.
    EXPECT_EQ(r->FooterTop, 1056 - 144);
    EXPECT_EQ(r->BodyBottom, r->MapY(-3000));
    // One pixel is about 1.04 depth units, so the tolerance allows one pixel of rounding. The flag
    // moves the result up by 12.5 units, which is 0.125 inch at this scale.
    EXPECT_NEAR(r->DeviceToDepth(r->BodyBottom, false), -3000, 1.1);
    EXPECT_NEAR(r->DeviceToDepth(r->BodyBottom, true), -3000 + 12.5, 1.1);
}

// Covers both report placements: a page of its own before the log, and the top of the first page
// of a continuous log.
TEST(CorvFrame, ReportOnItsOwnPageAndAtTheTop)
{
    QTemporaryDir dir;
    QntHeaderFields h;
    h.topY = 0;
    h.bottomY = -3000;
    h.reportFlag = 1;
    h.report = 3;
    auto r = Open(WriteLog(dir, QntFixtureWriter().header303(h)));
    // The same log without its report gives the page count to compare with. It goes to a second
    // file so that the log r was opened from stays in place.
    const int pagesWithout = [&] {
        QntHeaderFields g = h;
        g.reportFlag = 0;
        auto o = Open(WriteLog(dir, QntFixtureWriter().header303(g), "noreport.qnt"));
        return o->CountPages();
    }();
    EXPECT_EQ(r->CountPages(), pagesWithout + 1);
    EXPECT_EQ(r->ReportPlacement, 1);
    plat::BitmapCanvas canvas(r->PageWidthPx, r->PageHeightPx, 96);
    r->Canvas = &canvas;
    r->CurrentPage = 0;
    r->PlayCommands();
    EXPECT_EQ(r->ReportSection, 5);
    EXPECT_EQ(r->HeaderSection, 0);
    // The body is pushed below the page's lower edge, so this page has room for the report only.
    EXPECT_GE(r->BodyTop, r->PageHeightPx);
    // the log's first page follows, with the first-page header
    r->CurrentPage = 1;
    r->PlayCommands();
    EXPECT_EQ(r->HeaderSection, 1);
    EXPECT_EQ(r->ReportSection, 0);
    EXPECT_EQ(r->YOffset, 216);
    // The report page shifts the log's pages by one, yet after playing, CurrentPage is still the
    // number the caller set.
    EXPECT_EQ(r->CurrentPage, 1);
    // the last page has the last-page footer
    r->CurrentPage = r->LastPageIndex;
    r->PlayCommands();
    EXPECT_EQ(r->FooterSection, 3);
    EXPECT_EQ(r->BodyBottom, r->MapY(-3000));

    // continuous: the report sits at the top of the first page, and the
    // second page continues the body exactly where the first stopped
    h.continuous = 1;
    h.report = 2;
    auto c = Open(WriteLog(dir, QntFixtureWriter().header303(h), "cont.qnt"));
    c->CountPages();
    EXPECT_EQ(c->ReportPlacement, 2);
    plat::BitmapCanvas canvas2(c->PageWidthPx, c->PageHeightPx, 96);
    c->Canvas = &canvas2;
    c->CurrentPage = 0;
    c->PlayCommands();
    EXPECT_EQ(c->ReportOffset, 216);
    EXPECT_EQ(c->ReportSection, 5);
    // The report begins at row 216 and moves the body down by as much again, to row 432.
    EXPECT_EQ(c->BodyTop, 216 + 216);
    const double lastDepthOnFirst = c->DeviceToDepth(c->BodyBottom, false);
    c->CurrentPage = 1;
    c->PlayCommands();
    EXPECT_EQ(c->ReportOffset, 0);
    EXPECT_EQ(c->BodyTop, 0);
    // Row 0 of the second page must be the depth where the first page's body ended. The tiny
    // tolerance leaves no room for a lost or repeated row.
    EXPECT_NEAR(c->DeviceToDepth(0, false), lastDepthOnFirst, 1e-9);
}

// Depths may lie far beyond a page, so they are limited to the device range; the sign turns
// because deeper values lie further down. An x that does not fit is an error instead.
TEST(CorvFrame, MappingClampsDepthButNotX)
{
    QTemporaryDir dir;
    auto r = Open(WriteLog(dir, QntFixtureWriter().header303()));
    EXPECT_EQ(r->MapY(1e300), -gMaxGdiCoord);
    EXPECT_EQ(r->MapY(-1e300), gMaxGdiCoord);
    EXPECT_EQ(r->MapX(2.5), 240);
    // Truncation goes towards zero: -67.2 + 0.5 = -66.7 becomes -66, not the nearest value -67.
    EXPECT_EQ(r->MapX(-0.7), plat::Trunc(-0.7 * 96 + 0.5));
    EXPECT_THROW(r->MapX(1e12), plat::RangeError);
}

// Changes several header fields in memory and requires that only page height and width reach the
// file, for both header record kinds.
TEST(CorvFrame, PatchFileHeaderWritesOnlyThePageSize)
{
    QTemporaryDir dir;
    for (int tag : {303, 301}) {
        SCOPED_TRACE(tag);
        QntFixtureWriter w;
        if (tag == 303)
            w.header303();
        else
            w.header301();
        w.color(0xFF).line(1, -200, 2, -300);
        const QString path = WriteLog(dir, w);
        auto r = Open(path);
        const QByteArray before = qnttest::ReadAll(path);
        r->header.PageHeight = 14;
        r->header.PageWidth = 8.25;
        // the continuous heights change the loaded header's section kinds:
        // they must not reach the file
        r->GetContinuousHeights();
        // Another change in memory only; the reopened log must still say 7.5.
        r->header.MaxX = 99;
        r->PatchFileHeader();
        const QByteArray after = qnttest::ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        // Four bytes of record head come before the fields, so the page size starts at byte 92 for
        // kind 303 and byte 69 for 301. The 16 bytes skipped below are two doubles, height and
        // width.
        const int heightAt = 4 + (tag == 303 ? 88 : 65);
        for (int i = 0; i < before.size(); ++i)
            if (i < heightAt || i >= heightAt + 16)
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
        auto again = Open(path);
        EXPECT_EQ(again->header.PageHeight, 14.0);
        EXPECT_EQ(again->header.PageWidth, 8.25);
        EXPECT_EQ(again->header.MaxX, 7.5);
    }
}

// A log larger than a block of the copy: the page size is changed reading
// the header record alone, never the log whole, and a write that fails
// midway leaves the old log as it was.
TEST(CorvFrame, PatchFileHeaderReadsOnlyTheHeaderAndKeepsTheLogWhenItFails)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303().color(0xFF);
    for (int i = 0; i < 30000; ++i)
        w.line(1, -200 - i, 2, -300 - i);
    const QString path = WriteLog(dir, w);
    auto r = Open(path);
    const QByteArray before = qnttest::ReadAll(path);
    ASSERT_GT(before.size(), 1 << 20);
    // Bytes 2 and 3 hold the record's length, low byte first; the four bytes of the record head
    // are added to it.
    const int headerRecord = 4 + (std::uint8_t(before[2]) | (std::uint8_t(before[3]) << 8));
    r->header.PageHeight = 14;
    r->header.PageWidth = 8.25;

    // Lifts the write limit even when an assertion or exception leaves the test early, so later
    // tests can write again.
    struct RoomReset {
        ~RoomReset() { plat::SetSafeWriteRoomForTests(-1); }
    } reset;
    plat::SetSafeWriteRoomForTests(before.size() / 2);
    try {
        r->PatchFileHeader();
        ADD_FAILURE() << "a patch written to half a disk was taken";
    } catch (const FileAccessError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(qnttest::ReadAll(path), before);
    // Hidden files are listed too, so a temporary copy left beside the log would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("log.qnt")});
    plat::SetSafeWriteRoomForTests(-1);

    // The result is dropped on purpose: it clears the reads made so far, so the next value covers
    // the patch alone.
    plat::TakeLargestReadForTests();
    r->PatchFileHeader();
    const qint64 held = plat::TakeLargestReadForTests();
    EXPECT_LE(held, headerRecord) << "the patch read " << held << " bytes of a log of " << before.size();
    const QByteArray after = qnttest::ReadAll(path);
    ASSERT_EQ(after.size(), before.size());
    // Bytes 92 to 107 hold the page size; all bytes before and after them must be unchanged.
    EXPECT_EQ(after.mid(4 + 88 + 16), before.mid(4 + 88 + 16));
    EXPECT_EQ(after.left(4 + 88), before.left(4 + 88));
    auto again = Open(path);
    EXPECT_EQ(again->header.PageHeight, 14.0);
    EXPECT_EQ(again->header.PageWidth, 8.25);
}

// With maxX 0 the log counts as empty, so its red rectangle must not show although the record is
// there. The rectangle is large enough that a probe at every seventh pixel would hit it.
TEST(CorvFrame, EmptyLogDrawsBlankPage)
{
    QTemporaryDir dir;
    QntHeaderFields h;
    h.maxX = 0;
    QntFixtureWriter w;
    w.header303(h).filledRect(0, -100, 8, -1000, 0x0000FF);
    corv_object r(NoDeviceLibraries());
    r.FileName = WriteLog(dir, w);
    const QImage page = r.RenderPage(0, 96, false);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(816, 1056));
    for (int y = 0; y < page.height(); y += 7)
        for (int x = 0; x < page.width(); x += 7)
            ASSERT_EQ(page.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
}
