/*
 * Builds the setup pages of header and footer texts and of text columns. Both page functions load
 * their controls from the entity, register them with the dialog and queue checks and store steps
 * that write the values back. Fixed texts and edit texts share one function, which branches on the
 * entity type for names, limits and extra controls. The groups of edit texts come from a list
 * shared with the open designer, and the dialog returns its extended list there after storing.
 */
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/NumberFields.h"
#include "designer/SetupPages.h"
#include "designer/TextSetupParts.h"

#include "design/DesignGlobals.h"
#include "design/HeaderTexts.h"
#include "design/TextColumns.h"
#include "designer/CordraftFrm.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace setupctl;

namespace {

// Two groups side by side in one row of a form.
QFormLayout* SideBySide(QFormLayout* page, QFormLayout** right, const QString& leftTitle, const QString& rightTitle)
{
    // The left form is the return value and the right one comes back through the pointer, which is
    // written without a test and so must not be null. Equal stretch gives both boxes the same
    // share of the width.
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* a = new QGroupBox(leftTitle);
    auto* b = new QGroupBox(rightTitle);
    hl->addWidget(a, 1);
    hl->addWidget(b, 1);
    page->addRow(row);
    *right = new QFormLayout(b);
    return new QFormLayout(a);
}

// A length in display units in whole pixels (halves to even).
int DisplayToPixels(double shown)
{
    // The unit factor turns the shown value into inches before the scaling to pixels. With a
    // factor of 1 and 96 pixels per inch, 1.25 becomes 120; a product of 2.5 rounds to 2 and one
    // of 3.5 to 4.
    return int(std::nearbyint(shown * plat::Screen::pixelsPerInch() * UnitFactor()));
}

// The edit-text group names of the open designer; without a designer a
// list of "Default" alone, forgotten after the dialog.
QStringList& DesignerGroups()
{
    // The function returns a reference that callers also assign to, so the fallback needs storage
    // that outlives the call.
    static QStringList none;
    if (gCordraftFrm)
        return gCordraftFrm->EntityGroups();
    // Refilled on every call without a designer, so a list assigned through the reference lasts
    // only until the next call.
    none = QStringList{QStringLiteral("Default")};
    return none;
}

// The group drop-down: a typed group joins the sorted list when the list
// drops down, when the box is left and when Apply starts, unless it is the
// reserved "E-TEXT".
class TGroupCombo : public QComboBox {
public:
    TGroupCombo()
    {
        setEditable(true);
        // The combo's own insertion is off because AddTypedGroup has to choose the sorted position
        // and turn away the reserved name.
        setInsertPolicy(QComboBox::NoInsert);
        SetTypingLimit(lineEdit(), 60);
        // The signal comes on Enter as well as when the edit loses the focus.
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { AddTypedGroup(); });
    }
    // False when the typed group is the reserved name (after the warning).
    bool AddTypedGroup()
    {
        // Empty text and a group already listed count as success and add nothing. The lookup
        // ignores letter case, so "header" matches an existing "Header".
        const QString g = currentText();
        if (g.isEmpty() || findText(g, Qt::MatchFixedString) >= 0)
            return true;
        // Compared without regard to case, so "e-text" is refused as well. The text stays in the
        // box for the caller to deal with.
        if (g.compare(QStringLiteral("E-TEXT"), Qt::CaseInsensitive) == 0) {
            ShowWarning(QStringLiteral("E-TEXT is reserved for use by Corvane.\r\nChoose another group name."));
            return false;
        }
        // Finds the first item that does not sort before the new one, which works only while the
        // list is sorted without regard to case. With Default, Header and Zone, "Logo" passes two
        // items and goes in at 2; a name after all the others ends at count() and is appended.
        int at = 0;
        while (at < count() && itemText(at).compare(g, Qt::CaseInsensitive) < 0)
            ++at;
        insertItem(at, g);
        setCurrentIndex(at);
        return true;
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << itemText(i);
        return items;
    }
    void showPopup() override
    {
        // Done before the list opens so that the typed group already appears in it. The result is
        // ignored: the list opens even after the warning about the reserved name.
        AddTypedGroup();
        QComboBox::showPopup();
    }
};

} // namespace

// ---- header and footer texts ----

void AddTextPages(TEntitySetupDlg& dlg, TldStaticText& t)
{
    // This flag decides the rest of the page. An edit text gets a 60 character limit, a name and a
    // group; a fixed text gets 120 characters and the macro list.
    const bool edit = t.type() == etEditText;
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));

    auto* text = new QLineEdit;
    SetTypingLimit(text, edit ? 60 : 120);
    text->setText(t.text);
    TEntitySetupDlg::TrimOnExit(text, true);
    QLineEdit* name = nullptr;
    TGroupCombo* group = nullptr;
    if (edit) {
        text->setToolTip(QStringLiteral("Text to be used unless replaced in the data file."));
        dlg.AddControl(QStringLiteral("DefaultEd"), text);
        main->addRow(QStringLiteral("Default Text"), text);
        name = ColumnNameEdit(dlg, QStringLiteral("NameEd"));
        // The name edit may be null; the cast then receives a null pointer and yields null, so the
        // label is left alone.
        if (auto* l = qobject_cast<QLabel*>(name ? main->labelForField(name) : nullptr))
            l->setText(QStringLiteral("Name"));
        group = new TGroupCombo;
        group->addItems(DesignerGroups());
        // A group that is not in the list falls back to the first entry, so the box starts with a
        // listed group.
        const int at = group->findText(t.group, Qt::MatchFixedString);
        group->setCurrentIndex(at >= 0 ? at : 0);
        dlg.AddControl(QStringLiteral("GroupCmb"), group);
        main->addRow(QStringLiteral("Group"), group);
    } else {
        text->setToolTip(QStringLiteral("Text to be displayed."));
        dlg.AddControl(QStringLiteral("StaticText"), text);
        main->addRow(QStringLiteral("Text"), text);
    }

    QFormLayout* alignForm = nullptr;
    QFormLayout* pos = SideBySide(main, &alignForm, QStringLiteral("Position"), QStringLiteral("Alignment"));
    TJvValidateEdit* x = TEntitySetupDlg::LengthEdit();
    TJvValidateEdit* y = TEntitySetupDlg::LengthEdit();
    // The maxima are set before the values are loaded.
    TEntitySetupDlg::BoundHorizontal(x);
    dlg.BoundVertical(y);
    dlg.AddControl(QStringLiteral("XEd"), x);
    dlg.AddControl(QStringLiteral("YEd"), y);
    pos->addRow(QStringLiteral("X"), x);
    pos->addRow(QStringLiteral("Y"), y);
    // The anchor is kept in pixels while the edits are loaded in inches: at 96 pixels per inch,
    // 240 becomes 2.5. DisplayToPixels makes the way back after the store.
    const double ppi = plat::Screen::pixelsPerInch();
    TEntitySetupDlg::ShowLength(x, t.anchor().x / ppi);
    TEntitySetupDlg::ShowLength(y, t.anchor().y / ppi);
    auto* angle = new TIntSpinBox;
    angle->setRange(-90, 90);
    angle->setSingleStep(15);
    // An angle outside the range is brought to the nearest end, so 120 shows as 90, and 90 is what
    // the store step then writes.
    angle->setValue(std::clamp(t.angle, -90, 90));
    dlg.AddControl(QStringLiteral("AngleIe"), angle);
    pos->addRow(QStringLiteral("Angle"), angle);

    // The alignment is a set of bits: 1 is centre, 2 is right and 8 is bottom, with left and top
    // as their absence. A value of 10 selects Right and Bottom, and the store step rebuilds it as
    // 2 + 8. The right bit is tested first, so it wins when both horizontal bits are set.
    TRadioGroup* horz =
        AddRadioGroup(dlg, alignForm, QStringLiteral("HorzGRb"), QStringLiteral("Horizontal Alignment"),
                      {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, 3,
                      (t.textAlign & 2) ? 2 : (t.textAlign & 1) ? 1 : 0);
    TRadioGroup* vert = AddRadioGroup(dlg, alignForm, QStringLiteral("VertGRb"), QStringLiteral("Vertical Alignment"),
                                      {QStringLiteral("Top"), QStringLiteral("Bottom")}, 2, (t.textAlign & 8) ? 1 : 0);

    QFormLayout* fontForm = nullptr;
    QFormLayout* bg = SideBySide(main, &fontForm, QStringLiteral("Background"), QStringLiteral("Font"));
    QRadioButton* transparent = Radio(QStringLiteral("TransparentRb"), QStringLiteral("Transparent"), dlg);
    transparent->setToolTip(QStringLiteral("Transparent background"));
    QRadioButton* opaque = Radio(QStringLiteral("OpaqueRb"), QStringLiteral("Opaque"), dlg);
    opaque->setToolTip(QStringLiteral("Filled background"));
    auto* fill = new TColorBtn;
    dlg.AddControl(QStringLiteral("FillColorBtn"), fill);
    ExclusiveRow(dlg, bg, {transparent, opaque});
    bg->addRow(QStringLiteral("Color"), fill);
    (t.fillBackground() ? opaque : transparent)->setChecked(true);
    fill->setColor(t.background());

    // The two kinds of text register their font controls under different names, so the branch
    // picks names and hint together.
    TFontPicker* font =
        edit ? NamedFontPicker(dlg, QStringLiteral("FontBtn"), QStringLiteral("FontColorBtn"),
                               QStringLiteral("Change the selected font."), t.font)
             : NamedFontPicker(dlg, QStringLiteral("Button1"), QStringLiteral("ColorBtn"),
                               QStringLiteral("Change the font settings."), t.font);
    // Registered once more under a key that is the same for both kinds of text.
    dlg.AddControl(QStringLiteral("FONT"), font);
    if (edit)
        font->colorButton()->setToolTip(QStringLiteral("Text color."));
    fontForm->addRow(font);

    if (!edit) {
        QFormLayout* macros = Group(main, QStringLiteral("Macros"));
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("#p = Current page number."), QStringLiteral("#t = Total number of pages."),
                        QStringLiteral("#x = Easting from Setup"), QStringLiteral("#y = Northing from Setup."),
                        QStringLiteral("#z = Elevation from Setup"), QStringLiteral("#d = Today's date.")});
        // Makes room for all six macros without scrolling: six row heights, the frame at top and
        // bottom and 4 spare pixels. Rows of 17 with a frame of 1 give 108. The items must be in
        // the list first, as the row height is measured from row 0.
        list->setMaximumHeight(list->sizeHintForRow(0) * 6 + 2 * list->frameWidth() + 4);
        dlg.AddControl(QStringLiteral("MacroLb"), list);
        auto* add = new QPushButton(QStringLiteral("&Add Macro"));
        dlg.AddControl(QStringLiteral("MacroBtn"), add);
        macros->addRow(list);
        macros->addRow(add);
        // The macro's two characters go in at the caret; the caret then
        // stands after the whole text.
        auto insert = [list, text] {
            if (!list->currentItem())
                return void(ShowWarning(QStringLiteral("You must first select a macro item.")));
            // The first two characters of an item are the macro itself, so "#p = Current page
            // number." gives "#p". A new item must keep that form.
            const QString macro = list->currentItem()->text().left(2);
            // The caret is read before setText, which moves it to the end. With "AB" and the caret
            // at 1, "#p" gives "A#pB".
            const int at = text->cursorPosition();
            text->setText(text->text().left(at) + macro + text->text().mid(at));
            // The click left the focus on the list or the button; returning it lets the user go on
            // typing at once.
            text->setFocus();
            text->setCursorPosition(int(text->text().size()));
        };
        QObject::connect(add, &QPushButton::clicked, &dlg, insert);
        // A click on an item inserts it straight away, while the button inserts the current item
        // again.
        QObject::connect(list, &QListWidget::itemClicked, &dlg, insert);
        // Selects the whole text when the dialog appears, so typing replaces it.
        OnDialogShow(dlg, [text] {
            text->setFocus();
            text->selectAll();
        });
        // Text made only of blanks is refused too, since the store step trims it and would leave
        // nothing.
        dlg.AddCheck([text] {
            return !text->text().trimmed().isEmpty() ||
                   TEntitySetupDlg::Refuse(text, QStringLiteral("The Text field can't be blank."));
        });
    } else {
        // A reserved group is refused: storing it would tie the text to
        // the data file's own section.
        dlg.AddCheck([group] {
            // Apply can start from the keyboard while the box still has the focus, so a group just
            // typed may not be in the list yet. Adding it here also makes sure that it is among
            // the items handed back to the designer.
            if (group->AddTypedGroup())
                return true;
            group->setFocus();
            group->lineEdit()->selectAll();
            return false;
        });
        AddBlankNameCheck(dlg, name);
    }
    dlg.AddStore([=, &t] {
        // Trimmed here as well, so outer blanks are not stored however Apply was started.
        t.text = text->text().trimmed();
        t.angle = angle->value();
        t.setFillBackground(opaque->isChecked());
        // The colour is stored for a transparent background too, so it is still there when the
        // user switches back to opaque.
        t.setBackground(fill->color());
        t.font = font->font();
        // An index of -1, meaning no button checked, counts as Left. The value is built afresh, so
        // bits other than 1, 2 and 8 do not survive.
        t.textAlign = std::max(0, horz->itemIndex()) + (vert->itemIndex() == 1 ? 8 : 0);
        if (group)
            t.group = group->currentText();
    });
    dlg.RememberItemFont(font);
    // Runs after the store step, so the text already has its new angle, font and alignment when
    // the anchor is set.
    dlg.AddAfterStore([=, &t] {
        // The edits hold display units and the anchor takes whole pixels, so a position can shift
        // by up to half a pixel in the rounding.
        t.setAnchorPoint(plat::Point{DisplayToPixels(x->Value()), DisplayToPixels(y->Value())});
        t.UpdateInches();
        // Assigns through the returned reference, which makes groups typed here available to the
        // next dialog while a designer is open.
        if (group)
            DesignerGroups() = group->Items();
    });
}

// ---- text column ----

void AddTextColumnPages(TEntitySetupDlg& dlg, TldTextColumn& c)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // Registered before the edge check, so a blank name is reported first.
    AddBlankNameCheck(dlg, ColumnNameEdit(dlg, QStringLiteral("NameEd")), false);
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));
    AddEdgeOrderCheck(dlg, edges);

    const TFrameAndFont ff = AddFrameAndFont(dlg, main, c.border, c.font);
    QCheckBox* frame = ff.frame;
    TFontPicker* font = ff.font;

    // Uses the same two low bits as the header texts: 2 is right, 1 is centre and neither is left.
    // The 256 that the store step adds does not touch them, so 258 is read as Right and stored as
    // 258 again.
    TRadioGroup* align = AddRadioGroup(dlg, main, QStringLiteral("TxtAlignGrp"), QStringLiteral("&Horizontal Alignment"),
                                       {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, 1,
                                       (c.alignment & 2) ? 2 : (c.alignment & 1) ? 1 : 0);

    QCheckBox* depth = Check(QStringLiteral("DepthCenterCb"), QStringLiteral("Depth Center"), dlg);
    depth->setToolTip(QStringLiteral("Centers the first line at the entered depth."));
    main->addRow(depth);
    depth->setChecked(c.depthCentre);

    TJvValidateEdit* margin = TEntitySetupDlg::FloatEdit(2);
    dlg.AddControl(QStringLiteral("MarginEd"), margin);
    main->addRow(QStringLiteral("Horizontal Margin"), margin);
    margin->SetValue(TEntitySetupDlg::ToDisplay(c.margin));

    // The widget pointers are copied, but the column is held by reference and must still exist
    // when Apply runs.
    dlg.AddStore([=, &c] {
        c.font = font->font();
        c.border = frame->isChecked();
        c.margin = TEntitySetupDlg::FromDisplay(margin->Value());
        // The value is rebuilt from the base 256 and the index, which drops other bits the column
        // had; no selection counts as Left.
        c.alignment = 256 + std::max(0, align->itemIndex());
        c.depthCentre = depth->isChecked();
    });
    dlg.RememberItemFont(font);
}
