// Raster and world-raster page objects: placement inside the margins, the
// cache, embedded pictures in documents, world files and their extent, the
// shear, and the world scale.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWStartFile.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/RasterTools.h"
#include "platform/QPainterCanvas.h"
#include "platform/UserLocale.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace qw;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

struct RasterTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString picture(const QString& name, const QImage& img) const
    {
        pagetest::WritePng(file(name), img);
        return file(name);
    }
    QString world(const QString& name, const QStringList& lines) const
    {
        testsupport::WriteBytes(file(name), lines.join(QLatin1Char('\n')).toLatin1());
        return file(name);
    }
    // Draws the object on a white 96-ppi screen picture, then reports what
    // the drawing met, as a page does once its objects are drawn.
    static QImage DrawOnScreen(TQWGObject& o, int zoom = 100, int w = 700, int h = 700)
    {
        plat::BitmapCanvas c(w, h);
        TDraw draw(&c);
        draw.SetScale(zoom, 96, 96);
        o.Draw(draw);
        ReportDrawProblems();
        return c.image().copy();
    }
    // The bounding box of the red pixels.
    static QRect RedBox(const QImage& img)
    {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (pagetest::Near(img.pixel(x, y), kRed, 60))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    QTemporaryDir dir;
};

TQWRaster* MakeRaster(const QString& pictureFile, TRect bounds, bool equal)
{
    auto* o = new TQWRaster(1);
    o->PictureName = o->WorkingFile = pictureFile;
    o->Bounds = bounds;
    o->UpdateGeometry();
    o->HMargin = o->VMargin = 0.12;
    o->EqualScale = equal;
    o->Pen.style = plat::psClear;
    return o;
}

} // namespace

// A 200 x 100 picture in a 4 x 4 inch rectangle with 0.12 inch margins: with
// equal scale it sits at the top-left inside the margins, as wide as the
// inner rectangle and half as tall; stretched it fills the inner rectangle.
TEST_F(RasterTest, EqualScaleAndStretchInsideTheMargins)
{
    const QString pic = picture(QStringLiteral("p.png"), pagetest::PlainPicture(200, 100, kRed));
    // 96 ppi: the rectangle (100,100)-(500,500) is (96,96)-(480,480); the
    // margins are round(0.12 * 96) = 12 pixels; the picture's corner is the
    // page point (112, 112), device 108.
    const struct { bool equal; QRect box; } cases[] = {
        {true, QRect(QPoint(108, 108), QSize(360, 180))},
        {false, QRect(QPoint(108, 108), QSize(360, 360))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equal ? "equal" : "stretch");
        std::unique_ptr<TQWRaster> r(MakeRaster(pic, TRect{100, 100, 500, 500}, c.equal));
        EXPECT_EQ(RedBox(DrawOnScreen(*r)), c.box);
        EXPECT_EQ(r->Cache.size(), c.box.size());
        EXPECT_EQ(r->CacheZoom, 100);
        EXPECT_FALSE(r->Changed);
    }
    // A tall picture with equal scale is as tall as the inner rectangle.
    const QString tall = picture(QStringLiteral("t.png"), pagetest::PlainPicture(50, 100, kRed));
    std::unique_ptr<TQWRaster> r(MakeRaster(tall, TRect{100, 100, 500, 500}, true));
    EXPECT_EQ(RedBox(DrawOnScreen(*r)), QRect(QPoint(108, 108), QSize(180, 360)));
    // An object no larger than its margins shows no picture and no error.
    test::ScopedRecordingResponder rec;
    std::unique_ptr<TQWRaster> tiny(MakeRaster(tall, TRect{100, 100, 120, 120}, true));
    EXPECT_TRUE(RedBox(DrawOnScreen(*tiny)).isEmpty());
    EXPECT_TRUE(rec.messages.empty());
}

// The cache serves redraws at the same zoom without reading the picture; a
// new zoom reads it again (and reports a picture that went missing), the
// drawing keeps the last picture.
TEST_F(RasterTest, CacheIsRebuiltOnlyForANewZoomOrAChange)
{
    const QString pic = picture(QStringLiteral("p.png"), pagetest::PlainPicture(200, 100, kRed));
    std::unique_ptr<TQWRaster> r(MakeRaster(pic, TRect{100, 100, 500, 500}, true));
    const QRect first = RedBox(DrawOnScreen(*r));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(QFile::remove(pic));
    test::ScopedRecordingResponder rec;
    EXPECT_EQ(RedBox(DrawOnScreen(*r)), first);
    EXPECT_TRUE(rec.messages.empty());
    // Zoom 50 must render again: the picture is missing. The drawing says
    // nothing itself; the reason comes once the drawing is reported, once.
    plat::BitmapCanvas half(700, 700);
    TDraw halfDraw(&half);
    halfDraw.SetScale(50, 96, 96);
    r->Draw(halfDraw);
    EXPECT_TRUE(rec.messages.empty());
    ReportDrawProblems();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text,
              QStringLiteral("Error: The file \"") + pic + QStringLiteral("\" cannot be found."));
    EXPECT_EQ(r->CacheZoom, 100);
    EXPECT_EQ(RedBox(half.image()).size(), first.size()); // the previous cache is shown
    DrawOnScreen(*r, 25);
    EXPECT_EQ(rec.messages.size(), 1u);
    // A handle drag marks the object changed, so it renders again.
    r->Changed = false;
    plat::BitmapCanvas c(10, 10);
    TDraw d(&c);
    r->BeginHandleDrag(d);
    r->EndHandleDrag(d);
    EXPECT_TRUE(r->Changed);
}

// Export and printer render apart at their own sizes and leave the screen's
// cache alone.
TEST_F(RasterTest, ExportAndPrinterContexts)
{
    const QString pic = picture(QStringLiteral("p.png"), pagetest::PlainPicture(200, 100, kRed));
    std::unique_ptr<TQWRaster> r(MakeRaster(pic, TRect{100, 100, 500, 500}, true));
    DrawOnScreen(*r);
    const QSize screen = r->Cache.size();
    plat::BitmapCanvas c(1600, 1600, 300);
    TExportDraw ex(&c);
    ex.SetScale(100, 300, 300);
    r->Draw(ex);
    // 4 inches at 300 ppi less two margins of round(0.12 * 300) = 36, drawn
    // apart: the screen's cache keeps the screen's size.
    EXPECT_EQ(RedBox(c.image()).width(), 1200 - 72);
    EXPECT_EQ(r->Cache.size(), screen);
    DrawOnScreen(*r);
    EXPECT_EQ(r->Cache.size(), screen);

    plat::BitmapCanvas pc(1000, 1000, 150);
    TPrinterDraw pd(&pc, nullptr);
    pd.SetScale(200, 150, 150); // printed at 50 %
    r->Draw(pd);
    EXPECT_EQ(r->Cache.size(), screen);
    const QRect printed = RedBox(pc.image());
    // 4 inches at 150 ppi printed at 50 %: 300 pixels less two margins of
    // round(0.12 * 100 * 150 / 200) = 9.
    EXPECT_EQ(printed.width(), 300 - 18);
    EXPECT_EQ(printed.left(), 84); // page point 112 at 150 ppi and 200 %: 112 * 150 / 200
}

// An embedded picture is written into the document byte for byte, read back
// into a working copy of its own, and drawn after the original is deleted.
TEST_F(RasterTest, EmbeddedPictureRoundTripsByteForByte)
{
    const QString pic = picture(QStringLiteral("photo.png"), pagetest::TwoColourPicture(60, 40));
    const QByteArray original = testsupport::ReadBytes(pic);
    TQWPage page;
    page.Layers.Add(QStringLiteral("Base"), 5, true);
    std::unique_ptr<TQWRaster> made = CreateRasterObject(pic, 5, 100, 100, 700, 700, true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->Embedded);
    EXPECT_NE(made->WorkingFile, pic);
    EXPECT_TRUE(made->WorkingFile.startsWith(TempFolder()));
    EXPECT_EQ(testsupport::ReadBytes(made->WorkingFile), original);
    const QString firstCopy = made->WorkingFile;
    page.Objects.Add(made.release());
    ASSERT_TRUE(page.SaveToFile(file(QStringLiteral("a.qw6"))));
    const QByteArray doc = testsupport::ReadBytes(file(QStringLiteral("a.qw6")));
    // NAME holds the file name only; EMBEDDED the count and the bytes.
    EXPECT_TRUE(doc.contains(QByteArray("\x06\x04NAME\x06\x09photo.png", 16)));
    QByteArray embedded("\x06\x08" "EMBEDDED\x03", 11);
    embedded.append(char(original.size() & 0xFF)).append(char(original.size() >> 8));
    EXPECT_TRUE(doc.contains(embedded + original));

    ASSERT_TRUE(QFile::remove(pic));
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(file(QStringLiteral("a.qw6")), false));
    ASSERT_EQ(back.Objects.Count(), 1);
    auto* r = dynamic_cast<TQWRaster*>(back.Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Embedded);
    EXPECT_EQ(r->PictureName, QStringLiteral("photo.png"));
    EXPECT_NE(r->WorkingFile, firstCopy);
    EXPECT_EQ(testsupport::ReadBytes(r->WorkingFile), original);
    EXPECT_FALSE(RedBox(DrawOnScreen(*r)).isEmpty());
    ASSERT_TRUE(back.SaveToFile(file(QStringLiteral("b.qw6"))));
    EXPECT_EQ(testsupport::ReadBytes(file(QStringLiteral("b.qw6"))), doc);
    // Freeing the object deletes its working copy, never a user's file.
    const QString copy = r->WorkingFile;
    back.Clear();
    EXPECT_FALSE(QFile::exists(copy));
    page.Clear();
    EXPECT_FALSE(QFile::exists(firstCopy));
}

TEST_F(RasterTest, LinkedRasterKeepsItsNameAndItsPlaceWithoutItsPicture)
{
    const QString pic = picture(QStringLiteral("linked.png"), pagetest::PlainPicture(20, 20, kRed));
    TQWPage page;
    page.Layers.Add(QStringLiteral("Base"), 5, true);
    page.Objects.Add(MakeRaster(pic, TRect{0, 0, 300, 300}, false));
    pagetest::AddRect(page, 5, TRect{10, 10, 20, 20});
    ASSERT_TRUE(page.SaveToFile(file(QStringLiteral("l.qw6"))));
    const QByteArray doc = testsupport::ReadBytes(file(QStringLiteral("l.qw6")));
    EXPECT_TRUE(doc.contains(pic.toLatin1()));
    EXPECT_FALSE(doc.contains("EMBEDDED"));
    {
        TQWPage back;
        ASSERT_TRUE(back.LoadFromFile(file(QStringLiteral("l.qw6")), false));
        auto* r = dynamic_cast<TQWRaster*>(back.Objects.GetItem(0));
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->Embedded);
        EXPECT_EQ(r->WorkingFile, pic);
        EXPECT_FALSE(r->EqualScale);
    }
    ASSERT_TRUE(QFile::rename(pic, pic + QStringLiteral(".away")));
    test::ScopedRecordingResponder rec;
    rec.answer = plat::ansNo; // do not search
    {
        // The raster keeps its object, name, place and settings; it draws a
        // red frame and says once which file is missing.
        TQWPage back;
        back.LoadFromFile(file(QStringLiteral("l.qw6")), false);
        ASSERT_EQ(back.Objects.Count(), 2);
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("The file [") + pic +
                                                    QStringLiteral("] can't be found.\r\nDo you want to search?")));
        auto* r = dynamic_cast<TQWRaster*>(back.Objects.GetItem(0));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->PictureName, pic);
        EXPECT_EQ(r->Bounds, (TRect{0, 0, 300, 300}));
        EXPECT_FALSE(r->EqualScale);
        rec.messages.clear();
        const QImage shown = DrawOnScreen(*r);
        DrawOnScreen(*r, 50);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, QStringLiteral("Error: The file \"") + pic + QStringLiteral("\" cannot be found."));
        EXPECT_TRUE(pagetest::Near(shown.pixel(1, 100), qRgb(255, 0, 0), 0));
        EXPECT_TRUE(pagetest::Near(shown.pixel(150, 150), kWhite, 0));
        // The next save keeps it.
        ASSERT_TRUE(back.SaveToFile(file(QStringLiteral("again.qw6"))));
    }
    EXPECT_TRUE(testsupport::ReadBytes(file(QStringLiteral("again.qw6"))).contains(pic.toLatin1()));
    // With its file back, the picture is back.
    ASSERT_TRUE(QFile::rename(pic + QStringLiteral(".away"), pic));
    rec.messages.clear();
    {
        TQWPage restored;
        ASSERT_TRUE(restored.LoadFromFile(file(QStringLiteral("again.qw6")), false));
        ASSERT_EQ(restored.Objects.Count(), 2);
        auto* r = dynamic_cast<TQWRaster*>(restored.Objects.GetItem(0));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(RedBox(DrawOnScreen(*r)), QRect(12, 12, 288 - 24, 288 - 24));
        EXPECT_TRUE(rec.messages.empty());
    }
    ASSERT_TRUE(QFile::remove(pic));

    // Searching: the file chosen in the open-picture dialog replaces the name.
    const QString moved = picture(QStringLiteral("moved.png"), pagetest::PlainPicture(20, 20, kRed));
    rec.answer = plat::ansYes;
    QString asked;
    SetPictureSearch([&](const QString& name, bool worldFile) {
        asked = name;
        EXPECT_FALSE(worldFile);
        return moved;
    });
    TQWPage found;
    found.LoadFromFile(file(QStringLiteral("l.qw6")), false);
    SetPictureSearch(nullptr);
    EXPECT_EQ(asked, pic);
    ASSERT_EQ(found.Objects.Count(), 2);
    auto* r = dynamic_cast<TQWRaster*>(found.Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PictureName, moved);
    EXPECT_EQ(r->WorkingFile, moved);
}

// Values spelled like keys stay values in the rasters' own readers.
TEST_F(RasterTest, StringValuesSpelledLikeKeysStayValues)
{
    QByteArray doc;
    {
        TQWPage page;
        page.Layers.Add(QStringLiteral("Base"), 3, true);
        doc = page.DocumentBytes();
    }
    const int objects = int(doc.indexOf("QWOBJECTS")) + 9;
    QByteArray list;
    TQWWriter w(list);
    w.WriteListBegin();
    {
        TQWRectangle base(3);
        base.SetBounds(TRect{10, 20, 110, 220});
        base.TypeId = qwRaster;
        w.WriteListBegin();
        base.WriteData(w);
        w.WriteString("EQUALSCALE");
        w.WriteBoolean(false);
        w.WriteString("NAME");
        w.WriteString("PEN");
        w.WriteString("HMARGIN");
        w.WriteFloat(0.25);
        w.WriteString("EMBEDDED");
        w.WriteInteger(3);
        w.WriteRaw(QByteArray("BMx"));
        w.WriteListEnd();
    }
    {
        TQWRectangle base(3);
        base.SetBounds(TRect{10, 20, 110, 220});
        base.TypeId = qwWorldRaster;
        w.WriteListBegin();
        base.WriteData(w);
        w.WriteString("NAME");
        w.WriteString("QWPATTERN");
        w.WriteString("WORLDNAME");
        w.WriteString("FONT");
        w.WriteString("SCALER");
        w.WriteFloat(2.5);
        w.WriteString("EMBEDDED");
        w.WriteInteger(3);
        w.WriteRaw(QByteArray("BMx"));
        w.WriteString("EMBEDDED");
        w.WriteInteger(4);
        w.WriteRaw(QByteArray("TEXT"));
        w.WriteListEnd();
    }
    w.WriteListEnd();
    doc = doc.left(objects) + list + doc.mid(objects + 2);
    testsupport::WriteBytes(file(QStringLiteral("s.qw6")), doc);
    TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(file(QStringLiteral("s.qw6")), false)) << page.LastError().toStdString();
    ASSERT_EQ(page.Objects.Count(), 2);
    auto* r = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PictureName, QStringLiteral("PEN"));
    EXPECT_EQ(r->HMargin, 0.25);
    EXPECT_FALSE(r->EqualScale);
    EXPECT_EQ(r->Bounds, (TRect{10, 20, 110, 220}));
    EXPECT_EQ(testsupport::ReadBytes(r->WorkingFile), QByteArray("BMx"));
    auto* wr = dynamic_cast<TQWWorldRaster*>(page.Objects.GetItem(1));
    ASSERT_NE(wr, nullptr);
    EXPECT_EQ(wr->PictureName, QStringLiteral("QWPATTERN"));
    EXPECT_EQ(wr->WorldName, QStringLiteral("FONT"));
    EXPECT_EQ(wr->Scale, 2.5);
    EXPECT_TRUE(wr->WorldEmbedded);
    EXPECT_EQ(testsupport::ReadBytes(wr->WorkingFile), QByteArray("BMx"));
    EXPECT_EQ(testsupport::ReadBytes(wr->WorkingWorld), QByteArray("TEXT"));
    EXPECT_NE(wr->WorkingFile, r->WorkingFile);
    // Written back, both keep their embedded bytes.
    const QByteArray again = page.DocumentBytes();
    EXPECT_TRUE(again.contains(QByteArray("EMBEDDED\x02\x03" "BMx", 13)));
    EXPECT_TRUE(again.contains(QByteArray("EMBEDDED\x02\x04TEXT", 14)));
}

// ---------------------------------------------------------------------------
// World files

TEST_F(RasterTest, WorldExtentAndItsRefusals)
{
    const QString pic = picture(QStringLiteral("w.png"), pagetest::PlainPicture(200, 100, kRed));
    const QString good = world(QStringLiteral("good.tfw"),
                               {" 2.5 ", "0", "0", "-1.5", "1000", "5000"});
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(ReadWorldExtent(pic, good, l, t, r, b));
    EXPECT_DOUBLE_EQ(l, 1000);
    EXPECT_DOUBLE_EQ(t, 5000);
    EXPECT_DOUBLE_EQ(r, 1000 + 200 * 2.5);
    EXPECT_DOUBLE_EQ(b, 5000 - 100 * 1.5);
    // Negative pixel width and a y growing downward are put in order.
    ASSERT_TRUE(ReadWorldExtent(pic, world(QStringLiteral("flip.tfw"), {"-2", "0", "0", "3", "0", "0"}), l, t, r,
                                b));
    EXPECT_DOUBLE_EQ(l, -400);
    EXPECT_DOUBLE_EQ(r, 0);
    EXPECT_DOUBLE_EQ(t, 300);
    EXPECT_DOUBLE_EQ(b, 0);
    EXPECT_FALSE(ReadWorldExtent(file(QStringLiteral("none.png")), good, l, t, r, b));
    EXPECT_FALSE(ReadWorldExtent(pic, file(QStringLiteral("none.tfw")), l, t, r, b));

    const struct { const char* what; QStringList lines; int badLine; } cases[] = {
        {"five lines", {"1", "0", "0", "-1", "10"}, 6},
        {"comma decimals", {"2,5", "0", "0", "-1", "10", "20"}, 1},
        {"text", {"1", "0", "zero", "-1", "10", "20"}, 3},
        {"zero pixel width", {"0", "0", "0", "-1", "10", "20"}, 1},
        {"zero pixel height", {"1", "0", "0", "0.0", "10", "20"}, 4},
        {"empty file", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString wf = world(QStringLiteral("bad.tfw"), c.lines);
        try {
            ReadWorldExtent(pic, wf, l, t, r, b);
            ADD_FAILURE() << "accepted";
        } catch (const ERasterError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Error line %1 : invalid World File [").arg(c.badLine) + wf + QStringLiteral("]"));
        }
    }
    // A picture that cannot be read names itself.
    testsupport::WriteBytes(file(QStringLiteral("broken.png")), QByteArray("\x89PNG broken"));
    try {
        ReadWorldExtent(file(QStringLiteral("broken.png")), good, l, t, r, b);
        ADD_FAILURE() << "accepted";
    } catch (const ERasterError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" - Opening Image File [") + file(QStringLiteral("broken.png")) +
                                         QStringLiteral("]")));
    }
}

// Drawing reads world files with the user's separator; the extent reader
// never does.
TEST_F(RasterTest, DrawingReadsTheUsersDecimalSeparator)
{
    const QString wf = world(QStringLiteral("c.tfw"), {"2,5", "0", "0", "-2,5", "10", "20"});
    TWorldParams p;
    EXPECT_FALSE(ReadWorldFile(wf, p));
    EXPECT_EQ(p.A, 1);
    EXPECT_EQ(p.E, 1);
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    plat::UserLocale::set(comma);
    EXPECT_TRUE(ReadWorldFile(wf, p));
    plat::UserLocale::reset();
    EXPECT_EQ(p.A, 2.5);
    EXPECT_EQ(p.E, -2.5);
    EXPECT_EQ(p.F, 20);
}

TEST_F(RasterTest, ShearWidensByTheRotationTerms)
{
    const QImage src = pagetest::PlainPicture(10, 10, kRed);
    int ox = -1, oy = -1;
    // Terms at or below 1e-19 copy the picture.
    for (double tiny : {0.0, 1e-20}) {
        const QImage same = TWorldBitmap::Shear(src, tiny, tiny, plat::clWhite, ox, oy);
        EXPECT_EQ(same.size(), src.size());
        EXPECT_EQ(ox, 0);
        EXPECT_EQ(oy, 0);
    }
    // x + y * D: ten rows shifted by up to 5 pixels.
    QImage sheared = TWorldBitmap::Shear(src, 0.5, 0, plat::clWhite, ox, oy);
    EXPECT_EQ(sheared.size(), QSize(15, 10));
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(sheared.pixel(14, 0), kWhite); // outer colour
    EXPECT_EQ(sheared.pixel(0, 9), kWhite);
    EXPECT_TRUE(pagetest::Near(sheared.pixel(2, 1), kRed, 2));
    // y - x * B with B > 0 moves the right side up: the offset keeps it in.
    sheared = TWorldBitmap::Shear(src, 0, 0.5, plat::clWhite, ox, oy);
    EXPECT_EQ(sheared.size(), QSize(10, 15));
    EXPECT_EQ(oy, 5);
    EXPECT_THROW(TWorldBitmap::Shear(src, 1e9, 1e9, plat::clWhite, ox, oy), ERasterError);
    // Rotation terms far beyond the pixel size would clear a picture of
    // gigabytes for a hundred pixels: refused, naming the output size.
    struct Case {
        double d, b;
        bool refused;
    };
    for (const Case c : {Case{0, -150000, true}, Case{300000, 0, true}, Case{100, 100, false}, Case{-1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "D " << c.d << " B " << c.b);
        if (c.refused) {
            try {
                TWorldBitmap::Shear(src, c.d, c.b, plat::clWhite, ox, oy);
                ADD_FAILURE() << "not refused";
            } catch (const ERasterError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("The sheared picture is too large"))) << qPrintable(e.message());
            }
        } else {
            EXPECT_FALSE(TWorldBitmap::Shear(src, c.d, c.b, plat::clWhite, ox, oy).isNull());
        }
    }
}

// The picture's page size follows from the world file and the scale.
TEST_F(RasterTest, WorldRasterSizeFollowsTheScale)
{
    const QString pic = picture(QStringLiteral("w.png"), pagetest::PlainPicture(100, 50, kRed));
    const QString wf = world(QStringLiteral("w.tfw"), {"2", "0", "0", "-2", "1000", "2000"});
    TQWWorldRaster o(1);
    o.PictureName = o.WorkingFile = pic;
    o.WorldName = o.WorkingWorld = wf;
    o.Bounds = TRect{100, 100, 600, 600};
    o.Pen.style = plat::psClear;
    o.Scale = 100; // 200 x 100 world units are 2 x 1 inches
    EXPECT_EQ(RedBox(DrawOnScreen(o)), QRect(QPoint(108, 108), QSize(192, 96)));
    o.Scale = 200;
    o.Changed = true;
    EXPECT_EQ(RedBox(DrawOnScreen(o)).size(), QSize(96, 48));
    // An unreadable world file keeps the last picture and says which file.
    o.WorkingWorld = o.WorldName = world(QStringLiteral("five.tfw"), {"2", "0", "0", "-2", "1000"});
    o.Changed = true;
    test::ScopedRecordingResponder rec;
    EXPECT_EQ(RedBox(DrawOnScreen(o)).size(), QSize(96, 48));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("invalid World File [") + o.WorldName))
        << rec.messages[0].text.toStdString();
}

TEST_F(RasterTest, AutoScaleFitsInsideTheMargins)
{
    // 500 x 150 world units in a 4 x 2 inch object with 0.25 inch margins:
    // 500 / 3.5 horizontally, 150 / 1.5 vertically; the larger wins.
    EXPECT_DOUBLE_EQ(WorldAutoScale(0, 150, 500, 0, 4, 2, 0.25, 0.25), 500 / 3.5);
    EXPECT_DOUBLE_EQ(WorldAutoScale(0, 300, 100, 0, 4, 2, 0.25, 0.25), 300 / 1.5);
    EXPECT_EQ(WorldAutoScale(0, 300, 100, 0, 0.4, 2, 0.25, 0.25), 0);
}

// A GeoTIFF with a world file written by GDAL: the extent is the one the
// world file gives, and the world raster scaled by Auto Scale fits its box.
TEST_F(RasterTest, GdalGeoTiffWithWorldFile)
{
    if (!pagetest::HaveProgram(QStringLiteral("gdal_translate")))
        GTEST_SKIP() << "GDAL (gdal_translate, Debian package gdal-bin) is not installed";
    const QString src = picture(QStringLiteral("src.png"), pagetest::TwoColourPicture(200, 100));
    const QString tif = file(QStringLiteral("geo.tif"));
    QString output;
    ASSERT_TRUE(pagetest::RunProgram(QStringLiteral("gdal_translate"),
                                     {"-q", "-of", "GTiff", "-a_ullr", "500000", "4600000", "500400", "4599800",
                                      "-co", "TFW=YES", src, tif},
                                     &output))
        << output.toStdString();
    const QString tfw = file(QStringLiteral("geo.tfw"));
    ASSERT_TRUE(QFile::exists(tfw));
    // The world file's own numbers: pixel size 2 x -2, the centre of the
    // top-left pixel one pixel-half inside the corner GDAL was given.
    const QStringList lines = QString::fromLatin1(testsupport::ReadBytes(tfw)).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    const double A = lines[0].trimmed().toDouble(), E = lines[3].trimmed().toDouble();
    const double C = lines[4].trimmed().toDouble(), F = lines[5].trimmed().toDouble();
    EXPECT_DOUBLE_EQ(A, 2.0);
    EXPECT_DOUBLE_EQ(E, -2.0);
    EXPECT_DOUBLE_EQ(C, 500000 + A / 2);
    EXPECT_DOUBLE_EQ(F, 4600000 + E / 2);
    double l, t, r, b;
    ASSERT_TRUE(ReadWorldExtent(tif, tfw, l, t, r, b));
    EXPECT_DOUBLE_EQ(l, C);
    EXPECT_DOUBLE_EQ(t, F);
    EXPECT_DOUBLE_EQ(r, C + 200 * A);
    EXPECT_DOUBLE_EQ(b, F + 100 * E);
    EXPECT_DOUBLE_EQ(r - l, 400);
    EXPECT_DOUBLE_EQ(t - b, 200);

    // Placed in a 5 x 3 inch box with 0.5 inch margins: Auto Scale gives
    // 100 units per inch, so the picture is 4 x 2 inches inside the margins.
    TQWWorldRaster o(1);
    o.PictureName = o.WorkingFile = tif;
    o.WorldName = o.WorkingWorld = tfw;
    o.Bounds = TRect{100, 100, 600, 400};
    o.HMargin = o.VMargin = 0.5;
    o.Pen.style = plat::psClear;
    o.Scale = WorldAutoScale(l, t, r, b, 5, 3, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(o.Scale, 100);
    const QImage img = DrawOnScreen(o);
    EXPECT_EQ(RedBox(img), QRect(QPoint(144, 144), QSize(384, 96))); // red top half
    EXPECT_TRUE(pagetest::Near(img.pixel(144 + 383, 144 + 191), qRgb(0, 0, 255), 60));
    EXPECT_EQ(img.pixel(144 + 386, 144 + 100), kWhite);
}

TEST_F(RasterTest, WorldRasterEmbeddedRoundTrip)
{
    const QString pic = picture(QStringLiteral("w.png"), pagetest::PlainPicture(100, 50, kRed));
    const QString wf = world(QStringLiteral("w.tfw"), {"2", "0", "0", "-2", "1000", "2000"});
    TQWPage page;
    page.Layers.Add(QStringLiteral("Base"), 5, true);
    auto* o = new TQWWorldRaster(5);
    o->PictureName = pic;
    o->WorldName = wf;
    o->Bounds = TRect{100, 100, 600, 600};
    o->UpdateGeometry();
    o->Scale = 50;
    o->SetEmbedded(true);
    ASSERT_TRUE(o->WorldEmbedded);
    EXPECT_FALSE(o->Embedded);
    EXPECT_TRUE(o->HasFiles());
    page.Objects.Add(o);
    ASSERT_TRUE(page.SaveToFile(file(QStringLiteral("w.qw6"))));
    QFile::remove(pic);
    QFile::remove(wf);
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(file(QStringLiteral("w.qw6")), false));
    ASSERT_EQ(back.Objects.Count(), 1);
    auto* r = dynamic_cast<TQWWorldRaster*>(back.Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->WorldEmbedded);
    EXPECT_EQ(r->PictureName, pic); // a world raster keeps the full picture name
    EXPECT_EQ(r->WorldName, QStringLiteral("w.tfw"));
    EXPECT_EQ(r->Scale, 50);
    EXPECT_TRUE(r->WorkingFile.startsWith(TempFolder()));
    EXPECT_TRUE(r->WorkingWorld.startsWith(TempFolder()));
    EXPECT_NE(r->WorkingFile, r->WorkingWorld);
    EXPECT_EQ(RedBox(DrawOnScreen(*r, 100, 900, 900)).size(), QSize(384, 192));
    EXPECT_EQ(back.DocumentBytes(), page.DocumentBytes());
}

// ---------------------------------------------------------------------------
// Start paths

TEST_F(RasterTest, StartPathsByKind)
{
    const QString pic = picture(QStringLiteral("start.PNG"), pagetest::PlainPicture(8, 8, kRed));
    TQWPage doc;
    ASSERT_TRUE(doc.SaveToFile(file(QStringLiteral("d.qw6"))));
    testsupport::WriteBytes(file(QStringLiteral("old.qwr")), QByteArray(600, 'x'));
    testsupport::WriteBytes(file(QStringLiteral("s.txt")), "BEGIN_QWR_SCRIPT\n");
    testsupport::WriteBytes(file(QStringLiteral("p.gm6")), "x");
    const struct { QString path; TStartFileKind kind; } cases[] = {
        {pic, sfPicture}, {file(QStringLiteral("d.qw6")), sfDocument}, {file(QStringLiteral("old.qwr")), sfScript},
        {file(QStringLiteral("s.txt")), sfScript}, {file(QStringLiteral("p.gm6")), sfPlotFile},
        {dir.path(), sfFolder}, {file(QStringLiteral("nothing.png")), sfMissing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyStartFile(c.path), c.kind) << c.path.toStdString();

    // A picture becomes an embedded raster (100, 100, 700, 700), selected,
    // on the active layer.
    TQWPage page;
    ASSERT_TRUE(OpenStartFile(page, pic));
    ASSERT_EQ(page.Objects.Count(), 1);
    auto* r = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bounds, (TRect{100, 100, 700, 700}));
    EXPECT_TRUE(r->Embedded);
    EXPECT_TRUE(r->Selected);
    EXPECT_EQ(r->LayerId, page.Layers.ActiveId());
    // Deleting the object leaves the picture on disk.
    page.DeleteSelected();
    EXPECT_EQ(page.Objects.Count(), 0);
    EXPECT_TRUE(QFile::exists(pic));

    test::ScopedRecordingResponder rec;
    EXPECT_FALSE(OpenStartFile(page, file(QStringLiteral("p.gm6"))));
    EXPECT_FALSE(OpenStartFile(page, file(QStringLiteral("old.qwr")))); // not a script either
    EXPECT_FALSE(OpenStartFile(page, file(QStringLiteral("nothing.png"))));
    ASSERT_EQ(rec.messages.size(), 4u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("p.gm6")));
    EXPECT_TRUE(rec.messages[1].text.contains(QStringLiteral("old.qwr")));
    EXPECT_EQ(rec.messages[2].text, QStringLiteral("Error opening ") + file(QStringLiteral("nothing.png")) +
                                        QStringLiteral("\r\nThe file doesn't exist."));
    EXPECT_EQ(rec.messages[3].text,
              file(QStringLiteral("nothing.png")) + QStringLiteral(" is not a valid command line parameter."));
}

// The picture of an embedded raster that cannot be read is reported once by
// the name the user placed (not its working copy), also when a page export
// draws it; it is not read again at the next zoom, only once its file
// changes.
TEST_F(RasterTest, UnreadablePictureIsNamedOnceAndNotReadAgainUntilItChanges)
{
    // A cut PNG; an LZW TIFF with damaged strips in its middle; a JPEG cut
    // to a third with its end marker put back.
    QImage noise(120, 120, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * 31) & 255, (y * 17) & 255));
    QByteArray tiff = plat::WriteTiff(noise, 7, 5);
    for (qsizetype i = tiff.size() / 3; i < tiff.size() / 2; ++i)
        tiff[i] = char(0xFF);
    const QByteArray jpeg = plat::WriteJpeg(noise, 90);
    struct Case {
        const char* name;
        QByteArray broken;
        QByteArray whole;
    } cases[] = {
        {"broken.png", plat::WritePng(pagetest::PlainPicture(60, 40, kRed), plat::PngOptions{}).left(90),
         plat::WritePng(pagetest::PlainPicture(60, 40, kRed), plat::PngOptions{})},
        {"damaged.tif", tiff, plat::WriteTiff(pagetest::PlainPicture(60, 40, kRed), 7, 5)},
        {"cut.jpg", jpeg.left(jpeg.size() / 3) + QByteArray("\xFF\xD9", 2),
         plat::WriteJpeg(pagetest::PlainPicture(60, 40, kRed), 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pic = file(QString::fromLatin1(c.name));
        testsupport::WriteBytes(pic, c.broken);
        test::ScopedRecordingResponder rec;
        std::unique_ptr<TQWRaster> made = CreateRasterObject(pic, 1, 100, 100, 500, 500, true);
        ASSERT_TRUE(made);
        ASSERT_NE(made->WorkingFile, pic);
        made->Pen.style = plat::psClear;
        TQWPage page;
        page.Layers.Add(QStringLiteral("Base"), 1, true);
        TQWRaster* r = made.get();
        page.Objects.Add(made.release());
        // The export fails, naming the picture it cannot draw.
        QString error;
        EXPECT_FALSE(ExportPage(page, file(QStringLiteral("page.png")), TExportKind::Png, TExportOptions{}, &error));
        EXPECT_TRUE(error.contains(pic)) << error.toStdString();
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.endsWith(QStringLiteral(": loading [") + pic + QStringLiteral("].")))
            << rec.messages[0].text.toStdString();
        EXPECT_FALSE(rec.messages[0].text.contains(QStringLiteral("~QWK")));
        for (int zoom : {100, 50, 200})
            EXPECT_TRUE(RedBox(DrawOnScreen(*r, zoom)).isEmpty());
        EXPECT_EQ(rec.messages.size(), 1u);
        // The working copy is mended: the picture is read again and drawn.
        testsupport::WriteBytes(r->WorkingFile, c.whole);
        r->Changed = true;
        EXPECT_FALSE(RedBox(DrawOnScreen(*r, 100)).isEmpty());
        EXPECT_EQ(rec.messages.size(), 1u);
    }
}

// Fully transparent pixels show the page: white on a white page, and what
// lies beneath the picture elsewhere; never black.
TEST_F(RasterTest, TransparentPixelsShowThePage)
{
    QImage img(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, x < 20 ? qRgba(255, 255, 255, 0) : qRgba(255, 0, 0, 255));
    const QString pic = file(QStringLiteral("clear.png"));
    ASSERT_TRUE(img.save(pic, "PNG"));
    const QImage stored(pic);
    ASSERT_EQ(stored.pixel(5, 5), qRgba(255, 255, 255, 0)); // the transparent area stores white
    for (bool equal : {false, true}) {
        SCOPED_TRACE(equal);
        std::unique_ptr<TQWRaster> r(MakeRaster(pic, TRect{100, 100, 500, 500}, equal));
        const QImage shown = DrawOnScreen(*r);
        EXPECT_EQ(shown.pixel(130, 200), kWhite);
        EXPECT_TRUE(pagetest::Near(shown.pixel(400, 200), kRed, 4));
        // Over a blue page the transparent half is blue.
        plat::BitmapCanvas c(700, 700, 96, QImage::Format_RGB32, plat::RGB(0, 0, 255));
        TDraw draw(&c);
        draw.SetScale(100, 96, 96);
        r->Changed = true;
        r->Draw(draw);
        EXPECT_EQ(c.image().pixel(130, 200), qRgb(0, 0, 255));
        // Printed and exported alike.
        plat::BitmapCanvas pc(700, 700, 96);
        TPrinterDraw pd(&pc, nullptr);
        pd.SetScale(100, 96, 96);
        r->Draw(pd);
        EXPECT_EQ(pc.image().pixel(130, 200), kWhite);
    }
}

// Equal scale rounds halves to even: a 2:1 picture 97 pixels wide is 48
// pixels tall (48.5), not 49.
TEST_F(RasterTest, EqualScaleRoundsHalvesToEven)
{
    const QString pic = picture(QStringLiteral("half.png"), pagetest::PlainPicture(200, 100, kRed));
    std::unique_ptr<TQWRaster> r(MakeRaster(pic, TRect{0, 0, 101, 1000}, true));
    r->HMargin = r->VMargin = 0;
    DrawOnScreen(*r);
    EXPECT_EQ(r->Cache.size(), QSize(97, 48));
    // 99 pixels wide (103 page units): 49.5 becomes 50.
    r->Bounds = TRect{0, 0, 103, 1000};
    r->Changed = true;
    DrawOnScreen(*r);
    EXPECT_EQ(r->Cache.size(), QSize(99, 50));
}

// World files are written with '.' whatever the locale: in a ',' locale
// (here the user's locale object) drawing reads them as written, as Auto
// Scale does; ',' is still read as a fallback.
TEST_F(RasterTest, WorldFilesWithAPointDrawInACommaLocale)
{
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    plat::UserLocale::set(comma);
    struct Reset {
        ~Reset() { plat::UserLocale::reset(); }
    } reset;
    const QString pic = picture(QStringLiteral("g.png"), pagetest::PlainPicture(100, 50, kRed));
    const QString wf = world(QStringLiteral("g.tfw"), {"2.0000000000", "0.0000000000", "0.0000000000",
                                                       "-2.0000000000", "1000.5000000000", "2000.2500000000"});
    TWorldParams p;
    ASSERT_TRUE(ReadWorldFile(wf, p));
    EXPECT_EQ(p.A, 2);
    EXPECT_EQ(p.E, -2);
    EXPECT_EQ(p.C, 1000.5);
    EXPECT_EQ(p.F, 2000.25);
    TQWWorldRaster o(1);
    o.PictureName = o.WorkingFile = pic;
    o.WorldName = o.WorkingWorld = wf;
    o.Bounds = TRect{100, 100, 600, 600};
    o.Pen.style = plat::psClear;
    o.Scale = 100;
    test::ScopedRecordingResponder rec;
    EXPECT_EQ(RedBox(DrawOnScreen(o)), QRect(QPoint(108, 108), QSize(192, 96)));
    EXPECT_TRUE(rec.messages.empty());
    // The extent Auto Scale reads is the same.
    double l, t, r, b;
    ASSERT_TRUE(ReadWorldExtent(pic, wf, l, t, r, b));
    EXPECT_EQ(r - l, 200);
    // Written with the user's ',' it still draws.
    ASSERT_TRUE(ReadWorldFile(world(QStringLiteral("c.tfw"), {"2,5", "0", "0", "-2,5", "10", "20"}), p));
    EXPECT_EQ(p.A, 2.5);
}

// The same in a process started in the German locale, with the world file
// GDAL writes: the raster is drawn.
TEST(WorldRasterInACommaLocale, DrawsTheWorldFileGdalWrites)
{
    if (qEnvironmentVariableIsSet("CORVANE_COMMA_LOCALE_RUN")) {
        // The child: the user's locale is the system's German one.
        plat::UserLocale::reset();
        ASSERT_EQ(plat::UserLocale::current().decimalSeparator, QLatin1Char(','));
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src.png"));
        pagetest::WritePng(src, pagetest::PlainPicture(100, 50, kRed));
        const QString tif = dir.filePath(QStringLiteral("geo.tif"));
        QString output;
        ASSERT_TRUE(pagetest::RunProgram(QStringLiteral("gdal_translate"),
                                         {"-q", "-of", "GTiff", "-a_ullr", "1000", "2000", "1200", "1900", "-co",
                                          "TFW=YES", src, tif},
                                         &output))
            << output.toStdString();
        const QString tfw = dir.filePath(QStringLiteral("geo.tfw"));
        ASSERT_TRUE(testsupport::ReadBytes(tfw).startsWith("2.0000000000"));
        TQWWorldRaster o(1);
        o.PictureName = o.WorkingFile = tif;
        o.WorldName = o.WorkingWorld = tfw;
        o.Bounds = TRect{100, 100, 600, 600};
        o.Pen.style = plat::psClear;
        o.Scale = 100;
        test::ScopedRecordingResponder rec;
        plat::BitmapCanvas c(700, 700);
        TDraw draw(&c);
        draw.SetScale(100, 96, 96);
        o.Draw(draw);
        EXPECT_TRUE(rec.messages.empty()) << rec.messages[0].text.toStdString();
        EXPECT_TRUE(pagetest::Near(c.image().pixel(200, 150), kRed, 40));
        EXPECT_EQ(o.Cache.size(), QSize(192, 96));
        plat::UserLocale::reset();
        return;
    }
    if (!pagetest::HaveProgram(QStringLiteral("gdal_translate")))
        GTEST_SKIP() << "GDAL (gdal_translate, Debian package gdal-bin) is not installed";
    if (!pagetest::RunProgram(QStringLiteral("sh"), {"-c", "locale -a | grep -qi '^de_DE\\.utf-\\?8$'"}))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (tools/setup.sh generates it)";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("CORVANE_COMMA_LOCALE_RUN"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WorldRasterInACommaLocale.DrawsTheWorldFileGdalWrites")});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}
