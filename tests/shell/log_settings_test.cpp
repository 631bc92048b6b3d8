/*
 * Checks how log settings travel between the global gLogSettings, the settings form and the depth
 * dialog that contains it. LoadSettings fills the form from the global record, and StoreSettings
 * or a successful OK writes it back, with units and depth signs converted on the way. The tests
 * share that one record, so the fixture sets known values before each test and restores the old
 * ones afterwards. No dialog is shown: the tests call the button handlers directly or put a
 * function in place of the dialog's modal run.
 */
#include <gtest/gtest.h>

#include "platform/UserLocale.h"
#include "support/RecordingResponder.h"

#include "design/DesignList.h"
#include "designer/LogSettingsFra.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

const QString kDesign = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx");

// Starts each test from inches, a quarter-inch margin, an 11 by 8.5 page and an interval from 0
// down to -100 with positive depths off. The expected numbers below rest on these values.
class LogSettingsTest : public ::testing::Test {
protected:
    TLogEdRecord saved;
    test::ScopedRecordingResponder responder;
    void SetUp() override
    {
        saved = gLogSettings;
        TLogEdRecord& s = gLogSettings;
        s.FilesFormat = kDesign;
        s.CompileScale = 50;
        s.CompileUnitInchs = true;
        s.CompileHeaderMargin = 0.25;
        s.CompilePatternDensity = 1;
        s.CompilePage1Units = 100;
        s.HeaderPage1 = 1;
        s.FooterPage1 = 0;
        s.HeaderPage2 = 0;
        s.FooterPage2 = 0;
        s.HeaderPageLast = 0;
        s.FooterPageLast = 0;
        s.Continuous = false;
        s.PageHeight = 11;
        s.PageWidth = 8.5;
        s.CompileTopDepth = 0;
        s.CompileBottomDepth = -100;
        s.CompilePositiveDepth = false;
    }
    void TearDown() override
    {
        gLogSettings = saved;
        // Removes the function a test may have put in, so that it cannot answer a dialog of a
        // later test.
        DepthDialogRunner() = nullptr;
    }
};

} // namespace

// The scale is the interval divided by the height left on the page: 500 / (11 - 2.25) =
// 57.1428571..., expected as 57.142858, so it is rounded up in the sixth decimal.
TEST(LogSettingsFit, ScaleFitsTheIntervalToThePage)
{
    // 500 units on a page 11 inches high with a 2-inch header and a quarter
    // inch margin.
    EXPECT_DOUBLE_EQ(FitScaleToPage(500, 11, 2.25, 0, false), 57.142858);
    // Per centimetre the same scale is smaller by 2.54, about 22.497.
    EXPECT_DOUBLE_EQ(FitScaleToPage(500, 11, 2.25, 0, true), 57.142858 / 2.54);
    // A 2-inch page has no room below 2.25 inches of header and margin, and the answer is 0, not a
    // negative scale.
    EXPECT_EQ(FitScaleToPage(500, 2, 2.25, 0, false), 0);
}

TEST_F(LogSettingsTest, CentimetresShowTheStoredInchValuesConverted)
{
    gLogSettings.CompileUnitInchs = false;
    // The record holds units per inch even when centimetres are chosen: 127 / 2.54 is the 50 the
    // form shows.
    gLogSettings.CompileScale = 127;
    TLogSettingsFra f;
    f.LoadSettings();
    EXPECT_TRUE(f.CMRb->isChecked());
    EXPECT_DOUBLE_EQ(f.ScaleRe->Value(), 50);
    // 0.25 inch is 0.635 cm: shown with every digit, however few places the
    // field shows, so that storing the form untouched keeps a quarter inch.
    EXPECT_EQ(f.MarginRe->text(), plat::UserLocale::current().format(0.635));
    EXPECT_NEAR(f.MarginRe->Value(), 0.635, 1e-12);
    f.StoreSettings();
    EXPECT_DOUBLE_EQ(gLogSettings.CompileScale, 127);
    // The margin was multiplied and divided by 2.54 on its way through the form, so a tiny
    // rounding error is allowed.
    EXPECT_NEAR(gLogSettings.CompileHeaderMargin, 0.25, 1e-12);
    EXPECT_FALSE(gLogSettings.CompileUnitInchs);
}

TEST_F(LogSettingsTest, ContinuousOutputLeavesFirstHeaderAndLastFooter)
{
    TLogSettingsFra f;
    f.LoadSettings();
    EXPECT_EQ(f.HdrP2Cmb->count(), 3);
    EXPECT_EQ(f.FtrLastCMb->itemText(2), QStringLiteral("Footer 2"));
    f.ContinuousCb->setChecked(true);
    EXPECT_FALSE(f.MiddlePagesGrp->isEnabled());
    EXPECT_FALSE(f.HdrLastCmb->isEnabled());
    EXPECT_FALSE(f.FtrP1Cmb->isEnabled());
    EXPECT_TRUE(f.HdrP1Cmb->isEnabled());
    EXPECT_TRUE(f.FtrLastCMb->isEnabled());
    f.ContinuousCb->setChecked(false);
    EXPECT_TRUE(f.MiddlePagesGrp->isEnabled());
    // The units-per-page edit only for "Fit Units per Page".
    f.ScaleCmb->setCurrentIndex(0);
    EXPECT_FALSE(f.Page1Ed->isEnabled());
}

TEST_F(LogSettingsTest, DepthDialogStoresPositiveDepthsNegated)
{
    // Takes the place of the modal run: fills in the dialog, presses OK and reports whether it was
    // accepted. Typed depths of 0 and 100 must end up in the record as 0 and -100.
    DepthDialogRunner() = [](TDepthDLG& d) {
        d.LogSettings->PosDepthCb->setChecked(true);
        d.TopRe->SetValue(0);
        d.BottomRe->SetValue(100);
        d.OKBtnClick();
        return d.result() == QDialog::Accepted;
    };
    ASSERT_TRUE(ExecuteDepthDialog(47)) << (responder.messages.empty() ? "" : responder.messages[0].text.toStdString());
    EXPECT_EQ(gLogSettings.CompileTopDepth, 0);
    EXPECT_EQ(gLogSettings.CompileBottomDepth, -100);
    EXPECT_TRUE(gLogSettings.CompilePositiveDepth);
    // Reopening shows them positive.
    DepthDialogRunner() = [](TDepthDLG& d) {
        EXPECT_EQ(d.TopRe->Value(), 0);
        EXPECT_EQ(d.BottomRe->Value(), 100);
        return false;
    };
    EXPECT_FALSE(ExecuteDepthDialog(47));
}

TEST_F(LogSettingsTest, DepthDialogChecks)
{
    TDepthDLG d;
    d.LogSettings->LoadSettings();
    // Depths are negative downwards here, so a top of -100 lies below a bottom of 0 and OK must
    // refuse it.
    d.TopRe->SetValue(-100);
    d.BottomRe->SetValue(0);
    d.OKBtnClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("Recheck the \"Top of Interval\"")));

    d.TopRe->SetValue(0);
    d.BottomRe->SetValue(-100);
    // The interval is valid again, so OK gets past the first check and reaches the one for the
    // design file.
    d.LogSettings->OpenLDFEd->setText(QStringLiteral("/no/such/design.ldfx"));
    d.OKBtnClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("Unable to read from [/no/such/design.ldfx]."));

    d.LogSettings->OpenLDFEd->setText(kDesign);
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(LogSettingsTest, FitUsesTheDesignHeader)
{
    TXLDFHeader header;
    QString design = kDesign;
    ASSERT_TRUE(ReadDesignHeader(design, header));
    TDepthDLG d;
    d.LogSettings->LoadSettings();
    d.LogSettings->ScaleCmb->setCurrentIndex(0);
    // The depths grow downwards from 0 to 500 although positive depths were off. Fit takes the
    // length as 500 and is expected to tick the box itself.
    d.TopRe->SetValue(0);
    d.BottomRe->SetValue(500);
    d.LogSettingsFitBtnClick();
    // The fixture sets a first-page header and no footer, so the design's header height plus the
    // 0.25 margin is taken off the top and nothing off the bottom.
    const double expected = FitScaleToPage(500, 11, header.header1Height + 0.25, 0, false);
    EXPECT_NEAR(d.LogSettings->ScaleRe->Value(), expected, 1e-6);
    EXPECT_TRUE(d.LogSettings->PosDepthCb->isChecked());
}
