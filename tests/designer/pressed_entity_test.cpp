// A double click on a design entity as a user gives it in the started
// program: the press opens the entity's setup dialog, the button comes up
// while the dialog is open (so the canvas never sees that release), the
// dialog closes with Escape, and the entity then goes (Edit > Delete, Edit >
// Undo, File > Open of another design). The next mouse move over the pane
// must find no trace of the pressed entity; under the address sanitizer a
// canvas that still held it fails here.
#include <gtest/gtest.h>

#include "design/DesignGlobals.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "designer/SetupDialog.h"
#include "platform/Responder.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/FileDialogInput.h"
#include "support/DesignerInTheProgram.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>

namespace {

class PressedEntity : public test::DesignerInTheProgram {
protected:
    // A point of the header pane in the main window's coordinates.
    QPoint inWindow(TSectionCanvas* canvas, QPoint p) const { return canvas->mapTo(window.get(), p); }

    // Double-clicks the header text at `p` with the mouse: press, release,
    // press (the setup dialog opens from that press); the button comes up
    // while the dialog is open, then Escape closes it. Whether the dialog
    // opened.
    bool doubleClickAndEscape(TSectionCanvas* canvas, QPoint p)
    {
        bool opened = false;
        QWindow* handle = window->windowHandle();
        const QPoint at = inWindow(canvas, p);
        // An earlier press is out of the double-click time.
        QThread::msleep(std::max(600, QApplication::doubleClickInterval() + 100));
        test::WhenModalOpens<TEntitySetupDlg>([&](TEntitySetupDlg* d) {
            opened = true;
            // The user's release, while the dialog is modal: the canvas is
            // blocked and never sees it.
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        // A hand's second press follows at once (QTest moves its clock past
        // the double-click time after each release); the window system sends
        // its double-click event after it, at the press's time.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        test::RunUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000);
        test::DropPendingModalActions();
        return opened;
    }
};

} // namespace

TEST_F(PressedEntity, AnEntityGoneAfterADoubleClickLeavesNoPressedEntityBehind)
{
    const QString other = site + QStringLiteral("other.ldfx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"), other));

    const struct {
        const char* menu;
        const char* item;
    } cases[] = {{"Edit", "Undo1"}, {"File", "Open2"}, {"Edit", "Clear1"}};
    // A changed design is not saved when another one opens.
    user->answer = plat::ansNo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        TCordraftFrm* form = gCordraftFrm;
        ASSERT_NE(form, nullptr);
        form->HeaderCmbChange(0);
        TSectionCanvas* canvas = form->Canvas(dsHeader1);
        // The sample's "Date:" text, 4.8 inches across and 0.45 down.
        const QPoint date(476, 50);
        ASSERT_TRUE(canvas->visibleRegion().contains(date));
        TldBase* entity = canvas->EntityAt(date);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->ElementName(), QStringLiteral("HEADER_STATIC_TEXT"));
        const std::size_t before = form->Controller().view(dsHeader1)->entities().size();

        ASSERT_TRUE(doubleClickAndEscape(canvas, date));
        // File > Open is the program's Open: the other design is typed into
        // its dialog.
        if (QLatin1String(c.item) == QLatin1String("Open2"))
            test::WhenModalOpens<QFileDialog>(
                [other](QFileDialog* d) { EXPECT_TRUE(test::ChooseInFileDialog(d, QString(), other)); });
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QString::fromLatin1(c.menu), QString::fromLatin1(c.item)));
        ASSERT_TRUE(test::RunUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        if (QLatin1String(c.item) == QLatin1String("Clear1"))
            EXPECT_EQ(form->Controller().view(dsHeader1)->entities().size(), before - 1);

        // The mouse moves over the pane, then across the text's place; the
        // pane answers as for any move.
        QWindow* handle = window->windowHandle();
        for (const QPoint p : {date + QPoint(3, 2), date, date + QPoint(40, 5)})
            QTest::mouseMove(handle, inWindow(canvas, p));
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->Controller().dragging());
        EXPECT_TRUE(window->isVisible());
    }
}
