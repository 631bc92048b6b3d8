// Styled lines (the on/off runs of dash, dot, dash-dot and dash-dot-dot at
// widths 1 to 5), line-style texts, samples, placeable metafile headers,
// bitmap file sizes and four-corner records.
#include <gtest/gtest.h>

#include "foundation/ui/LineTypeDialog.h"
#include "foundation/StyledLines.h"
#include "platform/Bytes.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "support/CallLogCanvas.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using testsupport::CallLogCanvas;
using Shape = CallLogCanvas::ShapeCall;

namespace {

// Checks the drawing of styled lines and the helpers around them: line specs, their dialog,
// samples, metafile headers, bitmap sizes and corner records. Most drawing tests send a line to a
// CallLogCanvas and read back the logged shapes, or to a BitmapCanvas and read back pixels.
// DrawStyledLine takes the pattern position as an in-out phase, so a test starts it at a known
// value and checks where it ends. The dialog tests need an interactive responder installed and an
// action armed before the call that opens the dialog. The responder is global state, so it is set
// back to null before the object behind it goes away.
constexpr plat::COLORREF kRed = plat::RGB(255, 0, 0);

// The on and off run lengths of one row, from the first drawn pixel on.
std::vector<int> RowRuns(const QImage& img, int y, plat::COLORREF colour, int& firstX)
{
    std::vector<int> runs;
    // Both sides are masked to 24 bits in the comparison below, so the alpha byte of the image
    // does not matter.
    const QRgb want = qRgb(plat::GetRValue(colour), plat::GetGValue(colour), plat::GetBValue(colour));
    firstX = -1;
    bool on = false;
    int len = 0;
    for (int x = 0; x < img.width(); ++x) {
        const bool p = (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        if (firstX < 0) {
            // Background before the first drawn pixel is not a run, so the result starts with an
            // "on" length and then alternates.
            if (!p)
                continue;
            firstX = x;
            on = true;
            // Starts at 0 because the same pixel falls through to the p == on branch, which counts
            // it as 1.
            len = 0;
        }
        if (p == on) {
            ++len;
        } else {
            runs.push_back(len);
            on = p;
            len = 1;
        }
    }
    // The last run is closed by the image edge, not by a colour change, so its length says nothing
    // about the pattern. Callers should compare a leading part of the result only. A row without
    // the colour gives an empty list and firstX -1.
    if (firstX >= 0)
        runs.push_back(len);
    return runs;
}

struct WalkedPoint {
    int x, y;
    // Lets EXPECT_EQ compare whole vectors of points.
    bool operator==(const WalkedPoint&) const = default;
};

std::vector<WalkedPoint> Walk(int x1, int y1, int x2, int y2)
{
    std::vector<WalkedPoint> pts;
    LineDDA(x1, y1, x2, y2, [&](int x, int y) { pts.push_back({x, y}); });
    return pts;
}

// Answers each question with its default, but reports itself as interactive. Without such a
// responder FormatLineSpec returns false and opens nothing, as the start of the dialog test shows.
class WatchingResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override { return m.defaultAnswer; }
    bool interactive() const override { return true; }
};

// Clears the global responder when the scope ends, also when a failed ASSERT returns early.
// Declare it after the responder it installs: locals are destroyed in reverse order, so the
// pointer is cleared while the object still exists.
struct ResponderScope {
    explicit ResponderScope(plat::Responder* r) { plat::SetResponder(r); }
    ~ResponderScope() { plat::SetResponder(nullptr); }
};

void WhenDialogOpens(std::function<void(TLineTypeDialog*)> action)
{
    // Only arms the action. Call it before the function that opens the dialog, because that call
    // does not return until the dialog closes.
    test::WhenModalOpens<TLineTypeDialog>(std::move(action));
}

} // namespace

TEST(StyledLines, LineWalkLeavesOutTheEndPoint)
{
    // With the end point left out, the segments of a polyline can be walked one after another
    // without visiting a joint twice.
    EXPECT_EQ(Walk(0, 0, 3, 0), (std::vector<WalkedPoint>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(Walk(2, 5, 2, 2), (std::vector<WalkedPoint>{{2, 5}, {2, 4}, {2, 3}}));
    EXPECT_EQ(Walk(0, 0, 3, 3), (std::vector<WalkedPoint>{{0, 0}, {1, 1}, {2, 2}}));
    // A line of no length has only its end point, so nothing is visited.
    EXPECT_TRUE(Walk(4, 4, 4, 4).empty());
    // A shallow line steps once in y, and every point is visited once.
    const auto pts = Walk(0, 0, 10, 3);
    ASSERT_EQ(pts.size(), 10u);
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(pts[i].x, int(i));
    EXPECT_EQ(pts.front().y, 0);
    // The last visited point is x = 9, where the exact height is 9 * 3 / 10 = 2.7, which rounds to
    // 3.
    EXPECT_EQ(pts.back().y, 3);
}

TEST(StyledLines, DrawnPointsAtEachWidth)
{
    // Width 1 dot: one pixel every 2 pixels.
    {
        CallLogCanvas c;
        int phase = 0;
        // The fifth argument is the device height, which the vertical line test uses for cutting.
        // The walk visits n = 0 to 19 and draws the even ones, which makes 10 pixels at x = 10,
        // 12, ... 28.
        DrawStyledLine(10, 5, 30, 5, 100, phase, c, lsDot, kRed, 1);
        // The phase counts walked points, drawn or not, so it ends at 20 although only 10 pixels
        // were set.
        EXPECT_EQ(phase, 20);
        ASSERT_EQ(c.shapes.size(), 10u);
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            EXPECT_EQ(c.shapes[i].kind, Shape::Pixel);
            EXPECT_EQ(c.shapes[i].r.left, 10 + 2 * int(i));
            EXPECT_EQ(c.shapes[i].color, kRed);
        }
        EXPECT_EQ(c.pen().style, plat::psDot);
        EXPECT_EQ(c.brush().color, kRed);
    }
    // Width 2: 2 x 2 squares.
    {
        CallLogCanvas c;
        int phase = 0;
        DrawStyledLine(0, 0, 24, 0, 100, phase, c, lsDash, kRed, 2);
        // The 24 points are exactly one period, and n = 0 to 12 are on.
        ASSERT_EQ(c.shapes.size(), 13u); // n mod 24 <= 12
        for (const auto& s : c.shapes) {
            EXPECT_EQ(s.kind, Shape::FillRect);
            EXPECT_EQ(s.r.width(), 2);
            EXPECT_EQ(s.r.height(), 2);
        }
    }
    // Width 3 dash: points n mod 36 <= 18 as dots 4 pixels wide, no outline.
    {
        CallLogCanvas c;
        int phase = 0;
        // The 72 points are two periods of 36, with 19 points on in each (n = 0 to 18), hence 38
        // dots.
        DrawStyledLine(100, 50, 172, 50, 1000, phase, c, lsDash, kRed, 3);
        std::vector<int> xs;
        for (const auto& s : c.shapes) {
            ASSERT_EQ(s.kind, Shape::Ellipse);
            EXPECT_EQ(s.pen.style, plat::psClear);
            EXPECT_EQ(s.brush.color, kRed);
            // A dot 4 pixels wide starts 2 pixels left of its point, so adding 2 gives the walked
            // x again.
            xs.push_back(s.r.left + 2);
        }
        // An ASSERT, since the indexing below needs these elements. xs[18] is the end of the first
        // dash, 100 + 18, and xs[19] the start of the second, 100 + 36.
        ASSERT_EQ(xs.size(), 38u);
        EXPECT_EQ(xs[18], 118);
        EXPECT_EQ(xs[19], 136);
    }
}

TEST(StyledLines, PatternCarriesOverSegmentsAndStyle7DrawsNothing)
{
    CallLogCanvas one, two;
    DrawStyledPolyline({{0, 10}, {50, 10}}, 100, one, lsDashDot, kRed, 1);
    // The same 50 points, split at 17 and 33, which are not multiples of the 12-point period. A
    // phase restarted at a joint would shift the dots after it.
    DrawStyledPolyline({{0, 10}, {17, 10}, {33, 10}, {50, 10}}, 100, two, lsDashDot, kRed, 1);
    ASSERT_EQ(one.shapes.size(), two.shapes.size());
    for (size_t i = 0; i < one.shapes.size(); ++i)
        EXPECT_EQ(one.shapes[i].r, two.shapes[i].r);

    CallLogCanvas c;
    int phase = 5;
    DrawStyledLine(0, 0, 40, 0, 100, phase, c, 7, kRed, 1);
    // An unknown style leaves the phase alone as well, so it does not count as walked points.
    EXPECT_EQ(phase, 5);
    EXPECT_TRUE(c.shapes.empty());
}

TEST(StyledLines, VerticalLineIsCutToTheDevice)
{
    CallLogCanvas c;
    int phase = 0;
    DrawStyledLine(5, -10, 5, 300, 20, phase, c, lsDash, kRed, 1);
    ASSERT_FALSE(c.shapes.empty());
    EXPECT_EQ(c.shapes.front().r.top, 0);
    EXPECT_LT(c.shapes.back().r.top, 20);
    // The line is cut to y = 0 to 20 before it is walked, so the phase counts 20 points and not
    // 310, and the pattern begins at the top of the device. The far-off horizontal line in
    // HugeLinesDrawTheirVisiblePartOnly differs: there the hidden points count too.
    EXPECT_EQ(phase, 20);

    CallLogCanvas s;
    phase = 0;
    DrawStyledLine(5, -10, 5, 300, 20, phase, s, lsSolid, kRed, 3);
    ASSERT_EQ(s.shapes.size(), 1u);
    EXPECT_EQ(s.shapes[0].kind, Shape::Line);
    // A solid line needs no walk: it is one Line call with its ends already cut to the device and
    // the width carried by the pen.
    EXPECT_EQ(s.shapes[0].r, (plat::Rect{5, 0, 5, 20}));
    EXPECT_EQ(s.shapes[0].pen.width, 3);
}

TEST(StyledLines, OnOffRunsOnABitmap)
{
    // The runs of one period along the middle row of a horizontal line:
    // dashes and dots grow with the width (a drawn point covers 1, 2, 4, 5
    // and 6 pixels at widths 1 to 5; the period is 12 points, 12 x width
    // from width 2).
    struct Case {
        int style, width;
        // On and off lengths in pixels, starting with "on". Example for a dash at width 3: points
        // 0 to 18 are on and each covers 2 pixels to its left up to 1 to its right, so pixels -2
        // to 19 are red. That is 22 on, and 36 - 22 = 14 off.
        std::vector<int> period;
    } cases[] = {
        {lsDash, 1, {7, 5}},          {lsDash, 2, {14, 10}},         {lsDash, 3, {22, 14}},
        {lsDash, 4, {29, 19}},        {lsDash, 5, {36, 24}},
        {lsDot, 1, {1, 1}},           {lsDot, 2, {2, 2}},            {lsDot, 3, {4, 2}},
        {lsDot, 4, {5, 3}},           {lsDot, 5, {6, 4}},
        {lsDashDot, 1, {9, 1, 1, 1}}, {lsDashDot, 2, {18, 2, 2, 2}}, {lsDashDot, 3, {28, 2, 4, 2}},
        {lsDashDot, 4, {37, 3, 5, 3}}, {lsDashDot, 5, {46, 4, 6, 4}},
        {lsDashDotDot, 1, {7, 1, 1, 1, 1, 1}}, {lsDashDotDot, 2, {14, 2, 2, 2, 2, 2}},
        {lsDashDotDot, 3, {22, 2, 4, 2, 4, 2}}, {lsDashDotDot, 4, {29, 3, 5, 3, 5, 3}},
        {lsDashDotDot, 5, {36, 4, 6, 4, 6, 4}},
    };
    // One band of 20 rows for each of the 20 cases. A further case needs a taller sheet, or its
    // pixels fall outside the image.
    QImage sheet(420, 20 * 20, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    int row = 0;
    for (const Case& c : cases) {
        plat::BitmapCanvas canvas(400, 20, 96);
        int phase = 0;
        // 360 points hold six periods even at width 5 (60 points each), so the three periods
        // compared below stay clear of the line's end.
        DrawStyledLine(20, 10, 380, 10, 20, phase, canvas, c.style, kRed, c.width);
        const QImage img = canvas.image();
        int firstX = 0;
        const std::vector<int> runs = RowRuns(img, 10, kRed, firstX);
        std::vector<int> expected;
        for (int k = 0; k < 3; ++k)
            expected.insert(expected.end(), c.period.begin(), c.period.end());
        // Must stop the test when it fails, because the next check builds a range of
        // expected.size() elements from runs.
        ASSERT_GE(runs.size(), expected.size()) << "style " << c.style << " width " << c.width;
        EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + expected.size()), expected)
            << "style " << c.style << " width " << c.width;
        // How far the first dot reaches left of its point: 2 pixels at widths 3 and 4, 3 pixels at
        // width 5, where a dot is 6 wide. At widths 1 and 2 the drawing starts on the point
        // itself.
        const int lo = c.width >= 5 ? -3 : (c.width >= 3 ? -2 : 0);
        EXPECT_EQ(firstX, 20 + lo) << "style " << c.style << " width " << c.width;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 400; ++x)
                sheet.setPixel(x + 10, row * 20 + y, img.pixel(x, y));
        ++row;
    }
    const QString dir = QStringLiteral(CORVANE_BINARY_DIR) + "/test-output";
    QDir().mkpath(dir);
    // The picture is a by-product: the result of saving is not checked, so an unwritable folder
    // does not fail the test.
    sheet.save(dir + "/styled_lines.png");
}

TEST(StyledLines, RectangleIsOneFigure)
{
    CallLogCanvas c;
    DrawStyledRect(plat::Rect{10, 10, 40, 30}, c, lsDot, kRed, 1, true, plat::RGB(0, 0, 255));
    ASSERT_FALSE(c.shapes.empty());
    // The fill has to be the first shape, or it would cover the dots of the outline.
    EXPECT_EQ(c.shapes[0].kind, Shape::FillRect);
    EXPECT_EQ(c.shapes[0].color, plat::RGB(0, 0, 255));
    // Perimeter 100 points, one dot every second point, the phase carried
    // round the corners.
    EXPECT_EQ(c.shapes.size(), 1u + 50u);
    EXPECT_EQ(c.shapes[1].r.left, 10);
    EXPECT_EQ(c.shapes[1].r.top, 10);
}

TEST(StyledLines, LineStyleTexts)
{
    struct Case {
        const char* text;
        bool ok;
        int style, width;
        plat::COLORREF colour;
    } cases[] = {
        {"2/3/255", true, 2, 3, 255},
        {"0/1/0", true, 0, 1, 0},
        {"9/3/255", true, -1, 3, 255}, // style out of range: not stored, width and colour are
        {"-1/2/16711680", true, -1, 2, 16711680},
        {"4/5/-2147483643", true, 4, 5, 0x80000005u}, // a system colour written signed
        {"x/3/255", false, -1, -1, 1},
        {"1/2", false, -1, -1, 1},
        {"1/2/blue", false, -1, -1, 1},
        {"", false, -1, -1, 1},
        {"1//3", false, -1, -1, 1},
    };
    for (const Case& c : cases) {
        // Start values that no accepted text in the table produces as a full set. They show that a
        // refused text changes none of the three, even "1/2/blue", whose first two parts are good
        // numbers.
        int style = -1, width = -1;
        plat::COLORREF colour = 1;
        EXPECT_EQ(ParseLineSpec(c.text, style, width, colour), c.ok) << c.text;
        EXPECT_EQ(style, c.style) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    EXPECT_EQ(LineSpecText(3, 2, 0x80000008u), "3/2/-2147483640");
    std::uint8_t s = 0;
    int w = 0;
    plat::COLORREF col = 0;
    AssignLineStyle(s, w, col, 4, 3, 77);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(col, 77u);
}

TEST(StyledLines, LineTypeDialog)
{
    // Unattended: nothing opens and the text stays.
    QString spec = "1/2/255";
    // No responder is installed yet at this point, which is what makes the call unattended.
    EXPECT_FALSE(FormatLineSpec(spec));
    EXPECT_EQ(spec, "1/2/255");

    WatchingResponder watch;
    ResponderScope scope(&watch);
    // The dialog shows the values; a changed style comes back on OK.
    WhenDialogOpens([](TLineTypeDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Select Line Properties ...");
        EXPECT_TRUE(d->StyleButtons[1]->isChecked());
        // The buttons count from 0 and widths from 1, so width 2 is WidthButtons[1], while style 1
        // is StyleButtons[1].
        EXPECT_TRUE(d->WidthButtons[1]->isChecked());
        EXPECT_FALSE(d->StyleImages[2]->pixmap().isNull());
        d->StyleButtons[3]->click();
        d->OkBtn->click();
    });
    EXPECT_TRUE(FormatLineSpec(spec));
    EXPECT_EQ(spec, "3/2/255");

    // A text that does not parse starts from 0/0/0; a width of 0 comes back as 1.
    QString junk = "junk";
    WhenDialogOpens([](TLineTypeDialog* d) {
        EXPECT_TRUE(d->StyleButtons[0]->isChecked());
        EXPECT_TRUE(d->WidthButtons[0]->isChecked());
        d->OkBtn->click();
    });
    EXPECT_TRUE(FormatLineSpec(junk));
    EXPECT_EQ(junk, "0/1/0");

    int style = 2, width = 0;
    plat::COLORREF colour = 0xFF;
    WhenDialogOpens([](TLineTypeDialog* d) { d->OkBtn->click(); });
    // The dialog is accepted unchanged, and the width of 0 still comes back as 1.
    EXPECT_TRUE(EditLineStyle(style, width, colour));
    EXPECT_EQ(width, 1);

    WhenDialogOpens([](TLineTypeDialog* d) {
        d->WidthButtons[4]->click();
        d->CancelBtn->click();
    });
    // Cancel discards the click on width 5: the call returns false and the variables keep their
    // values.
    EXPECT_FALSE(EditLineStyle(style, width, colour));
    EXPECT_EQ(width, 1);
}

TEST(StyledLines, Samples)
{
    plat::BitmapCanvas pic(60, 16);
    DrawLineSample(lsSolid, 3, kRed, pic);
    const QImage img = pic.image();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0u);          // black frame
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);   // white inside
    EXPECT_EQ(img.pixel(30, 8) & 0xFFFFFF, 0xFF0000u);  // the line across the middle

    CallLogCanvas c;
    // A pen unlike any the box draws with, so the last check can tell that the caller's pen was
    // put back.
    c.setPen(plat::Pen{plat::psDash, 2, plat::RGB(1, 2, 3)});
    DrawLineStyleBox(lsDot, 5, kRed, c, plat::Rect{0, 0, 50, 4}); // lower than the width
    // When the line does not fit, the frame is left out too.
    EXPECT_TRUE(c.shapes.empty());
    DrawLineStyleBox(lsDot, 2, kRed, c, plat::Rect{0, 0, 50, 10});
    ASSERT_FALSE(c.shapes.empty());
    EXPECT_EQ(c.shapes[0].kind, Shape::Rectangle);
    EXPECT_EQ(c.shapes[0].brush.color, plat::clWhite);
    // The line starts 2 pixels inside the box and runs at half its height, 10 / 2 = 5.
    EXPECT_EQ(c.shapes[1].r.left, 2);
    EXPECT_EQ(c.shapes[1].r.top, 5);
    EXPECT_EQ(c.pen(), (plat::Pen{plat::psDash, 2, plat::RGB(1, 2, 3)}));
}

TEST(StyledLines, PlaceableHeader)
{
    QByteArray wmf(40, '\0');
    wmf[0] = 1;
    wmf[2] = 9;
    // A marker near the end of the data, looked up again 22 bytes further on to show that the body
    // was moved unchanged.
    wmf[38] = 3;
    AddPlaceableHeader(wmf, 20, plat::Rect{-5, 0, 300, 200});
    // The placeable header is 22 bytes long and goes in front: 22 + 40 = 62.
    ASSERT_EQ(wmf.size(), 62);
    plat::ByteReader r(wmf);
    EXPECT_EQ(r.u32(), 0x9AC6CDD7u);
    EXPECT_EQ(r.u16(), 0);
    EXPECT_EQ(r.i16(), -5);
    EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), 300);
    EXPECT_EQ(r.i16(), 200);
    EXPECT_EQ(r.u16(), 96); // the screen's pixels per inch
    EXPECT_EQ(r.u32(), 0u);
    const std::uint16_t sum = r.u16();
    std::uint16_t x = 0;
    // The checksum is the XOR of the ten 16-bit words before it, which are the first 20 bytes of
    // the header.
    plat::ByteReader h(wmf.left(20));
    for (int i = 0; i < 10; ++i)
        x ^= h.u16();
    EXPECT_EQ(sum, x);
    EXPECT_EQ(PlaceableChecksum(wmf.left(22)), sum);
    // Skips the placeable header and then 6 bytes of the metafile header. The size there counts
    // 16-bit words, so 20 stands for the 40 original bytes.
    r.seek(22 + 6);
    EXPECT_EQ(r.u32(), 20u); // the size field of the metafile header
    EXPECT_EQ(wmf.at(22), 1);
    EXPECT_EQ(wmf.at(22 + 38), 3);

    QByteArray tooShort(10, '\0');
    EXPECT_THROW(AddPlaceableHeader(tooShort, 5, plat::Rect{}), plat::FormatError);
    EXPECT_THROW(PlaceableChecksum(QByteArray(12, '\0')), plat::FormatError);
}

TEST(StyledLines, BitmapFileInfo)
{
    QTemporaryDir dir;
    QImage img(37, 21, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString bmp = dir.filePath("pic.bmp");
    ASSERT_TRUE(img.save(bmp, "BMP"));
    int w = 0, h = 0;
    EXPECT_EQ(GetBitmapFileInfo(bmp, w, h), QFile(bmp).size());
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);

    const QString png = dir.filePath("pic.png");
    ASSERT_TRUE(img.save(png, "PNG"));
    EXPECT_THROW(GetBitmapFileInfo(png, w, h), plat::FormatError);
    QFile cut(dir.filePath("cut.bmp"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The explicit length keeps the two zero bytes. The file has the right signature but ends
    // before the picture's size.
    cut.write("BM\0\0", 4);
    cut.close();
    EXPECT_THROW(GetBitmapFileInfo(cut.fileName(), w, h), plat::FormatError);
    // A file that cannot be opened is reported with the same exception type as a malformed one.
    EXPECT_THROW(GetBitmapFileInfo(dir.filePath("missing.bmp"), w, h), plat::FormatError);

    plat::BitmapCanvas canvas(40, 40);
    StretchBitmapToDC(canvas, img, 5, 5, 10, 10);
    EXPECT_EQ(canvas.image().pixel(8, 8) & 0xFFFFFF, 0x00FF00u);
    StretchBitmapToDC(canvas, QImage(), 0, 0, 40, 40); // nothing
    EXPECT_EQ(canvas.image().pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(StyledLines, Corners)
{
    TCorners c;
    InitCorners(c, 0.5, 0.5, 10.2, 4);
    // The last two values of InitCorners are the right and bottom edges, not a width and height.
    // The bounds round outwards: 0.5 goes down to 0 and 10.2 up to 11.
    EXPECT_EQ(CornersBounds(c), (plat::Rect{0, 0, 11, 4}));
    TranslateCorners(c, 1, 1);
    EXPECT_EQ(CornersBounds(c), (plat::Rect{1, 1, 12, 5}));

    // A positive angle turns counter-clockwise on a y-down screen: a point to
    // the right of the origin goes up.
    TCorners r;
    InitCorners(r, 0, 0, 10, 2);
    RotateCornersAboutOrigin(r, 90);
    // Compared with a tolerance because the sine and cosine of 90 degrees are not exact in
    // floating point.
    EXPECT_NEAR(r.p[1].x, 0, 1e-12);
    EXPECT_NEAR(r.p[1].y, -10, 1e-12);
    EXPECT_NEAR(r.p[2].x, 2, 1e-12);
    EXPECT_NEAR(r.p[2].y, -10, 1e-12);

    TCorners t;
    InitCorners(t, 0, 0, 10, 2);
    RotateCorners(t, TDPoint{5, 1}, 180);
    EXPECT_NEAR(t.p[0].x, 10, 1e-12);
    EXPECT_NEAR(t.p[0].y, 2, 1e-12);
    // Turns the already turned record further; rotations add up in place. Relative to the centre
    // the corner (5, 1) becomes (1, -5), which gives (6, -4).
    RotateCorners(t, TDPoint{5, 1}, 90);
    EXPECT_NEAR(t.p[0].x, 6, 1e-12); // (10, 2) a quarter turn about (5, 1)
    EXPECT_NEAR(t.p[0].y, -4, 1e-12);
}

#include "platform/WmfCanvas.h"

namespace {
// Keeps the text of each message and gives the default answer, so a test can check which warnings
// were raised.
class KeepingResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override
    {
        texts.push_back(m.text);
        return m.defaultAnswer;
    }
    std::vector<QString> texts;
};
} // namespace

TEST(StyledLines, MetafileDrawnAsBitmap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pic.wmf");
    {
        plat::WmfCanvas wmf(plat::Size{40, 20});
        wmf.setPen(plat::Pen{plat::psClear, 0, 0});
        wmf.fillRect(plat::Rect{0, 0, 40, 20}, plat::Brush::solid(kRed));
        ASSERT_TRUE(wmf.save(path));
    }
    plat::BitmapCanvas canvas(100, 60);
    // The target is 80 x 40, the same 2:1 shape as the picture. The checks take one pixel in its
    // middle and two outside it.
    DrawMetafileFileAsBitmap(canvas, plat::Rect{10, 10, 90, 50}, path);
    const QImage img = canvas.image();
    EXPECT_EQ(img.pixel(50, 30) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(95, 55) & 0xFFFFFF, 0xFFFFFFu);

    // A picture without a size gives the warning and draws nothing.
    KeepingResponder keep;
    plat::SetResponder(&keep);
    const QString empty = dir.filePath("empty.wmf");
    {
        plat::WmfCanvas wmf(plat::Size{40, 20});
        // The drawing still holds a filled rectangle; only the recorded bounds are empty, and that
        // alone leads to the warning.
        wmf.setBoundingBox(plat::Rect{0, 0, 0, 0});
        wmf.fillRect(plat::Rect{0, 0, 40, 20}, plat::Brush::solid(kRed));
        ASSERT_TRUE(wmf.save(empty));
    }
    plat::BitmapCanvas other(100, 60);
    DrawMetafileFileAsBitmap(other, plat::Rect{10, 10, 90, 50}, empty);
    // Done before the ASSERT below, which could return early and leave the global pointer on a
    // destroyed object.
    plat::SetResponder(nullptr);
    ASSERT_EQ(keep.texts.size(), 1u);
    EXPECT_EQ(keep.texts[0], "Unable to convert this Window's metafile (wmf).");
    EXPECT_EQ(other.image().pixel(50, 30) & 0xFFFFFF, 0xFFFFFFu);

    // A file that is no metafile is refused with a message naming it.
    const QString junk = dir.filePath("junk.wmf");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a metafile at all");
    j.close();
    try {
        // Unlike the picture without a size, this case throws instead of asking the responder.
        DrawMetafileFileAsBitmap(other, plat::Rect{0, 0, 10, 10}, junk);
        FAIL() << "no error";
    } catch (const plat::FormatError& e) {
        EXPECT_TRUE(e.message().contains("junk.wmf")) << e.message().toStdString();
    }
}

// A styled line with coordinates far off the device is walked only where it
// can be seen: the dots on the bitmap are the ones the whole walk would
// draw, the phase still counts every point, and pen widths near 2^31 keep
// their pattern period inside an int.
TEST(StyledLines, HugeLinesDrawTheirVisiblePartOnly)
{
    plat::BitmapCanvas canvas(120, 10);
    canvas.fillRect(plat::Rect{0, 0, 120, 10}, plat::Brush::solid(plat::clWhite));
    // The ends are 4,000,000,000 apart, more than an int holds, which is why the distances below
    // are computed in 64 bits.
    const int x1 = -2000000000, x2 = 2000000000;
    int phase = 0;
    DrawStyledLine(x1, 4, x2, 4, 10, phase, canvas, lsDash, kRed, 0);
    const QImage img = canvas.image();
    for (int x = 0; x < 120; ++x) {
        const std::int64_t n = std::int64_t(x) - x1;
        // Pixel 0 is point 2,000,000,000 of the walk, at position 8 of the 12-point period, so it
        // is off. The next dash starts at x = 4, where the position is 0 again.
        const bool want = StyledPointOn(lsDash, 0, int(n % 12));
        EXPECT_EQ((img.pixel(x, 4) & 0xFFFFFF) == 0xFF0000, want) << "x " << x;
    }
    const std::int64_t steps = std::int64_t(x2) - x1;
    // 4,000,000,000 mod 12 is 4. Reducing by whole periods keeps the pattern in step for a
    // following segment.
    EXPECT_EQ(phase, int(steps % 12)); // past an int: kept within the period

    // A steep line across the bitmap: the same pixels as the whole walk.
    std::vector<WalkedPoint> whole;
    // Walks all 2,000,000 points as the reference and keeps those on the ten rows of the bitmap.
    // The line is steep, so each row has one point and no pixel is counted twice.
    LineDDA(3, -1000000, 90, 1000000, [&](int x, int y) {
        if (y >= 0 && y < 10)
            whole.push_back({x, y});
    });
    plat::BitmapCanvas steep(120, 10);
    steep.fillRect(plat::Rect{0, 0, 120, 10}, plat::Brush::solid(plat::clWhite));
    int p2 = 0;
    DrawStyledLine(3, -1000000, 90, 1000000, 10, p2, steep, lsDot, kRed, 0);
    const QImage s2 = steep.image();
    int red = 0, onWalk = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 120; ++x)
            red += (s2.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    for (const WalkedPoint& p : whole)
        onWalk += (s2.pixel(p.x, p.y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 0);
    EXPECT_EQ(red, onWalk); // nothing drawn off the walk
    // This count fits an int and is returned in full, not reduced to a position within the period.
    EXPECT_EQ(p2, 2000000);

    // Twelve times this width is far beyond an int. The results are dropped, so the loop only
    // exercises the calls, with positions from 0 to near the largest int.
    for (int n : {0, 5, 1000, 2147483000})
        (void)StyledPointOn(lsDashDot, 2147483600, n);
}
