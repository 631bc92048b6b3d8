// The cross plot column, fill style, bar-graph value, legend and note
// dialogs: each opens on an entity, edits its fields, applies and the saved
// design reads back with them; their refusals leave the entity as it was;
// the fill swatches, the linked-column list and the note editor.
#include <gtest/gtest.h>

#include "DesignerModel.h"
#include "SetupDialogTestUtil.h"
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/LithologyColumns.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/FillStyleDlg.h"
#include "designer/NoteEditDlg.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"
#include "support/RecordingResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>

namespace {

using designtest::DesignerModel;

using setuptest::Must;

TJvValidateEdit* Edit(TEntitySetupDlg& d, const char* name)
{
    return Must<TJvValidateEdit>(d, name);
}

QString CurrentPage(TEntitySetupDlg& d)
{
    return d.pages()->tabText(d.pages()->currentIndex());
}

using designtest::SaveAndLoad;

class SetupGroupDialogs : public setuptest::SetupDialogTest {
protected:
    void TearDown() override
    {
        SetupDialogTest::TearDown();
        gFillStyleRunner = nullptr;
        gNoteEditRunner = nullptr;
    }
    // The entity as a saved design reads it back.
    template <class T>
    T* ReadBack(TldBase& e)
    {
        readBack = SaveAndLoad({&e});
        if (!readBack || readBack->count() != 1)
            return nullptr;
        return dynamic_cast<T*>(readBack->GetEntity(0));
    }
    // Runs body on the entity's dialog while the designer edits the entity,
    // so that the dialog's drop-downs list the designer's entities.
    bool InDesigner(DesignerModel& m, TldBase& e, const std::function<void(TEntitySetupDlg&)>& body)
    {
        RegisterEntitySetup(e.type(), [&](TldBase& x) {
            std::unique_ptr<TEntitySetupDlg> dlg = CreateEntitySetupDialog(x);
            EXPECT_TRUE(dlg);
            if (!dlg)
                return false;
            body(*dlg);
            return dlg->result();
        });
        const bool result = m.controller->EditEntity(e);
        RegisterEntitySetup(e.type(), SetupEntity);
        return result;
    }

    std::unique_ptr<TBaseList> readBack;
};

// ---------------------------------------------------------------- cross plot

TEST_F(SetupGroupDialogs, CrossPlotEditsBothCurvesTheFillsAndTheGrid)
{
    TldCrossFill x(dsBody);
    x.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
    x.curve1.name = QStringLiteral("GR");
    x.curve2.name = QStringLiteral("NPHI");
    auto dlg = CreateEntitySetupDialog(x);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Crossplot Curves Options"));
    EXPECT_EQ(CurrentPage(*dlg), QStringLiteral("Main"));
    for (const char* page : {"Main", "Curve 1", "Curve 2", "Grid"}) {
        bool found = false;
        for (int i = 0; i < dlg->pages()->count(); ++i)
            found = found || dlg->pages()->tabText(i) == QLatin1String(page);
        EXPECT_TRUE(found) << page;
    }
    // Location
    Edit(*dlg, "LeftIe")->SetValue(1.5);
    Edit(*dlg, "RightIe")->SetValue(3.25);
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Must<TFillPicker>(*dlg, "FillMidImg")->setFill(TBrushSpec{6, 0x00FF00});
    // Curve 1: renamed, descending, automatic, no line, filled right to left.
    Must<QLineEdit>(*dlg, "CrvName1")->setText(QStringLiteral("SP"));
    Edit(*dlg, "MinValueRE1")->SetValue(-20);
    Edit(*dlg, "MaxValueRe1")->SetValue(80);
    Must<QRadioButton>(*dlg, "Crv1HiLoBtn")->setChecked(true);
    Must<QRadioButton>(*dlg, "Automatic1Rb")->setChecked(true);
    Must<QCheckBox>(*dlg, "LineCb1")->setChecked(false);
    Must<QToolButton>(*dlg, "Crv1RLBtn")->setChecked(true);
    Must<TPenPicker>(*dlg, "LineImg1")->setPen(MakePen(2, 0x0000FF, 3));
    // Curve 2: logarithmic from 3 to 250 snaps to 3 .. 300.
    Edit(*dlg, "MinValueRE2")->SetValue(3);
    Edit(*dlg, "MaxValueRE2")->SetValue(250);
    Must<QCheckBox>(*dlg, "Log2Cb")->setChecked(true);
    EXPECT_DOUBLE_EQ(Edit(*dlg, "MaxValueRE2")->Value(), 300);
    EXPECT_TRUE(Edit(*dlg, "MaxValueRE2")->isReadOnly());
    EXPECT_FALSE(Edit(*dlg, "MaxValueRe1")->isReadOnly());
    Must<TFillPicker>(*dlg, "PatternImg2")->setFill(TBrushSpec{0, 0x808080});
    // Grid: a depth grid every 10 depth units, on top.
    Must<QCheckBox>(*dlg, "DepthgridCB")->click();
    Must<QCheckBox>(*dlg, "MajDepthCb")->setChecked(true);
    Edit(*dlg, "MajDepthEd")->SetValue(10);
    ASSERT_TRUE(Must<QCheckBox>(*dlg, "GridOnTopCb")->isEnabled());
    Must<QCheckBox>(*dlg, "GridOnTopCb")->setChecked(true);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    EXPECT_TRUE(dlg->result());

    auto* back = ReadBack<TldCrossFill>(x);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->location().left, 1.5, 1.0 / 96);
    EXPECT_NEAR(back->location().right, 3.25, 1.0 / 96);
    EXPECT_FALSE(back->border);
    EXPECT_EQ(back->overplotBrush, (TBrushSpec{6, 0x00FF00}));
    EXPECT_EQ(back->curve1.name, QStringLiteral("SP"));
    EXPECT_DOUBLE_EQ(back->curve1.leftValue, 80);
    EXPECT_DOUBLE_EQ(back->curve1.rightValue, -20);
    EXPECT_EQ(back->curve1.scaleMode, 1);
    EXPECT_FALSE(back->curve1.line);
    EXPECT_FALSE(back->curve1.fillLeftToRight);
    EXPECT_EQ(back->curve1.pen, MakePen(2, 0x0000FF, 3));
    EXPECT_TRUE(back->curve1.linear);
    EXPECT_EQ(back->curve2.name, QStringLiteral("NPHI"));
    EXPECT_FALSE(back->curve2.linear);
    // The second curve was descending (100 to 0) and stays so.
    EXPECT_DOUBLE_EQ(back->curve2.leftValue, 300);
    EXPECT_DOUBLE_EQ(back->curve2.rightValue, 3);
    EXPECT_EQ(back->curve2.brush, (TBrushSpec{0, 0x808080}));
    EXPECT_TRUE(back->gridsOnTop);
    EXPECT_TRUE(back->depthGrid.plot);
    EXPECT_DOUBLE_EQ(back->depthGrid.majorInterval, 10);
    EXPECT_TRUE(back->valueGrid.linear);
}

TEST_F(SetupGroupDialogs, NewCrossPlotOpensWithItsDirectionsAndNeedsBothNames)
{
    TldCrossFill x(dsBody);
    x.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
    auto dlg = CreateEntitySetupDialog(x);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "Crv1LoHiBtn")->isChecked());
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "Crv2HiLoBtn")->isChecked());
    EXPECT_DOUBLE_EQ(Edit(*dlg, "MinValueRE2")->Value(), 0);
    EXPECT_DOUBLE_EQ(Edit(*dlg, "MaxValueRE2")->Value(), 100);
    EXPECT_TRUE(Must<QToolButton>(*dlg, "Crv1LRBtn")->isChecked());
    EXPECT_TRUE(Must<QToolButton>(*dlg, "Crv2RLBtn")->isChecked());
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "Manual1Rb")->isChecked());
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "FrameCb")->isChecked());
    // A name takes at most 20 typed characters; a longer stored name is
    // shown whole.
    auto* name1 = Must<QLineEdit>(*dlg, "CrvName1");
    EXPECT_EQ(setuptest::TypedLength(name1, 26), 20);
    name1->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(name1->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

    // Apply from the grid page with the second name blank: its page shows.
    dlg->pages()->setCurrentIndex(dlg->pages()->count() - 1);
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(LastMessage(), QStringLiteral("The Entity Name can't be blank."));
    EXPECT_EQ(CurrentPage(*dlg), QStringLiteral("Curve 2"));
    EXPECT_TRUE(x.curve1.name.isEmpty());
    EXPECT_FALSE(dlg->result());
}

TEST_F(SetupGroupDialogs, CrossPlotRefusalsComeInOrderOnTheirPages)
{
    struct Case {
        const char* what;
        std::function<void(TEntitySetupDlg&)> change;
        const char* message;
        const char* page;
        const char* control; // that takes the focus
    } cases[] = {
        {"first name blank", [](TEntitySetupDlg& d) { Must<QLineEdit>(d, "CrvName1")->clear(); },
         "The Entity Name can't be blank.", "Curve 1", "CrvName1"},
        {"equal edges", [](TEntitySetupDlg& d) { Edit(d, "RightIe")->SetValue(Edit(d, "LeftIe")->Value()); },
         "The left edge value cannot be greater than the right edge value.", "Main", "LeftIe"},
        {"first range empty", [](TEntitySetupDlg& d) { Edit(d, "MaxValueRe1")->SetValue(Edit(d, "MinValueRE1")->Value()); },
         "The maximum value must be greater than the minimum value.", "Curve 1", "MinValueRE1"},
        {"second range reversed", [](TEntitySetupDlg& d) { Edit(d, "MinValueRE2")->SetValue(500); },
         "The maximum value must be greater than the minimum value.", "Curve 2", "MinValueRE2"},
        // Names come before the edges.
        {"name and edges", [](TEntitySetupDlg& d) {
             Must<QLineEdit>(d, "CrvName2")->clear();
             Edit(d, "LeftIe")->SetValue(5);
         },
         "The Entity Name can't be blank.", "Curve 2", "CrvName2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TldCrossFill x(dsBody);
        x.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
        x.curve1.name = QStringLiteral("GR");
        x.curve2.name = QStringLiteral("NPHI");
        auto dlg = CreateEntitySetupDialog(x);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        dlg->pages()->setCurrentIndex(dlg->pages()->count() - 1);
        Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
        c.change(*dlg);
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
        EXPECT_EQ(responder.messages.back().kind, plat::MessageKind::Warning);
        EXPECT_EQ(CurrentPage(*dlg), QString::fromLatin1(c.page));
        EXPECT_EQ(QApplication::focusWidget(), dlg->Control(QString::fromLatin1(c.control)));
        EXPECT_TRUE(x.border) << "a refused Apply stored the frame";
        EXPECT_EQ(x.GetContainerRect().left, 96);
    }
}

TEST_F(SetupGroupDialogs, CrossPlotWithEqualEndsOpensDescendingAndIsRefused)
{
    TldCrossFill x(dsBody);
    x.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
    x.curve1.name = QStringLiteral("GR");
    x.curve2.name = QStringLiteral("NPHI");
    x.curve1.leftValue = x.curve1.rightValue = 50;
    auto dlg = CreateEntitySetupDialog(x);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "Crv1HiLoBtn")->isChecked());
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(LastMessage(), QStringLiteral("The maximum value must be greater than the minimum value."));
    Edit(*dlg, "MaxValueRe1")->SetValue(60);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_DOUBLE_EQ(x.curve1.leftValue, 60);
    EXPECT_DOUBLE_EQ(x.curve1.rightValue, 50);
}

TEST_F(SetupGroupDialogs, LogarithmicFirstCurveHoldsTheValueDivisions)
{
    TldCrossFill x(dsBody);
    x.SetBoundsFromRect(plat::Rect(96, 0, 288, 500));
    x.curve1.name = QStringLiteral("RES");
    x.curve2.name = QStringLiteral("NPHI");
    x.curve1.linear = false;
    x.curve1.leftValue = 2;
    x.curve1.rightValue = 2000;
    auto dlg = CreateEntitySetupDialog(x);
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "Log1Cb")->isChecked());
    EXPECT_FALSE(Must<QWidget>(*dlg, "CyclesSb1")->isHidden());
    EXPECT_TRUE(Must<QWidget>(*dlg, "CyclesSb2")->isHidden());
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "MajValueCb")->isChecked());
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "MinValueCb")->isChecked());
    // Ticking a grid box keeps both division boxes checked and their edits off.
    Must<QCheckBox>(*dlg, "ValueGridCb")->click();
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "MajValueCb")->isChecked());
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "MinValueCb")->isChecked());
    EXPECT_FALSE(Must<QWidget>(*dlg, "MajValueEd")->isEnabled());
    EXPECT_FALSE(Must<QWidget>(*dlg, "MinValueEd")->isEnabled());
    // The cycle buttons move the maximum a decade at a time.
    auto* cycles = Must<QWidget>(*dlg, "CyclesSb1");
    QList<QToolButton*> arrows = cycles->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows[1]->click(); // down
    EXPECT_DOUBLE_EQ(Edit(*dlg, "MaxValueRe1")->Value(), 200);
    // A minimum left at 0 becomes 1; the maximum follows in whole decades.
    auto* min = Edit(*dlg, "MinValueRE1");
    min->SetValue(0);
    emit min->editingFinished();
    EXPECT_DOUBLE_EQ(min->Value(), 1);
    EXPECT_DOUBLE_EQ(Edit(*dlg, "MaxValueRe1")->Value(), 100);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_FALSE(x.valueGrid.linear);
    EXPECT_DOUBLE_EQ(x.curve1.leftValue, 1);
    EXPECT_DOUBLE_EQ(x.curve1.rightValue, 100);
}

// ---------------------------------------------------------------- fill style

TEST(FillSwatch, StyleAndColourDecideFillAndFrame)
{
    struct Case {
        int style;
        plat::COLORREF colour;
        plat::COLORREF inside, frame;
    } cases[] = {
        {0, 0x0000FF, 0x0000FF, 0x0000FF}, // solid in the colour
        {1, 0x0000FF, 0xFFFFFF, 0x0000FF}, // no fill: white, framed in the colour
        {0, 0xFFFFFF, 0xFFFFFF, 0x000000}, // white is framed in black
        {1, 0xFFFFFF, 0xFFFFFF, 0x000000},
    };
    for (const Case& c : cases) {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            plat::QPainterCanvas canvas(&img, 96, 96);
            DrawFillSwatch(canvas, plat::Rect{0, 0, 40, 20}, c.colour, c.style);
        }
        auto px = [&](int x, int y) {
            const QRgb p = img.pixel(x, y);
            return plat::COLORREF(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
        };
        EXPECT_EQ(px(20, 10), c.inside) << c.style << " " << c.colour;
        EXPECT_EQ(px(0, 10), c.frame) << c.style << " " << c.colour;
        EXPECT_EQ(px(39, 19), c.frame) << c.style << " " << c.colour;
    }
    // A hatch leaves white gaps between lines in the colour.
    QImage img(40, 40, QImage::Format_RGB32);
    {
        plat::QPainterCanvas canvas(&img, 96, 96);
        DrawFillSwatch(canvas, plat::Rect{0, 0, 40, 40}, 0x0000FF, 2);
    }
    bool ink = false, gap = false;
    for (int y = 1; y < 39; ++y) {
        ink = ink || img.pixel(20, y) == qRgb(255, 0, 0);
        gap = gap || img.pixel(20, y) == qRgb(255, 255, 255);
    }
    EXPECT_TRUE(ink && gap);
}

TEST_F(SetupGroupDialogs, FillPickerTakesTheDialogsChoiceOnlyOnOk)
{
    TFillPicker picker;
    picker.setFill(TBrushSpec{0, 0x0000FF});
    int changes = 0;
    picker.OnChange = [&] { ++changes; };
    // Cancel: a colour and a style chosen, then dropped.
    gFillStyleRunner = [](TFillStyleFrm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Fill Style + Color"));
        EXPECT_EQ(f.PatternList->count(), 8);
        EXPECT_EQ(f.PatternList->currentRow(), 0);
        EXPECT_EQ(f.ColorBtn->color(), 0x0000FFu);
        f.ColorBtn->setColor(0x00FF00);
        f.PatternList->setCurrentRow(1);
        return false;
    };
    const QImage before = picker.picture();
    EXPECT_FALSE(picker.Click());
    EXPECT_EQ(picker.fill(), (TBrushSpec{0, 0x0000FF}));
    EXPECT_EQ(picker.picture(), before);
    EXPECT_EQ(changes, 0);
    // OK: style 1 (no fill) in white shows a white swatch framed in black.
    gFillStyleRunner = [](TFillStyleFrm& f) {
        f.ColorBtn->setColor(0xFFFFFF);
        f.PatternList->setCurrentRow(1);
        return true;
    };
    EXPECT_TRUE(picker.Click());
    EXPECT_EQ(picker.fill(), (TBrushSpec{1, 0xFFFFFF}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker.picture().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(picker.picture().pixel(0, 0), qRgb(0, 0, 0));
}

TEST(FillStyleList, ItemsDrawTheirFillAndTheSelectionFrame)
{
    TFillStyleFrm frm;
    frm.ColorBtn->setColor(0x0000FF);
    QImage img(60, 30, QImage::Format_RGB32);
    for (bool selected : {false, true}) {
        img.fill(Qt::black);
        {
            plat::QPainterCanvas canvas(&img, 96, 96);
            frm.PatternListDrawItem(canvas, 0, plat::Rect{0, 0, 60, 30}, selected);
        }
        EXPECT_EQ(img.pixel(30, 15), qRgb(255, 0, 0)) << "solid fill in the colour";
        EXPECT_EQ(img.pixel(1, 15), selected ? qRgb(0, 0, 255) : qRgb(255, 255, 255)) << selected;
    }
}

// ---------------------------------------------------------------- bar-graph value

TEST_F(SetupGroupDialogs, BarGraphValueEditsItsColumnAndOffersTheBodysNames)
{
    DesignerModel m;
    auto* bars = m.add<TldHistogram>(dsBody, plat::Rect(0, 0, 96, 400));
    bars->setEntityName(QStringLiteral("POROSITY"));
    m.add<TldCurve>(dsBody, plat::Rect(96, 0, 192, 400))->setEntityName(QStringLiteral("GR"));
    auto* value = m.add<TldHistText>(dsBody, plat::Rect(192, 0, 288, 400));
    value->setEntityName(QStringLiteral("POROSITY"));
    value->alignment = 2;
    value->opaque = true;

    QStringList listed;
    const bool applied = InDesigner(m, *value, [&](TEntitySetupDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Bargraph Value Setup"));
        auto* name = Must<QComboBox>(d, "NameCmb");
        for (int i = 0; i < name->count(); ++i)
            listed << name->itemText(i);
        EXPECT_EQ(name->currentText(), QStringLiteral("POROSITY"));
        EXPECT_TRUE(Must<QRadioButton>(d, "RightRb")->isChecked());
        // A name of no column is accepted.
        name->setCurrentText(QStringLiteral("PERM"));
        Must<QRadioButton>(d, "LeftRb")->setChecked(true);
        Must<QCheckBox>(d, "OpaqueCb")->setChecked(false);
        Must<QCheckBox>(d, "OutlineCb")->setChecked(false);
        Must<QSpinBox>(d, "DecimalEd")->setValue(3);
        Edit(d, "LeftEd")->SetValue(2.5);
        Edit(d, "RightEd")->SetValue(3.5);
        setuptest::ChangeFont(Must<TFontPicker>(d, "Button1"), QStringLiteral("Courier New"), 14);
        Must<TColorBtn>(d, "ColorBtn")->setColor(0x008000);
        EXPECT_TRUE(d.Apply()) << LastMessage().toStdString();
    });
    EXPECT_TRUE(applied);
    // Bar graphs and bar-graph values of the body; curves are not offered.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("POROSITY"), QStringLiteral("POROSITY")}));

    auto* back = ReadBack<TldHistText>(*value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entityName(), QStringLiteral("PERM"));
    EXPECT_EQ(back->alignment, 0);
    EXPECT_FALSE(back->opaque);
    EXPECT_FALSE(back->border);
    EXPECT_EQ(back->decimals, 3);
    EXPECT_EQ(back->font.name, QStringLiteral("Courier New"));
    EXPECT_EQ(back->font.size, 14);
    EXPECT_EQ(back->font.color, 0x008000u);
    EXPECT_NEAR(back->location().left, 2.5, 1.0 / 96);
    EXPECT_NEAR(back->location().right, 3.5, 1.0 / 96);
    // The font becomes the font of the next new item.
    EXPECT_EQ(gItemFont.name, QStringLiteral("Courier New"));
    EXPECT_EQ(gItemFont.size, 14);
}

TEST_F(SetupGroupDialogs, BarGraphValueRefusesABlankNameAndEqualEdges)
{
    struct Case {
        const char* what;
        std::function<void(TEntitySetupDlg&)> change;
        const char* message;
    } cases[] = {
        {"blank name", [](TEntitySetupDlg& d) { Must<QComboBox>(d, "NameCmb")->setCurrentText(QString()); },
         "The Entity Name can't be blank."},
        {"equal edges", [](TEntitySetupDlg& d) { Edit(d, "LeftEd")->SetValue(Edit(d, "RightEd")->Value()); },
         "The left edge value cannot be greater than the right edge value."},
        {"left beyond right", [](TEntitySetupDlg& d) { Edit(d, "LeftEd")->SetValue(9); },
         "The left edge value cannot be greater than the right edge value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TldHistText h(dsBody);
        h.SetBoundsFromRect(plat::Rect(96, 0, 192, 400));
        h.setEntityName(QStringLiteral("POROSITY"));
        auto dlg = CreateEntitySetupDialog(h);
        Must<QSpinBox>(*dlg, "DecimalEd")->setValue(4);
        c.change(*dlg);
        EXPECT_FALSE(dlg->Apply());
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
        EXPECT_EQ(h.decimals, 1);
        EXPECT_EQ(h.entityName(), QStringLiteral("POROSITY"));
    }
}

// ---------------------------------------------------------------- legend

class LegendDialog : public SetupGroupDialogs {
protected:
    void SetUp() override
    {
        SetupGroupDialogs::SetUp();
        m.add<TldCurve>(dsBody, plat::Rect(0, 0, 96, 400))->setEntityName(QStringLiteral("GR"));
        m.add<TldHistogram>(dsBody, plat::Rect(96, 0, 192, 400))->setEntityName(QStringLiteral("POROSITY"));
        auto* x = m.add<TldCrossFill>(dsBody, plat::Rect(192, 0, 288, 400));
        x->curve1.name = QStringLiteral("NPHI");
        x->curve2.name = QStringLiteral("RHOB");
        m.add<TldDescription>(dsBody, plat::Rect(288, 0, 384, 400))->setEntityName(QStringLiteral("DESC"));
        legend = m.add<TldLegend>(dsHeader1, plat::Rect(96, 48, 288, 144));
        legend->setEntityName(QStringLiteral("MISSING"));
        legend->text1 = QString();
    }
    DesignerModel m;
    TldLegend* legend = nullptr;
};

TEST_F(LegendDialog, LinksOnlyToAListedColumnAndStoresItsTitles)
{
    const bool applied = InDesigner(m, *legend, [&](TEntitySetupDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Header/Footer Legend"));
        EXPECT_EQ(CurrentPage(d), QStringLiteral("Main"));
        auto* column = Must<QComboBox>(d, "CrvHistCmb");
        QStringList listed;
        for (int i = 0; i < column->count(); ++i)
            listed << column->itemText(i);
        // Curves, bar graphs and both curves of a cross plot; the stored
        // name is shown but not listed.
        EXPECT_EQ(listed, (QStringList{QStringLiteral("GR"), QStringLiteral("POROSITY"), QStringLiteral("NPHI"),
                                       QStringLiteral("RHOB")}));
        EXPECT_EQ(column->currentText(), QStringLiteral("MISSING"));
        Must<QCheckBox>(d, "GraphicCb")->setChecked(false);
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(LastMessage(), QStringLiteral("The legend must be linked to an existing Curve or Histogram column."));
        EXPECT_TRUE(legend->graphic);

        // Leaving the box fills the empty primary title with the column.
        column->setCurrentText(QStringLiteral("RHOB"));
        emit column->lineEdit()->editingFinished();
        EXPECT_EQ(Must<QLineEdit>(d, "PrimeEd")->text(), QStringLiteral("RHOB"));
        Must<QLineEdit>(d, "PrimeEd")->setText(QStringLiteral("Bulk Density"));
        emit column->lineEdit()->editingFinished();
        EXPECT_EQ(Must<QLineEdit>(d, "PrimeEd")->text(), QStringLiteral("Bulk Density"));
        EXPECT_EQ(setuptest::TypedLength(Must<QLineEdit>(d, "SecondEd"), 70), 60);
        Must<QLineEdit>(d, "SecondEd")->setText(QStringLiteral("g/cc"));
        TItemFont f = Must<TFontPicker>(d, "PrimeFontBtn")->font();
        f.size = 16;
        Must<TFontPicker>(d, "PrimeFontBtn")->setFont(f);
        Must<TColorBtn>(d, "SecondColorBtn")->setColor(0x0000FF);
        TItemFont mm = Must<TFontPicker>(d, "MinMaxFontBtn")->font();
        mm.size = 7;
        Must<TFontPicker>(d, "MinMaxFontBtn")->setFont(mm);
        Must<QSpinBox>(d, "DecPlacesEd")->setValue(3);
        EXPECT_EQ(Must<QSpinBox>(d, "DecPlacesEd")->maximum(), 9);
        // A listed name in any letter case links the legend.
        column->setCurrentText(QStringLiteral("rhob"));
        Must<QCheckBox>(d, "OutlineCb")->setChecked(false);
        Must<QCheckBox>(d, "FillCb")->setChecked(true);
        Must<TColorBtn>(d, "FillColorBtn")->setColor(0xC0C0C0);
        // Top and bottom have no upper bound.
        Edit(d, "TopIe")->SetValue(40);
        Edit(d, "BottomIe")->SetValue(41.5);
        EXPECT_DOUBLE_EQ(Edit(d, "BottomIe")->Value(), 41.5);
        EXPECT_TRUE(d.Apply()) << LastMessage().toStdString();
    });
    EXPECT_TRUE(applied);

    auto* back = ReadBack<TldLegend>(*legend);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entityName(), QStringLiteral("rhob"));
    EXPECT_EQ(back->text1, QStringLiteral("Bulk Density"));
    EXPECT_EQ(back->text2, QStringLiteral("g/cc"));
    EXPECT_EQ(back->font1.size, 16);
    EXPECT_EQ(back->font2.color, 0x0000FFu);
    EXPECT_EQ(back->scaleFont.size, 7);
    EXPECT_EQ(back->decimals, 3);
    EXPECT_FALSE(back->graphic);
    EXPECT_FALSE(back->border);
    EXPECT_TRUE(back->fillBackground());
    EXPECT_EQ(back->background(), 0xC0C0C0u);
    EXPECT_NEAR(back->location().top, 40, 1.0 / 96);
    EXPECT_NEAR(back->location().bottom, 41.5, 1.0 / 96);
    // Only the primary title's font becomes the next item's font.
    EXPECT_EQ(gItemFont.size, 16);
}

TEST_F(LegendDialog, RefusesEdgesThatDoNotEncloseAnArea)
{
    legend->setEntityName(QStringLiteral("GR"));
    struct Case {
        double left, top, right, bottom;
        const char* message; // nullptr: accepted
    } cases[] = {
        {1, 1, 1, 2, "The left edge value cannot be greater than the right edge value."},
        {2, 1, 1, 2, "The left edge value cannot be greater than the right edge value."},
        {1, 2, 2, 2, "The top edge value cannot be greater than the bottom edge value."},
        {1, 3, 2, 2, "The top edge value cannot be greater than the bottom edge value."},
        {1, 0, 2, 0.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        responder.messages.clear();
        const plat::Rect before = legend->GetContainerRect();
        InDesigner(m, *legend, [&](TEntitySetupDlg& d) {
            d.pages()->setCurrentIndex(1);
            Edit(d, "LeftIe")->SetValue(c.left);
            Edit(d, "TopIe")->SetValue(c.top);
            Edit(d, "RightIe")->SetValue(c.right);
            Edit(d, "BottomIe")->SetValue(c.bottom);
            EXPECT_EQ(d.Apply(), c.message == nullptr);
            if (c.message) {
                EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
                EXPECT_EQ(CurrentPage(d), QStringLiteral("Main"));
            }
        });
        if (c.message)
            EXPECT_EQ(legend->GetContainerRect(), before);
        else
            EXPECT_NEAR(legend->location().bottom, 0.5, 1.0 / 96);
    }
}

// ---------------------------------------------------------------- notes

TEST_F(SetupGroupDialogs, StaticNoteHasNoNameAndEditNoteNeedsOne)
{
    TldStaticNote sn(dsHeader1);
    sn.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    auto sdlg = CreateEntitySetupDialog(sn);
    EXPECT_EQ(sdlg->windowTitle(), QStringLiteral("Header/Footer Note Setup"));
    EXPECT_EQ(sdlg->property("helpContext").toInt(), 31);
    EXPECT_FALSE(Must<QLineEdit>(*sdlg, "NameEd")->isEnabled());
    EXPECT_TRUE(Must<QLineEdit>(*sdlg, "NameEd")->text().isEmpty());
    EXPECT_TRUE(sdlg->Apply()) << LastMessage().toStdString();

    TldEditNote en(dsFooter1);
    en.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    auto edlg = CreateEntitySetupDialog(en);
    EXPECT_EQ(edlg->property("helpContext").toInt(), 26);
    auto* name = Must<QLineEdit>(*edlg, "NameEd");
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Edit-Text"));
    EXPECT_EQ(setuptest::TypedLength(name, 70), 60);
    name->setText(QStringLiteral("   "));
    Must<QLineEdit>(*edlg, "TextEd")->setText(QStringLiteral("changed"));
    EXPECT_FALSE(edlg->Apply());
    EXPECT_EQ(LastMessage(), QStringLiteral("Enter a name."));
    EXPECT_EQ(en.text, QStringLiteral("<add your text here>"));
    EXPECT_EQ(en.entityName(), QStringLiteral("Edit-Text"));
}

TEST_F(SetupGroupDialogs, NoteEdgesMayMeetButNotCross)
{
    struct Case {
        double left, top, right, bottom;
        const char* message; // nullptr: accepted
        const char* control; // that takes the focus
    } cases[] = {
        {1, 1, 1, 1, nullptr, nullptr}, // equal edges pass
        {1, 2, 3, 1.5, "The Bottom must be lower than the Top.", "BottomIe"},
        {3, 1, 2, 2, "The Left edge must be less than the Right.", "LeftIe"},
        // The top is checked first.
        {3, 2, 2, 1, "The Bottom must be lower than the Top.", "BottomIe"},
        // No upper bounds.
        {20, 30, 25, 40, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        TldStaticNote n(dsHeader1);
        n.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
        auto dlg = CreateEntitySetupDialog(n);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        Edit(*dlg, "LeftIe")->SetValue(c.left);
        Edit(*dlg, "TopIe")->SetValue(c.top);
        Edit(*dlg, "RightIe")->SetValue(c.right);
        Edit(*dlg, "BottomIe")->SetValue(c.bottom);
        responder.messages.clear();
        EXPECT_EQ(dlg->Apply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
            EXPECT_EQ(QApplication::focusWidget(), dlg->Control(QString::fromLatin1(c.control)));
            EXPECT_TRUE(static_cast<QLineEdit*>(dlg->Control(QString::fromLatin1(c.control)))->hasSelectedText());
            EXPECT_EQ(n.GetContainerRect(), plat::Rect(96, 96, 288, 192));
        } else {
            EXPECT_TRUE(responder.messages.empty());
            EXPECT_NEAR(n.location().right, c.right, 1.0 / 96);
            EXPECT_NEAR(n.location().bottom, c.bottom, 1.0 / 96);
        }
    }
}

TEST_F(SetupGroupDialogs, EditNoteStoresEveryFieldAndOnlyTheBorderBits)
{
    TldEditNote n(dsHeader1);
    n.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    ASSERT_EQ(n.options, 14);
    auto dlg = CreateEntitySetupDialog(n);
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "OutlineCb")->isChecked());
    EXPECT_FALSE(Must<QCheckBox>(*dlg, "FillCb")->isChecked());
    EXPECT_TRUE(Must<TColorBtn>(*dlg, "OutlineColorBtn")->isEnabled());
    EXPECT_FALSE(Must<TColorBtn>(*dlg, "FillColorBtn")->isEnabled());
    Must<QCheckBox>(*dlg, "FillCb")->setChecked(true);
    EXPECT_TRUE(Must<TColorBtn>(*dlg, "FillColorBtn")->isEnabled());
    Must<TColorBtn>(*dlg, "FillColorBtn")->setColor(0x00FFFF);
    Must<TColorBtn>(*dlg, "OutlineColorBtn")->setColor(0x800000);
    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("REMARKS"));
    Edit(*dlg, "LeftMrgnEd")->SetValue(0.1);
    Edit(*dlg, "BottomMrgnEd")->SetValue(0.25);
    Must<QLineEdit>(*dlg, "TextEd")->setText(QStringLiteral("Drilled by #t"));
    Must<QRadioButton>(*dlg, "RightAlignRb")->setChecked(true);
    TItemFont f = Must<TFontPicker>(*dlg, "FontBtn")->font();
    f.name = QStringLiteral("Times New Roman");
    f.size = 12;
    f.style = fsItalic;
    Must<TFontPicker>(*dlg, "FontBtn")->setFont(f);
    Must<TColorBtn>(*dlg, "FontColorBtn")->setColor(0x000080);
    Edit(*dlg, "BottomIe")->SetValue(2.5);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();

    auto* back = ReadBack<TldStaticNote>(n);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), etHeaderNote);
    EXPECT_EQ(back->entityName(), QStringLiteral("REMARKS"));
    EXPECT_EQ(back->options, 8 | 16);
    EXPECT_EQ(back->background(), 0x00FFFFu);
    EXPECT_EQ(back->foreground(), 0x800000u);
    EXPECT_NEAR(back->margins.left, 0.1, 1e-9);
    EXPECT_NEAR(back->margins.bottom, 0.25, 1e-9);
    EXPECT_EQ(back->text, QStringLiteral("Drilled by #t"));
    EXPECT_EQ(back->textAlign, 2);
    EXPECT_EQ(back->font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(back->font.style, unsigned(fsItalic));
    EXPECT_EQ(back->font.color, 0x000080u);
    EXPECT_NEAR(back->location().bottom, 2.5, 1.0 / 96);
    EXPECT_EQ(gItemFont.name, QStringLiteral("Times New Roman"));

    // A new note applied with the outline only keeps just that bit.
    TldStaticNote fresh(dsHeader1);
    fresh.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    auto fdlg = CreateEntitySetupDialog(fresh);
    ASSERT_TRUE(fdlg->Apply());
    EXPECT_EQ(fresh.options, 8);
}

TEST_F(SetupGroupDialogs, NoteMarginsAndEdgesFollowTheDisplayUnits)
{
    StoredDesignSettings().pageUnitsInchs = false;
    TldStaticNote n(dsHeader1);
    n.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    n.margins = TInchRect{1, 0, 0, 0};
    auto dlg = CreateEntitySetupDialog(n);
    EXPECT_NEAR(Edit(*dlg, "LeftIe")->Value(), 2.54, 1e-4);
    EXPECT_NEAR(Edit(*dlg, "LeftMrgnEd")->Value(), 2.54, 1e-4);
    Edit(*dlg, "LeftMrgnEd")->SetValue(1.27);
    Edit(*dlg, "RightIe")->SetValue(7.62);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_NEAR(n.margins.left, 0.5, 1e-9);
    EXPECT_NEAR(n.location().right, 3.0, 1.0 / 96);
}

TEST_F(SetupGroupDialogs, NoteEditorIsAsLargeAsTheNoteAndOffersMacrosToStaticNotes)
{
    ASSERT_EQ(plat::Screen::pixelsPerInch(), 96);
    for (int type : {int(etHeaderStaticNote), int(etHeaderNote)}) {
        SCOPED_TRACE(type);
        std::unique_ptr<TldStaticNote> n;
        if (type == etHeaderNote)
            n = std::make_unique<TldEditNote>(dsHeader1);
        else
            n = std::make_unique<TldStaticNote>(dsHeader1);
        n->SetBoundsFromRect(plat::Rect(96, 96, 288, 192)); // 2 by 1 inches
        n->text = QStringLiteral("one\r\ntwo");
        auto dlg = CreateEntitySetupDialog(*n);
        bool ran = false;
        gNoteEditRunner = [&](TNoteEditFrm& f) {
            ran = true;
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Note Edit"));
            EXPECT_EQ(f.width(), 192);
            EXPECT_EQ(f.height(), 120 + f.MacroPnl->height() + f.ButtonPnl->height());
            EXPECT_EQ(f.MacroPnl->isVisibleTo(&f), type == etHeaderStaticNote);
            EXPECT_EQ(f.NoteMem->toPlainText(), QStringLiteral("one\ntwo"));
            // The box and margins are greyed while the editor is open.
            EXPECT_FALSE(Must<QWidget>(*dlg, "LeftIe")->isEnabled());
            EXPECT_FALSE(Must<QWidget>(*dlg, "TopMrgnEd")->isEnabled());
            f.NoteMem->setPlainText(QStringLiteral("one\ntwo\nthree"));
            return true;
        };
        Must<QPushButton>(*dlg, "EDbtn")->click();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(Must<QWidget>(*dlg, "LeftIe")->isEnabled());
        EXPECT_EQ(Must<QLineEdit>(*dlg, "TextEd")->text(), QStringLiteral("one\r\ntwo\r\nthree"));
        // Cancel leaves the text edit as it was.
        gNoteEditRunner = [](TNoteEditFrm& f) {
            f.NoteMem->setPlainText(QStringLiteral("dropped"));
            return false;
        };
        Must<QPushButton>(*dlg, "EDbtn")->click();
        ASSERT_TRUE(dlg->Apply());
        EXPECT_EQ(n->text, QStringLiteral("one\r\ntwo\r\nthree"));
    }
}

TEST_F(SetupGroupDialogs, NoteEditorSizeDoesNotDependOnTheDisplayUnits)
{
    // The box shown in centimetres still opens an editor as large as the
    // note: 2 by 1 inches are 192 by 96 pixels.
    StoredDesignSettings().pageUnitsInchs = false;
    TldStaticNote n(dsHeader1);
    n.SetBoundsFromRect(plat::Rect(96, 96, 288, 192));
    auto dlg = CreateEntitySetupDialog(n);
    QSize size;
    int panels = 0;
    gNoteEditRunner = [&](TNoteEditFrm& f) {
        size = f.size();
        panels = f.MacroPnl->height() + f.ButtonPnl->height();
        return false;
    };
    Must<QPushButton>(*dlg, "EDbtn")->click();
    EXPECT_EQ(size, QSize(192, 120 + panels));
}

TEST_F(SetupGroupDialogs, MacroGoesInAtTheCaretAndTheCaretToTheEnd)
{
    TNoteEditFrm f;
    EXPECT_EQ(f.MacroCmb->count(), 6);
    EXPECT_EQ(f.MacroCmb->currentText(), QStringLiteral("#t = Total number of pages."));
    f.NoteMem->setPlainText(QStringLiteral("0123456789"));
    QTextCursor c = f.NoteMem->textCursor();
    c.setPosition(5);
    f.NoteMem->setTextCursor(c);
    f.MacroCmb->setCurrentIndex(0); // "#p = Current page number."
    f.MacroBtnClick();
    EXPECT_EQ(f.NoteMem->toPlainText(), QStringLiteral("01234#p56789"));
    EXPECT_EQ(f.NoteMem->textCursor().position(), 12);
    // A selection is kept, the code goes in at its caret end.
    c = f.NoteMem->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    f.NoteMem->setTextCursor(c);
    f.MacroCmb->setCurrentIndex(5);
    f.MacroBtnClick();
    EXPECT_EQ(f.NoteMem->toPlainText(), QStringLiteral("01#d234#p56789"));
    // Nothing selected in the list: a warning, the text unchanged.
    f.MacroCmb->setCurrentIndex(-1);
    f.MacroBtnClick();
    EXPECT_EQ(LastMessage(), QStringLiteral("You must first select a macro item."));
    EXPECT_EQ(f.NoteMem->toPlainText(), QStringLiteral("01#d234#p56789"));
}

} // namespace

namespace {

// Every page of these dialogs draws; with CORVANE_SHOT_DIR set the pages
// are saved there as pictures to look at.
TEST_F(SetupGroupDialogs, DialogsDrawEveryPage)
{
    const QString dir = qEnvironmentVariable("CORVANE_SHOT_DIR");
    DesignerModel m;
    m.add<TldCurve>(dsBody, plat::Rect(0, 0, 96, 400))->setEntityName(QStringLiteral("GR"));
    m.add<TldHistogram>(dsBody, plat::Rect(96, 0, 192, 400))->setEntityName(QStringLiteral("POROSITY"));
    auto* x = m.add<TldCrossFill>(dsBody, plat::Rect(192, 0, 288, 400));
    x->curve1.name = QStringLiteral("NPHI");
    x->curve2.name = QStringLiteral("RHOB");
    auto* value = m.add<TldHistText>(dsBody, plat::Rect(288, 0, 384, 400));
    value->setEntityName(QStringLiteral("POROSITY"));
    auto* legend = m.add<TldLegend>(dsHeader1, plat::Rect(96, 48, 288, 144));
    legend->setEntityName(QStringLiteral("GR"));
    legend->text1 = QStringLiteral("Gamma Ray");
    legend->text2 = QStringLiteral("API");
    auto* note = m.add<TldEditNote>(dsHeader1, plat::Rect(96, 160, 384, 260));
    for (TldBase* e : std::initializer_list<TldBase*>{x, value, legend, note}) {
        InDesigner(m, *e, [&](TEntitySetupDlg& d) {
            d.adjustSize();
            setuptest::ExpectEveryPageShown(d, d.pages(), [&](int p, const QImage& shot) {
                if (!dir.isEmpty())
                    shot.save(QStringLiteral("%1/%2-%3.png").arg(dir, e->ElementName()).arg(p));
            });
        });
    }
    // The design itself, to open in the program and look at there.
    if (!dir.isEmpty()) {
        TXLDFHeader header;
        SaveDesignDocument(dir + QStringLiteral("/shots.ldfx"),
                           BuildDesignDocument(header, m.controller->AllEntities()));
    }
    TFillStyleFrm fill;
    fill.ColorBtn->setColor(0x0000FF);
    fill.PatternList->setCurrentRow(4);
    fill.adjustSize();
    const QImage shot = fill.grab().toImage();
    setuptest::ExpectShown(shot, fill, fill);
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/FILLSTYLE-0.png"));
}

} // namespace
