// Plot files: a plot of 1,000,000 line records (1000 colours, one after
// another, as contour levels come) read and rendered onto a
// letter page at 96 dpi, with the peak resident memory the play adds as a
// multiple of the file's size; and the cached page picture redrawn at
// another zoom (stretched onto the screen canvas). Then layers: 300,000
// Layer records and 300,000 lines on the last layer, against 600,000 plain
// lines (the same number of records); the layered plot should take at most
// twice as long. Reports wall-clock milliseconds; a blank page fails the run.
#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include "plotfile/PlotCanvas.h"
#include "plotfile/QWGeomira.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr int kLines = 1'000'000;

void Put16(QByteArray& b, std::uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }

// The file header and the dimensions record of a 1000 x 1000 plot.
QByteArray PlotHeader()
{
    QByteArray b;
    Put16(b, 0);
    Put16(b, 8);
    b.append("QW32F\0\0\0", 8);
    Put16(b, 11);
    Put16(b, 52);
    const double dims[6] = {0, 1000, 0, 1000, 0, 1};
    b.append(reinterpret_cast<const char*>(dims), 48).append(QByteArray(4, '\0'));
    return b;
}

// The ends of the i-th line of a line record: short lines over the plot,
// a row of 1000 after another.
void PlaceLine(char* p, int i)
{
    const double x1 = (i % 1000), y1 = (i / 1000) % 1000, x2 = x1 + 3, y2 = y1 + 2;
    std::memcpy(p + 17, &x1, 8);
    std::memcpy(p + 25, &y1, 8);
    std::memcpy(p + 33, &x2, 8);
    std::memcpy(p + 41, &y2, 8);
    p[49] = 1;
}

// Written record by record straight to the file, so that writing it does not
// raise the process's peak memory before the play is measured.
QString WriteLinePlot(const QString& folder)
{
    const QString path = folder + QStringLiteral("/lines.gm6");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray b = PlotHeader();
    // The default layer, visible.
    Put16(b, 400);
    Put16(b, 262);
    QByteArray layer(262, '\0');
    layer[4] = 7;
    layer.replace(5, 7, "Default");
    layer[260] = 1;
    b.append(layer);
    f.write(b);
    QByteArray rec(98, '\0');
    for (int i = 0; i < kLines; ++i) {
        char* p = rec.data();
        p[0] = 43;
        p[2] = 94;
        // pen: solid, width 1; the colour changes every 1000 lines, as
        // contour levels do
        p[8] = 0;
        p[9] = 1;
        const std::int32_t color = ((i / 1000) * 2654435761u) & 0xFFFFFF;
        std::memcpy(p + 13, &color, 4);
        PlaceLine(p, i);
        f.write(rec);
    }
    return path;
}

// n Layer records (ids 0 .. n-1, all visible), then `lines` lines on the
// last layer, or `lines` lines on the default layer when n is 0.
QString WriteLayeredPlot(const QString& folder, int layers, int lines)
{
    const QString path = folder + QStringLiteral("/layers_%1_%2.gm6").arg(layers).arg(lines);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray b = PlotHeader();
    f.write(b);
    QByteArray layer(266, '\0');
    layer[0] = char(400 & 0xFF);
    layer[1] = char(400 >> 8);
    layer[2] = char(262);
    layer[3] = 1;
    layer[8] = 5;
    layer.replace(9, 5, "Layer");
    layer[264] = 1;
    std::int32_t last = 0;
    for (int i = 0; i < std::max(layers, 1); ++i) {
        last = layers > 0 ? i : 0;
        std::memcpy(layer.data() + 4, &last, 4);
        f.write(layer);
    }
    QByteArray rec(98, '\0');
    for (int i = 0; i < lines; ++i) {
        char* p = rec.data();
        p[0] = 43;
        p[2] = 94;
        std::memcpy(p + 4, &last, 4);
        p[9] = 1;
        PlaceLine(p, i);
        f.write(rec);
    }
    return path;
}

struct Shared {
    QTemporaryDir dir;
    QString file;
    qint64 size = 0;
    Shared()
    {
        file = WriteLinePlot(dir.path());
        size = QFile(file).size();
    }
};

Shared& Data()
{
    static Shared s;
    return s;
}

// Letter page at 96 dpi, the plot's 1000 units over 8 inches.
QImage RenderPage(const QString& file)
{
    plat::BitmapCanvas canvas(816, 1056, 96);
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = file;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 96;
    plot.ScaleX = plot.ScaleY = 125;
    plot.OffsetX = plot.OffsetY = 0.25;
    plot.ClipRect = plat::Rect{0, 0, 816, 1056};
    plot.LayerFilter = true;
    plot.Play();
    return canvas.image().copy();
}

void BM_ReadAndRenderMillionLines(benchmark::State& state)
{
    state.SetLabel("no goal set: ms_per_page and the peak compared between runs");
    Shared& s = Data();
    const long before = benchmem::PeakKilobytes();
    double ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QImage img = RenderPage(s.file);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (img.pixel(100, 900) == qRgb(255, 255, 255) && img.pixel(400, 500) == qRgb(255, 255, 255))
            state.SkipWithError("blank page");
        benchmark::DoNotOptimize(img.bits());
    }
    const long after = benchmem::PeakKilobytes();
    state.counters["file_MB"] = double(s.size) / (1 << 20);
    state.counters["ms_per_page"] = ms;
    state.counters["peak_added_over_file_size"] = double(after - before) * 1024.0 / double(s.size);
}
BENCHMARK(BM_ReadAndRenderMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RedrawCachedPlotAtAnotherZoom(benchmark::State& state)
{
    state.SetLabel("no goal set: ms_per_redraw compared between runs");
    const QImage cache = RenderPage(Data().file);
    // The screen at 150 %: the cached page stretched to its new size.
    plat::BitmapCanvas screen(1224, 1584, 96);
    double ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pfw::DrawBitmapStretched(screen, cache, 0, 0, 1224, 1584);
        benchmark::DoNotOptimize(screen.image().bits());
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_redraw"] = ms;
}
BENCHMARK(BM_RedrawCachedPlotAtAnotherZoom)->Unit(benchmark::kMillisecond);

// The plot object at another zoom: in the page window (window = 1) the
// zoom change draws the cache stretched and leaves the rendering at the new
// zoom for idle time; without the window's hook (printing, exports, and the
// idle rendering itself) the cache is rendered again.
void BM_PlotObjectDrawAtAnotherZoom(benchmark::State& state)
{
    state.SetLabel("no goal set: ms_per_zoom_change compared between runs");
    const bool window = state.range(0) != 0;
    qw::TQWGeomira o(0);
    o.SetBounds(qw::TRect{25, 25, 825, 1075});
    o.LoadPlotFile(Data().file);
    plat::BitmapCanvas screen(1300, 1700, 96);
    qw::TDraw draw(&screen);
    draw.SetScale(100, 96, 96);
    o.Draw(draw);
    if (window)
        draw.DeferWork = [] {};
    int zoom = 100;
    double ms = 0;
    for (auto _ : state) {
        zoom = zoom == 150 ? 125 : 150;
        draw.SetScale(zoom, 96, 96);
        const auto t0 = std::chrono::steady_clock::now();
        o.Draw(draw);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_zoom_change"] = ms;
}
BENCHMARK(BM_PlotObjectDrawAtAnotherZoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

// 300,000 layers and 300,000 lines on the last one against 600,000 plain
// lines: a layer is looked up for every drawing record, so the layered
// plot should cost about what the same number of plain records does
// (ratio_to_plain at most 2).
void BM_ManyLayers(benchmark::State& state)
{
    state.SetLabel("goal: ratio_to_plain at most 2");
    static QTemporaryDir dir;
    static const QString layered = WriteLayeredPlot(dir.path(), 300'000, 300'000);
    static const QString plain = WriteLayeredPlot(dir.path(), 0, 600'000);
    auto time = [](const QString& file) {
        const auto t0 = std::chrono::steady_clock::now();
        const QImage img = RenderPage(file);
        benchmark::DoNotOptimize(img.bits());
        if (img.pixel(400, 500) == qRgb(255, 255, 255) && img.pixel(100, 900) == qRgb(255, 255, 255))
            return -1.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    double layeredMs = 0, plainMs = 0;
    for (auto _ : state) {
        layeredMs = time(layered);
        plainMs = time(plain);
        if (layeredMs < 0 || plainMs < 0)
            state.SkipWithError("blank page");
    }
    state.counters["ms_300k_layers_300k_lines"] = layeredMs;
    state.counters["ms_600k_plain_lines"] = plainMs;
    state.counters["ratio_to_plain"] = plainMs > 0 ? layeredMs / plainMs : 0;
}
BENCHMARK(BM_ManyLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::Screen::pin(96, 1920, 1080);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
