/*
 * Builds the setup pages of a curve column in a shared dialog: main settings, appearance, grid and
 * legend. Controls are loaded from the curve as they are made, and many are registered with the
 * dialog under a name by which they can be found again. One refresh closure works out which
 * controls are enabled, and the signals of the controls it depends on lead to it. The grid rows
 * must exist before that closure is made, since their boxes are looked up by name. Checks for
 * Apply and a store that copies the controls back come last, so the curve must outlive the
 * dialog's use of it.
 */
#include "designer/SetupPages.h"
#include "foundation/ui/NumberFields.h"

#include "design/CurveColumns.h"
#include "designer/CurveSymbolDlg.h"
#include "designer/ValueColumnSetup.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>

using namespace setupctl;

namespace {

// The styles that draw symbols and those that fill.
bool StyleHasSymbols(int style)
{
    // The numbers are positions in the Style choice below: 1 is Line and Symbol, 2 is Symbol, 5 is
    // Filled and Symbol. Reordering that list means changing both helpers.
    return style == 1 || style == 2 || style == 5;
}

bool StyleFills(int style)
{
    // Style 4 is Filled. Style 5 counts here and as a symbol style, so it enables both groups of
    // controls.
    return style == 4 || style == 5;
}

} // namespace

void AddCurvePages(TEntitySetupDlg& dlg, TldCurve& c)
{
    // ---- Main ----
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    AddBlankNameCheck(dlg, ColumnNameEdit(dlg, QStringLiteral("NameEd")));
    QCheckBox* trueDepth =
        Check(QStringLiteral("TrueDepthCb"), QStringLiteral("True Vertical Depth Curve (TVD uses Orientation data)"), dlg);
    trueDepth->setChecked(c.trueDepth);
    main->addRow(trueDepth);
    QRadioButton* vert = Radio(QStringLiteral("VertDipRb"), QStringLiteral("Dip from vertical"), dlg);
    QRadioButton* horz = Radio(QStringLiteral("HorzDipRb"), QStringLiteral("Dip from horizontal"), dlg);
    ExclusiveRow(dlg, main, {vert, horz});
    (c.dipFromVertical ? vert : horz)->setChecked(true);
    AddEdgeOrderCheck(dlg, valuecol::PositionGroup(dlg));

    QFormLayout* g = Group(main, QStringLiteral("&Scaling"));
    // The end values and the linear flag are handed over here and do not appear in the store at
    // the end. The returned Logarithmic box is needed again for the minimum tracking, the value
    // grid and the refresh.
    QCheckBox* log = AddScaling(dlg, g, c.leftValue, c.rightValue, c.linear, QStringLiteral("Plot the curve from left to right"),
                                QStringLiteral("Plot the curve from right to left"));
    valuecol::TrackLogMinimum(dlg, log);
    // The buttons' ids follow their order, 0 for Manual, 1 for Automatic and 2 for Scale Table,
    // and are the same numbers as scaleMode.
    QButtonGroup* scale = ExclusiveRow(dlg, g,
                                       {Radio(QStringLiteral("ManualRb"), QStringLiteral("&Manual"), dlg),
                                        Radio(QStringLiteral("AutomaticRb"), QStringLiteral("&Automatic"), dlg),
                                        Radio(QStringLiteral("TableRb"), QStringLiteral("Scale &Table"), dlg)});
    // The group returns null for an id it does not have, so an unknown mode leaves all three
    // buttons clear instead of crashing.
    if (QAbstractButton* b = scale->button(c.scaleMode))
        b->setChecked(true);
    QRadioButton* l2r = Radio(QStringLiteral("L2RBtn"), QStringLiteral("Fill Left To Right"), dlg);
    QRadioButton* r2l = Radio(QStringLiteral("R2LBtn"), QStringLiteral("Fill Right To Left"), dlg);
    // A group separate from the scale mode, although both sit in the same box, so that picking a
    // fill direction does not clear the mode.
    ExclusiveRow(dlg, g, {l2r, r2l});
    (c.fillLeftToRight ? l2r : r2l)->setChecked(true);

    // ---- Appearance ----
    QFormLayout* look = dlg.Page(QStringLiteral("Appearance"));
    QButtonGroup* style = Choice(dlg, look, QStringLiteral("Style"),
                                 {{"stLineRb", "&Line"},
                                  {"stLineSymRb", "Line and &Symbol"},
                                  {"stSymbolRb", "S&ymbol"},
                                  {"stBlockRb", "&Block"},
                                  {"stFilledRb", "&Filled"},
                                  {"stFilledSymRb", "Filled and Symbol"}},
                                 c.style);
    auto* line = new TPenPicker;
    dlg.AddControl(QStringLiteral("LineBtn"), line);
    line->setPen(c.pen);
    look->addRow(QStringLiteral("  Line"), line);

    auto* symbol = new TCurveSymbolPanel;
    dlg.AddControl(QStringLiteral("SymbolPnl"), symbol);
    dlg.AddControl(QStringLiteral("SymbolImg"), symbol->image());
    // The size is known by its label and by the field it edits.
    dlg.AddControl(QStringLiteral("SymSizeLbl"), symbol->sizeLabel());
    dlg.AddControl(QStringLiteral("SIZE"), symbol->sizeLabel());
    symbol->kind = c.symbolKind;
    symbol->colour = c.symbolColor;
    symbol->setSize(c.symbolSize);
    // The kind and colour are plain members and assigning them draws nothing, so the preview is
    // refreshed after all three values are set.
    symbol->ShowSymbolPreview();
    look->addRow(symbol);

    QGroupBox* fillBox = nullptr;
    QFormLayout* fill = Group(look, QStringLiteral("Fill Type"), &fillBox);
    fillBox->setObjectName(QStringLiteral("FillTypeGb"));
    // Supplies the Single and by-value buttons, the two end colours and the ramp. They are given
    // their rows below, and colors.Update() in the refresh keeps them in step.
    const valuecol::TValueColorControls colors = valuecol::ValueColorControls(dlg, c.valueColor, c.minColor, c.maxColor);
    QRadioButton* single = colors.single;
    QRadioButton* byValue = colors.byValue;
    TColorBtn* fillColor = valuecol::ColorButton(dlg, QStringLiteral("FillColorBtn"), c.background());
    TColorBtn* minColor = colors.minColor;
    TColorBtn* maxColor = colors.maxColor;
    fill->addRow(single, fillColor);
    fill->addRow(byValue);
    fill->addRow(QStringLiteral("Minimum Color"), minColor);
    fill->addRow(QStringLiteral("Maximum Color"), maxColor);
    fill->addRow(colors.ramp);

    // The ids run from 0 for None and 1 for Truncate to 2 for Wrap and 3 for 10x. The refresh and
    // the store rely on this order.
    QButtonGroup* wrap = Choice(dlg, look, QStringLiteral("&Wrap"),
                                {{"wrNoneRb", "&None"}, {"wrTruncRb", "&Truncate"}, {"wrTwoXRb", "&Wrap"},
                                 {"wrTenXRb", "Wrap - &10x"}},
                                c.wrap);
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setChecked(c.border);
    look->addRow(frame);

    // ---- Grid ----
    dlg.AddValueGrid(c.valueGrid, log);
    QCheckBox* onTop = Check(QStringLiteral("GridOnTopCb"), QStringLiteral("Grids On Top"), dlg);
    onTop->setChecked(c.gridsOnTop);
    dlg.Page(QStringLiteral("Grid"))->addRow(onTop);
    dlg.AddDepthGrid(c.depthGrid);
    auto* valueGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("ValueGridCB")));
    auto* depthGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("DepthGridCb")));

    // ---- Legend ----
    QFormLayout* leg = dlg.Page(QStringLiteral("Legend"));
    // A read-only alias for loading. The store writes through c.legend instead.
    const TCurveLegend& L = c.legend;
    QCheckBox* legendCb = Check(QStringLiteral("LegendCb"), QStringLiteral("Plot &Legends"), dlg);
    legendCb->setChecked(L.enabled);
    leg->addRow(legendCb);
    QGroupBox* intervalBox = nullptr;
    QFormLayout* iv = Group(leg, QStringLiteral("&Intervals"), &intervalBox);
    intervalBox->setObjectName(QStringLiteral("IntervalGB"));
    TJvValidateEdit* depthEd = TEntitySetupDlg::LengthEdit(9);
    depthEd->SetValue(L.interval);
    dlg.AddControl(QStringLiteral("DepthEd"), depthEd);
    TJvValidateEdit* offsetEd = TEntitySetupDlg::FloatEdit(4);
    offsetEd->SetValue(L.offset);
    dlg.AddControl(QStringLiteral("OffsetEd"), offsetEd);
    auto* labelsEd = new TIntSpinBox;
    // The range comes first because a spin box limits each value to its current range, and the
    // default upper end of 99 would cut a larger count.
    labelsEd->setRange(2, 99999);
    // A stored count of 0 or 1 shows as 2, and that 2 is what the store writes back even if the
    // user leaves the field alone.
    labelsEd->setValue(std::max(2, L.labels));
    dlg.AddControl(QStringLiteral("LabelsEd"), labelsEd);
    QCheckBox* change = Check(QStringLiteral("ChangeCb"), QStringLiteral("Display With Scale &Change"), dlg);
    change->setChecked(L.onChange);
    iv->addRow(QStringLiteral("Depth Between Labels"), depthEd);
    iv->addRow(QStringLiteral("Offset From Depth"), offsetEd);
    iv->addRow(QStringLiteral("Labels per Line"), labelsEd);
    iv->addRow(change);
    QGroupBox* labelBox = nullptr;
    QFormLayout* lb = Group(leg, QStringLiteral("&Labels"), &labelBox);
    labelBox->setObjectName(QStringLiteral("LabelGB"));
    auto* font = new TFontPicker;
    font->setFont(L.font);
    dlg.AddControl(QStringLiteral("FontBtn"), font);
    dlg.AddControl(QStringLiteral("FontColorBtn"), font->colorButton());
    QCheckBox* transparent = Check(QStringLiteral("TransparentCb"), QStringLiteral("&Transparent"), dlg);
    transparent->setChecked(L.transparent);
    auto* angle = new QComboBox;
    angle->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    // Only -90 counts as Vertical. Another angle, such as 45, shows as Horizontal and is saved as
    // 0.
    angle->setCurrentIndex(L.angle == -90 ? 1 : 0);
    dlg.AddControl(QStringLiteral("FontAngleCmb"), angle);
    auto* decimals = new TIntSpinBox;
    decimals->setRange(0, 9);
    // Limited to what the field can show, so 12 decimals load as 9.
    decimals->setValue(std::clamp(L.decimals, 0, 9));
    dlg.AddControl(QStringLiteral("DecimalsEd"), decimals);
    lb->addRow(font);
    lb->addRow(transparent);
    lb->addRow(QStringLiteral("Orientation"), angle);
    lb->addRow(QStringLiteral("Decimal Places"), decimals);

    // ---- the refresh ----
    auto update = [=] {
        // The dip reference applies to a true depth curve alone. While disabled, the two buttons
        // keep their choice and it is still saved.
        vert->setEnabled(trueDepth->isChecked());
        horz->setEnabled(trueDepth->isChecked());
        intervalBox->setEnabled(legendCb->isChecked());
        labelBox->setEnabled(legendCb->isChecked());
        onTop->setEnabled(valueGrid->isChecked() || depthGrid->isChecked());
        // Wrapping belongs to lines and blocks; another style falls back
        // to none unless it truncates.
        const int st = style->checkedId();
        // Style 0 is Line and 3 is Block.
        const bool wraps = st == 0 || st == 3;
        for (int id : {2, 3})
            wrap->button(id)->setEnabled(wraps);
        // Going from Line with 10x to Filled drops the wrap from 3 to 0, while Truncate, which is
        // 1, stays. Checking None signals the wrap group and runs this refresh again, but that
        // pass finds 0 already chosen and changes nothing, so it ends there.
        if (!wraps && wrap->checkedId() != 1)
            wrap->button(0)->setChecked(true);
        symbol->setEnabled(StyleHasSymbols(st));
        fillBox->setEnabled(StyleFills(st));
        // The single colour needs a filling style and the Single choice together. With Filled and
        // colour by value, the box is enabled but this button is not.
        fillColor->setEnabled(StyleFills(st) && single->isChecked());
        colors.Update();
    };
    // The group signals both the button that is released and the one that is pressed, so one
    // change runs the refresh twice. It must therefore give the same result however often it runs.
    QObject::connect(style, &QButtonGroup::idToggled, &dlg, update);
    QObject::connect(wrap, &QButtonGroup::idToggled, &dlg, update);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{trueDepth, log, single, byValue, valueGrid,
                                                                      depthGrid, legendCb})
        QObject::connect(b, &QAbstractButton::toggled, &dlg, update);
    // These boxes were made by the grid helpers and no local variable holds them, so they are
    // fetched by name.
    for (const char* key : {"MajValueCb", "MinValueCb", "MajDepthCb", "MinDepthCb"})
        QObject::connect(static_cast<QCheckBox*>(dlg.Control(QString::fromLatin1(key))), &QCheckBox::toggled, &dlg,
                         update);
    // OnChange is a single callback member, not a Qt signal, so a later assignment would replace
    // the refresh.
    minColor->OnChange = update;
    maxColor->OnChange = update;
    QObject::connect(decimals, &QSpinBox::valueChanged, &dlg, update);
    // Sets the enabled states for the loaded values, which were put in before the signals were
    // connected.
    update();

    // ---- Apply ----
    auto* minEd = static_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MinValueRE")));
    auto* maxEd = static_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MaxValueRe")));
    // The order is strict, so equal ends are refused. The direction of the scale plays no part, as
    // the fields hold the smaller and the larger end.
    dlg.AddCheck([minEd, maxEd] {
        return minEd->Value() < maxEd->Value() ||
               TEntitySetupDlg::Refuse(minEd, QStringLiteral("The maximum value must be greater than the minimum value."));
    });
    // The interval matters only while the legend is on. A negative one such as -10 passes, because
    // the store saves its absolute value, 10.
    dlg.AddCheck([legendCb, depthEd] {
        return !legendCb->isChecked() || depthEd->Value() != 0 ||
               TEntitySetupDlg::Refuse(depthEd, QStringLiteral("The Depth Interval must be greater than 0."));
    });
    // The controls are captured as copied pointers and the curve by reference. The name, edges,
    // end values, linear flag and grid settings are not in this list, as they were given to the
    // helpers that built their controls.
    dlg.AddStore([=, &c] {
        c.trueDepth = trueDepth->isChecked();
        c.dipFromVertical = vert->isChecked();
        // With nothing chosen the group reports -1, which falls through to 2, Scale Table.
        c.scaleMode = std::uint8_t(scale->checkedId() == 0 ? 0 : scale->checkedId() == 1 ? 1 : 2);
        c.fillLeftToRight = l2r->isChecked();
        // An id outside 0 to 4, including the -1 of an empty group, is saved as 5.
        c.style = std::uint8_t(style->checkedId() >= 0 && style->checkedId() < 5 ? style->checkedId() : 5);
        c.pen = line->pen();
        c.symbolKind = symbol->kind;
        // The field is one byte wide, so 255 is the largest size that is kept unchanged.
        c.symbolSize = std::uint8_t(symbol->size() & 0xFF);
        c.symbolColor = symbol->colour;
        c.valueColor = byValue->isChecked();
        c.setBackground(fillColor->color());
        c.minColor = minColor->color();
        c.maxColor = maxColor->color();
        // Works like the style above, with 3 as the value for whatever is not 0 to 2.
        c.wrap = std::uint8_t(wrap->checkedId() >= 0 && wrap->checkedId() < 3 ? wrap->checkedId() : 3);
        c.border = frame->isChecked();
        c.gridsOnTop = onTop->isChecked();
        c.legend.enabled = legendCb->isChecked();
        c.legend.interval = std::fabs(depthEd->Value());
        c.legend.labels = labelsEd->value();
        c.legend.onChange = change->isChecked();
        c.legend.font = font->font();
        c.legend.transparent = transparent->isChecked();
        c.legend.decimals = decimals->value();
        // The offset is saved as a whole number. In the default rounding mode halves go to the
        // even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        c.legend.offset = std::nearbyint(offsetEd->Value());
        c.legend.angle = angle->currentIndex() == 0 ? 0 : -90;
    });
}
