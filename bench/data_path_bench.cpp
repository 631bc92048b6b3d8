// The data path end to end, each phase in its own process so that its wall
// time and peak memory (the child's ru_maxrss from wait4) are its own:
//   parse    a generated 1M-row curve file into the column store (MB/s)
//   compile  the 1M-row and the 10M-row file with a one-curve design
//            (seconds, peak memory; the two peaks should match)
//   play     a compiled log of about 1M records on a device that draws
//            nothing, file load included (records/s)
//   render   page 1 of the 10M-row compiled log at 96 dpi (seconds, memory),
//            then page 1 and the last page once the line index is built
// Each figure is printed beside its goal; a phase that fails, or a page that
// comes out blank, fails the run (exit status 1).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSteps.h"

#include "compiledlog/CorvObject.h"
#include "compiledlog/RecordingDevice.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "compiler/TextToBinary.h"
#include "platform/Screen.h"


namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time (user and system) of this process so far.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void WriteData(const QString& path, long rows)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::string chunk = "SETUP:\t0\t-" + std::to_string(rows / 100 + 1) + "\r\nCURVE:\tGAMMA\r\n";
    char buf[64];
    for (long i = 0; i < rows; ++i) {
        int n = std::snprintf(buf, sizeof buf, "%.2f\t%.3f\r\n", -double(i) * 0.01, 50 + 40 * std::sin(double(i) * 0.001));
        chunk.append(buf, std::size_t(n));
        if (chunk.size() > (1u << 22)) {
            f.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    chunk += "END-DATA:\r\nEND-LOG:\r\n";
    f.write(chunk.data(), qint64(chunk.size()));
}

void WriteDesign(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LDFX><LDFX_HEADER><PAGEHEIGHT>11</PAGEHEIGHT>"
            "<PAGEWIDTH>8.5</PAGEWIDTH></LDFX_HEADER><BODY><CURVE>"
            "<LOCATION LEFT=\"1\" TOP=\"0\" RIGHT=\"3\" BOTTOM=\"1\" LOCID=\"0\"/><ENTNAME>GAMMA</ENTNAME>"
            "<Border>true</Border><MIN>0</MIN><MAX>100</MAX>"
            "<HORZGRID><PLOT>true</PLOT></HORZGRID><VERTGRID><PLOT>true</PLOT></VERTGRID>"
            "</CURVE></BODY></LDFX>\r\n");
}

// A log of a typical mix: lines, colours, points in runs, texts and fills.
long WriteMixedLog(const QString& path, long records)
{
    TRecordingDevice dev;
    dev.FileName = path;
    TDeviceSettings s = dev.settings();
    s.embedPictures = false;
    dev.setSettings(s);
    dev.NewFile();
    long written = 0;
    for (int i = 0; written < records; ++i) {
        const double y = -i * 0.5;
        switch (i % 5) {
        case 0:
            dev.WriteColor(plat::COLORREF(i & 0xFFFFFF));
            dev.WriteLine(1, y, 2, y, 0, 0);
            written += 2;
            break;
        case 1:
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
    dev.RewriteHeader();
    dev.SaveIfChanged();
    return written;
}

// A device whose drawing operations do nothing.
class TIdleDevice : public gd_object {
public:
    void DrawDepthText(std::uint8_t, std::uint8_t, double, double, std::int32_t, std::uint8_t, const QString&) override {}
    void DrawClampedText(std::uint8_t, std::int32_t, double, double, const QString&, std::uint8_t) override {}
};

// ---- the phases, run in the child: print "value" or "error: ..." ----------

int RunPhase(const std::vector<QString>& a)
{
    const QString& phase = a[0];
    if (phase == "parse") {
        const double bytes = double(QFileInfo(a[1]).size());
        {
            // A small file first, so that the process's one-time start-up
            // (settings, symbol binding, first allocations) is not timed.
            const QString small = a[1] + QStringLiteral(".warm.dat");
            WriteData(small, 1000);
            TBinaryData warmStore(true, 0, 0, 0, 0, 0);
            TTextToBinary warm(small, &warmStore);
            warm.Convert();
            QFile::remove(small);
        }
        TBinaryData store(true, 0, 0, 0, 0, 0);
        const auto t0 = Clock::now();
        const double c0 = CpuSeconds();
        int error = 0;
        {
            TTextToBinary parser(a[1], &store);
            parser.Convert();
            error = parser.ErrorCode;
        }
        const double s = Seconds(t0);
        const double cpu = CpuSeconds() - c0;
        if (error != 0) {
            std::printf("error: parse error %d\n", error);
            return 1;
        }
        // The store must hold every row.
        auto r = store.OpenColumnData(QStringLiteral("GAMMA"), 8);
        long rows = 0;
        while (r && r->nextRecord(16))
            ++rows;
        if (rows != a[2].toLong()) {
            std::printf("error: %ld rows parsed, %s expected\n", rows, qPrintable(a[2]));
            return 1;
        }
        std::printf("%.1f %.1f\n", bytes / 1e6 / s, bytes / 1e6 / cpu);
        return 0;
    }
    if (phase == "compile") {
        const auto t0 = Clock::now();
        const TCompileOutcome r = CompileDataFile(a[1], a[2], a[3]);
        const double s = Seconds(t0);
        if (!r.ok || QFileInfo(a[2]).size() < 1000) {
            std::printf("error: %s\n", qPrintable(r.message));
            return 1;
        }
        std::printf("%.3f\n", s);
        return 0;
    }
    if (phase == "play") {
        {
            // A small log first: the process's one-time start-up is not timed.
            const QString small = a[1] + QStringLiteral(".warm.qnt");
            WriteMixedLog(small, 1000);
            TIdleDevice warm;
            warm.FileName = small;
            warm.PlayCommands();
            QFile::remove(small);
        }
        const auto t0 = Clock::now();
        const double c0 = CpuSeconds();
        TIdleDevice dev;
        dev.FileName = a[1];
        dev.PlayCommands();
        const double s = Seconds(t0);
        const double cpu = CpuSeconds() - c0;
        if (dev.Position() != dev.Size() || dev.Size() == 0) {
            std::printf("error: the log was not played to its end\n");
            return 1;
        }
        std::printf("%.0f %.0f\n", a[2].toDouble() / s, a[2].toDouble() / cpu);
        return 0;
    }
    if (phase == "render") {
        // With a page named ("1" or "last"), page 1 is drawn first untimed,
        // as a viewer does on opening the log (the line index is built
        // then), and the named page is timed; without one, the first page
        // is timed, index building included.
        corv_object r;
        r.FileName = a[1];
        int page = 0;
        if (a.size() > 2) {
            r.RenderPage(0, 96, false);
            if (!r.LineIndexReady()) {
                std::printf("error: the line index was not built\n");
                return 1;
            }
            page = a[2] == "last" ? r.PageCount() - 1 : a[2].toInt() - 1;
        }
        const auto t0 = Clock::now();
        const QImage img = r.RenderPage(page, 96, false);
        const double s = Seconds(t0);
        long ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (img.isNull() || ink < 500) {
            std::printf("error: page %d is blank (%ld inked pixels)\n", page + 1, ink);
            return 1;
        }
        std::printf("%.3f\n", s);
        return 0;
    }
    if (phase == "gen-data") {
        WriteData(a[1], a[2].toLong());
        std::printf("%ld\n", a[2].toLong());
        return 0;
    }
    if (phase == "gen-design") {
        WriteDesign(a[1]);
        std::printf("1\n");
        return 0;
    }
    if (phase == "gen-log") {
        std::printf("%ld\n", WriteMixedLog(a[1], a[2].toLong()));
        return 0;
    }
    std::printf("error: unknown phase\n");
    return 1;
}

// ---- the driver ------------------------------------------------------------

struct Outcome {
    bool ok = false;
    double value = 0;
    double peakMB = 0;
    double cpuValue = 0; // the figure from processor time, where a phase gives it
    std::string text;
};

// A phase in a child of its own: the figures it writes ("value [cpu value]")
// and its peak memory.
Outcome Spawn(const char* self, const std::vector<QString>& args, const QString& outFile)
{
    const benchsteps::ChildRun run = benchsteps::Spawn(self, "--phase", outFile, args);
    Outcome o;
    o.peakMB = run.peakMb;
    o.text = run.text;
    o.ok = run.exitedWell;
    if (o.ok) {
        std::size_t used = 0;
        o.value = std::stod(o.text, &used);
        if (used < o.text.size())
            o.cpuValue = std::stod(o.text.substr(used));
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    // A child: its result goes to the named file.
    if (const int rc = benchsteps::RunChildStep(argc, argv, "--phase", RunPhase); rc >= 0)
        return rc;

    // The driver stays small: the inputs are made by children too, so that
    // no child starts from the driver's memory.
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    const char* self = argv[0];
    const QString out = dir.filePath("phase.out");
    const QString d1 = dir.filePath("rows1M.dat"), d10 = dir.filePath("rows10M.dat");
    const QString design = dir.filePath("one-curve.ldfx");
    const QString mixed = dir.filePath("mixed.qnt");
    std::printf("data path benchmark (each phase in its own process; peak = the phase process's maximum resident set)\n");
    const Outcome gen[] = {Spawn(self, {"gen-data", d1, "1000000"}, out), Spawn(self, {"gen-data", d10, "10000000"}, out),
                           Spawn(self, {"gen-design", design}, out), Spawn(self, {"gen-log", mixed, "1000000"}, out)};
    for (const Outcome& g : gen)
        if (!g.ok) {
            std::printf("making the inputs failed: %s\n", g.text.c_str());
            return 1;
        }
    const long mixedRecords = long(gen[3].value);
    int failures = 0;
    auto report = [&](const char* what, const Outcome& o, const char* unit, const char* goal, bool met) {
        if (!o.ok) {
            std::printf("%-44s FAILED: %s\n", what, o.text.c_str());
            ++failures;
            return;
        }
        std::printf("%-46s %12.3f %-10s peak %7.1f MB   goal %s%s\n", what, o.value, unit, o.peakMB, goal,
                    met ? "" : "   (short)");
        if (o.cpuValue > 0)
            std::printf("%-46s %12.3f %-10s (from processor time, for a loaded machine)\n", "", o.cpuValue, unit);
    };
    // Parse rate: the best of three runs (the machine may be shared).
    Outcome parse = Spawn(self, {"parse", d1, "1000000"}, out);
    for (int i = 0; i < 2 && parse.ok; ++i) {
        const Outcome again = Spawn(self, {"parse", d1, "1000000"}, out);
        if (!again.ok || again.value > parse.value || (again.value == parse.value && again.cpuValue > parse.cpuValue))
            parse = again;
    }
    report("parse 1M rows (file read included, best of 3)", parse, "MB/s", ">= 300 MB/s", parse.value >= 300);
    const Outcome c1 = Spawn(self, {"compile", d1, dir.filePath("rows1M.qnt"), design}, out);
    report("compile 1M rows (whole compile)", c1, "s", "< 1 s", c1.value < 1);
    const Outcome c10 = Spawn(self, {"compile", d10, dir.filePath("rows10M.qnt"), design}, out);
    report("compile 10M rows (whole compile)", c10, "s", "-", true);
    if (c1.ok && c10.ok) {
        const double growth = c10.peakMB / c1.peakMB - 1;
        std::printf("%-44s %11.1f%% %-10s %23s goal within 10%%%s\n", "peak memory, 10M against 1M rows", 100 * growth,
                    "", "", growth <= 0.10 ? "" : "   (short)");
    }
    const Outcome play = Spawn(self, {"play", mixed, QString::number(mixedRecords)}, out);
    report("play 1M records, load included", play, "records/s", ">= 20M records/s", play.value >= 20e6);
    if (c10.ok) {
        const Outcome page = Spawn(self, {"render", dir.filePath("rows10M.qnt")}, out);
        report("render page 1 of the 10M-row log (96 dpi)", page, "s", "< 1 s", page.value < 1);
        // Once the line index is built, a page costs that page: page 1 and
        // the last page should take about the same.
        const Outcome again = Spawn(self, {"render", dir.filePath("rows10M.qnt"), "1"}, out);
        report("  page 1 again, line index built", again, "s", "< 1 s", again.value < 1);
        const Outcome last = Spawn(self, {"render", dir.filePath("rows10M.qnt"), "last"}, out);
        report("  last page, line index built", last, "s", "about page 1's",
               last.ok && again.ok && last.value < 2 * again.value + 0.02);
    }
    double load[3] = {};
    if (getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.1f on %ld processors\n", load[0], sysconf(_SC_NPROCESSORS_ONLN));
    return failures ? 1 : 0;
}
