// The setup dialogs of the header and footer texts, the text column, the
// description column, the interval text column and the horizontal body
// line: what they load, what Apply stores and writes to the design file,
// and what they refuse.
#include <gtest/gtest.h>

#include "DesignerModel.h"
#include "SetupDialogTestUtil.h"
#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/DesignGlobals.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/HeaderTexts.h"
#include "design/LithologyColumns.h"
#include "design/TextColumns.h"
#include "designer/CordraftFrm.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/TextSetupParts.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <optional>

namespace {

using designtest::DesignerModel;

// The control, which must exist.
using setuptest::Must;

// The focus leaves the edit.
void LeaveEdit(QLineEdit* edit)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // Sending it directly runs the edit's focus-out handling without the dialog being shown or
    // active.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

// The entity's element as written to a design file and read back from it.
QDomElement SavedElement(TldBase& e)
{
    return designtest::SaveEntity(e).element;
}

// Gives an empty string for an element that does not exist, because text() of a null element is
// empty. toInt() then yields 0 and a comparison with "true" yields false, which matters when a
// test expects just those values.
QString Child(const QDomElement& e, const char* name)
{
    return e.firstChildElement(QString::fromLatin1(name)).text();
}

// The same entity as read back from the saved design.
std::unique_ptr<TBaseList> Reloaded(TldBase& e)
{
    auto list = setuptest::SaveAndLoad({&e});
    // EXPECT, because a function that returns a value cannot use ASSERT; the callers test the
    // pointer themselves. The entities belong to the returned list, so a caller keeps it while
    // using them.
    EXPECT_TRUE(list && list->count() == 1);
    return list;
}

// Counts the nodes from 0 in the order parent, then its children, then the next sibling, whether
// or not a branch is open. In the description tree 0 is "Interval", 3 is "Appearance" and 4 its
// first child. An index past the end gives null, since the iterator then points at nothing.
QTreeWidgetItem* Node(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; i < index && *it; ++i)
        ++it;
    return *it;
}

// Adds nothing to the shared dialog fixture but a suite name for these tests. The edit text and
// description fixtures below build on it and call its SetUp first.
class SetupText : public setuptest::SetupDialogTest {};

// ---- static text ----

TEST_F(SetupText, StaticTextStoresEveryControlAndWritesThemToTheDesign)
{
    TldStaticText t(dsFooter1);
    // At 96 pixels per inch this is 1.0 in across and 0.5 in down, the two values checked first.
    t.setAnchorPoint({96, 48});
    auto dlg = CreateEntitySetupDialog(t);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Static Text Setup"));
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "XEd")->Value(), 1.0);
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "YEd")->Value(), 0.5);
    EXPECT_EQ(Must<QLineEdit>(*dlg, "StaticText")->text(), QStringLiteral("Static-Text"));
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "TransparentRb")->isChecked());
    EXPECT_EQ(Must<TColorBtn>(*dlg, "FillColorBtn")->color(), 0x00FFFFu);

    // 1.2345 in is 118.512 pixels: the nearest whole pixel is kept.
    Must<TJvValidateEdit>(*dlg, "XEd")->SetValue(1.2345);
    Must<TJvValidateEdit>(*dlg, "YEd")->SetValue(0.25);
    Must<QLineEdit>(*dlg, "StaticText")->setText(QStringLiteral("Page #p of #t"));
    Must<QSpinBox>(*dlg, "AngleIe")->setValue(45);
    Must<QRadioButton>(*dlg, "OpaqueRb")->setChecked(true);
    Must<TColorBtn>(*dlg, "FillColorBtn")->setColor(0x00C0FF);
    // The two alignment choices are saved as one number: item 2 across and item 1 down give 2 + 8
    // = 10 in TEXTALIGN.
    Must<TRadioGroup>(*dlg, "HorzGRb")->setItemIndex(2);
    Must<TRadioGroup>(*dlg, "VertGRb")->setItemIndex(1);
    auto* font = Must<TFontPicker>(*dlg, "FONT");
    setuptest::ChangeFont(font, QStringLiteral("Times New Roman"), 14);
    Must<TColorBtn>(*dlg, "ColorBtn")->setColor(0x0000FF);
    // Apply returns false when it refuses, so the last message is printed to tell the reason of a
    // failure.
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    // The dialog is gone before the entity is looked at, so what follows is what Apply stored.
    dlg.reset();

    EXPECT_EQ(t.anchor(), (plat::Point{119, 24}));
    // The font chosen here is the font of the next new item.
    EXPECT_EQ(gItemFont.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(gItemFont.size, 14);
    EXPECT_EQ(gItemFont.color, 0x0000FFu);

    const QDomElement saved = SavedElement(t);
    EXPECT_EQ(Child(saved, "TEXT"), QStringLiteral("Page #p of #t"));
    EXPECT_EQ(Child(saved, "TEXTALIGN").toInt(), 10);
    EXPECT_EQ(Child(saved, "ANGLE").toInt(), 45);
    // Lower case on both sides makes the check independent of how the writer capitalises the word.
    EXPECT_EQ(Child(saved, "FILLBG").toLower(), QStringLiteral("true"));
    const QDomElement loc = saved.firstChildElement(QStringLiteral("LOCATION"));
    // The file holds inches worked out from the whole pixel: 119/96 is about 1.2396, not the
    // 1.2345 that was typed. The top edge needs no rounding, as 0.25 in is exactly 24 pixels.
    EXPECT_NEAR(loc.attribute(QStringLiteral("LEFT")).toDouble(), 119.0 / 96, 1e-9);
    EXPECT_NEAR(loc.attribute(QStringLiteral("TOP")).toDouble(), 0.25, 1e-9);
    const QDomElement fontNode = saved.firstChildElement(QStringLiteral("FONT"));
    EXPECT_EQ(fontNode.attribute(QStringLiteral("SIZE")).toInt(), 14);
    EXPECT_EQ(fontNode.attribute(QStringLiteral("NAME")), QStringLiteral("Times New Roman"));

    // The fill and font colours are checked on an entity loaded from the file, so writing and
    // reading both have to work.
    auto back = Reloaded(t);
    ASSERT_TRUE(back);
    auto* r = dynamic_cast<TldStaticText*>(back->GetEntity(0));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->fillBackground());
    EXPECT_EQ(r->background(), 0x00C0FFu);
    EXPECT_EQ(r->font.color, 0x0000FFu);

    // Opened again, the anchor shows the whole pixel it was rounded to, and
    // the alignment its two choices.
    auto again = CreateEntitySetupDialog(t);
    // The edit shows four decimals, 1.2396, so it may differ from 119/96 by half a unit of the
    // last one.
    EXPECT_NEAR(Must<TJvValidateEdit>(*again, "XEd")->Value(), 119.0 / 96, 0.00005);
    EXPECT_EQ(Must<TRadioGroup>(*again, "HorzGRb")->itemIndex(), 2);
    EXPECT_EQ(Must<TRadioGroup>(*again, "VertGRb")->itemIndex(), 1);
    EXPECT_TRUE(Must<QRadioButton>(*again, "OpaqueRb")->isChecked());
}

TEST_F(SetupText, AlignmentFlagsLoadAsTheirChoices)
{
    // The horizontal choice sits in the low bits and the vertical one in the 8. Flags of 9 are 1 +
    // 8 and load as items 1 and 1. With both low bits set, as in 3, item 2 wins, and Apply then
    // stores 2, so a load and store can tidy the number.
    struct Case {
        int flags, horz, vert;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 2, 0}, {8, 0, 1}, {9, 1, 1}, {10, 2, 1}};
    for (const Case& c : cases) {
        TldStaticText t(dsHeader1);
        t.textAlign = c.flags;
        auto dlg = CreateEntitySetupDialog(t);
        EXPECT_EQ(Must<TRadioGroup>(*dlg, "HorzGRb")->itemIndex(), c.horz) << c.flags;
        EXPECT_EQ(Must<TRadioGroup>(*dlg, "VertGRb")->itemIndex(), c.vert) << c.flags;
        ASSERT_TRUE(dlg->Apply());
        // Stored back as 0, 1 or 2 plus 8.
        EXPECT_EQ(t.textAlign, c.horz + 8 * c.vert) << c.flags;
    }
}

TEST_F(SetupText, BlankStaticTextIsTrimmedOnLeavingAndRefused)
{
    TldStaticText t(dsHeader1);
    t.setAnchorPoint({10, 10});
    auto dlg = CreateEntitySetupDialog(t);
    auto* text = Must<QLineEdit>(*dlg, "StaticText");
    text->setText(QStringLiteral("   "));
    LeaveEdit(text);
    // The blanks go when the edit loses the focus, not only when the dialog is applied.
    EXPECT_EQ(text->text(), QString());
    // A valid change beside the blank text. The angle must still be 0 after the refusal, which
    // shows that nothing is stored before the check.
    Must<QSpinBox>(*dlg, "AngleIe")->setValue(30);
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(LastMessage(), QStringLiteral("The Text field can't be blank."));
    EXPECT_FALSE(dlg->result());
    EXPECT_EQ(t.text, QStringLiteral("Static-Text"));
    EXPECT_EQ(t.angle, 0);

    // Leaving the edit trims both ends and keeps the caret where it was.
    text->setText(QStringLiteral("  Well 7  "));
    // The caret is kept as a number, not as a place in the word. At 4 it stands after "We" while
    // two blanks lead the text, and after "Well" once they are gone.
    text->setCursorPosition(4);
    LeaveEdit(text);
    EXPECT_EQ(text->text(), QStringLiteral("Well 7"));
    EXPECT_EQ(text->cursorPosition(), 4);
}

TEST_F(SetupText, MacroGoesInAtTheCaretAndTheCaretEndsAfterTheText)
{
    TldStaticText t(dsHeader1);
    auto dlg = CreateEntitySetupDialog(t);
    auto* text = Must<QLineEdit>(*dlg, "StaticText");
    auto* list = Must<QListWidget>(*dlg, "MacroLb");
    auto* add = Must<QPushButton>(*dlg, "MacroBtn");
    // ASSERT, because the sixth item is dereferenced next.
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(list->item(5)->text(), QStringLiteral("#d = Today's date."));

    text->setText(QStringLiteral("Page  of"));
    // Row -1 leaves no item current, so the button has nothing to insert: it reports that and
    // leaves the text as it is.
    list->setCurrentRow(-1);
    add->click();
    EXPECT_EQ(LastMessage(), QStringLiteral("You must first select a macro item."));
    EXPECT_EQ(text->text(), QStringLiteral("Page  of"));

    // Position 5 lies between the two blanks of "Page  of". Only the code in front of the equals
    // sign goes in, without its explanation, which gives "Page #p of".
    text->setCursorPosition(5);
    list->setCurrentRow(0);
    add->click();
    EXPECT_EQ(text->text(), QStringLiteral("Page #p of"));
    EXPECT_EQ(text->cursorPosition(), text->text().size());

    // A click on an item of the list inserts it too.
    text->setCursorPosition(0);
    // Making the row current must not insert by itself. The expected text holds "#d" once, and
    // that one comes from the click.
    list->setCurrentRow(5);
    // The signal is emitted by hand in place of a mouse click, so the dialog needs no visible
    // list.
    emit list->itemClicked(list->item(5));
    EXPECT_EQ(text->text(), QStringLiteral("#dPage #p of"));
}

TEST_F(SetupText, CentimetresShowTheAnchorInCentimetres)
{
    // Set before the dialog is created, because the values checked below are already converted
    // when it opens.
    StoredDesignSettings().pageUnitsInchs = false;
    TldStaticText t(dsHeader1);
    // 96 pixels are 1 in or 2.54 cm, and 192 pixels are 2 in or 5.08 cm.
    t.setAnchorPoint({96, 192});
    auto dlg = CreateEntitySetupDialog(t);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "XEd")->Value(), 2.54, 1e-4);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "YEd")->Value(), 5.08, 1e-4);
    Must<TJvValidateEdit>(*dlg, "XEd")->SetValue(5.08);
    ASSERT_TRUE(dlg->Apply());
    // 5.08 cm go back to 192 pixels. The vertical position was not edited and must return to the
    // same 192, so showing it in centimetres loses nothing.
    EXPECT_EQ(t.anchor(), (plat::Point{192, 192}));
}

TEST_F(SetupText, AnchorIsBoundedByThePageAndTheItemsArea)
{
    // These sizes are program-wide, so they are kept here and put back at the end of the test. The
    // checks in between are EXPECTs, which let the test run on to that line.
    const int page = gPageWidthPixels, header = gHeaderAreaPixels, footer = gFooterAreaPixels;
    gPageWidthPixels = 768; // 8 in
    // At 96 pixels per inch the header area is 2 in high and the footer area 1 in. They differ so
    // that the vertical limit shows which area was used: the report section takes the header's.
    gHeaderAreaPixels = 192;
    gFooterAreaPixels = 96;
    struct Case {
        TDesignSection section;
        double yMax;
    } cases[] = {{dsHeader1, 2.0}, {dsReport, 2.0}, {dsFooter2, 1.0}};
    for (const Case& c : cases) {
        TldStaticText t(c.section);
        auto dlg = CreateEntitySetupDialog(t);
        auto* x = Must<TJvValidateEdit>(*dlg, "XEd");
        auto* y = Must<TJvValidateEdit>(*dlg, "YEd");
        EXPECT_TRUE(x->HasMaxValue());
        // The horizontal limit is 12 in on a page of 8 in, so an anchor may lie to the right of
        // the page. It is the same for the three sections.
        EXPECT_DOUBLE_EQ(x->MaxValue(), 12.0);
        EXPECT_TRUE(y->HasMaxValue());
        EXPECT_DOUBLE_EQ(y->MaxValue(), c.yMax) << c.section;
    }
    gPageWidthPixels = page, gHeaderAreaPixels = header, gFooterAreaPixels = footer;
}

TEST_F(SetupText, ShowingTheStaticTextDialogSelectsTheText)
{
    TldStaticText t(dsHeader1);
    auto dlg = CreateEntitySetupDialog(t);
    auto* text = Must<QLineEdit>(*dlg, "StaticText");
    // Clears any earlier selection, so the one found below comes from showing the dialog.
    text->deselect();
    dlg->show();
    QApplication::processEvents();
    EXPECT_EQ(text->selectedText(), QStringLiteral("Static-Text"));
    // Asks the dialog for its focus control and not the application, so the check does not depend
    // on the window being active.
    EXPECT_EQ(dlg->focusWidget(), text);
    dlg->hide();
}

// ---- edit text, with the designer's group list ----

class SetupEditText : public SetupText {
protected:
    // The order counts: the shared fixture first, then settings kept in this test's own temporary
    // folder, and the registration of the forms before the main form is created. The group list is
    // then replaced by two known names, so the counts in the tests do not depend on the settings.
    void SetUp() override
    {
        SetupText::SetUp();
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("files"))));
        QDir().mkpath(gSystemFolder);
        RegisterDesignerForms();
        form = std::make_unique<TCordraftFrm>();
        form->EntityGroups() = QStringList{QStringLiteral("Default"), QStringLiteral("Logs")};
    }
    void TearDown() override
    {
        // The form goes first, while the state set up by the shared fixture is still in place. The
        // entities adopted by its view must not be used after this.
        form.reset();
        SetupText::TearDown();
    }
    // Creates an edit text in the first header of the form and returns a plain pointer to it. The
    // view takes ownership through adopt, so callers must not delete it. The cast back is valid
    // because adopt is given the object made here as a TldEditText.
    TldEditText* AddEditText(const QString& group)
    {
        auto e = std::make_unique<TldEditText>(dsHeader1);
        e->setAnchorPoint({50, 20});
        e->setEntityName(QStringLiteral("WELL"));
        e->group = group;
        return static_cast<TldEditText*>(form->Controller().view(dsHeader1)->adopt(std::move(e)));
    }
    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it, should TearDown not have released it
    // already.
    std::unique_ptr<TCordraftFrm> form;
};

TEST_F(SetupEditText, StoresNameGroupAndTextAndOffersTypedGroupsToTheNext)
{
    TldEditText* t = AddEditText(QStringLiteral("Logs"));
    auto dlg = CreateEntitySetupDialog(*t);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Text Setup"));
    auto* group = Must<QComboBox>(*dlg, "GroupCmb");
    // The two groups the fixture put into the form's list; the entity's own group is one of them
    // and adds no third.
    EXPECT_EQ(group->count(), 2);
    EXPECT_EQ(group->currentText(), QStringLiteral("Logs"));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "NameEd")->text(), QStringLiteral("WELL"));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "DefaultEd")->text(), QStringLiteral("Edit-Text"));

    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("OPERATOR"));
    Must<QLineEdit>(*dlg, "DefaultEd")->setText(QStringLiteral("unknown"));
    // A group that is not in the list, entered as text and not picked.
    group->setCurrentText(QStringLiteral("Company"));
    Must<TJvValidateEdit>(*dlg, "XEd")->SetValue(2.0);
    Must<TRadioGroup>(*dlg, "HorzGRb")->setItemIndex(1);
    Must<TColorBtn>(*dlg, "FontColorBtn")->setColor(0x008000);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    dlg.reset();

    // The new group stands in front of "Default", at its place in the alphabet and not at the end.
    EXPECT_EQ(form->EntityGroups(),
              (QStringList{QStringLiteral("Company"), QStringLiteral("Default"), QStringLiteral("Logs")}));
    const QDomElement saved = SavedElement(*t);
    EXPECT_EQ(Child(saved, "ENTNAME"), QStringLiteral("OPERATOR"));
    EXPECT_EQ(Child(saved, "GROUP"), QStringLiteral("Company"));
    EXPECT_EQ(Child(saved, "TEXT"), QStringLiteral("unknown"));
    EXPECT_EQ(Child(saved, "TEXTALIGN").toInt(), 1);
    // 2.0 in is exactly 192 pixels, so rounding to whole pixels changes nothing and the tolerance
    // can be tight.
    EXPECT_NEAR(saved.firstChildElement(QStringLiteral("LOCATION")).attribute(QStringLiteral("LEFT")).toDouble(), 2.0,
                1e-9);
    EXPECT_EQ(t->font.color, 0x008000u);

    // The next edit text offers the new group.
    TldEditText* other = AddEditText(QStringLiteral("Default"));
    auto next = CreateEntitySetupDialog(*other);
    EXPECT_GE(Must<QComboBox>(*next, "GroupCmb")->findText(QStringLiteral("Company")), 0);
}

TEST_F(SetupEditText, GroupMissingFromTheListShowsAndStoresTheFirstGroup)
{
    // This group is not among the two names of the form's list.
    TldEditText* t = AddEditText(QStringLiteral("Lost"));
    auto dlg = CreateEntitySetupDialog(*t);
    EXPECT_EQ(Must<QComboBox>(*dlg, "GroupCmb")->currentText(), QStringLiteral("Default"));
    // Nothing was edited, yet Apply changes the entity: it stores what the drop-down shows, here
    // the first group, and "Lost" is gone.
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(t->group, QStringLiteral("Default"));
}

TEST_F(SetupEditText, ReservedGroupIsNeitherListedNorStored)
{
    TldEditText* t = AddEditText(QStringLiteral("Logs"));
    auto dlg = CreateEntitySetupDialog(*t);
    auto* group = Must<QComboBox>(*dlg, "GroupCmb");
    const QString warning = QStringLiteral("E-TEXT is reserved for use by Corvane.\r\nChoose another group name.");
    // Written in lower case to show that the reserved name is recognised whatever its case.
    group->setCurrentText(QStringLiteral("e-text"));
    // Opening the list is the moment when typed text would join it. The reserved name is refused
    // with the warning at that point already.
    group->showPopup();
    group->hidePopup();
    EXPECT_EQ(LastMessage(), warning);
    // MatchFixedString ignores case, so neither spelling of the name may be in the list.
    EXPECT_EQ(group->findText(QStringLiteral("e-text"), Qt::MatchFixedString), -1);
    // The next warning has to come from Apply and not from the drop-down.
    responder.messages.clear();
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(LastMessage(), warning);
    EXPECT_EQ(t->group, QStringLiteral("Logs"));
    // The form's own list must not have taken the name over either.
    EXPECT_EQ(form->EntityGroups().size(), 2);
}

TEST_F(SetupEditText, BlankNameIsRefused)
{
    TldEditText* t = AddEditText(QStringLiteral("Logs"));
    auto dlg = CreateEntitySetupDialog(*t);
    Must<QLineEdit>(*dlg, "NameEd")->setText(QString());
    // Together with the old text expected below, this shows that a refused name keeps the other
    // edits out of the entity too.
    Must<QLineEdit>(*dlg, "DefaultEd")->setText(QStringLiteral("changed"));
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(LastMessage(), QStringLiteral("The Entity Name can't be blank."));
    EXPECT_EQ(t->entityName(), QStringLiteral("WELL"));
    EXPECT_EQ(t->text, QStringLiteral("Edit-Text"));
}

// ---- text column ----

TEST_F(SetupText, TextColumnStoresItsOptionsAndRightAlignmentAs258)
{
    TldTextColumn c(dsBody);
    // The column runs from 96 to 192 pixels, which is 1 to 2 in.
    c.SetBoundsFromRect(plat::Rect(96, 0, 192, 400));
    c.setEntityName(QStringLiteral("REMARKS"));
    auto dlg = CreateEntitySetupDialog(c);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Text Column Options"));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "NameEd")->text(), QStringLiteral("REMARKS"));
    EXPECT_TRUE(Must<QCheckBox>(*dlg, "FrameCb")->isChecked());
    EXPECT_EQ(Must<TRadioGroup>(*dlg, "TxtAlignGrp")->itemIndex(), 0);
    EXPECT_DOUBLE_EQ(Must<TJvValidateEdit>(*dlg, "MarginEd")->Value(), 0.05);

    Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(1.5);
    Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(3.0);
    Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    // Item 2 is written to ALIGN as 258, which is 256 + 2. Reading the file has to turn it back
    // into item 2, as the reopened dialog shows at the end of the test.
    Must<TRadioGroup>(*dlg, "TxtAlignGrp")->setItemIndex(2);
    Must<QCheckBox>(*dlg, "DepthCenterCb")->setChecked(true);
    Must<TJvValidateEdit>(*dlg, "MarginEd")->SetValue(0.1);
    Must<TColorBtn>(*dlg, "FontColorBtn")->setColor(0xFF0000);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    dlg.reset();

    const QDomElement saved = SavedElement(c);
    EXPECT_EQ(Child(saved, "ALIGN").toInt(), 258);
    EXPECT_EQ(Child(saved, "Border").toLower(), QStringLiteral("false"));
    EXPECT_EQ(Child(saved, "DEPTHALIGN").toLower(), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(Child(saved, "MARGINS").toDouble(), 0.1);
    const QDomElement loc = saved.firstChildElement(QStringLiteral("LOCATION"));
    // 1.5 in and 3.0 in are 144 and 288 whole pixels, so the edges come back exactly.
    EXPECT_NEAR(loc.attribute(QStringLiteral("LEFT")).toDouble(), 1.5, 1e-9);
    EXPECT_NEAR(loc.attribute(QStringLiteral("RIGHT")).toDouble(), 3.0, 1e-9);
    EXPECT_EQ(gItemFont.color, 0xFF0000u);

    auto back = Reloaded(c);
    ASSERT_TRUE(back);
    // A dialog on the loaded entity checks file and loading in one step. The entity belongs to the
    // list read back, which therefore has to outlive this dialog.
    auto again = CreateEntitySetupDialog(*back->GetEntity(0));
    EXPECT_EQ(Must<TRadioGroup>(*again, "TxtAlignGrp")->itemIndex(), 2);
    EXPECT_FALSE(Must<QCheckBox>(*again, "FrameCb")->isChecked());
    EXPECT_TRUE(Must<QCheckBox>(*again, "DepthCenterCb")->isChecked());
}

TEST_F(SetupText, TextColumnMarginIsShownAndStoredInDisplayUnits)
{
    StoredDesignSettings().pageUnitsInchs = false;
    TldTextColumn c(dsBody);
    c.SetBoundsFromRect(plat::Rect(96, 0, 192, 400));
    c.setEntityName(QStringLiteral("REMARKS"));
    // The column keeps its margin in inches whatever the page unit is: 0.5 in shows as 1.27 cm,
    // and 2.54 cm typed in is stored as 1.0.
    c.margin = 0.5;
    auto dlg = CreateEntitySetupDialog(c);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "MarginEd")->Value(), 1.27, 1e-9);
    EXPECT_NEAR(Must<TJvValidateEdit>(*dlg, "LeftIe")->Value(), 2.54, 1e-4);
    Must<TJvValidateEdit>(*dlg, "MarginEd")->SetValue(2.54);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_NEAR(c.margin, 1.0, 1e-9);
}

TEST_F(SetupText, BodyColumnDialogsRefuseABlankNameAndEdgesOutOfOrder)
{
    DesignerModel m;
    // Each row breaks one rule and names the message it must raise. Equal edges are refused like
    // crossed ones, with the same message. The horizontal line has no name control in its row,
    // because its name is not checked here.
    struct Case {
        int type;
        const char* name; // control holding the name
        double left, right;
        const char* message;
    } cases[] = {
        {etTextColumn, "NameEd", 1, 2, "The Entity Name can't be blank."},
        {etTextColumn, "NameEd", 2, 2, "The left edge value cannot be greater than the right edge value."},
        {etTextColumn, "NameEd", 3, 2, "The left edge value cannot be greater than the right edge value."},
        {etIntervalText, "NameCmb", 1, 2, "The Entity Name can't be blank."},
        {etIntervalText, "NameCmb", 1, 1, "The left edge value cannot be greater than the right edge value."},
        {etDescription, "NameCmb", 1, 2, "The Entity Name can't be blank."},
        {etDescription, "NameCmb", 2, 1, "The left edge value cannot be greater than the right edge value."},
        {etHorzLine, nullptr, 2, 2, "The left edge value cannot be greater than the right edge value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.left << " " << c.right);
        // Created through the entity factory, so one loop serves the four kinds of entity. The
        // entity is declared before its dialog and so destroyed after it.
        std::unique_ptr<TldBase> e = FindEntityClassByType(TEntityType(c.type))->create(dsBody);
        e->SetBoundsFromRect(plat::Rect(48, 0, 96, 400));
        // A valid name to start from, so that only the fault of the row can be the reason for the
        // refusal.
        e->setEntityName(QStringLiteral("LITH"));
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        dlg->show();
        // The focus checks below ask the application, which reports a focus control only for an
        // active window.
        QApplication::setActiveWindow(dlg.get());
        // A copy taken before any edit, to prove that a refusal leaves the edges alone.
        const TInchRect before = e->location();
        // The message tells which control must be refused: the one with the name if it mentions
        // "Name", otherwise the left edge. The null name of the horizontal line is therefore not
        // used.
        const bool blankName = QString::fromLatin1(c.message).contains(QStringLiteral("Name"));
        QWidget* refused = dlg->Control(QString::fromLatin1(blankName ? c.name : "LeftIe"));
        ASSERT_TRUE(refused);
        if (blankName) {
            // The name is a drop-down in some dialogs and a plain edit in others, and each is
            // blanked in its own way.
            if (auto* cmb = qobject_cast<QComboBox*>(refused))
                cmb->setCurrentText(QString());
            else
                static_cast<QLineEdit*>(refused)->setText(QString());
        }
        Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(c.left);
        Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(c.right);
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message));
        // The refused control takes the focus (a drop-down through its editor).
        QWidget* focused = QApplication::focusWidget();
        // An editable drop-down passes the focus to the line edit inside it, so a child of the
        // refused control counts as well.
        EXPECT_TRUE(focused && (focused == refused || refused->isAncestorOf(focused)));
        EXPECT_EQ(e->location(), before);
        EXPECT_EQ(e->entityName(), QStringLiteral("LITH"));
        EXPECT_FALSE(dlg->result());
        dlg->hide();
    }
}

// ---- horizontal body line ----

TEST_F(SetupText, HorizontalLineStoresThePositiveIntervalAndItsPen)
{
    TldHorzLine l(dsBody);
    l.SetBoundsFromRect(plat::Rect(96, 0, 288, 400));
    auto dlg = CreateEntitySetupDialog(l);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Horizontal Body Line"));
    auto* autoCb = Must<QCheckBox>(*dlg, "AutoIntervalCb");
    auto* interval = Must<TJvValidateEdit>(*dlg, "IntervalEd");
    EXPECT_FALSE(autoCb->isChecked());
    // The interval can be edited only while the automatic lines are switched on, although its
    // value of 50 is shown before that.
    EXPECT_FALSE(interval->isEnabled());
    EXPECT_DOUBLE_EQ(interval->Value(), 50.0);
    autoCb->setChecked(true);
    EXPECT_TRUE(interval->isEnabled());
    // The edit accepts a negative number; the sign is dropped on the way into the entity, which is
    // saved with 25.
    interval->SetValue(-25);
    Must<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("TOPS"));
    // 0.5 in is 48 pixels. The right edge stays at 288 pixels or 3 in, so the edges remain in
    // order.
    Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(0.5);
    auto* pen = Must<TPenPicker>(*dlg, "LineBtn");
    // The arguments are style, colour and width, as the checks on the loaded pen show.
    pen->setPen(MakePen(2, 0x0000FF, 3));
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    dlg.reset();

    const QDomElement saved = SavedElement(l);
    EXPECT_EQ(Child(saved, "ENTNAME"), QStringLiteral("TOPS"));
    EXPECT_EQ(Child(saved, "AUTO").toLower(), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(Child(saved, "INTERVAL").toDouble(), 25.0);
    EXPECT_NEAR(saved.firstChildElement(QStringLiteral("LOCATION")).attribute(QStringLiteral("LEFT")).toDouble(), 0.5,
                1e-9);
    auto back = Reloaded(l);
    ASSERT_TRUE(back);
    auto* r = dynamic_cast<TldHorzLine*>(back->GetEntity(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pen.style, 2);
    EXPECT_EQ(r->pen.width, 3);
    EXPECT_EQ(r->pen.color, 0x0000FFu);
}

TEST_F(SetupText, HorizontalLineRefusesAZeroIntervalOnlyWhenAutomatic)
{
    // The last member is the interval expected in the entity: 50, its starting value, whenever
    // Apply refuses. Without the automatic lines even 0 is accepted and stored. -25 is stored as
    // 25, so it passes the check for a value greater than 0.
    struct Case {
        bool automatic;
        double interval, left, right;
        const char* message; // nullptr: accepted
        double stored;
    } cases[] = {
        {true, 0, 1, 3, "The interval must be greater than 0.", 50},
        // The interval is checked before the edges.
        {true, 0, 2, 2, "The interval must be greater than 0.", 50},
        {false, 0, 1, 3, nullptr, 0},
        {true, -25, 1, 3, nullptr, 25},
        {true, 12.5, 2, 2, "The left edge value cannot be greater than the right edge value.", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.automatic << " " << c.interval << " " << c.left << " " << c.right);
        TldHorzLine l(dsBody);
        l.SetBoundsFromRect(plat::Rect(48, 0, 96, 400));
        auto dlg = CreateEntitySetupDialog(l);
        dlg->show();
        // Needed for the focus check below, which works only in an active window.
        QApplication::setActiveWindow(dlg.get());
        Must<QCheckBox>(*dlg, "AutoIntervalCb")->setChecked(c.automatic);
        Must<TJvValidateEdit>(*dlg, "IntervalEd")->SetValue(c.interval);
        Must<TJvValidateEdit>(*dlg, "LeftIe")->SetValue(c.left);
        Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(c.right);
        // Messages of earlier rows would otherwise be taken for one of this row; an accepted row
        // must leave the list empty.
        responder.messages.clear();
        EXPECT_EQ(dlg->Apply(), c.message == nullptr);
        EXPECT_EQ(LastMessage(), c.message ? QString::fromLatin1(c.message) : QString());
        if (c.message) {
            // Only the message about the interval contains this word in lower case, so it picks
            // the control that must hold the focus.
            const bool interval = QString::fromLatin1(c.message).contains(QStringLiteral("interval"));
            auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            EXPECT_EQ(focused, dlg->Control(QString::fromLatin1(interval ? "IntervalEd" : "LeftIe")));
            // The refused value is selected as well, so typing replaces it.
            EXPECT_TRUE(focused && focused->hasSelectedText());
        }
        EXPECT_DOUBLE_EQ(l.interval, c.stored);
        // A refusal must leave the switch at its starting value of false, though it is checked in
        // the dialog in each refused row.
        EXPECT_EQ(l.autoIntervals, c.message == nullptr && c.automatic);
    }
}

// ---- interval text column ----

TEST_F(SetupText, IntervalTextListsBarGraphNamesAndStoresItsOptions)
{
    DesignerModel m;
    m.add<TldHistogram>(dsBody, plat::Rect(10, 10, 60, 400))->setEntityName(QStringLiteral("GRAIN"));
    m.add<TldHistText>(dsBody, plat::Rect(60, 10, 100, 400))->setEntityName(QStringLiteral("GRAINV"));
    // A curve is no source of names here, so "GR" must be absent from the list below. The
    // histogram and its text column are sources.
    m.add<TldCurve>(dsBody, plat::Rect(100, 10, 150, 400))->setEntityName(QStringLiteral("GR"));
    auto* col = m.add<TldIntervalText>(dsBody, plat::Rect(192, 10, 288, 400));
    col->setEntityName(QStringLiteral("NEWBARS"));

    QStringList listed;
    // Stands in for the normal setup while EditEntity runs, because the names of the design can be
    // listed only during that call. The dialog is created and applied directly and not run for a
    // user. Its result becomes the result of EditEntity.
    RegisterEntitySetup(etIntervalText, [&](TldBase& e) {
        auto dlg = CreateEntitySetupDialog(e);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Interval Text Options"));
        auto* name = Must<QComboBox>(*dlg, "NameCmb");
        for (int i = 0; i < name->count(); ++i)
            listed << name->itemText(i);
        // A name no bar graph uses yet stays and is accepted.
        EXPECT_EQ(name->currentText(), QStringLiteral("NEWBARS"));
        EXPECT_EQ(Must<TRadioGroup>(*dlg, "HorzGrp")->itemIndex(), 1);
        EXPECT_EQ(Must<TRadioGroup>(*dlg, "VertGrp")->itemIndex(), 1);
        EXPECT_TRUE(Must<QCheckBox>(*dlg, "FrameSampleCb")->isChecked());
        Must<TRadioGroup>(*dlg, "HorzGrp")->setItemIndex(2);
        Must<TRadioGroup>(*dlg, "VertGrp")->setItemIndex(0);
        Must<QCheckBox>(*dlg, "FrameSampleCb")->setChecked(false);
        Must<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
        Must<TJvValidateEdit>(*dlg, "MarginEd")->SetValue(0.125);
        Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(3.5);
        Must<TColorBtn>(*dlg, "FontColorBtn")->setColor(0x00FF00);
        EXPECT_TRUE(dlg->Apply()) << LastMessage().toStdString();
        return dlg->result();
    });
    // Kept in a variable so that the normal dialogs are registered again before any check. The
    // function registered above refers to locals of this test and must not stay behind.
    const bool applied = m.controller->EditEntity(*col);
    RegisterEntitySetupDialogs();
    EXPECT_TRUE(applied);
    // The names found in the design come first, and the entity's own name is added at the end.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("GRAIN"), QStringLiteral("GRAINV"), QStringLiteral("NEWBARS")}));

    const QDomElement saved = SavedElement(*col);
    EXPECT_EQ(Child(saved, "ENTNAME"), QStringLiteral("NEWBARS"));
    EXPECT_EQ(Child(saved, "HALIGN").toInt(), 2);
    EXPECT_EQ(Child(saved, "VALIGN").toInt(), 0);
    EXPECT_EQ(Child(saved, "BOX").toLower(), QStringLiteral("false"));
    EXPECT_EQ(Child(saved, "Border").toLower(), QStringLiteral("false"));
    EXPECT_DOUBLE_EQ(Child(saved, "MARGINS").toDouble(), 0.125);
    // 3.5 in is 336 whole pixels, so no rounding shows in the file.
    EXPECT_NEAR(saved.firstChildElement(QStringLiteral("LOCATION")).attribute(QStringLiteral("RIGHT")).toDouble(), 3.5,
                1e-9);
    EXPECT_EQ(col->font.color, 0x00FF00u);
}

TEST_F(SetupText, IntervalTextAlignmentBeyondTheChoicesIsKept)
{
    TldIntervalText t(dsBody);
    t.SetBoundsFromRect(plat::Rect(48, 0, 96, 400));
    t.setEntityName(QStringLiteral("BARS"));
    // 7 matches none of the choices. The group then shows no selection, and Apply takes that as no
    // change and keeps the 7. The horizontal 0 is a real choice and must not be confused with that
    // case.
    t.verticalAlign = 7;
    t.horizontalAlign = 0;
    auto dlg = CreateEntitySetupDialog(t);
    EXPECT_EQ(Must<TRadioGroup>(*dlg, "VertGrp")->itemIndex(), -1);
    EXPECT_EQ(Must<TRadioGroup>(*dlg, "HorzGrp")->itemIndex(), 0);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(t.verticalAlign, 7);
    EXPECT_EQ(t.horizontalAlign, 0);
}

// ---- description column ----

class SetupDescription : public SetupText {
protected:
    void SetUp() override
    {
        SetupText::SetUp();
        // The column runs from 1 in to 3 in and has a name, so Apply accepts it unless a test
        // breaks something itself.
        d.SetBoundsFromRect(plat::Rect(96, 0, 288, 400));
        d.setEntityName(QStringLiteral("LITH"));
    }
    // Sets the check box of a node by its position in the tree, counted as Node does. An index
    // that shifts when the tree changes would hit another option, so the tree test below fixes the
    // order.
    void Check(TEntitySetupDlg& dlg, int node, bool on)
    {
        Node(Must<QTreeWidget>(dlg, "TextOpsTree"), node)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // googletest builds a new fixture object for each test, so each one starts from a column with
    // default options.
    TldDescription d{dsBody};
};

TEST_F(SetupDescription, OptionTreeHasItsSixteenNodesLoadedFromTheColumn)
{
    // Three options are set away from their defaults, so the tree has to be loaded from the column
    // to pass: nodes 1 and 12 become checked and node 15 unchecked.
    d.top = true;
    d.moveUp = true;
    d.intervalDividers = false;
    auto dlg = CreateEntitySetupDialog(d);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Description Column Setup"));
    auto* tree = Must<QTreeWidget>(*dlg, "TextOpsTree");
    const char* texts[] = {"Interval", "Top", "Base", "Appearance", "Positive Depth", "Elevation", "Parentheses",
                           "New Line", "Keyword", "Colon (SAND:)", "Description", "Offset Descriptions", "Move Up",
                           "Lines", "Column Outline", "Interval Dividers"};
    // One entry for each text above: 1 is checked, 0 unchecked and -1 a heading without a check
    // box.
    const int checked[] = {-1, 1, 0, -1, 0, 0, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
    for (int i = 0; i < 16; ++i) {
        QTreeWidgetItem* n = Node(tree, i);
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n->text(0), QString::fromLatin1(texts[i]));
        // A QTreeWidgetItem is checkable by its default flags, so a heading passes only if the
        // dialog has taken that flag away.
        const bool checkable = n->flags() & Qt::ItemIsUserCheckable;
        EXPECT_EQ(checkable, checked[i] >= 0) << texts[i];
        if (checkable)
            EXPECT_EQ(n->checkState(0) == Qt::Checked, checked[i] == 1) << texts[i];
    }
    // The index alone does not show the nesting: "Positive Depth" lies under "Appearance" and
    // "Move Up" under "Offset Descriptions".
    EXPECT_EQ(Node(tree, 4)->parent(), Node(tree, 3));
    EXPECT_EQ(Node(tree, 12)->parent(), Node(tree, 11));
    // "Appearance" opens when a depth is written, and "Interval" with it.
    EXPECT_TRUE(Node(tree, 3)->isExpanded());
    EXPECT_TRUE(Node(tree, 0)->isExpanded());
    EXPECT_TRUE(Node(tree, 13)->isExpanded());
    EXPECT_EQ(tree->currentItem(), Node(tree, 0));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "LeftParenEd")->text(), QStringLiteral("("));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "SeperatorEd")->text(), QStringLiteral(","));
    EXPECT_EQ(Must<QLineEdit>(*dlg, "RightParenEd")->text(), QStringLiteral(")"));
    EXPECT_TRUE(Must<QRadioButton>(*dlg, "HLeftRB")->isChecked());
}

TEST_F(SetupDescription, ShowingTheDialogOpensTheIntervalNodeWithItsChildren)
{
    auto dlg = CreateEntitySetupDialog(d);
    auto* tree = Must<QTreeWidget>(*dlg, "TextOpsTree");
    // Neither depth is written: "Interval" starts closed.
    EXPECT_FALSE(Node(tree, 0)->isExpanded());
    // Both nodes are closed before the dialog is shown, so the open state found afterwards comes
    // from showing it and not from loading the options.
    EXPECT_FALSE(Node(tree, 3)->isExpanded());
    dlg->show();
    QApplication::processEvents();
    EXPECT_TRUE(Node(tree, 0)->isExpanded());
    EXPECT_TRUE(Node(tree, 3)->isExpanded());
    dlg->hide();
}

TEST_F(SetupDescription, StoresTheOptionsAndWritesThemToTheDesign)
{
    auto dlg = CreateEntitySetupDialog(d);
    Check(*dlg, 1, true);   // Top
    Check(*dlg, 2, true);   // Base
    Check(*dlg, 4, true);   // Positive Depth
    Check(*dlg, 6, true);   // Parentheses
    Check(*dlg, 7, true);   // New Line
    Check(*dlg, 9, false);  // Colon
    Check(*dlg, 12, true);  // Move Up
    Check(*dlg, 15, false); // Interval Dividers
    // Prefix, separator and postfix may be empty.
    Must<QLineEdit>(*dlg, "LeftParenEd")->setText(QString());
    // The blanks around the dash belong to the separator and must come through the dialog and the
    // file untrimmed.
    Must<QLineEdit>(*dlg, "SeperatorEd")->setText(QStringLiteral(" - "));
    Must<QLineEdit>(*dlg, "RightParenEd")->setText(QString());
    Must<QSpinBox>(*dlg, "IncludeDecsEd")->setValue(2);
    Must<QRadioButton>(*dlg, "HRightRb")->setChecked(true);
    Must<TJvValidateEdit>(*dlg, "MarginEd")->SetValue(0.1);
    Must<QComboBox>(*dlg, "NameCmb")->setCurrentText(QStringLiteral("LITH2"));
    Must<TJvValidateEdit>(*dlg, "RightIe")->SetValue(4.0);
    Must<TColorBtn>(*dlg, "ColorBtn")->setColor(0x800000);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    dlg.reset();

    const QDomElement saved = SavedElement(d);
    // Reads a switch of the saved element. A missing element counts as false here.
    auto flag = [&](const char* key) { return Child(saved, key).toLower() == QStringLiteral("true"); };
    EXPECT_EQ(Child(saved, "ENTNAME"), QStringLiteral("LITH2"));
    EXPECT_TRUE(flag("TOP"));
    EXPECT_TRUE(flag("BASE"));
    EXPECT_TRUE(flag("ABSOLUTE"));
    // "Elevation" was not touched, so it keeps its default although the option next to it was
    // switched on.
    EXPECT_FALSE(flag("ELEVATION"));
    EXPECT_TRUE(flag("PLOTPARENS"));
    EXPECT_TRUE(flag("NEWLINE"));
    EXPECT_TRUE(flag("PLOTKEYWORD"));
    // The spelling of the key must match the file exactly, as it stands here.
    EXPECT_FALSE(flag("PLOTKEYWORDCOLORN"));
    EXPECT_TRUE(flag("PLOTDESCRIPTION"));
    EXPECT_TRUE(flag("AUTO"));
    EXPECT_TRUE(flag("MOVE"));
    EXPECT_TRUE(flag("Border"));
    EXPECT_FALSE(flag("PLOTLINE"));
    EXPECT_TRUE(flag("THOUSANDS")); // not edited here
    EXPECT_EQ(Child(saved, "SEPARATOR"), QStringLiteral(" - "));
    EXPECT_EQ(Child(saved, "DECIMALS").toInt(), 2);
    EXPECT_EQ(Child(saved, "ALIGN").toInt(), 2);
    EXPECT_DOUBLE_EQ(Child(saved, "MARGINS").toDouble(), 0.1);
    // 4.0 in is 384 whole pixels.
    EXPECT_NEAR(saved.firstChildElement(QStringLiteral("LOCATION")).attribute(QStringLiteral("RIGHT")).toDouble(), 4.0,
                1e-9);
    EXPECT_EQ(gItemFont.color, 0x800000u);

    // The empty prefix and postfix are checked on the loaded column. A new column has parentheses
    // there, so an empty string shows that the empty value itself was saved and read and did not
    // fall back to the default.
    auto back = Reloaded(d);
    ASSERT_TRUE(back);
    auto* r = dynamic_cast<TldDescription*>(back->GetEntity(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->prefix, QString());
    EXPECT_EQ(r->postfix, QString());
    EXPECT_EQ(r->separator, QStringLiteral(" - "));
    EXPECT_EQ(r->font.color, 0x800000u);
}

TEST_F(SetupDescription, NewLineIsKeptOnlyWithTheDescription)
{
    auto dlg = CreateEntitySetupDialog(d);
    Check(*dlg, 7, true);   // New Line
    Check(*dlg, 10, false); // Description
    ASSERT_TRUE(dlg->Apply());
    // The tick at "New Line" is dropped by Apply because the description is off. The reopened
    // dialog shows it unchecked, so the option is not kept in the background.
    EXPECT_FALSE(d.newLine);
    EXPECT_FALSE(d.plotDescription);
    auto again = CreateEntitySetupDialog(d);
    EXPECT_EQ(Node(Must<QTreeWidget>(*again, "TextOpsTree"), 7)->checkState(0), Qt::Unchecked);
}

TEST_F(SetupDescription, AsksBeforeWritingNeitherKeywordNorDescriptionNorDepths)
{
    // The question comes only when the top depth, the keyword and the description are all off. The
    // rows without a question carry no answer; the other two go through No, which refuses, and
    // Yes, which stores.
    struct Case {
        bool top, keyword, description;
        std::optional<plat::Answer> answer;
        bool asked, applied;
    } cases[] = {
        {true, false, false, std::nullopt, false, true}, // only "Top": no question
        {false, true, false, std::nullopt, false, true},
        {false, false, false, plat::ansNo, true, false},
        {false, false, false, plat::ansYes, true, true},
    };
    const QString question =
        QStringLiteral("Neither the keyword or the description will be displayed.\r\nDo you want to continue?");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << c.keyword << c.description);
        TldDescription col(dsBody);
        col.SetBoundsFromRect(plat::Rect(96, 0, 288, 400));
        col.setEntityName(QStringLiteral("LITH"));
        auto dlg = CreateEntitySetupDialog(col);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        auto* tree = Must<QTreeWidget>(*dlg, "TextOpsTree");
        // All three options are set in each row, since the keyword and the description are checked
        // in a new column.
        Node(tree, 1)->setCheckState(0, c.top ? Qt::Checked : Qt::Unchecked);
        Node(tree, 8)->setCheckState(0, c.keyword ? Qt::Checked : Qt::Unchecked);
        Node(tree, 10)->setCheckState(0, c.description ? Qt::Checked : Qt::Unchecked);
        // "Column Outline" serves as a marker. It is on in a new column, so the border turns false
        // only if Apply really stored the options.
        Node(tree, 14)->setCheckState(0, Qt::Unchecked);
        responder.messages.clear();
        responder.answer = c.answer;
        EXPECT_EQ(dlg->Apply(), c.applied);
        // The answer is withdrawn at once, so it cannot serve a later question.
        responder.answer.reset();
        // The test for an empty list comes first because front() must not be called on one.
        EXPECT_EQ(!responder.messages.empty() && responder.messages.front().text == question, c.asked);
        // Answering No stores nothing and points at "Top".
        EXPECT_EQ(col.border, !c.applied);
        // After No the keyword still has its default of true, though its box was unchecked.
        EXPECT_EQ(col.plotKeyword, c.applied ? c.keyword : true);
        if (c.asked && !c.applied) {
            // "Top" is node 1. Making it current and giving the tree the focus leads the user to
            // an option that would avoid the question.
            EXPECT_EQ(tree->currentItem(), Node(tree, 1));
            EXPECT_EQ(QApplication::focusWidget(), tree);
        }
        dlg->hide();
    }
}

TEST_F(SetupDescription, OnlyTheLeftEdgeIsBoundedByThePage)
{
    const int page = gPageWidthPixels;
    // 768 pixels are a page of 8 in. The setting is program-wide, so it is put back at the end of
    // the test.
    gPageWidthPixels = 768;
    auto dlg = CreateEntitySetupDialog(d);
    auto* left = Must<TJvValidateEdit>(*dlg, "LeftIe");
    auto* right = Must<TJvValidateEdit>(*dlg, "RightIe");
    EXPECT_TRUE(left->HasMaxValue());
    EXPECT_DOUBLE_EQ(left->MaxValue(), 12.0);
    EXPECT_FALSE(right->HasMaxValue());
    // 20 in lies well past the limit of 12 in on the left edge, yet it is kept unchanged in the
    // edit and accepted by Apply.
    right->SetValue(20.0);
    ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
    // Edges are kept to the pixel, so one pixel of difference is allowed.
    EXPECT_NEAR(d.location().right, 20.0, 1.0 / 96);
    gPageWidthPixels = page;
}

TEST_F(SetupDescription, AlignmentFlagsLoadCentreFirst)
{
    // With both bits set, as in 3, the centre button wins. The static text dialog decides the same
    // value the other way and loads 3 as its item 2.
    struct Case {
        int align;
        const char* checked;
    } cases[] = {{0, "HLeftRB"}, {1, "HCenterRb"}, {2, "HRightRb"}, {3, "HCenterRb"}};
    for (const Case& c : cases) {
        // The one column of the fixture serves all rows. A new dialog is needed each time, because
        // the alignment is read when the dialog is created, and nothing is applied in between.
        d.alignment = c.align;
        auto dlg = CreateEntitySetupDialog(d);
        EXPECT_TRUE(Must<QRadioButton>(*dlg, c.checked)->isChecked()) << c.align;
    }
}

TEST_F(SetupDescription, NameListHoldsTheLithologyColumnsOfItsCanvas)
{
    DesignerModel m;
    m.add<TldLithology>(dsBody, plat::Rect(10, 10, 60, 400))->setEntityName(QStringLiteral("ROCK"));
    // A text column is not a lithology column, so "NOTES" must not appear in the list.
    m.add<TldTextColumn>(dsBody, plat::Rect(60, 10, 90, 400))->setEntityName(QStringLiteral("NOTES"));
    auto* col = m.add<TldDescription>(dsBody, plat::Rect(100, 10, 200, 400));
    col->setEntityName(QStringLiteral("DESC"));
    QStringList listed;
    // As in the interval text test, the dialog is examined from inside EditEntity, where the names
    // of the canvas can be listed.
    RegisterEntitySetup(etDescription, [&](TldBase& e) {
        auto dlg = CreateEntitySetupDialog(e);
        auto* name = Must<QComboBox>(*dlg, "NameCmb");
        for (int i = 0; i < name->count(); ++i)
            listed << name->itemText(i);
        EXPECT_EQ(name->currentText(), QStringLiteral("DESC"));
        // Nothing is applied here, and EditEntity has to pass this false on to its caller.
        return false;
    });
    EXPECT_FALSE(m.controller->EditEntity(*col));
    // Removes the function above, which refers to the local list, before the test ends.
    RegisterEntitySetupDialogs();
    // The lithology column found on the canvas comes first, then the column's own name, which no
    // lithology column bears.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("ROCK"), QStringLiteral("DESC")}));
}

} // namespace
