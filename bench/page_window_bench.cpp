// Page window speed: a Letter page of 10,000 shapes (rectangles, lines,
// polylines and polygons on one layer) redrawn in the page window at 100 %
// zoom, a drag of a selection of 1,000 of them (each mouse move erases and
// draws the move outlines in the window's screen picture), and the page's EMF
// export. Targets: redraw under 100 ms, drag above 30 frames a second, EMF
// export under 1 s; a run that misses one reports it as an error.
#include <benchmark/benchmark.h>

#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWReportFrm.h"
#include "foundation/ui/Rulers.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QScrollArea>
#include <chrono>

namespace {

using namespace qw;

QApplication* App()
{
    static int argc = 1;
    static char name[] = "page_window_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("CORVANE_UNATTENDED", "1");
        plat::Screen::pin(96, 1920, 1080);
        return new QApplication(argc, argv);
    }();
    return app;
}

// 10,000 shapes spread over the sheet in a grid of 100 x 100 cells.
void FillPage(TQWPage& page, int layerId)
{
    for (int i = 0; i < 10000; ++i) {
        const int x = 20 + (i % 100) * 8, y = 20 + (i / 100) * 10;
        switch (i % 4) {
        case 0: {
            auto* r = new TQWRectangle(layerId);
            r->SetBounds(TRect{x, y, x + 6, y + 7});
            r->BrushStyle = 0;
            r->BrushColor = 0x00FFFF;
            page.Objects.Add(r);
            break;
        }
        case 1: {
            auto* l = new TQWLine(layerId);
            l->AddVertex(x, y);
            l->AddVertex(x + 6, y + 7);
            page.Objects.Add(l);
            break;
        }
        case 2: {
            auto* p = new TQWPolyline(layerId);
            p->AddVertex(x, y);
            p->AddVertex(x + 3, y + 7);
            p->AddVertex(x + 6, y);
            page.Objects.Add(p);
            break;
        }
        default: {
            auto* g = new TQWPolygon(layerId);
            g->AddVertex(x, y);
            g->AddVertex(x + 6, y);
            g->AddVertex(x + 3, y + 7);
            g->BrushStyle = 0;
            g->BrushColor = 0x00FF00;
            page.Objects.Add(g);
            break;
        }
        }
    }
}

struct Window {
    std::unique_ptr<TQWReportFrm> frm;
    Window()
    {
        App();
        DrawDefaults() = TDrawDefaults{};
        frm = std::make_unique<TQWReportFrm>();
        frm->show();
        frm->FormShow();
        // A window that shows the whole sheet at 100 % (816 x 1056 pixels).
        frm->resize(1200, 1250);
        QApplication::processEvents();
        FillPage(frm->Page(), frm->Page().Layers.Nodes[0].Id);
    }
};

void BM_RedrawTenThousandObjects(benchmark::State& state)
{
    Window w;
    const QSize view = w.frm->Scroller()->viewport()->size();
    state.counters["view_w"] = view.width();
    state.counters["view_h"] = view.height();
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.frm->RedrawPage();
        QApplication::processEvents(); // the paint box shows the new picture
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
    }
    state.counters["worst_ms"] = worst;
    if (worst >= 100)
        state.SkipWithError("a redraw of 10,000 objects took 100 ms or more");
}
BENCHMARK(BM_RedrawTenThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DragThousandSelected(benchmark::State& state)
{
    Window w;
    TQWPage& page = w.frm->Page();
    // 999 of the small shapes and one large rectangle, pressed inside (away
    // from its handles) to start the move.
    auto* big = new TQWRectangle(page.Layers.Nodes[0].Id);
    big->SetBounds(TRect{300, 300, 500, 500});
    page.Objects.Add(big);
    big->SetSelected(true);
    page.Selection.Add(big);
    for (int i = 0; i < 999; ++i) {
        TQWGObject* o = page.Objects.GetItem(i * 10);
        o->SetSelected(true);
        page.Selection.Add(o);
    }
    w.frm->RedrawPage();
    w.frm->PaintBoxMouseDown(Qt::LeftButton, Qt::NoModifier, 384, 384);
    if (w.frm->Tool().GetAction() != taMove) {
        state.SkipWithError("the press did not start a move");
        return;
    }
    int step = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++step;
        w.frm->PaintBoxMouseMove(Qt::NoModifier, 384 + step % 200, 384 + step % 150);
        QApplication::processEvents();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double fps = s > 0 ? step / s : 0;
    state.counters["frames_per_s"] = fps;
    if (fps <= 30)
        state.SkipWithError("dragging 1,000 selected objects ran at 30 frames a second or less");
}
BENCHMARK(BM_DragThousandSelected)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_EmfExportTenThousandObjects(benchmark::State& state)
{
    Window w;
    double worst = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QByteArray emf = BuildMetafile(w.frm->Page(), true);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        bytes = emf.size();
    }
    state.counters["worst_ms"] = worst;
    state.counters["bytes"] = double(bytes);
    if (bytes == 0)
        state.SkipWithError("the EMF export produced nothing");
    else if (worst >= 1000)
        state.SkipWithError("the EMF export of 10,000 objects took 1 s or more");
}
BENCHMARK(BM_EmfExportTenThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
