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

namespace {

struct PageTabsFixture : ::testing::Test {
    TPageTabWidget tabs;
    std::vector<QLabel*> pages;

    void fill(int n, int width = 600)
    {
        tabs.setDocumentMode(true);
        for (int i = 0; i < n; ++i) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(i));
            pages.push_back(page);
            tabs.addTab(page, QStringLiteral("Tab %1").arg(i));
            tabs.setTabToolTip(i, QStringLiteral("hint %1").arg(i));
        }
        tabs.resize(width, 300);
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
    // Without the option the arrows go; the tabs that do not fit are not
    // shown, and the row never widens the window.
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
