// The page-layout text formatter: one text block of about 5,000 characters
// of prose laid out and drawn into a 6.5-inch column of 10-point text, at
// screen and printer resolution ("per_block", seconds), and the cost of a
// formatter's one measurement of its font ("per_formatter").
#include <benchmark/benchmark.h>

#include "pagelayout/QWTextObjects.h"
#include "pagelayout/TextFormat.h"
#include "platform/RecordingCanvas.h"

#include <QGuiApplication>

namespace {

// Whole copies of the sentence are appended until the length reaches 5000, so the text ends on a
// full copy and overshoots by less than one.
QString Prose()
{
    static const QString words = QStringLiteral(
        "Sandstone, fine to medium-grained, light grey, well sorted, sub-rounded quartz grains with traces of "
        "glauconite and pyrite; thin interbeds of dark fissile shale, calcareous cement, moderately hard. ");
    QString s;
    while (s.size() < 5000)
        s += words;
    return s;
}

void BM_TextBlock(benchmark::State& state)
{
    state.SetLabel("no goal set: per_block compared between runs");
    const int dpi = int(state.range(0));
    qw::TQWTextBlock block(1);
    // Page units are hundredths of an inch: 650 wide is 6.5 inches, which at scale 100 comes to
    // 624 pixels at 96 dpi and 3900 at 600 dpi.
    block.SetBounds(qw::TRect{0, 0, 650, 100});
    block.Text = Prose();
    block.Font.Size = 10;
    plat::RecordingCanvas canvas(dpi, plat::Size{100000, 100000});
    canvas.setRecordState(false);
    qw::TExportDraw draw(&canvas);
    draw.SetScale(100, dpi, dpi);
    for (auto _ : state) {
        // Clearing inside the loop keeps one pass's output from piling up on the next; its cost
        // counts towards per_block.
        canvas.clear();
        block.Draw(draw);
    }
    // The rate is iterations over time and kInvert turns it over, giving seconds per draw: 200
    // draws in 0.5 s report 0.0025.
    state.counters["per_block"] = benchmark::Counter(double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextBlock)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_Formatter(benchmark::State& state)
{
    state.SetLabel("no goal set: per_formatter compared between runs");
    plat::RecordingCanvas canvas(96);
    plat::Font f;
    f.face = QStringLiteral("Arial");
    for (auto _ : state) {
        // Built anew on each pass, so the constructor's work is what gets timed; canvas and font
        // are set up once outside.
        qw::TTextFormat format(canvas, f, 10, 96);
        benchmark::DoNotOptimize(format.LineHeight);
    }
    state.counters["per_formatter"] = benchmark::Counter(double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Formatter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is constructed, since Qt picks its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
