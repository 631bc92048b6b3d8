// The readers on inputs that once took time growing faster than their size:
// a data file of 1,000 Multi-Curve sections read into the data editor's
// pages (target: well under a second), and 20,000 LAS curves of one
// mnemonic given unique names (target: under a second). Each is timed at two
// sizes so that the growth shows.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/LasImport.h"

namespace {

QStringList MultiCurveSections(int count)
{
    QStringList lines{QStringLiteral("SETUP:\t0\t-100")};
    for (int i = 0; i < count; ++i) {
        lines << QStringLiteral("MULTICURVE:") << QStringLiteral("\"A\" \"B\"") << QStringLiteral("END-DATA:");
    }
    lines << QStringLiteral("END-LOG:");
    return lines;
}

void BM_ReadMultiCurveSections(benchmark::State& state)
{
    state.SetLabel("goal: 1,000 sections well under 1 s, linear");
    const QStringList lines = MultiCurveSections(int(state.range(0)));
    for (auto _ : state) {
        TDataDocument doc;
        ReadDataLines(doc, lines);
        benchmark::DoNotOptimize(doc.PageCount());
    }
}
BENCHMARK(BM_ReadMultiCurveSections)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_UniqueCurveNames(benchmark::State& state)
{
    state.SetLabel("goal: 20,000 names under 1 s, linear");
    const QStringList names(int(state.range(0)), QStringLiteral("SFLA"));
    for (auto _ : state)
        benchmark::DoNotOptimize(UniqueCurveNames(names));
}
BENCHMARK(BM_UniqueCurveNames)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
