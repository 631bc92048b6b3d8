// A route through a point of a canvas (its context menu, a double click)
// lands on the item that lies there. When the checks follow such a route
// after their own commands moved the items, they look for the walk's item
// at the canvas's other points, as a user does, and never take the dialog
// of another item of the same kind for it.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

// A canvas of the program's kind: items in boxes, each with its own setup
// dialog, reached by the item's context menu or a double click on it.
class TItemsCanvas : public QWidget {
public:
    struct Item {
        QRect box;
        QString name;
    };
    std::vector<Item> items;
    QStringList edited; // the items whose setup opened, in order

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        const Item* item = At(e->pos());
        if (!item)
            return;
        QMenu menu(this);
        QAction* edit = menu.addAction(QStringLiteral("&Edit Item"));
        menu.addAction(QStringLiteral("&Send To Back"));
        if (menu.exec(e->globalPos()) == edit)
            Edit(*item);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (const Item* item = At(e->position().toPoint()))
            Edit(*item);
    }

private:
    const Item* At(const QPoint& p) const
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->box.contains(p))
                return &*it;
        return nullptr;
    }
    void Edit(const Item& item)
    {
        edited << item.name;
        QDialog d(this);
        d.setWindowTitle(item.name + QStringLiteral(" Setup"));
        d.resize(200, 100);
        d.exec();
    }
};

struct CanvasCase {
    const char* gesture; // the route's path on the canvas
};
void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.gesture; }

class CanvasPointRoutes : public ::testing::TestWithParam<CanvasCase> {
protected:
    QWidget window;
    TItemsCanvas* canvas = nullptr;
    test::ActionWalk walk;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        canvas = new TItemsCanvas;
        canvas->setObjectName(QStringLiteral("ItemsCanvas"));
        canvas->setFixedSize(640, 200);
        layout->addWidget(canvas);
        // The bar lies under the canvas's middle, as the walk finds it.
        canvas->items = {{QRect(300, 0, 40, 200), QStringLiteral("Bar")}, {QRect(20, 0, 60, 200), QStringLiteral("Curve")}};
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        walk.normalise = [](QString s) { return s; };
    }
    QString path() const { return QString::fromLatin1(GetParam().gesture); }
    // Reaches the bar's setup by the route as the inventory keeps it; the
    // title of the dialog reached, empty when none was.
    QString reachBarSetup()
    {
        QString reached;
        walk.Reach(&window, {path(), QStringLiteral("dialog QDialog \"Bar Setup\"")},
                   [&](QWidget* d) { reached = d->windowTitle(); });
        return reached;
    }
};

TEST_P(CanvasPointRoutes, TheWalksItemIsFoundWhereItLiesNow)
{
    // The walk: the gesture at the canvas's first point opens the bar's.
    const test::ActionRoute route = test::ActionWalk::Find(&window, path(), walk.normalise);
    ASSERT_TRUE(route.Found()) << path().toStdString();
    ASSERT_TRUE(test::ActionWalk::AtACanvasPoint(route));
    EXPECT_EQ(walk.Run(route), QStringList{QStringLiteral("dialog QDialog \"Bar Setup\"")});
    EXPECT_EQ(reachBarSetup().toStdString(), "Bar Setup");

    // The check's own commands moved the items: the curve lies under the
    // middle, the bar at the right, under none of the walk's points.
    canvas->items = {{QRect(300, 0, 40, 200), QStringLiteral("Curve")}, {QRect(520, 0, 30, 200), QStringLiteral("Bar")}};
    canvas->edited.clear();
    EXPECT_EQ(reachBarSetup().toStdString(), "Bar Setup");
    // The curve's setup, the same kind of dialog, was opened on the way and
    // not taken for the bar's.
    EXPECT_EQ(canvas->edited.value(0).toStdString(), "Curve");
    EXPECT_EQ(canvas->edited.value(canvas->edited.size() - 1).toStdString(), "Bar");

    // A check looking for one dialog through the route finds it the same way.
    bool taken = false;
    walk.RunUntilTaken(test::ActionWalk::Find(&window, path(), walk.normalise), [&](QWidget* w) {
        if (w->windowTitle() != QLatin1String("Bar Setup"))
            return false;
        taken = true;
        test::ActionWalk::Leave(w);
        return true;
    });
    EXPECT_TRUE(taken);

    // With no bar left, nothing is reached: not the curve's setup either.
    canvas->items = {{QRect(300, 0, 40, 200), QStringLiteral("Curve")}};
    EXPECT_EQ(reachBarSetup().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Gestures, CanvasPointRoutes,
                         ::testing::Values(CanvasCase{"context menu on ItemsCanvas > Edit Item"},
                                           CanvasCase{"double click on ItemsCanvas"}));

} // namespace
