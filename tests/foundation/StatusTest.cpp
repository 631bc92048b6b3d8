// The status entry points (with and without a window), the status window
// itself and its Cancel confirmation.
#include <gtest/gtest.h>

#include "platform/Screen.h"

#include <QProgressBar>
#include <QPushButton>

#include "foundation/Status.h"
#include "foundation/StatusForm.h"
#include "platform/Status.h"
#include "support/RecordingResponder.h"

TEST(Status, GaugePercentIsRoundedAndClamped)
{
    struct Case {
        double fraction;
        int percent;
    };
    // Ties go to the even percent: 0.125 is 12.5 and gives 12, 0.135 is 13.5 and gives 14, 0.005
    // gives 0 and 0.015 gives 2. The 1e300 rows need the clamp to come before any conversion to
    // int, since converting an out-of-range double is undefined; NaN fails every ordered
    // comparison, so clamping by comparisons alone need not catch it, and it must end as 0.
    const Case cases[] = {{0.0, 0},     {0.25, 25},  {1.0, 100},  {0.125, 12}, {0.135, 14},
                          {-0.5, 0},    {1.7, 100},  {1e300, 100}, {-1e300, 0}, {std::nan(""), 0},
                          {0.005, 0},   {0.015, 2},  {0.999, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.fraction), c.percent) << c.fraction;
}

TEST(Status, WithoutWindowNothingBlocks)
{
    // Tests run unattended: no window is created and nothing waits.
    ASSERT_EQ(plat::CurrentStatusSink(), nullptr);
    // Leaves the sink null in an unattended run, so the calls below have to cope with having no
    // window at all.
    CreateStatusWindow();
    EXPECT_EQ(plat::CurrentStatusSink(), nullptr);
    StatusMessage("stage one");
    ShowProgress(0.5);
    StatusMsgText("stage two");
    EXPECT_FALSE(CancelRequested());
    HideStatus();
    StatusMsgHide();
}

TEST(Status, CancelConfirmation)
{
    test::ScopedRecordingResponder r;
    // The flag is a global that outlives each test, so it is set to a known state first.
    gCancelPressed = false;
    EXPECT_FALSE(CancelRequested());
    EXPECT_TRUE(r.messages.empty()) << "no question while Cancel was not pressed";

    r.answer = plat::ansNo;
    gCancelPressed = true;
    EXPECT_FALSE(CancelRequested());
    EXPECT_FALSE(gCancelPressed) << "No clears the flag and the loop goes on";
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].caption, "Cancellation Confirmation");
    EXPECT_EQ(r.messages[0].text, "Are you sure that you want to cancel the current operation?");
    EXPECT_EQ(r.messages[0].buttons, unsigned(plat::ansYes | plat::ansNo));
    EXPECT_EQ(r.messages[0].kind, plat::MessageKind::Error) << "the stop icon";

    r.answer = plat::ansYes;
    gCancelPressed = true;
    EXPECT_TRUE(CancelRequested());
    // Yes consumes the press just as No does. The caller has to act on this one true result,
    // because another poll would find the flag down and answer false.
    EXPECT_FALSE(gCancelPressed);
}

// Installs its own form as the status sink, so the free functions such as StatusMessage and
// ShowProgress act on a window the test can inspect.
class StatusWindow : public ::testing::Test {
protected:
    void SetUp() override { plat::SetStatusSink(&form); }
    void TearDown() override
    {
        // The sink is a plain pointer to the form member, which dies with the fixture right after
        // this, so it is detached first.
        plat::SetStatusSink(nullptr);
        gCancelPressed = false;
    }
    TStatusForm form;
};

TEST_F(StatusWindow, LooksAndSitsAsDescribed)
{
    EXPECT_EQ(form.windowTitle(), "Please stand-by ...");
    EXPECT_EQ(form.CancelButton->text(), "&Cancel");
    EXPECT_EQ(form.CancelButton->toolTip(), "Cancel current operation.");
    EXPECT_EQ(form.ButtonPanel->height(), 27);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // 1920x1080: a 3.5th of the width and a third of the height, at the right
    // edge, 34 pixels above the bottom.
    form.placeOnScreen();
    // 1920 / 3.5 is 548.57, which becomes 549; 1080 / 3 is 360. That puts the corner at x 1371, y
    // 686.
    EXPECT_EQ(form.width(), 549);
    EXPECT_EQ(form.height(), 360);
    EXPECT_EQ(form.x(), 1920 - 549);
    EXPECT_EQ(form.y(), 1080 - 360 - 34);
}

TEST_F(StatusWindow, SitsOnThePrimaryMonitor)
{
    // The primary monitor right of another one: the window stays on it.
    plat::Screen::pinMonitors(96, plat::Rect{1920, 0, 3840, 1080}, plat::Rect{0, 0, 3840, 1080});
    form.placeOnScreen();
    EXPECT_EQ(form.width(), 549);
    EXPECT_EQ(form.x(), 3840 - 549);
    // The primary monitor left of a taller one.
    plat::Screen::pinMonitors(96, plat::Rect{0, 0, 1920, 1080}, plat::Rect{0, 0, 4480, 1440});
    form.placeOnScreen();
    // A third of the full 1440 span would be 480, so 360 shows that the height comes from the
    // primary monitor.
    EXPECT_EQ(form.height(), 360);
    EXPECT_EQ(form.x(), 1920 - 549);
    EXPECT_EQ(form.y(), 1080 - 360 - 34);
    // The pinned layout is static state, so the single 1920x1080 screen is put back for the tests
    // that count on it.
    plat::Screen::pin(96, 1920, 1080);
}

TEST_F(StatusWindow, MessagesShowAndClearAfterFifty)
{
    EXPECT_FALSE(form.isVisible());
    StatusMessage("line 1");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Processing");
    for (int i = 2; i <= 50; ++i)
        StatusMessage(QString("line %1").arg(i));
    EXPECT_EQ(form.memoLines().size(), 50);
    // The 51st clears the memo and is then its only line.
    StatusMessage("line 51");
    EXPECT_EQ(form.memoLines(), QStringList{"line 51"});
    // Later batches hold 51 lines before the next clear.
    for (int i = 52; i <= 101; ++i)
        StatusMessage(QString("line %1").arg(i));
    EXPECT_EQ(form.memoLines().size(), 51);
    StatusMessage("line 102");
    EXPECT_EQ(form.memoLines(), QStringList{"line 102"});

    HideStatus();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.memoLines().isEmpty());
}

TEST_F(StatusWindow, ProgressShowsTheWindowAndClamps)
{
    ShowProgress(0.25);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.gaugePercent(), 25);
    ShowProgress(1.0);
    EXPECT_EQ(form.gaugePercent(), 100);
    ShowProgress(3.0);
    EXPECT_EQ(form.gaugePercent(), 100);
    // The gauge may move backwards: it follows the latest value, not the highest so far.
    ShowProgress(-2.0);
    EXPECT_EQ(form.gaugePercent(), 0);
}

TEST_F(StatusWindow, CancelButtonAsksAgainEachTime)
{
    test::ScopedRecordingResponder r;
    StatusMessage("working");
    // The click only raises the flag and hides the window; the question waits until the running
    // operation next polls.
    form.CancelButton->click();
    EXPECT_TRUE(gCancelPressed);
    EXPECT_FALSE(form.isVisible()) << "Cancel hides the window";

    r.answer = plat::ansNo;
    EXPECT_FALSE(CancelRequested());
    EXPECT_FALSE(CancelRequested()) << "answered once; no second question";
    EXPECT_EQ(r.messages.size(), 1u);

    StatusMessage("working on");
    form.CancelButton->click();
    // Setting the answer after the click is early enough, since it is used only when the poll
    // below asks.
    r.answer = plat::ansYes;
    EXPECT_TRUE(form.cancelRequested());
    // The total over both rounds: one question for each press, whether the free function or the
    // form's own method polls.
    EXPECT_EQ(r.messages.size(), 2u);
    EXPECT_FALSE(form.isVisible());
}
