// A picture placed on a page reaches every output with its own pixels,
// whatever its kind: drawn on the screen, exported, printed to PDF. A PDF
// holds the picture at no more than its own pixels, however large it is
// placed; a picture that cannot be drawn fails the print and the export by
// name, and one that is a device or a pipe is named as such.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"
#include "platform/QPainterCanvas.h"
#include "support/BitmapRecordMetafile.h"
#include "support/ImageMagickDecode.h"
#include "support/PictureKinds.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/stat.h>

using namespace qw;

namespace {

bool HavePopplerTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << program.toStdString() << " did not finish within a minute";
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The sizes of the images a PDF holds (its soft masks left out).
std::vector<QSize> PdfImages(const QString& pdf)
{
    std::vector<QSize> sizes;
    const QString list = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s"),
                                 QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(list); it.hasNext();) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return sizes;
}

// The first page of a PDF at `dpi`.
QImage PdfPage(const QString& pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-shown");
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

struct PicturePaths : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
    }
    // A picture filling the page rectangle `r` (hundredths of an inch).
    TQWRaster* Place(const QString& file, TRect r)
    {
        auto* raster = new TQWRaster(1);
        raster->PictureName = raster->WorkingFile = file;
        raster->Bounds = r;
        raster->EqualScale = false;
        raster->HMargin = raster->VMargin = 0;
        raster->Pen.style = plat::psClear;
        raster->UpdateGeometry();
        page.Objects.Add(raster);
        return raster;
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    TQWPage page;
};

// The rectangle r (hundredths of an inch) at dpi.
QRect AtDpi(TRect r, int dpi)
{
    const auto at = [dpi](int v) { return int(std::lround(v * dpi / 100.0)); };
    return QRect(QPoint(at(r.left), at(r.top)), QPoint(at(r.right) - 1, at(r.bottom) - 1));
}

// How near a kind's pixels drawn at its own size must be to ImageMagick's
// decoding of its file: a lossless kind exactly; a 16-bit kind within the
// rounding of its samples to 8 bits (ImageMagick rounds, a reader may take
// the high byte); a JPEG within the rounding two decoders of the same data
// may differ by in the colour conversion and the upsampling of the chroma
// (libjpeg-turbo on both sides, as here, gives the same pixels). The kinds ImageMagick cannot read are named with
// the reason, and compared with the picture as our reader takes it.
struct Reference {
    const char* kind;
    int tolerance;
    const char* unread; // why ImageMagick cannot read it, or null
};
const Reference kReferences[] = {
    {"PNG 16-bit", 1, nullptr},
    {"JPEG baseline", 2, nullptr},
    {"JPEG four-colour without JFIF", 2, nullptr},
    {"JPEG progressive", 2, nullptr},
    {"svgdrawing.wmf", 0, "ImageMagick as Debian builds it has no WMF reader"},
    {"svgdrawing.emf", 0, "ImageMagick reads EMF only on Windows"},
};

const Reference& ReferenceFor(const QString& kind)
{
    static const Reference lossless{"", 0, nullptr};
    for (const Reference& r : kReferences)
        if (kind == QLatin1String(r.kind))
            return r;
    return lossless;
}

// The picture of `kind` as ImageMagick decodes it; a null image when the
// kind is one it cannot read (the test then compares with our own reading)
// or when convert is not installed outside CI (the test is then skipped).
QImage ImageMagickReference(const picturekinds::PictureKind& kind, bool* skip)
{
    *skip = false;
    if (ReferenceFor(kind.name).unread)
        return {};
    if (!imagemagick::Available()) {
        *skip = true;
        return {};
    }
    QString why;
    const QImage reference = imagemagick::Decode(kind.file, &why);
    EXPECT_FALSE(reference.isNull()) << "ImageMagick could not read " << kind.name.toStdString() << ": "
                                     << why.toStdString();
    return reference;
}

} // namespace

// A region of a picture as ImageMagick reads it in bounded memory (the
// reference a picture too large to decode whole is compared with, a part
// at a time) is that region of the whole picture as it decodes it, for
// every kind ImageMagick reads, turned as the header says: a corner, the
// middle and the last row and column.
TEST_F(PicturePaths, ARegionOfAPictureIsThatRegionOfTheWholePicture)
{
    if (!imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    int compared = 0;
    for (const picturekinds::PictureKind& kind : picturekinds::EveryKind(picturekinds::Blocks(), dir.path())) {
        if (ReferenceFor(kind.name).unread) {
            std::printf("not reached: %s (%s)\n", qPrintable(kind.name), ReferenceFor(kind.name).unread);
            continue;
        }
        SCOPED_TRACE(kind.name.toStdString());
        QString why;
        const QImage whole = imagemagick::Decode(kind.file, &why);
        ASSERT_FALSE(whole.isNull()) << why.toStdString();
        const int w = whole.width(), h = whole.height();
        for (const QRect& region : {QRect(0, 0, 5, 4), QRect(w / 3, h / 3, w / 3, h / 4), QRect(w - 7, h - 3, 7, 3)}) {
            const QImage part = imagemagick::DecodeRegion(kind.file, region, &why);
            ASSERT_FALSE(part.isNull()) << why.toStdString();
            EXPECT_TRUE(imagemagick::Within(part, whole.copy(region), 0))
                << region.x() << "," << region.y() << " " << region.width() << " x " << region.height();
            ++compared;
        }
    }
    EXPECT_GT(compared, 30);
}

// Every kind the readers take, placed on a page: drawn at its own size the
// page shows ImageMagick's decoding of the file, pixel for pixel; the
// screen (at the page's size, reduced, and zoomed far in), an export and a
// PDF show those pixels where the picture is placed.
TEST_F(PicturePaths, EveryKindIsDrawnOnTheScreenExportedAndPrinted)
{
    const bool pdfTools = HavePopplerTools();
    const TRect where{50, 50, 250, 200}; // 2 x 1.5 inches
    for (const picturekinds::PictureKind& kind : picturekinds::EveryKind(picturekinds::Blocks(), dir.path())) {
        SCOPED_TRACE(kind.name.toStdString());
        bool skip = false;
        const QImage reference = ImageMagickReference(kind, &skip);
        if (skip)
            GTEST_SKIP() << "ImageMagick's convert is not installed: the pictures have no reference";
        const Reference& rule = ReferenceFor(kind.name);
        const QImage own = reference.isNull() ? ReadPictureFile(kind.file) : reference;
        ASSERT_FALSE(own.isNull());
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        TQWRaster* raster = Place(kind.file, where);
        test::ScopedRecordingResponder messages;

        // Exported at its own size (64 x 48 pixels at 32 dpi) the picture is
        // drawn as its file holds it.
        if (!reference.isNull()) {
            ASSERT_EQ(reference.size(), picturekinds::Blocks().size());
            plat::BitmapCanvas one(100, 100, 32);
            TExportDraw at32(&one);
            at32.SetScale(100, 32, 32);
            raster->Draw(at32);
            ReportDrawProblems();
            EXPECT_TRUE(imagemagick::Within(one.image().copy(AtDpi(where, 32)), reference, rule.tolerance))
                << "at its own size";
        }

        plat::BitmapCanvas screen(800, 800);
        TDraw draw(&screen);
        draw.SetScale(100, 96, 96);
        raster->Draw(draw);
        ReportDrawProblems();
        EXPECT_TRUE(picturekinds::DrawnAs(screen.image().copy(AtDpi(where, 96)), own)) << "on the screen";

        // Drawn smaller than it is (48 x 36 pixels): read from its file
        // through the row reader.
        {
            plat::BitmapCanvas reduced(200, 200);
            TDraw small(&reduced);
            small.SetScale(25, 96, 96);
            raster->Draw(small);
            ReportDrawProblems();
            EXPECT_TRUE(picturekinds::DrawnAs(reduced.image().copy(AtDpi(where, 24)), own)) << "drawn smaller";
        }

        // Zoomed far in, 120 pixels of the window a pixel of the picture:
        // the window shows the picture's own pixels under it, and the part
        // kept is those pixels alone. (A metafile is a drawing, of no
        // pixels of its own.)
        if (own.size() == picturekinds::Blocks().size()) {
            // The picture's pixels 20..27 x 14..19.
            const QImage window = pagetest::DrawShown(*raster, 4000, QRect(4320, 3600, 960, 720));
            EXPECT_TRUE(picturekinds::ZoomedAs(window, own.copy(20, 14, 8, 6), 120, rule.tolerance))
                << "zoomed in";
            EXPECT_LE(raster->Cache.width(), own.width()) << "zoomed in";
            EXPECT_LE(raster->Cache.height(), own.height()) << "zoomed in";
        }

        TExportOptions options;
        options.Resolution = 150;
        QString error;
        const QString png = file(QStringLiteral("page.png"));
        ASSERT_TRUE(ExportPage(page, png, TExportKind::Png, options, &error)) << error.toStdString();
        EXPECT_TRUE(picturekinds::DrawnAs(QImage(png).copy(AtDpi(where, 150)), own)) << "exported";

        if (pdfTools) {
            const QString pdf = file(QStringLiteral("page.pdf"));
            ASSERT_TRUE(PrintPageToPdf(page, pdf, &error)) << error.toStdString();
            // The PDF holds the picture as a JPEG of its own: a photo loses a little more.
            EXPECT_TRUE(picturekinds::DrawnAs(PdfPage(pdf, 150).copy(AtDpi(where, 150)), own, 40))
                << "printed to PDF";
        }
        for (const auto& m : messages.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
    if (!pdfTools)
        GTEST_SKIP() << "pdfimages or pdftoppm is not installed: the PDF was not looked at";
}

// A metafile's bitmap records (StretchDIB, run-length bottom row first and
// plain top row first) drawn at their own size show the pixels ImageMagick
// decodes from the same bitmap written as a BMP file, exactly.
TEST_F(PicturePaths, AMetafilesBitmapRecordsAreDrawnAsImageMagickDecodesTheirBitmaps)
{
    if (!imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the bitmaps have no reference";
    const int side = 64, square = 8;
    for (const bitmaprecords::Rows rows : {bitmaprecords::Rows::RunLengthBottomUp, bitmaprecords::Rows::PlainTopDown}) {
        const bool runLength = rows == bitmaprecords::Rows::RunLengthBottomUp;
        SCOPED_TRACE(runLength ? "run-length, bottom row first" : "plain, top row first");
        // The record's bitmap as a file of its own: a BMP's file header before
        // the same header, colours and bits.
        const QByteArray dib = bitmaprecords::BitmapRecordDib(side, square, rows);
        QByteArray bmp("BM");
        picturekinds::Le32(bmp, 14 + dib.size());
        picturekinds::Le32(bmp, 0);
        picturekinds::Le32(bmp, 14 + 40 + 256 * 4);
        bmp += dib;
        const QString bmpFile = file(QStringLiteral("record.bmp"));
        const QString wmfFile = file(runLength ? QStringLiteral("rle.wmf") : QStringLiteral("plain.wmf"));
        for (const auto& [name, bytes] :
             {std::pair{bmpFile, bmp}, std::pair{wmfFile, bitmaprecords::BitmapRecordMetafile(side, 1, square, rows, 100)}}) {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        QString why;
        const QImage reference = imagemagick::Decode(bmpFile, &why);
        ASSERT_FALSE(reference.isNull()) << why.toStdString();
        ASSERT_EQ(reference.size(), QSize(side, side));

        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        const TRect where{50, 50, 50 + side, 50 + side}; // its frame: 64 units at 100 a inch
        TQWRaster* raster = Place(wmfFile, where);
        test::ScopedRecordingResponder messages;
        plat::BitmapCanvas sheet(200, 200, 100);
        TExportDraw at100(&sheet);
        at100.SetScale(100, 100, 100);
        raster->Draw(at100);
        ReportDrawProblems();
        EXPECT_TRUE(imagemagick::Within(sheet.image().copy(AtDpi(where, 100)), reference, 0));
        for (const auto& m : messages.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
}

// A printer takes a picture placed larger than it is a band of rows at a
// time, each at the picture's own pixels, never the whole picture at once:
// for every kind (bottom row first, right to left, interlaced, in strips or
// tiles) the bands together are the picture's rows, each once, and the
// sheet shows the picture with no row left white at their seams.
TEST_F(PicturePaths, APrinterTakesALargePictureABandOfRowsAtATime)
{
    const TRect where{50, 50, 250, 200}; // 600 x 450 pixels at 300 dpi
    const int bandRows = 10;
    for (const picturekinds::PictureKind& kind : picturekinds::EveryKind(picturekinds::Blocks(), dir.path())) {
        if (IsMetafileFile(kind.file))
            continue; // a drawing, played onto the printer
        SCOPED_TRACE(kind.name.toStdString());
        const QImage own = ReadPictureFile(kind.file);
        ASSERT_FALSE(own.isNull());
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        Place(kind.file, where);
        test::ScopedRecordingResponder messages;
        pagetest::NotingSheet sheet(1000, 1000, 300);
        TPrinterDraw print(&sheet, nullptr);
        print.SetScale(100, 300, 300);
        print.DrawHandles = false;
        print.PictureBandPixels = qint64(own.width()) * bandRows;
        page.DrawObjects(print);
        ReportDrawProblems();
        ASSERT_FALSE(sheet.handed.empty());
        int rows = 0;
        for (const QSize& band : sheet.handed) {
            EXPECT_EQ(band.width(), own.width());
            EXPECT_LE(band.height(), bandRows);
            rows += band.height();
        }
        EXPECT_EQ(rows, own.height());
        const QImage shown = sheet.image().copy(AtDpi(where, 300));
        EXPECT_TRUE(picturekinds::DrawnAs(shown, own));
        // The picture holds no white: a white row is a seam between bands.
        for (int y = 0; y < shown.height(); ++y) {
            int white = 0;
            for (int x = 0; x < shown.width(); ++x)
                white += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
            EXPECT_LT(white, shown.width() / 4) << "row " << y << " of the picture on the sheet";
        }
        for (const auto& m : messages.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
}

// A print asked to stop (a termination signal, a confirmed Cancel) while
// the printer takes a band of a large picture stops within that band: the
// band is handed over a few rows at a time, and the stop is asked between
// them. A picture that fits in one band is handed over in strips all the
// same, and stops as soon. The stopped picture is not taken for
// unreadable: the next print draws it whole.
TEST_F(PicturePaths, APrintStopsWithinABandOfALargePicture)
{
    const QString picture = file(QStringLiteral("blocks.png"));
    const QImage own = picturekinds::Blocks(50); // 200 x 150
    ASSERT_TRUE(own.save(picture, "PNG"));
    const TRect where{50, 50, 250, 200}; // 600 x 450 pixels at 300 dpi
    Place(picture, where);
    const struct {
        const char* what;
        int bandRows;
    } cases[] = {{"larger than a band", 40}, {"within one band", 2 * own.height()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedRecordingResponder messages;
        {
            pagetest::EndingSheet sheet(1000, 1000, 300);
            TPrinterDraw print(&sheet, nullptr);
            print.SetScale(100, 300, 300);
            print.DrawHandles = false;
            print.PictureBandPixels = qint64(own.width()) * c.bandRows;
            EXPECT_THROW(page.DrawObjects(print), EDrawStopped);
            ASSERT_EQ(sheet.handed.size(), 1u) << "the print went on after the stop was asked";
            EXPECT_LT(sheet.handed.front().height(), std::min(c.bandRows, own.height()))
                << "the band was handed over whole before the stop";
        }
        EXPECT_FALSE(plat::EndRequested());
        pagetest::NotingSheet sheet(1000, 1000, 300);
        TPrinterDraw print(&sheet, nullptr);
        print.SetScale(100, 300, 300);
        print.DrawHandles = false;
        print.PictureBandPixels = qint64(own.width()) * c.bandRows;
        page.DrawObjects(print);
        ReportDrawProblems();
        int rows = 0;
        for (const QSize& strip : sheet.handed)
            rows += strip.height();
        EXPECT_EQ(rows, own.height());
        EXPECT_TRUE(picturekinds::DrawnAs(sheet.image().copy(AtDpi(where, 300)), own));
        for (const auto& m : messages.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
}

// An export asked to stop (a termination signal, a confirmed Cancel) while
// it reads a large picture stops between two rows of the picture's file,
// never reading on to its last: the picture exports and the metafile
// export alike write nothing and say why. The stopped picture is not taken
// for unreadable: the next export draws it.
TEST_F(PicturePaths, AnExportStopsBetweenTwoRowsOfALargePicture)
{
    const QString picture = file(QStringLiteral("large blocks.png"));
    const QImage own = picturekinds::Blocks(512); // 2048 x 1536
    ASSERT_TRUE(own.save(picture, "PNG"));
    const TRect where{50, 50, 250, 200};
    Place(picture, where);
    const struct {
        TExportKind kind;
        const char* name;
    } cases[] = {{TExportKind::Png, "page.png"}, {TExportKind::Bmp, "page.bmp"}, {TExportKind::Jpeg, "page.jpg"},
                 {TExportKind::Emf, "page.emf"}, {TExportKind::Wmf, "page.wmf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString exported = file(QLatin1String(c.name));
        test::ScopedRecordingResponder messages;
        {
            pagetest::EndingRead ending(1); // after the picture's first 64 rows
            QString error;
            EXPECT_FALSE(ExportPage(page, exported, c.kind, TExportOptions{}, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("was not written"))) << error.toStdString();
            EXPECT_EQ(ending.seen, 1) << "the end was not asked for while the picture was read";
            EXPECT_EQ(ending.after, 0) << "the picture was read on after the stop was asked";
        }
        EXPECT_FALSE(QFile::exists(exported));
        QString error;
        EXPECT_TRUE(ExportPage(page, exported, c.kind, TExportOptions{}, &error)) << error.toStdString();
        EXPECT_TRUE(QFile::exists(exported));
        for (const auto& m : messages.messages)
            ADD_FAILURE() << m.text.toStdString();
    }
    const QImage written(file(QStringLiteral("page.png")));
    ASSERT_FALSE(written.isNull());
    EXPECT_TRUE(picturekinds::DrawnAs(written.copy(AtDpi(where, 96)), own));
}

// A PDF holds a picture at no more than its own pixels: placed at 5 inches
// (6000 pixels of the PDF's 1200 per inch) and at 17.8 inches on a 24-inch
// sheet (21360 pixels, more than a picture may hold), the picture is in the
// PDF as it is, never re-rendered at the printer's resolution nor left out.
TEST_F(PicturePaths, APdfHoldsThePictureAtItsOwnPixels)
{
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdfimages or pdftoppm is not installed";
    const QString picture = file(QStringLiteral("core.png"));
    ASSERT_TRUE(picturekinds::Blocks(50).save(picture, "PNG")); // 200 x 150
    const TRect fiveInches{50, 50, 550, 425};
    Place(picture, fiveInches);
    const QString pdf = file(QStringLiteral("five.pdf"));
    QString error;
    ASSERT_TRUE(PrintPageToPdf(page, pdf, &error)) << error.toStdString();
    EXPECT_EQ(PdfImages(pdf), std::vector<QSize>{QSize(200, 150)});
    EXPECT_TRUE(picturekinds::DrawnAs(PdfPage(pdf, 50).copy(AtDpi(fiveInches, 50)),
                                      QImage(picture)));

    DrawDefaults().Page = TPageSettings{100, 100, 2400, 2400, 0, 0, 2400, 2400};
    page.Clear();
    page.ApplyPageSize();
    page.Layers.Add(QStringLiteral("Pictures"), 1, true);
    Place(picture, TRect{10, 10, 1790, 1790}); // 17.8 inches
    const QString wide = file(QStringLiteral("wide.pdf"));
    test::ScopedRecordingResponder messages;
    ASSERT_TRUE(PrintPageToPdf(page, wide, &error)) << error.toStdString();
    EXPECT_EQ(PdfImages(wide), std::vector<QSize>{QSize(200, 150)});
    EXPECT_TRUE(messages.messages.empty());
}

// A metafile of three bitmap records, each a 1024 x 1024 run-length
// picture over its whole frame (the same scan written three times), printed
// to PDF: the PDF holds one picture, the last record's, the others being
// painted over whole, and that at no more than the printer's pixels for the
// size it is printed (1200 a inch) nor its own: 600 a side printed half an
// inch wide, 1024 printed at 2 inches. The page shows the picture.
TEST_F(PicturePaths, APdfHoldsAMetafilesBitmapRecordsOnlyAsShownAndAtThePrintedSize)
{
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdfimages or pdftoppm is not installed";
    const int side = 1024, square = 128;
    const QString wmf = file(QStringLiteral("scan.wmf"));
    {
        const QByteArray bytes =
            bitmaprecords::BitmapRecordMetafile(side, 3, square, bitmaprecords::Rows::RunLengthBottomUp, 100);
        QFile f(wmf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    QImage picture(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, bitmaprecords::BitmapRecordColour(x, y, square));
    struct Case {
        const char* name;
        TRect where;
        QSize held;
    };
    const Case cases[] = {
        {"half an inch", TRect{50, 50, 100, 100}, QSize(600, 600)},
        {"2 inches", TRect{50, 50, 250, 250}, QSize(side, side)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        Place(wmf, c.where);
        test::ScopedRecordingResponder messages;
        const QString pdf = file(QStringLiteral("scan.pdf"));
        QString error;
        ASSERT_TRUE(PrintPageToPdf(page, pdf, &error)) << error.toStdString();
        EXPECT_EQ(PdfImages(pdf), std::vector<QSize>{c.held});
        EXPECT_TRUE(picturekinds::DrawnAs(PdfPage(pdf, 300).copy(AtDpi(c.where, 300)), picture));
        EXPECT_TRUE(messages.messages.empty());
    }
}

// A picture that cannot be drawn fails the print to PDF (in the program and
// in the tool, whose status is not 0) and the export, naming it; nothing is
// written. A picture that is a pipe is named as not a regular file.
TEST_F(PicturePaths, APictureThatCannotBeDrawnFailsThePrintAndTheExportByName)
{
    const QImage noise = picturekinds::Blocks(40);
    const QByteArray png = plat::WritePng(noise, plat::PngOptions{});
    const QString cut = file(QStringLiteral("cut core.png"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png.left(png.size() / 2));
    }
    const QString fifo = file(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString picture;
        const char* why;
    } cases[] = {{cut, "cut core.png"}, {fifo, "not a regular file"}, {file(QStringLiteral("gone core.png")), "gone core.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        Place(c.picture, TRect{50, 50, 250, 200});
        test::ScopedRecordingResponder messages;
        const QString pdf = file(QStringLiteral("page.pdf"));
        QString error;
        EXPECT_FALSE(PrintPageToPdf(page, pdf, &error));
        EXPECT_TRUE(error.contains(c.picture)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        TExportOptions options;
        const QString exported = file(QStringLiteral("page.png"));
        error.clear();
        EXPECT_FALSE(ExportPage(page, exported, TExportKind::Png, options, &error));
        EXPECT_TRUE(error.contains(c.picture)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(exported));

        const QString doc = file(QStringLiteral("page.qw6"));
        ASSERT_TRUE(page.SaveToFile(doc));
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_NE(RunPageDocTool({doc, QStringLiteral("--print-pdf"), pdf}, o, e), 0);
        e.flush();
        EXPECT_TRUE(err.contains(c.picture)) << err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        // The page tool's picture of the page fails by the same name.
        err.clear();
        const QString pagePicture = file(QStringLiteral("page tool.png"));
        EXPECT_NE(RunPageDocTool({doc, QStringLiteral("--png"), pagePicture}, o, e), 0);
        e.flush();
        EXPECT_TRUE(err.contains(c.picture)) << err.toStdString();
        EXPECT_FALSE(QFile::exists(pagePicture));
    }
}

// Margins that leave no room for the picture in its frame: the printout,
// the export and the page tool's picture fail naming the picture, where
// they drew an empty frame without a word.
TEST_F(PicturePaths, MarginsThatLeaveNoRoomForThePictureAreNamed)
{
    const QString picture = file(QStringLiteral("narrow core.png"));
    ASSERT_TRUE(picturekinds::Blocks(40).save(picture, "PNG"));
    TQWRaster* raster = Place(picture, TRect{50, 50, 250, 200}); // 2 x 1.5 inches
    raster->HMargin = 1.0;
    test::ScopedRecordingResponder messages;
    QString error;
    const QString pdf = file(QStringLiteral("narrow.pdf"));
    EXPECT_FALSE(PrintPageToPdf(page, pdf, &error));
    EXPECT_TRUE(error.contains(picture)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("margins"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    error.clear();
    const QString exported = file(QStringLiteral("narrow.png"));
    EXPECT_FALSE(ExportPage(page, exported, TExportKind::Png, TExportOptions{}, &error));
    EXPECT_TRUE(error.contains(picture)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(exported));
    const QString doc = file(QStringLiteral("narrow.qw6"));
    ASSERT_TRUE(page.SaveToFile(doc));
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_NE(RunPageDocTool({doc, QStringLiteral("--png"), exported}, o, e), 0);
    e.flush();
    EXPECT_TRUE(err.contains(picture)) << err.toStdString();
    EXPECT_FALSE(QFile::exists(exported));
}
