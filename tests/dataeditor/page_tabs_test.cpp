// The data editor's page tabs: the tab row and its pages, driven with the
// mouse and the keyboard as a user does.
#include <gtest/gtest.h>

#include "dataeditor/LogEditFrm.h"
#include "dataeditor/PageTabs.h"
#include "foundation/Settings.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>
#include <map>

namespace {

struct PageTabsFixture : ::testing::Test {
    TPageTabWidget tabs;
    std::vector<QLabel*> pages;

    void fill(int n, int width = 600, int height = 300)
    {
        tabs.setDocumentMode(true);
        for (int i = 0; i < n; ++i) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(i));
            pages.push_back(page);
            tabs.addTab(page, QStringLiteral("Tab %1").arg(i));
            tabs.setTabToolTip(i, QStringLiteral("hint %1").arg(i));
        }
        tabs.resize(width, height);
        tabs.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        QApplication::processEvents();
    }
    TPageTabBar* bar() { return tabs.tabBar(); }
    QStringList texts()
    {
        QStringList t;
        for (int i = 0; i < tabs.count(); ++i)
            t << tabs.tabText(i);
        return t;
    }
    // Each tab's page is the one added with it.
    void expectPagesFollowTabs()
    {
        for (int i = 0; i < tabs.count(); ++i)
            EXPECT_EQ(static_cast<QLabel*>(tabs.widget(i))->text(), QString(tabs.tabText(i)).replace("Tab", "page")) << i;
        if (tabs.currentIndex() >= 0)
            EXPECT_TRUE(tabs.widget(tabs.currentIndex())->isVisible());
    }
    // The rows as drawn, top to bottom: each row's tabs in tab order.
    std::vector<std::vector<int>> drawnRows()
    {
        std::map<int, std::vector<int>> byY;
        for (int i = 0; i < tabs.count(); ++i)
            byY[bar()->tabRect(i).y()].push_back(i);
        std::vector<std::vector<int>> rows;
        for (auto& [y, row] : byY)
            rows.push_back(row);
        return rows;
    }
    // The page area starts under the bar.
    int pageTop() { return tabs.widget(tabs.currentIndex())->mapTo(&tabs, QPoint()).y(); }
    void wheel(int delta)
    {
        const QPoint at = bar()->rect().center();
        QWheelEvent e(at, bar()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar(), &e);
    }
    // A press on one tab, the mouse moved with the button down, a release on
    // another: where the target is is asked after the press, which may have
    // moved the rows.
    void drag(int from, const std::function<QPoint()>& to)
    {
        const QPoint start = bar()->tabRect(from).center();
        QTest::mousePress(bar(), Qt::LeftButton, {}, start);
        const QPoint end = to();
        // Qt Test's mouse move carries no button: the move is sent as the
        // window system sends it.
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = start + (end - start) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, bar()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(bar(), &move);
        }
        QTest::mouseRelease(bar(), Qt::LeftButton, {}, end);
    }
};

TEST_F(PageTabsFixture, TabsKeepTheirOrderTextsHintsAndPlacesSideBySide)
{
    QSignalSpy changed(&tabs, &TPageTabWidget::currentChanged);
    fill(5);
    ASSERT_EQ(tabs.count(), 5);
    EXPECT_EQ(texts(), QStringList({"Tab 0", "Tab 1", "Tab 2", "Tab 3", "Tab 4"}));
    EXPECT_EQ(tabs.tabToolTip(3), "hint 3");
    // The first tab added became current, once.
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 1);
    // Tabs are side by side, each as wide as its text needs.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(bar()->tabRect(i).left(), bar()->tabRect(i - 1).right() + 1);
    EXPECT_GT(bar()->tabRect(0).width(), bar()->fontMetrics().horizontalAdvance("Tab 0"));
    tabs.setTabText(2, QStringLiteral("A much longer caption"));
    EXPECT_GT(bar()->tabRect(2).width(), bar()->tabRect(1).width());
    EXPECT_EQ(bar()->tabRect(3).left(), bar()->tabRect(2).right() + 1);
    tabs.setTabText(2, QStringLiteral("Tab 2"));
    EXPECT_EQ(bar()->tabRect(2).width(), bar()->tabRect(1).width());
    EXPECT_EQ(tabs.indexOf(pages[4]), 4);
    expectPagesFollowTabs();
}

TEST_F(PageTabsFixture, AClickOnATabShowsItsPage)
{
    fill(5);
    QSignalSpy changed(&tabs, &TPageTabWidget::currentChanged);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(3).center());
    EXPECT_EQ(tabs.currentIndex(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    EXPECT_TRUE(pages[3]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    // A click beside the tabs changes nothing.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(bar()->width() - 3, bar()->height() / 2));
    EXPECT_EQ(tabs.currentIndex(), 3);
    // The keys of a tab row: arrows on the bar, Ctrl+PgUp/PgDown on the pages.
    bar()->setFocus();
    QTest::keyClick(bar(), Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 4);
    QTest::keyClick(bar(), Qt::Key_Left);
    EXPECT_EQ(tabs.currentIndex(), 3);
    QTest::keyClick(pages[3], Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 2);
    QTest::keyClick(pages[2], Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 3);
    EXPECT_TRUE(pages[3]->isVisible());
}

TEST_F(PageTabsFixture, MovesAndRemovalsKeepPagesWithTheirTabs)
{
    fill(6);
    tabs.setCurrentIndex(2);
    QSignalSpy moved(&tabs, &TPageTabWidget::tabMoved);
    // The current tab stays current wherever it goes, and the tabs between
    // shift by one.
    tabs.moveTab(2, 5);
    EXPECT_EQ(texts(), QStringList({"Tab 0", "Tab 1", "Tab 3", "Tab 4", "Tab 5", "Tab 2"}));
    EXPECT_EQ(tabs.currentIndex(), 5);
    tabs.moveTab(0, 3);
    EXPECT_EQ(texts(), QStringList({"Tab 1", "Tab 3", "Tab 4", "Tab 0", "Tab 5", "Tab 2"}));
    EXPECT_EQ(tabs.currentIndex(), 5);
    tabs.moveTab(5, 0);
    EXPECT_EQ(tabs.currentIndex(), 0);
    ASSERT_EQ(moved.count(), 3);
    EXPECT_EQ(moved.at(0), QList<QVariant>({2, 5}));
    EXPECT_EQ(moved.at(2), QList<QVariant>({5, 0}));
    expectPagesFollowTabs();
    // Removing a tab before the current one keeps the same page current;
    // removing the current one shows the tab that takes its place.
    tabs.setCurrentIndex(3);
    const QString current = tabs.tabText(3);
    tabs.removeTab(1);
    EXPECT_EQ(tabs.tabText(tabs.currentIndex()), current);
    tabs.removeTab(tabs.currentIndex());
    EXPECT_EQ(tabs.count(), 4);
    EXPECT_EQ(tabs.currentIndex(), 2);
    tabs.removeTab(3);
    tabs.removeTab(2);
    EXPECT_EQ(tabs.currentIndex(), 1);
    expectPagesFollowTabs();
    for (QLabel* p : pages)
        if (!p->parent())
            delete p;
}

TEST_F(PageTabsFixture, ScrollButtonsAppearOnlyWhenTheTabsDoNotFit)
{
    tabs.setUsesScrollButtons(true);
    fill(3, 800);
    auto* left = bar()->findChild<QToolButton*>("ScrollLeftBtn");
    auto* right = bar()->findChild<QToolButton*>("ScrollRightBtn");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(right->isVisible());
    // Many tabs: the arrows appear at the end of the row and scroll it.
    for (int i = 3; i < 200; ++i)
        tabs.addTab(new QLabel(QStringLiteral("page %1").arg(i)), QStringLiteral("Tab %1").arg(i));
    QApplication::processEvents();
    ASSERT_TRUE(right->isVisible());
    EXPECT_TRUE(left->isVisible());
    EXPECT_GE(right->geometry().right(), bar()->width() - 1);
    EXPECT_FALSE(left->isEnabled());
    EXPECT_EQ(bar()->scrollOffset(), 0);
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_GT(bar()->scrollOffset(), 0);
    EXPECT_TRUE(left->isEnabled());
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(bar()->scrollOffset(), 0);
    // Choosing the last tab scrolls it into view, before the arrows.
    tabs.setCurrentIndex(199);
    EXPECT_GT(bar()->tabRect(199).left(), 0);
    EXPECT_LE(bar()->tabRect(199).right(), left->geometry().left());
    // A click on a scrolled tab picks that tab.
    const int shown = bar()->tabAt(QPoint(20, bar()->height() / 2));
    ASSERT_GT(shown, 100);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(shown).center());
    EXPECT_EQ(tabs.currentIndex(), shown);
    // Without the option the arrows go (the tabs wrap into rows), and the
    // row never widens the window.
    tabs.setUsesScrollButtons(false);
    QApplication::processEvents();
    EXPECT_FALSE(right->isVisible());
    EXPECT_LT(tabs.minimumSizeHint().width(), 800);
    // Fewer tabs: no arrows even with the option.
    tabs.setUsesScrollButtons(true);
    while (tabs.count() > 3)
        delete tabs.widget(tabs.count() - 1);
    QApplication::processEvents();
    EXPECT_EQ(tabs.count(), 3);
    EXPECT_FALSE(right->isVisible());
}

TEST_F(PageTabsFixture, ADragPutsATabWhereItIsDroppedOnlyWhenMovable)
{
    fill(5);
    QSignalSpy moved(&tabs, &TPageTabWidget::tabMoved);
    auto drag = [&](int from, QPoint to) {
        const QPoint start = bar()->tabRect(from).center();
        QTest::mousePress(bar(), Qt::LeftButton, {}, start);
        // Qt Test's mouse move carries no button: the move is sent as the
        // window system sends it.
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = start + (to - start) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, bar()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(bar(), &move);
        }
        QTest::mouseRelease(bar(), Qt::LeftButton, {}, to);
    };
    // Not movable: a drag only selects.
    drag(1, bar()->tabRect(3).center());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(texts(), QStringList({"Tab 0", "Tab 1", "Tab 2", "Tab 3", "Tab 4"}));
    EXPECT_EQ(tabs.currentIndex(), 1);
    tabs.setMovable(true);
    drag(1, bar()->tabRect(3).center());
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), QList<QVariant>({1, 3}));
    EXPECT_EQ(texts(), QStringList({"Tab 0", "Tab 2", "Tab 3", "Tab 1", "Tab 4"}));
    EXPECT_EQ(tabs.currentIndex(), 3);
    expectPagesFollowTabs();
    // A drop beside every tab moves nothing.
    drag(0, QPoint(bar()->width() - 3, bar()->height() / 2));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(tabs.tabText(0), "Tab 0");
}

TEST_F(PageTabsFixture, ATabShowsItsHint)
{
    fill(3);
    const QPoint at = bar()->tabRect(1).center();
    QHelpEvent help(QEvent::ToolTip, at, bar()->mapToGlobal(at));
    QApplication::sendEvent(bar(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "hint 1");
    QToolTip::hideText();
}

// Without scroll buttons the tabs wrap into rows at the bar's width.
TEST_F(PageTabsFixture, TabsWrapIntoRowsInTabOrderAndTheBarIsAsTallAsItsRows)
{
    struct Case {
        int width;
        const char* caption; // one tab's caption ("" keeps "Tab n")
    } cases[] = {{900, ""}, {420, ""}, {330, ""}, {300, "A caption far wider than the whole bar, cut at its edge"}};
    fill(40, 900, 1200);
    tabs.setTabText(7, QStringLiteral("A longer caption"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        if (*c.caption)
            tabs.setTabText(12, QString::fromLatin1(c.caption));
        tabs.resize(c.width, 1200);
        QApplication::processEvents();
        const int w = bar()->width(), h = bar()->tabRect(0).height();
        ASSERT_EQ(w, c.width);
        const int rows = bar()->rowCount();
        ASSERT_GT(rows, 1);
        EXPECT_EQ(bar()->visibleRowCount(), rows);
        // Each row filled left to right in tab order; a tab goes to the next
        // row only when it does not fit beside the one before it.
        EXPECT_EQ(bar()->tabRow(0), 0);
        int widest = 0;
        for (int i = 1; i < tabs.count(); ++i) {
            const QRect r = bar()->tabRect(i), before = bar()->tabRect(i - 1);
            widest = std::max(widest, r.width());
            if (bar()->tabRow(i) == bar()->tabRow(i - 1)) {
                EXPECT_EQ(r.left(), before.right() + 1) << i;
                EXPECT_LE(r.right(), w - 1) << i;
            } else {
                EXPECT_EQ(bar()->tabRow(i), bar()->tabRow(i - 1) + 1) << i;
                EXPECT_EQ(r.left(), 0) << i;
                EXPECT_GT(before.right() + 1 + r.width(), w) << i;
            }
        }
        EXPECT_EQ(bar()->tabRow(tabs.count() - 1), rows - 1);
        if (widest > w) {
            const int wide = 12;
            EXPECT_NE(bar()->tabRow(wide), bar()->tabRow(wide - 1));
            EXPECT_NE(bar()->tabRow(wide), bar()->tabRow(wide + 1));
        }
        // The bar is as tall as its rows, and the pages start below it.
        EXPECT_EQ(bar()->height(), rows * h);
        EXPECT_EQ(pageTop(), bar()->height());
        EXPECT_EQ(drawnRows().size(), size_t(rows));
        EXPECT_EQ(bar()->findChild<QToolButton*>("ScrollUpBtn")->isVisible(), false);
    }
    // The option on: one row again, as tall as a tab; off: the rows again.
    const int rows = bar()->rowCount();
    tabs.setUsesScrollButtons(true);
    QApplication::processEvents();
    EXPECT_EQ(bar()->rowCount(), 1);
    EXPECT_EQ(bar()->height(), bar()->tabRect(0).height());
    EXPECT_EQ(pageTop(), bar()->height());
    tabs.setUsesScrollButtons(false);
    QApplication::processEvents();
    EXPECT_EQ(bar()->rowCount(), rows);
    EXPECT_EQ(bar()->height(), rows * bar()->tabRect(0).height());
}

TEST_F(PageTabsFixture, TheCurrentTabsRowIsNextToThePagesAndAClickBringsItsRowDown)
{
    fill(40, 300, 900);
    const int rows = bar()->rowCount();
    ASSERT_GE(rows, 4);
    // A click on a tab of each row in turn (the last, the first, a middle one
    // and the current row again).
    for (int target : {rows - 1, 0, rows / 2, rows / 2}) {
        SCOPED_TRACE(target);
        int tab = -1;
        for (int i = tabs.count() - 1; i >= 0; --i)
            if (bar()->tabRow(i) == target)
                tab = i;
        ASSERT_GE(tab, 0);
        const QRect before = bar()->tabRect(tab);
        QTest::mouseClick(bar(), Qt::LeftButton, {}, before.center());
        EXPECT_EQ(tabs.currentIndex(), tab);
        EXPECT_TRUE(pages[size_t(tab)]->isVisible());
        // The row holding it is drawn last, touching the pages; the others
        // keep their order above it.
        const auto drawn = drawnRows();
        ASSERT_EQ(drawn.size(), size_t(rows));
        EXPECT_EQ(bar()->tabRow(drawn.back().front()), target);
        EXPECT_EQ(bar()->tabRect(tab).bottom(), bar()->height() - 1);
        EXPECT_EQ(bar()->tabRect(tab).x(), before.x());
        for (size_t k = 1; k + 1 < drawn.size(); ++k)
            EXPECT_LT(bar()->tabRow(drawn[k - 1].front()), bar()->tabRow(drawn[k].front()));
        // Each drawn row holds the tabs of one row, whole.
        for (const auto& row : drawn)
            for (int i : row)
                EXPECT_EQ(bar()->tabRow(i), bar()->tabRow(row.front()));
        EXPECT_EQ(bar()->tabAt(bar()->tabRect(tab).center()), tab);
    }
    // The keys cross rows too.
    bar()->setFocus();
    const int last = tabs.count() - 1;
    tabs.setCurrentIndex(last);
    QTest::keyClick(bar(), Qt::Key_Home);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(bar()->tabRect(0).bottom(), bar()->height() - 1);
    expectPagesFollowTabs();
}

TEST_F(PageTabsFixture, RowsBeyondAThirdOfTheHeightScrollAndKeepTheCurrentRowInView)
{
    fill(400, 400, 300);
    auto* up = bar()->findChild<QToolButton*>("ScrollUpBtn");
    auto* down = bar()->findChild<QToolButton*>("ScrollDownBtn");
    ASSERT_TRUE(up && down);
    const int h = bar()->tabRect(0).height();
    const int rows = bar()->rowCount(), shown = bar()->visibleRowCount();
    ASSERT_GT(rows, 10);
    // At most a third of the height, whole rows, the arrows at the right end
    // and the tabs cut before them.
    EXPECT_EQ(shown, 100 / h);
    EXPECT_EQ(bar()->height(), shown * h);
    EXPECT_LE(bar()->height(), tabs.height() / 3);
    EXPECT_EQ(pageTop(), bar()->height());
    ASSERT_TRUE(up->isVisible() && down->isVisible());
    EXPECT_EQ(up->geometry().right(), bar()->width() - 1);
    EXPECT_LT(up->geometry().bottom(), down->geometry().top());
    for (int i = 0; i < tabs.count(); ++i)
        ASSERT_LE(bar()->tabRect(i).right(), up->x()) << i;
    // The current row is in view, at the bottom; the wheel and the arrows
    // bring the rows above it in.
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown);
    EXPECT_EQ(bar()->tabRect(0).bottom(), bar()->height() - 1);
    EXPECT_FALSE(down->isEnabled());
    wheel(120);
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown - 1);
    EXPECT_TRUE(down->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown - 2);
    for (int i = 0; i < rows; ++i)
        wheel(120);
    EXPECT_EQ(bar()->firstVisibleRow(), 0);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(tabs.currentIndex(), 0);
    // A click on a tab of a row scrolled into view: its row comes down, in
    // view.
    const int picked = bar()->tabAt(QPoint(5, 2));
    ASSERT_GE(picked, 0);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(tabs.currentIndex(), picked);
    EXPECT_TRUE(pages[size_t(picked)]->isVisible());
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown);
    EXPECT_EQ(bar()->tabRect(picked).bottom(), bar()->height() - 1);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown);
    // The keys too.
    wheel(120);
    bar()->setFocus();
    QTest::keyClick(bar(), Qt::Key_End);
    EXPECT_EQ(bar()->firstVisibleRow(), rows - shown);
    EXPECT_TRUE(bar()->rect().contains(bar()->tabRect(tabs.count() - 1)));
    // Taller: more rows shown; so short that a third is less than a row:
    // one row still.
    // (The window keeps the height of one row and a page.)
    for (int height : {900, 30, 0}) {
        SCOPED_TRACE(height);
        tabs.resize(400, height);
        QApplication::processEvents();
        const int expected = std::clamp(tabs.height() / 3 / h, 1, rows);
        if (height < 3 * h)
            EXPECT_LT(tabs.height(), 3 * h);
        EXPECT_EQ(bar()->visibleRowCount(), expected);
        EXPECT_EQ(bar()->sizeHint().height(), expected * h);
        EXPECT_EQ(bar()->height(), expected * h);
        EXPECT_TRUE(QRect(0, 0, bar()->width(), bar()->sizeHint().height()).contains(bar()->tabRect(tabs.count() - 1)));
    }
}

TEST_F(PageTabsFixture, ADraggedTabMovesAcrossRows)
{
    fill(40, 300, 900);
    tabs.setMovable(true);
    QSignalSpy moved(&tabs, &TPageTabWidget::tabMoved);
    ASSERT_GE(bar()->rowCount(), 3);
    const int firstOfRow2 = [&] {
        int i = 0;
        while (bar()->tabRow(i) < 2)
            ++i;
        return i;
    }();
    // From the current row onto a tab in an upper row, then from an upper
    // row (the press brings its row down) onto a tab of the first row.
    const int from1 = 1, to1 = firstOfRow2 + 1;
    drag(from1, [&] { return bar()->tabRect(to1).center(); });
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), QList<QVariant>({from1, to1}));
    EXPECT_EQ(tabs.tabText(to1), "Tab 1");
    EXPECT_EQ(tabs.currentIndex(), to1);
    const int from2 = tabs.count() - 1;
    drag(from2, [&] { return bar()->tabRect(0).center(); });
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(1), QList<QVariant>({from2, 0}));
    EXPECT_EQ(tabs.tabText(0), "Tab 39");
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(bar()->tabRect(0).bottom(), bar()->height() - 1);
    expectPagesFollowTabs();
}

// A bar given no room at all lays out, paints and answers without hanging.
TEST(PageTabRows, NoWidthOrHeightLaysOutInOnePass)
{
    QWidget host;
    host.resize(300, 300);
    auto* tabs = new TPageTabWidget(&host);
    for (int i = 0; i < 2000; ++i)
        tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    tabs->setGeometry(0, 0, 0, 0);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    TPageTabBar* bar = tabs->tabBar();
    EXPECT_EQ(bar->width(), 0);
    // Each tab is wider than nothing: a row each, one of them shown.
    EXPECT_EQ(bar->rowCount(), 2000);
    EXPECT_EQ(bar->visibleRowCount(), 1);
    EXPECT_EQ(bar->tabAt(QPoint(0, 0)), -1);
    tabs->setCurrentIndex(1500);
    EXPECT_EQ(bar->firstVisibleRow(), 1999);
    QWheelEvent e(QPoint(), QPoint(), QPoint(), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &e);
    EXPECT_FALSE(host.grab().isNull());
    // Given room again, the rows wrap at it.
    tabs->setGeometry(0, 0, 300, 300);
    QApplication::processEvents();
    EXPECT_LT(bar->rowCount(), 2000 / 3);
    EXPECT_EQ(tabs->currentIndex(), 1500);
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(1500)));
    // A bar alone, never shown, with no limit: every row, and no height.
    TPageTabBar alone;
    alone.resize(0, 0);
    for (int i = 0; i < 100; ++i)
        alone.addTab(QStringLiteral("Tab %1").arg(i));
    EXPECT_EQ(alone.rowCount(), 100);
    alone.setHeightLimit(0);
    EXPECT_EQ(alone.visibleRowCount(), 1);
}

// The data editor's page row: a click shows the page, a drag of a page onto
// another tab moves the page in the document, and SETUP stays first.
struct EditorPageRow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        saved = gLogSettings;
        data = dir.filePath("b.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override { gLogSettings = saved; }
    QTemporaryDir dir;
    QString data;
    TLogEdRecord saved;
};

TEST_F(EditorPageRow, ClickedAndDraggedTabsMoveTheEditorsPages)
{
    gLogSettings.DragTabs = true;
    gLogSettings.ScrollTabs = false;
    TLogEditFrm ed;
    ed.resize(500, 400);
    ASSERT_TRUE(ed.OpenFile(data, false));
    ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
    auto* tabs = ed.findChild<TPageTabWidget*>(QStringLiteral("TabPC"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->count(), 4);
    TPageTabBar* bar = tabs->tabBar();
    // A click on a tab makes its page the editor's current page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(ed.CurrentPage(), ed.Document().Page(2));
    // The page of tab 2 dragged onto tab 1 (and one dragged onto SETUP).
    const TDataPage* second = ed.Document().Page(2);
    auto drag = [&](int from, int to) {
        const QPoint start = bar->tabRect(from).center(), end = bar->tabRect(to).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = start + (end - start) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(bar, &move);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    };
    drag(2, 1);
    EXPECT_EQ(ed.Document().Page(1), second);
    EXPECT_EQ(ed.CurrentPage(), second);
    const TDataPage* third = ed.Document().Page(3);
    drag(3, 0);
    EXPECT_EQ(tabs->tabText(0), "SETUP");
    EXPECT_EQ(ed.Document().Page(1), third);
    EXPECT_EQ(ed.CurrentPage(), third);
    for (int i = 1; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->widget(i)->isVisible(), i == tabs->currentIndex()) << i;
}

} // namespace
