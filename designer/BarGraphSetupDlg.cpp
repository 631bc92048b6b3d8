/*
 * Builds the pages of the bar graph dialog and ties their controls to one TldHistogram. The
 * controls are filled from the graph first, then a refresh function links their enabled states,
 * and last come the checks and the store that Apply uses. Until that store runs, the appearance
 * settings live in the controls alone. The callbacks keep pointers to the controls and a reference
 * to the graph, so both have to last as long as the dialog can call them.
 */
#include "designer/SetupPages.h"

#include "design/BarGraphColumns.h"
#include "designer/ValueColumnSetup.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

using namespace setupctl;
using valuecol::TFillSwatchBox;

namespace {

// The name edit of the dialog becomes the text of a drop-down of the names
// of the body's bar graphs, bar graph values and interval texts; the edit
// keeps its trimming when left. Returns the edit.
QLineEdit* NameDropDown(TEntitySetupDlg& dlg)
{
    // Null when no line edit is registered under this key. The drop-down and its store are still
    // set up then, and the null result makes the blank name check pass.
    auto* edit = qobject_cast<QLineEdit*>(dlg.Control(QStringLiteral("ENTNAME")));
    // The store callback reads this text after the function has returned, so it lives on the heap
    // and the callback's copy of the pointer keeps it alive.
    auto name = std::make_shared<QString>(dlg.entity().entityName());
    QComboBox* cmb = NameCombo(dlg, QStringLiteral("NameCmb"), {etHistogram, etHistText, etIntervalText}, *name, dsBody);
    // Apply stores the drop-down's text, trimmed, as the entity name.
    dlg.AddStore([name, entity = &dlg.entity()] { entity->setEntityName(name->trimmed()); });
    if (!edit)
        return nullptr;
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // takeRow hands the row back without deleting its widgets; removeRow would destroy the edit
    // that is about to move into the drop-down. The caller then owns the layout items, so the old
    // label and both items are deleted here. Deleting the field item leaves the edit itself alone.
    QFormLayout::TakeRowResult row = main->takeRow(edit);
    if (row.labelItem) {
        delete row.labelItem->widget();
        delete row.labelItem;
    }
    delete row.fieldItem;
    // Taken before the edit changes hands and set again afterwards, so the drop-down starts with
    // the text the edit was showing.
    const QString text = edit->text();
    // The combo box takes ownership of the edit from here on; the pointer returned below stays
    // valid as long as the combo box does.
    cmb->setLineEdit(edit);
    cmb->setCurrentText(text);
    main->insertRow(0, QStringLiteral("&Name"), cmb);
    return edit;
}

} // namespace

void AddHistogramPages(TEntitySetupDlg& dlg, TldHistogram& h)
{
    // ---- Main ----
    AddBlankNameCheck(dlg, NameDropDown(dlg));
    // Kept for the check of the edge order, which is registered only after the checks of the scale
    // values.
    const TColumnEdges edges = valuecol::PositionGroup(dlg);
    QFormLayout* g = Group(dlg.Page(QStringLiteral("Main")), QStringLiteral("&Scaling"));
    QCheckBox* log = AddScaling(dlg, g, h.leftValue, h.rightValue, h.linear,
                                QStringLiteral("Plot the bars from left to right"),
                                QStringLiteral("Plot the curve from high to low values"));
    valuecol::TrackLogMinimum(dlg, log);
    // Equal values count as high to low.
    if (h.leftValue == h.rightValue)
        static_cast<QRadioButton*>(dlg.Control(QStringLiteral("HighLowBtn")))->setChecked(true);
    QRadioButton* manual = Radio(QStringLiteral("ManualRb"), QStringLiteral("Manual"), dlg);
    QRadioButton* automatic = Radio(QStringLiteral("AutomaticRb"), QStringLiteral("Automatic"), dlg);
    automatic->setToolTip(QStringLiteral("Selects the minimum and maximum values for the bar graph"));
    // Mode 1 selects Automatic and mode 0 Manual, while a greater stored value checks neither
    // button here. The store writes 0 when Manual is checked and 1 otherwise.
    ExclusiveRow(dlg, g, {manual, automatic});
    (h.scaleMode == 1 ? automatic : manual)->setChecked(h.scaleMode <= 1);

    // ---- Appearance ----
    QFormLayout* look = dlg.Page(QStringLiteral("Appearance"));
    QFormLayout* fill = Group(look, QStringLiteral("Fill Type"));
    const valuecol::TValueColorControls colors = valuecol::ValueColorControls(dlg, h.valueColor, h.minColor, h.maxColor);
    QRadioButton* single = colors.single;
    QRadioButton* byValue = colors.byValue;
    auto* swatches = new TFillSwatchBox;
    swatches->setBrushStyle(h.barBrush.style);
    dlg.AddControl(QStringLiteral("HistFillPb"), swatches);
    TColorBtn* patternColor = valuecol::ColorButton(dlg, QStringLiteral("PatternColorBtn"), h.barBrush.color);
    TColorBtn* minColor = colors.minColor;
    TColorBtn* maxColor = colors.maxColor;
    fill->addRow(single);
    fill->addRow(swatches);
    fill->addRow(QStringLiteral("Color"), patternColor);
    fill->addRow(byValue);
    fill->addRow(QStringLiteral("Minimum Value Color"), minColor);
    fill->addRow(QStringLiteral("Maximum Value Color"), maxColor);
    fill->addRow(colors.ramp);
    TColorBtn* outline = valuecol::ColorButton(dlg, QStringLiteral("OutlineColorBtn"), h.barPen.color);
    look->addRow(QStringLiteral("Bar Outline Color"), outline);
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("Column &Border"), dlg);
    frame->setChecked(h.border);
    look->addRow(frame);
    QCheckBox* fillBg = Check(QStringLiteral("FillBGCb"), QStringLiteral("&Background Color"), dlg);
    fillBg->setChecked(h.fillBackground());
    TColorBtn* bgColor = valuecol::ColorButton(dlg, QStringLiteral("BGColorBtn"), h.background());
    bgColor->setToolTip(QStringLiteral("Column background color"));
    look->addRow(fillBg, bgColor);

    // ---- Grids ----
    dlg.AddValueGrid(h.valueGrid, log);
    dlg.AddDepthGrid(h.depthGrid);
    QCheckBox* onTop = Check(QStringLiteral("GridOnTopCb"), QStringLiteral("Grids On Top"), dlg);
    onTop->setChecked(h.gridsOnTop);
    QFormLayout* grids = dlg.Page(QStringLiteral("Grid"));
    grids->addRow(onTop);
    QTabWidget* pages = dlg.pages();
    // The tab is found through the widget that carries the form layout. Only its caption changes;
    // the page is still looked up as "Grid".
    pages->setTabText(pages->indexOf(grids->parentWidget()), QStringLiteral("Grids"));
    // These lookups must follow AddValueGrid and AddDepthGrid. A static_cast tests nothing at run
    // time, so the keys have to stay tied to controls of these classes.
    auto* valueGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("ValueGridCb")));
    auto* depthGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("DepthGridCB")));
    valueGrid->setToolTip(QStringLiteral("Display vertical grid lines."));
    depthGrid->setText(QStringLiteral("P&lot Depth Grid"));
    depthGrid->setToolTip(QStringLiteral("Display a horizontal line grid."));
    for (const char* key : {"MajValueEd", "MinValueEd"})
        static_cast<QSpinBox*>(dlg.Control(QString::fromLatin1(key)))->setMaximum(99999);

    // ---- the refresh ----
    auto update = [=] {
        // Drawing order matters only when at least one grid is shown. Disabling the box does not
        // clear it, so the stored setting survives switching both grids off.
        onTop->setEnabled(valueGrid->isChecked() || depthGrid->isChecked());
        // The pattern and its color apply to the single fill only; with coloring by value they are
        // greyed out but keep their settings.
        patternColor->setEnabled(single->isChecked());
        swatches->setEnabled(single->isChecked());
        colors.Update();
    };
    // Each connection holds its own copy of the refresh function, which captured the control
    // pointers by value because it runs after this function has returned. With the dialog as
    // context, the connections end when it is destroyed.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{single, byValue, valueGrid, depthGrid})
        QObject::connect(b, &QAbstractButton::toggled, &dlg, update);
    minColor->OnChange = update;
    maxColor->OnChange = update;
    // The controls got their states before the connections existed, so one direct call sets the
    // enabled states for the first showing.
    update();

    // ---- Apply ----
    auto* minEd = static_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MinValueRE")));
    auto* maxEd = static_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MaxValueRe")));
    // A logarithm needs a value above 0. A minimum of 0 with a maximum of 100 therefore passes
    // with linear scaling and is refused with logarithmic scaling.
    dlg.AddCheck([log, minEd] {
        return !log->isChecked() || minEd->Value() > 0 ||
               valuecol::RefuseWithWarning(minEd,
                                         QStringLiteral("The Minimum Value must be greater than 0 with Logarithmic Scaling"));
    });
    // Not redundant beside the minimum check: with a minimum of 1 and a maximum of 0 that one
    // passes, and this one points the user at the edit that is wrong.
    dlg.AddCheck([log, maxEd] {
        return !log->isChecked() || maxEd->Value() > 0 ||
               valuecol::RefuseWithWarning(maxEd,
                                         QStringLiteral("The Maximum Value must be greater than 0 with Logarithmic Scaling"));
    });
    // Strict, so equal values are refused as well: 5 and 5 does not pass. The plotting direction
    // comes from the radio buttons, not from entering the values in reverse.
    dlg.AddCheck([minEd, maxEd] {
        return minEd->Value() < maxEd->Value() ||
               TEntitySetupDlg::Refuse(minEd, QStringLiteral("The maximum value must be greater than the minimum value."));
    });
    AddEdgeOrderCheck(dlg, edges);
    // The scale limits, the grids and the edges are missing here because they were handed to the
    // helpers above. The control pointers are copied, but the graph is captured by reference.
    dlg.AddStore([=, &h] {
        h.scaleMode = manual->isChecked() ? 0 : 1;
        h.valueColor = byValue->isChecked();
        h.barBrush.style = swatches->brushStyle(h.barBrush.style);
        h.barBrush.color = patternColor->color();
        h.minColor = minColor->color();
        h.maxColor = maxColor->color();
        h.barPen.color = outline->color();
        h.border = frame->isChecked();
        h.setBackground(bgColor->color());
        h.setFillBackground(fillBg->isChecked());
        h.gridsOnTop = onTop->isChecked();
    });
}
