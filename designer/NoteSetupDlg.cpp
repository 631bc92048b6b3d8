// The header and footer note dialog, for static and edit notes: the box,
// the name (edit notes only), the margins, the text with its larger editor,
// the alignment, the font and the outline and fill.
#include "designer/NoteEditDlg.h"
#include "foundation/HelpPages.h"
#include "designer/SetupPages.h"

#include "design/HeaderTexts.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace setupctl;

namespace {

// The text edit: a double click opens the larger editor.
class TNoteTextEdit : public QLineEdit {
public:
    // When empty, a double click keeps the usual line edit behaviour.
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (OnDblClick)
            OnDblClick();
        else
            QLineEdit::mouseDoubleClickEvent(e);
    }
};

} // namespace

// Builds the dialog around the note and returns it to the caller, who owns it; an entity that is
// not a static note or derived from one gives nullptr. The store step keeps a plain pointer to the
// note, so the note must outlive the dialog.
std::unique_ptr<TEntitySetupDlg> CreateNoteDlg(TldBase& e, QWidget* parent)
{
    auto* n = dynamic_cast<TldStaticNote*>(&e);
    if (!n)
        return nullptr;
    // The one switch between the two kinds of note: it decides the help topic, whether a name can
    // be entered and is stored, and whether the larger editor offers macros.
    const bool editNote = e.type() == etHeaderNote;
    auto dlg = std::make_unique<TEntitySetupDlg>(e, QStringLiteral("Header/Footer Note Setup"), TSetupPlacement::Own,
                                                 TNameMode::None, parent);
    dlg->setProperty("helpContext", editNote ? HelpTopic(26) : HelpTopic(31));
    dlg->pages()->setTabBarAutoHide(true);
    QFormLayout* main = dlg->Page(QStringLiteral("Main"));
    // Two columns above the text: box, name and alignment on the left;
    // margins, border and font on the right.
    auto* columns = new QWidget;
    auto* cl = new QHBoxLayout(columns);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* leftCol = new QWidget;
    auto* rightCol = new QWidget;
    auto* leftForm = new QFormLayout(leftCol);
    auto* rightForm = new QFormLayout(rightCol);
    leftForm->setContentsMargins(0, 0, 0, 0);
    rightForm->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(leftCol, 0, Qt::AlignTop);
    cl->addWidget(rightCol, 0, Qt::AlignTop);
    main->addRow(columns);

    // Position and margins in display units; the edges are held to the
    // farthest place the design reader takes.
    QGroupBox* positionBox = nullptr;
    QFormLayout* position = Group(leftForm, QStringLiteral("&Position"), &positionBox);
    const TInchRect loc = e.location();
    // These four edits are read again by the editor size, the order checks and StoreLocation, so
    // unsaved changes to the box already count there.
    TJvValidateEdit* left = EdgeEdit(*dlg, position, QStringLiteral("LeftIe"), QStringLiteral("LEFT"),
                                     QStringLiteral("Left"), loc.left, true, 0);
    TJvValidateEdit* top =
        EdgeEdit(*dlg, position, QStringLiteral("TopIe"), QStringLiteral("TOP"), QStringLiteral("Top"), loc.top, false, 0);
    TJvValidateEdit* right = EdgeEdit(*dlg, position, QStringLiteral("RightIe"), QStringLiteral("RIGHT"),
                                      QStringLiteral("Right"), loc.right, true, 0);
    TJvValidateEdit* bottom = EdgeEdit(*dlg, position, QStringLiteral("BottomIe"), QStringLiteral("BOTTOM"),
                                       QStringLiteral("Bottom"), loc.bottom, true, 0);

    // The name of the data file's note an edit note shows; a static note
    // has none.
    QGroupBox* nameBox = nullptr;
    QFormLayout* nameGroup = Group(leftForm, QStringLiteral("&Name"), &nameBox);
    auto* name = new QLineEdit;
    SetTypingLimit(name, 60);
    name->setText(editNote ? e.entityName() : QString());
    dlg->AddControl(QStringLiteral("NameEd"), name);
    nameGroup->addRow(name);
    // The check and the store trim again, since this signal comes only on Enter or when the field
    // loses the focus.
    QObject::connect(name, &QLineEdit::editingFinished, name, [name] { name->setText(name->text().trimmed()); });
    if (!editNote)
        EnableGroupBoxAndChildren(nameBox, false);

    QGroupBox* marginBox = nullptr;
    QFormLayout* margin = Group(rightForm, QStringLiteral("&Margin"), &marginBox);
    // Captures by reference, which holds only because it is called within this function and not
    // stored. It shows inches in display units; the store step converts them back with
    // FromDisplay.
    auto marginEdit = [&](const QString& ctl, const QString& label, double inches) {
        TJvValidateEdit* m = TEntitySetupDlg::LengthEdit(4);
        m->SetValue(TEntitySetupDlg::ToDisplay(inches));
        dlg->AddControl(ctl, m);
        margin->addRow(label, m);
        return m;
    };
    TJvValidateEdit* leftMargin = marginEdit(QStringLiteral("LeftMrgnEd"), QStringLiteral("Left"), n->margins.left);
    TJvValidateEdit* topMargin = marginEdit(QStringLiteral("TopMrgnEd"), QStringLiteral("Top"), n->margins.top);
    TJvValidateEdit* rightMargin = marginEdit(QStringLiteral("RightMrgnEd"), QStringLiteral("Right"), n->margins.right);
    TJvValidateEdit* bottomMargin =
        marginEdit(QStringLiteral("BottomMrgnEd"), QStringLiteral("Bottom"), n->margins.bottom);

    auto* text = new TNoteTextEdit;
    text->setToolTip(QStringLiteral("Double click to bring up a larger editor."));
    text->setText(n->text);
    dlg->AddControl(QStringLiteral("TextEd"), text);
    auto* more = new QPushButton(QStringLiteral("..."));
    more->setToolTip(QStringLiteral("Click for multiline editor."));
    // Keeps Enter in one of the fields from opening the editor.
    more->setAutoDefault(false);
    more->setFixedWidth(32);
    dlg->AddControl(QStringLiteral("EDbtn"), more);
    auto* textRow = new QWidget;
    auto* tl = new QHBoxLayout(textRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(text, 1);
    tl->addWidget(more);
    main->addRow(QStringLiteral("Text"), textRow);

    QButtonGroup* align = Choice(*dlg, leftForm, QStringLiteral("&Text Alignment"),
                                 {{"LeftAlignRb", "Left"}, {"CenterAlignRb", "Center"}, {"RightAlignRb", "Right"}},
                                 int(n->textAlign));
    // Registers the box around the buttons as a control too. It is found through the button with
    // id 0, so that id must exist in the group.
    dlg->AddControl(QStringLiteral("TxtAlignGrp"), align->button(0)->parentWidget());

    TFontPicker* font = NamedFontPicker(*dlg, QStringLiteral("FontBtn"), QStringLiteral("FontColorBtn"),
                                        QStringLiteral("Change the selected font."), n->font);
    font->colorButton()->setToolTip(QStringLiteral("Text color."));
    rightForm->addRow(font);

    QFormLayout* border = Group(rightForm, QStringLiteral("&Border"));
    QCheckBox* outline = Check(QStringLiteral("OutlineCb"), QStringLiteral("&Outline"), *dlg);
    // Bit 8 of the options is the outline and bit 16 the fill; the store step writes the same two
    // values.
    outline->setChecked(n->options & 8);
    auto* outlineColor = new TColorBtn;
    outlineColor->setColor(n->foreground());
    dlg->AddControl(QStringLiteral("OutlineColorBtn"), outlineColor);
    QCheckBox* fill = Check(QStringLiteral("FillCb"), QStringLiteral("&Fill"), *dlg);
    fill->setChecked(n->options & 16);
    auto* fillColor = new TColorBtn;
    fillColor->setColor(n->background());
    dlg->AddControl(QStringLiteral("FillColorBtn"), fillColor);
    border->addRow(outline, outlineColor);
    border->addRow(fill, fillColor);
    // A colour can be changed only while its box is ticked. The colour is still stored when its
    // button is greyed, so it is there when the box is ticked again.
    auto updateColorButtons = [=] {
        outlineColor->setEnabled(outline->isChecked());
        fillColor->setEnabled(fill->isChecked());
    };
    QObject::connect(outline, &QCheckBox::toggled, dlg.get(), updateColorButtons);
    QObject::connect(fill, &QCheckBox::toggled, dlg.get(), updateColorButtons);
    // The boxes were set before the signals were connected, so the first state has to be applied
    // by hand.
    updateColorButtons();

    // The larger editor, as large as the note's box; the box and margins
    // stay greyed while it is open.
    auto editText = [=] {
        EnableGroupBoxAndChildren(positionBox, false);
        EnableGroupBoxAndChildren(marginBox, false);
        // The destructor enables both boxes again however the function is left, after OK, Cancel
        // or an exception.
        struct TReenable {
            QGroupBox* a;
            QGroupBox* b;
            ~TReenable()
            {
                EnableGroupBoxAndChildren(a, true);
                EnableGroupBoxAndChildren(b, true);
            }
        } reenable{positionBox, marginBox};
        const int ppi = plat::Screen::pixelsPerInch();
        // Turns a field from display units to inches and then to whole pixels, with halves going
        // to the even number: 1.5 inches at 96 pixels per inch is 144, and 2.5 pixels become 2.
        auto px = [ppi](TJvValidateEdit* edit) {
            return plat::RoundHalfEven(TEntitySetupDlg::FromDisplay(edit->Value()) * ppi);
        };
        const plat::Rect r{px(left), px(top), px(right), px(bottom)};
        // The editor works on a copy, and the field changes only when it ends with OK. The note
        // itself is not touched until the dialog is stored.
        QString t = text->text();
        if (EditNoteText(t, r, !editNote, font->font(), text->window()))
            text->setText(t);
    };
    // The double click and the button share the same function, so both open the editor in the same
    // way.
    text->OnDblClick = editText;
    QObject::connect(more, &QPushButton::clicked, dlg.get(), editText);

    // Equal values pass, so a box of zero height is allowed. Both fields are in the same display
    // unit and need no conversion to be compared.
    dlg->AddCheck([=] {
        return top->Value() <= bottom->Value() ||
               TEntitySetupDlg::Refuse(bottom, QStringLiteral("The Bottom must be lower than the Top."));
    });
    dlg->AddCheck([=] {
        return left->Value() <= right->Value() ||
               TEntitySetupDlg::Refuse(left, QStringLiteral("The Left edge must be less than the Right."));
    });
    // The name box is disabled for a static note, which skips this check; for an edit note a name
    // of blanks alone is refused.
    dlg->AddCheck([=] {
        return !nameBox->isEnabled() || !name->text().trimmed().isEmpty() ||
               TEntitySetupDlg::Refuse(name, QStringLiteral("Enter a name."));
    });
    // Writes the fields to the note. The name is left alone for a static note, whose name field
    // was shown empty.
    dlg->AddStore([=] {
        if (editNote)
            n->setEntityName(name->text().trimmed());
        n->margins = TInchRect{TEntitySetupDlg::FromDisplay(leftMargin->Value()),
                               TEntitySetupDlg::FromDisplay(topMargin->Value()),
                               TEntitySetupDlg::FromDisplay(rightMargin->Value()),
                               TEntitySetupDlg::FromDisplay(bottomMargin->Value())};
        n->text = text->text();
        // The id is -1 when no button is checked, and the note then keeps its alignment. Otherwise
        // the button's id is stored as the alignment, the reverse of the value passed to Choice.
        if (align->checkedId() >= 0)
            n->textAlign = align->checkedId();
        n->font = font->font();
        StoreItemFont(n->font);
        // Only the outline and fill bits belong to a note.
        n->options = std::uint8_t((outline->isChecked() ? 8 : 0) | (fill->isChecked() ? 16 : 0));
        n->setForeground(outlineColor->color());
        n->setBackground(fillColor->color());
    });
    // The box is stored apart from the other fields, from the four edge edits in the order left,
    // top, right, bottom.
    dlg->StoreLocation(left, top, right, bottom);
    return dlg;
}
