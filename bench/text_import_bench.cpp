// The delimited-text import beside the data-file reader on the same rows: a
// comma-separated file of 999,000 lithology rows (about 44 MB; a page holds
// at most 1,000,000 rows) imported into a page, and the same rows saved as a
// data file and opened by the editor's reader. Reports the speed in MB of
// file per second of processor time (the machine is shared) and the peak
// memory each takes as a multiple of its file (targets for the import: at
// least 100 MB/s, under 4x the file).
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "BenchMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <ctime>
#include <memory>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Screen.h"

namespace {

constexpr int kRows = 999000;

// The processor time of the process (user and system), in seconds: the
// machine is shared, so the clock on the wall says little.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The peak resident size set back to the present one, after giving the
// memory freed by earlier runs back to the system (else a run reuses it and
// its peak does not show).
benchmem::PeakMeter TrimmedPeakMeter()
{
    malloc_trim(0);
    return benchmem::PeakMeter();
}

struct Files {
    QTemporaryDir dir;
    QString csv, dat;
    Files()
    {
        InitProgramFolders();
        OpenSettingsFile();
        LoadSettings();
        csv = dir.filePath(QStringLiteral("rows.csv"));
        dat = dir.filePath(QStringLiteral("rows.dat"));
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        static const char* const keys[] = {"sand", "shale", "limestone", "dolomite", "coal"};
        QByteArray chunk;
        for (int i = 0; i < kRows; ++i) {
            chunk += QByteArray::number(-i * 0.01, 'f', 2) + ',' + QByteArray::number(-(i + 1) * 0.01, 'f', 2) + ',' +
                     keys[i % 5] + ",sharp,grey silty sand\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        f.close();
        // The same rows as the editor saves them.
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, QStringLiteral("Lithology"));
        int imported = 0;
        QString error;
        ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(page->ColCount()), 1, imported,
                       error, [](double) { return true; });
        WriteDataFile(doc, dat, false);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void report(benchmark::State& state, const QString& file, double seconds, double wallSeconds, double peakMB)
{
    const double fileMB = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::fprintf(stderr,
                 "%s: %.1f MB in %.3f s of processor time = %.1f MB/s (%.3f s on the clock), peak memory %.1f MB = "
                 "%.2fx the file\n",
                 qPrintable(QFileInfo(file).fileName()), fileMB, seconds, fileMB / seconds, wallSeconds, peakMB,
                 peakMB / fileMB);
    state.counters["clock s"] = wallSeconds;
    state.counters["file MB"] = fileMB;
    state.counters["s"] = seconds;
    state.counters["MB per s"] = fileMB / seconds;
    state.counters["peak memory x file"] = peakMB / fileMB;
}

void BM_TextImport(benchmark::State& state)
{
    state.SetLabel("goal: at least 100 MB/s, under 4x the file");
    Files& f = files();
    double seconds = 0, wall = 0, peak = 0;
    int imported = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TDataDocument>();
        TDataPage* page = doc->CreateDataPage(5, QStringLiteral("Lithology"));
        const benchmem::PeakMeter meter = TrimmedPeakMeter();
        QElapsedTimer t;
        t.start();
        const double cpu = CpuSeconds();
        QString error;
        if (!ImportTextFile(*page, f.csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(page->ColCount()), 1,
                            imported, error, [](double) { return true; })) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        wall = double(t.nsecsElapsed()) / 1e9;
        seconds = CpuSeconds() - cpu;
        peak = meter.peakAbove();
    }
    report(state, f.csv, seconds, wall, peak);
    state.counters["rows"] = imported;
    const double fileMB = double(QFileInfo(f.csv).size()) / (1024.0 * 1024.0);
    if (fileMB / seconds < 100 || peak / fileMB >= 4)
        state.SkipWithError("over the target: at least 100 MB/s, under 4x the file in memory");
}

void BM_DataFileRead(benchmark::State& state)
{
    state.SetLabel("no goal set: compared with the import beside it");
    Files& f = files();
    double seconds = 0, wall = 0, peak = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TDataDocument>();
        const benchmem::PeakMeter meter = TrimmedPeakMeter();
        QElapsedTimer t;
        t.start();
        const double cpu = CpuSeconds();
        ReadDataFile(*doc, f.dat);
        wall = double(t.nsecsElapsed()) / 1e9;
        seconds = CpuSeconds() - cpu;
        peak = meter.peakAbove();
    }
    report(state, f.dat, seconds, wall, peak);
}

// The import dialog's preview of the same file: ten lines after the skipped
// ones, read without the rest of the file (target: a few milliseconds and
// well under a megabyte, whatever the file's size).
void BM_TextPreview(benchmark::State& state)
{
    state.SetLabel("goal: reads no more than the lines it shows");
    Files& f = files();
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const benchmem::PeakMeter meter = TrimmedPeakMeter();
        const double cpu = CpuSeconds();
        const QStringList lines = PreviewTextLines(f.csv, 5);
        seconds = CpuSeconds() - cpu;
        peak = meter.peakAbove();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["s"] = seconds;
    state.counters["peak MB"] = peak;
    if (seconds > 0.1 || peak > 16)
        state.SkipWithError("over the target: the preview reads more than the lines it shows");
}

} // namespace

BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
