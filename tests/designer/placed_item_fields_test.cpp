// Items placed with the mouse in the started program: the designer's tool
// list is clicked, the item is placed with a click on the header pane, and
// its setup dialog (opened by the placing itself or by a double click on the
// item) shows each position as a user would type it, at the field's places,
// and the position it shows falls on the pixel the item was placed on.
#include <gtest/gtest.h>

#include "design/DesignGlobals.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "designer/SetupDialog.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/DesignerInTheProgram.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

class PlacedItemFields : public test::DesignerInTheProgram {
protected:
    QPoint inWindow(QWidget* w, QPoint p) const { return w->mapTo(window.get(), p); }

    // Clicks the header tool list's item of that caption with the mouse.
    bool clickTool(const QString& caption)
    {
        auto* list = gCordraftFrm->findChild<QListWidget*>(QStringLiteral("HeaderLv"));
        if (!list || !list->isVisible())
            return false;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->text() != caption)
                continue;
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            return true;
        }
        return false;
    }

    // A click on the pane at `p` as the window gets it.
    void clickAt(QWidget* canvas, QPoint p)
    {
        QWindow* handle = window->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(canvas, p));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(canvas, p));
    }

    // The texts of the named edits of the first setup dialog that opens,
    // which is then closed with Escape.
    static void readFieldsThenEscape(const QStringList& names, QStringList& texts, bool& opened)
    {
        test::WhenModalOpens<TEntitySetupDlg>([names, &texts, &opened](TEntitySetupDlg* d) {
            opened = true;
            for (const QString& n : names) {
                auto* e = dynamic_cast<TJvValidateEdit*>(d->Control(n));
                texts << (e ? e->text() : QStringLiteral("(no field %1)").arg(n));
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }
};

// The decimals of a field's text.
int Places(const QString& text)
{
    const qsizetype at = std::max(text.indexOf(QLatin1Char('.')), text.indexOf(QLatin1Char(',')));
    return at < 0 ? 0 : int(text.size() - at - 1);
}

} // namespace

TEST_F(PlacedItemFields, APositionGivenByTheMouseIsShownAtTheFieldsPlaces)
{
    struct Case {
        const char* tool;
        bool dialogOnPlacing;
        QStringList fields;
    };
    const Case cases[] = {
        // The text opens its dialog as it is placed; its anchor is the click.
        {"Static Text", true, {QStringLiteral("XEd"), QStringLiteral("YEd")}},
        // The rectangle is placed without a dialog and edited by a double
        // click.
        {"Rectangle", false, {QStringLiteral("LEFT"), QStringLiteral("TOP"), QStringLiteral("RIGHT"),
                              QStringLiteral("BOTTOM")}},
    };
    gCordraftFrm->HeaderCmbChange(0);
    TSectionCanvas* canvas = gCordraftFrm->Canvas(dsHeader1);
    ASSERT_NE(canvas, nullptr);
    const double ppi = plat::Screen::pixelsPerInch();
    // Points that are not a whole number of the field's places in inches or
    // centimetres.
    const QPoint spots[] = {QPoint(101, 23), QPoint(331, 71)};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const QPoint at = spots[k++];
        ASSERT_TRUE(canvas->visibleRegion().contains(at));
        // An earlier press is out of the double-click time.
        QThread::msleep(std::max(600, QApplication::doubleClickInterval() + 100));
        ASSERT_TRUE(clickTool(QString::fromLatin1(c.tool)));
        QStringList texts;
        bool opened = false;
        if (c.dialogOnPlacing) {
            readFieldsThenEscape(c.fields, texts, opened);
            clickAt(canvas, at);
        } else {
            const std::size_t before = gCordraftFrm->Controller().view(dsHeader1)->entities().size();
            clickAt(canvas, at);
            ASSERT_EQ(gCordraftFrm->Controller().view(dsHeader1)->entities().size(), before + 1);
            TldBase* placed = gCordraftFrm->Controller().view(dsHeader1)->entities().back();
            const QPoint inside = at + QPoint(20, 10);
            ASSERT_EQ(canvas->EntityAt(inside), placed);
            // The two presses are a double click whatever the machine's
            // speed: the window's press clock gives them 100 ms apart, long
            // after any earlier press.
            std::int64_t now = std::int64_t(1) << 40;
            gCordraftFrm->Controller().pressClock = [&now] { return now += 100; };
            readFieldsThenEscape(c.fields, texts, opened);
            clickAt(canvas, inside);
            clickAt(canvas, inside);
            gCordraftFrm->Controller().pressClock = nullptr;
        }
        ASSERT_TRUE(test::RunUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        test::DropPendingModalActions();
        ASSERT_TRUE(opened);
        ASSERT_EQ(texts.size(), c.fields.size());
        // The first two fields are the click's place.
        const double clicked[2] = {double(at.x()), double(at.y())};
        for (int i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(c.fields[i].toStdString() + " " + texts[i].toStdString());
            EXPECT_LE(Places(texts[i]), 4);
            double shown = 0;
            ASSERT_TRUE(plat::TextToFloat(QString(texts[i]).replace(QLatin1Char(','), QLatin1Char('.')), shown));
            const double pixels = shown * UnitFactor() * ppi;
            EXPECT_NEAR(pixels, std::nearbyint(pixels), 0.01);
            if (i < 2)
                EXPECT_NEAR(pixels, clicked[i], 0.01);
        }
    }
}
