// Pictures the page program reads at the size they are drawn: a world
// raster's size comes from its picture's header (never decoded for it) and
// its picture is read through the row readers; a picture placed from the
// command line is checked through them; a picture export leaves the
// screen's cache to the screen.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "support/FileBytes.h"
#include "support/PictureKinds.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

using namespace qw;

namespace {

const QRgb kRed = qRgb(255, 0, 0);

// A picture of noise, which compresses badly: its coded data runs far past
// its header.
QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator g(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(g.bounded(256), g.bounded(256), g.bounded(256)));
    return img;
}

void Put16(QByteArray& b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void Put32(QByteArray& b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// Pictures of 300 x 200 pixels of every raster kind whose header is whole
// and whose pixels are cut short: the whole reader refuses each.
struct Damaged {
    const char* name;
    QByteArray bytes;
};
std::vector<Damaged> DamagedPictures()
{
    const QImage noise = Noise(300, 200);
    std::vector<Damaged> out;
    const QByteArray png = plat::WritePng(noise, plat::PngOptions{});
    out.push_back({"cut.png", png.left(png.size() / 2)});
    const QByteArray jpeg = plat::WriteJpeg(noise, 90);
    out.push_back({"cut.jpg", jpeg.left(jpeg.size() / 3) + QByteArray("\xFF\xD9", 2)});
    const QByteArray bmp = plat::WriteBmp(noise, 6);
    out.push_back({"cut.bmp", bmp.left(1000)});
    // A grey TIFF in one strip of 60000 bytes, of which the file holds 100.
    QByteArray tif(8 + 2 + 9 * 12 + 4 + 100, '\0');
    tif.replace(0, 4, QByteArray("II*\0", 4));
    Put32(tif, 4, 8);
    Put16(tif, 8, 9);
    const int data = 8 + 2 + 9 * 12 + 4;
    const int entries[9][3] = {{256, 4, 300}, {257, 4, 200}, {258, 3, 8},  {259, 3, 1},     {262, 3, 1},
                               {273, 4, data}, {277, 3, 1},   {278, 4, 200}, {279, 4, 60000}};
    for (int i = 0; i < 9; ++i) {
        const int at = 10 + i * 12;
        Put16(tif, at, entries[i][0]);
        Put16(tif, at + 2, entries[i][1]);
        Put32(tif, at + 4, 1);
        if (entries[i][1] == 3)
            Put16(tif, at + 8, entries[i][2]);
        else
            Put32(tif, at + 8, quint32(entries[i][2]));
    }
    out.push_back({"cut.tif", tif});
    // A GIF whose one picture has three bytes of codes.
    QByteArray gif("GIF89a");
    gif += QByteArray(7, '\0');
    Put16(gif, 6, 300);
    Put16(gif, 8, 200);
    gif += QByteArray("\x2C\0\0\0\0", 5);
    gif += QByteArray(4, '\0');
    Put16(gif, 18, 300);
    Put16(gif, 20, 200);
    gif += QByteArray("\0\x08\x03\x01\x02\x03\0\x3B", 8);
    out.push_back({"cut.gif", gif});
    // A PCX of three 8-bit planes with ten bytes of coded lines.
    QByteArray pcx(128 + 10, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    Put16(pcx, 8, 299);
    Put16(pcx, 10, 199);
    pcx[65] = 3;
    Put16(pcx, 66, 300);
    out.push_back({"cut.pcx", pcx});
    // A true-colour Targa picture with twelve bytes of pixels.
    QByteArray tga(18 + 12, '\0');
    tga[2] = 2;
    Put16(tga, 12, 300);
    Put16(tga, 14, 200);
    tga[16] = 24;
    out.push_back({"cut.tga", tga});
    return out;
}

struct PicturesAtDrawnSize : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString world(const QString& name, const QStringList& lines) const
    {
        testsupport::WriteBytes(file(name), lines.join(QLatin1Char('\n')).toLatin1());
        return file(name);
    }
    static QImage DrawOnScreen(TQWGObject& o, int zoom = 100)
    {
        plat::BitmapCanvas c(700, 700);
        TDraw draw(&c);
        draw.SetScale(zoom, 96, 96);
        o.Draw(draw);
        ReportDrawProblems();
        return c.image().copy();
    }
    // A world raster of `own` (64 x 48) whose rows lie each half a pixel to
    // the right of the one above (88 x 48 pixels sheared), `scale` world
    // units an inch, at the page's top-left inch without margins.
    void Turned(TQWWorldRaster& o, const QImage& own, double scale) const
    {
        const QString pic = file(QStringLiteral("turned.png"));
        ASSERT_TRUE(own.save(pic, "PNG"));
        o.PictureName = o.WorkingFile = pic;
        o.WorldName = o.WorkingWorld = world(QStringLiteral("turned.pgw"), {"1", "0.5", "0", "-1", "0", "48"});
        o.Bounds = TRect{100, 100, 600, 600};
        o.HMargin = o.VMargin = 0;
        o.Pen.style = plat::psClear;
        o.Scale = scale;
    }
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

} // namespace

// The world rectangle takes the picture's size from its header, for every
// raster kind: pictures whose pixels are cut short (which the whole reader
// refuses) give their full extent, since nothing but the header is read.
TEST_F(PicturesAtDrawnSize, TheWorldExtentComesFromThePicturesHeader)
{
    const QString wf = world(QStringLiteral("w.tfw"), {"2", "0", "0", "-1.5", "1000", "5000"});
    for (const Damaged& d : DamagedPictures()) {
        SCOPED_TRACE(d.name);
        const QString pic = file(QString::fromLatin1(d.name));
        testsupport::WriteBytes(pic, d.bytes);
        EXPECT_THROW(ReadPictureFile(pic), ERasterError) << "the whole reader takes the damaged picture";
        EXPECT_EQ(plat::PictureHeaderSize(d.bytes), QSize(300, 200));
        EXPECT_EQ(PictureFileSize(pic), QSize(300, 200));
        double l = 0, t = 0, r = 0, b = 0;
        try {
            EXPECT_TRUE(ReadWorldExtent(pic, wf, l, t, r, b));
        } catch (const ERasterError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_DOUBLE_EQ(l, 1000);
        EXPECT_DOUBLE_EQ(r, 1000 + 300 * 2);
        EXPECT_DOUBLE_EQ(t, 5000);
        EXPECT_DOUBLE_EQ(b, 5000 - 200 * 1.5);
    }
    // No size in a header: refused with the reason and the file.
    const QString junk = file(QStringLiteral("junk.png"));
    testsupport::WriteBytes(junk, QByteArray("\x89PNG\r\n\x1A\n short"));
    EXPECT_FALSE(plat::PictureHeaderSize(testsupport::ReadBytes(junk)).isValid());
    double l = 0, t = 0, r = 0, b = 0;
    try {
        ReadWorldExtent(junk, wf, l, t, r, b);
        ADD_FAILURE() << "accepted";
    } catch (const ERasterError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" - Opening Image File [") + junk + QStringLiteral("]")))
            << e.message().toStdString();
    }
}

// A world raster drawn smaller than its picture reads the picture through
// the row reader straight into the drawn size: the picture is drawn as the
// world file and the scale place it, with and without rotation terms, and
// a picture cut short is named with the row reader's reason (the file ends
// before the picture does), once.
TEST_F(PicturesAtDrawnSize, AWorldRasterReadsItsPictureAtTheDrawnSize)
{
    const QString pic = file(QStringLiteral("big.png"));
    pagetest::WritePng(pic, pagetest::PlainPicture(800, 400, kRed));
    TQWWorldRaster o(1);
    o.PictureName = o.WorkingFile = pic;
    o.WorldName = o.WorkingWorld = world(QStringLiteral("big.pgw"), {"1", "0", "0", "-1", "0", "400"});
    o.Bounds = TRect{100, 100, 600, 600};
    o.Pen.style = plat::psClear;
    o.Scale = 400; // 800 x 400 world units: 2 x 1 inches, 192 x 96 pixels
    test::ScopedRecordingResponder rec;
    EXPECT_EQ(RedBox(DrawOnScreen(o)), QRect(QPoint(108, 108), QSize(192, 96)));
    EXPECT_EQ(o.Cache.size(), QSize(192, 96));
    // Rotation terms widen the sheared picture as they widen the picture
    // read whole: 400 rows moved by 0.5 pixel each make 200 more columns.
    o.WorkingWorld = o.WorldName = world(QStringLiteral("turned.pgw"), {"1", "0.5", "0", "-1", "0", "400"});
    o.Changed = true;
    DrawOnScreen(o);
    EXPECT_EQ(o.Cache.size(), QSize(240, 96));
    EXPECT_TRUE(rec.messages.empty());

    // Cut short: the picture's header is whole, its rows are not.
    const QByteArray png = plat::WritePng(Noise(800, 400), plat::PngOptions{});
    testsupport::WriteBytes(pic, png.left(png.size() / 2));
    o.WorkingWorld = o.WorldName = world(QStringLiteral("big.pgw"), {"1", "0", "0", "-1", "0", "400"});
    o.Changed = true;
    DrawOnScreen(o);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("the file ends before the picture does")))
        << rec.messages[0].text.toStdString();
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("loading [") + pic)) << rec.messages[0].text.toStdString();
    o.Changed = true;
    DrawOnScreen(o, 50);
    EXPECT_EQ(rec.messages.size(), 1u);
}

// A world raster with rotation terms zoomed far in (109 pixels of the
// window a pixel of the sheared picture) shears only the part shown: the
// window shows the sheared picture's pixels there, the part kept is no
// larger than the sheared picture, and nothing is refused.
TEST_F(PicturesAtDrawnSize, AZoomedWorldRasterShearsOnlyThePartShown)
{
    const QImage own = picturekinds::Blocks(16);
    TQWWorldRaster o(1);
    Turned(o, own, 88); // 1 inch wide
    int ox = 0, oy = 0;
    const QImage sheared = TWorldBitmap::Shear(own, 0.5, 0, plat::clWhite, ox, oy);
    ASSERT_EQ(sheared.size(), QSize(88, 48));

    test::ScopedRecordingResponder rec;
    const double step = 9600.0 / 88; // window pixels a pixel of the sheared picture
    const QRect pixels(40, 20, 8, 6);
    const QRect shown(9600 + int(std::lround(pixels.x() * step)), 9600 + int(std::lround(pixels.y() * step)),
                      int(pixels.width() * step), int(pixels.height() * step));
    const QImage window = pagetest::DrawShown(o, 10000, shown);
    EXPECT_TRUE(picturekinds::ZoomedAs(window, sheared.copy(pixels), step));
    EXPECT_LE(o.Cache.width(), sheared.width());
    EXPECT_LE(o.Cache.height(), sheared.height());
    for (const auto& m : rec.messages)
        ADD_FAILURE() << m.text.toStdString();
}

// A world raster with rotation terms printed larger than it is is sheared
// a band at a time, only where it falls on the sheet, each band read at
// most at the picture's own pixels: the sheet shows the sheared picture,
// and no more of it than the sheet holds is made.
TEST_F(PicturesAtDrawnSize, APrintedWorldRasterShearsOnlyWhatFallsOnTheSheetABandAtATime)
{
    const QImage own = picturekinds::Blocks(16);
    TQWWorldRaster o(1);
    Turned(o, own, 22); // 4 inches wide: 600 x 327 pixels at 150 dpi
    int ox = 0, oy = 0;
    const QImage sheared = TWorldBitmap::Shear(own, 0.5, 0, plat::clWhite, ox, oy);
    ASSERT_EQ(sheared.size(), QSize(88, 48));

    test::ScopedRecordingResponder rec;
    // A sheet 3 inches wide: the picture's left half falls on it.
    pagetest::NotingSheet sheet(450, 900, 150);
    TPrinterDraw print(&sheet, nullptr);
    print.SetScale(100, 150, 150);
    print.PictureBandPixels = 88 * 10;
    o.Draw(print);
    ReportDrawProblems();
    ASSERT_FALSE(sheet.handed.empty());
    for (const QSize& band : sheet.handed) {
        EXPECT_LE(band.width(), 88 / 2 + 4) << "more than the sheet holds was sheared";
        EXPECT_LT(band.height(), 48) << "the picture was sheared whole";
    }
    EXPECT_TRUE(picturekinds::DrawnAs(sheet.image().copy(150, 150, 300, 327), sheared.copy(0, 0, 44, 48)));
    for (const auto& m : rec.messages)
        ADD_FAILURE() << m.text.toStdString();
}

// A world raster with rotation terms printed a band at a time, asked to
// stop (a termination signal) while a band's rows are read from its file,
// stops between two of those rows, not after the band. The stopped picture
// is not taken for unreadable: the next print draws it.
TEST_F(PicturesAtDrawnSize, APrintedWorldRasterStopsBetweenTwoRowsOfABand)
{
    const QImage own = picturekinds::Blocks(128); // 512 x 384
    TQWWorldRaster o(1);
    Turned(o, own, 176); // sheared 704 pixels wide: 4 inches, 600 x 327 pixels at 150 dpi
    test::ScopedRecordingResponder rec;
    const qint64 bandPixels = 600 * 150; // two bands, each of some 200 rows of the file
    {
        pagetest::EndingRead ending(1); // after a band's first 64 rows
        pagetest::NotingSheet sheet(1000, 1000, 150);
        TPrinterDraw print(&sheet, nullptr);
        print.SetScale(100, 150, 150);
        print.PictureBandPixels = bandPixels;
        EXPECT_THROW(o.Draw(print), EDrawStopped);
        EXPECT_EQ(ending.seen, 1) << "the end was not asked for while the picture was read";
        EXPECT_EQ(ending.after, 0) << "the band was read on after the stop was asked";
        EXPECT_TRUE(sheet.handed.empty());
    }
    pagetest::NotingSheet sheet(1000, 1000, 150);
    TPrinterDraw print(&sheet, nullptr);
    print.SetScale(100, 150, 150);
    print.PictureBandPixels = bandPixels;
    o.Draw(print);
    ReportDrawProblems();
    EXPECT_GE(sheet.handed.size(), 2u);
    for (const auto& m : rec.messages)
        ADD_FAILURE() << m.text.toStdString();
}

// A picture export renders apart: the screen's cache keeps the picture at
// the screen's size, so a screen drawing after the export that cannot read
// the picture again (it is gone) shows it at the screen's size, never at
// the export's; a change not yet drawn on screen stays to be drawn after
// an export or a printout.
TEST_F(PicturesAtDrawnSize, AnExportLeavesTheScreensCacheAlone)
{
    const QString pic = file(QStringLiteral("p.png"));
    pagetest::WritePng(pic, pagetest::PlainPicture(200, 100, kRed));
    TQWRaster r(1);
    r.PictureName = r.WorkingFile = pic;
    r.Bounds = TRect{100, 100, 500, 500};
    r.UpdateGeometry();
    r.Pen.style = plat::psClear;
    const QRect screen = RedBox(DrawOnScreen(r));
    ASSERT_EQ(screen.size(), QSize(360, 180));
    plat::BitmapCanvas c(1600, 1600, 300);
    TExportDraw ex(&c);
    ex.SetScale(100, 300, 300);
    r.Draw(ex);
    EXPECT_EQ(RedBox(c.image()).size(), QSize(1200 - 72, (1200 - 72) / 2));
    EXPECT_EQ(r.Cache.size(), screen.size());
    test::ScopedRecordingResponder rec;
    ASSERT_TRUE(QFile::remove(pic));
    r.Changed = true;
    EXPECT_EQ(RedBox(DrawOnScreen(r)), screen);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(pic));

    pagetest::WritePng(pic, pagetest::PlainPicture(100, 100, kRed));
    r.Changed = true;
    r.Draw(ex);
    plat::BitmapCanvas pc(1000, 1000, 150);
    TPrinterDraw pd(&pc, nullptr);
    pd.SetScale(100, 150, 150);
    r.Draw(pd);
    EXPECT_TRUE(r.Changed) << "the change is still to be drawn on screen";
    EXPECT_EQ(RedBox(DrawOnScreen(r)).size(), QSize(360, 360));
}

// A metafile is drawn at the size it is drawn, never made at its frame's
// size first: on the screen (its cache is the drawn size), zoomed far in
// (only the part shown is made), exported and printed (played onto the
// device), whatever size its frame gives it.
TEST_F(PicturesAtDrawnSize, AMetafileIsDrawnAtItsDrawnSizeNotAtItsFrames)
{
    for (const bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const QString pic = file(enhanced ? QStringLiteral("large.emf") : QStringLiteral("large.wmf"));
        testsupport::WriteBytes(pic, picturekinds::LargeFrameMetafile(enhanced));
        test::ScopedRecordingResponder rec;
        EXPECT_EQ(PictureFileSize(pic), QSize(30000, 30000));
        TQWRaster r(1);
        r.PictureName = r.WorkingFile = pic;
        r.Bounds = TRect{100, 100, 500, 500};
        r.UpdateGeometry();
        r.Pen.style = plat::psClear;
        EXPECT_EQ(RedBox(DrawOnScreen(r)), QRect(QPoint(108, 108), QSize(360, 360)));
        EXPECT_EQ(r.Cache.size(), QSize(360, 360));

        // Zoomed to 40000 %: the picture is 144000 pixels a side; what is
        // shown (and half a window around it) is made, red.
        {
            plat::BitmapCanvas c(700, 700);
            TDraw draw(&c);
            draw.SetScale(40000, 96, 96);
            const TPoint at = r.PicturePoint(draw);
            draw.ShownArea = TRect{at.x + 50000, at.y + 50000, at.x + 50700, at.y + 50700};
            r.Changed = true;
            r.Draw(draw);
            EXPECT_TRUE(r.CacheIsPart);
            EXPECT_FALSE(r.Cache.isNull());
            EXPECT_LE(qint64(r.Cache.width()) * r.Cache.height(), qint64(1400) * 1400);
            EXPECT_EQ(RedBox(r.Cache), r.Cache.rect());
        }

        // Exported at 300 dpi and printed at 150 dpi: the drawing on the page.
        plat::BitmapCanvas ec(1600, 1600, 300);
        TExportDraw ex(&ec);
        ex.SetScale(100, 300, 300);
        r.Draw(ex);
        EXPECT_EQ(RedBox(ec.image()), QRect(QPoint(300 + 36, 300 + 36), QSize(1200 - 72, 1200 - 72)));
        plat::BitmapCanvas pc(1000, 1000, 150);
        TPrinterDraw pd(&pc, nullptr);
        pd.SetScale(100, 150, 150);
        r.Draw(pd);
        EXPECT_EQ(RedBox(pc.image()).size(), QSize(600 - 36, 600 - 36));
        ReportDrawProblems();
        for (const auto& m : rec.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
}
