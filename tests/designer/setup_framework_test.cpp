// What every entity setup dialog shares: Apply and Close and what the
// entry function returns, position edits in display units bounded by the
// page, name edits, the line-style picker, fonts passed on to new items,
// the help topic of each kind and the placement beside the entity.
#include <gtest/gtest.h>

#include "design/FieldValues.h"

#include "SetupDialogTestUtil.h"

#include "DesignerModel.h"
#include "design/BodyLines.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Utils.h"
#include "foundation/ui/LineTypeDialog.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

void RegisterBuiltInEntityClasses();

using setuptest::Ctl;
using setuptest::SaveAndLoad;

namespace {



void SendMouse(QWidget* w, QEvent::Type type)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class SetupFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInEntityClasses();
        StoredDesignSettings().pageUnitsInchs = true;
        m_keptFont = gItemFont;
        m_keptPage = gPageWidthPixels;
        m_keptHeader = gHeaderAreaPixels;
        m_keptFooter = gFooterAreaPixels;
        m_keptSettings = StoredDesignSettings();
    }
    void TearDown() override
    {
        StoredDesignSettings() = m_keptSettings;
        StoredDesignSettings().pageUnitsInchs = true;
        gItemFont = m_keptFont;
        gPageWidthPixels = m_keptPage;
        gHeaderAreaPixels = m_keptHeader;
        gFooterAreaPixels = m_keptFooter;
        TFontPicker::SetFontDialogRunner(nullptr);
        SetHelpOpener(nullptr);
    }
    // A page 8 inches wide; header panes 10 inches and footer panes 5 inches
    // high (the designer keeps them equal: different here so that the test
    // sees which one bounds an edit).
    static void SetPage()
    {
        const int ppi = plat::Screen::pixelsPerInch();
        gPageWidthPixels = 8 * ppi;
        gHeaderAreaPixels = 10 * ppi;
        gFooterAreaPixels = 5 * ppi;
    }

private:
    TItemFont m_keptFont;
    TDesignSettings m_keptSettings;
    int m_keptPage = 0, m_keptHeader = 0, m_keptFooter = 0;
};

} // namespace

// Apply twice, then Close: the entry function returns true and the entity
// keeps the second values; a change that was never applied is lost.
TEST_F(SetupFramework, EntryFunctionKeepsTheLastApplyAndReportsWhetherOneSucceeded)
{
    test::ScopedRecordingResponder responder;
    TldScalebar bar(dsBody);
    bar.SetRect(plat::Rect(96, 0, 96, 0));

    test::WhenModalOpens<TEntitySetupDlg>([](TEntitySetupDlg* dlg) {
        auto* decimals = Ctl<QSpinBox>(*dlg, "DecimalsEd");
        decimals->setValue(2);
        dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        decimals->setValue(3);
        Ctl<TJvValidateEdit>(*dlg, "PositionIe")->SetValue(2.0);
        dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        decimals->setValue(7); // not applied
        Ctl<TJvValidateEdit>(*dlg, "PositionIe")->SetValue(4.0);
        dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    EXPECT_TRUE(SetupEntity(bar));
    EXPECT_EQ(bar.decimals, 3);
    EXPECT_EQ(bar.barX(), 2 * plat::Screen::pixelsPerInch());

    test::WhenModalOpens<TEntitySetupDlg>([](TEntitySetupDlg* dlg) {
        Ctl<QSpinBox>(*dlg, "DecimalsEd")->setValue(5);
        Ctl<QRadioButton>(*dlg, "LblUpRb")->setChecked(true);
        dlg->reject(); // the window's close box
    });
    EXPECT_FALSE(SetupEntity(bar));
    EXPECT_EQ(bar.decimals, 3);
    EXPECT_EQ(bar.angle, 0);
}

// Horizontal edits are bounded by one and a half page widths, vertical ones
// by the area of the item's section; a legend's top and bottom, a note's
// edges and anything before a page is known are bounded only by the
// farthest location the design reader takes.
TEST_F(SetupFramework, PositionEditsAreBoundedByThePageAndTheItemsArea)
{
    SetPage();
    struct Case {
        TEntityType type;
        TDesignSection section;
        bool inches;
        double horzMax; // 0: the reader's bound (inches shown)
        double vertMax; // 0: the reader's bound
    };
    const Case cases[] = {
        {etHeaderRectangle, dsHeader1, true, 12.0, 10.0},
        {etHeaderRectangle, dsReport, true, 12.0, 10.0},
        {etHeaderRectangle, dsFooter1, true, 12.0, 5.0},
        {etHeaderSymbol, dsFooter2, true, 12.0, 5.0},
        {etHeaderRectangle, dsFooter1, false, 12.0 * 2.54, 5.0 * 2.54},
        {etHeaderLegend, dsHeader2, true, 12.0, 0},
        {etHeaderLegend, dsFooter1, true, 12.0, 0},
        {etHeaderNote, dsHeader1, true, 0, 0},
        {etHeaderStaticNote, dsFooter2, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " section " << int(c.section) << " inches "
                                        << c.inches);
        StoredDesignSettings().pageUnitsInchs = c.inches;
        std::unique_ptr<TldBase> e = FindEntityClassByType(c.type)->create(c.section);
        e->SetBoundsFromRect(plat::Rect(10, 10, 50, 50));
        TEntitySetupDlg dlg(*e, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::Optional);
        for (const char* key : {"LEFT", "RIGHT", "TOP", "BOTTOM"}) {
            SCOPED_TRACE(key);
            auto* edit = Ctl<TJvValidateEdit>(dlg, key);
            ASSERT_TRUE(edit);
            const bool horizontal = key[0] == 'L' || key[0] == 'R';
            const double max = horizontal ? c.horzMax : c.vertMax;
            edit->SetValue(1000.0);
            if (max > 0) {
                EXPECT_TRUE(edit->HasMaxValue());
                EXPECT_NEAR(edit->Value(), max, 1e-4);
            } else {
                EXPECT_TRUE(edit->HasMaxValue());
                EXPECT_DOUBLE_EQ(edit->MaxValue(), TEntitySetupDlg::ToDisplay(kMaxLocationInches));
                EXPECT_DOUBLE_EQ(edit->Value(), 1000.0);
            }
        }
    }

    // The scale bar's position is bounded as a horizontal position.
    StoredDesignSettings().pageUnitsInchs = true;
    TldScalebar bar(dsBody);
    auto dlg = CreateEntitySetupDialog(bar);
    auto* pos = Ctl<TJvValidateEdit>(*dlg, "PositionIe");
    pos->SetValue(20);
    EXPECT_NEAR(pos->Value(), 12.0, 1e-9);

    // Until the designer sets its page the settings' page bounds the edits.
    gPageWidthPixels = gHeaderAreaPixels = gFooterAreaPixels = 0;
    StoredDesignSettings().pageWidth = 6.0;
    StoredDesignSettings().pageHeight = 4.0;
    TldRectangle rect(dsFooter1);
    TEntitySetupDlg fromSettings(rect, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::None);
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(fromSettings, "LEFT")->MaxValue(), 9.0);
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(fromSettings, "BOTTOM")->MaxValue(), 4.0);
    // Without any page the maximum is the reader's.
    StoredDesignSettings().pageWidth = 0;
    StoredDesignSettings().pageHeight = 0;
    TEntitySetupDlg unbounded(rect, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::None);
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(unbounded, "LEFT")->MaxValue(), kMaxLocationInches);
    EXPECT_DOUBLE_EQ(Ctl<TJvValidateEdit>(unbounded, "BOTTOM")->MaxValue(), kMaxLocationInches);
}

// A note's Right typed as 200000 inches, farther than the design reader
// takes: Apply, clicked, is refused with a message naming the field and
// its bound, the dialog stays open with the number as typed, and the note
// keeps its place.
TEST_F(SetupFramework, ANoteEdgeBeyondTheReadersBoundIsRefusedNamingIt)
{
    test::ScopedRecordingResponder responder;
    SetPage();
    const int ppi = plat::Screen::pixelsPerInch();
    TldEditNote note(dsHeader1);
    note.SetBoundsFromRect(plat::Rect(ppi, ppi, 3 * ppi, 2 * ppi));
    note.UpdateInches();
    const double rightBefore = note.location().right;
    ASSERT_DOUBLE_EQ(rightBefore, 3.0);
    bool ran = false, stayedOpen = false;
    QString shown;
    test::WhenModalOpens<TEntitySetupDlg>([&](TEntitySetupDlg* dlg) {
        ran = true;
        dlg->activateWindow();
        test::RunUntil([dlg] { return QApplication::activeWindow() == dlg; }, 2000);
        auto* right = Ctl<TJvValidateEdit>(*dlg, "RightIe");
        right->setFocus(Qt::TabFocusReason);
        QTest::keyClick(right, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(right, QStringLiteral("200000"));
        auto* apply = dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"));
        QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
        stayedOpen = dlg->isVisible();
        shown = right->text();
        auto* close = dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    });
    EXPECT_FALSE(SetupEntity(note));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shown, QStringLiteral("200000"));
    ASSERT_EQ(responder.messages.size(), 1u);
    const QString text = responder.messages.front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Right: 200000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("to 100000"))) << text.toStdString();
    EXPECT_DOUBLE_EQ(note.location().right, rightBefore);
}

// In centimetres 2.54 is one inch, both ways.
TEST_F(SetupFramework, CentimetresAreShownAndTypedAsInchesTimesTwoPointFiveFour)
{
    test::ScopedRecordingResponder responder;
    SetPage();
    StoredDesignSettings().pageUnitsInchs = false;
    const int ppi = plat::Screen::pixelsPerInch();

    TldRectangle rect(dsHeader1);
    rect.SetBoundsFromRect(plat::Rect(ppi, ppi, 2 * ppi, 2 * ppi)); // 1 to 2 inches
    TEntitySetupDlg dlg(rect, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::None);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(dlg, "LEFT")->Value(), 2.54, 1e-4);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(dlg, "BOTTOM")->Value(), 5.08, 1e-4);
    Ctl<TJvValidateEdit>(dlg, "LEFT")->SetValue(1.27);
    ASSERT_TRUE(dlg.Apply());
    EXPECT_NEAR(rect.location().left, 0.5, 1e-9);
    EXPECT_EQ(rect.GetContainerRect().left, ppi / 2);

    // The scale bar: 2.54 cm is the pixel x of one inch.
    TldScalebar bar(dsBody);
    bar.SetRect(plat::Rect(3 * ppi, 0, 3 * ppi, 0));
    auto bd = CreateEntitySetupDialog(bar);
    EXPECT_NEAR(Ctl<TJvValidateEdit>(*bd, "PositionIe")->Value(), 3 * 2.54, 1e-4);
    Ctl<TJvValidateEdit>(*bd, "PositionIe")->SetValue(2.54);
    ASSERT_TRUE(bd->Apply());
    EXPECT_EQ(bar.barX(), ppi);
}

// Name edits take 60 typed characters (a longer stored name is kept whole)
// and lose their outer blanks when left.
TEST_F(SetupFramework, NameEditsAreTrimmedWhenLeftAndHoldSixtyCharacters)
{
    TldRectangle rect(dsHeader1);
    TEntitySetupDlg dlg(rect, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::Optional);
    QLineEdit* name = Ctl<QLineEdit>(dlg, "ENTNAME");
    ASSERT_TRUE(name);
    EXPECT_EQ(setuptest::TypedLength(name, 70), 60);
    EXPECT_EQ(name->toolTip(), QStringLiteral("ID for this entity."));
    name->setText(QString(70, QLatin1Char('x')));
    EXPECT_EQ(name->text().size(), 70);
    // Shortening a long stored name is allowed; lengthening it is not.
    name->setCursorPosition(70);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &back);
    EXPECT_EQ(name->text().size(), 69);
    setuptest::Type(name, QStringLiteral("yy"));
    EXPECT_EQ(name->text().size(), 69);

    name->setText(QStringLiteral("  GR 2  "));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(name, &out);
    EXPECT_EQ(name->text(), QStringLiteral("GR 2"));

    // An edit that keeps its caret keeps it inside the trimmed text.
    QLineEdit text;
    TEntitySetupDlg::TrimOnExit(&text, true);
    text.setText(QStringLiteral(" ab "));
    text.setCursorPosition(2);
    QCoreApplication::sendEvent(&text, &out);
    EXPECT_EQ(text.text(), QStringLiteral("ab"));
    EXPECT_EQ(text.cursorPosition(), 2);
}

// The buttons every dialog shows, and the help topic of each kind.
TEST_F(SetupFramework, ButtonsAndTheHelpTopicOfEachKind)
{
    struct Case {
        TEntityType type;
        int topic;
    };
    const Case cases[] = {
        {etStaticText, 32},   {etEditText, 25},       {etHeaderPicture, 147}, {etScaleBar, 12},
        {etCurve, 11},        {etDescription, 11},    {etPatternPercent, 18}, {etSymbolColumn, 19},
        {etHeaderPattern, 182}, {etHeaderNote, 26},   {etHeaderStaticNote, 31}, {etIntervalText, 24},
    };
    QList<QUrl> opened;
    SetHelpOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const TEntityClassInfo* info = FindEntityClassByType(c.type);
        ASSERT_TRUE(info);
        std::unique_ptr<TldBase> e = info->create(c.type == etScaleBar || c.type == etCurve ||
                                                          c.type == etDescription || c.type == etPatternPercent ||
                                                          c.type == etSymbolColumn || c.type == etIntervalText
                                                      ? dsBody
                                                      : dsHeader1);
        e->setEntityName(QStringLiteral("GR"));
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->helpTopic(), c.topic);
        auto* help = dlg->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
        ASSERT_TRUE(help);
        help->click();
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.back(), HelpPageUrl(c.topic, gHelpFolder));
    }

    TldRectangle rect(dsHeader1);
    auto dlg = CreateEntitySetupDialog(rect);
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {"OKBtn", "&Apply", "Save the current settings and continue."},
        {"CancelBtn", "Close", "Cancel the current settings."},
        {"HelpBtn", "Help", "Help on these settings."},
    };
    for (const auto& b : buttons) {
        auto* btn = dlg->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_TRUE(btn) << b.name;
        EXPECT_EQ(btn->text(), QString::fromLatin1(b.caption));
        EXPECT_EQ(btn->toolTip(), QString::fromLatin1(b.hint));
    }
    EXPECT_TRUE(dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->isDefault());
}

// The line-style picker: a click runs the line-type dialog; OK changes the
// style, width and colour and redraws the sample, Cancel changes nothing;
// the entity's pen changes only by Apply.
TEST_F(SetupFramework, LineStylePickerChangesThePenOnlyThroughItsDialogAndApply)
{
    TldRectangle rect(dsHeader1);
    rect.SetBoundsFromRect(plat::Rect(10, 10, 100, 100));
    rect.pen = MakePen(0, plat::clBlack, 1);
    TEntitySetupDlg dlg(rect, QStringLiteral("t"), TSetupPlacement::Rect, TNameMode::None);
    dlg.AddFieldTable<TldRectangle>(rect, TldRectangle::Fields(), QStringLiteral("Options"));
    auto* picker = Ctl<TPenPicker>(dlg, "PEN");
    ASSERT_TRUE(picker);
    QLabel* img = picker->findChild<QLabel*>(QStringLiteral("LineImg"));
    ASSERT_TRUE(img);
    EXPECT_EQ(picker->toolTip(), QStringLiteral("Select a line style and color."));
    const QImage before = img->pixmap().toImage();
    ASSERT_FALSE(before.isNull());

    // Unattended nothing opens and nothing changes.
    {
        test::ScopedRecordingResponder quiet;
        EXPECT_FALSE(picker->EditLine());
        EXPECT_EQ(picker->pen(), rect.pen);
    }

    test::ScopedInteractiveResponder user;
    // Pressed, the panel looks lowered; the release is the click.
    SendMouse(img, QEvent::MouseButtonPress);
    EXPECT_EQ(picker->frameShadow(), QFrame::Sunken);
    test::WhenModalOpens<TLineTypeDialog>([](TLineTypeDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Line Properties ..."));
        EXPECT_TRUE(d->StyleButtons[0]->isChecked());
        d->StyleButtons[3]->click();
        d->WidthButtons[2]->click();
        d->SetColour(plat::RGB(255, 0, 0));
        d->OkBtn->click();
    });
    SendMouse(img, QEvent::MouseButtonRelease);
    EXPECT_EQ(picker->frameShadow(), QFrame::Raised);
    EXPECT_EQ(picker->pen(), MakePen(3, plat::RGB(255, 0, 0), 3));
    EXPECT_NE(img->pixmap().toImage(), before);
    EXPECT_EQ(rect.pen, MakePen(0, plat::clBlack, 1)); // not applied yet

    // Cancel keeps the values.
    test::WhenModalOpens<TLineTypeDialog>([](TLineTypeDialog* d) {
        d->StyleButtons[1]->click();
        d->CancelBtn->click();
    });
    EXPECT_FALSE(picker->EditLine());
    EXPECT_EQ(picker->pen(), MakePen(3, plat::RGB(255, 0, 0), 3));

    ASSERT_TRUE(dlg.Apply());
    EXPECT_EQ(rect.pen, MakePen(3, plat::RGB(255, 0, 0), 3));
    std::unique_ptr<TBaseList> list = SaveAndLoad({&rect});
    ASSERT_TRUE(list && list->count() == 1);
    auto* back = dynamic_cast<TldRectangle*>(list->GetEntity(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pen, MakePen(3, plat::RGB(255, 0, 0), 3));

    // A stored width of 0 (one pixel) is kept until the user picks another.
    picker->setPen(MakePen(2, plat::clBlack, 0));
    EXPECT_EQ(picker->pen().width, 0);
}

// The font button and the colour button agree; the font applied in one
// dialog is the font of the next new text item.
TEST_F(SetupFramework, FontChosenInOneDialogIsTheNextNewTextItemsFont)
{
    test::ScopedRecordingResponder responder;
    TldScalebar bar(dsBody);
    auto dlg = CreateEntitySetupDialog(bar);
    auto* picker = Ctl<TFontPicker>(*dlg, "FontBtn");
    auto* colour = Ctl<TColorBtn>(*dlg, "ColorBtn");
    ASSERT_TRUE(picker && colour);
    EXPECT_EQ(picker->fontButton()->toolTip(), QStringLiteral("Select the font to be used."));

    // The dialog starts from the colour button's colour.
    colour->setColor(plat::RGB(0, 128, 0));
    QFont seen;
    TFontPicker::SetFontDialogRunner([&](QFont& f) {
        seen = f;
        f.setFamily(QStringLiteral("Liberation Serif"));
        f.setPointSize(14);
        f.setBold(true);
        return true;
    });
    picker->fontButton()->click();
    EXPECT_EQ(seen.pointSize(), bar.font.size);
    EXPECT_EQ(picker->font().color, plat::RGB(0, 128, 0));
    EXPECT_EQ(colour->color(), plat::RGB(0, 128, 0));
    EXPECT_EQ(picker->font().name, QStringLiteral("Liberation Serif"));

    // A cancelled font dialog changes nothing.
    TFontPicker::SetFontDialogRunner([](QFont& f) {
        f.setPointSize(30);
        return false;
    });
    EXPECT_FALSE(picker->chooseFont());
    EXPECT_EQ(picker->font().size, 14);

    const TItemFont before = gItemFont;
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(bar.font.name, QStringLiteral("Liberation Serif"));
    TItemFont expected{QStringLiteral("Liberation Serif"), 14, unsigned(fsBold), plat::RGB(0, 128, 0)};
    EXPECT_EQ(bar.font, expected);
    EXPECT_NE(gItemFont, before);
    std::unique_ptr<TldBase> text = FindEntityClassByType(etStaticText)->create(dsHeader1);
    EXPECT_EQ(static_cast<TldStaticText*>(text.get())->font, expected);
}

// Shown from the designer, the dialog stands to the right of its entity,
// half an inch away and vertically centred; near the right edge it goes to
// the entity's left.
TEST_F(SetupFramework, DialogOpensBesideItsEntity)
{
    plat::Screen::pin(96, 1920, 1080);
    designtest::DesignerModel m;
    TldRectangle* near = m.add<TldRectangle>(dsHeader1, plat::Rect(100, 100, 200, 150));
    TldRectangle* far = m.add<TldRectangle>(dsHeader1, plat::Rect(1700, 100, 1800, 150));
    m.view(dsHeader1)->mapToScreen = [](plat::Point p) { return plat::Point{p.x + 10, p.y + 20}; };
    QRect placedNear, placedFar;
    QSize size;
    const TEntitySetupFn kept = EntitySetupFor(etHeaderRectangle);
    RegisterEntitySetup(etHeaderRectangle, [&](TldBase& e) {
        auto dlg = CreateEntitySetupDialog(e);
        dlg->resize(400, 300);
        dlg->PlaceBesideEntity();
        size = dlg->size();
        (&e == near ? placedNear : placedFar) = QRect(dlg->pos(), dlg->size());
        return false;
    });
    m.controller->EditEntity(*near);
    m.controller->EditEntity(*far);
    RegisterEntitySetup(etHeaderRectangle, kept);

    const plat::Rect nb = near->Bounds();
    EXPECT_EQ(placedNear.left(), nb.right + 10 + 48);
    EXPECT_EQ(placedNear.top(), (1080 - size.height()) / 2);
    const plat::Rect fb = far->Bounds();
    EXPECT_EQ(placedFar.right() + 1, fb.left + 10);
}

// A colour button drops down the basic colours and "&Other..."; a choice
// sets the colour and reports the change. Unattended, "&Other..." opens
// nothing.
TEST_F(SetupFramework, ColourButtonOffersTheNamedColoursAndOther)
{
    test::ScopedRecordingResponder quiet;
    TFontPicker picker;
    TColorBtn* btn = picker.colorButton();
    int changes = 0;
    btn->OnChange = [&] { ++changes; };
    QMenu* menu = btn->menu();
    ASSERT_TRUE(menu);
    QList<QAction*> swatches;
    QAction* other = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->text() == QStringLiteral("&Other..."))
            other = a;
        else
            swatches << a;
    }
    // The sixteen basic colours first, then four more named colours.
    ASSERT_EQ(swatches.size(), 20);
    ASSERT_TRUE(other);
    EXPECT_EQ(swatches[0]->text(), QStringLiteral("Black"));
    EXPECT_EQ(swatches[15]->text(), QStringLiteral("White"));
    swatches[9]->trigger(); // red
    EXPECT_EQ(btn->color(), plat::RGB(255, 0, 0));
    EXPECT_EQ(changes, 1);
    // The font takes the button's colour.
    EXPECT_EQ(picker.font().color, plat::RGB(255, 0, 0));
    other->trigger();
    EXPECT_EQ(btn->color(), plat::RGB(255, 0, 0));
    EXPECT_EQ(changes, 1);
}
