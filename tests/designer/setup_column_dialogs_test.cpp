// The setup dialogs of the tadpole, vertical text, lithology and well
// construction columns: what they load, what Apply stores and the saved
// design reads back, their checks in their order with the page of the
// refused control brought forward, the enabling of their groups and the
// vertical text preview.
#include <gtest/gtest.h>

#include "SetupDialogTestUtil.h"
#include "DesignerModel.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "design/TextColumns.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "support/RecordingResponder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using setuptest::Must;

// The radio button of a radio group by its index.
QRadioButton* Item(TEntitySetupDlg& d, const char* group, int index)
{
    // Buttons are put in index order by object name, as text, so a name ending in 10 would come
    // before one ending in 2. An index outside the group gives null, which the callers here do not
    // check.
    QList<QRadioButton*> items = Must<QGroupBox>(d, group)->findChildren<QRadioButton*>();
    std::sort(items.begin(), items.end(), [](QRadioButton* a, QRadioButton* b) { return a->objectName() < b->objectName(); });
    return items.value(index);
}

// Types text into an edit as the user does, replacing what it shows; the
// edit's limits apply only when the focus leaves it.
void Type(QLineEdit* e, const QString& text)
{
    // With everything selected the first character replaces the old text. An empty string sends no
    // key, so the old text would stay.
    e->selectAll();
    for (QChar c : text) {
        // The key code is 0 and the character travels in the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

// A wrong count is recorded as a failure but does not stop the test, and the list may be null, so
// callers assert on it before they take entity 0.
std::unique_ptr<TBaseList> SaveAndLoad(TldBase& entity)
{
    auto list = designtest::SaveAndLoad({&entity});
    EXPECT_TRUE(list && list->count() == 1);
    return list;
}

// Fixture for dialogs made straight from a column that belongs to no design. The tests set
// controls by name, call Apply and then look at the column itself or at a copy that was saved and
// loaded.
class ColumnDialogs : public setuptest::SetupDialogTest {
protected:
    // A column from 1 to 2 inches.
    template <class T>
    std::unique_ptr<T> Make(const char* name = "COL")
    {
        auto e = std::make_unique<T>(dsBody);
        // Positions are pixels at 96 to the inch, so 96..192 is 1 to 2 inches. Edges read back
        // from a saved design are therefore compared within 1/96.
        e->SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
        e->setEntityName(QString::fromLatin1(name));
        return e;
    }
};

// ---- tadpole ----

TEST_F(ColumnDialogs, TadpoleSizesAreShownInCentimetres)
{
    // The unit is chosen before the dialog is made, because the dialog converts the column's
    // inches as it loads them.
    StoredDesignSettings().pageUnitsInchs = false;
    auto t = Make<TldTadpole>();
    auto dlg = CreateEntitySetupDialog(*t);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Tadpole Options"));
    // The sizes are kept in inches: 0.2, 0.1 and 0.25 times 2.54 give 0.508, 0.254 and 0.635. The
    // left edge at 1 inch shows as 2.54.
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "FixedSizeEd")->Value(), 0.508, 1e-9);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "MinSizeEd")->Value(), 0.254, 1e-9);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "MaxSizeEd")->Value(), 0.635, 1e-9);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "LeftIe")->Value(), 2.54, 1e-4);
    // A new column has a fixed navy colour and a fixed size.
    EXPECT_TRUE(Item(*dlg, "ColorRgp", 1)->isChecked());
    // Colours hold blue in the high byte and red in the low one, so 0x800000 is navy, not maroon.
    EXPECT_EQ(Must<TColorBtn>(*dlg, "ColorBtn")->color(), 0x800000u);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "FixedSizeRb")->isChecked());
    Must<TJvValidateEdit>(*dlg, "MaxSizeEd")->SetValue(1.27);
    ASSERT_TRUE(dlg->Apply());
    // 1.27 cm is stored as 0.5 inch. The fixed size, which was not edited, must come back from its
    // centimetres as the 0.2 it had.
    EXPECT_NEAR(t->maxSize, 0.5, 1e-9);
    EXPECT_NEAR(t->size, 0.2, 1e-9);
}

TEST_F(ColumnDialogs, TadpoleAppliesItsOptionsAndGridsAndReadsBack)
{
    auto t = Make<TldTadpole>();
    // The grid starts out not linear, so the check after loading shows that Apply itself sets it.
    t->valueGrid.linear = false;
    t->depthGrid.plot = true;
    t->depthGrid.majorInterval = 10;
    t->depthGrid.minorInterval = 2;
    // Both depth pens start with style 0, so a change that reached the wrong pen would show.
    t->depthGrid.majorPen = MakePen(0, 0x000000, 1);
    t->depthGrid.minorPen = MakePen(0, 0x000000, 1);
    auto dlg = CreateEntitySetupDialog(*t);
    Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(3);
    Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(2);
    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("DIPS"));
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Item(*dlg, "TadStyleRgb", 2)->setChecked(true);
    // Item 0 takes the colour from the data, item 1 uses the fixed one. The fixed colour set next
    // is stored even though item 0 is chosen.
    Item(*dlg, "ColorRgp", 0)->setChecked(true);
    Must<TColorBtn>(*dlg, "ColorBtn")->setColor(0x00FF00);
    Must<QRadioButton>(*dlg, "ValueBasedRb")->setChecked(true);
    // Value Based enables its own group and disables the fixed size...
    EXPECT_FALSE(Must<QGroupBox>(*dlg, "FixedGp")->isEnabled());
    EXPECT_TRUE(Must<QGroupBox>(*dlg, "ValueGp")->isEnabled());
    // ...whose value is stored all the same.
    Must<TJvValidateEdit>(*dlg, "FixedSizeEd")->SetValue(0.3);
    Must<TJvValidateEdit>(*dlg, "MinSizeEd")->SetValue(0.05);
    Must<TJvValidateEdit>(*dlg, "MaxSizeEd")->SetValue(0.4);
    // Only the minor depth line changes its style.
    TPenPicker* minor = Must<TPenPicker>(*dlg, "MinDepthImg");
    minor->setPen(MakePen(2, 0x0000FF, 1));
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list = SaveAndLoad(*t);
    ASSERT_TRUE(list);
    auto* back = dynamic_cast<TldTadpole*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entityName(), QStringLiteral("DIPS"));
    // 2 inches is pixel 192; the tolerance of one pixel allows for an edge kept as a whole pixel.
    EXPECT_NEAR(back->location().left, 2.0, 1.0 / 96);
    EXPECT_NEAR(back->location().right, 3.0, 1.0 / 96);
    EXPECT_FALSE(back->border);
    EXPECT_EQ(back->style, 2);
    EXPECT_TRUE(back->dataColor);
    EXPECT_EQ(back->color, 0x00FF00u);
    EXPECT_TRUE(back->valueSize);
    EXPECT_NEAR(back->size, 0.3, 1e-9);
    EXPECT_NEAR(back->minSize, 0.05, 1e-9);
    EXPECT_NEAR(back->maxSize, 0.4, 1e-9);
    EXPECT_TRUE(back->valueGrid.linear); // always stored linear
    EXPECT_EQ(back->depthGrid.minorPen.style, 2);
    EXPECT_EQ(back->depthGrid.majorPen.style, 0);
    EXPECT_DOUBLE_EQ(back->depthGrid.majorInterval, 10);
}

// The checks of the tadpole, vertical text and well dialogs: the first
// failure in order is reported, the page of its control comes forward and
// nothing is stored.
struct TCheckCase {
    int type;
    const char* name;
    double left, right;
    // Typed into WidthEd for well rows; the other rows carry 0 and it is not read.
    double diameter; // well only
    // Null means that Apply must succeed, and the control is then null too.
    const char* message;
    const char* control; // that takes the focus
};

// Any type other than the two tested here gives a well column, so a new type in the table needs
// its own branch. The left edge of 96 is what a refused Apply must leave in place.
std::unique_ptr<TldBase> MakeColumn(int type)
{
    std::unique_ptr<TldBase> e;
    if (type == etTadpole)
        e = std::make_unique<TldTadpole>(dsBody);
    else if (type == etVerticalText)
        e = std::make_unique<TldVerticalText>(dsBody);
    else
        e = std::make_unique<TldWellColumn>(dsBody);
    e->SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    e->setEntityName(QStringLiteral("COL"));
    return e;
}

TEST_F(ColumnDialogs, ChecksRunInTheirOrderAndStoreNothingOnFailure)
{
    const char* blank = "The Entity Name can't be blank.";
    const char* order = "The left edge value cannot be greater than the right edge value.";
    const char* negative = "The left edge must be greater than 0.";
    // Rows that break two rules at once fix the order: an empty name with edges 2 and 2 reports
    // the name, and a well from -1 to -2 reports the edge order before the negative edge. Equal
    // edges are refused like crossed ones, a left edge of 0 is accepted, and a width of 0.01 is
    // enough.
    const TCheckCase cases[] = {
        {etTadpole, "", 1, 2, 0, blank, "ENTNAME"},
        {etTadpole, "", 2, 2, 0, blank, "ENTNAME"}, // the name comes first
        {etTadpole, "T", 2, 2, 0, order, "LEFT"},
        {etTadpole, "T", 0, 2, 0, nullptr, nullptr},
        {etVerticalText, "T", 3, 2, 0, order, "LEFT"},
        {etVerticalText, "T", 0, 0.5, 0, nullptr, nullptr},
        {etWellColumn, "  ", 1, 2, 12, blank, "ENTNAME"},
        {etWellColumn, "W", 2, 2, 12, order, "LEFT"},
        {etWellColumn, "W", -1, -2, 12, order, "LEFT"}, // before the negative edge
        {etWellColumn, "W", -1, 2, 12, negative, "LEFT"},
        {etWellColumn, "W", 0, 2, 0, "The diagram width must be greater than 0.", "WidthEd"},
        {etWellColumn, "W", 0, 2, 0.01, nullptr, nullptr},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " '" << c.name << "' " << c.left << ".." << c.right);
        std::unique_ptr<TldBase> e = MakeColumn(c.type);
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        const QString before = e->entityName();
        dlg->show();
        // Qt gives a focus widget for the active window alone, so without this the focus checks
        // below would find none.
        QApplication::setActiveWindow(dlg.get());
        // The last page is in front at the start, so finding page 0 afterwards proves that the
        // refusal brought it forward.
        dlg->pages()->setCurrentIndex(dlg->pages()->count() - 1);
        // The three dialogs answer to the common names ENTNAME, LEFT and RIGHT, which lets one
        // loop drive them all.
        static_cast<QLineEdit*>(dlg->Control(QStringLiteral("ENTNAME")))->setText(QString::fromLatin1(c.name));
        // The edges are typed so that the focus stays out of the edits and a bad value reaches
        // Apply as it was entered.
        Type(Must<QLineEdit>(*dlg, "RIGHT"), QString::number(c.right));
        Type(Must<QLineEdit>(*dlg, "LEFT"), QString::number(c.left));
        if (c.type == etWellColumn)
            Type(Must<QLineEdit>(*dlg, "WidthEd"), QString::number(c.diameter));
        // Whatever was reported while the fields were filled is dropped, so the count below covers
        // Apply alone.
        responder.messages.clear();
        const bool applied = dlg->Apply();
        EXPECT_EQ(applied, c.message == nullptr);
        if (c.message) {
            // One message even where two rules are broken: the checks stop at the first failure.
            ASSERT_EQ(responder.messages.size(), 1u);
            EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
            EXPECT_EQ(responder.messages.back().kind, plat::MessageKind::Warning);
            EXPECT_EQ(dlg->pages()->currentIndex(), 0);
            auto* focused = qobject_cast<QLineEdit*>(dlg->Control(QString::fromLatin1(c.control)));
            ASSERT_TRUE(focused);
            EXPECT_EQ(QApplication::focusWidget(), focused);
            // The text of a refused edge or width is selected; the well's
            // name edit only takes the focus.
            const bool wellName = c.type == etWellColumn && c.message == blank;
            // The test for the blank message compares pointers, which works because the rows hold
            // the same variable. An emptied tadpole name has no text to select, while the well's
            // two blanks could be selected but are not.
            EXPECT_EQ(focused->hasSelectedText(), !wellName && !focused->text().isEmpty());
            // The old name and left edge show that no part was stored before the check failed.
            EXPECT_EQ(e->entityName(), before);
            EXPECT_EQ(e->GetContainerRect().left, 96);
            EXPECT_FALSE(dlg->result());
        } else {
            EXPECT_TRUE(responder.messages.empty()) << LastMessage().toStdString();
            EXPECT_NEAR(e->location().left, c.left, 1e-9);
        }
    }
}

// ---- vertical text ----

TEST_F(ColumnDialogs, VerticalTextAppliesItsOptionsAndFontAndReadsBack)
{
    auto v = Make<TldVerticalText>();
    // The controls checked next show a new column's defaults: framed, text down, arrows on in the
    // Arrow style.
    auto dlg = CreateEntitySetupDialog(*v);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Vertical Text Column Setup"));
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "FrameCb")->isChecked());
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "TextDownRb")->isChecked());
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "PlotArrowsCb")->isChecked());
    EXPECT_EQ(Must<QComboBox>(*dlg, "ArrowStyleCmb")->currentText(), QStringLiteral("Arrow"));

    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("ZONES"));
    Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(2.5);
    Must<QRadioButton>(*dlg, "TextUpRb")->setChecked(true);
    Must<QComboBox>(*dlg, "ArrowStyleCmb")->setCurrentIndex(1);
    Must<QCheckBox>(*dlg, "PlotArrowsCb")->setChecked(false);
    Must<QCheckBox>(*dlg, "FillBGCb")->setChecked(true);
    // The three bytes differ, so a colour saved with red and blue swapped would not read back
    // equal.
    Must<TColorBtn>(*dlg, "BGColorBtn")->setColor(0x123456);
    TFontPicker* font = Must<TFontPicker>(*dlg, "Button1");
    // A copy of the font is changed and handed back, so the fields not set here keep their values.
    TItemFont f = font->font();
    f.name = QStringLiteral("Courier New");
    f.size = 15;
    f.color = 0x0000FF;
    font->setFont(f);
    ASSERT_TRUE(dlg->Apply());
    // The font is the font of the next new item.
    EXPECT_EQ(gItemFont.name, QStringLiteral("Courier New"));
    EXPECT_EQ(gItemFont.size, 15);

    std::unique_ptr<TBaseList> list = SaveAndLoad(*v);
    ASSERT_TRUE(list);
    auto* back = dynamic_cast<TldVerticalText*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entityName(), QStringLiteral("ZONES"));
    EXPECT_NEAR(back->location().right, 2.5, 1.0 / 96);
    EXPECT_FALSE(back->down);
    EXPECT_FALSE(back->arrows);
    EXPECT_EQ(back->arrowStyle, 1);
    EXPECT_TRUE(back->fillBackground());
    EXPECT_EQ(back->background(), 0x123456u);
    EXPECT_EQ(back->font.name, QStringLiteral("Courier New"));
    EXPECT_EQ(back->font.size, 15);
    EXPECT_EQ(back->font.color, 0x0000FFu);
}

// This dialog words its refusal differently from the tadpole and well ones, so the blank name is
// tested here and not in the table of checks.
TEST_F(ColumnDialogs, VerticalTextBlankNameAsksWithASingleYesButton)
{
    auto v = Make<TldVerticalText>();
    auto dlg = CreateEntitySetupDialog(*v);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    // The focus is put on another control first, so finding it in the name edit later proves that
    // the refusal moved it.
    Must<QCheckBox>(*dlg, "FillBGCb")->setFocus();
    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral(" "));
    // A left edge of 5 against a right edge of 2 would be refused too, yet one message is
    // expected, the one about the name.
    Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(5); // also wrong, but checked later
    EXPECT_FALSE(dlg->Apply());
    ASSERT_EQ(responder.messages.size(), 1u);
    const plat::Message& m = responder.messages.back();
    EXPECT_EQ(m.text, QStringLiteral("The entity name cannot be blank."));
    EXPECT_EQ(m.kind, plat::MessageKind::Warning);
    EXPECT_EQ(m.buttons, unsigned(plat::ansYes));
    EXPECT_EQ(QApplication::focusWidget(), dlg->Control(QStringLiteral("NameEd")));
    EXPECT_EQ(v->entityName(), QStringLiteral("COL"));
}

// The preview: a picture of the column's options.
class VerticalTextPreview : public ColumnDialogs {
protected:
    void SetUp() override
    {
        ColumnDialogs::SetUp();
        v = Make<TldVerticalText>();
        // The colour is set before the dialog is made, since the dialog takes the column's options
        // when it is created. Black text is what Ink looks for.
        v->font.color = 0x000000;
        dlg = CreateEntitySetupDialog(*v);
        pb = dlg->Control(QStringLiteral("PB"));
        // A failed assertion here keeps the test body from running, so the tests can use the
        // picture widget without checking it.
        ASSERT_TRUE(pb);
    }
    // Grabbing paints the widget into a picture even though the dialog is not shown, with the
    // options the controls hold at that moment and no Apply in between.
    QImage Shot() const { return pb->grab().toImage(); }
    // The match is exact: the grey pixels of a smoothed edge do not count as ink.
    bool Ink(const QImage& img, int x, int y) const { return img.pixelColor(x, y) == QColor(Qt::black); }
    // Declared before the dialog so that it is destroyed after it; Apply writes to this column.
    std::unique_ptr<TldVerticalText> v;
    std::unique_ptr<TEntitySetupDlg> dlg;
    // Belongs to the dialog and goes with it.
    QWidget* pb = nullptr;
};

TEST_F(VerticalTextPreview, ArrowsFollowTheirSwitchAndEndStyle)
{
    // The upper tip lies on the middle column, a twentieth of the height down; a picture 200 high
    // would have it at row 10.
    const int xc = pb->width() / 2;
    const int e = pb->height() / 20;
    // Arrow heads slant down from the tip; bars run flat through it.
    QImage img = Shot();
    EXPECT_TRUE(Ink(img, xc, e + 3)) << "shaft";
    // Two pixels left of the shaft, an arrow head has ink two rows below the tip and none level
    // with it. A bar is the other way round, so these two points tell the styles apart.
    EXPECT_TRUE(Ink(img, xc - 2, e + 2)) << "head";
    EXPECT_FALSE(Ink(img, xc - 2, e));

    // Changing the control is enough to change the next picture.
    Must<QComboBox>(*dlg, "ArrowStyleCmb")->setCurrentIndex(1);
    img = Shot();
    EXPECT_TRUE(Ink(img, xc - 2, e)) << "bar";
    EXPECT_FALSE(Ink(img, xc - 2, e + 2));

    Must<QCheckBox>(*dlg, "PlotArrowsCb")->setChecked(false);
    EXPECT_FALSE(Must<QComboBox>(*dlg, "ArrowStyleCmb")->isEnabled());
    img = Shot();
    // With the arrows off both the shaft and the end mark must be gone, so a point of each is
    // looked at.
    EXPECT_FALSE(Ink(img, xc, e + 3));
    EXPECT_FALSE(Ink(img, xc - 2, e));
    Must<QCheckBox>(*dlg, "PlotArrowsCb")->setChecked(true);
    EXPECT_TRUE(Must<QComboBox>(*dlg, "ArrowStyleCmb")->isEnabled());
}

TEST_F(VerticalTextPreview, BackgroundIsWhiteUnlessFilled)
{
    Must<TColorBtn>(*dlg, "BGColorBtn")->setColor(0x00FF00); // green
    // The pixel lies near the corner, away from the centred text. The green is already chosen but
    // must not show until filling is switched on.
    EXPECT_EQ(Shot().pixelColor(2, 2), QColor(Qt::white));
    Must<QCheckBox>(*dlg, "FillBGCb")->setChecked(true);
    EXPECT_EQ(Shot().pixelColor(2, 2), QColor(0, 255, 0));
}

TEST_F(VerticalTextPreview, TextUpTurnsTheText)
{
    // The text reads the other way: the picture is another one, and turned
    // half round it is close to the first (the text is centred both ways).
    Must<QCheckBox>(*dlg, "PlotArrowsCb")->setChecked(false);
    const QImage down = Shot();
    Must<QRadioButton>(*dlg, "TextUpRb")->setChecked(true);
    const QImage up = Shot();
    EXPECT_NE(down, up);
    // Gives the first and last rows that hold black ink, or -1 for both if there is none, which is
    // why the first rows are checked before they are compared.
    auto inkRows = [this](const QImage& img) {
        int first = -1, last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Ink(img, x, y)) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
        return std::pair{first, last};
    };
    const auto [d0, d1] = inkRows(down);
    const auto [u0, u1] = inkRows(up);
    ASSERT_GE(d0, 0);
    ASSERT_GE(u0, 0);
    // Half a turn takes row y to height - 1 - y, so the top of one text answers to the bottom of
    // the other. In a picture 200 high, ink at rows 60 to 150 one way would be at 49 to 139 the
    // other way. Four rows are allowed for centring.
    EXPECT_NEAR(d0, pb->height() - 1 - u1, 4);
    EXPECT_NEAR(d1, pb->height() - 1 - u0, 4);
}

// ---- lithology ----

TEST_F(ColumnDialogs, LithologyProfileDefaultsOpenHighToLowAndStoreCrosswise)
{
    auto l = Make<TldLithology>("LITH");
    auto dlg = CreateEntitySetupDialog(*l);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Lith Column Setup"));
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "Hi2LoBtn")->isChecked());
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "MinValueRE")->Value(), 0);
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "MaxValueRe")->Value(), 100);
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "L2RBtn")->isChecked());
    // The profile is off in a new column and its group is disabled with it, so the box is checked
    // before the profile's options are set.
    EXPECT_FALSE(Must<QGroupBox>(*dlg, "ProfileGB")->isEnabled());
    Must<QCheckBox>(*dlg, "ProfileCb")->setChecked(true);
    EXPECT_TRUE(Must<QGroupBox>(*dlg, "ProfileGB")->isEnabled());
    Must<QLineEdit>(*dlg, "CurveNameEd")->setText(QStringLiteral("GR"));
    Must<QRadioButton>(*dlg, "Lo2HiBtn")->setChecked(true);
    Must<QRadioButton>(*dlg, "R2LBtn")->setChecked(true);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list = SaveAndLoad(*l);
    ASSERT_TRUE(list);
    auto* back = dynamic_cast<TldLithology*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->profile);
    EXPECT_EQ(back->profileName, QStringLiteral("GR"));
    // With Lo2HiBtn chosen the maximum of 100 is stored as the left value and the minimum of 0 as
    // the right one. Swapping the two would turn the profile round in designs already saved.
    EXPECT_DOUBLE_EQ(back->profileLeftValue, 100);
    EXPECT_DOUBLE_EQ(back->profileRightValue, 0);
    EXPECT_FALSE(back->profileLeftToRight);
}

TEST_F(ColumnDialogs, LithologyChecksRunInTheirOrder)
{
    const char* blank = "The Entity Name can't be blank.";
    const char* negative = "The left edge must be greater than 0.";
    const char* order = "The left edge value cannot be greater than the right edge value.";
    const char* curve = "The Curve Entity Name can't be blank.";
    const char* range = "The maximum value be greater then the minimum value.";
    // The rows go through the checks in turn: name, negative edge, edge order, and then curve name
    // and value range if the profile is on. The negative edge comes before the order here, the
    // reverse of the well's dialog, so -1 to -2 gives the negative message. Equal limits such as
    // 10 and 10 are refused.
    const struct {
        const char* name;
        double left, right;
        bool profile;
        const char* curve;
        double min, max;
        const char* message;
        int page; // of the refused control
        const char* control;
    } cases[] = {
        {"", -1, 2, false, "", 0, 0, blank, 0, "EntNamesCmb"},
        {"L", -1, -2, false, "", 0, 0, negative, 0, "LeftEd"}, // before the edge order
        {"L", -1, 2, false, "", 0, 0, negative, 0, "LeftEd"},
        {"L", 2, 2, false, "", 0, 0, order, 0, "LeftEd"},
        {"L", 0, 2, false, "", 5, 5, nullptr, 0, nullptr}, // an unused profile is not checked
        {"L", 0, 2, true, "", 0, 10, curve, 1, "CurveNameEd"},
        {"L", 0, 2, true, "GR", 10, 10, range, 1, "MinValueRE"},
        {"L", 0, 2, true, "GR", 0, 10, nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' " << c.left << ".." << c.right << " " << c.profile);
        auto l = Make<TldLithology>("LITH");
        auto dlg = CreateEntitySetupDialog(*l);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        // The dialog starts on the page that does not hold the refused control, so that the page
        // change can be seen.
        dlg->pages()->setCurrentIndex(c.page == 0 ? 1 : 0);
        // The box can be edited, and its text is set without picking an entry from the list.
        Must<QComboBox>(*dlg, "EntNamesCmb")->setEditText(QString::fromLatin1(c.name));
        Type(Must<QLineEdit>(*dlg, "RightEd"), QString::number(c.right));
        Type(Must<QLineEdit>(*dlg, "LeftEd"), QString::number(c.left));
        Must<QCheckBox>(*dlg, "ProfileCb")->setChecked(c.profile);
        Must<QLineEdit>(*dlg, "CurveNameEd")->setText(QString::fromLatin1(c.curve));
        Must<TJvValidateEdit>(*dlg, "MinValueRE")->SetValue(c.min);
        Must<TJvValidateEdit>(*dlg, "MaxValueRe")->SetValue(c.max);
        responder.messages.clear();
        EXPECT_EQ(dlg->Apply(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(responder.messages.size(), 1u);
            EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
            EXPECT_EQ(dlg->pages()->currentIndex(), c.page);
            QWidget* control = dlg->Control(QString::fromLatin1(c.control));
            QWidget* focused = QApplication::focusWidget();
            // An editable combo box may leave the focus to the line edit inside it, so a child of
            // the control counts as well.
            EXPECT_TRUE(focused && (focused == control || control->isAncestorOf(focused)))
                << (focused ? focused->objectName().toStdString() : "none");
            EXPECT_EQ(l->entityName(), QStringLiteral("LITH"));
            // The profile rows had the box checked, so a column still without a profile shows that
            // the refusal came before anything was stored.
            EXPECT_FALSE(l->profile);
        } else {
            EXPECT_TRUE(responder.messages.empty()) << LastMessage().toStdString();
            EXPECT_EQ(l->entityName(), QStringLiteral("L"));
            EXPECT_NEAR(l->location().left, c.left, 1e-9);
        }
    }
}

TEST_F(ColumnDialogs, LithologyNameBoxListsTheSectionsLithologyAndDescriptionColumns)
{
    designtest::DesignerModel m;
    m.add<TldLithology>(dsBody, plat::Rect(10, 10, 100, 400))->setEntityName(QStringLiteral("SAND"));
    m.add<TldDescription>(dsBody, plat::Rect(110, 10, 200, 400))->setEntityName(QStringLiteral("NOTES"));
    // A curve in the same section, whose name must stay out of the list.
    m.add<TldCurve>(dsBody, plat::Rect(210, 10, 300, 400))->setEntityName(QStringLiteral("GR"));
    auto* edited = m.add<TldLithology>(dsBody, plat::Rect(310, 10, 400, 400));
    edited->setEntityName(QStringLiteral("LITH2"));
    // A column outside the design whose name differs from a listed one only
    // in case.
    auto loose = Make<TldLithology>("sand");

    auto items = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    // The dialogs live no longer than the callback, so what they show is copied out here and
    // compared afterwards.
    QStringList listed, afterTyping, looseListed;
    QString shown, looseShown;
    // EditEntity calls this for the lithology column, so both dialogs are made while the design's
    // section is being edited.
    RegisterEntitySetup(etLithology, [&](TldBase& e) {
        auto dlg = CreateEntitySetupDialog(e);
        auto* names = Must<QComboBox>(*dlg, "EntNamesCmb");
        listed = items(names);
        shown = names->currentText();
        // A typed name joins the list when the user leaves the box.
        names->setEditText(QStringLiteral("SHALE"));
        // Setting the text from code does not send this signal, so the test sends it as leaving
        // the box would.
        emit names->lineEdit()->editingFinished();
        afterTyping = items(names);

        auto looseDlg = CreateEntitySetupDialog(*loose);
        auto* looseNames = Must<QComboBox>(*looseDlg, "EntNamesCmb");
        looseListed = items(looseNames);
        looseShown = looseNames->currentText();
        // The result of Apply becomes that of EditEntity, and the typed name SHALE is stored in
        // the column.
        return dlg->Apply();
    });
    EXPECT_TRUE(m.controller->EditEntity(*edited));
    // The callback refers to locals of this test and must not stay registered after them.
    RegisterEntitySetup(etLithology, nullptr);
    // The order of the names in the box is not under test.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("LITH2"), QStringLiteral("NOTES"), QStringLiteral("SAND")}));
    EXPECT_EQ(shown, QStringLiteral("LITH2"));
    EXPECT_TRUE(afterTyping.contains(QStringLiteral("SHALE")));
    EXPECT_EQ(edited->entityName(), QStringLiteral("SHALE"));
    // SAND is already listed and names that differ in case count as one, so sand is not added, but
    // the box still shows the column's own spelling. SAND is there although the loose column is in
    // no section: the list comes from the section being edited.
    EXPECT_FALSE(looseListed.contains(QStringLiteral("sand")));
    EXPECT_TRUE(looseListed.contains(QStringLiteral("SAND")));
    EXPECT_EQ(looseShown, QStringLiteral("sand"));
}

// ---- well construction ----

TEST_F(ColumnDialogs, WellAppliesItsCaptionsAndReadsBack)
{
    StoredDesignSettings().pageUnitsInchs = false;
    auto w = Make<TldWellColumn>("WELL");
    w->margin = 0.5;
    w->split = 50;
    auto dlg = CreateEntitySetupDialog(*w);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Well Construction Setup"));
    EXPECT_EQ(dlg->pages()->tabText(0), QStringLiteral("&Main"));
    EXPECT_EQ(dlg->pages()->tabText(1), QStringLiteral("&Captions"));
    // The margin is a length, the diameter is in the data's units.
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "MarginEd")->Value(), 1.27, 1e-9);
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "WidthEd")->Value(), 12);
    // A split left at 50 keeps the group's own caption.
    auto* split = Must<QSlider>(*dlg, "SplitTb");
    // The slider sits in a panel inside the group box, hence two steps up. Another layer between
    // them would make the cast give null.
    auto* splitBox = qobject_cast<QGroupBox*>(split->parentWidget()->parentWidget());
    ASSERT_TRUE(splitBox);
    EXPECT_EQ(splitBox->title(), QStringLiteral("Diagram/Caption Split"));
    split->setValue(60);
    // The caption's share is what the diagram leaves of 100, so 60 gives 40.
    EXPECT_EQ(splitBox->title(), QStringLiteral(" Diagram (60)/Caption (40)"));

    Must<QLineEdit>(*dlg, "ColNameEd")->setText(QStringLiteral("CASING"));
    Must<TJvValidateEdit>(*dlg, "WidthEd")->SetValue(16.5);
    Must<TJvValidateEdit>(*dlg, "MarginEd")->SetValue(0.254);
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Must<QCheckBox>(*dlg, "LabelsCb")->setChecked(true);
    Must<QCheckBox>(*dlg, "LeaderLinesCb")->setChecked(false);
    Must<QCheckBox>(*dlg, "ArrowCb")->setChecked(false);
    Must<TPenPicker>(*dlg, "LinePnl")->setPen(MakePen(1, 0x0000FF, 2));
    TFontPicker* font = Must<TFontPicker>(*dlg, "FontBtn");
    TItemFont f = font->font();
    f.size = 13;
    f.color = 0x008000;
    font->setFont(f);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(gItemFont.size, 13);

    std::unique_ptr<TBaseList> list = SaveAndLoad(*w);
    ASSERT_TRUE(list);
    auto* back = dynamic_cast<TldWellColumn*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entityName(), QStringLiteral("CASING"));
    EXPECT_DOUBLE_EQ(back->diameter, 16.5);
    // 0.254 cm comes back as 0.1 inch, while the diameter above returns as the 16.5 that was
    // entered.
    EXPECT_NEAR(back->margin, 0.1, 1e-9);
    EXPECT_FALSE(back->border);
    EXPECT_TRUE(back->captions);
    EXPECT_EQ(back->split, 60);
    EXPECT_FALSE(back->leaders);
    EXPECT_FALSE(back->arrows);
    // Style, width and colour are compared one by one, so a part of the pen lost in saving is
    // named by its own line.
    EXPECT_EQ(back->leaderPen.style, 1);
    EXPECT_EQ(back->leaderPen.width, 2);
    EXPECT_EQ(back->leaderPen.color, 0x0000FFu);
    EXPECT_EQ(back->font.size, 13);
    EXPECT_EQ(back->font.color, 0x008000u);
}

TEST_F(ColumnDialogs, WellCaptionControlsFollowTheirSwitches)
{
    auto w = Make<TldWellColumn>("WELL");
    w->captions = true;
    w->leaders = true;
    auto dlg = CreateEntitySetupDialog(*w);
    QWidget* labels = dlg->Control(QStringLiteral("LabelsPnl"));
    QWidget* line = dlg->Control(QStringLiteral("LinePnl"));
    QWidget* font = dlg->Control(QStringLiteral("FontBtn"));
    EXPECT_TRUE(labels->isEnabled());
    EXPECT_TRUE(line->isEnabled());
    // The leader switch governs the line picker alone; the font is used by the captions and stays
    // enabled.
    Must<QCheckBox>(*dlg, "LeaderLinesCb")->setChecked(false);
    EXPECT_FALSE(line->isEnabled());
    EXPECT_TRUE(font->isEnabled());
    // The leaders are switched on again first, so the line picker found disabled below is the work
    // of the caption switch.
    Must<QCheckBox>(*dlg, "LeaderLinesCb")->setChecked(true);
    Must<QCheckBox>(*dlg, "LabelsCb")->setChecked(false);
    EXPECT_FALSE(labels->isEnabled());
    EXPECT_FALSE(font->isEnabled());
    EXPECT_FALSE(line->isEnabled());
    // The switch must stay usable or the captions could not be turned on again. Qt disables the
    // children of a disabled widget, so it cannot be moved into LabelsPnl.
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "LabelsCb")->isEnabled());
}

} // namespace
