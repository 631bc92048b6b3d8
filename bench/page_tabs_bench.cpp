// Fills the data editor's page tabs with 1,000, 8,000 and 32,000 tabs as the
// editor does for the sections of a data file (a page holder per tab, its
// caption and hint), shown, then lays the row out and paints it once.
// Reports the time and the time per tab: the time per tab stays flat as the
// count grows (linear filling). For contrast, Qt's own tab widget filled the
// same way, whose time per tab grows with the count (1,000 and 8,000 only).
// Then the tabs wrapped into rows (scrolling tabs off) at 8,000 and 32,000
// tabs: the rows laid out at one width, then again at five others (the
// editor resized) with the current tab changed and the bar painted each
// time; the time per tab stays flat.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "dataeditor/PageTabs.h"
#include "platform/Screen.h"

namespace {

// A page holder as the editor makes it.
QWidget* Holder(QWidget* parent)
{
    auto* lay = new QVBoxLayout;
    lay->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(parent);
    holder->setLayout(lay);
    return holder;
}

void Report(benchmark::State& state, double fillSeconds, double layoutSeconds)
{
    const double n = double(state.range(0));
    state.counters["tabs"] = n;
    state.counters["fill s"] = fillSeconds;
    state.counters["layout+paint s"] = layoutSeconds;
    state.counters["us per tab"] = (fillSeconds + layoutSeconds) * 1e6 / n;
    state.SetComplexityN(state.range(0));
}

// A tab widget as the editor shows it, with its SETUP tab, on the screen.
template <class Tabs>
std::unique_ptr<Tabs> ShownTabs(bool scrollButtons)
{
    auto tabs = std::make_unique<Tabs>();
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(scrollButtons);
    tabs->setMovable(true);
    tabs->resize(1400, 600);
    tabs->addTab(Holder(tabs.get()), QStringLiteral("SETUP"));
    tabs->show();
    QApplication::processEvents();
    return tabs;
}

// Adds n pages of one kind with their hints, as a data file's pages come;
// the seconds it took.
template <class Tabs>
double FillTabs(Tabs& tabs, int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= n; ++i) {
        const int k = tabs.addTab(Holder(&tabs), QStringLiteral("Multi-Curve"));
        tabs.setTabToolTip(k, QStringLiteral("Multi-Curve: \r\nA\r\nB %1").arg(i));
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// Fills a shown tab widget, then makes the last tab current and paints.
template <class Tabs>
void FillAndPaint(benchmark::State& state)
{
    double fill = 0, layout = 0;
    for (auto _ : state) {
        auto tabs = ShownTabs<Tabs>(true);
        fill = FillTabs(*tabs, int(state.range(0)));
        QElapsedTimer t;
        t.start();
        tabs->setCurrentIndex(tabs->count() - 1);
        tabs->repaint();
        QApplication::processEvents();
        layout = double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(tabs->tabBar()->tabRect(tabs->count() - 1));
    }
    Report(state, fill, layout);
}

void BM_FillPageTabs(benchmark::State& state)
{
    state.SetLabel("goal: us per tab flat as the count grows");
    FillAndPaint<TPageTabWidget>(state);
}
void BM_FillQtTabWidget(benchmark::State& state)
{
    state.SetLabel("Qt's tab widget for contrast: no goal");
    FillAndPaint<QTabWidget>(state);
}

void BM_WrapPageTabRows(benchmark::State& state)
{
    state.SetLabel("goal: us per tab flat as the count grows");
    double fill = 0, layout = 0;
    for (auto _ : state) {
        auto tabs = ShownTabs<TPageTabWidget>(false);
        fill = FillTabs(*tabs, int(state.range(0)));
        QElapsedTimer t;
        t.start();
        int rows = 0;
        for (int width : {1400, 900, 600, 1200, 300, 1400}) {
            tabs->resize(width, 600);
            tabs->setCurrentIndex((tabs->currentIndex() + tabs->count() / 3) % tabs->count());
            tabs->repaint();
            QApplication::processEvents();
            rows += tabs->tabBar()->rowCount();
        }
        layout = double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(rows);
        state.counters["rows at 1400 px"] = tabs->tabBar()->rowCount();
    }
    Report(state, fill, layout);
}

} // namespace

BENCHMARK(BM_FillPageTabs)->Arg(1000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();
BENCHMARK(BM_WrapPageTabRows)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();
BENCHMARK(BM_FillQtTabWidget)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
