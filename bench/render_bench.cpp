// Rendering speed: a compiled log holding a 100,000-sample curve, lithology
// pattern boxes and depth texts, over 40 pages or all on one page, rendered
// page by page at screen (96) and printer (300) resolution. Reports wall-clock
// milliseconds per page and the peak resident memory of the process; a blank
// page fails the run.
#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include "compiledlog/CorvObject.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

class BenchLibraries : public TDeviceLibraries {
public:
    std::optional<TPatternBytes> readPattern(int index) override
    {
        if (index < 1 || index > 4)
            return std::nullopt;
        static const std::vector<std::vector<std::array<int, 4>>> cells = {
            {{0, 0, 10, 0}},                                   // shale lines
            {{2, 2, 2, 2}, {7, 6, 7, 6}},                      // sand dots
            {{0, 0, 10, 0}, {0, 5, 10, 5}, {5, 0, 5, 5}, {0, 5, 0, 10}}, // limestone bricks
            {{0, 0, 10, 10}, {0, 10, 10, 0}},                  // crosses
        };
        // count, cell width, cell height (uint16 each), then 50 segments of four signed bytes
        TPatternBytes out{};
        const auto& segs = cells[std::size_t(index - 1)];
        out[0] = std::uint8_t(segs.size());
        out[2] = 10;
        out[4] = 10;
        for (std::size_t i = 0; i < segs.size(); ++i)
            for (int j = 0; j < 4; ++j)
                out[6 + 4 * i + std::size_t(j)] = std::uint8_t(std::int8_t(segs[i][std::size_t(j)]));
        return out;
    }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int) override { return std::nullopt; }
};

struct BenchLog {
    QTemporaryDir dir;
    QString path;
    int pages = 0;
    // bottom: -37500 gives 40 pages; -700 puts everything on one page.
    explicit BenchLog(double bottom)
    {
        // Written through the device's own record writers, as the compiler does.
        corv_object dev(std::make_unique<BenchLibraries>());
        dev.FileName = dir.filePath(QStringLiteral("bench.qnt"));
        TDeviceSettings s = dev.settings();
        s.embedPictures = false;
        dev.setSettings(s);
        dev.NewFile();
        dev.WriteFont(QStringLiteral("Arial"), 9, 0, 0);
        dev.WriteSectionStaticText(0, 0, 0.5, 0.2, 0, 0, 0xFFFFFF, QStringLiteral("Render benchmark, page #p of #t"), 1);
        dev.WriteSectionStaticText(0, 0, 0.5, 0.1, 0, 0, 0xFFFFFF, QStringLiteral("Page #p"), 2);
        dev.WriteSectionStaticText(0, 0, 0.5, 0.1, 0, 0, 0xFFFFFF, QStringLiteral("Footer #p"), 3);
        dev.WriteColor(0);
        dev.WritePenWidth(1);
        dev.WriteRectLines(0.5, 0, 8, bottom);
        dev.WriteColumnLine(2.5);
        dev.WriteColumnLine(5.5);
        // lithology boxes of 10 to 60 units
        double d = 0;
        int k = 0;
        while (d > bottom) {
            const double next = std::max(bottom, d - 10 - (k * 37 % 50));
            dev.WritePatternColored(1 + k % 4, 1, 0.5, d, 2.5, next, 1, 1, k % 3 ? 0xFFFFFF : 0xC0FFFF, 0, 1);
            d = next;
            ++k;
        }
        // depth texts every 10 units
        for (int t = 10; t < -bottom; t += 10)
            dev.WriteDepthText(0, 1, 5.6, -t, 0, 1, QString::number(t));
        // the curve: 100,000 samples as one line run
        dev.WriteLineRun(2, 0xC00000, 0);
        const int n = 100000;
        const double step = -bottom / n;
        double px = 4, py = 0;
        for (int i = 1; i <= n; ++i) {
            const double y = -i * step;
            const double x = 4 + 1.2 * std::sin(i * 0.01) * std::cos(i * 0.0007);
            dev.WriteLine(px, py, 0, x, y, 0);
            px = x;
            py = y;
        }
        dev.WriteEndOfRun();
        TQntHeader& h = dev.header;
        h.MinX = 0.5;
        h.MaxX = 8;
        h.TopY = 0;
        h.BottomY = bottom;
        h.Continuous = 0;
        h.Header1Height = 2;
        h.Header2Height = 0.5;
        h.Footer1Height = 0.5;
        h.HeaderMargin = 0.25;
        h.HeaderFirst = 1;
        h.HeaderMiddle = h.HeaderLast = 2;
        h.FooterFirst = h.FooterMiddle = h.FooterLast = 1;
        h.PageHeight = 11;
        h.PageWidth = 8.5;
        h.UnitsPerInch = 1;
        h.VerticalScale = 100;
        h.FirstPage = 1;
        dev.RewriteHeader();
        dev.SaveIfChanged();
        path = dev.FileName;

        corv_object r(std::make_unique<BenchLibraries>());
        r.FileName = path;
        r.OpenCompiledLog();
        r.SetResolution(96);
        pages = r.CountPages();
    }
};

BenchLog& Log(bool onePage)
{
    static BenchLog many(-37500), one(-700);
    return onePage ? one : many;
}

void RenderPages(benchmark::State& state)
{
    state.SetLabel("no goal set: ms_per_page and the peak compared between runs");
    const int dpi = int(state.range(0));
    const bool onePage = state.range(1) != 0;
    BenchLog& log = Log(onePage);
    corv_object r(std::make_unique<BenchLibraries>());
    r.FileName = log.path;
    int page = 0;
    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QImage img = r.RenderPage(page, dpi, false);
        benchmark::DoNotOptimize(img.constBits());
        // A page that comes out blank or not at all fails the run.
        long ink = 0;
        for (int y = 0; y < img.height() && ink < 1000; y += 3)
            for (int x = 0; x < img.width(); ++x)
                ink += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (img.isNull() || ink < 1000) {
            state.SkipWithError("a rendered page is blank");
            break;
        }
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        page = (page + 1) % std::max(1, log.pages);
    }
    state.counters["pages_in_log"] = log.pages;
    state.counters["ms_per_page"] = totalMs / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["peak_rss_MB"] = benchmem::PeakMegabytes();
}

} // namespace

// {dpi, all 100,000 samples on one page}
BENCHMARK(RenderPages)
    ->Args({96, 0})
    ->Args({300, 0})
    ->Args({96, 1})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
