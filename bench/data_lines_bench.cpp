// The data file's one line reader on long lines: a data file whose stray
// line is 1 MB, 16 MB and 50 MB long is read line by line (the time grows
// with the line's length, not its square), and one whose line passes the
// limit (200 MB) is refused once the limit is passed.
//
// On a file of a million curve rows, the line reader alone is timed beside
// the compiler's reader of lines and cells (TTextReader: every row's depth
// and value read as numbers) and the compiler's whole parse into the column
// store, each printed with its rows per second. The whole compile of that
// file is timed by data_path_bench.
#include <benchmark/benchmark.h>

#include "compiler/BinaryData.h"
#include "compiler/TextToBinary.h"
#include "foundation/DataFileLines.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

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
    state.SetLabel("goal: MB/s flat as the line grows; the 200 MB line refused");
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

// A data file of one page (`keyword`, its line) of `rows` rows, each made
// by `row`, written a block of about 1 MB at a time.
QString WriteOnePageFile(const QString& p, const char* keyword, int rows, const std::function<QByteArray(int)>& row)
{
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray("SETUP:\t0\t-100000\r\n") + keyword + "\r\n");
        QByteArray block;
        for (int r = 0; r < rows; ++r) {
            block += row(r);
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
        f.write("END-DATA:\r\nEND-LOG:\r\n");
    }
    return p;
}

constexpr int kRows = 1000000;

// A data file of one curve page of a million rows, made once a run.
const QString& MillionRowFile()
{
    static QTemporaryDir dir;
    static const QString path =
        WriteOnePageFile(dir.filePath(QStringLiteral("million.dat")), "CURVE:\tGAMMA", kRows, [](int r) {
            return QByteArray::number(-r * 0.1, 'f', 1) + '\t' + QByteArray::number((r * 37) % 200 + 0.25, 'f', 2) +
                   "\r\n";
        });
    return path;
}

void rowsPerSecond(benchmark::State& state)
{
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// The one line reader: the file's lines, no field read.
void BM_MillionRows_DataFileLines(benchmark::State& state)
{
    state.SetLabel("no goal of its own: the compile goal is data_path_bench");
    const QString& path = MillionRowFile();
    for (auto _ : state) {
        TDataLineSource source(path);
        const char* p = nullptr;
        std::size_t n = 0, bytes = 0;
        std::ptrdiff_t moved = 0;
        while (source.next(nullptr, p, n, moved))
            bytes += n;
        benchmark::DoNotOptimize(bytes);
    }
    rowsPerSecond(state);
}
BENCHMARK(BM_MillionRows_DataFileLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compiler's reader on the same file: its lines (through the one line
// reader) and every row's two cells read as numbers.
void BM_MillionRows_CompilerReader(benchmark::State& state)
{
    state.SetLabel("no goal of its own: the compile goal is data_path_bench");
    const QString& path = MillionRowFile();
    for (auto _ : state) {
        TTextReader reader(path);
        double sum = 0;
        for (TDataWalkStep step = reader.Next(); step != TDataWalkStep::End; step = reader.Next()) {
            if (step != TDataWalkStep::Row)
                continue;
            double d = 0, v = 0;
            if (reader.ReadFloat(d) && reader.ReadFloat(v))
                sum += d + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    rowsPerSecond(state);
}
BENCHMARK(BM_MillionRows_CompilerReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compiler's whole parse of `path` into a column store, once an
// iteration.
void ParseWholeFile(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TBinaryData store(true, 0, 0, 0, 0, 0);
        TTextToBinary parser(path, &store);
        parser.Convert();
        if (parser.ErrorCode != 0)
            state.SkipWithError("the parse failed");
    }
}

// The compiler's whole parse of the file into the column store.
void BM_MillionRows_CompilerParse(benchmark::State& state)
{
    state.SetLabel("no goal of its own: the parse goal is data_path_bench");
    ParseWholeFile(state, MillionRowFile());
    rowsPerSecond(state);
}
BENCHMARK(BM_MillionRows_CompilerParse)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kTextRows = 200000;

// A data file of one TEXT-COLUMN page of 200,000 rows, each text over three
// lines (one of them cut inside a word, one empty), made once a run.
const QString& TextRowFile()
{
    static QTemporaryDir dir;
    static const QByteArray cut(120, 'w');
    static const QString path =
        WriteOnePageFile(dir.filePath(QStringLiteral("texts.dat")), "TEXT-COLUMN:\tNOTES", kTextRows, [](int r) {
            return QByteArray::number(-r * 0.1, 'f', 1) + "\tgrey sandstone, fine grained\r\n" + cut +
                   "\r\n\r\nwith shell fragments " + QByteArray::number(r) + "^\r\n";
        });
    return path;
}

// The compiler's whole parse of the text rows: every text's lines joined.
void BM_TextRows_CompilerParse(benchmark::State& state)
{
    state.SetLabel("no goal of its own: the parse goal is data_path_bench");
    ParseWholeFile(state, TextRowFile());
    state.counters["rows/s"] = benchmark::Counter(double(kTextRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextRows_CompilerParse)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The compiler's parse keeps its column files in a folder of the user's:
    // a home of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("CORVANE_UNATTENDED", "1");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
