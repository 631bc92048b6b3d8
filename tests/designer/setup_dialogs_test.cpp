// The entity setup dialogs: every kind opens its dialog, changes its name,
// location, font and a field of its own, applies, and the saved design
// reads back with the new values; the curve's logarithmic decades, the
// scale bar's tick sides, refused Applies and display units.
#include <gtest/gtest.h>

#include "SetupDialogTestUtil.h"

#include "design/BodyLines.h"
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include <QFile>
#include "design/LithologyColumns.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"
#include "support/RecordingResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <map>
#include <set>

// Drives the setup dialogs without a user: a test builds an entity in memory, gets its dialog from
// CreateEntitySetupDialog, finds the controls by object name through Ctl, sets them and calls
// Apply. The entity, or a copy sent through SaveAndLoad, is then compared with what was entered.
// Control names, field names and message texts are therefore a contract between the dialogs and
// these tests. The page unit and the registered setup functions are shared by the whole process,
// so the code that changes them also puts them back.
void RegisterBuiltInEntityClasses();

using setuptest::Ctl;
using setuptest::SaveAndLoad;

namespace {

// Decides the section an entity is created in: the listed types go to a header, the rest to the
// body. A new header kind has to be added here, or Make creates it with dsBody.
bool IsHeaderType(int t)
{
    static const std::set<int> header = {etStaticText,   etEditText,      etHeaderLine,       etHeaderRectangle,
                                         etHeaderPicture, etHeaderSymbol, etHeaderPattern,    etHeaderNote,
                                         etHeaderStaticNote, etHeaderLegend};
    return header.count(t) > 0;
}

class SetupDialogs : public ::testing::Test {
protected:
    // Runs before each test, so the class registration is repeated within one process and has to
    // tolerate being called again.
    void SetUp() override
    {
        RegisterBuiltInEntityClasses();
        // The stored unit is global and decides which numbers the edits show: a left edge of 1
        // inch reads 2.54 when centimetres are set. The tests below type inches unless they switch
        // it themselves.
        StoredDesignSettings().pageUnitsInchs = true;
    }
    void TearDown() override { StoredDesignSettings().pageUnitsInchs = true; }
    // Returns null for a type number without a registered class, which the loop over all numbers
    // skips. The bounds are pixels: at 96 to the inch the entity spans 1 to 2 inches across and is
    // half an inch high.
    std::unique_ptr<TldBase> Make(int type)
    {
        const TEntityClassInfo* info = FindEntityClassByType(TEntityType(type));
        if (!info)
            return nullptr;
        auto e = info->create(IsHeaderType(type) ? dsHeader1 : dsBody);
        e->SetBoundsFromRect(plat::Rect(96, 96, 192, 144));
        e->setEntityName(QStringLiteral("GR"));
        return e;
    }
    // Collects the messages the dialogs raise. They add up over a test, so a check after a refusal
    // reads the last one.
    test::ScopedRecordingResponder responder;
};

} // namespace

TEST_F(SetupDialogs, EveryKindEditsNameLocationFontAndAFieldOfItsOwn)
{
    // Counts the types that have a class. The comparison at the end catches a kind that lists a
    // dialog but is not registered; the opposite case, a class without a dialog, stops at the
    // assertion in the loop.
    int kinds = 0;
    for (int t = 0; t < kEntityTypeCount; ++t) {
        std::unique_ptr<TldBase> e = Make(t);
        if (!e)
            continue;
        ++kinds;
        SCOPED_TRACE(e->ElementName().toStdString());
        std::unique_ptr<TEntitySetupDlg> dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg) << "no setup dialog";

        // Location: one inch further right (the scale bar by its position).
        double expectLeft = 0;
        // The location controls differ by kind and are probed in turn, a null from Ctl meaning
        // that the dialog has no such control. The first match decides which value the left edge
        // must have after loading.
        if (auto* pos = Ctl<TJvValidateEdit>(*dlg, "PositionIe")) {
            pos->SetValue(2.0);
            expectLeft = 2.0;
        } else if (auto* x1 = Ctl<TJvValidateEdit>(*dlg, "X1Ie")) {
            x1->SetValue(2.0);
            // The second end moves along with the first. Left at the 2 inches that Make gives, it
            // would share its x with the new first end.
            Ctl<TJvValidateEdit>(*dlg, "X2Ie")->SetValue(3.0);
            expectLeft = 2.0;
        } else if (auto* x = Ctl<TJvValidateEdit>(*dlg, "XEd")) {
            x->SetValue(2.5);
            expectLeft = 2.5;
        } else {
            auto* left = Ctl<TJvValidateEdit>(*dlg, "LEFT");
            auto* right = Ctl<TJvValidateEdit>(*dlg, "RIGHT");
            ASSERT_TRUE(left && right);
            // Right moves before left: with edges at 1 and 2 inches it goes to 3 first, so left
            // arriving at 2 does not meet it at any moment.
            right->SetValue(right->Value() + 1.0);
            left->SetValue(left->Value() + 1.0);
            expectLeft = left->Value();
        }
        // Name
        QLineEdit* name = Ctl<QLineEdit>(*dlg, "ENTNAME");
        // The name edit goes by one of two object names. A null pointer after these lines also
        // switches off the name checks after loading.
        if (!name)
            name = Ctl<QLineEdit>(*dlg, "NameEd");
        if (name && !name->isEnabled())
            name = nullptr; // a static note has a greyed name edit
        // The blanks around the word must be gone after Apply: both the entity and the loaded copy
        // are expected to hold plain NEUTRON.
        if (name)
            name->setText(QStringLiteral("  NEUTRON "));
        // Font, where the kind has one
        TFontPicker* font = Ctl<TFontPicker>(*dlg, "FONT");
        if (!font)
            font = Ctl<TFontPicker>(*dlg, "FontBtn");
        if (font) {
            // Starts from the font the picker already holds, so attributes other than size and
            // colour stay as the entity had them.
            TItemFont f = font->font();
            f.size = 17;
            f.color = 0x0000FF;
            font->setFont(f);
        }
        // A field of its own: the first check box of its field table (or an
        // edit or spin box when it has none), changed.
        QString key;
        QVariant before;
        // Relies on controls that carry the name of the field they edit: a widget qualifies when
        // the entity returns a valid value for its object name. The entity name is left out
        // because it is checked on its own.
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            const QString k = w->objectName();
            if (k.isEmpty() || !e->FieldValue(k).isValid() || k.compare(u"ENTNAME", Qt::CaseInsensitive) == 0)
                continue;
            if (auto* c = qobject_cast<QCheckBox*>(w)) {
                // The old value comes from the entity, which the dialog has not written to yet, so
                // it stays the true starting point however the control changes.
                key = k, before = e->FieldValue(k);
                c->setChecked(!c->isChecked());
                break;
            }
        }
        if (key.isEmpty()) {
            for (QWidget* w : dlg->findChildren<QWidget*>()) {
                const QString k = w->objectName();
                if (k.isEmpty() || !e->FieldValue(k).isValid())
                    continue;
                if (auto* s = qobject_cast<QSpinBox*>(w)) {
                    key = k, before = e->FieldValue(k);
                    // Picks a value that differs from the present one and stays in range: with a
                    // minimum of 1, a value of 1 becomes 2 and a value of 8 becomes 1.
                    s->setValue(s->value() == s->minimum() ? s->minimum() + 1 : s->minimum());
                    break;
                }
            }
        }
        // Last general fallback, for kinds with neither a matching check box nor a matching spin
        // box: the pen is made 3 wider and compared as a whole.
        if (key.isEmpty()) {
            if (auto* pen = Ctl<TPenPicker>(*dlg, "PEN")) {
                key = QStringLiteral("PEN");
                before = e->FieldValue(key);
                TPenRecord p = pen->pen();
                p.width += 3;
                pen->setPen(p);
            }
        }
        // From here on the blocks replace any key found above. The earlier change remains in the
        // dialog and is applied too, but just the last key is compared. A box must not be toggled
        // twice on the way, since the second toggle would restore the old value and the comparison
        // would fail.
        if (auto* angle = Ctl<QSpinBox>(*dlg, "AngleIe")) {
            key = QStringLiteral("ANGLE");
            before = e->FieldValue(key);
            angle->setValue(45);
        }
        if (t == etHeaderPicture) {
            key = QStringLiteral("STRETCH");
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, "StretchCb")->toggle();
        }
        if (t == etLithology || t == etTadpole || t == etVerticalText || t == etWellColumn || t == etTextColumn ||
            t == etIntervalText) {
            key = QStringLiteral("Border");
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, "FrameCb")->toggle();
        }
        if (t == etHistogram) {
            key = QStringLiteral("Border");
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, "FrameCb")->toggle();
        }
        if (t == etScaleBar) {
            key = QStringLiteral("ADJUST");
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, "AdjustCb")->toggle();
        }
        if (t == etDescription) {
            // "Interval Dividers", the last node of the option tree.
            key = QStringLiteral("PLOTLINE");
            before = e->FieldValue(key);
            auto* tree = Ctl<QTreeWidget>(*dlg, "TextOpsTree");
            ASSERT_TRUE(tree);
            // The node is found by position, as the second child of the last top-level item, so a
            // change in the order of the option tree has to be followed here.
            QTreeWidgetItem* dividers = tree->topLevelItem(tree->topLevelItemCount() - 1)->child(1);
            dividers->setCheckState(0, dividers->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        // Cross plot, bar-graph value, legend and note dialogs name their
        // controls their own way.
        auto toggle = [&](const char* field, const char* box) {
            // The arguments are field first, then box; the namedChecks table below holds its pairs
            // the other way round, box first.
            key = QString::fromLatin1(field);
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, box)->toggle();
        };
        // The two curve names are merely filled in; the field compared after loading is Border.
        if (t == etCrossPlot) {
            Ctl<QLineEdit>(*dlg, "CrvName1")->setText(QStringLiteral("GR"));
            Ctl<QLineEdit>(*dlg, "CrvName2")->setText(QStringLiteral("NPHI"));
            toggle("Border", "FrameCb");
        }
        if (t == etHistText)
            toggle("Opaque", "OpaqueCb");
        if (t == etHeaderLegend) {
            Ctl<QComboBox>(*dlg, "CrvHistCmb")->addItem(QStringLiteral("GR"));
            toggle("GRAPHIC", "GraphicCb");
        }
        if (t == etHeaderNote || t == etHeaderStaticNote)
            toggle("OPTIONS", "OutlineCb");
        // Kinds whose own field is a check box named as in their dialog.
        static const std::map<int, std::pair<const char*, const char*>> namedChecks = {
            {etHeaderRectangle, {"FillCb", "FILLBG"}}, {etHeaderSymbol, {"SymFrameCb", "FRAME"}},
            {etHeaderPattern, {"PatFrameCb", "FRAME"}}, {etPatternPercent, {"FrameCb", "Border"}},
            {etSymbolColumn, {"FrameCb", "Border"}},    {etVertLine, {"IgnoreHMrgnCb", "MARGINS"}},
            {etFillBar, {"FrameCb", "Border"}},         {etRasterColumn, {"StretchCB", "STRETCH"}},
        };
        // A kind with an entry here ends up with the table's field as its key, whatever the search
        // above had found.
        if (auto it = namedChecks.find(t); it != namedChecks.end()) {
            key = QString::fromLatin1(it->second.second);
            before = e->FieldValue(key);
            Ctl<QCheckBox>(*dlg, it->second.first)->toggle();
        }
        // A new kind whose controls match none of the searches stops here and needs an entry of
        // its own above.
        ASSERT_FALSE(key.isEmpty()) << "no field of its own to change";

        ASSERT_TRUE(dlg->Apply()) << (responder.messages.empty() ? "" : responder.messages.back().text.toStdString());
        EXPECT_TRUE(dlg->result());
        // The dialog is destroyed before saving, so the values checked below must have reached the
        // entity itself and cannot depend on the dialog still being there.
        dlg.reset();

        std::unique_ptr<TBaseList> list = SaveAndLoad({e.get()});
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 1);
        TldBase* back = list->GetEntity(0);
        EXPECT_EQ(back->type(), t);
        if (name) {
            EXPECT_EQ(back->entityName(), QStringLiteral("NEUTRON"));
            EXPECT_EQ(e->entityName(), QStringLiteral("NEUTRON"));
        }
        // The tolerance is one pixel at 96 to the inch, about 0.0104 inch.
        EXPECT_NEAR(back->location().left, expectLeft, 1.0 / 96) << "left";
        // The two comparisons need each other. The first alone would accept a wrong value as long
        // as it changed, the second alone would accept an Apply that stored nothing.
        EXPECT_NE(back->FieldValue(key), before) << key.toStdString();
        EXPECT_EQ(back->FieldValue(key), e->FieldValue(key)) << key.toStdString();
        if (font) {
            const QString fontKey = QStringLiteral("FONT");
            // A curve's font is its legend's.
            auto* curve = dynamic_cast<TldCurve*>(back);
            const TItemFont f = curve ? curve->legend.font : back->FieldValue(fontKey).value<TItemFont>();
            EXPECT_EQ(f.size, 17);
            EXPECT_EQ(f.color, 0x0000FFu);
        }
    }
    EXPECT_EQ(kinds, int(EntityTypesWithSetupDialog().size()));
}

// LogScaleRange rewrites both arguments in place. The expected maximum is the minimum times a
// whole power of ten: for 3 and 250, log10(250/3) is 1.92, rounded to 2, giving 3 * 100 = 300.
// Rounding can also lower the maximum: 0 and 250 become 1 and 100, because log10(250) is about
// 2.4.
TEST(LogScaleRange, WholeDecadesAboveTheMinimum)
{
    struct Case {
        double min, max, wantMin, wantMax;
    } cases[] = {
        {3, 250, 3, 300},  // round(1.92) = 2 decades
        {0, 250, 1, 100},  // a minimum not above 0 becomes 1
        {5, 5, 5, 50},     // no decade counts as one
        {1, 500, 1, 1000}, // round(2.699) = 3
        {1, 0, 1, 10},     // a maximum not above 0 counts as 1
        {100, 1, 100, 1},  // decreasing: two decades down
    };
    for (const Case& c : cases) {
        double mn = c.min, mx = c.max;
        LogScaleRange(mn, mx);
        EXPECT_DOUBLE_EQ(mn, c.wantMin) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(mx, c.wantMax) << c.min << " " << c.max;
    }
}

TEST_F(SetupDialogs, CurveLogarithmicSwitchStoresTheDecadeRoundedRange)
{
    TldCurve curve(dsBody);
    curve.SetBoundsFromRect(plat::Rect(0, 0, 192, 500));
    curve.setEntityName(QStringLiteral("GR"));
    curve.leftValue = 3;
    curve.rightValue = 250;
    auto dlg = CreateEntitySetupDialog(curve);
    ASSERT_TRUE(dlg);
    auto* log = Ctl<QCheckBox>(*dlg, "LogarithmicCb");
    auto* max = Ctl<TJvValidateEdit>(*dlg, "MaxValueRe");
    ASSERT_TRUE(log && max);
    EXPECT_FALSE(max->isReadOnly());
    // Checking the box acts at once, before Apply: the maximum edit goes from 250 to 300 and is
    // locked, since it now follows from the minimum and the number of decades.
    log->setChecked(true);
    EXPECT_DOUBLE_EQ(max->Value(), 300);
    EXPECT_TRUE(max->isReadOnly());
    // High to low values keep the larger value at the left edge.
    Ctl<QRadioButton>(*dlg, "HighLowBtn")->setChecked(true);
    // This button stands for style 4, the number expected in the STYLE field after loading.
    Ctl<QRadioButton>(*dlg, "stFilledRb")->setChecked(true);
    Ctl<QCheckBox>(*dlg, "LegendCb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "DepthEd")->SetValue(250);
    // A depth grid every 50 depth units with minor lines every 10.
    Ctl<QCheckBox>(*dlg, "DepthGridCb")->setChecked(true);
    Ctl<QCheckBox>(*dlg, "MajDepthCb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "MajDepthEd")->SetValue(50);
    Ctl<QCheckBox>(*dlg, "MinDepthCb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "MinDepthEd")->SetValue(10);
    EXPECT_FALSE(Ctl<QCheckBox>(*dlg, "MajValueCb")->isEnabled()); // logarithmic
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list = SaveAndLoad({&curve});
    ASSERT_TRUE(list && list->count() == 1);
    TldBase* back = list->GetEntity(0);
    // MIN holds the value at the left edge and MAX the one at the right, whichever is larger. With
    // high to low chosen, the range 3 to 300 is therefore stored as MIN 300 and MAX 3.
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MIN").toDouble(), 300);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MAX").toDouble(), 3);
    EXPECT_FALSE(back->FieldValue(u"LINEAR").toBool());
    EXPECT_EQ(back->FieldValue(u"STYLE").toInt(), 4);
    auto* backCurve = dynamic_cast<TldCurve*>(back);
    ASSERT_TRUE(backCurve);
    EXPECT_TRUE(backCurve->legend.enabled);
    EXPECT_DOUBLE_EQ(backCurve->legend.interval, 250);
    EXPECT_TRUE(backCurve->depthGrid.plot);
    EXPECT_DOUBLE_EQ(backCurve->depthGrid.majorInterval, 50);
    EXPECT_DOUBLE_EQ(backCurve->depthGrid.minorInterval, 10);
    // The test sets nothing but the curve's own logarithmic box, so this shows that the value grid
    // follows the curve's scale.
    EXPECT_FALSE(backCurve->valueGrid.linear);
}

TEST_F(SetupDialogs, LogarithmicCurveOpensOnWholeDecadesAndCyclesByTens)
{
    TldCurve curve(dsBody);
    curve.SetBoundsFromRect(plat::Rect(0, 0, 192, 500));
    curve.setEntityName(QStringLiteral("GR"));
    curve.linear = false;
    curve.leftValue = 1;
    curve.rightValue = 500;
    auto dlg = CreateEntitySetupDialog(curve);
    auto* max = Ctl<TJvValidateEdit>(*dlg, "MaxValueRe");
    // The range is rounded as the dialog opens: log10(500) is 2.699, which gives 3 decades and a
    // maximum of 1000. The curve itself takes that value with Apply, although no control was
    // touched.
    EXPECT_DOUBLE_EQ(max->Value(), 1000);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_DOUBLE_EQ(curve.rightValue, 1000);
}

TEST_F(SetupDialogs, CurveSymbolSizeIsOneByteAndNeverZero)
{
    TldCurve curve(dsBody);
    curve.SetBoundsFromRect(plat::Rect(0, 0, 192, 500));
    curve.setEntityName(QStringLiteral("GR"));
    auto dlg = CreateEntitySetupDialog(curve);
    auto* size = Ctl<QSpinBox>(*dlg, "SIZE");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->minimum(), 1);
    EXPECT_EQ(size->maximum(), 255);
    // QSpinBox clamps a value set beyond its range, so 300 turns into 255 here and Apply has
    // nothing to refuse.
    size->setValue(300);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(curve.symbolSize, 255);
}

TEST_F(SetupDialogs, ScaleBarTicksOnBothSidesStoreLeftAndRight)
{
    const double ppi = plat::Screen::pixelsPerInch();
    TldScalebar bar(dsBody);
    bar.setBarX(96);
    // Ticks are stored as signed pixel offsets from the bar, negative to the left and positive to
    // the right. The dialog turns the pair into one size in inches and a choice of side: -6 and 6
    // show as both sides with 6 / ppi, which is 0.0625 at 96 pixels per inch.
    bar.majLeft = -6;
    bar.majRight = 6;
    bar.minLeft = 0;
    bar.minRight = 0;
    auto dlg = CreateEntitySetupDialog(bar);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Ctl<QRadioButton>(*dlg, "MajBothRb")->isChecked());
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "MajorTickSize")->Value(), 6 / ppi, 1e-4);
    // Two zero offsets say nothing about a side; the dialog then shows the right one, with size 0.
    EXPECT_TRUE(Ctl<QRadioButton>(*dlg, "MinRightRb")->isChecked());
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(*dlg, "MinorTickSize")->Value(), 0);

    // Both sides with a tenth of an inch; minor ticks to the left.
    Ctl<TJvValidateEdit>(*dlg, "MajorTickSize")->SetValue(0.1);
    Ctl<QRadioButton>(*dlg, "MinLeftRb")->setChecked(true);
    Ctl<TJvValidateEdit>(*dlg, "MinorTickSize")->SetValue(0.05);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list = SaveAndLoad({&bar});
    ASSERT_TRUE(list && list->count() == 1);
    TldBase* back = list->GetEntity(0);
    // The offsets keep fractions of a pixel: at 96 pixels per inch, 0.1 inch is stored as -9.6 and
    // 9.6, and rounding to whole pixels would fail here. The side not chosen for the minor ticks
    // is stored as 0.
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MAJLEFT").toDouble(), -0.1 * ppi);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MAJRIGHT").toDouble(), 0.1 * ppi);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MINLEFT").toDouble(), -0.05 * ppi);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MINRIGHT").toDouble(), 0.0);
}

TEST_F(SetupDialogs, ScaleBarSurveyStyleNeedsAName)
{
    TldScalebar bar(dsBody);
    bar.setBarX(96);
    bar.setEntityName(QString());
    auto dlg = CreateEntitySetupDialog(bar);
    Ctl<QRadioButton>(*dlg, "SurveyRb")->setChecked(true);
    // The survey button together with the second entry of the type list makes style 3, as the last
    // checks show.
    Ctl<QComboBox>(*dlg, "SurveyTypeCmb")->setCurrentIndex(1);
    EXPECT_FALSE(Ctl<QCheckBox>(*dlg, "ConvertCb")->isEnabled());
    Ctl<TJvValidateEdit>(*dlg, "PositionIe")->SetValue(3);
    EXPECT_FALSE(dlg->Apply());
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("If the Survey Elevation style is selected then entity name can't be blank."));
    // The position typed before the refusal must not have reached the bar either, so the name has
    // to be checked before anything is stored.
    EXPECT_EQ(bar.style, 0);
    EXPECT_EQ(bar.barX(), 96);
    EXPECT_FALSE(dlg->result());
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("SURVEY"));
    // The same dialog is applied again with just the name added. The style and the position
    // entered before the refusal are still in the controls and now go through.
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(bar.style, 3);
    EXPECT_EQ(bar.barX(), 3 * plat::Screen::pixelsPerInch());
}

TEST_F(SetupDialogs, RefusedApplyChangesNothing)
{
    TldLithology lith(dsBody);
    lith.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    lith.setEntityName(QStringLiteral("LITH"));
    lith.border = false;
    auto dlg = CreateEntitySetupDialog(lith);
    // The name and the frame are valid changes made next to bad edges. Neither may reach the
    // entity, which means that Apply has to check all its input before storing the first value.
    Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(QStringLiteral("OTHER"));
    Ctl<QCheckBox>(*dlg, "FrameCb")->setChecked(true);
    // Equal edges are refused in a body column.
    Ctl<TJvValidateEdit>(*dlg, "LEFT")->SetValue(2);
    Ctl<TJvValidateEdit>(*dlg, "RIGHT")->SetValue(2);
    EXPECT_FALSE(dlg->Apply());
    // A refusal raises one message, even though Apply had several changed controls to look at.
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("The left edge value cannot be greater than the right edge value."));
    EXPECT_EQ(lith.entityName(), QStringLiteral("LITH"));
    EXPECT_FALSE(lith.border);
    EXPECT_EQ(lith.GetContainerRect().left, 96);
    // A blank name is refused first.
    Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(QStringLiteral("  "));
    // The edges are still 2 and 2, so two reasons to refuse exist at once and the message shows
    // which check runs first. A name made up of blanks counts as blank.
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Entity Name can't be blank."));
    EXPECT_FALSE(dlg->result());

    // Header items accept equal edges.
    TldRectangle rect(dsHeader1);
    rect.SetBoundsFromRect(plat::Rect(96, 96, 192, 192));
    auto rdlg = CreateEntitySetupDialog(rect);
    // The rectangle runs from 1 to 2 inches, so 1 makes its width zero, which is accepted here,
    // while 0.5 below lies left of the left edge and is refused.
    Ctl<TJvValidateEdit>(*rdlg, "RIGHT")->SetValue(1);
    EXPECT_TRUE(rdlg->Apply());
    Ctl<TJvValidateEdit>(*rdlg, "RIGHT")->SetValue(0.5);
    EXPECT_FALSE(rdlg->Apply());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("The Left edge value must be less than the Right edge value. "));
    EXPECT_TRUE(rdlg->result()); // the first Apply counts
}

TEST_F(SetupDialogs, CentimetresAreShownAndStoredAsInches)
{
    // The unit is switched before the dialog is created, because the edits already hold converted
    // values when it opens. TearDown sets inches again for the next test.
    StoredDesignSettings().pageUnitsInchs = false;
    TldLithology lith(dsBody);
    lith.SetBoundsFromRect(plat::Rect(96, 0, 288, 500)); // 1 to 3 inches
    lith.setEntityName(QStringLiteral("LITH"));
    auto dlg = CreateEntitySetupDialog(lith);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "LEFT")->Value(), 2.54, 1e-4);
    // 5.08 cm divided by 2.54 is 2 inches, the unit location() reports whatever the page unit is.
    Ctl<TJvValidateEdit>(*dlg, "LEFT")->SetValue(5.08);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_NEAR(lith.location().left, 2.0, 1e-9);
}

TEST_F(SetupDialogs, ApplyTwiceKeepsTheSecondValuesAndEditRunsTheDialog)
{
    TldLithology lith(dsBody);
    lith.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
    lith.setEntityName(QStringLiteral("LITH"));
    auto dlg = CreateEntitySetupDialog(lith);
    Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(QStringLiteral("A"));
    ASSERT_TRUE(dlg->Apply());
    Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(QStringLiteral("B"));
    ASSERT_TRUE(dlg->Apply());
    Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(QStringLiteral("C")); // not applied
    EXPECT_EQ(lith.entityName(), QStringLiteral("B"));

    // The registration covers every kind with a dialog; what was registered
    // before comes back afterwards, so no later test opens a modal dialog.
    std::vector<std::pair<TEntityType, TEntitySetupFn>> saved;
    // Copies the present setup function of each kind before RegisterEntitySetupDialogs replaces
    // the shared entries.
    for (TEntityType t : EntityTypesWithSetupDialog())
        saved.emplace_back(t, EntitySetupFor(t));
    RegisterEntitySetupDialogs();
    for (TEntityType t : EntityTypesWithSetupDialog()) {
        TEntitySetupFn fn = EntitySetupFor(t);
        ASSERT_TRUE(fn) << int(t);
        // target() returns null when the stored callable is not a plain function pointer of this
        // type, a lambda for example. The test for null turns that case into a failed comparison
        // and keeps it from being dereferenced.
        EXPECT_EQ(fn.target<bool (*)(TldBase&)>() ? *fn.target<bool (*)(TldBase&)>() : nullptr, &SetupEntity)
            << int(t);
    }
    for (auto& [t, fn] : saved)
        RegisterEntitySetup(t, fn);
}

// Every page of the four main dialogs draws; with CORVANE_SHOT_DIR set the
// pages are saved there as pictures to look at.
TEST_F(SetupDialogs, MainDialogsDrawEveryPage)
{
    const QString dir = qEnvironmentVariable("CORVANE_SHOT_DIR");
    for (int t : {int(etCurve), int(etLithology), int(etScaleBar), int(etStaticText), int(etWellColumn)}) {
        std::unique_ptr<TldBase> e = Make(t);
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        // Gives the dialog the size its layout asks for before the pages are turned into pictures.
        dlg->adjustSize();
        // The helper hands over the page number and its picture. Saving is an extra on top of its
        // checks and is skipped while the directory is empty; a file is named after the element
        // and the page number.
        setuptest::ExpectEveryPageShown(*dlg, dlg->pages(), [&](int p, const QImage& shot) {
            if (!dir.isEmpty())
                shot.save(QStringLiteral("%1/%2-%3.png").arg(dir, e->ElementName()).arg(p));
        });
    }
}

TEST_F(SetupDialogs, LithologyProfileMapsItsScaleCrosswise)
{
    TldLithology lith(dsBody);
    lith.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    lith.setEntityName(QStringLiteral("LITH"));
    lith.profileLeftValue = 150;
    lith.profileRightValue = 0;
    auto dlg = CreateEntitySetupDialog(lith);
    // Low to high with 150 at the left and 0 at the right: the profile keeps its maximum at the
    // left edge in this direction, the reverse of the curve's value range.
    EXPECT_TRUE(Ctl<QRadioButton>(*dlg, "Lo2HiBtn")->isChecked());
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(*dlg, "MaxValueRe")->Value(), 150);
    Ctl<QCheckBox>(*dlg, "ProfileCb")->setChecked(true);
    // A profile needs its curve and a rising range.
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Curve Entity Name can't be blank."));
    Ctl<QLineEdit>(*dlg, "CurveNameEd")->setText(QStringLiteral("GR"));
    // 200 lies above the maximum of 150. The curve name is filled in by now, so the refusal comes
    // from the range check.
    Ctl<TJvValidateEdit>(*dlg, "MinValueRE")->SetValue(200);
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("The maximum value be greater then the minimum value."));
    EXPECT_FALSE(lith.profile);
    Ctl<TJvValidateEdit>(*dlg, "MinValueRE")->SetValue(10);
    Ctl<QRadioButton>(*dlg, "Hi2LoBtn")->setChecked(true);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list = SaveAndLoad({&lith});
    ASSERT_TRUE(list && list->count() == 1);
    TldBase* back = list->GetEntity(0);
    EXPECT_TRUE(back->FieldValue(u"PROFILE").toBool());
    EXPECT_EQ(back->FieldValue(u"PROFILENAME").toString(), QStringLiteral("GR"));
    // High to low puts the minimum, 10, at the left and the maximum, 150, at the right. Swapping
    // the two to match the curve's dialog would mirror stored profiles.
    EXPECT_DOUBLE_EQ(back->FieldValue(u"PROFILELEFTVAL").toDouble(), 10);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"PROFILERIGHTVAL").toDouble(), 150);
}

TEST_F(SetupDialogs, PictureIsReplacedOnlyByAFileThatReads)
{
    QTemporaryDir dir;
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::green);
    const QString good = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(good));
    const QString bad = dir.filePath(QStringLiteral("broken.png"));
    {
        // The block closes the file, and so flushes its text, before the dialog tries to read it
        // as a picture.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    TldPicture pic(dsHeader1);
    pic.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    auto dlg = CreateEntitySetupDialog(pic);
    ASSERT_TRUE(dlg);
    // Without a picture Apply asks; Yes stores nothing.
    responder.answer = plat::ansYes;
    // A valid change made alongside the missing picture; it must not reach the entity when Apply
    // returns false.
    Ctl<QCheckBox>(*dlg, "StretchCb")->setChecked(true);
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("No Picture has been selected.\r\n\r\nDo you want to select a picture?"));
    EXPECT_FALSE(pic.stretch);
    // Clears the prepared answer so that it does not carry over to a later question.
    responder.answer.reset();

    Ctl<QCheckBox>(*dlg, "StretchCb")->setChecked(false);
    // SelectPicture writes to the entity directly: the new picture and its height are there
    // without an Apply.
    ASSERT_TRUE(SelectPicture(*dlg, pic, good));
    EXPECT_EQ(pic.picture().width(), 40);
    // The aspect is kept: 1 inch wide at 2:1 is half an inch high.
    EXPECT_NEAR(pic.location().bottom - pic.location().top, 0.5, 1.0 / 96);

    // A file that cannot be read leaves the picture as it was.
    EXPECT_FALSE(SelectPicture(*dlg, pic, bad));
    EXPECT_EQ(pic.picture().width(), 40);
    EXPECT_FALSE(pic.picture().isNull());
}

// The entry function shows the dialog modally: Apply then Close returns
// true, Close alone false, and the entity keeps what was applied.
TEST_F(SetupDialogs, EntryFunctionReturnsWhetherAnApplySucceeded)
{
    TldLithology lith(dsBody);
    lith.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    lith.setEntityName(QStringLiteral("LITH"));
    for (bool apply : {true, false}) {
        // The timer is set before SetupEntity because that call blocks until the dialog closes.
        // With a delay of 0 it fires once the dialog's own event loop runs, and by then the dialog
        // is the active modal widget.
        QTimer::singleShot(0, [apply] {
            auto* dlg = dynamic_cast<TEntitySetupDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Lith Column Setup"));
            Ctl<QLineEdit>(*dlg, "ENTNAME")->setText(apply ? QStringLiteral("APPLIED") : QStringLiteral("LOST"));
            if (apply)
                dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        EXPECT_EQ(SetupEntity(lith), apply);
        // The order of the passes matters: the first stores APPLIED, and the second types LOST and
        // closes, so the name from the first pass must still be there.
        EXPECT_EQ(lith.entityName(), QStringLiteral("APPLIED"));
    }
}

TEST_F(SetupDialogs, ValueGridShowsMinorDivisionsPerMajorAndStoresTheTotal)
{
    TldCurve curve(dsBody);
    curve.SetBoundsFromRect(plat::Rect(0, 0, 192, 500));
    curve.setEntityName(QStringLiteral("GR"));
    curve.valueGrid.plot = true;
    curve.valueGrid.majorCount = 5;
    curve.valueGrid.minorCount = 20;
    auto dlg = CreateEntitySetupDialog(curve);
    // The curve stores the minor divisions of the whole width, the dialog shows those within one
    // major division: 20 / 5 = 4. On the way back 4 majors with 5 minors each give 4 * 5 = 20.
    EXPECT_EQ(Ctl<QSpinBox>(*dlg, "MinValueEd")->value(), 4);
    Ctl<QSpinBox>(*dlg, "MajValueEd")->setValue(4);
    Ctl<QSpinBox>(*dlg, "MinValueEd")->setValue(5);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(curve.valueGrid.majorCount, 4);
    EXPECT_EQ(curve.valueGrid.minorCount, 20);
    // Neither kind of line checked: the grid is not plotted.
    Ctl<QCheckBox>(*dlg, "MajValueCb")->setChecked(false);
    Ctl<QCheckBox>(*dlg, "MinValueCb")->setChecked(false);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_FALSE(curve.valueGrid.plot);
}

TEST_F(SetupDialogs, LineDialogEditsTheEndPointsOfARisingLine)
{
    TldLine line(dsHeader1);
    // The points are (1, 2) and (3, 1), with y growing downwards, so the line climbs to the right.
    // Its rectangle is the same as that of a falling line; the descending flag alone tells the two
    // apart.
    line.SetEndPoints(1, 2, 3, 1); // rising
    auto dlg = CreateEntitySetupDialog(line);
    ASSERT_TRUE(dlg);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "Y1Ie")->Value(), 2, 1e-4);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*dlg, "Y2Ie")->Value(), 1, 1e-4);
    Ctl<TJvValidateEdit>(*dlg, "X2Ie")->SetValue(4);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_FALSE(line.descending);
    std::unique_ptr<TBaseList> list = SaveAndLoad({&line});
    ASSERT_TRUE(list && list->count() == 1);
    auto* back = dynamic_cast<TldLine*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->descending);
    const TInchRect r = TldBase::PixelsToInches(back->GetContainerRect());
    // Moving the second end from 3 to 4 changes the right edge alone. Top 1 and bottom 2 stay,
    // although the first point is the lower one.
    EXPECT_NEAR(r.left, 1, 1e-6);
    EXPECT_NEAR(r.right, 4, 1e-6);
    EXPECT_NEAR(r.top, 1, 1e-6);
    EXPECT_NEAR(r.bottom, 2, 1e-6);
}

TEST_F(SetupDialogs, BarGraphLogarithmicScaleKeepsWholeDecadesAndItsDirection)
{
    TldHistogram bars(dsBody);
    bars.SetBoundsFromRect(plat::Rect(0, 0, 192, 500));
    bars.setEntityName(QStringLiteral("POROSITY"));
    bars.leftValue = 250; // high to low
    bars.rightValue = 3;
    auto dlg = CreateEntitySetupDialog(bars);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Ctl<QRadioButton>(*dlg, "HighLowBtn")->isChecked());
    Ctl<QCheckBox>(*dlg, "LogarithmicCb")->setChecked(true);
    // The decades are counted from the smaller value even though it sits at the right: 3 times 100
    // is 300. Counting down from 250 would instead have given 250 and 2.5.
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(*dlg, "MaxValueRe")->Value(), 300);
    ASSERT_TRUE(dlg->Apply());
    std::unique_ptr<TBaseList> list = SaveAndLoad({&bars});
    ASSERT_TRUE(list && list->count() == 1);
    TldBase* back = list->GetEntity(0);
    // As with the curve, MIN is the left edge, so the high to low direction survives the rounding
    // and the saved file.
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MIN").toDouble(), 300);
    EXPECT_DOUBLE_EQ(back->FieldValue(u"MAX").toDouble(), 3);
    EXPECT_FALSE(back->FieldValue(u"LINEAR").toBool());
}
