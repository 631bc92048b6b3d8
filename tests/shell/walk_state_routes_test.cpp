// A route of the walk that opens nothing must also change nothing the window
// shows, or its line says what it changed: the walk takes the window's state
// before and after each route and notes the difference after what opened
// ("nothing; Snap off→on"), so that a key or a click that changes a setting
// on the side shows in the kept inventory.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"

#include <QAction>
#include <QCheckBox>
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

} // namespace
