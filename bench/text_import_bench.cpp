// The delimited-text import beside the data-file reader on the same rows: a
// comma-separated file of 999,000 lithology rows (about 44 MB; a page holds
// at most 1,000,000 rows) imported into a page, and the same rows saved as a
// data file and opened by the editor's reader. Reports the speed in MB of
// file per second and the peak memory each takes as a multiple of its file
// (targets for the import: at least 100 MB/s, under 4x the file).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Screen.h"

namespace {

constexpr int kRows = 999000;

double StatusMegabytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Sets the peak resident size back to the present one.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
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

void report(benchmark::State& state, const QString& file, double seconds, double peakMB)
{
    const double fileMB = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["file MB"] = fileMB;
    state.counters["s"] = seconds;
    state.counters["MB per s"] = fileMB / seconds;
    state.counters["peak memory x file"] = peakMB / fileMB;
}

void BM_TextImport(benchmark::State& state)
{
    Files& f = files();
    double seconds = 0, peak = 0;
    int imported = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TDataDocument>();
        TDataPage* page = doc->CreateDataPage(5, QStringLiteral("Lithology"));
        const double before = StatusMegabytes("VmRSS:");
        ResetPeak();
        QElapsedTimer t;
        t.start();
        QString error;
        if (!ImportTextFile(*page, f.csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(page->ColCount()), 1,
                            imported, error, [](double) { return true; })) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        peak = StatusMegabytes("VmHWM:") - before;
    }
    report(state, f.csv, seconds, peak);
    state.counters["rows"] = imported;
    const double fileMB = double(QFileInfo(f.csv).size()) / (1024.0 * 1024.0);
    if (fileMB / seconds < 100 || peak / fileMB >= 4)
        state.SkipWithError("over the target: at least 100 MB/s, under 4x the file in memory");
}

void BM_DataFileRead(benchmark::State& state)
{
    Files& f = files();
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TDataDocument>();
        const double before = StatusMegabytes("VmRSS:");
        ResetPeak();
        QElapsedTimer t;
        t.start();
        ReadDataFile(*doc, f.dat);
        seconds = double(t.nsecsElapsed()) / 1e9;
        peak = StatusMegabytes("VmHWM:") - before;
    }
    report(state, f.dat, seconds, peak);
}

} // namespace

BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    plat::Screen::pin(96, 1920, 1080);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
