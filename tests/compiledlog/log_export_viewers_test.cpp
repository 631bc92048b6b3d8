// Exported pictures as other programs show them. These tests run when the
// check script tests/compiledlog/export_viewers_check.sh names the programs:
// CORVANE_SOFFICE (LibreOffice, converting the WMF and EMF exports to PNG)
// and CORVANE_CHROMIUM (a headless browser opening the HTML table). Without
// them they are skipped.
//
// LibreOffice's picture of a metafile export is compared with our own
// rendering of the whole log (the raster export at the metafile's 96 pixels
// per inch): both are cut to their drawn area and LibreOffice's is scaled to
// ours, then compared in blocks of 8 x 8 pixels. A missing fill, a missing
// text or a pattern or symbol drawn past its clip changes some block by far
// more than the limit; smoothed text, dash phases and one-pixel shifts stay
// well within it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <iostream>

#include "CorvTestUtil.h"
#include "ViewerTestUtil.h"
#include "compiledlog/LogExport.h"
#include "foundation/Pictures.h"
#include "platform/metafile_support.h"

namespace {

using fixture::QntFixtureWriter;

// The block limit (mean channel difference of an 8 x 8 block) and the mean
// over all blocks.
constexpr double kWorstBlock = 85.0;
constexpr double kMeanDifference = 8.0;
constexpr int kBlock = 8;

// A log with what clipping and fills are made of: a filled header box with
// text, pattern fills whose strokes reach past their boxes, a big symbol at
// the top of the body (clipped to the body band), depth labels, a footer.
QntFixtureWriter ClippedLog()
{
    fixture::QntHeaderFields h;
    h.topY = 0;
    h.bottomY = -500;
    fixture::QntFixtureWriter w = viewertest::PagedLog(-500, h);
    w.color(0x000000);
    // Long diagonal strokes: every tile reaches well past its cell.
    w.patternColored(1.0, 0, 2.5, -150, 3, 1, 1, 4, 0x00FFFFFF, 0x00000080, 1, 0);
    w.patternColored(1.0, -150, 2.5, -320, 3, 1, 1, 4, 0x0080FFFF, 0x00008000, 1, 0);
    w.patternColored(3.0, -40, 4.0, -480, 1, 1, 1, 1, 0x00FFD0D0, 0x00800000, 1, 0);
    w.color(0x00C00000);
    w.vectorSymbol(5.5, 0, 0, 2, 1.2, 1.2, 0);
    w.filledRect(6.2, -100, 7.2, -300, 0x0000A0FF);
    return w;
}

QRect DrawnArea(const QImage& img)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qRed(row[x]) < 235 || qGreen(row[x]) < 235 || qBlue(row[x]) < 235) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

mftest::Difference Compare(const QImage& ours, const QImage& theirs)
{
    return mftest::ComparePictures(ours, theirs, kBlock, 40);
}

// A copy of the picture with the pixels of an area that satisfy `pick`
// painted white.
template <class Pick>
QImage Erased(const QImage& img, const QRect& area, Pick pick)
{
    QImage out = img.copy();
    const QRect r = area.intersected(out.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pick(out.pixel(x, y)))
                out.setPixel(x, y, qRgb(255, 255, 255));
    return out;
}

// Exports the log as WMF and EMF, converts both with LibreOffice and
// compares them with our own rendering.
void CompareWithOffice(corv_object& log, const QString& name, const QString& work, bool probeTolerance)
{
    const QString soffice = qEnvironmentVariable("CORVANE_SOFFICE");
    TLogExportOptions raster;
    raster.format = TPictureFormat::Png;
    raster.entireLog = true;
    raster.resolution = 96;
    raster.headerKind = raster.footerKind = 1;
    raster.scale = log.header.VerticalScale;
    const TRasterSize size = ExportPictureSize(log, raster);
    QString error;
    const QImage oursWhole = RenderToBitmap(log, int(size.width), int(size.height), 1, 1, raster.scale, true, 96, 0,
                                            &error);
    ASSERT_FALSE(oursWhole.isNull()) << error.toStdString();
    const QImage ours = oursWhole.copy(DrawnArea(oursWhole)).convertToFormat(QImage::Format_RGB32);
    for (TPictureFormat f : {TPictureFormat::Emf, TPictureFormat::Wmf}) {
        const QString ext = f == TPictureFormat::Emf ? QStringLiteral("emf") : QStringLiteral("wmf");
        SCOPED_TRACE(ext.toStdString());
        TLogExportOptions o = raster;
        o.format = f;
        o.fileName = work + QLatin1Char('/') + name + QLatin1Char('_') + ext + QLatin1Char('.') + ext;
        const TExportOutcome r = ExportLogPicture(log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        QString convertLog;
        const QImage page = mftest::ConvertWithOffice(soffice, o.fileName, work, convertLog).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull()) << convertLog.toStdString();
        const QRect area = DrawnArea(page);
        ASSERT_FALSE(area.isEmpty());
        const QImage theirs =
            page.copy(area).scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        const mftest::Difference d = Compare(ours, theirs);
        std::cout << name.toStdString() << " " << ext.toStdString() << " against LibreOffice: mean block difference "
                  << d.mean << ", worst block " << d.worst << ", blocks over 40: " << d.bad * 100 << "%\n";
        const QString keep = qEnvironmentVariable("CORVANE_KEEP_PICTURES");
        if (!keep.isEmpty()) {
            ours.save(keep + QLatin1Char('/') + name + QStringLiteral("_ours.png"));
            theirs.save(keep + QLatin1Char('/') + name + QStringLiteral("_office_") + ext + QStringLiteral(".png"));
        }
        EXPECT_LT(d.worst, kWorstBlock);
        EXPECT_LT(d.mean, kMeanDifference);
        if (!probeTolerance)
            continue;
        // The tolerance catches a missing label (the red "depth -400" on
        // white in the lower left) and a missing fill (the orange box).
        const QImage noLabel = Erased(ours, QRect(0, ours.height() * 55 / 100, ours.width() / 4, ours.height() / 4),
                                      [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 140 && qBlue(p) < 140; });
        const QImage noFill = Erased(ours, ours.rect(), [](QRgb p) {
            return qRed(p) > 230 && std::abs(qGreen(p) - 0xA0) < 30 && qBlue(p) < 40;
        });
        const double label = Compare(noLabel, theirs).worst, fill = Compare(noFill, theirs).worst;
        std::cout << "  without the label: worst block " << label << "; without the fill: " << fill << "\n";
        EXPECT_GE(label, kWorstBlock);
        EXPECT_GE(fill, kWorstBlock);
    }
}

} // namespace

TEST(ExportViewers, LibreOfficeShowsMetafileExportsAsWeDrawThem)
{
    if (qEnvironmentVariable("CORVANE_SOFFICE").isEmpty())
        GTEST_SKIP() << "CORVANE_SOFFICE is not set (run tests/compiledlog/export_viewers_check.sh)";
    viewertest::PrepareViewerSettings();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    {
        const QString file = work.filePath(QStringLiteral("clipped.qnt"));
        ClippedLog().save(file);
        auto libraries = corvtest::StandardLibraries();
        // Pattern 3: strokes three cells long.
        libraries->patterns[3] = corvtest::PatternOf(10, 10, {{0, 0, 30, 30}, {0, 10, 30, 40}});
        corv_object log(std::move(libraries));
        log.FileName = file;
        ASSERT_TRUE(log.OpenCompiledLog());
        CompareWithOffice(log, QStringLiteral("clipped"), work.path(), true);
    }
    // The shipped sample, compiled by the check script.
    const QString sample = qEnvironmentVariable("CORVANE_EXPORT_SAMPLE");
    const QString system = qEnvironmentVariable("CORVANE_EXPORT_SYSTEM");
    if (!sample.isEmpty()) {
        corv_object log(OpenDeviceLibraries(system + QStringLiteral("/Tarnwick.Pat"), system + QStringLiteral("/Tarnwick.Sym")));
        log.FileName = sample;
        ASSERT_TRUE(log.OpenCompiledLog());
        CompareWithOffice(log, QStringLiteral("sample"), work.path(), false);
    }
}

TEST(ExportViewers, BrowserOpensTheHtmlTableWithEveryPagePicture)
{
    const QString chromium = qEnvironmentVariable("CORVANE_CHROMIUM");
    if (chromium.isEmpty())
        GTEST_SKIP() << "CORVANE_CHROMIUM is not set (run tests/compiledlog/export_viewers_check.sh)";
    viewertest::PrepareViewerSettings();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = work.filePath(QStringLiteral("well.qnt"));
    viewertest::PagedLog().save(file);
    corv_object log(corvtest::StandardLibraries());
    log.FileName = file;
    ASSERT_TRUE(log.OpenCompiledLog());
    log.SetResolution(96);
    ASSERT_EQ(log.CountPages(), 3);
    TLogExportOptions o;
    o.format = TPictureFormat::Html;
    o.fileName = work.filePath(QStringLiteral("well log.html"));
    o.quiet = true;
    ASSERT_TRUE(ExportLogPicture(log, o).ok);

    auto run = [&](const QStringList& extra, QByteArray& out) {
        QProcess p;
        QStringList args{QStringLiteral("--headless"),
                         QStringLiteral("--no-sandbox"),
                         QStringLiteral("--disable-gpu"),
                         QStringLiteral("--disable-background-networking"),
                         QStringLiteral("--disable-component-update"),
                         QStringLiteral("--disable-sync"),
                         QStringLiteral("--no-first-run"),
                         QStringLiteral("--user-data-dir=") + work.filePath(QStringLiteral("browser"))};
        args << extra << QUrl::fromLocalFile(o.fileName).toString();
        p.start(chromium, args);
        const bool done = p.waitForFinished(120000);
        if (!done) {
            p.kill();
            p.waitForFinished();
        }
        out = p.readAllStandardOutput();
        return done;
    };
    // The page as the browser reads it names every picture.
    QByteArray dom;
    ASSERT_TRUE(run({QStringLiteral("--dump-dom")}, dom));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(dom.contains(QStringLiteral("src=\"well log_page_000%1.jpg\"").arg(i).toUtf8())) << dom.toStdString();
    // And shows them: each page's header box lies where its picture is.
    QByteArray ignored;
    const QString shot = work.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(run({QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=900,3300"),
                     QStringLiteral("--hide-scrollbars")},
                    ignored));
    const QImage img = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    auto near = [](QRgb p, QRgb want) {
        return std::abs(qRed(p) - qRed(want)) < 12 && std::abs(qGreen(p) - qGreen(want)) < 12 &&
               std::abs(qBlue(p) - qBlue(want)) < 12;
    };
    const QRgb headerOne = qRgb(0xC0, 0xE0, 0xFF), headerTwo = qRgb(0xC0, 0xFF, 0xC0);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QRgb want = page == 0 ? headerOne : headerTwo;
        const QRect box(100, page * 1056 + 40, 600, 60);
        EXPECT_TRUE(corvtest::AnyIn(img, box, [&](QRgb p) { return near(p, want); }));
    }
}
