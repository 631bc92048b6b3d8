// Page window speed: a Letter page of 10,000 shapes (rectangles, lines,
// polylines and polygons on one layer) redrawn in the page window at 100 %
// zoom, a drag of a selection of 1,000 of them (each mouse move erases and
// draws the move outlines in the window's screen picture), and the page's EMF
// export. Targets: redraw under 100 ms, drag above 30 frames a second, EMF
// export under 1 s; a run that misses one reports it as an error.
//
// Large pages: a document of 1,000,000 rectangles read in under 5 s of
// processor time (and of 100,000 in under 0.5 s), 100,000 objects pasted onto a page of 100,000 and
// a rubber band over 100,000 objects in under 1 s (press to release: the
// selection, the undo snapshot of the page and the redraw with every object's
// handles) (reading, pasting and selecting take time in proportion to the
// objects); a 2 KB document
// declaring a sheet of 10,000,000 pixels at 1 dpi refused at once, and a
// window on the largest sheet a document may declare (1000 inches) redrawn
// with its grid in under 100 ms.
//
// A page holding a 72 MB embedded picture (a 6000 x 4000 uncompressed TIFF):
// a click on empty paper, and a move of a small rectangle (a change, with
// its undo snapshot), each under 50 ms; the undo folder holds the picture
// once (payload_mb) however many snapshots were taken.
#include <benchmark/benchmark.h>

#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWRaster.h"
#include "platform/PictureCodecs.h"
#include "platform/SafeFile.h"
#include "pagelayout/QWPageOutput.h"
#include "platform/Responder.h"
#include "pagelayout/QWReportFrm.h"
#include "foundation/ui/Rulers.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>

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

// A page window shown and laid out; at the height of 1250 pixels it shows
// the whole sheet at 100 % (816 x 1056 pixels).
std::unique_ptr<TQWReportFrm> ShownWindow(int height = 1250)
{
    auto frm = std::make_unique<TQWReportFrm>();
    frm->show();
    frm->FormShow();
    frm->resize(1200, height);
    QApplication::processEvents();
    return frm;
}

struct Window {
    std::unique_ptr<TQWReportFrm> frm;
    Window()
    {
        App();
        DrawDefaults() = TDrawDefaults{};
        frm = ShownWindow();
        FillPage(frm->Page(), frm->Page().Layers.Nodes[0].Id);
    }
};

void BM_RedrawTenThousandObjects(benchmark::State& state)
{
    state.SetLabel("goal: worst redraw under 100 ms");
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
    state.SetLabel("goal: above 30 frames a second");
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
    state.SetLabel("goal: under 1 s");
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

// ---------------------------------------------------------------------------
// Large pages

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Small rectangles in rows across the sheet.
void FillRectangles(TQWPage& page, int layerId, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = 10 + (i % 500) * 1, y = 10 + (i / 500) % 1000;
        auto* r = new TQWRectangle(layerId);
        r->SetBounds(TRect{x, y, x + 3, y + 3});
        page.Objects.Add(r);
    }
}

// Messages are counted, not shown.
struct Quiet : plat::Responder {
    plat::Answer ask(const plat::Message& m) override
    {
        ++messages;
        return m.defaultAnswer;
    }
    int messages = 0;
};

void ReadObjects(benchmark::State& state, int count, double limit)
{
    state.SetLabel(QStringLiteral("goal: under %1 s of processor time").arg(limit).toStdString());
    App();
    DrawDefaults() = TDrawDefaults{};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.qw6"));
    {
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Layer 1"), 1, true);
        FillRectangles(page, 1, count);
        if (!page.WriteDocument(file)) {
            state.SkipWithError("the document could not be written");
            return;
        }
    }
    // Judged by processor time: a shared machine's load stretches the wall
    // clock, not the work.
    double worst = 0, worstWall = 0;
    int read = 0;
    for (auto _ : state) {
        TQWPage page;
        page.Clear();
        const std::clock_t c0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = page.LoadFromFile(file, false);
        worstWall = std::max(worstWall, Seconds(t0));
        worst = std::max(worst, double(std::clock() - c0) / CLOCKS_PER_SEC);
        read = ok ? page.Objects.Count() : -1;
    }
    state.counters["worst_cpu_s"] = worst;
    state.counters["worst_wall_s"] = worstWall;
    state.counters["objects"] = read;
    state.counters["bytes"] = double(QFile(file).size());
    if (read != count)
        state.SkipWithError("the document was not read whole");
    else if (worst >= limit)
        state.SkipWithError("reading the document took too long");
}

void BM_ReadHundredThousandObjects(benchmark::State& state) { ReadObjects(state, 100000, 0.5); }
BENCHMARK(BM_ReadHundredThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadMillionObjects(benchmark::State& state) { ReadObjects(state, 1000000, 5.0); }
BENCHMARK(BM_ReadMillionObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PasteHundredThousandObjects(benchmark::State& state)
{
    state.SetLabel("goal: under 0.5 s");
    App();
    DrawDefaults() = TDrawDefaults{};
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("Layer 1"), 1, true);
    FillRectangles(page, 1, 100000);
    for (TQWGObject* o : page.Objects.Items()) {
        o->Selected = true;
        page.Selection.Add(o);
    }
    if (!CopySelection(page)) {
        state.SkipWithError("the selection could not be copied");
        return;
    }
    double worst = 0;
    int pasted = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pasted = PasteFromClipboard(page, 1);
        worst = std::max(worst, Seconds(t0));
    }
    ClearObjectsClipboard();
    state.counters["worst_s"] = worst;
    state.counters["pasted"] = pasted;
    if (pasted != 100000)
        state.SkipWithError("the paste did not take every object");
    else if (worst >= 0.5)
        state.SkipWithError("pasting 100,000 objects took 0.5 s or more");
}
BENCHMARK(BM_PasteHundredThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RubberBandOverHundredThousandObjects(benchmark::State& state)
{
    state.SetLabel("goal: under 1 s");
    App();
    DrawDefaults() = TDrawDefaults{};
    auto frm = ShownWindow();
    TQWPage& page = frm->Page();
    FillRectangles(page, page.Layers.Nodes[0].Id, 100000);
    frm->RedrawPage();
    double worst = 0;
    int selected = 0;
    for (auto _ : state) {
        page.Selection.UnselectAll();
        // A band from the sheet's corner past the last row (shift adds to
        // the selection, which a band with a selection needs).
        const auto t0 = std::chrono::steady_clock::now();
        frm->PaintBoxMouseDown(Qt::LeftButton, Qt::ShiftModifier, 2, 2);
        frm->PaintBoxMouseMove(Qt::ShiftModifier, 600, 1040);
        frm->PaintBoxMouseUp(Qt::LeftButton, Qt::ShiftModifier, 600, 1040);
        worst = std::max(worst, Seconds(t0));
        selected = page.Selection.Count();
    }
    state.counters["worst_s"] = worst;
    state.counters["selected"] = selected;
    if (selected != 100000)
        state.SkipWithError("the band did not select every object");
    else if (worst >= 1.0)
        state.SkipWithError("a band over 100,000 objects took 1 s or more");
}
BENCHMARK(BM_RubberBandOverHundredThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HugeSheets(benchmark::State& state)
{
    state.SetLabel("goal: refusal and grid redraw under 100 ms each");
    App();
    DrawDefaults() = TDrawDefaults{};
    Quiet quiet;
    plat::SetResponder(&quiet);
    QTemporaryDir dir;
    // A small document declaring a sheet of 10,000,000 pixels at 1 dpi.
    const QString file = dir.filePath(QStringLiteral("huge sheet.qw6"));
    {
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Layer 1"), 1, true);
        FillRectangles(page, 1, 20);
        QByteArray bytes = page.DocumentBytes();
        QByteArray raw;
        TQWWriter w(raw);
        w.WritePageSize(TPageSizeRecord{1, 1, 10000000, 10000000, 0, 0});
        bytes.replace(bytes.indexOf("PAGESIZE") + 8, kPageSizeBytes, raw);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the document could not be written");
            return;
        }
        f.write(bytes);
    }
    double refuse = 0, redraw = 0;
    bool refused = false;
    for (auto _ : state) {
        auto frm = ShownWindow(900);
        auto t0 = std::chrono::steady_clock::now();
        refused = !frm->ReadDocument(file, false);
        refuse = std::max(refuse, Seconds(t0));
        // The largest sheet a document may declare, with the grid shown,
        // scrolled to its middle.
        DrawDefaults().ShowGrid = true;
        DrawDefaults().Page = TPageSettings{96, 96, 96000, 96000, 0, 0, 96000, 96000};
        frm->Page().ApplyPageSize();
        frm->ActualSize1Click();
        frm->Scroller()->SetVertPos(48000);
        frm->Scroller()->SetHorizPos(48000);
        QApplication::processEvents();
        t0 = std::chrono::steady_clock::now();
        frm->RedrawPage();
        QApplication::processEvents();
        redraw = std::max(redraw, Seconds(t0));
        frm.reset();
        DrawDefaults() = TDrawDefaults{};
    }
    plat::SetResponder(nullptr);
    state.counters["refuse_s"] = refuse;
    state.counters["grid_redraw_s"] = redraw;
    if (!refused)
        state.SkipWithError("the sheet of 10,000,000 pixels at 1 dpi was read");
    else if (refuse >= 0.1 || redraw >= 0.1)
        state.SkipWithError("refusing the sheet or redrawing the grid took 100 ms or more");
}
BENCHMARK(BM_HugeSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClicksOnAPageHoldingALargeEmbeddedPicture(benchmark::State& state)
{
    state.SetLabel("goal: every click under 50 ms");
    App();
    DrawDefaults() = TDrawDefaults{};
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("scan.tif"));
    {
        QImage img(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x / 30) % 256, (y / 30) % 256, ((x + y) / 70) % 256);
        }
        if (!plat::WriteFileSafely(pic, plat::WriteTiff(img, 0, 5))) {
            state.SkipWithError("the picture could not be written");
            return;
        }
    }
    auto frm = ShownWindow();
    TQWPage& page = frm->Page();
    const int layer = page.Layers.Nodes[0].Id;
    auto raster = CreateRasterObject(pic, layer, 100, 100, 700, 500, true);
    if (!raster || !raster->Embedded) {
        state.SkipWithError("the picture could not be embedded");
        return;
    }
    page.Objects.Add(raster.release());
    auto* box = new TQWRectangle(layer);
    box->SetBounds(TRect{100, 700, 200, 800});
    page.Objects.Add(box);
    frm->RedrawPage();
    QApplication::processEvents();
    // At 100 % a page pixel is 0.96 screen pixels.
    const int boxX = 144, boxY = 720, emptyX = 700, emptyY = 900;
    auto move = [&](int dx) {
        frm->PaintBoxMouseDown(Qt::LeftButton, Qt::NoModifier, boxX + dx, boxY);
        frm->PaintBoxMouseMove(Qt::NoModifier, boxX + dx + 3, boxY);
        frm->PaintBoxMouseUp(Qt::LeftButton, Qt::NoModifier, boxX + dx + 3, boxY);
        QApplication::processEvents();
    };
    // The first change keeps the picture's bytes for the snapshots.
    auto t0 = std::chrono::steady_clock::now();
    move(0);
    const double first = Seconds(t0);
    const int before = frm->Undo().Count();
    double worstClick = 0, worstMove = 0;
    int step = 1;
    for (auto _ : state) {
        t0 = std::chrono::steady_clock::now();
        frm->PaintBoxMouseDown(Qt::LeftButton, Qt::NoModifier, emptyX, emptyY);
        frm->PaintBoxMouseUp(Qt::LeftButton, Qt::NoModifier, emptyX, emptyY);
        QApplication::processEvents();
        worstClick = std::max(worstClick, Seconds(t0));
        t0 = std::chrono::steady_clock::now();
        move(3 * step++);
        worstMove = std::max(worstMove, Seconds(t0));
    }
    // Undo steps over moves that left the picture's bytes as they were:
    // the picture keeps its file and screen picture.
    double worstUndo = 0;
    for (int i = 0; i < 3 && frm->Undo().Count() > 0; ++i) {
        t0 = std::chrono::steady_clock::now();
        frm->Undo1Click();
        QApplication::processEvents();
        worstUndo = std::max(worstUndo, Seconds(t0));
    }
    state.counters["worst_undo_ms"] = worstUndo * 1000;
    qint64 payload = 0;
    for (const QString& f : frm->Undo().PayloadFiles())
        payload += QFileInfo(f).size();
    state.counters["picture_mb"] = double(QFileInfo(pic).size()) / (1 << 20);
    state.counters["first_change_ms"] = first * 1000;
    state.counters["worst_click_ms"] = worstClick * 1000;
    state.counters["worst_move_ms"] = worstMove * 1000;
    state.counters["snapshots"] = frm->Undo().Count();
    state.counters["payload_mb"] = double(payload) / (1 << 20);
    const bool moved = frm->Undo().Count() > before || frm->Undo().Count() == frm->Undo().Levels;
    frm.reset();
    if (!moved)
        state.SkipWithError("the moves took no snapshot");
    else if (payload > QFileInfo(pic).size() + 1024)
        state.SkipWithError("the undo folder holds the picture more than once");
    else if (worstClick >= 0.05 || worstMove >= 0.05)
        state.SkipWithError("a click on a page holding a 72 MB embedded picture took 50 ms or more");
}
BENCHMARK(BM_ClicksOnAPageHoldingALargeEmbeddedPicture)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace

BENCHMARK_MAIN();
