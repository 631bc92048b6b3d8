#include "designer/EntitySetupDialogs.h"
#include "designer/SetupPages.h"


#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/Responder.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "design/TextColumns.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cfenv>
#include <cmath>
#include <map>

using namespace setupctl;

void AddCurvePages(TEntitySetupDlg& dlg, TldCurve& c)
{
    // Main
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* trueDepth =
        Check(QStringLiteral("TrueDepthCb"), QStringLiteral("True Vertical Depth Curve (TVD uses Orientation data)"), dlg);
    trueDepth->setChecked(c.trueDepth);
    main->addRow(trueDepth);
    QRadioButton* vert = Radio(QStringLiteral("VertDipRb"), QStringLiteral("Dip from vertical"), dlg);
    QRadioButton* horz = Radio(QStringLiteral("HorzDipRb"), QStringLiteral("Dip from horizontal"), dlg);
    auto* dip = new QButtonGroup(&dlg);
    dip->addButton(vert), dip->addButton(horz);
    (c.dipFromVertical ? vert : horz)->setChecked(true);
    main->addRow(vert);
    main->addRow(horz);

    QFormLayout* g = Group(main, QStringLiteral("&Scaling"));
    QCheckBox* log = AddScaling(dlg, g, c.leftValue, c.rightValue, c.linear, QStringLiteral("Plot the curve from left to right"),
                                QStringLiteral("Plot the curve from right to left"));
    QButtonGroup* scale = ExclusiveRow(dlg, g,
                                       {Radio(QStringLiteral("ManualRb"), QStringLiteral("&Manual"), dlg),
                                        Radio(QStringLiteral("AutomaticRb"), QStringLiteral("&Automatic"), dlg),
                                        Radio(QStringLiteral("TableRb"), QStringLiteral("Scale &Table"), dlg)});
    if (QAbstractButton* b = scale->button(c.scaleMode))
        b->setChecked(true);
    QRadioButton* l2r = Radio(QStringLiteral("L2RBtn"), QStringLiteral("Fill Left To Right"), dlg);
    QRadioButton* r2l = Radio(QStringLiteral("R2LBtn"), QStringLiteral("Fill Right To Left"), dlg);
    ExclusiveRow(dlg, g, {l2r, r2l});
    (c.fillLeftToRight ? l2r : r2l)->setChecked(true);

    // Appearance
    QFormLayout* look = dlg.Page(QStringLiteral("Appearance"));
    QButtonGroup* style = Choice(dlg, look, QStringLiteral("Style"),
                                 {{"stLineRb", "&Line"},
                                  {"stLineSymRb", "Line and &Symbol"},
                                  {"stSymbolRb", "S&ymbol"},
                                  {"stBlockRb", "&Block"},
                                  {"stFilledRb", "&Filled"},
                                  {"stFilledSymRb", "Filled and Symbol"}},
                                 c.style);
    auto* pen = new TPenPicker;
    dlg.AddControl(QStringLiteral("LineBtn"), pen);
    pen->setPen(c.pen);
    look->addRow(QStringLiteral("  Line"), pen);
    QFormLayout* sym = Group(look, QStringLiteral("Symbol"));
    sym->parentWidget()->setToolTip(QStringLiteral("Click here to change the symbol settings."));
    auto* symKind = new QSpinBox;
    symKind->setRange(0, 12);
    symKind->setValue(std::min<int>(12, c.symbolKind));
    dlg.AddControl(QStringLiteral("SymbolImg"), symKind);
    // The stored size is one byte; a size of 0 reads as 2.
    auto* symSize = new QSpinBox;
    symSize->setRange(1, 255);
    symSize->setSuffix(QStringLiteral("%"));
    symSize->setValue(c.symbolSize == 0 ? 2 : c.symbolSize);
    dlg.AddControl(QStringLiteral("SIZE"), symSize);
    auto* symColor = new TColorBtn;
    symColor->setColor(c.symbolColor);
    dlg.AddControl(QStringLiteral("SymbolColor"), symColor);
    sym->addRow(QStringLiteral("Symbol"), symKind);
    sym->addRow(QStringLiteral("Size ="), symSize);
    sym->addRow(QStringLiteral("Color"), symColor);

    QFormLayout* fill = Group(look, QStringLiteral("Fill Type"));
    QRadioButton* single = Radio(QStringLiteral("SingleColorRb"), QStringLiteral("Single Color"), dlg);
    QRadioButton* byValue = Radio(QStringLiteral("ValueColorRb"), QStringLiteral("Value Based Color"), dlg);
    auto* fillGroup = new QButtonGroup(&dlg);
    fillGroup->addButton(single), fillGroup->addButton(byValue);
    (c.valueColor ? byValue : single)->setChecked(true);
    auto* fillColor = new TColorBtn;
    fillColor->setColor(c.background());
    dlg.AddControl(QStringLiteral("FillColorBtn"), fillColor);
    auto* minColor = new TColorBtn;
    minColor->setColor(c.minColor);
    dlg.AddControl(QStringLiteral("MinColorBtn"), minColor);
    auto* maxColor = new TColorBtn;
    maxColor->setColor(c.maxColor);
    dlg.AddControl(QStringLiteral("MaxColorBtn"), maxColor);
    fill->addRow(single, fillColor);
    fill->addRow(byValue);
    fill->addRow(QStringLiteral("Minimum Color"), minColor);
    fill->addRow(QStringLiteral("Maximum Color"), maxColor);
    QButtonGroup* wrap = Choice(dlg, look, QStringLiteral("&Wrap"),
                                {{"wrNoneRb", "&None"}, {"wrTruncRb", "&Truncate"}, {"wrTwoXRb", "&Wrap"},
                                 {"wrTenXRb", "Wrap - &10x"}},
                                c.wrap);
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setChecked(c.border);
    look->addRow(frame);

    // Grid
    QCheckBox* onTop = Check(QStringLiteral("GridOnTopCb"), QStringLiteral("Grids On Top"), dlg);
    onTop->setChecked(c.gridsOnTop);
    dlg.Page(QStringLiteral("Grid"))->addRow(onTop);
    dlg.AddValueGrid(c.valueGrid, log);
    dlg.AddDepthGrid(c.depthGrid);

    // Legend
    QFormLayout* leg = dlg.Page(QStringLiteral("Legend"));
    const TCurveLegend& L = c.legend;
    QCheckBox* legendCb = Check(QStringLiteral("LegendCb"), QStringLiteral("Plot &Legends"), dlg);
    legendCb->setChecked(L.enabled);
    leg->addRow(legendCb);
    QGroupBox* intervalBox = nullptr;
    QFormLayout* iv = Group(leg, QStringLiteral("&Intervals"), &intervalBox);
    TJvValidateEdit* depthEd = TEntitySetupDlg::LengthEdit(9);
    depthEd->SetValue(L.interval);
    dlg.AddControl(QStringLiteral("DepthEd"), depthEd);
    TJvValidateEdit* offsetEd = TEntitySetupDlg::FloatEdit(4);
    offsetEd->SetValue(L.offset);
    dlg.AddControl(QStringLiteral("OffsetEd"), offsetEd);
    auto* labelsEd = new QSpinBox;
    labelsEd->setRange(2, 999);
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
    auto* font = new TFontPicker;
    font->setFont(L.font);
    dlg.AddControl(QStringLiteral("LegendFontBtn"), font);
    QCheckBox* transparent = Check(QStringLiteral("TransparentCb"), QStringLiteral("&Transparent"), dlg);
    transparent->setChecked(L.transparent);
    auto* angle = new QComboBox;
    angle->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    angle->setCurrentIndex(L.angle == -90 ? 1 : 0);
    dlg.AddControl(QStringLiteral("FontAngleCmb"), angle);
    auto* decimals = new QSpinBox;
    decimals->setRange(0, 9);
    decimals->setValue(std::clamp(L.decimals, 0, 9));
    dlg.AddControl(QStringLiteral("DecimalsEd"), decimals);
    lb->addRow(font);
    lb->addRow(transparent);
    lb->addRow(QStringLiteral("Orientation"), angle);
    lb->addRow(QStringLiteral("Decimal Places"), decimals);

    auto update = [=] {
        const int st = style->checkedId();
        const bool symbols = st == 1 || st == 2 || st == 5;
        sym->parentWidget()->setEnabled(symbols);
        fill->parentWidget()->setEnabled(st == 4 || st == 5);
        minColor->setEnabled(byValue->isChecked());
        maxColor->setEnabled(byValue->isChecked());
        vert->setEnabled(trueDepth->isChecked());
        horz->setEnabled(trueDepth->isChecked());
        intervalBox->setEnabled(legendCb->isChecked());
        labelBox->setEnabled(legendCb->isChecked());
    };
    QObject::connect(style, &QButtonGroup::idToggled, &dlg, update);
    QObject::connect(byValue, &QRadioButton::toggled, &dlg, update);
    QObject::connect(trueDepth, &QCheckBox::toggled, &dlg, update);
    QObject::connect(legendCb, &QCheckBox::toggled, &dlg, update);
    update();

    dlg.AddStore([=, &c] {
        c.trueDepth = trueDepth->isChecked();
        c.dipFromVertical = vert->isChecked();
        c.scaleMode = std::uint8_t(scale->checkedId() == 0 ? 0 : scale->checkedId() == 1 ? 1 : 2);
        c.fillLeftToRight = l2r->isChecked();
        if (style->checkedId() >= 0)
            c.style = std::uint8_t(style->checkedId());
        c.pen = pen->pen();
        c.symbolKind = std::uint8_t(symKind->value());
        c.symbolSize = std::uint8_t(symSize->value());
        c.symbolColor = symColor->color();
        c.valueColor = byValue->isChecked();
        c.setBackground(fillColor->color());
        c.minColor = minColor->color();
        c.maxColor = maxColor->color();
        if (wrap->checkedId() >= 0)
            c.wrap = std::uint8_t(wrap->checkedId());
        c.border = frame->isChecked();
        c.gridsOnTop = onTop->isChecked();
        c.legend.enabled = legendCb->isChecked();
        c.legend.interval = std::fabs(depthEd->Value());
        c.legend.labels = labelsEd->value();
        c.legend.onChange = change->isChecked();
        c.legend.font = font->font();
        c.legend.transparent = transparent->isChecked();
        c.legend.decimals = decimals->value();
        c.legend.offset = std::round(offsetEd->Value());
        c.legend.angle = angle->currentIndex() == 0 ? 0 : -90;
    });
}

