// The bar-graph value column's dialog: the linked bar graph by name, the
// edges, the text's side and background, the font and the decimals.
#include "designer/SetupPages.h"
#include "foundation/ui/NumberFields.h"

#include "design/BarGraphColumns.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <limits>

using namespace setupctl;

// Returns nullptr for an entity of another class, so the caller has to test the result. The dialog
// keeps a plain pointer to the entity, which must live as long as the dialog does.
std::unique_ptr<TEntitySetupDlg> CreateHistValueDlg(TldBase& e, QWidget* parent)
{
    auto* h = dynamic_cast<TldHistText*>(&e);
    if (!h)
        return nullptr;
    auto dlg = std::make_unique<TEntitySetupDlg>(e, QStringLiteral("Bargraph Value Setup"), TSetupPlacement::Own,
                                                 TNameMode::None, parent);
    // The dialog has a single page, so its tab bar is hidden.
    dlg->pages()->setTabBarAutoHide(true);
    QFormLayout* main = dlg->Page(QStringLiteral("Main"));

    // The name: one of the body's bar graphs, bar-graph values or interval
    // texts, or any name typed. The combo box keeps it until Apply.
    auto name = std::make_shared<QString>(e.entityName());
    QComboBox* nameCmb = NameCombo(*dlg, QStringLiteral("NameCmb"), {etHistogram, etHistText, etIntervalText}, *name, dsBody);
    Group(main, QStringLiteral("Name"))->addRow(nameCmb);

    const TColumnEdges edges =
        AddColumnEdges(*dlg, Group(main, QStringLiteral("Position")), QStringLiteral("LeftEd"), QStringLiteral("RightEd"));

    QFormLayout* align = Group(main, QStringLiteral("Text Alignment"));
    QRadioButton* leftRb = Radio(QStringLiteral("LeftRb"), QStringLiteral("Left"), *dlg);
    QRadioButton* rightRb = Radio(QStringLiteral("RightRb"), QStringLiteral("Right"), *dlg);
    ExclusiveRow(*dlg, align, {leftRb, rightRb});
    ((h->alignment & 2) ? rightRb : leftRb)->setChecked(true);

    QCheckBox* opaque = Check(QStringLiteral("OpaqueCb"), QStringLiteral("Opaque Text background"), *dlg);
    opaque->setChecked(h->opaque);
    QCheckBox* outline = Check(QStringLiteral("OutlineCb"), QStringLiteral("Draw &Column Outline"), *dlg);
    outline->setChecked(h->border);
    main->addRow(opaque);
    main->addRow(outline);

    TFontPicker* font = NamedFontPicker(*dlg, QStringLiteral("Button1"), QStringLiteral("ColorBtn"),
                                        QStringLiteral("Change the font to be used."), h->font);
    // Registers the font picker under a further key, so FONT finds the same widget.
    dlg->AddControl(QStringLiteral("FONT"), font);
    main->addRow(font);

    auto* decimals = new TIntSpinBox;
    // The range is set before the value because a spin box clamps to its range. With the whole int
    // range the stored decimals are shown unchanged, even a negative number.
    decimals->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    decimals->setValue(h->decimals);
    dlg->AddControl(QStringLiteral("DecimalEd"), decimals);
    Group(main, QStringLiteral("Decimals"))->addRow(decimals);

    // A name of nothing but spaces counts as blank and is refused. The trimming is for this test
    // alone; the name is stored as it was typed.
    dlg->AddCheck([nameCmb] {
        return !nameCmb->currentText().trimmed().isEmpty() ||
               TEntitySetupDlg::Refuse(nameCmb, QStringLiteral("The Entity Name can't be blank."));
    });
    AddEdgeOrderCheck(*dlg, edges);
    // Captured by value: the closure shares ownership of the name string and copies the control
    // pointers, since all these locals are gone when Apply runs.
    dlg->AddStore([=] {
        h->setEntityName(*name);
        // Only the bit with value 2 decided which button was ticked, and just 2 or 0 is written
        // back: a stored 3 shows as Right and becomes 2, a stored 1 shows as Left and becomes 0.
        h->alignment = rightRb->isChecked() ? 2 : 0;
        h->opaque = opaque->isChecked();
        h->border = outline->isChecked();
        h->font = font->font();
        // Is passed the entity's own font, so it has to come after the assignment.
        StoreItemFont(h->font);
        h->decimals = decimals->value();
    });
    return dlg;
}
