// A delimited-text file of 999,000 lithology rows imported as a user runs
// it, the whole process: `corvane_import rows.csv --dat rows.dat` reads the
// file, fills a page and writes the data file. Beside it, in the same run on
// the same file, Python's pandas.read_csv (where pandas is installed) reads
// it into a table. Reports each process's processor time and peak memory
// (targets: no more processor time than pandas.read_csv, a peak under 4x the
// file).
#include <benchmark/benchmark.h>

#include "BenchSteps.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 999000; // a page holds at most 1,000,000 rows

QString WriteCsv(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    static const char* const keys[] = {"sand", "shale", "limestone", "dolomite", "coal"};
    QByteArray chunk;
    for (int i = 0; i < kRows; ++i) {
        chunk += QByteArray::number(-i * 0.01, 'f', 2) + ',' + QByteArray::number(-(i + 1) * 0.01, 'f', 2) + ',' +
                 keys[i % 5] + ",sharp\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

void BM_CsvImportProcess(benchmark::State& state)
{
    state.SetLabel("goal: no more processor time than pandas, peak under 4x the file");
    QTemporaryDir dir;
    const QString csv = WriteCsv(dir);
    const double fileMB = double(QFileInfo(csv).size()) / (1024.0 * 1024.0);
    const std::string tool = (QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/corvane_import")).toStdString();
    benchsteps::ProgramRun ours, pandas;
    for (auto _ : state) {
        ours = benchsteps::RunProgram({tool, csv.toStdString(), "--dat", dir.filePath(QStringLiteral("rows.dat")).toStdString()});
        // Debian's Python, which the set-up script gives pandas.
        pandas = benchsteps::RunProgram({"/usr/bin/python3", "-c", "import sys, pandas; pandas.read_csv(sys.argv[1], header=None)",
                      csv.toStdString()});
    }
    if (!ours.ran || ours.status != 0) {
        state.SkipWithError("corvane_import did not import the file");
        return;
    }
    std::fprintf(stderr, "rows.csv %.1f MB: corvane_import %.2f s of processor time, peak %.1f MB = %.2fx the file\n",
                 fileMB, ours.cpu, ours.peakMb, ours.peakMb / fileMB);
    state.counters["file MB"] = fileMB;
    state.counters["import s"] = ours.cpu;
    state.counters["import peak x file"] = ours.peakMb / fileMB;
    const bool havePandas = pandas.ran && pandas.status == 0;
    if (havePandas) {
        std::fprintf(stderr, "rows.csv: pandas.read_csv %.2f s of processor time, peak %.1f MB\n", pandas.cpu,
                     pandas.peakMb);
        state.counters["pandas s"] = pandas.cpu;
    } else {
        std::fprintf(stderr, "pandas is not installed: the import is measured alone\n");
    }
    if (ours.peakMb / fileMB >= 4 || (havePandas && ours.cpu > pandas.cpu))
        state.SkipWithError("over the target: no slower than pandas.read_csv, under 4x the file in memory");
}

} // namespace

BENCHMARK(BM_CsvImportProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
