// The plot tool as a user starts it: the listing, the operations, the
// picture and the refusal of a damaged file.
#include <gtest/gtest.h>

#include "support/ToolRun.h"

#include "EveryRecord.h"
#include "PlotFixture.h"

#include "foundation/PatternLibrary.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotOps.h"
#include "support/FullTmpfs.h"
#include "support/StrokeCountingCanvas.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace plotfixture;

namespace {

test::ToolRun Tool(const QStringList& args) { return test::RunTool(QStringLiteral("pagenfold_plot"), args); }

} // namespace

TEST(PlotTool, ListsEveryRecordWithEveryFieldAsWritten)
{
    QTemporaryDir dir;
    const EveryRecordFile every = MakeEveryRecordFile();
    const QString path = dir.filePath("every.gm6");
    ASSERT_TRUE(every.file.save(path));
    const test::ToolRun r = Tool({path});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "version QW32F");
    EXPECT_EQ(lines[1], "dimensions xmin=0 xmax=50 ymin=0 ymax=40 zmin=0 zmax=1");
    for (const WrittenRecord& rec : every.records) {
        const QString tag = QStringLiteral(" type=%1 ").arg(rec.type);
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(tag); });
        ASSERT_NE(it, lines.end()) << rec.type;
        const QString line = *it + QLatin1Char(' ');
        for (const QString& field : rec.fields)
            EXPECT_TRUE(line.contains(QLatin1Char(' ') + field + QLatin1Char(' ')))
                << rec.type << " " << field.toStdString();
        for (const QString& item : rec.items)
            EXPECT_TRUE(line.contains(item)) << rec.type << " " << item.toStdString();
    }
}

TEST(PlotTool, OperationsPictureAndRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gm6");
    ASSERT_TRUE(PlotFile(0, 100, 0, 50).layer(0, 1).record(43, Line(0, 0, 0, 100, 50, 0, 1, 255)).save(path));
    const test::ToolRun ops = Tool({path, "--ops"});
    ASSERT_EQ(ops.exitCode, 0) << ops.errors.toStdString();
    EXPECT_EQ(ops.out.trimmed(), "line layer=0 pen=0/1/255 color=255 (0,0) (100,50)");

    const QString png = dir.filePath("two.png");
    const test::ToolRun pic = Tool({path, "--png", png, "--dpi", "50", "--scale", "50"});
    ASSERT_EQ(pic.exitCode, 0) << pic.errors.toStdString();
    const QImage img(png);
    ASSERT_EQ(img.size(), QSize(102, 52)); // 2 x 1 inches at 50 dpi, and a pixel each side
    EXPECT_EQ(img.pixel(1, 51) & 0xFFFFFF, 0xFF0000u);  // the line starts at the bottom-left (x 0 + 1, y last row)
    EXPECT_EQ(img.pixel(101, 1) & 0xFFFFFF, 0xFF0000u); // and ends at the top-right, both end pixels painted

    const QString bad = dir.filePath("bad.gm6");
    ASSERT_TRUE(PlotFile().record(44, Polyline(0, 1 << 30), Points({{0, 0}})).save(bad));
    for (const QStringList& args : {QStringList{bad}, QStringList{bad, "--ops"}, QStringList{bad, "--png", png}}) {
        const test::ToolRun r = Tool(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.errors.contains(bad)) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains("record 2 (type 44)")) << r.errors.toStdString();
    }
    const QString old = dir.filePath("old.gm6");
    ASSERT_TRUE(PlotFile(0, 1, 0, 1, QByteArray("QW31\0\0\0\0", 8)).save(old));
    const test::ToolRun r = Tool({old});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("not a plot file")) << r.errors.toStdString();
}

// A payload shorter than its layout keeps the fields it leaves out from the
// last record of its type, the count of trailing items included: the tool
// reads such a file as the program draws it.
TEST(PlotTool, ShortPayloadsAreReadAsTheProgramReadsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.gm6");
    PlotFile f = PlotFile(0, 100, 0, 100).layer(0, 1);
    f.record(44, Polyline(0, 32), Points({{0, 0}, {10, 10}}));
    // Layer, pen and the first bytes of the label: the point count is the
    // last polyline's, and two points follow.
    f.rawRecord(44, 20, Polyline(0, 0).bytes().left(20) + Points({{20, 20}, {30, 40}}));
    f.record(43, Line(0, 1, 2, 3, 4));
    ASSERT_TRUE(f.save(path));

    pfw::TPlotOpRecorder program{QString(), QString()};
    program.FileName = path;
    program.LayerFilter = true;
    ASSERT_TRUE(program.Play());
    ASSERT_EQ(program.Ops.size(), 3u);

    const test::ToolRun list = Tool({path});
    ASSERT_EQ(list.exitCode, 0) << list.errors.toStdString();
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 6); // version, dimensions, and six records
    EXPECT_TRUE(lines[6].startsWith("4 @")) << lines[6].toStdString();
    EXPECT_TRUE(lines[6].contains("length=20 Polyline")) << lines[6].toStdString();
    EXPECT_TRUE(lines[6].contains("items=2 (20,20) (30,40)")) << lines[6].toStdString();
    EXPECT_TRUE(lines[7].contains("type=43 length=94 Line")) << lines[7].toStdString();

    const test::ToolRun ops = Tool({path, "--ops"});
    ASSERT_EQ(ops.exitCode, 0) << ops.errors.toStdString();
    EXPECT_EQ(ops.out.trimmed().split(QLatin1Char('\n')), program.Lines());
}

// The listing and the operations are written as the file is read: a file
// damaged at its end gives what comes before the damage, then the refusal.
// Each refusal names the file and the record.
TEST(PlotTool, OutputComesAsTheFileIsReadAndRefusalsNameTheRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("late.gm6");
    PlotFile f = PlotFile(0, 100, 0, 50).layer(0, 1);
    for (int i = 0; i < 3; ++i)
        f.record(43, Line(0, i, 0, i, 50, 0, 1, 255));
    f.record(44, Polyline(0, 1 << 20), Points({{0, 0}}));
    ASSERT_TRUE(f.save(path));
    const test::ToolRun list = Tool({path});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.contains("5 @")) << list.out.toStdString();
    EXPECT_TRUE(list.errors.contains(path)) << list.errors.toStdString();
    EXPECT_TRUE(list.errors.contains("record 6 (type 44)")) << list.errors.toStdString();
    const test::ToolRun ops = Tool({path, "--ops"});
    EXPECT_EQ(ops.exitCode, 1);
    EXPECT_EQ(ops.out.count("line layer=0"), 3) << ops.out.toStdString();
    EXPECT_TRUE(ops.errors.contains("record 6 (type 44)")) << ops.errors.toStdString();

    struct Case {
        const char* name;
        PlotFile file;
        QStringList extra;
        const char* record;
    };
    const Case cases[] = {
        {"old", PlotFile(0, 1, 0, 1, QByteArray("QW31\0\0\0\0", 8)), {}, "record 0 (type 0)"},
        {"nodims", PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8)).record(43, Line(0, 0, 0, 1, 1)), {},
         "record 1 (type 43)"},
        {"nodims_ops", PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8)).record(43, Line(0, 0, 0, 1, 1)),
         {"--ops"}, "record 1 (type 43)"},
        {"noextent", PlotFile(10, 0, 0, 1), {"--png", dir.filePath("x.png")}, "record 1 (type 11)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".gm6");
        ASSERT_TRUE(c.file.save(file));
        const test::ToolRun r = Tool(QStringList{file} + c.extra);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.contains(file)) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.record))) << r.errors.toStdString();
    }
}

// Plots whose extent gives no picture of a sane size at the resolution
// asked (the fuzzing round's reproducers): refused naming the dimensions
// record, where the picture size was once computed past the range of int.
TEST(PlotTool, AHugeExtentIsRefusedNamingTheDimensionsRecord)
{
    QTemporaryDir dir;
    for (const char* name : {"huge_1e15.gm6", "huge_x_zero_y.gm6"}) {
        SCOPED_TRACE(name);
        const QString file = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/reproducers/plot_file/") + name;
        ASSERT_TRUE(QFile::exists(file));
        const test::ToolRun r = Tool({file, "--png", dir.filePath("huge.png")});
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.errors.contains("record 1 (type 11)")) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains("too large")) << r.errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("huge.png")));
    }
    // A plot that fits once reduced is drawn, reduced.
    const QString wide = dir.filePath("wide.gm6");
    ASSERT_TRUE(PlotFile(0, 1e6, 0, 10).layer(0, 1).record(43, Line(0, 0, 5, 1e6, 5, 0, 1, 255)).save(wide));
    const test::ToolRun r = Tool({wide, "--png", dir.filePath("wide.png")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QImage img(dir.filePath("wide.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(qint64(img.width()) * img.height(), 8388608);
}

// A pattern fill too dense to draw stroke by stroke is drawn as a hatch, and
// the tool says so.
TEST(PlotTool, AFillBeyondTheStrokeBoundIsAHatchAndSaidSo)
{
    QTemporaryDir dir;
    const QString library = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat");
    for (const double density : {1.0, 1e-4}) {
        SCOPED_TRACE(density);
        Payload rect(121);
        rect.pen(4, 0, 1, 0xFFFFFF).f64(13, 20).f64(21, 20).f64(29, 80).f64(37, 80).u8(50, 1).i32(51, 5);
        rect.pen(55, 0, 1, 255).f64(64, density).u8(72, 1);
        const QString path = dir.filePath("dense.gm6");
        ASSERT_TRUE(PlotFile(0, 100, 0, 100).layer(0, 1).record(49, rect).save(path));
        const test::ToolRun r = Tool({path, "--png", dir.filePath("dense.png"), "--patterns", library});
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_EQ(r.errors.contains("were drawn as a hatch"), density < 1) << r.errors.toStdString();
        EXPECT_FALSE(QImage(dir.filePath("dense.png")).isNull());
    }
}

// A picture that cannot be written whole leaves the old one as it was, and
// the tool says why and fails.
TEST(PlotTool, APictureOnAFullDiskKeepsTheOldOneAndFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gm6");
    ASSERT_TRUE(PlotFile(0, 100, 0, 50).layer(0, 1).record(43, Line(0, 0, 0, 100, 50, 0, 1, 255)).save(path));
    const QString full = dir.filePath("Full");
    const test::FullTmpfs tmpfs(full);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << tmpfs.why().toStdString();
    const QString png = full + QStringLiteral("/two.png");
    // An old picture larger than the new one would need: truncating it in
    // place would give back all the room the new one takes.
    QByteArray old(64 * 1024, 'p');
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    tmpfs.Fill();
    const test::ToolRun r = Tool({path, "--png", png, "--dpi", "300", "--scale", "10"});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(png)) << r.errors.toStdString();
    EXPECT_FALSE(r.out.contains("wrote")) << r.out.toStdString();
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old) << "the old picture is kept whole";
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"FILL", "two.png"}));
}

namespace {

// A plot of `count` rectangles 100 units square in rows of 8, each filled
// with library pattern 5 at `density`.
QString PatternRectanglesPlot(const QString& path, int count, double density)
{
    PlotFile plot(0, 800, 0, 100.0 * ((count + 7) / 8));
    plot.layer(0, 1);
    for (int i = 0; i < count; ++i) {
        const double x = 100.0 * (i % 8), y = 100.0 * (i / 8);
        Payload rect(121);
        rect.pen(4, 0, 1, 0xFFFFFF).f64(13, x).f64(21, y).f64(29, x + 100).f64(37, y + 100).u8(50, 1).i32(51, 5);
        rect.pen(55, 0, 1, 255).f64(64, density).u8(72, 1);
        plot.record(49, rect);
    }
    EXPECT_TRUE(plot.save(path));
    return path;
}

// The strokes a plot draws at 100 units an inch on a 96 dpi device.
std::int64_t PlotStrokes(const QString& path, const QString& library)
{
    pfw::pfw2can_object plot(library, QString());
    EXPECT_TRUE(plot.OpenPlotFile(path)) << plot.Refusal.toStdString();
    plot.IsOpen = false;
    plot.Stream.Clear();
    const int width = 8 * 96 + 2, height = int((plot.PlotDimensions.YMax / 100) * 96) + 2;
    testsupport::StrokeCountingCanvas canvas(96, plat::Size{width, height});
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 96;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, width, height};
    plot.Landscape = true;
    EXPECT_TRUE(plot.Play());
    return canvas.strokes;
}

} // namespace

// Many fills of one plot each just under the bound of one fill: the plot
// draws at most the strokes of one job, and the tool says so once.
TEST(PlotTool, ThePatternStrokesOfAPlotAreBoundedNotOnlyThoseOfOneFill)
{
    QTemporaryDir dir;
    const QString library = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat");
    // The density at which one fill draws somewhat fewer strokes than the
    // bound of one fill (more would make it a hatch of its own).
    double density = 0;
    std::int64_t one = 0;
    for (const double d : {0.2, 0.1, 0.07, 0.05, 0.03}) {
        const std::int64_t n = PlotStrokes(PatternRectanglesPlot(dir.filePath("one.gm6"), 1, d), library);
        TakeSimplifiedPatternFills();
        if (n > 0 && n < kMaxPatternFillStrokes) {
            density = d;
            one = n;
        }
    }
    ASSERT_GT(one, 10000) << "each fill is drawn stroke by stroke";
    // Without a bound for the whole plot, its fills would draw twice the
    // strokes a job may draw.
    const int count = int(2 * kMaxJobPatternStrokes / one) + 1;
    ASSERT_LE(count, 400);
    const QString many = PatternRectanglesPlot(dir.filePath("many.gm6"), count, density);
    TakeJobHatchedPatternFills();
    const std::int64_t all = PlotStrokes(many, library);
    EXPECT_LE(all, kMaxJobPatternStrokes);
    EXPECT_GE(TakeJobHatchedPatternFills(), count / 4);

    const test::ToolRun r = Tool({many, "--png", dir.filePath("many.png"), "--dpi", "96", "--scale", "100", "--patterns",
                            library});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.errors.count("together the fills would need"), 1) << r.errors.toStdString();
}
