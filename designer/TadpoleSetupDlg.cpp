// "Tadpole Options": the tadpole style, the colour by column or fixed, a
// fixed or value-based symbol size, and the column's value and depth grids.

#include "designer/SetupPages.h"

#include "design/SymbolColumns.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

using namespace setupctl;

namespace {

// Radio buttons in a group box registered as `key`; ids 0, 1, ... and the
// button of `current` checked (none when it is out of range).
QButtonGroup* RadioGroup(TEntitySetupDlg& dlg, QFormLayout* page, const QString& key, const QString& title,
                         const QStringList& items, int current)
{
    QGroupBox* box = nullptr;
    QFormLayout* g = Group(page, title, &box);
    dlg.AddControl(key, box);
    auto* group = new QButtonGroup(&dlg);
    // Each button's id is its index, and its object name is the key plus that index, so
    // "TadStyleRgb" yields TadStyleRgb0 to TadStyleRgb2. The ids are what the store step reads
    // back, so the order of the item texts must match the stored values.
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i]);
        r->setObjectName(key + QString::number(i));
        group->addButton(r, i);
        r->setChecked(i == current);
        g->addRow(r);
    }
    return group;
}

// Two forms side by side in one row of a page.
std::pair<QFormLayout*, QFormLayout*> SideBySide(QFormLayout* page)
{
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    QFormLayout* forms[2];
    // The loop variable is a reference to the array slot, so assigning it fills forms[0] and then
    // forms[1].
    for (QFormLayout*& f : forms) {
        auto* w = new QWidget;
        f = new QFormLayout(w);
        f->setContentsMargins(0, 0, 0, 0);
        // Equal stretch gives both halves the same share of the width, and the top alignment keeps
        // the shorter form from being centred beside the taller one.
        hl->addWidget(w, 1, Qt::AlignTop);
    }
    page->addRow(row);
    return {forms[0], forms[1]};
}

// Makes a length edit that shows inches in display units and registers it under the key. The
// caller still has to put it on a form.
TJvValidateEdit* SizeEdit(TEntitySetupDlg& dlg, const QString& key, double inches)
{
    TJvValidateEdit* e = TEntitySetupDlg::LengthEdit(4);
    e->SetValue(TEntitySetupDlg::ToDisplay(inches));
    dlg.AddControl(key, e);
    return e;
}

} // namespace

// Fills the controls from the column, then queues the checks and the store step that writes them
// back. The store lambda copies the widget pointers but holds the column by reference, so the
// column must outlive the dialog.
void AddTadpolePages(TEntitySetupDlg& dlg, TldTadpole& t)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QLineEdit* name = ColumnNameEdit(dlg, QStringLiteral("NameEd"));
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));

    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("Frame Column"), dlg);
    frame->setChecked(t.border);
    main->addRow(frame);
    const auto [styleCol, colorCol] = SideBySide(main);
    QButtonGroup* style = RadioGroup(dlg, styleCol, QStringLiteral("TadStyleRgb"), QStringLiteral("Style"),
                                     {QStringLiteral("Solid"), QStringLiteral("Circle"), QStringLiteral("Crossed Circle")},
                                     t.style);
    // Id 0 stands for the colour by column and id 1 for the fixed colour, the reverse of the
    // flag's numeric value. The store step relies on this when it compares the checked id with 0.
    QButtonGroup* colorMode = RadioGroup(dlg, colorCol, QStringLiteral("ColorRgp"), QStringLiteral("Color"),
                                         {QStringLiteral("Column Based"), QStringLiteral("Fixed")}, t.dataColor ? 0 : 1);
    QFormLayout* fixedColor = Group(colorCol, QStringLiteral("Fixed or Default"));
    auto* color = new TColorBtn;
    color->setColor(t.color);
    dlg.AddControl(QStringLiteral("ColorBtn"), color);
    fixedColor->addRow(color);

    QFormLayout* size = Group(main, QStringLiteral("Size"));
    QRadioButton* valueBased = Radio(QStringLiteral("ValueBasedRb"), QStringLiteral("Value Based"), dlg);
    QRadioButton* fixedSize = Radio(QStringLiteral("FixedSizeRb"), QStringLiteral("Fixed"), dlg);
    ExclusiveRow(dlg, size, {valueBased, fixedSize});
    (t.valueSize ? valueBased : fixedSize)->setChecked(true);
    const auto [fixedCol, valueCol] = SideBySide(size);
    QGroupBox* fixedGp = nullptr;
    QFormLayout* fixed = Group(fixedCol, QStringLiteral("Fixed"), &fixedGp);
    dlg.AddControl(QStringLiteral("FixedGp"), fixedGp);
    TJvValidateEdit* fixedEd = SizeEdit(dlg, QStringLiteral("FixedSizeEd"), t.size);
    fixed->addRow(QStringLiteral("Size"), fixedEd);
    QGroupBox* valueGp = nullptr;
    QFormLayout* byValue = Group(valueCol, QStringLiteral("Value Based"), &valueGp);
    dlg.AddControl(QStringLiteral("ValueGp"), valueGp);
    TJvValidateEdit* minEd = SizeEdit(dlg, QStringLiteral("MinSizeEd"), t.minSize);
    TJvValidateEdit* maxEd = SizeEdit(dlg, QStringLiteral("MaxSizeEd"), t.maxSize);
    byValue->addRow(QStringLiteral("Minimum Size"), minEd);
    byValue->addRow(QStringLiteral("Maximum Size"), maxEd);

    // Only the box of the chosen size mode can be edited. The lambda captures by value because it
    // runs long after this function has returned.
    auto update = [=] {
        fixedGp->setEnabled(fixedSize->isChecked());
        valueGp->setEnabled(valueBased->isChecked());
    };
    // One connection is enough: the two buttons exclude each other, so this one toggles whichever
    // of them is clicked.
    QObject::connect(valueBased, &QRadioButton::toggled, &dlg, update);
    // The initial choice was made before the connection existed, so the boxes need this one direct
    // call to start in the right state.
    update();

    // The grids: the value grid is always linear.
    dlg.AddValueGrid(t.valueGrid);
    dlg.AddDepthGrid(t.depthGrid);

    // A blank name is checked before the edge order, so it is the first of the two to be reported.
    AddBlankNameCheck(dlg, name);
    AddEdgeOrderCheck(dlg, edges);
    dlg.AddStore([=, &t] {
        t.border = frame->isChecked();
        // With a style outside 0 to 2 no button starts checked and the id is -1. The column then
        // keeps its old style; casting -1 to a byte would store 255.
        if (style->checkedId() >= 0)
            t.style = std::uint8_t(style->checkedId());
        t.dataColor = colorMode->checkedId() == 0;
        t.color = color->color();
        t.valueSize = valueBased->isChecked();
        // Both groups are stored, the disabled one too.
        t.size = TEntitySetupDlg::FromDisplay(fixedEd->Value());
        // The sizes go back through the inverse of the conversion SizeEdit made, so the column
        // holds inches whatever unit the dialog shows.
        t.minSize = TEntitySetupDlg::FromDisplay(minEd->Value());
        t.maxSize = TEntitySetupDlg::FromDisplay(maxEd->Value());
        t.valueGrid.linear = true;
    });
}
