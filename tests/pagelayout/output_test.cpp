// The page's exports, printing and the command-line kinds: the same code the
// window's menus and pagenfold_doc run.
#include "PageFixtures.h"
#include <QDir>
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "platform/MetafilePlayer.h"
#include "platform/PictureCodecs.h"
#include "platform/TerminationSignals.h"
#include "support/FileBytes.h"
#include "support/PdfFilePrinter.h"
#include "support/PdfInfo.h"
#include "support/RecordingResponder.h"
#include "support/StrokeCountingCanvas.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

using namespace qw;

namespace {

struct OutputTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        page.Clear();
        pagetest::BuildFourShapes(page, true);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    int run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = RunPageDocTool(args, o, e);
        lastErr = err;
        return code;
    }
    QTemporaryDir dir;
    TQWPage page;
    QString lastErr;
};

// Counts pixels of a colour (within a small tolerance) in a picture.
int CountColour(const QImage& img, QRgb want)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(want)) < 40 && std::abs(qGreen(p) - qGreen(want)) < 40 &&
                std::abs(qBlue(p) - qBlue(want)) < 40)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(OutputTest, MetafilesShowTheShapesAtTheScreenSizeOfTheSheet)
{
    for (const char* name : {"page.emf", "page.wmf"}) {
        TExportKind kind;
        ASSERT_TRUE(ExportKindOf(path(name), kind));
        ASSERT_TRUE(ExportPage(page, path(name), kind, TExportOptions{})) << name;
        QString error;
        // The picture's own size: the 8.5 x 11 inch sheet at 96 pixels per
        // inch (the EMF frame, in whole millimetres of the screen, may give a
        // pixel more).
        const QSize own = plat::RenderMetafileFileToImage(path(name), plat::Size{0, 0}, &error).size();
        EXPECT_NEAR(own.width(), 816, 1) << name << " " << error.toStdString();
        EXPECT_NEAR(own.height(), 1056, 1) << name;
        const QImage shown = plat::RenderMetafileFileToImage(path(name), plat::Size{816, 1056}, &error);
        ASSERT_FALSE(shown.isNull()) << name << " " << error.toStdString();
        // Red rectangle fill (COLORREF 0x0000FF) and the green polygon.
        EXPECT_GT(CountColour(shown, qRgb(255, 0, 0)), 1000) << name;
        EXPECT_GT(CountColour(shown, qRgb(0, 255, 0)), 1000) << name;
        // The rectangle lies at (100, 100)-(400, 300) page units: 96 to 384
        // pixels across at 96 pixels per inch.
        EXPECT_EQ(shown.pixel(200, 150), qRgb(255, 0, 0)) << name;
        EXPECT_EQ(shown.pixel(500, 150), qRgb(255, 255, 255)) << name;
    }
}

TEST_F(OutputTest, PixelPicturesHaveTheSizeOfTheResolution)
{
    struct Case {
        const char* name;
        int dpi;
    };
    for (const Case& c : {Case{"p.bmp", 96}, Case{"p.jpg", 50}, Case{"p.png", 150}, Case{"p.jpeg", 10}}) {
        TExportKind kind;
        ASSERT_TRUE(ExportKindOf(path(c.name), kind));
        TExportOptions o;
        o.Resolution = c.dpi;
        ASSERT_TRUE(ExportPage(page, path(c.name), kind, o)) << c.name;
        const QImage img(path(c.name));
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(img.width(), qRound(8.5 * c.dpi)) << c.name;
        EXPECT_EQ(img.height(), 11 * c.dpi) << c.name;
    }
    TExportKind kind;
    EXPECT_FALSE(ExportKindOf(path("p.tif"), kind));
}

TEST_F(OutputTest, BitmapPixelFormatsAndJpegGreyscale)
{
    TExportOptions o;
    o.Resolution = 20;
    for (int format : {1, 3, 6, 7}) {
        o.PixelFormat = format;
        ASSERT_TRUE(ExportPage(page, path("f.bmp"), TExportKind::Bmp, o));
        const QByteArray bytes = testsupport::ReadBytes(path("f.bmp"));
        ASSERT_GT(bytes.size(), 30);
        const int bits = quint8(bytes[28]) | (quint8(bytes[29]) << 8);
        const int want[] = {0, 1, 4, 8, 16, 16, 24, 32};
        EXPECT_EQ(bits, want[format]) << format;
    }
    o.JpegFormat = 2;
    ASSERT_TRUE(ExportPage(page, path("g.jpg"), TExportKind::Jpeg, o));
    EXPECT_TRUE(QImage(path("g.jpg")).isGrayscale());
}

TEST_F(OutputTest, AFailedExportLeavesTheOlderFileWhole)
{
    testsupport::WriteBytes(path("old.png"), QByteArray("older picture"));
    TExportOptions o;
    o.Resolution = 100000; // far beyond the picture limit
    QString error;
    EXPECT_FALSE(ExportPage(page, path("old.png"), TExportKind::Png, o, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::ReadBytes(path("old.png")), QByteArray("older picture"));
    o.Resolution = 0;
    EXPECT_FALSE(ExportPage(page, path("old.png"), TExportKind::Bmp, o, &error));
    EXPECT_EQ(error, QStringLiteral("The resolution must be greater than 0."));
}

// Other programs place a picture by the resolution it carries: every pixel
// export stores the resolution it was drawn at.
TEST_F(OutputTest, PixelExportsCarryTheirResolution)
{
    struct Case {
        const char* name;
        TExportKind kind;
    } cases[] = {{"r.bmp", TExportKind::Bmp}, {"r-bitmap.jpg", TExportKind::Bmp}, {"r-bitmap.png", TExportKind::Bmp},
                 {"r.jpg", TExportKind::Jpeg}, {"r.png", TExportKind::Png}};
    for (const Case& c : cases) {
        for (int dpi : {150, 40}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpi);
            TExportOptions o;
            o.Resolution = dpi;
            ASSERT_TRUE(ExportPage(page, path(c.name), c.kind, o));
            const QImage img(path(c.name));
            ASSERT_FALSE(img.isNull());
            EXPECT_NEAR(img.dotsPerMeterX(), dpi / 0.0254, 1);
            EXPECT_NEAR(img.dotsPerMeterY(), dpi / 0.0254, 1);
        }
    }
    // The tool's page picture too.
    ASSERT_TRUE(page.SaveToFile(path("four.qw6")));
    ASSERT_EQ(run({path("four.qw6"), QStringLiteral("--png"), path("tool.png"), QStringLiteral("--dpi"),
                   QStringLiteral("72")}),
              0)
        << lastErr.toStdString();
    EXPECT_NEAR(QImage(path("tool.png")).dotsPerMeterX(), 72 / 0.0254, 1);
}

// The JPEG and PNG exports write their own kind: a name that tells another
// kind gets their extension, as the bitmap export gives other names ".bmp".
TEST_F(OutputTest, JpegAndPngExportsNameTheKindTheyWrite)
{
    struct Case {
        const char* typed;
        TExportKind kind;
        const char* written;
        const char* format;
    } cases[] = {{"x.bmp", TExportKind::Jpeg, "x.bmp.jpg", "JPEG"}, {"x.png", TExportKind::Jpeg, "x.png.jpg", "JPEG"},
                 {"x", TExportKind::Jpeg, "x.jpg", "JPEG"},         {"x.JPEG", TExportKind::Jpeg, "x.JPEG", "JPEG"},
                 {"y.jpg", TExportKind::Png, "y.jpg.png", "PNG"},   {"y.bmp", TExportKind::Png, "y.bmp.png", "PNG"},
                 {"y.Png", TExportKind::Png, "y.Png", "PNG"},       {"z.txt", TExportKind::Bmp, "z.txt.bmp", "BMP"}};
    TExportOptions o;
    o.Resolution = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString error;
        ASSERT_TRUE(ExportPage(page, path(c.typed), c.kind, o, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(c.written)));
        if (QString::fromLatin1(c.typed) != QString::fromLatin1(c.written)) {
            EXPECT_FALSE(QFileInfo::exists(path(c.typed)));
        }
        QImageReader reader(path(c.written));
        EXPECT_EQ(reader.format(), QByteArray(c.format).toLower());
    }
}

// A picture too large to draw names its pixel size and the largest
// resolution that works for the page.
TEST_F(OutputTest, AnExportTooLargeNamesItsSizeAndTheLargestResolution)
{
    TExportOptions o;
    o.Resolution = 1700;
    const int w = SheetPixelsX(page, 1700), h = SheetPixelsY(page, 1700);
    // The largest resolution whose picture stays within the limit.
    int largest = 1700;
    while (largest > 1 && double(SheetPixelsX(page, largest)) * SheetPixelsY(page, largest) >
                              double(plat::kMaxPicturePixels))
        --largest;
    ASSERT_LT(largest, 1700);
    for (TExportKind kind : {TExportKind::Bmp, TExportKind::Jpeg, TExportKind::Png}) {
        QString error;
        EXPECT_FALSE(ExportPage(page, path("big.png"), kind, o, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("%1 x %2 pixels").arg(w).arg(h))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("largest resolution that works for this page is %1 pixels per inch")
                                       .arg(largest)))
            << error.toStdString();
    }
}

TEST_F(OutputTest, PrintingToPdfGivesOnePageOfTheSheet)
{
    ASSERT_TRUE(PrintPageToPdf(page, path("page.pdf")));
    const testsupport::PdfInfo info = testsupport::ReadPdfInfo(path("page.pdf"));
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPts, 612, 1);
    EXPECT_NEAR(info.heightPts, 792, 1);

    // A sheet of 4 x 3 inches at 200 pixels per inch.
    DrawDefaults().Page = TPageSettings{200, 200, 800, 600, 20, 20, 780, 580};
    page.ApplyPageSize();
    ASSERT_TRUE(PrintPageToPdf(page, path("small.pdf")));
    const testsupport::PdfInfo small = testsupport::ReadPdfInfo(path("small.pdf"));
    EXPECT_EQ(small.pages, 1);
    EXPECT_NEAR(small.widthPts, 288, 1);
    EXPECT_NEAR(small.heightPts, 216, 1);
}

// The tool's --print runs the window's print on the PDF file printer: the
// page at its true size over an older file, and an empty page as a blank
// page (it was no file at all, reported as printed).
TEST_F(OutputTest, TheWindowsPrintToAFileReplacesItWithTheWholePageEvenAnEmptyOne)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    ASSERT_TRUE(page.SaveToFile(path("page.qw6")));
    TQWPage empty;
    empty.Clear();
    ASSERT_TRUE(empty.SaveToFile(path("empty.qw6")));
    for (const char* doc : {"page.qw6", "empty.qw6"}) {
        SCOPED_TRACE(doc);
        testsupport::WriteBytes(path("out.pdf"), "older document");
        ASSERT_EQ(run({path(doc), QStringLiteral("--print"), path("out.pdf")}), 0) << lastErr.toStdString();
        const testsupport::PdfInfo info = testsupport::ReadPdfInfo(path("out.pdf"));
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.widthPts, 612, 1);
        EXPECT_NEAR(info.heightPts, 792, 1);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("out.pdf")});
    }
    // A folder that does not exist: the message names the file.
    const QString missing = path("no folder/out.pdf");
    EXPECT_EQ(run({path("page.qw6"), QStringLiteral("--print"), missing}), 1);
    EXPECT_TRUE(lastErr.contains(missing)) << lastErr.toStdString();
}

TEST(PrintRescale, PercentageByTheAnswer)
{
    struct Case {
        int w, h, answer, want;
        bool asked;
    };
    for (const Case& c : {Case{100, 100, 1, 100, false}, Case{80, 60, 1, 100, false}, Case{150, 120, 1, 150, true},
                          Case{150, 120, 0, 100, true}, Case{90, 130, 1, 130, true}, Case{150, 120, -1, -1, true}}) {
        bool asked = false;
        const int got = PrintPercentage(c.w, c.h, [&] {
            asked = true;
            return c.answer;
        });
        EXPECT_EQ(got, c.want) << c.w << "x" << c.h;
        EXPECT_EQ(asked, c.asked) << c.w << "x" << c.h;
    }
}

TEST_F(OutputTest, ToolExportsAndPrintsFromTheShell)
{
    ASSERT_TRUE(page.SaveToFile(path("four.qw6")));
    EXPECT_EQ(run({path("four.qw6"), QStringLiteral("--export"), path("t.png"), QStringLiteral("--dpi"),
                   QStringLiteral("30")}),
              0)
        << lastErr.toStdString();
    EXPECT_EQ(QImage(path("t.png")).size(), QSize(255, 330));
    EXPECT_EQ(run({path("four.qw6"), QStringLiteral("--export"), path("t.emf")}), 0) << lastErr.toStdString();
    EXPECT_EQ(plat::DetectMetafileKind(testsupport::ReadBytes(path("t.emf"))), plat::MetafileKind::Emf);
    EXPECT_EQ(run({path("four.qw6"), QStringLiteral("--print-pdf"), path("t.pdf")}), 0) << lastErr.toStdString();
    EXPECT_EQ(testsupport::ReadPdfInfo(path("t.pdf")).pages, 1);
    EXPECT_EQ(run({path("four.qw6"), QStringLiteral("--export"), path("t.gif")}), 2);
}

TEST(StartFile, KindsOfTheCommandLine)
{
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    auto f = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    TQWPage page;
    ASSERT_TRUE(page.SaveToFile(f("doc.QW6")));
    testsupport::WriteBytes(f("old.qwr"), QByteArray(524, 'x'));
    testsupport::WriteBytes(f("pic.Jpeg"), QByteArray("x"));
    testsupport::WriteBytes(f("plot.gm6"), QByteArray("x"));
    testsupport::WriteBytes(f("script.txt"), QByteArray("x"));
    testsupport::WriteBytes(f("noext"), QByteArray("x"));
    struct Case {
        QString path;
        TStartFileKind kind;
    };
    for (const Case& c : {Case{f("doc.QW6"), sfDocument}, Case{f("old.qwr"), sfScript}, Case{f("pic.Jpeg"), sfPicture},
                          Case{f("plot.gm6"), sfPlotFile}, Case{f("script.txt"), sfScript}, Case{f("noext"), sfScript},
                          Case{dir.path(), sfFolder}, Case{f("missing.qw6"), sfMissing}})
        EXPECT_EQ(ClassifyStartFile(c.path), c.kind) << c.path.toStdString();
}

namespace {
QString Reproducer(const char* name)
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/reproducers/page_print/") + QString::fromLatin1(name);
}
} // namespace

// Pattern fills at the pattern dialog's smallest density and a pattern-filled
// polygon of 2,000 self-crossing vertices print to a PDF of bounded size: the
// fills beyond the stroke bound are hatches, reported after the drawing and
// once (the same notice is not repeated), and the polygon clips as a path.
TEST_F(OutputTest, DenseFillsAndComplexPolygonsPrintBounded)
{
    struct Case {
        const char* file;
        int notices;
    };
    for (const Case& c : {Case{"page_pat5_d0.01.qw6", 1}, Case{"page_pat5_d0.1.qw6", 0},
                          Case{"poly_random_2000.qw6", 0}}) {
        SCOPED_TRACE(c.file);
        TQWPage doc;
        doc.Clear();
        ASSERT_TRUE(doc.LoadFromFile(Reproducer(c.file), false));
        DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
        test::ScopedRecordingResponder responder;
        QString error;
        ASSERT_TRUE(PrintPageToPdf(doc, path("dense.pdf"), &error)) << error.toStdString();
        EXPECT_LT(QFileInfo(path("dense.pdf")).size(), 4 << 20);
        int notices = 0;
        for (const plat::Message& m : responder.messages)
            if (m.text.contains(QStringLiteral("drawn as a hatch")))
                ++notices;
        EXPECT_EQ(notices, c.notices);
        // The metafile export is bounded too: at most the strokes of one
        // bounded fill (200,000 lines of a few dozen bytes each).
        EXPECT_LT(BuildMetafile(doc, true).size(), 12 << 20);
    }
}

TEST(PolygonClip, RegionRunsCountTheScanLinesOfEveryEdge)
{
    EXPECT_EQ(ClipRegionRuns({}), 0);
    // A rectangle of 100 scan lines: one run a line.
    EXPECT_EQ(ClipRegionRuns({{0, 0}, {50, 0}, {50, 100}, {0, 100}}), 100);
    // A zigzag of 40 teeth 1,000 lines high crosses each line 80 times.
    std::vector<TPoint> comb;
    for (int i = 0; i < 40; ++i) {
        comb.push_back({i * 10, 0});
        comb.push_back({i * 10 + 5, 1000});
    }
    EXPECT_EQ(ClipRegionRuns(comb), 40000);
    EXPECT_GT(ClipRegionRuns(comb), kMaxClipRegionRuns);
}

// A pen width beyond any drawing (2^31 - 1 in the file) is held where the
// document is read, so drawing and the metafile bounds cannot overflow.
TEST_F(OutputTest, APenWidthIsHeldWhereItIsRead)
{
    TQWPage doc;
    doc.Clear();
    ASSERT_TRUE(doc.LoadFromFile(Reproducer("polyline_pen_max.qw6"), false));
    ASSERT_GT(doc.Objects.Count(), 0);
    for (int i = 0; i < doc.Objects.Count(); ++i)
        EXPECT_EQ(doc.Objects.GetItem(i)->Pen.width, kMaxDocumentPenWidth);
    QString error;
    EXPECT_TRUE(ExportPage(doc, path("wide.emf"), TExportKind::Emf, TExportOptions{}, &error)) << error.toStdString();
}

namespace {

// A page of `count` rectangles filled with library pattern 5 at density
// 0.01, each 0.97 inch wide and 14 inches tall, side by side in rows of 8.
void PatternRectangles(TQWPage& page, int count)
{
    page.Clear();
    page.Layers.Add(QStringLiteral("L"), 1, true);
    for (int i = 0; i < count; ++i) {
        TQWRectangle* r = pagetest::AddRect(page, 1, TRect{100 * (i % 8), 1500 * (i / 8), 100 * (i % 8) + 97,
                                                           1500 * (i / 8) + 1400});
        r->FillType = 1;
        r->Pattern.Index = 5;
        r->Pattern.Density = 0.01;
    }
}

} // namespace

// Many fills each just under the bound of one fill: a page draws at most
// the strokes of one job, the fills beyond it are hatches, and the page says
// so once.
TEST_F(OutputTest, ThePatternStrokesOfAPageAreBoundedNotOnlyThoseOfOneFill)
{
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    const int dpi = 300;
    const plat::Size device{8 * dpi + 100, 4 * 15 * dpi + 100};
    const auto draw = [&](int count) {
        TQWPage page;
        PatternRectangles(page, count);
        testsupport::StrokeCountingCanvas canvas(dpi, device);
        TExportDraw d(&canvas);
        d.SetScale(100, dpi, dpi);
        page.DrawObjects(d);
        return canvas.strokes;
    };
    test::ScopedRecordingResponder responder;
    const std::int64_t one = draw(1);
    ASSERT_LT(one, kMaxPatternFillStrokes) << "each fill is drawn stroke by stroke";
    const int count = int(kMaxJobPatternStrokes / one) + 8;
    ASSERT_LE(count, 32);
    responder.messages.clear();
    const std::int64_t all = draw(count);
    EXPECT_LE(all, kMaxJobPatternStrokes);
    EXPECT_GE(all, kMaxJobPatternStrokes - one);
    int notices = 0;
    for (const plat::Message& m : responder.messages)
        notices += m.text.contains(QStringLiteral("drawn as a hatch"));
    EXPECT_EQ(notices, 1);
    // The next page starts its own count.
    EXPECT_EQ(draw(1), one);
}

namespace {
QString RunForOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
} // namespace

// A picture printed to PDF smaller than it is (read straight into the
// printer's size) keeps what it is: an opaque one is one image of its own
// colours, a half-transparent one an image and its soft mask, blended over
// the page as it is on the screen (not darkened by its alpha twice).
TEST_F(OutputTest, APicturePrintedToPdfKeepsItsColoursAndItsTransparency)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdfimages or pdftoppm is not installed";
    struct Case {
        const char* what;
        QRgb colour;    // the picture's pixels (straight alpha)
        QRgb printed;   // over the white page
        bool softMask;  // the PDF holds the alpha as a soft mask
    } cases[] = {{"opaque", qRgba(200, 30, 30, 255), qRgb(200, 30, 30), false},
                 {"half transparent", qRgba(200, 30, 30, 128), qRgb(227, 142, 142), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(1000, 1000, QImage::Format_ARGB32);
        picture.fill(c.colour);
        const QString file = path("picture.png");
        ASSERT_TRUE(picture.save(file, "PNG"));
        TQWPage one;
        one.Clear();
        one.Layers.Add(QStringLiteral("L"), 1, true);
        auto* raster = new TQWRaster(1);
        raster->PictureName = raster->WorkingFile = file;
        raster->Bounds = TRect{100, 100, 150, 150}; // half an inch: 600 printer pixels, fewer than the picture's
        raster->UpdateGeometry();
        one.Objects.Add(raster);
        const QString pdf = path("picture.pdf");
        ASSERT_TRUE(PrintPageToPdf(one, pdf));
        const QString list = RunForOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        // The rows of the list by their type (the third column).
        const auto rowsOf = [&](const char* type) {
            return list.count(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+%1\\s").arg(QLatin1String(type)),
                                                 QRegularExpression::MultilineOption));
        };
        EXPECT_EQ(rowsOf("image"), 1) << list.toStdString();
        EXPECT_EQ(rowsOf("smask"), c.softMask ? 1 : 0) << list.toStdString();
        // The page at 72 dpi: the middle of the picture, 1.25 inches from
        // the page's corner.
        const QString prefix = path("shown");
        RunForOutput(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
        const QImage shown(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(shown.isNull());
        const QRgb p = shown.pixel(90, 90);
        EXPECT_NEAR(qRed(p), qRed(c.printed), 12);
        EXPECT_NEAR(qGreen(p), qGreen(c.printed), 12);
        EXPECT_NEAR(qBlue(p), qBlue(c.printed), 12);
    }
}

// A termination signal caught while a page is printed or exported: the
// drawing stops at its next object and nothing is written, neither the
// target (an older file of that name keeps its bytes) nor a temporary file
// beside it; each kind of output, through the doc tool the menus share.
TEST_F(OutputTest, ATerminationSignalStopsEachPrintAndExportWithoutAFileLeft)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    ASSERT_TRUE(page.SaveToFile(path("page.qw6")));
    const struct {
        const char* option;
        const char* target;
    } outputs[] = {
        {"--print", "out.pdf"},   {"--print-pdf", "direct.pdf"}, {"--png", "page.png"},   {"--export", "page.bmp"},
        {"--export", "page.jpg"}, {"--export", "page.emf"},      {"--export", "page.wmf"},
    };
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const auto& o : outputs) {
            SCOPED_TRACE(std::string(o.option) + " " + o.target + ", signal " + std::to_string(sig));
            const QString target = path(o.target);
            testsupport::WriteBytes(target, "older file");
            int caught = 0;
            ASSERT_TRUE(plat::OnTerminationSignal([&caught](int) { ++caught; }));
            ::kill(::getpid(), sig);
            EXPECT_TRUE(plat::EndRequested());
            const int code = run({path("page.qw6"), QString::fromLatin1(o.option), target});
            QCoreApplication::processEvents();
            plat::OnTerminationSignal({});
            plat::SetEndRequested(false);
            EXPECT_EQ(caught, 1);
            EXPECT_NE(code, 0) << "the output was written in spite of the signal";
            EXPECT_EQ(testsupport::ReadBytes(target), QByteArray("older file"));
            QStringList expected{QString::fromLatin1(o.target), QStringLiteral("page.qw6")};
            expected.sort();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name).join(u'|'),
                      expected.join(u'|'))
                << "a temporary file was left";
            QFile::remove(target);
        }
    }
    // Without the signal the same outputs are written.
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.target);
        EXPECT_EQ(run({path("page.qw6"), QString::fromLatin1(o.option), path(o.target)}), 0) << lastErr.toStdString();
        EXPECT_GT(QFileInfo(path(o.target)).size(), 100);
    }
}
