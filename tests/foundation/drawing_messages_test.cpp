// The message layer and drawings: a message asked for while a drawing is
// under way waits, with a user present, until the outermost drawing has
// ended; a modal window opened inside a paint (around the layer) is reported
// with the stack, which fails the test that drew.
#include <gtest/gtest.h>

#include "foundation/Messages.h"
#include "foundation/ui/InteractiveResponder.h"
#include "platform/Responder.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Swaps the test suite's hook for one that records, for a test's scope.
struct RecordingModalHook {
    QStringList reports;
    RecordingModalHook()
    {
        plat::SetModalDuringDrawingHook([this](const QString& what) {
            reports << what;
            // A dialog that did open is closed, so that the test goes on.
            QTimer::singleShot(0, [] {
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
            });
        });
    }
    ~RecordingModalHook()
    {
        plat::SetModalDuringDrawingHook([](const QString& what) {
            ADD_FAILURE() << "A modal window opened while a drawing is in progress: " << what.toStdString() << "\n"
                          << plat::CallStackText().toStdString();
        });
    }
};

// A widget whose paint runs what it is given.
class PaintingWidget : public QWidget {
public:
    std::function<void()> onPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (onPaint)
            onPaint();
    }
};

} // namespace

TEST(DrawingMessages, AMessageAskedWhileDrawingIsShownWhenTheOutermostDrawingEnds)
{
    test::ScopedInteractiveResponder user;
    user.answer = plat::ansNo;
    {
        const plat::DrawingScope outer;
        {
            const plat::DrawingScope inner;
            EXPECT_TRUE(plat::DrawingInProgress());
            // The caller gets the default answer at once; nobody is asked yet.
            EXPECT_EQ(plat::Ask(plat::MessageKind::Confirmation, QString(), QStringLiteral("first"),
                                plat::ansYes | plat::ansNo, plat::ansYes),
                      plat::ansYes);
            ShowWarning(QStringLiteral("second"));
        }
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(plat::DeferredMessageCount(), 2);
    }
    EXPECT_FALSE(plat::DrawingInProgress());
    // Not from inside the code that ended the drawing: from the event loop.
    EXPECT_TRUE(user.messages.empty());
    ASSERT_TRUE(test::RunUntil([&] { return user.messages.size() == 2; }));
    EXPECT_EQ(user.messages[0].text, QStringLiteral("first"));
    EXPECT_EQ(user.messages[1].text, QStringLiteral("second"));
    EXPECT_EQ(plat::DeferredMessageCount(), 0);
}

TEST(DrawingMessages, WithNobodyToAskAMessageIsWrittenAtOnce)
{
    test::ScopedRecordingResponder log; // not interactive: tests and batch runs
    const plat::DrawingScope drawing;
    ShowWarning(QStringLiteral("written now"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(plat::DeferredMessageCount(), 0);
}

TEST(DrawingMessages, EveryWidgetsPaintIsADrawing)
{
    test::ScopedInteractiveResponder user;
    PaintingWidget w;
    bool drawing = false;
    w.onPaint = [&] {
        w.onPaint = nullptr; // once
        drawing = plat::DrawingInProgress();
        ShowError(QStringLiteral("met while painting"));
    };
    w.resize(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    EXPECT_TRUE(drawing);
    EXPECT_TRUE(user.messages.empty());
    ASSERT_TRUE(test::RunUntil([&] { return !user.messages.empty(); }));
    EXPECT_EQ(user.messages[0].text, QStringLiteral("met while painting"));
}

TEST(DrawingMessages, AModalDialogInsideAPaintIsReportedAndNotRun)
{
    RecordingModalHook hook;
    PaintingWidget w;
    int result = -1;
    w.onPaint = [&] {
        w.onPaint = nullptr; // once
        QDialog d;
        d.setWindowTitle(QStringLiteral("Asked inside a paint"));
        result = ExecModal(d);
    };
    w.resize(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    EXPECT_EQ(result, int(QDialog::Rejected));
    ASSERT_EQ(hook.reports.size(), 1);
    EXPECT_TRUE(hook.reports[0].contains(QStringLiteral("Asked inside a paint")));
}

TEST(DrawingMessages, ADialogRunAroundTheLayerInsideAPaintIsReported)
{
    RecordingModalHook hook;
    PaintingWidget w;
    w.onPaint = [&] {
        w.onPaint = nullptr; // once
        QDialog d;
        d.setWindowTitle(QStringLiteral("Run directly"));
        test::ExecWithin(d);
    };
    w.resize(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    ASSERT_EQ(hook.reports.size(), 1);
    EXPECT_TRUE(hook.reports[0].contains(QStringLiteral("Run directly")));
}

TEST(DrawingMessages, TheStackNamesTheCaller)
{
    const QString stack = plat::CallStackText();
    EXPECT_GT(stack.count(QLatin1Char('\n')), 2) << stack.toStdString();
}
