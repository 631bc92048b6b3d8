// The curve column dialog with its symbol dialog and the bar graph dialog:
// every page edits its fields and the saved design reads them back; the
// scale direction, the logarithmic decades, the wrap fall-back, the grid
// divisions, the legend's interval and offset, the symbol size byte, the
// fill swatches and the refusals with their messages and pages.
#include <gtest/gtest.h>

#include "SetupDialogTestUtil.h"

#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/TextColumns.h"
#include "DesignerModel.h"
#include "designer/CurveSymbolDlg.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/ValueColumnSetup.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using setuptest::Must;

// Shortens the look-up of the numeric edits. Control names differ in case between the two dialogs,
// such as ValueGridCB for the curve and ValueGridCb for the bar graph, so copy a name from a test
// of the same dialog.
TJvValidateEdit* Edit(TEntitySetupDlg& d, const char* name)
{
    return Must<TJvValidateEdit>(d, name);
}

using TSaved = designtest::TSavedEntity;

// The result gives the stored fields by name through Text and Number, and through back the entity
// read from the saved design. Checks on it cover writing and reading, not just what Apply left in
// memory.
TSaved Save(TldBase& e)
{
    return designtest::SaveEntity(e);
}

// Types the text over the edit's whole text, key by key.
void Type(QLineEdit* edit, const QString& text)
{
    // With everything selected, the first key replaces the old text and the later ones append to
    // it.
    edit->selectAll();
    for (QChar c : text) {
        // The key code is 0 because the line edit inserts the event's text. Sent key events count
        // as user editing, so textEdited fires, which a plain setText would not cause.
        // editingFinished does not follow from them; a test that needs it emits it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Titles come in tab order, so comparing the list checks the number of pages and their order along
// with the wording.
QStringList PageTitles(TEntitySetupDlg& d)
{
    QStringList titles;
    for (int i = 0; i < d.pages()->count(); ++i)
        titles << d.pages()->tabText(i);
    return titles;
}

// The page of the dialog that holds the control.
bool OnCurrentPage(TEntitySetupDlg& d, QWidget* w)
{
    // isAncestorOf looks through all levels of nesting, so the control may sit inside group boxes
    // on the page.
    return d.pages()->currentWidget()->isAncestorOf(w);
}

// Fixture for both dialogs. It adds column factories to the base fixture and guards the global
// page width, which the test of the column edges overwrites.
class CurveBarSetup : public setuptest::SetupDialogTest {
protected:
    void SetUp() override
    {
        SetupDialogTest::SetUp();
        // Read after the base class has set up, so it is the width the test really starts with.
        m_pageWidth = gLogSettings.PageWidth;
    }
    void TearDown() override
    {
        SetupDialogTest::TearDown();
        // Written after the base class has cleaned up, so the remembered width is the last value
        // the global gets and the next test does not inherit a width of 8.
        gLogSettings.PageWidth = m_pageWidth;
    }
    // Columns from 1 to 2 inches.
    template <class T>
    std::unique_ptr<T> Column(const QString& name)
    {
        auto c = std::make_unique<T>(dsBody);
        // 96 units make an inch: 96 / 96 = 1 for the left edge and 192 / 96 = 2 for the right one.
        // Tests that compare edges rely on these two numbers.
        c->SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
        c->setEntityName(name);
        return c;
    }
    // A curve or a bar graph with its scale.
    std::unique_ptr<TldBase> ValueColumn(TEntityType type, double left, double right, bool linear = true)
    {
        // Every type other than etCurve gives a bar graph, so pass just etCurve or etHistogram.
        // The left and right values are stored as given, unsorted, which lets a caller build a
        // reversed scale.
        if (type == etCurve) {
            auto curve = Column<TldCurve>(QStringLiteral("GR"));
            curve->leftValue = left, curve->rightValue = right, curve->linear = linear;
            return curve;
        }
        auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
        bars->leftValue = left, bars->rightValue = right, bars->linear = linear;
        return bars;
    }
    // Hides the base class's version to return a std::string, which gtest can print after a failed
    // assertion.
    std::string LastMessage() const
    {
        return SetupDialogTest::LastMessage().toStdString();
    }
    double m_pageWidth = 0;
};

// ---- curve ----

TEST_F(CurveBarSetup, CurveDialogEditsEveryPageAndTheSavedDesignKeepsIt)
{
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    auto dlg = CreateEntitySetupDialog(*curve);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Curve Column Setup"));
    EXPECT_EQ(PageTitles(*dlg), (QStringList{"Main", "Appearance", "Grid", "Legend"}));

    // Main
    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("NEUTRON"));
    // The right edge moves first. The column starts at 1 to 2 inches, so left stays below right at
    // each step: 1 and 3.5, then 2.25 and 3.5.
    Edit(*dlg, "RightIe")->SetValue(3.5);
    Edit(*dlg, "LeftIe")->SetValue(2.25);
    // The dip buttons are disabled until this box is checked, so the order is the one a user would
    // have to follow.
    Must<QCheckBox>(*dlg, "TrueDepthCb")->setChecked(true);
    Must<QRadioButton>(*dlg, "VertDipRb")->setChecked(true);
    Must<QRadioButton>(*dlg, "TableRb")->setChecked(true);
    Must<QRadioButton>(*dlg, "R2LBtn")->setChecked(true);
    Edit(*dlg, "MinValueRE")->SetValue(-20);
    Edit(*dlg, "MaxValueRe")->SetValue(80);
    // Appearance
    Must<QRadioButton>(*dlg, "stFilledSymRb")->setChecked(true);
    Must<TPenPicker>(*dlg, "LineBtn")->setPen(MakePen(2, 0x00FF00, 3));
    auto* symbol = Must<TCurveSymbolPanel>(*dlg, "SymbolPnl");
    // The panel's working values are set directly here, without its dialog. They reach the curve
    // when Apply runs.
    symbol->kind = 9;
    symbol->colour = 0x123456;
    symbol->setSize(40);
    Must<QRadioButton>(*dlg, "ValueColorRb")->setChecked(true);
    Must<TColorBtn>(*dlg, "MinColorBtn")->setColor(0x00FFFF);
    Must<TColorBtn>(*dlg, "MaxColorBtn")->setColor(0xFF00FF);
    Must<TColorBtn>(*dlg, "FillColorBtn")->setColor(0x336699);
    Must<QRadioButton>(*dlg, "wrTruncRb")->setChecked(true);
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    // Grid
    Must<QCheckBox>(*dlg, "ValueGridCB")->setChecked(true);
    Must<QCheckBox>(*dlg, "MajValueCb")->setChecked(true);
    Must<QSpinBox>(*dlg, "MajValueEd")->setValue(4);
    Must<QCheckBox>(*dlg, "MinValueCb")->setChecked(true);
    Must<QSpinBox>(*dlg, "MinValueEd")->setValue(3);
    Must<QCheckBox>(*dlg, "GridOnTopCb")->setChecked(true);
    // Legend
    Must<QCheckBox>(*dlg, "LegendCb")->setChecked(true);
    Edit(*dlg, "DepthEd")->SetValue(100);
    // A fraction on purpose: the offset is stored as a whole number, so 2.6 must come back as 3.
    Edit(*dlg, "OffsetEd")->SetValue(2.6);
    Must<QSpinBox>(*dlg, "LabelsEd")->setValue(4);
    Must<QCheckBox>(*dlg, "ChangeCb")->setChecked(true);
    Must<QCheckBox>(*dlg, "TransparentCb")->setChecked(true);
    Must<QComboBox>(*dlg, "FontAngleCmb")->setCurrentIndex(1);
    Must<QSpinBox>(*dlg, "DecimalsEd")->setValue(3);
    auto* font = Must<TFontPicker>(*dlg, "FontBtn");
    setuptest::ChangeFont(font, QStringLiteral("Courier New"), 14);
    Must<TColorBtn>(*dlg, "FontColorBtn")->setColor(0x0000FF);
    // Copied after the font picker has changed and just before Apply, so the comparison below
    // shows what Apply itself does to the global font.
    const TItemFont itemFont = gItemFont;

    ASSERT_TRUE(dlg->Apply()) << LastMessage();
    // The legend font is not the font of the next new item.
    EXPECT_EQ(gItemFont, itemFont);

    const TSaved s = Save(*curve);
    EXPECT_EQ(s.Text("ENTNAME"), QStringLiteral("NEUTRON"));
    EXPECT_DOUBLE_EQ(s.Number("MIN"), -20); // low to high
    EXPECT_DOUBLE_EQ(s.Number("MAX"), 80);
    // The cast gives null if the design came back with another kind of entity, hence the ASSERT
    // before the pointer is used.
    auto* back = dynamic_cast<TldCurve*>(s.back());
    ASSERT_TRUE(back);
    // Positions are compared with a small tolerance because they pass through unit conversion and
    // the saved form.
    EXPECT_NEAR(back->location().left, 2.25, 1e-6);
    EXPECT_NEAR(back->location().right, 3.5, 1e-6);
    EXPECT_TRUE(back->trueDepth);
    EXPECT_TRUE(back->dipFromVertical);
    // The choices of a radio group are stored as numbers: TableRb gives scale mode 2,
    // stFilledSymRb gives style 5 and wrTruncRb gives wrap 1. Saved designs hold these numbers, so
    // reordering the buttons must not change them.
    EXPECT_EQ(back->scaleMode, 2);
    EXPECT_FALSE(back->fillLeftToRight);
    EXPECT_EQ(back->style, 5);
    EXPECT_EQ(back->pen, MakePen(2, 0x00FF00, 3));
    EXPECT_EQ(back->symbolKind, 9);
    EXPECT_EQ(back->symbolColor, 0x123456u);
    EXPECT_EQ(back->symbolSize, 40);
    EXPECT_TRUE(back->valueColor);
    EXPECT_EQ(back->minColor, 0x00FFFFu);
    EXPECT_EQ(back->maxColor, 0xFF00FFu);
    EXPECT_EQ(back->background(), 0x336699u);
    EXPECT_EQ(back->wrap, 1);
    EXPECT_FALSE(back->border);
    EXPECT_TRUE(back->gridsOnTop);
    EXPECT_TRUE(back->valueGrid.plot);
    EXPECT_EQ(back->valueGrid.majorCount, 4);
    EXPECT_EQ(back->valueGrid.minorCount, 12); // 3 per major interval
    EXPECT_TRUE(back->legend.enabled);
    EXPECT_DOUBLE_EQ(back->legend.interval, 100);
    EXPECT_DOUBLE_EQ(back->legend.offset, 3); // 2.6 rounded
    EXPECT_EQ(back->legend.labels, 4);
    EXPECT_TRUE(back->legend.onChange);
    EXPECT_TRUE(back->legend.transparent);
    // The second entry of the angle list, index 1, stands for -90 degrees.
    EXPECT_EQ(back->legend.angle, -90);
    EXPECT_EQ(back->legend.decimals, 3);
    EXPECT_EQ(back->legend.font.name, QStringLiteral("Courier New"));
    EXPECT_EQ(back->legend.font.size, 14);
    EXPECT_EQ(back->legend.font.color, 0x0000FFu);
}

TEST_F(CurveBarSetup, ReversedScaleShowsTheSmallerValueFirstAndStoresItBackReversed)
{
    // Equal values count as low to high in a curve, high to low in a bar
    // graph; either dialog refuses them.
    struct Case {
        TEntityType type;
        // These are the stored left and right values, not a sorted pair: 100 and 0 describe a
        // scale that falls from left to right.
        double min, max;
        bool highLow;
    } cases[] = {{etCurve, 100, 0, true},      {etCurve, 0, 100, false},     {etCurve, 50, 50, false},
                 {etHistogram, 100, 0, true},  {etHistogram, 0, 100, false}, {etHistogram, 30, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << ": " << c.min << " " << c.max);
        std::unique_ptr<TldBase> e = ValueColumn(c.type, c.min, c.max);
        auto dlg = CreateEntitySetupDialog(*e);
        EXPECT_EQ(Must<QRadioButton>(*dlg, "HighLowBtn")->isChecked(), c.highLow);
        EXPECT_EQ(Must<QRadioButton>(*dlg, "LowHighBtn")->isChecked(), !c.highLow);
        // The edits show the sorted pair and the radio buttons carry the direction. For 100 and 0
        // they show 0 and 100 with HighLowBtn checked.
        EXPECT_DOUBLE_EQ(Edit(*dlg, "MinValueRE")->Value(), std::min(c.min, c.max));
        EXPECT_DOUBLE_EQ(Edit(*dlg, "MaxValueRe")->Value(), std::max(c.min, c.max));
        if (c.min == c.max) {
            // Nothing was edited, so the refusal comes from the equal values alone. The loop goes
            // on because there is no saved design to compare.
            EXPECT_FALSE(dlg->Apply());
            continue;
        }
        ASSERT_TRUE(dlg->Apply()) << LastMessage();
        const TSaved s = Save(*e);
        // Applying without an edit must put the direction back: 0 and 100 with high to low are
        // written as MIN 100 and MAX 0.
        EXPECT_DOUBLE_EQ(s.Number("MIN"), c.min);
        EXPECT_DOUBLE_EQ(s.Number("MAX"), c.max);
    }
}

TEST_F(CurveBarSetup, LogarithmicScaleSpansWholeDecadesInEitherDialog)
{
    struct Case {
        // The shown maximum is the shown minimum times ten to the rounded decades, with at least
        // one decade. From a minimum of 1, 500 is 2.70 decades and rounds to 3, giving 1000, while
        // 300 is 2.48 and rounds to 2, giving 100.
        double min, max, shownMin, shownMax;
    } cases[] = {
        {3, 250, 3, 300}, // round(1.92) = 2 decades
        {0, 250, 1, 100}, // a minimum not above 0 becomes 1
        {5, 5, 5, 50},    // no decade counts as one
        {1, 500, 1, 1000},
        {1, 300, 1, 100},
        {1, 1, 1, 10},
    };
    for (TEntityType type : {etCurve, etHistogram}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(type) << ": " << c.min << " " << c.max);
            // The column starts out linear, so checking the logarithmic box is what triggers the
            // rounding.
            std::unique_ptr<TldBase> e = ValueColumn(type, c.min, c.max);
            auto dlg = CreateEntitySetupDialog(*e);
            auto* max = Edit(*dlg, "MaxValueRe");
            EXPECT_FALSE(max->isReadOnly());
            Must<QCheckBox>(*dlg, "LogarithmicCb")->setChecked(true);
            // On a logarithmic scale the maximum follows from the minimum and the decades, so the
            // user may not type it.
            EXPECT_TRUE(max->isReadOnly());
            EXPECT_DOUBLE_EQ(Edit(*dlg, "MinValueRE")->Value(), c.shownMin);
            EXPECT_DOUBLE_EQ(max->Value(), c.shownMax);
            // The cycle buttons move the maximum a decade at a time.
            QWidget* cycles = dlg->findChild<QWidget*>(QStringLiteral("CyclesSb"));
            ASSERT_TRUE(cycles);
            // isHidden tells whether the control was hidden itself. isVisible would be false here
            // in any case, since the dialog is not shown.
            EXPECT_FALSE(cycles->isHidden());
            auto buttons = cycles->findChildren<QAbstractButton*>();
            // The size is asserted before the indexing below. The test also relies on the order of
            // the buttons: the first raises the maximum, the second lowers it.
            ASSERT_EQ(buttons.size(), 2);
            buttons[0]->click();
            EXPECT_DOUBLE_EQ(max->Value(), c.shownMax * 10);
            buttons[1]->click();
            // One step up and one down must end at the starting value, for instance 300, 3000,
            // 300.
            EXPECT_DOUBLE_EQ(max->Value(), c.shownMax);
        }
    }
}

TEST_F(CurveBarSetup, TypingALogMinimumKeepsTheDecadesAndLeavingZeroMakesItOne)
{
    for (TEntityType type : {etCurve, etHistogram}) {
        SCOPED_TRACE(int(type));
        // Opens as a logarithmic scale from 1 to 1000, which is three whole decades and so needs
        // no rounding.
        std::unique_ptr<TldBase> e = ValueColumn(type, 1, 1000, false);
        auto dlg = CreateEntitySetupDialog(*e);
        auto* min = Edit(*dlg, "MinValueRE");
        auto* max = Edit(*dlg, "MaxValueRe");
        EXPECT_DOUBLE_EQ(max->Value(), 1000);
        Type(min, QStringLiteral("5"));
        // The span from 5 to the old maximum is rounded again: log10(1000 / 5) is 2.30, which
        // gives 2 decades and 5 * 100 = 500.
        EXPECT_DOUBLE_EQ(max->Value(), 500);
        // Text that reads as no number above 0 changes nothing.
        Type(min, QStringLiteral("-"));
        EXPECT_DOUBLE_EQ(max->Value(), 500);
        min->SetValue(0);
        // Emitted by hand because no focus leaves the edit in the test. A 0 set by program stays
        // until this signal makes it 1.
        emit min->editingFinished();
        EXPECT_DOUBLE_EQ(min->Value(), 1);
        // Checks just that the range is not empty, leaving the number of decades open.
        EXPECT_GT(max->Value(), 1);
        // A linear scale leaves the maximum alone.
        Must<QCheckBox>(*dlg, "LogarithmicCb")->setChecked(false);
        // 123 is chosen so that a wrong update would show: the logarithmic rule would turn 7 and
        // 123 into a maximum of 70.
        max->SetValue(123);
        Type(min, QStringLiteral("7"));
        EXPECT_DOUBLE_EQ(max->Value(), 123);
        EXPECT_FALSE(max->isReadOnly());
    }
}

TEST_F(CurveBarSetup, StylesWithoutWrappingFallBackToNoneUnlessTruncating)
{
    struct Case {
        const char* style;
        const char* wrapBefore;
        const char* wrapAfter;
        // One flag serves both the wrTenXRb and the wrTwoXRb button, which are enabled and
        // disabled together.
        bool wrapsEnabled;
    } cases[] = {
        {"stSymbolRb", "wrTenXRb", "wrNoneRb", false},
        {"stSymbolRb", "wrTwoXRb", "wrNoneRb", false},
        {"stFilledRb", "wrTruncRb", "wrTruncRb", false},
        {"stBlockRb", "wrTenXRb", "wrTenXRb", true},
        {"stLineRb", "wrTwoXRb", "wrTwoXRb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.wrapBefore);
        auto curve = Column<TldCurve>(QStringLiteral("GR"));
        auto dlg = CreateEntitySetupDialog(*curve);
        // Starts from a style that allows wrapping, so the wrap mode is chosen while its button is
        // enabled and the later change of style is what forces the fall-back.
        Must<QRadioButton>(*dlg, "stLineRb")->setChecked(true);
        Must<QRadioButton>(*dlg, c.wrapBefore)->setChecked(true);
        Must<QRadioButton>(*dlg, c.style)->setChecked(true);
        // The wrap buttons exclude each other, so finding wrNoneRb checked also means that the old
        // mode is gone. Truncating survives the change because it does not depend on the style.
        EXPECT_TRUE(Must<QRadioButton>(*dlg, c.wrapAfter)->isChecked());
        EXPECT_EQ(Must<QRadioButton>(*dlg, "wrTenXRb")->isEnabled(), c.wrapsEnabled);
        EXPECT_EQ(Must<QRadioButton>(*dlg, "wrTwoXRb")->isEnabled(), c.wrapsEnabled);
    }
}

TEST_F(CurveBarSetup, CurveControlsFollowTheirSwitches)
{
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    auto dlg = CreateEntitySetupDialog(*curve);
    // Dips only for a true vertical depth curve.
    EXPECT_FALSE(Must<QRadioButton>(*dlg, "VertDipRb")->isEnabled());
    Must<QCheckBox>(*dlg, "TrueDepthCb")->setChecked(true);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "HorzDipRb")->isEnabled());
    // The symbol panel for the styles with symbols, the fill for filled ones.
    auto* symbol = Must<QWidget>(*dlg, "SymbolPnl");
    auto* fill = dlg->findChild<QGroupBox*>(QStringLiteral("FillTypeGb"));
    ASSERT_TRUE(fill);
    struct Case {
        const char* style;
        bool symbols, fills;
    } cases[] = {{"stLineRb", false, false},   {"stLineSymRb", true, false}, {"stSymbolRb", true, false},
                 {"stBlockRb", false, false},  {"stFilledRb", false, true},  {"stFilledSymRb", true, true}};
    // All styles run through one dialog, so the symbol panel must also switch off again, as it
    // does from stSymbolRb to stBlockRb.
    for (const Case& c : cases) {
        Must<QRadioButton>(*dlg, c.style)->setChecked(true);
        EXPECT_EQ(symbol->isEnabled(), c.symbols) << c.style;
        EXPECT_EQ(fill->isEnabled(), c.fills) << c.style;
    }
    // Single colour or a ramp between two colours.
    Must<QRadioButton>(*dlg, "SingleColorRb")->setChecked(true);
    EXPECT_TRUE(Must<QWidget>(*dlg, "FillColorBtn")->isEnabled());
    EXPECT_FALSE(Must<QWidget>(*dlg, "MinColorBtn")->isEnabled());
    Must<QRadioButton>(*dlg, "ValueColorRb")->setChecked(true);
    EXPECT_FALSE(Must<QWidget>(*dlg, "FillColorBtn")->isEnabled());
    EXPECT_TRUE(Must<QWidget>(*dlg, "MaxColorBtn")->isEnabled());
    // The legend's groups with its check box.
    auto* intervals = dlg->findChild<QGroupBox*>(QStringLiteral("IntervalGB"));
    auto* labels = dlg->findChild<QGroupBox*>(QStringLiteral("LabelGB"));
    // Switched off and then on, so both states are checked whatever the box showed at opening.
    Must<QCheckBox>(*dlg, "LegendCb")->setChecked(false);
    EXPECT_FALSE(intervals->isEnabled());
    EXPECT_FALSE(labels->isEnabled());
    Must<QCheckBox>(*dlg, "LegendCb")->setChecked(true);
    EXPECT_TRUE(intervals->isEnabled());
    EXPECT_TRUE(labels->isEnabled());
    // Grids on top only with a grid.
    auto* onTop = Must<QCheckBox>(*dlg, "GridOnTopCb");
    // Neither grid is plotted on a new curve, so there is nothing to put on top yet.
    EXPECT_FALSE(onTop->isEnabled());
    Must<QCheckBox>(*dlg, "DepthGridCb")->setChecked(true);
    EXPECT_TRUE(onTop->isEnabled());
}

TEST_F(CurveBarSetup, ColourRampRunsFromTheMinimumToTheMaximumColour)
{
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    curve->valueColor = true;
    // Colours are stored with red in the lowest byte, so 0x0000FF is red and QColor(255, 0, 0) is
    // its counterpart in the picture.
    curve->minColor = 0x0000FF; // red
    curve->maxColor = 0xFF0000; // blue
    auto dlg = CreateEntitySetupDialog(*curve);
    auto* ramp = Must<QLabel>(*dlg, "ColorImg");
    EXPECT_EQ(ramp->size(), QSize(193, 19));
    QImage img = ramp->pixmap().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(0, 9), QColor(255, 0, 0));
    // The ramp has as many steps as the picture is wide: the last column is
    // one step short of the maximum colour.
    const QColor right = img.pixelColor(192, 9);
    EXPECT_EQ(right.red(), 0);
    EXPECT_LE(right.green(), 8);
    EXPECT_EQ(right.blue(), 255);
    // Column 96 has a hue of 240 * 96 / 193, about 119.4. A ramp that mixed red and blue directly
    // would be purple here.
    EXPECT_NEAR(img.pixelColor(96, 9).hue(), 120, 2); // green half way
    // A new colour redraws the ramp.
    auto* maxBtn = Must<TColorBtn>(*dlg, "MaxColorBtn");
    maxBtn->setColor(0x00FF00);
    // The test calls the handler itself to stand for a user's choice of colour. The picture must
    // then be fetched again, since the earlier image is a copy.
    maxBtn->OnChange();
    img = ramp->pixmap().toImage();
    // From red at 0 to green at 120 degrees the last column comes to about 119.4 and the middle
    // one to about 59.7, both within the tolerance of 2.
    EXPECT_NEAR(img.pixelColor(192, 9).hue(), 120, 2);
    EXPECT_NEAR(img.pixelColor(96, 9).hue(), 60, 2);
}

TEST_F(CurveBarSetup, CurveRefusalsNameTheirFieldShowItsPageAndChangeNothing)
{
    struct Case {
        const char* what;
        // Brings one otherwise valid dialog into the refused state. Each case gets a fresh curve
        // and dialog, so the changes do not add up.
        std::function<void(TEntitySetupDlg&)> change;
        const char* message;
        // The control whose page must be in front after the refusal. It is looked up through the
        // dialog's Control method.
        const char* control;
    } cases[] = {
        {"blank name", [](TEntitySetupDlg& d) { Must<QLineEdit>(d, "NameEd")->setText(QString()); },
         "The Entity Name can't be blank.", "NameEd"},
        {"equal edges", [](TEntitySetupDlg& d) { Edit(d, "RightIe")->SetValue(Edit(d, "LeftIe")->Value()); },
         "The left edge value cannot be greater than the right edge value.", "LeftIe"},
        {"equal values", [](TEntitySetupDlg& d) { Edit(d, "MaxValueRe")->SetValue(Edit(d, "MinValueRE")->Value()); },
         "The maximum value must be greater than the minimum value.", "MinValueRE"},
        {"legend every 0",
         [](TEntitySetupDlg& d) {
             // The interval is checked only with a plotted legend, so the box has to be on for the
             // 0 to be refused. The end of the test covers the opposite case.
             Must<QCheckBox>(d, "LegendCb")->setChecked(true);
             Edit(d, "DepthEd")->SetValue(0);
         },
         "The Depth Interval must be greater than 0.", "DepthEd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto curve = Column<TldCurve>(QStringLiteral("GR"));
        auto dlg = CreateEntitySetupDialog(*curve);
        dlg->pages()->setCurrentIndex(3); // the user is on the last page
        // A harmless change made along with the faulty one. If Apply stored fields before it had
        // checked them all, the curve's border would already be false.
        Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
        c.change(*dlg);
        // Cleared so that the count below covers Apply alone: a refusal reports one message, not a
        // list.
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages.back().text.toStdString(), c.message);
        EXPECT_EQ(responder.messages.back().kind, plat::MessageKind::Warning);
        EXPECT_TRUE(OnCurrentPage(*dlg, dlg->Control(QString::fromLatin1(c.control))));
        EXPECT_TRUE(curve->border) << "a refused Apply stored something";
        // A result of 0 means the dialog has not been accepted, so it stays open for a correction.
        EXPECT_FALSE(dlg->result());
    }
    // The interval may be 0 while no legend is plotted.
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    auto dlg = CreateEntitySetupDialog(*curve);
    Must<QCheckBox>(*dlg, "LegendCb")->setChecked(false);
    Edit(*dlg, "DepthEd")->SetValue(0);
    EXPECT_TRUE(dlg->Apply()) << LastMessage();
}

TEST_F(CurveBarSetup, ColumnEdgesAreShownInDisplayUnitsAndBoundedByThePage)
{
    gLogSettings.PageWidth = 8;
    // Switches the display to centimetres. Both settings are made before the dialog is created,
    // since it shows and limits its values in these units from the start.
    StoredDesignSettings().pageUnitsInchs = false;
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    auto dlg = CreateEntitySetupDialog(*curve);
    auto* left = Edit(*dlg, "LeftIe");
    // Control also finds an edit by the name of its field, so LEFT and LeftIe lead to the same
    // widget.
    EXPECT_EQ(left, dlg->Control(QStringLiteral("LEFT")));
    EXPECT_NEAR(left->Value(), 2.54, 1e-4);
    EXPECT_TRUE(left->HasMaxValue());
    // 8 inches * 1.5 = 12 inches, shown as 30.48 cm.
    EXPECT_NEAR(left->MaxValue(), 12 * 2.54, 1e-3); // one and a half page widths
    left->SetValue(5.08);
    Edit(*dlg, "RightIe")->SetValue(7.62);
    ASSERT_TRUE(dlg->Apply()) << LastMessage();
    // The entity keeps inches whatever the display unit: 5.08 / 2.54 = 2 and 7.62 / 2.54 = 3.
    EXPECT_NEAR(curve->location().left, 2.0, 1e-6);
    EXPECT_NEAR(curve->location().right, 3.0, 1e-6);
}

TEST_F(CurveBarSetup, SymbolSizeOfZeroIsShownAndStoredAsTwo)
{
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    curve->symbolSize = 0;
    auto dlg = CreateEntitySetupDialog(*curve);
    auto* size = Must<QSpinBox>(*dlg, "SymSizeLbl");
    EXPECT_EQ(size->value(), 2);
    // The size is shown by a read-only spin box that serves as a label, with the words around the
    // number as part of its text.
    EXPECT_EQ(size->text(), QStringLiteral("Size = 2%"));
    EXPECT_TRUE(size->isReadOnly());
    ASSERT_TRUE(dlg->Apply()) << LastMessage();
    // The user changed nothing, yet the stored size goes from 0 to 2: applying the dialog writes
    // the shown value.
    EXPECT_EQ(curve->symbolSize, 2);
}

// ---- curve symbol dialog ----

TEST_F(CurveBarSetup, SymbolDialogListsThirteenSymbolsAndMatchesSizeButtons)
{
    TCurveSymbolFrm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Curve Symbol"));
    ASSERT_EQ(frm.SymbolCmb->count(), 13);
    EXPECT_EQ(frm.SymbolCmb->itemText(0), QStringLiteral("Square"));
    EXPECT_EQ(frm.SymbolCmb->itemText(7), QStringLiteral("Triangle Clear"));
    EXPECT_EQ(frm.SymbolCmb->itemText(12), QStringLiteral("Horizontal Line"));
    EXPECT_EQ(frm.OtherEd->minimum(), 1);
    EXPECT_EQ(frm.OtherEd->maximum(), 255); // the stored size is one byte

    struct Case {
        int size;
        // A pointer to a member lets the table name a button of the form; it is resolved with the
        // form in the loop.
        QRadioButton* TCurveSymbolFrm::*button;
    } cases[] = {{5, &TCurveSymbolFrm::SmallRb},
                 {10, &TCurveSymbolFrm::MediumRb},
                 {15, &TCurveSymbolFrm::LargeRb},
                 {7, &TCurveSymbolFrm::OtherRb},
                 {255, &TCurveSymbolFrm::OtherRb}};
    for (const Case& c : cases) {
        frm.Load(6, 0x00FF00, c.size);
        // 5, 10 and 15 have buttons of their own. Any other size in the table, such as 7 or 255,
        // selects OtherRb.
        EXPECT_TRUE((frm.*c.button)->isChecked()) << c.size;
        EXPECT_EQ(frm.Kind(), 6);
        EXPECT_EQ(frm.SymbolCmb->currentText(), QStringLiteral("Circle Clear"));
    }
    frm.MediumRb->click();
    EXPECT_EQ(frm.Size(), 10);
    frm.LargeRb->click();
    EXPECT_EQ(frm.Size(), 15);
    frm.SmallRb->click();
    EXPECT_EQ(frm.Size(), 5);
    // The spin box cuts 1000 down to its maximum of 255. The typed size counts although SmallRb
    // was clicked just before.
    frm.OtherEd->setValue(1000);
    EXPECT_EQ(frm.Size(), 255);
    // Help shows the symbol dialog's page.
    QUrl shown;
    // The opener takes the place of a real help viewer and records the address. It holds a
    // reference to the local variable, so it has to be removed before the test ends.
    SetHelpOpener([&](const QUrl& url) {
        shown = url;
        return true;
    });
    frm.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    SetHelpOpener({});
    EXPECT_EQ(shown, HelpPageUrl(130, gHelpFolder));
}

TEST_F(CurveBarSetup, SymbolListDrawsEachSymbolInTheButtonsColour)
{
    TCurveSymbolFrm frm;
    // Symbol 0 is a filled square, so the middle pixel of its icon has the symbol's colour.
    frm.Load(0, 0x0000FF, 10);
    const QImage red = frm.SymbolCmb->itemIcon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(red.pixelColor(8, 8), QColor(255, 0, 0));
    // A new colour shows at once.
    frm.SymbolColorBtn->setColor(0x00FF00);
    frm.SymbolColorBtn->OnChange();
    const QImage green = frm.SymbolCmb->itemIcon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(green.pixelColor(8, 8), QColor(0, 255, 0));
    // A clear symbol is white inside.
    const QImage clear = frm.SymbolCmb->itemIcon(4).pixmap(16, 16).toImage();
    EXPECT_EQ(clear.pixelColor(8, 8), QColor(255, 255, 255));
    // The drop-down list is drawn by its items.
    frm.SymbolCmb->showPopup();
    QWidget* popup = frm.SymbolCmb->view()->window();
    // Grabbing the popup makes it paint, which runs the drawing code of the list items.
    EXPECT_FALSE(popup->grab().isNull());
    frm.SymbolCmb->hidePopup();
}

// Answers the symbol dialog when it shows: picks a kind, a size and a
// colour, then OK or Cancel.
void AnswerSymbolDialog(int kind, int size, plat::COLORREF colour, bool ok)
{
    // Captured by value, because the lambda runs after this function has returned and its
    // parameters are gone.
    test::WhenModalOpens<TCurveSymbolFrm>([=](TCurveSymbolFrm* frm) {
        frm->SymbolCmb->setCurrentIndex(kind);
        // Goes through the form's own edit, so its limits apply: 300 arrives as 255.
        frm->OtherEd->setValue(size);
        frm->SymbolColorBtn->setColor(colour);
        ok ? frm->accept() : frm->reject();
    });
}

TEST_F(CurveBarSetup, SymbolPanelChangesTheWorkingSymbolOnlyWithOk)
{
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    curve->style = 1;
    curve->symbolKind = 2;
    curve->symbolSize = 10;
    curve->symbolColor = 0x0000FF;
    auto dlg = CreateEntitySetupDialog(*curve);
    auto* panel = Must<TCurveSymbolPanel>(*dlg, "SymbolPnl");
    auto* preview = Must<QLabel>(*dlg, "SymbolImg");
    EXPECT_EQ(preview->pixmap().size(), QSize(20, 20));
    // The preview shows the curve's stored colour at opening; the middle of the 20 by 20 picture
    // lies inside the symbol.
    EXPECT_EQ(preview->pixmap().toImage().pixelColor(10, 10), QColor(255, 0, 0));

    // Unattended the dialog does not open and the symbol stays.
    panel->Click();
    EXPECT_EQ(panel->kind, 2);

    // From here to the end of the test a user counts as present, so a click on the panel opens the
    // dialog.
    test::ScopedInteractiveResponder user;
    // Cancel must drop all three answers: kind 8, size 99 and green leave the panel at kind 2 and
    // size 10.
    AnswerSymbolDialog(8, 99, 0x00FF00, false);
    panel->Click();
    EXPECT_EQ(panel->kind, 2);
    EXPECT_EQ(panel->size(), 10);

    AnswerSymbolDialog(11, 300, 0x00FF00, true);
    // A click on the size label opens the dialog as well.
    auto* label = Must<QSpinBox>(*dlg, "SymSizeLbl");
    // The label reacts to the release of the button, so that is the event sent, despite the
    // variable's name.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    EXPECT_EQ(panel->kind, 11);
    EXPECT_EQ(panel->size(), 255);
    EXPECT_EQ(label->text(), QStringLiteral("Size = 255%"));
    // The crossed triangle is white at its top corner.
    EXPECT_EQ(preview->pixmap().toImage().pixelColor(1, 1), QColor(255, 255, 255));
    // Two stages are kept apart: OK in the symbol dialog changes the panel, and Apply in the setup
    // dialog carries the panel's values to the curve.
    EXPECT_EQ(curve->symbolKind, 2) << "only Apply stores";
    ASSERT_TRUE(dlg->Apply()) << LastMessage();
    EXPECT_EQ(curve->symbolKind, 11);
    EXPECT_EQ(curve->symbolSize, 255);
    EXPECT_EQ(curve->symbolColor, 0x00FF00u);
}

// ---- bar graph ----

TEST_F(CurveBarSetup, BarGraphDialogEditsEveryPageAndTheSavedDesignKeepsIt)
{
    auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
    auto dlg = CreateEntitySetupDialog(*bars);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bargraph Setup"));
    EXPECT_EQ(PageTitles(*dlg), (QStringList{"Main", "Appearance", "Grids"}));

    auto* name = Must<QComboBox>(*dlg, "NameCmb");
    EXPECT_EQ(name->currentText(), QStringLiteral("POROSITY"));
    // The blanks around the name are there to be trimmed: PERM is what must be stored.
    name->setCurrentText(QStringLiteral("  PERM "));
    emit name->lineEdit()->editingFinished();
    Edit(*dlg, "RightIe")->SetValue(4);
    Edit(*dlg, "LeftIe")->SetValue(3);
    Edit(*dlg, "MinValueRE")->SetValue(10);
    Edit(*dlg, "MaxValueRe")->SetValue(40);
    // The edits hold 10 and 40 in rising order. High to low swaps them on storing, so MIN becomes
    // 40 and MAX 10.
    Must<QRadioButton>(*dlg, "HighLowBtn")->setChecked(true);
    Must<QRadioButton>(*dlg, "AutomaticRb")->setChecked(true);
    auto* swatches = Must<valuecol::TFillSwatchBox>(*dlg, "HistFillPb");
    swatches->setSwatch(3); // forward diagonal hatch
    Must<TColorBtn>(*dlg, "PatternColorBtn")->setColor(0x112233);
    // This disables the pattern controls, yet the hatch and pattern colour chosen above are still
    // stored, as the check of barBrush shows.
    Must<QRadioButton>(*dlg, "ValueColorRb")->setChecked(true);
    Must<TColorBtn>(*dlg, "MinColorBtn")->setColor(0x00FF00);
    Must<TColorBtn>(*dlg, "MaxColorBtn")->setColor(0x0000FF);
    Must<TColorBtn>(*dlg, "OutlineColorBtn")->setColor(0x445566);
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Must<QCheckBox>(*dlg, "FillBGCb")->setChecked(true);
    Must<TColorBtn>(*dlg, "BGColorBtn")->setColor(0xCCFFCC);
    Must<QCheckBox>(*dlg, "DepthGridCB")->setChecked(true);
    Must<QCheckBox>(*dlg, "MajDepthCb")->setChecked(true);
    // Only the major interval is edited. The minor one must keep the value a new column has.
    Edit(*dlg, "MajDepthEd")->SetValue(25);
    Must<QCheckBox>(*dlg, "GridOnTopCb")->setChecked(true);
    ASSERT_TRUE(dlg->Apply()) << LastMessage();

    const TSaved s = Save(*bars);
    EXPECT_EQ(s.Text("ENTNAME"), QStringLiteral("PERM"));
    EXPECT_DOUBLE_EQ(s.Number("MIN"), 40); // high to low
    EXPECT_DOUBLE_EQ(s.Number("MAX"), 10);
    auto* back = dynamic_cast<TldHistogram*>(s.back());
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->location().left, 3, 1e-6);
    EXPECT_NEAR(back->location().right, 4, 1e-6);
    // AutomaticRb is stored as scale mode 1.
    EXPECT_EQ(back->scaleMode, 1);
    // Swatches and stored styles are numbered differently: the third swatch stands for brush style
    // 4.
    EXPECT_EQ(back->barBrush, (TBrushSpec{4, 0x112233}));
    EXPECT_TRUE(back->valueColor);
    EXPECT_EQ(back->minColor, 0x00FF00u);
    EXPECT_EQ(back->maxColor, 0x0000FFu);
    EXPECT_EQ(back->barPen.color, 0x445566u);
    EXPECT_FALSE(back->border);
    EXPECT_TRUE(back->fillBackground());
    EXPECT_EQ(back->background(), 0xCCFFCCu);
    EXPECT_TRUE(back->gridsOnTop);
    EXPECT_TRUE(back->depthGrid.plot);
    EXPECT_DOUBLE_EQ(back->depthGrid.majorInterval, 25);
    EXPECT_DOUBLE_EQ(back->depthGrid.minorInterval, 10); // the new column's
    EXPECT_TRUE(back->linear);
}

TEST_F(CurveBarSetup, BarGraphRefusalsInTheirOrderAndKind)
{
    struct Case {
        const char* what;
        std::function<void(TEntitySetupDlg&)> change;
        const char* message;
        plat::MessageKind kind;
        const char* control;
    } cases[] = {
        {"blank name", [](TEntitySetupDlg& d) { Must<QComboBox>(d, "NameCmb")->setCurrentText(QString()); },
         "The Entity Name can't be blank.", plat::MessageKind::Warning, "ENTNAME"},
        {"log minimum 0",
         [](TEntitySetupDlg& d) {
             Must<QCheckBox>(d, "LogarithmicCb")->setChecked(true);
             // Set by program without editingFinished, so the 0 is not turned into 1 and reaches
             // the check in Apply.
             Edit(d, "MinValueRE")->SetValue(0);
             // A second fault, placed to fix the order: the scale's message must come before that
             // of the edges, and it must be the single one.
             Edit(d, "LeftIe")->SetValue(Edit(d, "RightIe")->Value()); // checked later
         },
         "The Minimum Value must be greater than 0 with Logarithmic Scaling", plat::MessageKind::Warning, "MinValueRE"},
        {"log maximum 0",
         [](TEntitySetupDlg& d) {
             Must<QCheckBox>(d, "LogarithmicCb")->setChecked(true);
             // The maximum is read-only for the user on a logarithmic scale, but a value can still
             // be set by program, which is how the check is reached.
             Edit(d, "MaxValueRe")->SetValue(-10);
         },
         "The Maximum Value must be greater than 0 with Logarithmic Scaling", plat::MessageKind::Warning, "MaxValueRe"},
        {"equal values before equal edges",
         [](TEntitySetupDlg& d) {
             Edit(d, "MaxValueRe")->SetValue(Edit(d, "MinValueRE")->Value());
             Edit(d, "LeftIe")->SetValue(Edit(d, "RightIe")->Value());
         },
         "The maximum value must be greater than the minimum value.", plat::MessageKind::Warning, "MinValueRE"},
        {"equal edges", [](TEntitySetupDlg& d) { Edit(d, "LeftIe")->SetValue(Edit(d, "RightIe")->Value()); },
         "The left edge value cannot be greater than the right edge value.", plat::MessageKind::Warning, "LeftIe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
        auto dlg = CreateEntitySetupDialog(*bars);
        // Opens the Grids page, the last one, so that showing the refused control requires a
        // change of page.
        dlg->pages()->setCurrentIndex(2);
        Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
        c.change(*dlg);
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages.back().text.toStdString(), c.message);
        EXPECT_EQ(responder.messages.back().kind, c.kind);
        EXPECT_TRUE(OnCurrentPage(*dlg, dlg->Control(QString::fromLatin1(c.control))));
        EXPECT_TRUE(bars->border) << "a refused Apply stored something";
        // Two of the cases check the logarithmic box, so this also shows that a refused Apply does
        // not store the kind of scale.
        EXPECT_TRUE(bars->linear);
    }
}

TEST_F(CurveBarSetup, FillSwatchesMapToTheStoredBrushStyles)
{
    valuecol::TFillSwatchBox box;
    EXPECT_EQ(box.width(), 256);
    // Swatch 1 to 8 and the stored style of each.
    const int styles[8] = {0, 5, 4, 6, 7, 2, 3, 1};
    for (int swatch = 1; swatch <= 8; ++swatch) {
        box.setBrushStyle(styles[swatch - 1]);
        EXPECT_EQ(box.swatch(), swatch);
        // The argument is the style to return when no swatch is selected. 99 is no valid style, so
        // it would show up if the mapping failed.
        EXPECT_EQ(box.brushStyle(99), styles[swatch - 1]);
        // A click in the middle of the swatch selects it.
        EXPECT_EQ(box.SwatchAt((swatch - 1) * 32 + 16), swatch);
    }
    // A stored style outside 0 to 7 leaves the swatch; a swatch outside 1
    // to 8 leaves the stored style.
    box.setBrushStyle(3);
    box.setBrushStyle(12);
    // Style 3 selected swatch 7 and style 12 was ignored. A dialog thus does not alter a style it
    // cannot show.
    EXPECT_EQ(box.swatch(), 7);
    box.setSwatch(9);
    EXPECT_EQ(box.brushStyle(12), 12);
    // The selected swatch is drawn black, the others silver.
    box.setSwatch(1);
    const QImage pic = box.Picture();
    EXPECT_EQ(pic.pixelColor(16, 12), QColor(0, 0, 0));
    EXPECT_EQ(pic.pixelColor(34, 12), QColor(192, 192, 192)); // the left edge of swatch 2
    // This box reacts to the press. 100 / 32 is 3 with a remainder, so the point lies in the
    // fourth swatch.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(100, 10), QPointF(100, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &click);
    EXPECT_EQ(box.swatch(), 4);
}

TEST_F(CurveBarSetup, BarGraphValueGridShowsDivisionsPerMajorInterval)
{
    auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
    bars->valueGrid.plot = true;
    bars->valueGrid.majorCount = 5;
    // The stored minor count covers the whole scale: 10 over 5 major intervals is shown as 2
    // divisions in each.
    bars->valueGrid.minorCount = 10;
    auto dlg = CreateEntitySetupDialog(*bars);
    EXPECT_EQ(Must<QSpinBox>(*dlg, "MajValueEd")->value(), 5);
    EXPECT_EQ(Must<QSpinBox>(*dlg, "MinValueEd")->value(), 2);
    EXPECT_EQ(Must<QSpinBox>(*dlg, "MinValueEd")->maximum(), 99999);
    Must<QSpinBox>(*dlg, "MinValueEd")->setValue(3);
    ASSERT_TRUE(dlg->Apply()) << LastMessage();
    // The shown divisions are multiplied back: 3 in each of 5 major intervals makes 15.
    EXPECT_EQ(bars->valueGrid.minorCount, 15);
    // Both intervals off: not plotted though the grid is checked.
    Must<QCheckBox>(*dlg, "MajValueCb")->setChecked(false);
    Must<QCheckBox>(*dlg, "MinValueCb")->setChecked(false);
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "ValueGridCb")->isChecked());
    // The same dialog is applied a second time, so Apply must work from the current state of its
    // controls, not from what it stored before.
    ASSERT_TRUE(dlg->Apply());
    EXPECT_FALSE(bars->valueGrid.plot);
    // The ampersand is part of the text and marks the letter after it as the keyboard shortcut.
    EXPECT_EQ(Must<QCheckBox>(*dlg, "DepthGridCB")->text(), QStringLiteral("P&lot Depth Grid"));
}

TEST_F(CurveBarSetup, BarGraphColourControlsFollowTheFillType)
{
    auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
    auto dlg = CreateEntitySetupDialog(*bars);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "SingleColorRb")->isChecked());
    EXPECT_TRUE(Must<QWidget>(*dlg, "HistFillPb")->isEnabled());
    EXPECT_FALSE(Must<QWidget>(*dlg, "MinColorBtn")->isEnabled());
    Must<QRadioButton>(*dlg, "ValueColorRb")->setChecked(true);
    // The swatches and the pattern colour belong to the single colour, so a ramp by value switches
    // them off and its two colour buttons on.
    EXPECT_FALSE(Must<QWidget>(*dlg, "HistFillPb")->isEnabled());
    EXPECT_FALSE(Must<QWidget>(*dlg, "PatternColorBtn")->isEnabled());
    EXPECT_TRUE(Must<QWidget>(*dlg, "MaxColorBtn")->isEnabled());
    EXPECT_FALSE(Must<QWidget>(*dlg, "GridOnTopCb")->isEnabled());
    // Either grid is enough to enable the box; here it is the value grid, while the curve test
    // uses the depth grid.
    Must<QCheckBox>(*dlg, "ValueGridCb")->setChecked(true);
    EXPECT_TRUE(Must<QWidget>(*dlg, "GridOnTopCb")->isEnabled());
}

TEST_F(CurveBarSetup, BarGraphNamesListTheBodysBarGraphsValuesAndIntervalTexts)
{
    designtest::DesignerModel m;
    auto* bars = m.add<TldHistogram>(dsBody, plat::Rect(10, 10, 100, 400));
    bars->setEntityName(QStringLiteral("POROSITY"));
    m.add<TldHistText>(dsBody, plat::Rect(110, 10, 200, 400))->setEntityName(QStringLiteral("PERM"));
    m.add<TldIntervalText>(dsBody, plat::Rect(210, 10, 300, 400))->setEntityName(QStringLiteral("ZONES"));
    // The curve is there to be left out: its name must not appear in the list.
    m.add<TldCurve>(dsBody, plat::Rect(310, 10, 400, 400))->setEntityName(QStringLiteral("GR"));
    QStringList shown;
    // Replaces the bar graph's setup while the test runs, so the dialog is created from within
    // EditEntity and can be inspected there. Its answer becomes the result of EditEntity.
    RegisterEntitySetup(etHistogram, [&](TldBase& e) {
        auto dlg = CreateEntitySetupDialog(e);
        auto* cmb = Must<QComboBox>(*dlg, "NameCmb");
        for (int i = 0; i < cmb->count(); ++i)
            shown << cmb->itemText(i);
        // The name of another column is a valid choice; the dialog does not ask for unique names.
        cmb->setCurrentText(QStringLiteral("PERM"));
        return dlg->Apply();
    });
    EXPECT_TRUE(m.controller->EditEntity(*bars));
    // The lambda refers to a local list, so it must be unregistered before the test ends.
    RegisterEntitySetup(etHistogram, nullptr);
    // Sorted because the order of the names in the list is not what is checked.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"PERM", "POROSITY", "ZONES"}));
    EXPECT_EQ(bars->entityName(), QStringLiteral("PERM"));
}

// Every page of the two dialogs and the symbol dialog draws; with
// CORVANE_SHOT_DIR set they are saved there as pictures to look at.
TEST_F(CurveBarSetup, DialogsDrawEveryPage)
{
    // Empty when the variable is not set; the pages are then drawn and checked but not saved.
    const QString dir = qEnvironmentVariable("CORVANE_SHOT_DIR");
    auto curve = Column<TldCurve>(QStringLiteral("GR"));
    // Filled with symbols, with a legend and both grids, so that the pages draw many of their
    // controls enabled.
    curve->style = 5;
    curve->legend.enabled = true;
    curve->valueGrid.plot = true;
    curve->depthGrid.plot = true;
    auto bars = Column<TldHistogram>(QStringLiteral("POROSITY"));
    for (TldBase* e : std::initializer_list<TldBase*>{curve.get(), bars.get()}) {
        auto dlg = CreateEntitySetupDialog(*e);
        dlg->adjustSize();
        // The page index counts from 0, while the file names count from 1.
        setuptest::ExpectEveryPageShown(*dlg, dlg->pages(), [&](int p, const QImage& shot) {
            if (!dir.isEmpty())
                shot.save(QStringLiteral("%1/%2-%3.png").arg(dir, e->ElementName()).arg(p + 1));
        });
    }
    TCurveSymbolFrm frm;
    frm.Load(3, 0x0000FF, 10);
    frm.adjustSize();
    // grab renders the form into a picture without showing it on the screen first.
    const QImage shot = frm.grab().toImage();
    setuptest::ExpectShown(shot, frm, frm);
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/curve_symbol.png"));
}

} // namespace
