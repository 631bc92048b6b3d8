// Reads a generated LAS 2.0 file of about 100 MB (20 curves) through the LAS
// reader's header and data passes and reports the data pass's speed in MB/s
// (goal: at least 200 MB/s) and the peak memory of the process.
#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dataeditor/LasReader.h"

namespace {

// Times TLASReader on one generated file that is shared by the whole run. The file is made on the
// first call of files(), which comes before the timing loop, so writing it is not counted. Each
// iteration starts with a new reader, takes the header, marks the curves to read and then reads
// the data into a new vector.
constexpr int kCurves = 20;
constexpr qint64 kTargetBytes = 100LL * 1000 * 1000;

QString WriteLas(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("big.las"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk = "~VERSION INFORMATION\r\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                       " WRAP.   NO  : ONE LINE PER DEPTH STEP\r\n~WELL INFORMATION\r\n"
                       "STRT.M   0.0 : START DEPTH\r\nSTOP.M   0.0 : STOP DEPTH\r\nSTEP.M   0.1 : STEP\r\n"
                       "NULL.    -999.25 : NULL VALUE\r\n~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\n";
    // Counts from 1 because DEPT is already the first curve: C1 to C19 and the depth make 20
    // columns, as in each row below.
    for (int c = 1; c < kCurves; ++c)
        chunk += "C" + QByteArray::number(c) + "  .UNIT : CURVE " + QByteArray::number(c) + "\r\n";
    chunk += "~A\r\n";
    qint64 written = 0;
    char buf[64];
    // Counts the bytes written and those still in the chunk, so the file passes the target by less
    // than one row of about 220 bytes.
    for (qint64 row = 0; written + chunk.size() < kTargetBytes; ++row) {
        std::snprintf(buf, sizeof buf, "%.4f", double(row) * 0.1);
        chunk += buf;
        for (int c = 1; c < kCurves; ++c) {
            // Column 7 holds the header's NULL value on rows 0, 97, 194 and so on; other values
            // swing between 10 and 90.
            const double v = c == 7 && row % 97 == 0 ? -999.25 : 50 + 40 * std::sin(double(row) * 0.001 * c);
            std::snprintf(buf, sizeof buf, " %10.4f", v);
            chunk += buf;
        }
        chunk += "\r\n";
        // Flushing at about 1 MB keeps the generator's buffer small, since the peak memory
        // reported later covers the whole process.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

struct Files {
    QTemporaryDir dir;
    QString las;
    Files() { las = WriteLas(dir); }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_LasDataPass(benchmark::State& state)
{
    state.SetLabel("goal: at least 200 MB/s");
    Files& f = files();
    const double bytes = double(QFileInfo(f.las).size());
    std::int64_t records = 0;
    for (auto _ : state) {
        TLASReader reader;
        QString version;
        QStringList curves, params, well;
        double start = 0, stop = 0;
        int unit = 0;
        bool wrap = false;
        if (!reader.ReadHeader(f.las, version, curves, params, well, stop, start, unit, wrap)) {
            state.SkipWithError("header refused");
            break;
        }
        // Must follow ReadHeader, as the curve count comes from the header.
        reader.CurveSelection.assign(size_t(reader.CurveCount()), 1);
        std::vector<double> values;
        records = reader.ReadData(values);
        benchmark::DoNotOptimize(values.data());
    }
    // kIsRate divides by the elapsed time, so the total is given: three passes over 100 MB count
    // as 300.
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file MB"] = bytes / 1e6;
    state.counters["records"] = double(records);
    state.counters["peak RSS MB"] = benchmem::PeakMegabytes();
}

} // namespace

BENCHMARK(BM_LasDataPass)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
