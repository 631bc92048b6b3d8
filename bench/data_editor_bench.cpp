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

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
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
    state.SetLabel("goal: open and save under 2 s each, memory under 10x the file");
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
    state.SetLabel("goal: 1,000 sections open in under 1 s, 8,000 in a few");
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

// Thousands of named sections, six kinds in turn (curves, lithologies, text
// columns, bar graphs, edit texts, symbol columns), read into a document as
// the import tool and batch runs read them (target: 40,000 in under 2 s;
// each new page once looked through every page made before it).
void BM_ReadNamedSections(benchmark::State& state)
{
    state.SetLabel("goal: 40,000 named sections read in under 2 s");
    Files& f = files();
    const QString path = f.dir.filePath(QStringLiteral("named%1.dat").arg(state.range(0)));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QByteArray text = "SETUP:\t0\t-100\t0\t0\t0\t\r\n\r\n";
        for (int i = 0; i < state.range(0); ++i) {
            const QByteArray n = QByteArray::number(i);
            switch (i % 6) {
            case 0: text += "CURVE:\tN" + n + "\r\n0\t1\r\nEND-DATA:\r\n\r\n"; break;
            case 1: text += "LITH:\tN" + n + "\r\n0\t-1\tsand\r\nd^0/1/0\r\nEND-DATA:\r\n\r\n"; break;
            case 2: text += "TEXT-COLUMN:\tN" + n + "\r\n0\tt^\r\nEND-DATA:\r\n\r\n"; break;
            case 3: text += "HISTOGRAM:\tN" + n + "\r\n0\t-1\t5\r\nEND-DATA:\r\n\r\n"; break;
            case 4: text += "EDIT-TEXT:\tE" + n + "\r\ntext " + n + "\r\n\r\n"; break;
            default: text += "SYMBOL-COLUMN:\tN" + n + "\r\n0\t\t1\t10\r\nEND-DATA:\r\n\r\n"; break;
            }
        }
        out.write(text);
    }
    double seconds = 0;
    int pages = 0;
    for (auto _ : state) {
        TDataDocument doc;
        QElapsedTimer t;
        t.start();
        ReadDataFile(doc, path);
        seconds = double(t.nsecsElapsed()) / 1e9;
        pages = doc.PageCount();
    }
    state.counters["read s"] = seconds;
    state.counters["pages"] = pages;
    if (state.range(0) >= 40000 && seconds > 2)
        state.SkipWithError("over the target: 40,000 named sections in 2 s");
}

} // namespace

BENCHMARK(BM_OpenAndSaveLargeDataFile)->Unit(benchmark::kMillisecond)->Iterations(1);
// 8,000 sections took 41 s in the tab bar while sheet names grew with the
// count of sections.
BENCHMARK(BM_ReadNamedSections)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenManySections)->Arg(500)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
