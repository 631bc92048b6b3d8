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

#include <QApplication>
#include <QElapsedTimer>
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

void BM_FillPageTabs(benchmark::State& state)
{
    double fill = 0, layout = 0;
    for (auto _ : state) {
        auto tabs = std::make_unique<TPageTabWidget>();
        tabs->setDocumentMode(true);
        tabs->setUsesScrollButtons(true);
        tabs->setMovable(true);
        tabs->resize(1400, 600);
        tabs->addTab(Holder(tabs.get()), QStringLiteral("SETUP"));
        tabs->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= state.range(0); ++i) {
            const int k = tabs->addTab(Holder(tabs.get()), QStringLiteral("Multi-Curve"));
            tabs->setTabToolTip(k, QStringLiteral("Multi-Curve: \r\nA\r\nB %1").arg(i));
        }
        fill = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        tabs->setCurrentIndex(tabs->count() - 1);
        tabs->repaint();
        QApplication::processEvents();
        layout = double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(tabs->tabBar()->tabRect(tabs->count() - 1));
    }
    Report(state, fill, layout);
}

void BM_FillQtTabWidget(benchmark::State& state)
{
    double fill = 0, layout = 0;
    for (auto _ : state) {
        auto tabs = std::make_unique<QTabWidget>();
        tabs->setDocumentMode(true);
        tabs->setUsesScrollButtons(true);
        tabs->resize(1400, 600);
        tabs->addTab(Holder(tabs.get()), QStringLiteral("SETUP"));
        tabs->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= state.range(0); ++i) {
            const int k = tabs->addTab(Holder(tabs.get()), QStringLiteral("Multi-Curve"));
            tabs->setTabToolTip(k, QStringLiteral("Multi-Curve: \r\nA\r\nB %1").arg(i));
        }
        fill = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        tabs->setCurrentIndex(tabs->count() - 1);
        tabs->repaint();
        QApplication::processEvents();
        layout = double(t.nsecsElapsed()) / 1e9;
    }
    Report(state, fill, layout);
}

void BM_WrapPageTabRows(benchmark::State& state)
{
    double fill = 0, layout = 0;
    for (auto _ : state) {
        auto tabs = std::make_unique<TPageTabWidget>();
        tabs->setDocumentMode(true);
        tabs->setUsesScrollButtons(false);
        tabs->setMovable(true);
        tabs->resize(1400, 600);
        tabs->addTab(Holder(tabs.get()), QStringLiteral("SETUP"));
        tabs->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= state.range(0); ++i) {
            const int k = tabs->addTab(Holder(tabs.get()), QStringLiteral("Multi-Curve"));
            tabs->setTabToolTip(k, QStringLiteral("Multi-Curve: \r\nA\r\nB %1").arg(i));
        }
        fill = double(t.nsecsElapsed()) / 1e9;
        t.restart();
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
