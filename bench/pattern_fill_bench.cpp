// Pattern fills on a 300 dpi page: 10,000 rectangles filled from the shipped
// lithology library through DrawPatternFile; reports fills per second.
#include "BenchSteps.h"

#include "foundation/PatternLibrary.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

void BM_PatternFills(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("Tarnwick.Pat"));
    QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat"), lib);
    // A letter page at 300 dpi.
    plat::BitmapCanvas page(2550, 3300, 300);
    constexpr int kFills = 10000;
    for (auto _ : state) {
        TPatternDrawingPass pass; // one page drawn
        for (int i = 0; i < kFills; ++i) {
            const int col = i % 10, row = (i / 10) % 100;
            const int left = col * 255, top = row * 33;
            DrawPatternFileClipped(lib, page, MakePatternFill(1 + i % 40, plat::clWhite, plat::clBlack, 3.0, 0),
                                   left, top, left + 250, top + 30, true);
        }
    }
    // The page must show the patterns: count the foreground pixels of a band.
    long ink = 0;
    const QImage& img = page.image();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += (img.pixel(x, y) & 0xFFFFFF) == 0;
    if (ink < 1000)
        state.SkipWithError("the filled page is blank");
    state.counters["fills_per_second"] =
        benchmark::Counter(double(kFills) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["goal_fills_per_second"] = 100000;
    ClosePatternLibraries();
}
BENCHMARK(BM_PatternFills)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchsteps::RunDrawingBenchmarks(argc, argv); }
