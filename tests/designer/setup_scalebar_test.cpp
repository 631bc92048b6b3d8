// The scale bar dialog: its three pages and their controls, the tick sides
// read from and written to the left and right extents, the styles and the
// survey's name, the enabling of the conversion controls, and a full round
// trip through a saved design.
#include <gtest/gtest.h>

#include "SetupDialogTestUtil.h"

#include "design/BodyLines.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"
#include "support/RecordingResponder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using setuptest::Ctl;
using setuptest::SaveAndLoad;

namespace {


// Records a failure for a missing button and then returns false, so the caller goes on to its next
// check. It uses EXPECT because the ASSERT macros return without a value and so need a void
// function. Asking for QAbstractButton lets one helper read radio buttons and check boxes alike.
bool Checked(TEntitySetupDlg& d, const char* name)
{
    auto* b = Ctl<QAbstractButton>(d, name);
    EXPECT_TRUE(b) << name;
    return b && b->isChecked();
}

// Fixture that brackets each test with the program-wide state the dialog reads or changes: the
// page unit of the stored settings and gItemFont, which Apply replaces with the bar's label font.
// Without the restore, a font chosen in one test would be the starting font of the next.
class ScaleBarDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected positions and sizes below are in inches, so the unit has to be set before a
        // test creates its dialog.
        StoredDesignSettings().pageUnitsInchs = true;
        m_keptFont = gItemFont;
    }
    void TearDown() override
    {
        StoredDesignSettings().pageUnitsInchs = true;
        gItemFont = m_keptFont;
    }
    // As a member it is in place before SetUp runs and stays until after TearDown, so messages
    // raised by a dialog at any point of a test land in its list.
    test::ScopedRecordingResponder responder;
    // The tick tests convert with this value instead of a fixed 96. The saved-design test does use
    // fixed numbers: there 48 pixels must show as 0.5 in, which holds at 96 pixels per inch.
    const double ppi = plat::Screen::pixelsPerInch();

private:
    TItemFont m_keptFont;
};

} // namespace

// Every control of the three pages, with its text and hint.
TEST_F(ScaleBarDialog, PagesHoldTheirControls)
{
    TldScalebar bar(dsBody);
    auto dlg = CreateEntitySetupDialog(bar);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Scale Bar Options"));
    QStringList pages;
    for (int i = 0; i < dlg->pages()->count(); ++i)
        pages << dlg->pages()->tabText(i);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Main"), QStringLiteral("Labels"), QStringLiteral("Tick Marks")}));
    EXPECT_EQ(dlg->pages()->currentIndex(), 0);

    // The texts include the ampersand of the keyboard mnemonic, because text() returns it as set.
    // The major and minor tick buttons share captions and hints, so only their control names, Maj
    // or Min in front, tell them apart.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } buttons[] = {
        {"DepthRb", "Depth", ""},
        {"ElevationRb", "Elevation", ""},
        {"SurveyRb", "&Survey Based", "True Vertical Depth (TVD)"},
        {"AbsoluteCb", "Positive Depth", "Display only depth values as absolute values."},
        {"VertDipRb", "Dip from vertical", ""},
        {"HorzDipRb", "Dip from horizontal", ""},
        {"ConvertCb", "Convert", ""},
        {"Ft2MRb", "Feet to Meters", ""},
        {"M2FtRb", "Meters to Feet", ""},
        {"CustomRb", "Custom", ""},
        {"LblHorzRb", "Horizontal", ""},
        {"LblUpRb", "Vertical - Up", ""},
        {"LblDownRb", "Vertical - Down", ""},
        {"LblPosLeftRb", "Left of bar", ""},
        {"LblPosRightRb", "Right of bar", ""},
        {"LblPosBothRb", "Both", ""},
        {"AdjustCb", "Adjust vertical position at top and bottom of page.", ""},
        {"MajLeftRb", "&Left", "Tick marks displayed to the left of the vertical bar."},
        {"MajBothRb", "&Both", "Tick marks displayed on both sides of the vertical bar."},
        {"MajRightRb", "&Right", "Tick marks displayed to the right of the vertical bar."},
        {"MinLeftRb", "&Left", "Tick marks displayed to the left of the vertical bar."},
        {"MinBothRb", "&Both", "Tick marks displayed on both sides of the vertical bar."},
        {"MinRightRb", "&Right", "Tick marks displayed to the right of the vertical bar."},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* w = Ctl<QAbstractButton>(*dlg, b.name);
        // ASSERT ends the test here, since the next lines dereference the pointer.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->text(), QString::fromLatin1(b.text));
        EXPECT_EQ(w->toolTip(), QString::fromLatin1(b.hint));
    }
    auto* type = Ctl<QComboBox>(*dlg, "SurveyTypeCmb");
    ASSERT_TRUE(type);
    EXPECT_FALSE(type->isEditable());
    QStringList items;
    for (int i = 0; i < type->count(); ++i)
        items << type->itemText(i);
    // The order of the items matters: the item index plus 2 is the stored style, as
    // StylesLoadAndStore shows with items 0, 1 and 2 for styles 2, 3 and 4.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Elevation"), QStringLiteral("Depth"), QStringLiteral("Absolute Depth")}));
    auto* name = Ctl<QLineEdit>(*dlg, "NameEd");
    ASSERT_TRUE(name);
    // The survey group takes typing only while it is enabled.
    auto* survey = dlg->findChild<QGroupBox*>(QStringLiteral("SurveyGb"));
    ASSERT_TRUE(survey);
    // A new bar has style 0, for which the group is disabled. Its state is kept here and put back
    // after the typing check, as is the text of the name.
    const bool surveyEnabled = survey->isEnabled();
    survey->setEnabled(true);
    const QString stored = name->text();
    // Of 70 characters offered, 60 must remain in the edit.
    EXPECT_EQ(setuptest::TypedLength(name, 70), 60);
    name->setText(stored);
    survey->setEnabled(surveyEnabled);
    EXPECT_EQ(name->toolTip(), QStringLiteral("ID for this entity."));
    EXPECT_TRUE(dlg->findChild<QGroupBox*>(QStringLiteral("SurveyGb")));
    EXPECT_TRUE(Ctl<TFontPicker>(*dlg, "FontBtn"));
    EXPECT_TRUE(Ctl<TColorBtn>(*dlg, "ColorBtn"));
    auto* decimals = Ctl<QSpinBox>(*dlg, "DecimalsEd");
    ASSERT_TRUE(decimals);
    EXPECT_EQ(decimals->minimum(), 0);
    EXPECT_EQ(decimals->maximum(), 9);
    // The number of decimals decides how closely a value survives the dialog: an edit with four
    // decimals shows 8/96 in as 0.0833.
    const struct {
        const char* name;
        int decimals;
    } edits[] = {{"PositionIe", 4}, {"CustomEd", 6}, {"MajorInc", 9}, {"MinorInc", 9},
                 {"MajorTickSize", 4}, {"MinorTickSize", 4}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        auto* w = Ctl<TJvValidateEdit>(*dlg, e.name);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->DecimalPlaces(), e.decimals);
    }
    // Positions, increments and sizes are never negative.
    for (const char* n : {"PositionIe", "MajorInc", "MinorInc", "MajorTickSize", "MinorTickSize"}) {
        auto* w = Ctl<TJvValidateEdit>(*dlg, n);
        // A value set from code is held to the range too: -3 becomes 0 at once, without the focus
        // leaving the edit. CustomEd is not in this list.
        w->SetValue(-3);
        EXPECT_EQ(w->Value(), 0) << n;
    }
}

// The tick side and size come from the stored extents and go back to them.
TEST_F(ScaleBarDialog, TickSidesAndSizesRoundTrip)
{
    struct Case {
        double left, right;     // stored pixels
        const char* side;       // the checked side
        double shownPixels;     // the size edit, in pixels
    };
    // With extents on both sides of the bar the size is that of one side, so -6 and 6 show 6 and
    // not 12. When both lie on one side it is their distance: -1 - (-4) = 3. Two zero extents load
    // as the right side with size 0.
    const Case cases[] = {
        {-6, 6, "Both", 6},
        {0, 0, "Right", 0},
        {0, 12, "Right", 12},
        {-8, 0, "Left", 8},
        {-4, -1, "Left", 3}, // both left of the bar: the span
        {2, 9, "Right", 7},  // both right of the bar: the span
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        TldScalebar bar(dsBody);
        // Major and minor ticks get the same extents, so one row of the table checks both groups
        // of buttons and both size edits.
        bar.majLeft = c.left;
        bar.majRight = c.right;
        bar.minLeft = c.left;
        bar.minRight = c.right;
        auto dlg = CreateEntitySetupDialog(bar);
        for (const char* prefix : {"Maj", "Min"}) {
            const std::string side = std::string(prefix) + c.side + "Rb";
            EXPECT_TRUE(Checked(*dlg, side.c_str())) << side;
        }
        // The tolerance leaves room for the four decimals of the edit: 8/96 is 0.08333..., shown
        // as 0.0833, which is off by about 0.00003.
        EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "MajorTickSize")->Value(), c.shownPixels / ppi, 1e-4);
        EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "MinorTickSize")->Value(), c.shownPixels / ppi, 1e-4);
    }

    // Both sides at 6 pixels are stored as -6 and 6 again.
    TldScalebar bar(dsBody);
    bar.majLeft = -6;
    bar.majRight = 6;
    auto dlg = CreateEntitySetupDialog(bar);
    // Nothing was edited, so this is a plain load and store. At 96 pixels per inch 6 pixels are
    // 0.0625 in, which four decimals hold exactly.
    ASSERT_TRUE(dlg->Apply());
    EXPECT_NEAR(bar.majLeft, -6, 1e-3);
    EXPECT_NEAR(bar.majRight, 6, 1e-3);

    // Each side stores its extent; the size is not rounded to pixels.
    Ctl<TJvValidateEdit>(*dlg, "MajorTickSize")->SetValue(0.1);
    Ctl<QRadioButton>(*dlg, "MajLeftRb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "MinorTickSize")->SetValue(0.05);
    Ctl<QRadioButton>(*dlg, "MinRightRb")->setChecked(true);
    // The same dialog is applied a second time, so Apply has to read the controls afresh on each
    // call.
    ASSERT_TRUE(dlg->Apply());
    // At 96 pixels per inch 0.1 in is 9.6 pixels, stored as -9.6 on the left. The extent of the
    // side not chosen becomes 0, which replaces the 6 stored by the first Apply.
    EXPECT_DOUBLE_EQ(bar.majLeft, -0.1 * ppi);
    EXPECT_DOUBLE_EQ(bar.majRight, 0);
    EXPECT_DOUBLE_EQ(bar.minLeft, 0);
    EXPECT_DOUBLE_EQ(bar.minRight, 0.05 * ppi);
}

// The stored style picks a radio button and the survey type; Apply gives
// the same style back.
TEST_F(ScaleBarDialog, StylesLoadAndStore)
{
    struct Case {
        int style;
        const char* radio;
        int surveyItem;
    };
    const Case cases[] = {
        {0, "DepthRb", 0}, {1, "ElevationRb", 0}, {2, "SurveyRb", 0}, {3, "SurveyRb", 1}, {4, "SurveyRb", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TldScalebar bar(dsBody);
        bar.style = std::uint8_t(c.style);
        // The survey styles refuse a blank name, so each row gets one to let Apply through.
        bar.setEntityName(QStringLiteral("ORIENT"));
        auto dlg = CreateEntitySetupDialog(bar);
        EXPECT_TRUE(Checked(*dlg, c.radio));
        EXPECT_EQ(Ctl<QComboBox>(*dlg, "SurveyTypeCmb")->currentIndex(), c.surveyItem);
        // 99 is none of the styles in the table. It is set after the dialog has loaded the bar, so
        // the check below passes only if Apply really writes the field.
        bar.style = 99;
        ASSERT_TRUE(dlg->Apply());
        EXPECT_EQ(bar.style, c.style);
    }
}

// Only the survey styles need a name: the orientation data page.
TEST_F(ScaleBarDialog, OnlySurveyStylesNeedTheOrientationPageName)
{
    for (const char* style : {"DepthRb", "ElevationRb"}) {
        TldScalebar bar(dsBody);
        auto dlg = CreateEntitySetupDialog(bar);
        Ctl<QRadioButton>(*dlg, style)->setChecked(true);
        Ctl<QLineEdit>(*dlg, "NameEd")->clear();
        EXPECT_TRUE(dlg->Apply()) << style;
    }
    TldScalebar bar(dsBody);
    auto dlg = CreateEntitySetupDialog(bar);
    Ctl<QRadioButton>(*dlg, "SurveyRb")->setChecked(true);
    // A name made only of blanks counts as blank.
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("   "));
    // A valid change elsewhere in the dialog. It must not reach the bar either, which the check of
    // the decimals below confirms: they stay 0 and not 4.
    Ctl<QSpinBox>(*dlg, "DecimalsEd")->setValue(4);
    // Emptied so that the count of one covers this Apply alone.
    responder.messages.clear();
    EXPECT_FALSE(dlg->Apply());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("If the Survey Elevation style is selected then entity name can't be blank."));
    // SurveyRb is checked, yet the style is still 0: the name is checked before anything is
    // stored.
    EXPECT_EQ(bar.style, 0);
    EXPECT_EQ(bar.decimals, 0);
    EXPECT_FALSE(dlg->result());

    // A refused dialog stays usable. With a name filled in, the same dialog is accepted, and the
    // blanks around the name are trimmed before it is stored.
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral(" Deviation "));
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(bar.style, 2);
    EXPECT_EQ(bar.entityName(), QStringLiteral("Deviation"));
}

// UpdateForm: which controls are enabled for each style and conversion.
TEST_F(ScaleBarDialog, ConversionControlsFollowTheStyleAndTheirSwitch)
{
    // The first three members are the settings made in the dialog, the five flags the expected
    // enabled states. Custom needs more than its own radio button: with the switch off its edit
    // stays disabled, and the survey style disables the switch, the units and the edit even while
    // they are checked.
    struct Case {
        const char* style;
        bool convert;
        const char* unit;
        bool absolute, surveyType, convertOn, unitsOn, customOn;
    };
    const Case cases[] = {
        {"DepthRb", false, "CustomRb", true, false, true, false, false},
        {"DepthRb", true, "Ft2MRb", true, false, true, true, false},
        {"ElevationRb", true, "CustomRb", false, false, true, true, true},
        {"SurveyRb", true, "CustomRb", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.convert << " " << c.unit);
        TldScalebar bar(dsBody);
        bar.setEntityName(QStringLiteral("ORIENT"));
        auto dlg = CreateEntitySetupDialog(bar);
        // setChecked works on disabled buttons as well, so a row can choose a unit that the user
        // could not click at that moment.
        Ctl<QRadioButton>(*dlg, c.style)->setChecked(true);
        Ctl<QCheckBox>(*dlg, "ConvertCb")->setChecked(c.convert);
        Ctl<QRadioButton>(*dlg, c.unit)->setChecked(true);
        EXPECT_EQ(Ctl<QCheckBox>(*dlg, "AbsoluteCb")->isEnabled(), c.absolute);
        EXPECT_EQ(Ctl<QComboBox>(*dlg, "SurveyTypeCmb")->isEnabled(), c.surveyType);
        EXPECT_EQ(dlg->findChild<QGroupBox*>(QStringLiteral("SurveyGb"))->isEnabled(), c.surveyType);
        EXPECT_EQ(Ctl<QCheckBox>(*dlg, "ConvertCb")->isEnabled(), c.convertOn);
        for (const char* u : {"Ft2MRb", "M2FtRb", "CustomRb"})
            EXPECT_EQ(Ctl<QRadioButton>(*dlg, u)->isEnabled(), c.unitsOn) << u;
        EXPECT_EQ(Ctl<TJvValidateEdit>(*dlg, "CustomEd")->isEnabled(), c.customOn);
        // The stored switch is whatever the check box shows, enabled or not.
        ASSERT_TRUE(dlg->Apply());
        // For the survey row this is true although the check box is disabled.
        EXPECT_EQ(bar.convert, c.convert);
    }
}

// Every value of the dialog goes into the entity and through a saved design.
TEST_F(ScaleBarDialog, AppliedValuesAreSavedWithTheDesign)
{
    TldScalebar bar(dsBody);
    // The bar has only a position, so left and right are the same: 48 pixels, which the dialog
    // shows as 0.5 in.
    bar.SetRect(plat::Rect(48, 0, 48, 0));
    auto dlg = CreateEntitySetupDialog(bar);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "PositionIe")->Value(), 0.5, 1e-9);
    // 1.25 in at 96 pixels per inch is 120 pixels, the barX expected after Apply and again after
    // loading.
    Ctl<TJvValidateEdit>(*dlg, "PositionIe")->SetValue(1.25);
    Ctl<QRadioButton>(*dlg, "SurveyRb")->setChecked(true);
    Ctl<QComboBox>(*dlg, "SurveyTypeCmb")->setCurrentIndex(2);
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("DEVIATION"));
    Ctl<QRadioButton>(*dlg, "HorzDipRb")->setChecked(true);
    Ctl<QRadioButton>(*dlg, "M2FtRb")->setChecked(true);
    // The factor is set although M2FtRb is the chosen unit; it must be stored and saved all the
    // same.
    Ctl<TJvValidateEdit>(*dlg, "CustomEd")->SetValue(3.280839);
    setuptest::ChangeFont(Ctl<TFontPicker>(*dlg, "FontBtn"), QStringLiteral("Liberation Mono"), 12);
    Ctl<TColorBtn>(*dlg, "ColorBtn")->setColor(plat::RGB(0, 0, 255));
    Ctl<QSpinBox>(*dlg, "DecimalsEd")->setValue(2);
    Ctl<QRadioButton>(*dlg, "LblDownRb")->setChecked(true);
    Ctl<QRadioButton>(*dlg, "LblPosBothRb")->setChecked(true);
    Ctl<QCheckBox>(*dlg, "AdjustCb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "MajorInc")->SetValue(50);
    Ctl<TJvValidateEdit>(*dlg, "MinorInc")->SetValue(12.5);
    Ctl<QRadioButton>(*dlg, "MinBothRb")->setChecked(true);
    // 0.125 in is 12 pixels, and with both sides chosen the minor extents become -12 and 12.
    Ctl<TJvValidateEdit>(*dlg, "MinorTickSize")->SetValue(0.125);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(bar.barX(), 120);

    std::unique_ptr<TBaseList> list = SaveAndLoad({&bar});
    ASSERT_TRUE(list && list->count() == 1);
    // The pointer belongs to the list, so the list has to live as long as it is used.
    auto* back = dynamic_cast<TldScalebar*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->barX(), 120);
    // Third item of the survey type, index 2, plus 2.
    EXPECT_EQ(back->style, 4);
    EXPECT_EQ(back->entityName(), QStringLiteral("DEVIATION"));
    EXPECT_FALSE(back->vertDip);
    EXPECT_EQ(back->index, 2);
    EXPECT_DOUBLE_EQ(back->value, 3.280839);
    EXPECT_EQ(back->font.name, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(back->font.size, 12);
    EXPECT_EQ(back->font.color, plat::RGB(0, 0, 255));
    EXPECT_EQ(back->decimals, 2);
    // LblDownRb is stored as an angle of -90, while LblPosBothRb is stored as location 2.
    EXPECT_EQ(back->angle, -90);
    EXPECT_EQ(back->labelLocation, 2);
    EXPECT_TRUE(back->adjust);
    EXPECT_DOUBLE_EQ(back->majTick, 50);
    EXPECT_DOUBLE_EQ(back->minTick, 12.5);
    EXPECT_DOUBLE_EQ(back->minLeft, -12);
    EXPECT_DOUBLE_EQ(back->minRight, 12);
    // The label font is the font of new items.
    EXPECT_EQ(gItemFont, back->font);
}
