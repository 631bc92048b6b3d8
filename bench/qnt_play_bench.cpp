// Plays a compiled log of one million drawing records through the recording
// device and reports records per second and the peak memory of the process
// against the size of the file.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>

#include "compiledlog/RecordingDevice.h"

namespace {

constexpr int kRecords = 1000000;

// A log of a typical mix: lines, colours, points in runs, texts and fills.
QString WriteLog(const QTemporaryDir& dir)
{
    // The loop counts records by hand. One round of the five cases adds 2 + 10 + 1 + 2 + 1 = 16,
    // so 62,500 rounds give exactly 1,000,000; a changed mix may overshoot kRecords, which the
    // rates below rely on.
    TRecordingDevice dev;
    dev.FileName = dir.filePath(QStringLiteral("bench.qnt"));
    TDeviceSettings s = dev.settings();
    s.embedPictures = false;
    dev.setSettings(s);
    dev.NewFile();
    int written = 0;
    for (int i = 0; written < kRecords; ++i) {
        const double y = -i * 0.5;
        switch (i % 5) {
        case 0:
            dev.WriteColor(plat::COLORREF(i & 0xFFFFFF));
            dev.WriteLine(1, y, 2, y - 0.5 * 0, 0, 0);
            written += 2;
            break;
        case 1:
            // Ten records: the start of the run, eight points and its end.
            dev.WritePolyline(0);
            for (int k = 0; k < 8; ++k)
                dev.WritePoint(1 + k * 0.1, y - k);
            dev.WriteEndOfRun();
            written += 10;
            break;
        case 2:
            dev.WriteDepthText(0, 1, 0.5, y, 0, 0, QStringLiteral("Depth %1").arg(i));
            ++written;
            break;
        case 3:
            dev.WriteFilledRect(0xC0C0C0, 2, y, 3, y - 0.5);
            dev.WritePatternColored(7, 0, 3, y, 4, y - 0.5, 3, 3, 0xFFFFFF, 0, 1);
            written += 2;
            break;
        default:
            dev.WriteSectionLine(1, 0, 0.5, 8, 0.5);
            ++written;
            break;
        }
    }
    // The log has to be saved before its path is returned, as the caller measures the file and
    // plays it from there.
    dev.RewriteHeader();
    dev.SaveIfChanged();
    return dev.FileName;
}

// On Linux ru_maxrss is in kilobytes and is the high-water mark of the whole process, so it never
// falls and also covers the writing of the log.
long PeakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_PlayMillionRecords(benchmark::State& state)
{
    // The directory is deleted with this object, so it must outlive the loop that plays the file.
    QTemporaryDir dir;
    const QString path = WriteLog(dir);
    const double fileBytes = double(QFileInfo(path).size());
    std::size_t calls = 0;
    for (auto _ : state) {
        TRecordingDevice dev;
        dev.keepCalls = false;
        dev.forwardToBase = false;
        dev.FileName = path;
        dev.PlayCommands();
        // Overwritten on each pass, so the counter shows the calls of one playback, not a sum.
        calls = dev.callCount;
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["records/s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    state.counters["drawing calls"] = double(calls);
    state.counters["file MB"] = fileBytes / 1e6;
    state.counters["peak RSS MB"] = double(PeakKilobytes()) / 1024.0;
    // Both sides are in bytes here, because the two counters above use different megabytes (1e6
    // bytes and 1024 kilobytes).
    state.counters["peak RSS / file"] = double(PeakKilobytes()) * 1024.0 / fileBytes;
}

} // namespace

BENCHMARK(BM_PlayMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
