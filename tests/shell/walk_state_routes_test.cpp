// A route of the walk that opens nothing must also change nothing the window
// shows, or its line says what it changed: the walk takes the window's state
// before and after each route and notes the difference after what opened
// ("nothing; Snap off→on"), so that a key or a click that changes a setting
// on the side shows in the kept inventory.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window of the program's kind: a Snap command in its View menu, a list
// of layers whose F2 renames the layer in front, a tab widget, a stack of
// pages and a check box on its tool bar.
class TLayersWindow : public QMainWindow {
public:
    QAction* snap = nullptr;
    QAction* undo = nullptr;
    QListWidget* layers = nullptr;
    QTabWidget* tabs = nullptr;
    QStackedWidget* stack = nullptr;
    QCheckBox* grid = nullptr;
    // Whether F2 on the list also reaches the window's own key handler (the
    // fault: the window's F2 switches the snap).
    bool f2SwitchesSnap = false;

    TLayersWindow()
    {
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        snap = view->addAction(QStringLiteral("&Snap"));
        snap->setCheckable(true);
        QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
        undo = edit->addAction(QStringLiteral("&Undo"));
        undo->setEnabled(false);
        QToolBar* bar = addToolBar(QStringLiteral("Tools"));
        grid = new QCheckBox(QStringLiteral("Grid"));
        bar->addWidget(grid);
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layers = new QListWidget;
        layers->setObjectName(QStringLiteral("LayerList"));
        layers->addItem(QStringLiteral("Layer 1"));
        layers->setCurrentRow(0);
        layers->installEventFilter(this);
        layout->addWidget(layers);
        tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("Pages"));
        tabs->addTab(new QWidget, QStringLiteral("First"));
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        layout->addWidget(tabs);
        stack = new QStackedWidget;
        stack->setObjectName(QStringLiteral("Panels"));
        stack->addWidget(new QWidget);
        stack->addWidget(new QWidget);
        layout->addWidget(stack);
        setCentralWidget(central);
        setWindowTitle(QStringLiteral("Layers[*]"));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == layers && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
            // The rename, done in place.
            layers->currentItem()->setText(QStringLiteral("Layer 1 renamed"));
            undo->setEnabled(true);
            setWindowModified(true);
            if (f2SwitchesSnap)
                snap->toggle();
            return true;
        }
        return QMainWindow::eventFilter(o, e);
    }
};

class WalkState : public ::testing::Test {
protected:
    TLayersWindow window;

    void SetUp() override
    {
        window.resize(400, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The line the walk of the window keeps for `path`; empty when none.
    QString walkedLine(const QString& path)
    {
        test::ActionWalk walk;
        walk.takesRoute = [&](const test::ActionRoute& r) { return r.path == path; };
        walk.WalkWindow(&window, QStringLiteral("layers"), {window.snap, window.undo});
        for (const test::WalkedAction& e : walk.entries)
            if (e.path == path)
                return e.Line();
        return {};
    }
};

// Each part of the state, changed on its own, is named by what it is and
// how it changed; a state taken twice without a change differs in nothing.
TEST_F(WalkState, EachPartOfTheWindowsStateIsNamedWhenItChanges)
{
    struct Case {
        const char* change;
        std::function<void(TLayersWindow&)> apply;
    };
    const std::vector<Case> cases = {
        {"Snap off\u2192on", [](TLayersWindow& w) { w.snap->toggle(); }},
        {"Undo disabled\u2192enabled", [](TLayersWindow& w) { w.undo->setEnabled(true); }},
        {"modified mark off\u2192on", [](TLayersWindow& w) { w.setWindowModified(true); }},
        {"title \"Layers\"\u2192\"Layers - Copy\"", [](TLayersWindow& w) { w.setWindowTitle(QStringLiteral("Layers - Copy[*]")); }},
        {"tab of Pages \"First\"\u2192\"Second\"", [](TLayersWindow& w) { w.tabs->setCurrentIndex(1); }},
        {"page of Panels 1\u21922", [](TLayersWindow& w) { w.stack->setCurrentIndex(1); }},
        {"Grid off\u2192on", [](TLayersWindow& w) { w.grid->setChecked(true); }},
    };
    EXPECT_EQ(test::StateChanges(test::StateOf(&window), test::StateOf(&window)), QStringList());
    for (const Case& c : cases) {
        TLayersWindow fresh;
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        const test::WindowState before = test::StateOf(&fresh);
        c.apply(fresh);
        EXPECT_EQ(test::StateChanges(before, test::StateOf(&fresh)).join(QStringLiteral("; ")).toStdString(),
                  std::string(c.change));
    }
    // Parts changed alike are named together, a twin under the same label
    // once.
    TLayersWindow both;
    auto* twin = new QAction(QStringLiteral("Undo"), &both);
    twin->setEnabled(false);
    auto* redo = new QAction(QStringLiteral("Redo"), &both);
    redo->setEnabled(false);
    const test::WindowState before = test::StateOf(&both);
    for (QAction* a : {both.undo, twin, redo})
        a->setEnabled(true);
    EXPECT_EQ(test::StateChanges(before, test::StateOf(&both)).join(QStringLiteral("; ")).toStdString(),
              "Redo + Undo disabled\u2192enabled");
    // Many alike: the first six by name, and how many more; the commands of
    // another window the window holds are that window's.
    TLayersWindow many;
    const test::WindowState none = test::StateOf(&many);
    for (int i = 1; i <= 9; ++i)
        new QAction(QStringLiteral("Command %1").arg(i), &many);
    auto* other = new QMainWindow(&many, Qt::Window);
    new QAction(QStringLiteral("Elsewhere"), other);
    EXPECT_EQ(test::StateChanges(none, test::StateOf(&many)).join(QStringLiteral("; ")).toStdString(),
              "Command 1 + Command 2 + Command 3 + Command 4 + Command 5 + Command 6 + 3 more new enabled");
}

// F2 on the layer list renames the layer: the line says so by the Undo and
// the modified mark it changed (the kinds of state in the order of their
// names: checked, enabled, modified, page, tab, title). When F2 also switches the snap, the line
// names that too, so the kept inventory differs.
TEST_F(WalkState, ARouteThatOpensNothingSaysWhatItChanged)
{
    const QString path = QStringLiteral("F2 on LayerList");
    const QString renamed = walkedLine(path);
    EXPECT_EQ(renamed.toStdString(),
              "layers | F2 on LayerList | nothing; Undo disabled\u2192enabled; modified mark off\u2192on");
    window.undo->setEnabled(false);
    window.setWindowModified(false);
    window.f2SwitchesSnap = true;
    const QString switched = walkedLine(path);
    EXPECT_NE(switched.toStdString(), renamed.toStdString());
    EXPECT_TRUE(switched.contains(QStringLiteral("Snap off\u2192on"))) << switched.toStdString();
    // A route that changes nothing keeps its line as before.
    window.f2SwitchesSnap = false;
    EXPECT_EQ(walkedLine(QStringLiteral("double click on LayerList")).toStdString(), "layers | double click on LayerList | nothing");
}


// A window of tools: Selector chosen as it starts, Zoom beside it, one
// choice at a time; Edit > Later switches the snap from the event loop,
// after a moment, as a deferred drawing does.
class TToolsWindow : public QMainWindow {
public:
    QAction* selector = nullptr;
    QAction* zoom = nullptr;
    QAction* snap = nullptr;
    QTimer* later = nullptr;

    TToolsWindow()
    {
        QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
        auto* group = new QActionGroup(this);
        selector = tools->addAction(QStringLiteral("Selector"));
        zoom = tools->addAction(QStringLiteral("Zoom"));
        for (QAction* a : {selector, zoom}) {
            a->setCheckable(true);
            group->addAction(a);
        }
        selector->setChecked(true);
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        snap = view->addAction(QStringLiteral("Snap"));
        snap->setCheckable(true);
        later = new QTimer(this);
        later->setSingleShot(true);
        later->setInterval(150);
        connect(later, &QTimer::timeout, snap, &QAction::toggle);
        QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
        connect(edit->addAction(QStringLiteral("Later")), &QAction::triggered, later, qOverload<>(&QTimer::start));
        setCentralWidget(new QWidget);
        resize(400, 300);
    }
};

// Every route starts from the state its window's walk started from: a tool
// the route before chose is not the next route's start. Where the walk
// cannot bring the window back, the route says from which state it started.
TEST(WalkStart, EveryRouteStartsFromTheStateItsWindowsWalkStartedFrom)
{
    std::unique_ptr<TToolsWindow> window = std::make_unique<TToolsWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto lines = [&](test::ActionWalk& walk) {
        walk.walkWidgets = false;
        walk.notRun = [](const QString&, const QString& path) {
            return path.endsWith(QLatin1String("Later")) ? QStringLiteral("(not run here)") : QString();
        };
        walk.WalkWindow(window.get(), QStringLiteral("tools"));
        QStringList out;
        for (const test::WalkedAction& e : walk.entries)
            out << e.Line();
        return out.join(QLatin1Char('\n')).toStdString();
    };
    int startedOver = 0;
    test::ActionWalk again;
    again.startOver = [&](const QString& name) -> QWidget* {
        EXPECT_EQ(name.toStdString(), "tools");
        ++startedOver;
        window = std::make_unique<TToolsWindow>();
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) ? window.get() : nullptr;
    };
    EXPECT_EQ(lines(again), "tools | Tools > Selector | nothing\n"
                            "tools | Tools > Zoom | nothing; Selector on\u2192off; Zoom off\u2192on\n"
                            "tools | View > Snap | nothing; Snap off\u2192on\n"
                            "tools | Edit > Later | (not run here)");
    EXPECT_EQ(startedOver, 1);
    // No way back: the route notes the state it started from.
    window = std::make_unique<TToolsWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::ActionWalk asItIs;
    EXPECT_EQ(lines(asItIs), "tools | Tools > Selector | nothing\n"
                             "tools | Tools > Zoom | nothing; Selector on\u2192off; Zoom off\u2192on\n"
                             "tools | View > Snap | nothing; from Selector on\u2192off; from Zoom off\u2192on; "
                             "Snap off\u2192on\n"
                             "tools | Edit > Later | (not run here)");
}

// What a route queued (a change the window makes from its event loop a
// moment later) has run before the state after the route is taken.
TEST(WalkStart, TheStateAfterARouteIsTakenOnceWhatItQueuedHasRun)
{
    TToolsWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::ActionWalk walk;
    walk.walkWidgets = false;
    walk.WalkWindow(&window, QStringLiteral("tools"), {window.selector, window.zoom, window.snap});
    ASSERT_EQ(walk.entries.size(), 1u);
    EXPECT_EQ(walk.entries.front().Line().toStdString(), "tools | Edit > Later | nothing; Snap off\u2192on");
    EXPECT_FALSE(window.later->isActive());
}

// A window whose tool bar has no room for all its buttons: those it keeps
// under its "»" are clicked as a user reaches them, the "»" opened first;
// a table's column headers are clicked, double-clicked and given their
// context menu where the header has one of the program's.
class TNarrowWindow : public QMainWindow {
public:
    QToolButton* snap = nullptr;
    QTableWidget* table = nullptr;
    QStringList hidden;

    TNarrowWindow()
    {
        QToolBar* bar = addToolBar(QStringLiteral("Tools"));
        bar->setObjectName(QStringLiteral("Tools"));
        for (int i = 1; i <= 12; ++i) {
            auto* b = new QToolButton;
            b->setText(QStringLiteral("Tool %1").arg(i));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(b);
        }
        snap = new QToolButton;
        snap->setText(QStringLiteral("SNAP"));
        snap->setCheckable(true);
        snap->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(snap);
        table = new QTableWidget(3, 2);
        table->setObjectName(QStringLiteral("Grid"));
        table->setHorizontalHeaderLabels({QStringLiteral("Depth"), QStringLiteral("Value")});
        table->horizontalHeader()->setSectionsClickable(true);
        table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            QMenu menu(table->horizontalHeader());
            const int column = table->horizontalHeader()->logicalIndexAt(p);
            QObject::connect(menu.addAction(QStringLiteral("Hide Column")), &QAction::triggered, this,
                             [this, column] { hidden << table->horizontalHeaderItem(column)->text(); });
            menu.exec(table->horizontalHeader()->mapToGlobal(p));
        });
        connect(table->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                [this](int column) { setWindowTitle(QStringLiteral("widened %1").arg(column + 1)); });
        setCentralWidget(table);
        resize(200, 300);
    }
};

TEST(WalkStart, ButtonsUnderAToolBarsExtensionAndColumnHeadersAreRoutes)
{
    TNarrowWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(window.snap->isVisible()) << "the window is wide enough for every button";
    test::ActionWalk walk;
    walk.walkWidgets = true;
    walk.takesRoute = [](const test::ActionRoute& r) {
        return r.path.contains(QStringLiteral("SNAP")) || r.path.startsWith(QStringLiteral("column header"));
    };
    walk.WalkWindow(&window, QStringLiteral("narrow"));
    QStringList lines;
    for (const test::WalkedAction& e : walk.entries)
        lines << e.Line();
    const std::string all = lines.join(QLatin1Char('\n')).toStdString();
    // (No way back to the window's start here: each route after the first
    // says from which state it started.)
    EXPECT_TRUE(lines.contains(QStringLiteral("narrow | click on \u00bb > SNAP | nothing; SNAP off\u2192on"))) << all;
    EXPECT_TRUE(lines.contains(QStringLiteral("narrow | column header click on Grid column header > Depth | nothing; "
                                              "from SNAP off\u2192on"))) << all;
    EXPECT_TRUE(lines.contains(QStringLiteral("narrow | column header double click on Grid column header > Depth | "
                                              "nothing; from SNAP off\u2192on; title \"\"\u2192\"widened 1\""))) << all;
    EXPECT_TRUE(lines.contains(QStringLiteral("narrow | column header context menu on Grid column header > Value > "
                                              "Hide Column | nothing; from SNAP off\u2192on; from title "
                                              "\"\"\u2192\"widened 2\""))) << all;
    EXPECT_TRUE(window.snap->isChecked());
    EXPECT_EQ(window.hidden, (QStringList{QStringLiteral("Depth"), QStringLiteral("Value")}));
    const test::RouteCounts counts = test::CountRoutes(walk.entries);
    EXPECT_EQ(counts.underExtension, 1);
    EXPECT_EQ(counts.byKind.value(QStringLiteral("column header")), 6);
}

} // namespace
