// The data file's one line reader on long lines: a data file whose stray
// line is 1 MB, 16 MB and 50 MB long is read line by line (the time grows
// with the line's length, not its square), and one whose line passes the
// limit (200 MB) is refused once the limit is passed. The 1M-row file's
// parse is timed by data_path_bench.
#include <benchmark/benchmark.h>

#include "foundation/DataFileLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QString LongLineFile(const QTemporaryDir& dir, qint64 lineBytes)
{
    const QString path = dir.filePath(QStringLiteral("long%1.dat").arg(lineBytes));
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly)) {
        f.write("SETUP:\t0\t-100\r\n");
        const QByteArray chunk(1 << 20, 'w');
        for (qint64 left = lineBytes; left > 0; left -= chunk.size())
            f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
        f.write("\r\nEND-LOG:\r\n");
    }
    return path;
}

void BM_ReadLongLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = LongLineFile(dir, state.range(0) << 20);
    bool refused = false;
    for (auto _ : state) {
        try {
            TDataLineSource source(path);
            const char* p = nullptr;
            std::size_t n = 0;
            std::ptrdiff_t moved = 0;
            std::size_t longest = 0;
            while (source.next(nullptr, p, n, moved))
                longest = std::max(longest, n);
            benchmark::DoNotOptimize(longest);
        } catch (const std::runtime_error&) {
            refused = true;
        }
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ReadLongLine)->Arg(1)->Arg(16)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
