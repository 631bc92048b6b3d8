// The column tools' dialogs: their starting values from the settings and the
// grid, their checks, and what OK does to the columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "dataeditor/ColumnToolsDlg.h"
#include "foundation/Settings.h"

namespace {

// The first cell of a column is its title and the values start at row 1. OUT is empty so that a
// tool's results show in it.
QList<QStringList> page()
{
    return {{"Depth", "0", "10", "20"}, {"GR", "1", "2", "3"}, {"OUT", "", "", ""}};
}

} // namespace

TEST(ColumnToolsDlg, MathStartsFromSettingsAndWritesThemBack)
{
    // The settings are global and outlive a test, so the ones it relies on are set first.
    gLogSettings.ColumnOperator = 2;
    gLogSettings.ColumnConstant = 1.5;
    gLogSettings.ColumnDecimals = 1;
    QList<QStringList> cols = page();
    TMathFrm dlg(cols, 1, true, nullptr);
    EXPECT_EQ(dlg.OperatorCb->currentIndex(), 2);
    EXPECT_EQ(dlg.FirstCb->currentIndex(), 1);
    EXPECT_EQ(dlg.ConstantEd->text(), "1.5");
    dlg.OutputCb->setCurrentIndex(2);
    dlg.ConstantEd->setText("2");
    ASSERT_TRUE(dlg.Apply(cols));
    // Operator 2 multiplies GR by the constant typed in, not by the 1.5 from the settings: 3 * 2
    // gives 6.0, with the one decimal set above.
    EXPECT_EQ(cols[2], (QStringList{"OUT", "2.0", "4.0", "6.0"}));
    EXPECT_EQ(gLogSettings.ColumnConstant, 2);

    // With false the second operand is a column instead of the constant. Operator 0 adds row by
    // row: 10 + 2 = 12.0.
    TMathFrm two(cols, 0, false, nullptr);
    EXPECT_EQ(two.SecondCb->currentIndex(), 1);
    two.OperatorCb->setCurrentIndex(0);
    two.OutputCb->setCurrentIndex(2);
    ASSERT_TRUE(two.Apply(cols));
    EXPECT_EQ(cols[2], (QStringList{"OUT", "1.0", "12.0", "23.0"}));
}

TEST(ColumnToolsDlg, FilterChecksAndClips)
{
    gLogSettings.FilterLowPass = true;
    gLogSettings.FilterLowPassValue = 1.5;
    gLogSettings.FilterHighPass = false;
    QList<QStringList> cols = page();
    TFilterDlg dlg(cols, 1, nullptr);
    // FilterLowPass governs the minimum and FilterHighPass the maximum.
    EXPECT_TRUE(dlg.MinEd->isEnabled());
    EXPECT_FALSE(dlg.MaxEd->isEnabled());
    dlg.MinCb->setChecked(false);
    EXPECT_EQ(dlg.Check(), "No filtering has been selected.");
    dlg.MinCb->setChecked(true);
    dlg.MaxCb->setChecked(true);
    dlg.MaxEd->setText("1");
    // A maximum of 1 under the minimum of 1.5 is refused.
    EXPECT_FALSE(dlg.Check().isEmpty());
    dlg.MaxEd->setText("2.5");
    EXPECT_TRUE(dlg.Check().isEmpty());
    dlg.Apply(cols);
    // Values outside the limits move to them, 1 to 1.5 and 3 to 2.5, in the column itself; 2 keeps
    // its text.
    EXPECT_EQ(cols[1], (QStringList{"GR", "1.5", "2", "2.5"}));
    EXPECT_TRUE(gLogSettings.FilterHighPass);
}

TEST(ColumnToolsDlg, SmoothResampleAndFill)
{
    QList<QStringList> cols = page();
    TSmoothFrm smooth(cols, 1, nullptr);
    smooth.OutputCb->setCurrentIndex(2);
    smooth.DecimalsEd->setValue(2);
    ASSERT_TRUE(smooth.Apply(cols));
    // The figures fit a mean of three with the end value counted twice: (1 + 1 + 2) / 3 = 1.33.
    EXPECT_EQ(cols[2], (QStringList{"OUT", "1.33", "2.00", "2.67"}));

    cols = page();
    TResampleFrm resample(cols, nullptr);
    EXPECT_EQ(resample.StartEd->text(), "0");
    resample.IntervalEd->setText("0");
    EXPECT_EQ(resample.Check(), "The interval cannot be 0.");
    resample.IntervalEd->setText("5");
    resample.DecimalsEd->setValue(0);
    resample.ClosestRb->setChecked(true);
    ASSERT_TRUE(resample.Apply(cols, false));
    EXPECT_EQ(cols[0], (QStringList{"Depth", "0", "5", "10", "15", "20", ""}));
    // Depth 5 is as far from 0 as from 10 and takes the later row's 2; 15 likewise takes 3. Both
    // columns end in an empty cell.
    EXPECT_EQ(cols[1], (QStringList{"GR", "1", "2", "2", "3", "3", ""}));

    TFillDepthFrm fill(0, 0, "Interval", nullptr);
    EXPECT_EQ(fill.windowTitle(), "Fill Interval Column");
    EXPECT_EQ(fill.HelpContext, 113);
    EXPECT_EQ(fill.Check(), "The starting and ending values can't be equal.");
    fill.EndEd->setText("100");
    fill.IntervalEd->setText("-5");
    // A negative interval is refused with the message for 0, even though the ends now differ.
    EXPECT_EQ(fill.Check(), "The interval cannot be 0.");
    TFillDepthFrm depth(0, 10, "depth", nullptr);
    EXPECT_EQ(depth.HelpContext, 112);
    EXPECT_TRUE(depth.Check().isEmpty());
}
