// Raster objects on the page: a 10,000 x 10,000 picture (a JPEG, as a
// scanned core photo is) loaded and resampled to its 7 x 7 inch page
// rectangle at 96 dpi, and a redraw of the same object from its cache.
#include <benchmark/benchmark.h>

#include "pagelayout/QWDraw.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

constexpr int kSide = 10000;

const QString& PictureFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        QImage img(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kSide; ++x)
                row[x] = qRgb((x / 40) % 256, (y / 40) % 256, ((x + y) / 97) % 256);
        }
        const QString f = dir.filePath(QStringLiteral("core.jpg"));
        plat::WriteFileSafely(f, plat::WriteJpeg(img, 85));
        return f;
    }();
    return file;
}

std::unique_ptr<qw::TQWRaster> MakeRaster()
{
    auto r = std::make_unique<qw::TQWRaster>(1);
    r->PictureName = r->WorkingFile = PictureFile();
    r->Bounds = qw::TRect{100, 100, 800, 800};
    r->UpdateGeometry();
    r->EqualScale = true;
    return r;
}

void BM_LoadAndResampleToPage(benchmark::State& state)
{
    const auto raster = MakeRaster();
    plat::BitmapCanvas screen(900, 900, 96);
    qw::TDraw draw(&screen);
    draw.SetScale(100, 96, 96);
    for (auto _ : state) {
        raster->Changed = true; // render again
        raster->Draw(draw);
    }
    if (raster->Cache.width() < 600)
        state.SkipWithError("the picture was not rendered");
    state.counters["goal_seconds"] = 1.0;
}
BENCHMARK(BM_LoadAndResampleToPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The resampler alone on a 10,000 x 10,000 bitmap already in memory (what a
// picture kind without a reduced decoding, such as PNG, costs on top of its
// decoding).
void BM_ResampleWholeBitmap(benchmark::State& state)
{
    QImage img(kSide, kSide, QImage::Format_ARGB32);
    img.fill(qRgb(120, 60, 30));
    for (auto _ : state) {
        const QImage out = qw::ResampleBitmap32(img, 650, 650, qw::sfMitchell);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_ResampleWholeBitmap)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RedrawFromCache(benchmark::State& state)
{
    const auto raster = MakeRaster();
    plat::BitmapCanvas screen(900, 900, 96);
    qw::TDraw draw(&screen);
    draw.SetScale(100, 96, 96);
    raster->Draw(draw);
    for (auto _ : state)
        raster->Draw(draw);
    if (raster->Cache.isNull())
        state.SkipWithError("no cache");
    state.counters["goal_milliseconds"] = 50;
}
BENCHMARK(BM_RedrawFromCache)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::Screen::pin(96, 1920, 1080);
    PictureFile();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
