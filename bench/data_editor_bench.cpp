// Opens and saves, in the data editor, a generated data file with a curve
// page of 200,000 rows and a lithology page of 50,000 rows with descriptions.
// Reports the time of each direction and the memory the open document takes
// as a multiple of the file size (targets: under 2 s each way, under 10x).
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "BenchMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "dataeditor/LogEditFrm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Screen.h"

namespace {

constexpr int kCurveRows = 200000;
constexpr int kLithRows = 50000;

QString WriteData(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk = "SETUP:\t0\t-5000\t0\t0\t0\t\r\n";
    auto flush = [&] {
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    };
    chunk += "LITH:\tLITHOLOGY\r\n";
    static const char* const keys[] = {"sand", "shale", "limestone", "dolomite", "coal"};
    for (int i = 0; i < kLithRows; ++i) {
        chunk += QByteArray::number(-i * 0.1, 'f', 1) + '\t' + QByteArray::number(-(i + 1) * 0.1, 'f', 1) + '\t' +
                 keys[i % 5] + "\r\n";
        chunk += "Grey fine to medium grained sandstone with thin shale laminae, calcareous cement and scattered "
                 "plant fragments, interval " +
                 QByteArray::number(i) + ".^0/1/0\r\n";
        flush();
    }
    chunk += "END-DATA:\r\nCURVE:\tGAMMA\r\n";
    for (int i = 0; i < kCurveRows; ++i) {
        chunk += QByteArray::number(-i * 0.025, 'f', 3) + '\t' +
                 QByteArray::number(50 + 40 * std::sin(i * 0.001), 'f', 2) + "\r\n";
        flush();
    }
    chunk += "END-DATA:\r\nEND-LOG:\r\n";
    f.write(chunk);
    return path;
}

struct Files {
    QTemporaryDir dir;
    QString data;
    Files()
    {
        InitProgramFolders();
        OpenSettingsFile();
        LoadSettings();
        data = WriteData(dir);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_OpenAndSaveLargeDataFile(benchmark::State& state)
{
    Files& f = files();
    const double fileMB = double(QFileInfo(f.data).size()) / (1024.0 * 1024.0);
    double openSeconds = 0, saveSeconds = 0, ratio = 0;
    for (auto _ : state) {
        const double before = benchmem::ResidentMegabytes();
        auto editor = std::make_unique<TLogEditFrm>();
        QElapsedTimer t;
        t.start();
        if (!editor->LoadDataFile(f.data)) {
            state.SkipWithError("open failed");
            return;
        }
        openSeconds = double(t.nsecsElapsed()) / 1e9;
        ratio = (benchmem::ResidentMegabytes() - before) / fileMB;
        t.restart();
        if (!editor->SaveDataFile(f.dir.filePath(QStringLiteral("saved.dat")), true)) {
            state.SkipWithError("save failed");
            return;
        }
        saveSeconds = double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["file MB"] = fileMB;
    state.counters["open s"] = openSeconds;
    state.counters["save s"] = saveSeconds;
    state.counters["memory x file"] = ratio;
    if (openSeconds > 2 || saveSeconds > 2 || ratio > 10)
        state.SkipWithError("over the target: 2 s each way, 10x the file size in memory");
}

// A file of many small sections: one page, and one tab and grid, each
// (target: 1,000 sections open in under a second, 8,000 in a few).
void BM_OpenManySections(benchmark::State& state)
{
    Files& f = files();
    const QString path = f.dir.filePath(QStringLiteral("sections.dat"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("SETUP:\t0\t-100\r\n");
        for (int i = 0; i < state.range(0); ++i)
            out.write("MULTICURVE:\r\n\"A\" \"B\"\r\n0\t1\t2\r\nEND-DATA:\r\n");
        out.write("END-LOG:\r\n");
    }
    double openSeconds = 0;
    for (auto _ : state) {
        auto editor = std::make_unique<TLogEditFrm>();
        QElapsedTimer t;
        t.start();
        if (!editor->LoadDataFile(path)) {
            state.SkipWithError("open failed");
            return;
        }
        openSeconds = double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["open s"] = openSeconds;
}

} // namespace

BENCHMARK(BM_OpenAndSaveLargeDataFile)->Unit(benchmark::kMillisecond)->Iterations(1);
// 8,000 sections took 41 s in the tab bar while sheet names grew with the
// count of sections.
BENCHMARK(BM_OpenManySections)->Arg(500)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
