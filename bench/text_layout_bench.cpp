// Lays out 10,000 descriptions of 200 to 2000 characters in a 1.75 inch
// column of 9-point text, as the compiler measures description columns, and
// reports the time per description ("per_description", seconds).
#include <benchmark/benchmark.h>

#include "foundation/TextFormat.h"
#include "platform/QPainterCanvas.h"

#include <QGuiApplication>
#include <QStringList>
#include <random>

namespace {

std::vector<QString> MakeDescriptions(int count)
{
    static const QStringList words = {
        "Sandstone,", "fine", "to", "medium-grained,", "light", "grey,", "well", "sorted,", "sub-rounded",
        "quartz", "grains", "with", "traces", "of", "glauconite", "and", "pyrite;", "thin", "interbeds",
        "dark", "fissile", "shale", "(2-5", "cm),", "calcareous", "cement,", "moderately", "hard.", "Porosity",
        "poor", "fair,", "no", "visible", "oil", "stain.", "Limestone:", "oolitic,", "argillaceous", "W"};
    // The fixed seed gives the same texts on each run with the same standard library, so times can
    // be compared.
    std::mt19937 gen(2024);
    std::uniform_int_distribution<int> length(200, 2000);
    std::vector<QString> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int n = length(gen);
        QString s;
        // The last word may overshoot n, so the cut to n below can end a text in mid-word. A line
        // break, drawn about once in 40 gaps, counts as two characters.
        while (s.size() < n) {
            if (!s.isEmpty())
                s += (gen() % 40 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
            s += words.at(int(gen() % words.size()));
        }
        out.push_back(s.left(n));
    }
    return out;
}

const std::vector<QString>& Descriptions()
{
    // Built on the first call and kept, because the benchmark function is entered again for each
    // resolution and while the library settles its iteration count.
    static const std::vector<QString> d = MakeDescriptions(10000);
    return d;
}

void LayOutDescriptions(benchmark::State& state)
{
    state.SetLabel("no goal set: per_description compared between runs");
    const int dpi = int(state.range(0));
    // Fetched before the timed loop, so making the texts is not measured.
    const auto& texts = Descriptions();
    plat::BitmapCanvas canvas(1, 1, dpi);
    plat::Font font;
    font.face = QStringLiteral("Arial");
    // 9 points is 12 pixels at 96 dpi and 75 at 600, stored as -12 and -75.
    font.height = -int(9.0 * dpi / 72 + 0.5);
    canvas.setFont(font);
    TTextFormat tf(canvas, font, 9, dpi);
    // 168 pixels at 96 dpi, 1050 at 600.
    const int column = int(1.75 * dpi + 0.5);
    long long lines = 0;
    for (auto _ : state) {
        for (const QString& t : texts) {
            plat::Rect r{0, 0, column, 0};
            tf.DrawText(t, r, tfWordBreak | tfMeasureOnly);
            lines += tf.LineCount();
            benchmark::DoNotOptimize(r);
        }
    }
    // The rate is texts times iterations over the time; kInvert turns it into seconds per text.
    state.counters["per_description"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The sum runs over all iterations, hence both divisions.
    state.counters["lines_per_description"] = double(lines) / double(state.iterations()) / double(texts.size());
}

} // namespace

BENCHMARK(LayOutDescriptions)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
