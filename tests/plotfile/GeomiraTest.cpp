// The plot page object: cache sizes and scales, linked and embedded files
// in page documents, the missing-file frame, and the page-document tool
// drawing a document that holds a plot.
#include <gtest/gtest.h>

#include "PlotFixture.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWPage.h"
#include "plotfile/PlotStream.h"
#include "plotfile/PlotTool.h"
#include "plotfile/QWGeomira.h"
#include "platform/QPainterCanvas.h"
#include "support/RecordingResponder.h"

#include <QFile>
#include <QPrinter>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace plotfixture;

namespace {

struct Registered {
    Registered() { qw::RegisterGeomiraKind(); }
};
const Registered kRegistered;

// A plot whose whole extent is one filled red rectangle.
PlotFile FilledPlot(double width, double height, const QByteArray& version = QByteArray("QW32F\0\0\0", 8))
{
    Payload rect(121);
    rect.pen(4, 0, 1, 255).f64(13, 0).f64(21, 0).f64(29, width).f64(37, height).u8(45, 1).i32(46, 255).u8(72, 1);
    return PlotFile(0, width, 0, height, version).layer(0, 1).record(49, rect);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int CountColor(const QImage& img, QRgb rgb, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                ++n;
    return n;
}

// A page document holding one plot object, from (1, 1) to (4, 4) inches on
// the page's one layer, embedded or linked.
void SavePageWithPlot(const QString& plot, const QString& doc, bool embedded)
{
    qw::TQWPage page;
    page.Layers.Add("Layer", 1, true);
    auto o = qw::CreateGeomiraObject(plot, 1, 100, 100, 400, 400);
    ASSERT_TRUE(o);
    o->SetEmbedded(embedded);
    page.Objects.Add(o.release());
    ASSERT_TRUE(page.SaveToFile(doc)) << page.LastError().toStdString();
}

} // namespace

TEST(PlotObject, CacheSizesAndReduction)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.gm6");
    ASSERT_TRUE(FilledPlot(200, 100).save(file));
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{0, 0, 1000, 500}); // 10 x 5 inches
    o.LoadPlotFile(file);
    plat::BitmapCanvas canvas(10, 10);
    struct Case {
        int zoom, w, h, factor;
        bool reduced;
    };
    const Case cases[] = {{100, 961, 481, 1, false}, {400, 3841, 1921, 1, false}, {500, 2400, 1200, 2, true}};
    for (const Case& c : cases) {
        qw::TDraw draw(&canvas);
        draw.SetScale(c.zoom, 96, 96);
        o.RenderToBitmap(draw, o.Cache);
        EXPECT_EQ(o.Cache.width(), c.w) << c.zoom;
        EXPECT_EQ(o.Cache.height(), c.h) << c.zoom;
        EXPECT_EQ(o.CacheFactor, c.factor) << c.zoom;
        EXPECT_EQ(o.Reduced, c.reduced) << c.zoom;
        EXPECT_EQ(o.CacheZoom, c.zoom);
        EXPECT_FALSE(o.ShowsMissing);
    }
}

TEST(PlotObject, BestFitStretchAndCustomScales)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.gm6");
    ASSERT_TRUE(FilledPlot(500, 250).save(file));
    plat::BitmapCanvas canvas(10, 10);
    qw::TDraw draw(&canvas);
    draw.SetScale(100, 96, 96);
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{0, 0, 500, 500}); // a 5-inch square
    o.LoadPlotFile(file);

    // Best fit: equal scales, the plot at the bottom-left, half the height.
    o.RenderToBitmap(draw, o.Cache);
    EXPECT_EQ(o.XScale, o.YScale);
    EXPECT_DOUBLE_EQ(o.VertExag, 1);
    const QImage& fit = o.Cache;
    EXPECT_EQ(CountColor(fit, qRgb(255, 255, 255), QRect(10, 10, fit.width() - 20, fit.height() / 2 - 20)),
              (fit.width() - 20) * (fit.height() / 2 - 20));
    EXPECT_GT(CountColor(fit, qRgb(255, 0, 0), QRect(10, fit.height() * 3 / 4, fit.width() - 20, 10)),
              (fit.width() - 20) * 9);

    // Stretch: the plot fills the box; exaggeration X / Y.
    o.EqualScale = false;
    o.RenderToBitmap(draw, o.Cache);
    EXPECT_NEAR(o.XScale / o.YScale, 2, 0.01);
    EXPECT_DOUBLE_EQ(o.VertExag, o.XScale / o.YScale);
    EXPECT_GT(CountColor(o.Cache, qRgb(255, 0, 0), QRect(5, 5, o.Cache.width() - 10, o.Cache.height() - 10)),
              (o.Cache.width() - 10) * (o.Cache.height() - 10) * 9 / 10);

    // Custom: 100 units an inch, 500 units wide: 5 inches whatever the box.
    o.AutoScale = false;
    o.XScale = o.YScale = 100;
    o.SetBounds(qw::TRect{0, 0, 200, 200});
    o.RenderToBitmap(draw, o.Cache);
    // The box (0,0)-(501,251) page units is 481 x 241 pixels; the cache one
    // more each way.
    EXPECT_EQ(o.Cache.width(), 482);
    EXPECT_EQ(o.Cache.height(), 242);
    EXPECT_GT(CountColor(o.Cache, qRgb(255, 0, 0), QRect(0, 120, 482, 1)), 470);
    EXPECT_EQ(CountColor(o.Cache, qRgb(255, 0, 0), QRect(0, 120, 482, 1)),
              CountColor(o.Cache, qRgb(255, 0, 0), QRect(0, 121, 482, 1)));
}

TEST(PlotObject, EmbeddedPlotsSurviveTheirFileAndAreWrittenBackByteForByte)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("map.gm6");
    ASSERT_TRUE(FilledPlot(300, 300).save(plot));
    const QByteArray plotBytes = ReadAll(plot);
    const QString doc = dir.filePath("page.qw6");
    ASSERT_NO_FATAL_FAILURE(SavePageWithPlot(plot, doc, true));
    ASSERT_TRUE(ReadAll(doc).contains(plotBytes));
    ASSERT_TRUE(QFile::remove(plot));

    qw::TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(doc, false)) << page.LastError().toStdString();
    ASSERT_EQ(page.Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page.Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->Embedded);
    EXPECT_EQ(o->PlotName, "map.gm6");
    EXPECT_EQ(o->Extent.XMax, 300);
    const QImage img = qw::RenderPage(page, 96);
    // The box from 1 to 4 inches: red inside.
    EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(120, 120, 250, 250)), 250 * 250 * 9 / 10);
    // Saved again: the same bytes.
    EXPECT_TRUE(page.DocumentBytes().contains(plotBytes));
}

TEST(PlotObject, MissingOrOlderPlotsDrawTheMissingFrameAndStayInTheDocument)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("linked.gm6");
    const QString older = dir.filePath("older.gm6");
    ASSERT_TRUE(FilledPlot(300, 300).save(plot));
    ASSERT_TRUE(FilledPlot(300, 300, QByteArray("QW32E\0\0\0", 8)).save(older));
    const QString doc = dir.filePath("page.qw6");
    {
        qw::TQWPage page;
        page.Layers.Add("Layer", 1, true);
        auto linked = qw::CreateGeomiraObject(plot, 1, 100, 100, 400, 400);
        auto old = qw::CreateGeomiraObject(older, 1, 500, 100, 800, 400);
        ASSERT_TRUE(linked && old);
        page.Objects.Add(linked.release());
        page.Objects.Add(old.release());
        ASSERT_TRUE(page.SaveToFile(doc));
    }
    ASSERT_TRUE(QFile::remove(plot));
    qw::TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(doc, false));
    ASSERT_EQ(page.Objects.Count(), 2);
    const QImage img = qw::RenderPage(page, 96);
    // Linked and missing, and the older version: the red frame (its left
    // side), nothing inside.
    EXPECT_EQ(CountColor(img, qRgb(255, 0, 0), QRect(120, 120, 250, 250)), 0);
    EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(96, 96, 4, 288)), 200);
    EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(480, 96, 4, 288)), 200);
    EXPECT_GT(CountColor(img, qRgb(0, 0, 0), QRect(120, 200, 250, 60)), 20); // the words
    auto* missing = dynamic_cast<qw::TQWGeomira*>(page.Objects.GetItem(0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->PlotName, plot);
    EXPECT_FALSE(missing->HasFile());
    // The document keeps the object and its name.
    EXPECT_TRUE(page.DocumentBytes().contains(plot.toLatin1()));
}

// A plot file's object in a 300-unit box, to be drawn at 100 % into a
// 400-pixel canvas.
struct PlotInABox {
    explicit PlotInABox(const QString& plot) : o(0), canvas(400, 400), draw(&canvas)
    {
        o.SetBounds(qw::TRect{0, 0, 300, 300});
        o.LoadPlotFile(plot);
        draw.SetScale(100, 96, 96);
    }
    qw::TQWGeomira o;
    plat::BitmapCanvas canvas;
    qw::TDraw draw;
};

TEST(PlotObject, ADamagedPlotDrawsTheFrameInsteadOfFailing)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("bad.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).record(44, Polyline(0, 1'000'000), Points({{0, 0}})).save(plot));
    PlotInABox box(plot);
    auto& [o, canvas, draw] = box;
    test::ScopedRecordingResponder rec;
    o.Draw(draw);
    EXPECT_TRUE(o.ShowsMissing);
    const QImage img = canvas.image();
    EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(0, 0, 5, 290)), 200);
    // The drawing says nothing itself: the reason, naming the file and the
    // record, comes with the page's drawing problems once the drawing is
    // done, and not again when the plot is drawn again at another zoom.
    EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
    qw::ReportDrawProblems();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(plot)) << rec.messages[0].text.toStdString();
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("record 4 (type 44)"))) << rec.messages[0].text.toStdString();
    draw.SetScale(50, 96, 96);
    o.Draw(draw);
    qw::ReportDrawProblems();
    EXPECT_EQ(rec.messages.size(), 1u);
}

// A raster record whose picture cannot be read: the rest of the plot is
// drawn, and the picture is named (the file, the record, the picture) with
// the page's drawing problems once the drawing is done; the plot tool's
// render fails by the same name.
TEST(PlotObject, APictureThePlotCannotDrawIsNamed)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("pictures.gm6");
    const QByteArray damaged = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');
    Payload r(377);
    r.str(4, "damaged core.png").f64(260, 0).f64(268, 0).f64(276, 40).f64(284, 20).i64(292, damaged.size()).u8(328, 1);
    ASSERT_TRUE(FilledPlot(100, 100).record(42, r, damaged).save(plot));
    PlotInABox box(plot);
    auto& [o, canvas, draw] = box;
    test::ScopedRecordingResponder rec;
    o.Draw(draw);
    EXPECT_FALSE(o.ShowsMissing);
    EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
    qw::ReportDrawProblems();
    ASSERT_EQ(rec.messages.size(), 1u);
    const QString& said = rec.messages[0].text;
    EXPECT_TRUE(said.contains(plot) && said.contains(QStringLiteral("damaged core.png")) &&
                said.contains(QStringLiteral("(type 42)")))
        << said.toStdString();
    try {
        (void)pfw::RenderPlotFile(plot, 96, 100, {}, {});
        ADD_FAILURE() << "the render drew the plot without its picture and said nothing";
    } catch (const pfw::EPlotFileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("damaged core.png"))) << e.message().toStdString();
    }
}

// A page linking a plot file that is gone, a pipe or no plot file: the
// printout and the page tool's picture fail naming the plot file and why,
// where they drew the missing-file frame without a word.
TEST(PlotObject, APlotFileThatCannotBeReadFailsThePrintAndThePictureByName)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("site plan.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).save(plot));
    const QString doc = dir.filePath("plan.qw6");
    ASSERT_NO_FATAL_FAILURE(SavePageWithPlot(plot, doc, false));
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } states[] = {
        {"gone", [&] { QFile::remove(plot); }, "does not exist"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(plot).constData(), 0600), 0); }, "regular file"},
        {"no plot file", [&] {
             QFile::remove(plot);
             QFile f(plot);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("these are not the records of a plot");
         }, "not a"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(state.make());
        for (const char* option : {"--print-pdf", "--png"}) {
            SCOPED_TRACE(option);
            test::ScopedRecordingResponder rec;
            const QString out = dir.filePath(QStringLiteral("out") + (option[2] == 'p' && option[3] == 'n' ? ".png" : ".pdf"));
            QString said, err;
            QTextStream o(&said), e(&err);
            EXPECT_NE(qw::RunPageDocTool({doc, QLatin1String(option), out}, o, e), 0);
            e.flush();
            EXPECT_TRUE(err.contains(plot)) << err.toStdString();
            EXPECT_TRUE(err.contains(QLatin1String(state.why), Qt::CaseInsensitive)) << err.toStdString();
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

// The missing-file frame follows the zoom: drawn again at 50 % it lies
// inside the box at that zoom, not at the size it had at 100 %.
TEST(PlotObject, TheMissingFrameOfAMissingPlotFollowsTheZoom)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("gone.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).save(plot));
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{0, 0, 300, 300}); // 288 pixels at 100 %, 144 at 50 %
    o.LoadPlotFile(plot);
    ASSERT_TRUE(QFile::remove(plot));
    for (const int zoom : {100, 50, 200, 50}) {
        SCOPED_TRACE(zoom);
        plat::BitmapCanvas canvas(700, 700);
        qw::TDraw draw(&canvas);
        draw.SetScale(zoom, 96, 96);
        o.Draw(draw);
        EXPECT_TRUE(o.ShowsMissing);
        const QImage img = canvas.image();
        const int side = 288 * zoom / 100;
        EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(0, 4, 5, side - 8)), side / 2);
        EXPECT_EQ(CountColor(img, qRgb(255, 0, 0), QRect(side + 4, 0, 700 - side - 4, 700)), 0);
        EXPECT_EQ(CountColor(img, qRgb(255, 0, 0), QRect(0, side + 4, 700, 700 - side - 4)), 0);
    }
}

// In the page window a zoom change shows the cache stretched to the new
// size at once and asks for the rendering at the new zoom later; printing
// and exports (no DeferWork) render at once.
TEST(PlotObject, AZoomChangeInTheWindowShowsTheStretchedCacheAndRendersWhenIdle)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("red.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).save(plot));
    for (const bool autoScale : {true, false}) {
        SCOPED_TRACE(autoScale ? "best fit" : "custom scale");
        qw::TQWGeomira o(0);
        o.SetBounds(qw::TRect{0, 0, 300, 300}); // 288 pixels at 100 %, 576 at 200 %
        o.LoadPlotFile(plot);
        o.AutoScale = autoScale;
        o.XScale = o.YScale = 100.0 / 3; // custom: the plot's 100 units fill the 3 inches
        int deferred = 0;
        const auto drawAt = [&](int zoom, bool window) {
            plat::BitmapCanvas canvas(700, 700);
            qw::TDraw draw(&canvas);
            draw.SetScale(zoom, 96, 96);
            if (window)
                draw.DeferWork = [&deferred] { ++deferred; };
            o.Draw(draw);
            return canvas.image();
        };
        drawAt(100, true);
        EXPECT_EQ(o.CacheZoom, 100);
        EXPECT_EQ(deferred, 0);
        EXPECT_FALSE(o.FinishDeferredDrawing());

        // Zoomed to 200 %: the 100 % cache, stretched over the doubled box.
        QImage img = drawAt(200, true);
        EXPECT_EQ(o.CacheZoom, 100);
        EXPECT_EQ(deferred, 1);
        const int red = CountColor(img, qRgb(255, 0, 0), QRect(0, 0, 700, 700));
        EXPECT_GT(red, 500 * 500);
        EXPECT_EQ(CountColor(img, qRgb(255, 0, 0), QRect(590, 0, 110, 700)), 0);

        // When the window is idle: rendered at 200 %, the same red area.
        EXPECT_TRUE(o.FinishDeferredDrawing());
        img = drawAt(200, true);
        EXPECT_EQ(o.CacheZoom, 200);
        EXPECT_EQ(deferred, 1);
        EXPECT_NEAR(CountColor(img, qRgb(255, 0, 0), QRect(0, 0, 700, 700)), red, 4 * 576);
        EXPECT_FALSE(o.FinishDeferredDrawing());

        // Outside the window a zoom change renders at once.
        drawAt(50, false);
        EXPECT_EQ(o.CacheZoom, 50);
        EXPECT_EQ(deferred, 1);
        EXPECT_FALSE(o.FinishDeferredDrawing());
    }
}

// An export renders the plot apart at the export's size: the screen's cache
// keeps the screen's size, so a screen drawing after the export whose plot
// file has gone (the picture drawn before is kept) shows it at the screen's
// size, never at the export's.
TEST(PlotObject, AnExportLeavesTheScreensCacheAlone)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("red.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).save(plot));
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{0, 0, 300, 300});
    o.LoadPlotFile(plot);
    const auto draw = [&](qw::TDraw& d, plat::BitmapCanvas& c) {
        o.Draw(d);
        return CountColor(c.image(), qRgb(255, 0, 0), QRect(0, 0, c.image().width(), c.image().height()));
    };
    plat::BitmapCanvas screen(700, 700);
    qw::TDraw onScreen(&screen);
    onScreen.SetScale(100, 96, 96);
    const int red = draw(onScreen, screen);
    ASSERT_GT(red, 250 * 250);
    const QSize cache = o.Cache.size();
    plat::BitmapCanvas page(1400, 1400, 192);
    qw::TExportDraw exporting(&page);
    exporting.SetScale(100, 192, 192);
    EXPECT_NEAR(draw(exporting, page), 4 * red, 8 * 600);
    EXPECT_EQ(o.Cache.size(), cache);
    EXPECT_EQ(o.CacheZoom, 100);
    ASSERT_TRUE(QFile::remove(plot));
    o.Changed = true;
    plat::BitmapCanvas again(700, 700);
    qw::TDraw onScreenAgain(&again);
    onScreenAgain.SetScale(100, 96, 96);
    EXPECT_NEAR(draw(onScreenAgain, again), red, 600);
}

TEST(PlotObject, ThePageToolDrawsADocumentHoldingAPlot)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("tool.gm6");
    ASSERT_TRUE(FilledPlot(300, 300).save(plot));
    const QString doc = dir.filePath("tool.qw6");
    ASSERT_NO_FATAL_FAILURE(SavePageWithPlot(plot, doc, true));
    ASSERT_TRUE(QFile::remove(plot));
    const QString png = dir.filePath("tool.png");
    QProcess p;
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {doc, "--png", png, "--dpi", "96"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(CountColor(img, qRgb(255, 0, 0), QRect(120, 120, 250, 250)), 250 * 250 * 9 / 10);
}

TEST(PlotObject, APlotFileNamedOnTheCommandLineIsPlacedOnTheActiveLayer)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("cmd.gm6");
    ASSERT_TRUE(FilledPlot(100, 100).save(plot));
    qw::TQWPage page;
    EXPECT_EQ(qw::PlacePlotFile(page, plot), nullptr); // no layer yet
    page.Layers.Add("Base", 4, true);
    qw::TQWGeomira* o = qw::PlacePlotFile(page, plot);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->LayerId, 4);
    EXPECT_EQ(o->Bounds, (qw::TRect{100, 100, 700, 700}));
    EXPECT_TRUE(o->Selected);
    EXPECT_EQ(page.Selection.Count(), 1);
    EXPECT_EQ(o->Extent.XMax, 100);
    // A file that is not a plot file places nothing.
    const QString notPlot = dir.filePath("text.gm6");
    QFile f(notPlot);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text, no records");
    f.close();
    EXPECT_EQ(qw::PlacePlotFile(page, notPlot), nullptr);
    EXPECT_EQ(page.Objects.Count(), 1);
}

// A page script's GEOMIRA line, run by the page-document tool as a user
// starts it, makes a plot object with the line's bounds and equal-scale
// flag; a plot file of the wrong kind makes nothing and the script goes on.
TEST(PlotObject, AScriptsGeomiraLineMakesAPlotObject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(FilledPlot(300, 300).save(dir.filePath("map.gm6")));
    {
        QFile f(dir.filePath("not a plot.gm6"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just text, no records");
    }
    const QString script = dir.filePath("page.scr");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN_QWR_SCRIPT\n"
                "GEOMIRA: map.gm6, 100, 100, 300, 200, F\n"
                "GEOMIRA: not a plot.gm6, 0, 0, 10, 10, T\n"
                "RECTANGLE: 500, 500, 10, 10\n");
    }
    const QString doc = dir.filePath("page.qw6");
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {"--script", script, "--save", doc});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    qw::TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(doc, false)) << page.LastError().toStdString();
    ASSERT_EQ(page.Objects.Count(), 2);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page.Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Bounds, (qw::TRect{100, 100, 400, 300}));
    EXPECT_FALSE(o->EqualScale);
    EXPECT_EQ(QFileInfo(o->PlotName).fileName(), QStringLiteral("map.gm6"));
    EXPECT_EQ(page.Objects.GetItem(1)->TypeId, qw::qwRectangle);
}

namespace {

// The most often a row of the area turns to red from another colour.
int MostRedRuns(const QImage& img, const QRect& area)
{
    int most = 0;
    for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y) {
        int runs = 0;
        bool red = false;
        for (int x = area.left(); x <= area.right() && x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const bool now = qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110;
            runs += now && !red;
            red = now;
        }
        most = std::max(most, runs);
    }
    return most;
}

} // namespace

// A dashed plot line in a page document: dashed in a 300 dpi picture
// export and in the printed PDF (where the pen is several pixels wide).
TEST(PlotObject, DashedPlotLinesAreDashedInExportsAndPrints)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("dashed.gm6");
    Payload line(94);
    line.pen(4, 1, 1, 255).f64(13, 10).f64(21, 150).f64(29, 290).f64(37, 150).u8(45, 1);
    ASSERT_TRUE(PlotFile(0, 300, 0, 300).layer(0, 1).record(43, line).save(plot));
    const QString doc = dir.filePath("dashed.qw6");
    ASSERT_NO_FATAL_FAILURE(SavePageWithPlot(plot, doc, false));
    const QString png = dir.filePath("dashed.png");
    QProcess p;
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {doc, "--png", png, "--dpi", "300"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(MostRedRuns(img, QRect(300, 300, 900, 900)), 10);

    const QString pdf = dir.filePath("dashed.pdf");
    QProcess print;
    print.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {doc, "--print-pdf", pdf});
    ASSERT_TRUE(print.waitForFinished(60000));
    ASSERT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {"-r", "150", "-png", "-singlefile", pdf, dir.filePath("printed")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage printed(dir.filePath("printed.png"));
    ASSERT_FALSE(printed.isNull());
    EXPECT_GE(MostRedRuns(printed, printed.rect()), 10);
}

// A pattern-filled polygon of no width far from the origin (cells below the
// spacing of doubles there) in a page document: the page tool's picture is
// drawn and the run ends.
TEST(PlotObject, APatternFillFarFromTheOriginEndsInThePageTool)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("far.gm6");
    Payload poly(96);
    poly.u8(19, 1).i16(20, 3).pen(22, 0, 1, 0).f64(31, 1e-5).i64(39, 5 * 16).u8(47, 1);
    const double x = 1e12 + 50;
    ASSERT_TRUE(PlotFile(1e12, 1e12 + 100, 0, 100)
                    .layer(0, 1)
                    .record(36, poly, Points({{x, 50}, {x, 50}, {x, 50.0001}, {x, 50.0001}, {x, 50}}))
                    .save(plot));
    const QString doc = dir.filePath("far.qw6");
    ASSERT_NO_FATAL_FAILURE(SavePageWithPlot(plot, doc, false));
    const QString png = dir.filePath("far.png");
    QProcess p;
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {doc, "--png", png, "--dpi", "96"});
    const bool ended = p.waitForFinished(60000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the fill does not end";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

namespace {

// A plot of one blue filled rectangle over its whole extent.
PlotFile BluePlot(double width, double height)
{
    Payload rect(121);
    rect.pen(4, 0, 1, 0xFF0000).f64(13, 0).f64(21, 0).f64(29, width).f64(37, height).u8(45, 1).i32(46, 0xFF0000);
    rect.u8(72, 1);
    return PlotFile(0, width, 0, height).layer(0, 1).record(49, rect);
}

const QRgb kBlue = qRgb(0, 0, 255), kRed = qRgb(255, 0, 0);

} // namespace

// A plot damaged after its first record: the window, an export and a print
// all show the missing-file frame in the same place and nothing of the
// plot, and each names the damage.
TEST(PlotObject, ADamagedPlotPrintsTheFrameTheWindowShows)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("bad.gm6");
    ASSERT_TRUE(BluePlot(100, 100).record(44, Polyline(0, 1'000'000), Points({{0, 0}})).save(plot));
    struct Way {
        const char* what;
        std::function<std::unique_ptr<qw::TDraw>(plat::Canvas*)> make;
    };
    const std::vector<Way> ways = {
        {"window", [](plat::Canvas* c) { return std::make_unique<qw::TDraw>(c); }},
        {"export", [](plat::Canvas* c) { return std::make_unique<qw::TExportDraw>(c); }},
        {"print", [](plat::Canvas* c) { return std::make_unique<qw::TPrinterDraw>(c, static_cast<QPrinter*>(nullptr)); }},
    };
    std::vector<QImage> drawn;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        qw::TQWGeomira o(0);
        o.SetBounds(qw::TRect{0, 0, 300, 300});
        o.LoadPlotFile(plot);
        test::ScopedRecordingResponder rec;
        plat::BitmapCanvas canvas(400, 400);
        const auto draw = w.make(&canvas);
        draw->SetScale(100, 96, 96);
        o.Draw(*draw);
        qw::ReportDrawProblems();
        const QImage img = canvas.image();
        EXPECT_EQ(CountColor(img, kBlue, img.rect()), 0) << "nothing of the plot before the damage";
        EXPECT_GT(CountColor(img, kRed, QRect(0, 0, 5, 290)), 200) << "the frame's left side";
        // Each way names the damage (a message is shown once a run, so the
        // first way to meet it says it).
        if (&w == &ways.front()) {
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_TRUE(rec.messages[0].text.contains(plot)) << rec.messages[0].text.toStdString();
        }
        drawn.push_back(img);
    }
    // The three frames stand in the same place.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        for (const QRect& side : {QRect(0, 0, 6, 300), QRect(0, 0, 300, 6), QRect(282, 0, 10, 300)})
            EXPECT_EQ(CountColor(drawn[i], kRed, side), CountColor(drawn[0], kRed, side)) << ways[i].what;
}

// A plot object with automatic scales that was never drawn (a document read
// from disk or made by a script) prints fitted to its box, not at the
// stored scale of 100 units an inch.
TEST(PlotObject, APlotNeverDrawnPrintsFittedToItsBox)
{
    QTemporaryDir dir;
    const QString plot = dir.filePath("small.gm6");
    ASSERT_TRUE(BluePlot(30, 30).save(plot));
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{0, 0, 300, 300}); // 3 inches
    o.LoadPlotFile(plot);
    o.HMargin = o.VMargin = 0;
    ASSERT_TRUE(o.AutoScale);
    o.XScale = o.YScale = 100; // as stored by a script
    test::ScopedRecordingResponder rec;
    plat::BitmapCanvas canvas(1000, 1000, 300);
    qw::TPrinterDraw print(&canvas, static_cast<QPrinter*>(nullptr));
    print.SetScale(100, 300, 300);
    o.Draw(print);
    const QImage img = canvas.image();
    // At 100 units an inch the plot would be 0.3 inch (90 pixels) wide.
    const int blue = CountColor(img, kBlue, img.rect());
    EXPECT_GT(blue, 850 * 850) << "fills the 900-pixel box";
    EXPECT_EQ(CountColor(img, kBlue, QRect(910, 0, 90, 1000)), 0);
    EXPECT_NEAR(o.XScale, 10, 0.1); // 30 units over 3 inches
}
