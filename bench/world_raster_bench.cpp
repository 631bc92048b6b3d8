// World rasters: a 16384 x 16384 grey picture of a few hundred KB (a scanned
// map) with its world file. The World Options dialog learns the picture's
// extent at every keystroke that leaves both names valid (and on Auto Scale
// and Apply); the raster is placed (its extent, the scale that fits its
// 6 x 6 inch box, the first drawing on the screen), drawn at 48 dpi and
// printed to PDF. The picture's size comes from its header and the picture
// is read a few rows at a time straight into its drawn size, never held
// whole. Counters: processor time (cpu_s) and the peak resident memory
// above what the process held before (peak_mb), beside their goals.
#include <benchmark/benchmark.h>

#include "BenchSteps.h"

#include "pagelayout/QWDraw.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kSide = 16384;

struct WorldPicture {
    QString picture, world;
};

const WorldPicture& Picture()
{
    static QTemporaryDir dir;
    static const WorldPicture files = [] {
        WorldPicture f{dir.filePath(QStringLiteral("map.png")), dir.filePath(QStringLiteral("map.pgw"))};
        QImage img(kSide, kSide, QImage::Format_Grayscale8);
        for (int y = 0; y < kSide; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < kSide; ++x)
                row[x] = uchar(((x / 64) + (y / 64)) % 2 ? 230 : 40);
        }
        img.save(f.picture, "PNG");
        // One metre a pixel, the top-left corner at (500000, 6000000).
        plat::WriteFileSafely(f.world, QByteArray("1.0\n0.0\n0.0\n-1.0\n500000.5\n6000000.5\n"));
        return f;
    }();
    return files;
}

// A world raster of the picture in a 6 x 6 inch box at the scale that fits
// it, as World Options' Auto Scale sets it.
std::unique_ptr<qw::TQWWorldRaster> Place()
{
    auto o = std::make_unique<qw::TQWWorldRaster>(1);
    o->PictureName = o->WorkingFile = Picture().picture;
    o->WorldName = o->WorkingWorld = Picture().world;
    o->Bounds = qw::TRect{100, 100, 700, 700};
    o->UpdateGeometry();
    double l = 0, t = 0, r = 0, b = 0;
    if (!qw::ReadWorldExtent(o->WorkingFile, o->WorkingWorld, l, t, r, b))
        return nullptr;
    o->Scale = qw::WorldAutoScale(l, t, r, b, 6, 6, o->HMargin, o->VMargin);
    return o;
}

// The extent World Options reads at a keystroke: the header only.
void BM_WorldExtentAtAKeystroke(benchmark::State& state)
{
    Picture();
    benchsteps::StepCost cost;
    bool ok = false;
    for (auto _ : state)
        cost.keepLarger(benchsteps::Measure([&] {
            double l = 0, t = 0, r = 0, b = 0;
            ok = qw::ReadWorldExtent(Picture().picture, Picture().world, l, t, r, b) && r - l == kSide;
        }));
    if (!ok)
        state.SkipWithError("the extent was not read");
    benchsteps::ReportAgainstGoals(state, cost, 16, 0.1);
}
BENCHMARK(BM_WorldExtentAtAKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Placed: the extent, the scale, and the first drawing on the screen.
void BM_WorldRasterPlaced(benchmark::State& state)
{
    Picture();
    benchsteps::StepCost cost;
    bool drawn = false;
    for (auto _ : state) {
        state.PauseTiming();
        plat::BitmapCanvas screen(900, 900, 96);
        qw::TDraw draw(&screen);
        draw.SetScale(100, 96, 96);
        state.ResumeTiming();
        cost.keepLarger(benchsteps::Measure([&] {
            const auto o = Place();
            if (o)
                o->Draw(draw);
            drawn = o && !o->Cache.isNull();
        }));
    }
    if (!drawn)
        state.SkipWithError("the world raster was not drawn");
    benchsteps::ReportAgainstGoals(state, cost);
}
BENCHMARK(BM_WorldRasterPlaced)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WorldRasterDrawnAt48Dpi(benchmark::State& state)
{
    const auto o = Place();
    if (!o) {
        state.SkipWithError("the world file was not read");
        return;
    }
    benchsteps::StepCost cost;
    bool drawn = false;
    for (auto _ : state) {
        state.PauseTiming();
        plat::BitmapCanvas page(8 * 48, 8 * 48, 48);
        qw::TExportDraw draw(&page);
        draw.SetScale(100, 48, 48);
        state.ResumeTiming();
        cost.keepLarger(benchsteps::Measure([&] {
            o->Changed = true;
            o->Draw(draw);
        }));
        drawn = page.image().pixel(4 * 48, 4 * 48) != qRgb(255, 255, 255);
    }
    if (!drawn)
        state.SkipWithError("the world raster was not drawn");
    benchsteps::ReportAgainstGoals(state, cost);
}
BENCHMARK(BM_WorldRasterDrawnAt48Dpi)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WorldRasterPrintedToPdf(benchmark::State& state)
{
    std::unique_ptr<qw::TQWWorldRaster> o = Place();
    if (!o) {
        state.SkipWithError("the world file was not read");
        return;
    }
    benchsteps::PrintOnePictureToPdf(state, o.release());
}
BENCHMARK(BM_WorldRasterPrintedToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsteps::RunDrawingBenchmarks(argc, argv, [] { Picture(); });
}
