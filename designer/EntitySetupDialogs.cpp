#include "designer/EntitySetupDialogs.h"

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

void LogScaleRange(double& min, double& max)
{
    if (!(min > 0))
        min = 1.0;
    if (!(max > 0))
        max = 1.0;
    // The default rounding mode rounds halves to even.
    double n = std::nearbyint(std::log10(max) - std::log10(min));
    if (n == 0)
        n = 1;
    double m = min;
    for (int i = 0; i < int(std::fabs(n)); ++i)
        m = n > 0 ? m * 10.0 : m / 10.0;
    max = m;
}

namespace {

using TBuildFn = std::function<std::unique_ptr<TEntitySetupDlg>(TldBase&, QWidget*)>;

struct TSetupKind {
    TBuildFn build;
};

QRadioButton* Radio(const QString& key, const QString& text, TEntitySetupDlg& dlg)
{
    auto* r = new QRadioButton(text);
    dlg.AddControl(key, r);
    return r;
}

QCheckBox* Check(const QString& key, const QString& text, TEntitySetupDlg& dlg)
{
    auto* c = new QCheckBox(text);
    dlg.AddControl(key, c);
    return c;
}

// Exclusive buttons side by side in one row of a form; ids 0, 1, ...
QButtonGroup* ExclusiveRow(TEntitySetupDlg& dlg, QFormLayout* form, std::initializer_list<QRadioButton*> buttons)
{
    auto* grp = new QButtonGroup(&dlg);
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    int id = 0;
    for (QRadioButton* b : buttons) {
        grp->addButton(b, id++);
        hl->addWidget(b);
    }
    hl->addStretch();
    form->addRow(row);
    return grp;
}

// A group box laid out as a form, added as a row of a page.
QFormLayout* Group(QFormLayout* page, const QString& title, QGroupBox** box = nullptr)
{
    auto* g = new QGroupBox(title);
    auto* f = new QFormLayout(g);
    page->addRow(g);
    if (box)
        *box = g;
    return f;
}

// ---- curve column ----

// Radio buttons of one choice in a group box, with ids 0, 1, ...; the
// button of `current` is checked (none when it is out of range).
QButtonGroup* Choice(TEntitySetupDlg& dlg, QFormLayout* page, const QString& title,
                     std::initializer_list<std::pair<const char*, const char*>> buttons, int current)
{
    QFormLayout* g = Group(page, title);
    auto* group = new QButtonGroup(&dlg);
    int id = 0;
    for (const auto& [name, text] : buttons) {
        QRadioButton* r = Radio(QString::fromLatin1(name), QString::fromLatin1(text), dlg);
        group->addButton(r, id);
        r->setChecked(id == current);
        g->addRow(r);
        ++id;
    }
    return group;
}

// The "&Scaling" controls of a value scale: "&Logarithmic", the smaller
// and the larger value, the cycle buttons and the direction. In logarithmic
// mode the maximum is read only and kept whole decades above the minimum.
// Apply stores left and right edge values by the direction and the linear
// flag. Returns the logarithmic check box.
QCheckBox* AddScaling(TEntitySetupDlg& dlg, QFormLayout* g, double& left, double& right, bool& linear,
                      const QString& lowHighHint, const QString& highLowHint)
{
    QCheckBox* log = Check(QStringLiteral("LogarithmicCb"), QStringLiteral("&Logarithmic"), dlg);
    log->setToolTip(QStringLiteral("Log 10"));
    g->addRow(log);
    TJvValidateEdit* minEd = TEntitySetupDlg::FloatEdit();
    TJvValidateEdit* maxEd = TEntitySetupDlg::FloatEdit();
    dlg.AddControl(QStringLiteral("MinValueRE"), minEd);
    dlg.AddControl(QStringLiteral("MaxValueRe"), maxEd);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    auto* cycles = new QWidget;
    cycles->setObjectName(QStringLiteral("CyclesSb"));
    cycles->setToolTip(QStringLiteral("Increase or decrease the number of logarithmic cycles."));
    auto* cl = new QHBoxLayout(cycles);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(up);
    cl->addWidget(down);
    auto* maxRow = new QWidget;
    auto* ml = new QHBoxLayout(maxRow);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(maxEd);
    ml->addWidget(cycles);
    g->addRow(QStringLiteral("Min. Value"), minEd);
    g->addRow(QStringLiteral("Max. Value"), maxRow);
    QRadioButton* lowHigh = Radio(QStringLiteral("LowHighBtn"), QStringLiteral("Low to High Values"), dlg);
    lowHigh->setToolTip(lowHighHint);
    QRadioButton* highLow = Radio(QStringLiteral("HighLowBtn"), QStringLiteral("High to Low Values"), dlg);
    highLow->setToolTip(highLowHint);
    ExclusiveRow(dlg, g, {lowHigh, highLow});
    // The "Min. Value" edit shows the smaller number; the direction says
    // which end lies at the left edge.
    if (left > right) {
        highLow->setChecked(true);
        minEd->SetValue(right);
        maxEd->SetValue(left);
    } else {
        lowHigh->setChecked(true);
        minEd->SetValue(left);
        maxEd->SetValue(right);
    }
    log->setChecked(!linear);

    auto setLog = [=] {
        cycles->setVisible(log->isChecked());
        maxEd->setReadOnly(log->isChecked());
        if (!log->isChecked())
            return;
        double mn = minEd->Value(), mx = maxEd->Value();
        LogScaleRange(mn, mx);
        minEd->SetValue(mn);
        maxEd->SetValue(mx);
    };
    QObject::connect(log, &QCheckBox::toggled, &dlg, setLog);
    QObject::connect(up, &QToolButton::clicked, &dlg, [maxEd] { maxEd->SetValue(maxEd->Value() * 10.0); });
    QObject::connect(down, &QToolButton::clicked, &dlg, [maxEd] { maxEd->SetValue(maxEd->Value() / 10.0); });
    QObject::connect(minEd, &QLineEdit::editingFinished, &dlg, [=] {
        if (log->isChecked())
            setLog();
    });
    setLog();
    dlg.AddStore([=, &left, &right, &linear] {
        if (lowHigh->isChecked())
            left = minEd->Value(), right = maxEd->Value();
        else
            left = maxEd->Value(), right = minEd->Value();
        linear = !log->isChecked();
    });
    return log;
}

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

// ---- bar graph ----

void AddHistogramPages(TEntitySetupDlg& dlg, TldHistogram& h)
{
    QFormLayout* g = Group(dlg.Page(QStringLiteral("Main")), QStringLiteral("&Scaling"));
    QCheckBox* log = AddScaling(dlg, g, h.leftValue, h.rightValue, h.linear,
                                QStringLiteral("Plot the bars from left to right"),
                                QStringLiteral("Plot the curve from high to low values"));
    dlg.AddFieldTable<TldHistogram>(h, TldHistogram::Fields(), QStringLiteral("Appearance"),
                                    {QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("LINEAR"),
                                     QStringLiteral("HORZGRID")});
    dlg.AddValueGrid(h.valueGrid, log);
}

// ---- scale bar ----

void AddScalebarPages(TEntitySetupDlg& dlg, TldScalebar& s)
{
    const double ppi = plat::Screen::pixelsPerInch();
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));

    // Style
    QFormLayout* style = Group(main, QStringLiteral("Style"));
    QRadioButton* depth = Radio(QStringLiteral("DepthRb"), QStringLiteral("Depth"), dlg);
    QRadioButton* elev = Radio(QStringLiteral("ElevationRb"), QStringLiteral("Elevation"), dlg);
    QRadioButton* survey = Radio(QStringLiteral("SurveyRb"), QStringLiteral("&Survey Based"), dlg);
    survey->setToolTip(QStringLiteral("True Vertical Depth (TVD)"));
    QCheckBox* absolute = Check(QStringLiteral("AbsoluteCb"), QStringLiteral("Positive Depth"), dlg);
    absolute->setToolTip(QStringLiteral("Display only depth values as absolute values."));
    auto* surveyType = new QComboBox;
    dlg.AddControl(QStringLiteral("SurveyTypeCmb"), surveyType);
    surveyType->addItems({QStringLiteral("Elevation"), QStringLiteral("Depth"), QStringLiteral("Absolute Depth")});
    auto* styleGroup = new QButtonGroup(&dlg);
    for (QRadioButton* r : {depth, elev, survey})
        styleGroup->addButton(r), style->addRow(r);
    style->addRow(absolute);
    style->addRow(surveyType);
    QGroupBox* surveyBox = nullptr;
    QFormLayout* surveyGb = Group(main, QString(), &surveyBox);
    surveyBox->setObjectName(QStringLiteral("SurveyGb"));
    // The name is only needed for the survey styles: it is edited in their group.
    auto* name = new QLineEdit;
    name->setMaxLength(60);
    name->setToolTip(QStringLiteral("ID for this entity."));
    name->setText(s.entityName());
    dlg.AddControl(QStringLiteral("NameEd"), name);
    surveyGb->addRow(QStringLiteral("Orientation data tab name:"), name);
    QRadioButton* vert = Radio(QStringLiteral("VertDipRb"), QStringLiteral("Dip from vertical"), dlg);
    QRadioButton* horz = Radio(QStringLiteral("HorzDipRb"), QStringLiteral("Dip from horizontal"), dlg);
    auto* dipGroup = new QButtonGroup(&dlg);
    dipGroup->addButton(vert), dipGroup->addButton(horz);
    surveyGb->addRow(vert);
    surveyGb->addRow(horz);

    // Conversions
    QFormLayout* conv = Group(main, QStringLiteral("Conversions"));
    QCheckBox* convert = Check(QStringLiteral("ConvertCb"), QStringLiteral("Convert"), dlg);
    QRadioButton* ft2m = Radio(QStringLiteral("Ft2MRb"), QStringLiteral("Feet to Meters"), dlg);
    QRadioButton* m2ft = Radio(QStringLiteral("M2FtRb"), QStringLiteral("Meters to Feet"), dlg);
    QRadioButton* custom = Radio(QStringLiteral("CustomRb"), QStringLiteral("Custom"), dlg);
    TJvValidateEdit* customEd = TEntitySetupDlg::FloatEdit(6);
    dlg.AddControl(QStringLiteral("CustomEd"), customEd);
    auto* convGroup = new QButtonGroup(&dlg);
    conv->addRow(convert);
    for (QRadioButton* r : {ft2m, m2ft, custom})
        convGroup->addButton(r), conv->addRow(r);
    conv->addRow(customEd);

    // Location
    QFormLayout* locGroup = Group(main, QStringLiteral("&Location"));
    TJvValidateEdit* position = TEntitySetupDlg::LengthEdit();
    dlg.AddControl(QStringLiteral("PositionIe"), position);
    locGroup->addRow(QStringLiteral("Bar position"), position);

    // Labels
    QFormLayout* labels = dlg.Page(QStringLiteral("Labels"));
    QFormLayout* look = Group(labels, QStringLiteral("Appearance"));
    auto* font = new TFontPicker;
    dlg.AddControl(QStringLiteral("FontBtn"), font);
    look->addRow(font);
    auto* decimals = new QSpinBox;
    decimals->setRange(0, 9);
    dlg.AddControl(QStringLiteral("DecimalsEd"), decimals);
    look->addRow(QStringLiteral("Decimal Places"), decimals);
    QFormLayout* angleF = Group(labels, QStringLiteral("Angle"));
    QRadioButton* lblHorz = Radio(QStringLiteral("LblHorzRb"), QStringLiteral("Horizontal"), dlg);
    QRadioButton* lblUp = Radio(QStringLiteral("LblUpRb"), QStringLiteral("Vertical - Up"), dlg);
    QRadioButton* lblDown = Radio(QStringLiteral("LblDownRb"), QStringLiteral("Vertical - Down"), dlg);
    auto* angleGroup = new QButtonGroup(&dlg);
    for (QRadioButton* r : {lblHorz, lblUp, lblDown})
        angleGroup->addButton(r), angleF->addRow(r);
    QFormLayout* posF = Group(labels, QStringLiteral("Position "));
    QRadioButton* posLeft = Radio(QStringLiteral("LblPosLeftRb"), QStringLiteral("Left of bar"), dlg);
    QRadioButton* posRight = Radio(QStringLiteral("LblPosRightRb"), QStringLiteral("Right of bar"), dlg);
    QRadioButton* posBoth = Radio(QStringLiteral("LblPosBothRb"), QStringLiteral("Both"), dlg);
    auto* posGroup = new QButtonGroup(&dlg);
    for (QRadioButton* r : {posLeft, posRight, posBoth})
        posGroup->addButton(r), posF->addRow(r);
    QCheckBox* adjust = Check(QStringLiteral("AdjustCb"),
                              QStringLiteral("Adjust vertical position at top and bottom of page."), dlg);
    posF->addRow(adjust);

    // Tick marks
    QFormLayout* ticks = dlg.Page(QStringLiteral("Tick Marks"));
    struct TickControls {
        TJvValidateEdit* inc;
        QRadioButton *left, *both, *right;
        TJvValidateEdit* size;
    };
    auto tickGroup = [&](const QString& title, const QString& p) {
        QFormLayout* f = Group(ticks, title);
        TickControls t{};
        t.inc = TEntitySetupDlg::LengthEdit(9);
        dlg.AddControl(p == u"Maj" ? QStringLiteral("MajorInc") : QStringLiteral("MinorInc"), t.inc);
        f->addRow(QStringLiteral("Increment"), t.inc);
        t.left = Radio(p + QStringLiteral("LeftRb"), QStringLiteral("&Left"), dlg);
        t.left->setToolTip(QStringLiteral("Tick marks displayed to the left of the vertical bar."));
        t.both = Radio(p + QStringLiteral("BothRb"), QStringLiteral("&Both"), dlg);
        t.both->setToolTip(QStringLiteral("Tick marks displayed on both sides of the vertical bar."));
        t.right = Radio(p + QStringLiteral("RightRb"), QStringLiteral("&Right"), dlg);
        t.right->setToolTip(QStringLiteral("Tick marks displayed to the right of the vertical bar."));
        ExclusiveRow(dlg, f, {t.left, t.both, t.right});
        t.size = TEntitySetupDlg::LengthEdit(4);
        dlg.AddControl(p == u"Maj" ? QStringLiteral("MajorTickSize") : QStringLiteral("MinorTickSize"), t.size);
        f->addRow(QStringLiteral("Tick Size"), t.size);
        return t;
    };
    TickControls major = tickGroup(QStringLiteral("Major Tick Marks"), QStringLiteral("Maj"));
    TickControls minor = tickGroup(QStringLiteral("Minor Tick Marks"), QStringLiteral("Min"));

    // Load
    position->SetValue(s.barX() / ppi / UnitFactor());
    if (s.style == 0)
        depth->setChecked(true);
    else if (s.style == 1)
        elev->setChecked(true);
    else {
        survey->setChecked(true);
        surveyType->setCurrentIndex(s.style == 2 ? 0 : s.style == 3 ? 1 : 2);
    }
    (s.vertDip ? vert : horz)->setChecked(true);
    convert->setChecked(s.convert);
    (s.index == 1 ? ft2m : s.index == 2 ? m2ft : custom)->setChecked(true);
    customEd->SetValue(s.value);
    font->setFont(s.font);
    absolute->setChecked(s.absolute);
    decimals->setValue(s.decimals);
    (s.angle > 0 ? lblUp : s.angle < 0 ? lblDown : lblHorz)->setChecked(true);
    (s.labelLocation == 0 ? posLeft : s.labelLocation == 1 ? posRight : posBoth)->setChecked(true);
    adjust->setChecked(s.adjust);
    auto loadTick = [&](const TickControls& t, double inc, double l, double r) {
        t.inc->SetValue(inc);
        const double left = l / ppi / UnitFactor();
        const double right = r / ppi / UnitFactor();
        double size = std::fabs(right - left);
        if (left < 0 && right > 0) {
            t.both->setChecked(true);
            size /= 2;
        } else if (left >= 0)
            t.right->setChecked(true);
        else
            t.left->setChecked(true);
        t.size->SetValue(size);
    };
    loadTick(major, s.majTick, s.majLeft, s.majRight);
    loadTick(minor, s.minTick, s.minLeft, s.minRight);

    auto update = [=] {
        surveyBox->setEnabled(survey->isChecked());
        surveyType->setEnabled(survey->isChecked());
        absolute->setEnabled(depth->isChecked());
        convert->setEnabled(!survey->isChecked());
        const bool conv = convert->isChecked() && convert->isEnabled();
        ft2m->setEnabled(conv);
        m2ft->setEnabled(conv);
        custom->setEnabled(conv);
        customEd->setEnabled(conv && custom->isChecked());
    };
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{depth, elev, survey, convert, ft2m, m2ft, custom})
        QObject::connect(b, &QAbstractButton::toggled, &dlg, update);
    update();
    dlg.pages()->setCurrentIndex(0);

    // Apply
    dlg.AddCheck([survey, name] {
        return !(survey->isChecked() && name->text().trimmed().isEmpty()) ||
               TEntitySetupDlg::Refuse(
                   name, QStringLiteral("If the Survey Elevation style is selected then entity name can't be blank."));
    });
    dlg.AddStore([=, &s] {
        s.style = elev->isChecked() ? 1
                  : depth->isChecked() ? 0
                  : surveyType->currentIndex() == 0 ? 2
                  : surveyType->currentIndex() == 1 ? 3
                                                    : 4;
        s.setEntityName(name->text().trimmed());
        s.vertDip = vert->isChecked();
        s.convert = convert->isChecked();
        s.index = ft2m->isChecked() ? 1 : m2ft->isChecked() ? 2 : 3;
        s.value = customEd->Value();
        s.font = font->font();
        StoreItemFont(s.font);
        s.absolute = absolute->isChecked();
        s.decimals = decimals->value();
        s.angle = lblUp->isChecked() ? 90 : lblDown->isChecked() ? -90 : 0;
        s.labelLocation = posLeft->isChecked() ? 0 : posRight->isChecked() ? 1 : 2;
        s.adjust = adjust->isChecked();
        auto storeTick = [&](const TickControls& t, double& inc, double& l, double& r) {
            inc = t.inc->Value();
            const double px = t.size->Value() * ppi * UnitFactor();
            if (t.both->isChecked())
                l = -px, r = px;
            else if (t.left->isChecked())
                l = -px, r = 0;
            else
                l = 0, r = px;
        };
        storeTick(major, s.majTick, s.majLeft, s.majRight);
        storeTick(minor, s.minTick, s.minLeft, s.minRight);
    });
    dlg.AddAfterStore([=, &s] {
        const int x = int(std::lround(position->Value() * ppi * UnitFactor()));
        s.SetRect(plat::Rect(x, 0, x, 0));
        s.EndResize();
    });
}


// ---- header and footer line ----

void AddLinePages(TEntitySetupDlg& dlg, TldLine& l)
{
    // The two end points; a rising line has its first point at the bottom.
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    TInchRect r = TldBase::PixelsToInches(l.GetContainerRect());
    if (!l.descending)
        std::swap(r.top, r.bottom);
    const double shown[4] = {r.left, r.top, r.right, r.bottom};
    const char* names[4] = {"X1Ie", "Y1Ie", "X2Ie", "Y2Ie"};
    const char* labels[4] = {"X1", "Y1", "X2", "Y2"};
    std::array<TJvValidateEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[i] = TEntitySetupDlg::LengthEdit();
        edits[i]->SetValue(TEntitySetupDlg::ToDisplay(shown[i]));
        dlg.AddControl(QString::fromLatin1(names[i]), edits[i]);
        main->addRow(QString::fromLatin1(labels[i]), edits[i]);
    }
    dlg.AddFieldTable<TldLine>(l, TldLine::Fields(), QStringLiteral("Main"));
    dlg.AddAfterStore([edits, &l] {
        l.SetEndPoints(TEntitySetupDlg::FromDisplay(edits[0]->Value()), TEntitySetupDlg::FromDisplay(edits[1]->Value()),
                       TEntitySetupDlg::FromDisplay(edits[2]->Value()), TEntitySetupDlg::FromDisplay(edits[3]->Value()));
    });
}

// ---- header and footer texts ----

void AddTextPages(TEntitySetupDlg& dlg, TldStaticText& t)
{
    const bool edit = t.type() == etEditText;
    const double ppi = plat::Screen::pixelsPerInch();
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    TJvValidateEdit* x = TEntitySetupDlg::LengthEdit();
    TJvValidateEdit* y = TEntitySetupDlg::LengthEdit();
    dlg.AddControl(QStringLiteral("XEd"), x);
    dlg.AddControl(QStringLiteral("YEd"), y);
    main->addRow(QStringLiteral("X"), x);
    main->addRow(QStringLiteral("Y"), y);
    x->SetValue(t.anchor().x / ppi / UnitFactor());
    y->SetValue(t.anchor().y / ppi / UnitFactor());

    auto* text = new QLineEdit;
    text->setMaxLength(edit ? 60 : 120);
    text->setText(t.text);
    QComboBox* group = nullptr;
    if (edit) {
        text->setToolTip(QStringLiteral("Text to be used unless replaced in the data file."));
        dlg.AddControl(QStringLiteral("DefaultEd"), text);
        main->addRow(QStringLiteral("Default Text"), text);
        group = new QComboBox;
        group->setEditable(true);
        group->lineEdit()->setMaxLength(60);
        group->addItem(QStringLiteral("Default"));
        if (!t.group.isEmpty() && group->findText(t.group) < 0)
            group->addItem(t.group);
        group->setCurrentText(t.group.isEmpty() ? QStringLiteral("Default") : t.group);
        dlg.AddControl(QStringLiteral("GroupCmb"), group);
        main->addRow(QStringLiteral("Group"), group);
    } else {
        text->setToolTip(QStringLiteral("Text to be displayed."));
        dlg.AddControl(QStringLiteral("StaticText"), text);
        main->addRow(QStringLiteral("Text"), text);
    }
    QObject::connect(text, &QLineEdit::editingFinished, text, [text] { text->setText(text->text().trimmed()); });

    auto* angle = new QSpinBox;
    angle->setRange(-90, 90);
    angle->setSingleStep(15);
    angle->setValue(t.angle);
    dlg.AddControl(QStringLiteral("AngleIe"), angle);
    main->addRow(QStringLiteral("Angle"), angle);

    QFormLayout* bg = Group(main, QStringLiteral("Background"));
    QRadioButton* transparent = Radio(QStringLiteral("TransparentRb"), QStringLiteral("Transparent"), dlg);
    transparent->setToolTip(QStringLiteral("Transparent background"));
    QRadioButton* opaque = Radio(QStringLiteral("OpaqueRb"), QStringLiteral("Opaque"), dlg);
    opaque->setToolTip(QStringLiteral("Filled background"));
    auto* fill = new TColorBtn;
    dlg.AddControl(QStringLiteral("FillColorBtn"), fill);
    auto* bgGroup = new QButtonGroup(&dlg);
    bgGroup->addButton(transparent), bgGroup->addButton(opaque);
    bg->addRow(transparent);
    bg->addRow(opaque);
    bg->addRow(fill);
    (t.fillBackground() ? opaque : transparent)->setChecked(true);
    fill->setColor(t.background());

    QFormLayout* align = Group(main, QStringLiteral("Alignment"));
    auto* horz = new QComboBox;
    horz->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    dlg.AddControl(QStringLiteral("HorzGRb"), horz);
    auto* vert = new QComboBox;
    vert->addItems({QStringLiteral("Top"), QStringLiteral("Bottom")});
    dlg.AddControl(QStringLiteral("VertGRb"), vert);
    align->addRow(QStringLiteral("Horizontal Alignment"), horz);
    align->addRow(QStringLiteral("Vertical Alignment"), vert);
    horz->setCurrentIndex((t.textAlign & 2) ? 2 : (t.textAlign & 1) ? 1 : 0);
    vert->setCurrentIndex((t.textAlign & 8) ? 1 : 0);

    auto* font = new TFontPicker;
    dlg.AddControl(QStringLiteral("FONT"), font);
    main->addRow(font);
    font->setFont(t.font);

    if (!edit) {
        QFormLayout* macros = Group(main, QStringLiteral("Macros"));
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("#p = Current page number."), QStringLiteral("#t = Total number of pages."),
                        QStringLiteral("#x = Easting from Setup"), QStringLiteral("#y = Northing from Setup."),
                        QStringLiteral("#z = Elevation from Setup"), QStringLiteral("#d = Today's date.")});
        list->setMaximumHeight(110);
        dlg.AddControl(QStringLiteral("MacroLb"), list);
        auto* add = new QPushButton(QStringLiteral("&Add Macro"));
        dlg.AddControl(QStringLiteral("MacroBtn"), add);
        macros->addRow(list);
        macros->addRow(add);
        auto insert = [list, text] {
            if (!list->currentItem())
                return void(ShowWarning(QStringLiteral("You must first select a macro item.")));
            const QString macro = list->currentItem()->text().left(2);
            const int at = text->cursorPosition();
            text->setText(text->text().left(at) + macro + text->text().mid(at));
            text->setFocus();
            text->setCursorPosition(text->text().size());
        };
        QObject::connect(add, &QPushButton::clicked, &dlg, insert);
        QObject::connect(list, &QListWidget::itemClicked, &dlg, insert);
        dlg.AddCheck([text] {
            return !text->text().trimmed().isEmpty() ||
                   TEntitySetupDlg::Refuse(text, QStringLiteral("The Text field can't be blank."));
        });
    }
    if (group) {
        // A typed group is offered in the list unless it is the reserved one.
        auto addGroup = [group] {
            const QString g = group->currentText().trimmed();
            if (g.isEmpty() || group->findText(g) >= 0)
                return;
            if (g.compare(QStringLiteral("E-TEXT"), Qt::CaseInsensitive) == 0)
                ShowWarning(QStringLiteral("E-TEXT is reserved for use by Corvane.\r\nChoose another group name."));
            else
                group->addItem(g);
        };
        QObject::connect(group->lineEdit(), &QLineEdit::editingFinished, &dlg, addGroup);
        dlg.AddCheck([addGroup] {
            addGroup();
            return true;
        });
    }
    dlg.AddStore([=, &t] {
        t.text = text->text().trimmed();
        t.angle = angle->value();
        t.setFillBackground(opaque->isChecked());
        t.setBackground(fill->color());
        t.font = font->font();
        StoreItemFont(t.font);
        t.textAlign = horz->currentIndex() + (vert->currentIndex() == 1 ? 8 : 0);
        if (group)
            t.group = group->currentText().trimmed();
    });
    dlg.AddAfterStore([=, &t] {
        t.setAnchorPoint(plat::Point{int(std::lround(x->Value() * ppi * UnitFactor())),
                                     int(std::lround(y->Value() * ppi * UnitFactor()))});
        t.UpdateInches();
    });
}

// ---- lithology column ----

void AddLithologyPages(TEntitySetupDlg& dlg, TldLithology& l)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame Column"), dlg);
    main->addRow(frame);
    frame->setChecked(l.border);

    QFormLayout* page = dlg.Page(QStringLiteral("Profile Curve"));
    QCheckBox* profile = Check(QStringLiteral("ProfileCb"), QStringLiteral("Use a curve to create a profile."), dlg);
    page->addRow(profile);
    QGroupBox* box = nullptr;
    QFormLayout* g = Group(page, QStringLiteral("Profile"), &box);
    auto* curve = new QLineEdit;
    curve->setMaxLength(60);
    dlg.AddControl(QStringLiteral("CurveNameEd"), curve);
    g->addRow(QStringLiteral("Curve Name"), curve);
    TJvValidateEdit* minEd = TEntitySetupDlg::FloatEdit();
    TJvValidateEdit* maxEd = TEntitySetupDlg::FloatEdit();
    dlg.AddControl(QStringLiteral("MinValueRE"), minEd);
    dlg.AddControl(QStringLiteral("MaxValueRe"), maxEd);
    g->addRow(QStringLiteral("Min Value"), minEd);
    g->addRow(QStringLiteral("Max. Value"), maxEd);
    QRadioButton* lo2hi = Radio(QStringLiteral("Lo2HiBtn"), QStringLiteral("Low to High"), dlg);
    lo2hi->setToolTip(QStringLiteral("Ascending, from left to right."));
    QRadioButton* hi2lo = Radio(QStringLiteral("Hi2LoBtn"), QStringLiteral("High to Low"), dlg);
    hi2lo->setToolTip(QStringLiteral("Descending, from left to right."));
    QRadioButton* l2r = Radio(QStringLiteral("L2RBtn"), QStringLiteral("Left To Right"), dlg);
    l2r->setToolTip(QStringLiteral("Fill the curve from left to right."));
    QRadioButton* r2l = Radio(QStringLiteral("R2LBtn"), QStringLiteral("Right To Left"), dlg);
    ExclusiveRow(dlg, g, {lo2hi, hi2lo});
    ExclusiveRow(dlg, g, {l2r, r2l});

    profile->setChecked(l.profile);
    curve->setText(l.profileName);
    if (l.profileLeftValue > l.profileRightValue) {
        maxEd->SetValue(l.profileLeftValue);
        minEd->SetValue(l.profileRightValue);
        lo2hi->setChecked(true);
    } else {
        minEd->SetValue(l.profileLeftValue);
        maxEd->SetValue(l.profileRightValue);
        hi2lo->setChecked(true);
    }
    (l.profileLeftToRight ? l2r : r2l)->setChecked(true);
    auto update = [box, profile] { box->setEnabled(profile->isChecked()); };
    QObject::connect(profile, &QCheckBox::toggled, &dlg, update);
    update();

    QTabWidget* pages = dlg.pages();
    QWidget* profilePage = pages->widget(pages->count() - 1);
    dlg.AddCheck([=] {
        if (!profile->isChecked())
            return true;
        if (curve->text().trimmed().isEmpty()) {
            pages->setCurrentWidget(profilePage);
            return TEntitySetupDlg::Refuse(curve, QStringLiteral("The Curve Entity Name can't be blank."));
        }
        if (minEd->Value() >= maxEd->Value()) {
            pages->setCurrentWidget(profilePage);
            return TEntitySetupDlg::Refuse(minEd, QStringLiteral("The maximum value be greater then the minimum value."));
        }
        return true;
    });
    dlg.AddStore([=, &l] {
        l.border = frame->isChecked();
        l.profile = profile->isChecked();
        l.profileName = curve->text().trimmed();
        if (hi2lo->isChecked()) {
            l.profileLeftValue = minEd->Value();
            l.profileRightValue = maxEd->Value();
        } else {
            l.profileLeftValue = maxEd->Value();
            l.profileRightValue = minEd->Value();
        }
        l.profileLeftToRight = l2r->isChecked();
    });
}

} // namespace

// ---- header and footer picture ----

bool SelectPicture(TEntitySetupDlg& dlg, TldPicture& picture, const QString& file)
{
    // The new file is read first: the item keeps its picture when the file
    // cannot be read (LoadBitmap32 has said why).
    const QImage image = LoadBitmap32(file);
    if (image.isNull())
        return false;
    picture.SetPicture(image);
    dlg.Apply();
    return true;
}

namespace {

void AddPicturePages(TEntitySetupDlg& dlg, TldPicture& p)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* stretch = Check(QStringLiteral("StretchCb"), QStringLiteral("&Stretch To &Fit"), dlg);
    stretch->setToolTip(QStringLiteral("Maintains the pictures original aspect ratio"));
    stretch->setChecked(p.stretch);
    main->addRow(stretch);
    auto* select = new QPushButton(QStringLiteral("&Select"));
    dlg.AddControl(QStringLiteral("SelectBTN"), select);
    main->addRow(select);
    QObject::connect(select, &QPushButton::clicked, &dlg, [&dlg, &p] {
        const QString file = QFileDialog::getOpenFileName(
            &dlg, QString(), QString(),
            QStringLiteral("All Raster Images (*.bmp *.jpg *.jpeg *.tif *.tiff *.png *.emf *.wmf *.tga *.pcx);;"
                           "Bitmap (*.bmp);;JPEG (*.jpeg *.jpg);;Metafiles (*.wmf *.emf);;ZSoft PCX (*.pcx);;"
                           "PNG (*.png);;Targa (*.tga);;Tiff (*.tiff *.tif);;All Files (*)"));
        if (!file.isEmpty())
            SelectPicture(dlg, p, file);
    });
    // After the edges are checked: an item without a picture asks first.
    dlg.AddCheck([&p] {
        if (!p.picture().isNull())
            return true;
        return plat::Ask(plat::MessageKind::Warning, ApplicationTitle(),
                         QStringLiteral("No Picture has been selected.\r\n\r\nDo you want to select a picture?"),
                         plat::ansYes | plat::ansNo, plat::ansNo) != plat::ansYes;
    });
    dlg.AddStore([&p, stretch] { p.stretch = stretch->isChecked(); });
    // Without stretching the picture keeps its aspect: the bottom follows
    // the width.
    dlg.AddAfterStore([&p] {
        if (p.stretch || p.picture().isNull() || p.aspectRatio() <= 0)
            return;
        TInchRect r = p.location();
        r.bottom = r.top + (r.right - r.left) / p.aspectRatio();
        p.setLocation(r);
        p.SetBoundsFromRect(TldBase::InchesToPixels(r));
    });
}

} // namespace

namespace {

// ---- the kinds ----

// True when the entity writes an entity name with its element.
bool SavesEntityName(TldBase& e)
{
    QDomDocument doc;
    QDomElement sec = doc.createElement(QStringLiteral("BODY"));
    doc.appendChild(sec);
    try {
        e.SaveToXML(sec);
    } catch (...) {
        return false;
    }
    return !sec.firstChildElement().firstChildElement(QStringLiteral("ENTNAME")).isNull();
}

template <class T>
void AddKind(std::map<TEntityType, TSetupKind>& kinds, TEntityType type, const QString& caption, TSetupPlacement placement, bool nameRequired,
             std::function<void(TEntitySetupDlg&, T&)> pages = {})
{
    kinds[type] = TSetupKind{[=](TldBase& e, QWidget* parent) -> std::unique_ptr<TEntitySetupDlg> {
        T* obj = dynamic_cast<T*>(&e);
        if (!obj)
            return nullptr;
        const TNameMode name = placement == TSetupPlacement::Own && e.type() == etScaleBar ? TNameMode::None
                               : nameRequired                                             ? TNameMode::Required
                               : SavesEntityName(e)                                       ? TNameMode::Optional
                                                                                          : TNameMode::None;
        auto dlg = std::make_unique<TEntitySetupDlg>(e, caption, placement, name, parent);
        if (pages)
            pages(*dlg, *obj);
        else
            dlg->AddFieldTable<T>(*obj, T::Fields(), QStringLiteral("Options"));
        dlg->pages()->setCurrentIndex(0);
        return dlg;
    }};
}

std::map<TEntityType, TSetupKind>& Kinds()
{
    static std::map<TEntityType, TSetupKind> kinds;
    if (kinds.empty()) {
        using P = TSetupPlacement;
        AddKind<TldStaticText>(kinds, etStaticText, QStringLiteral("Static Text Setup"), P::Own, false,
                               [](TEntitySetupDlg& d, TldStaticText& t) { AddTextPages(d, t); });
        AddKind<TldStaticText>(kinds, etEditText, QStringLiteral("Edit Text Setup"), P::Own, true,
                               [](TEntitySetupDlg& d, TldStaticText& t) { AddTextPages(d, t); });
        AddKind<TldLine>(kinds, etHeaderLine, QStringLiteral("Header/Footer Line Setup"), P::Own, false,
                         [](TEntitySetupDlg& d, TldLine& l) { AddLinePages(d, l); });
        AddKind<TldRectangle>(kinds, etHeaderRectangle, QStringLiteral("Header/Footer Rectangle Setup"), P::Rect, false);
        AddKind<TldPicture>(kinds, etHeaderPicture, QStringLiteral("Header/Footer Graphic Setup"), P::Rect, false,
                            [](TEntitySetupDlg& d, TldPicture& p) { AddPicturePages(d, p); });
        AddKind<TldLithology>(kinds, etLithology, QStringLiteral("Lith Column Setup"), P::BodyColumn, true,
                              [](TEntitySetupDlg& d, TldLithology& l) { AddLithologyPages(d, l); });
        AddKind<TldDescription>(kinds, etDescription, QStringLiteral("Description Column Setup"), P::BodyColumn, true);
        AddKind<TldScalebar>(kinds, etScaleBar, QStringLiteral("Scale Bar Options"), P::Own, false,
                             [](TEntitySetupDlg& d, TldScalebar& s) { AddScalebarPages(d, s); });
        AddKind<TldCurve>(kinds, etCurve, QStringLiteral("Curve Column Setup"), P::BodyColumn, true,
                          [](TEntitySetupDlg& d, TldCurve& c) { AddCurvePages(d, c); });
        AddKind<TldHistogram>(kinds, etHistogram, QStringLiteral("Bargraph Setup"), P::BodyColumn, true,
                              [](TEntitySetupDlg& d, TldHistogram& h) { AddHistogramPages(d, h); });
        AddKind<TldFillColumn>(kinds, etFillBar, QStringLiteral("Fill Bar Setup"), P::BodyColumn, true);
        AddKind<TldTextColumn>(kinds, etTextColumn, QStringLiteral("Text Column Options"), P::BodyColumn, true);
        AddKind<TldPatternPercent>(kinds, etPatternPercent, QStringLiteral("Pattern Percent Column Setup"), P::BodyColumn,
                                   true);
        AddKind<TldSymbolColumn>(kinds, etSymbolColumn, QStringLiteral("Symbol Column Setup"), P::BodyColumn, true);
        AddKind<TldVertLine>(kinds, etVertLine, QStringLiteral("Log Body Line Setup"), P::Points, false);
        AddKind<TldRasterColumn>(kinds, etRasterColumn, QStringLiteral("Bitmap Column Setup"), P::BodyColumn, true);
        AddKind<TldWellColumn>(kinds, etWellColumn, QStringLiteral("Well Construction Setup"), P::BodyColumn, true);
        AddKind<TldSymbol>(kinds, etHeaderSymbol, QStringLiteral("Header/Footer Symbol Setup"), P::Rect, false);
        AddKind<TldPattern>(kinds, etHeaderPattern, QStringLiteral("Header/Footer Pattern Setup"), P::Rect, false);
        AddKind<TldHistText>(kinds, etHistText, QStringLiteral("Bargraph Value Setup"), P::BodyColumn, true);
        AddKind<TldVerticalText>(kinds, etVerticalText, QStringLiteral("Vertical Text Column Setup"), P::BodyColumn, true);
        AddKind<TldCrossFill>(kinds, etCrossPlot, QStringLiteral("Crossplot Curves Options"), P::BodyColumn, false);
        AddKind<TldHorzLine>(kinds, etHorzLine, QStringLiteral("Horizontal Body Line"), P::BodyColumn, false);
        AddKind<TldStaticNote>(kinds, etHeaderNote, QStringLiteral("Header/Footer Note Setup"), P::Rect, false);
        AddKind<TldStaticNote>(kinds, etHeaderStaticNote, QStringLiteral("Header/Footer Note Setup"), P::Rect, false);
        AddKind<TldLegend>(kinds, etHeaderLegend, QStringLiteral("Header/Footer Legend"), P::Rect, false);
        AddKind<TldTadpole>(kinds, etTadpole, QStringLiteral("Tadpole Options"), P::BodyColumn, true);
        AddKind<TldIntervalText>(kinds, etIntervalText, QStringLiteral("Interval Text Options"), P::BodyColumn, false);
    }
    return kinds;
}

} // namespace

std::unique_ptr<TEntitySetupDlg> CreateEntitySetupDialog(TldBase& entity, QWidget* parent)
{
    auto it = Kinds().find(entity.type());
    if (it == Kinds().end() || !it->second.build)
        return nullptr;
    return it->second.build(entity, parent);
}

bool SetupEntity(TldBase& entity)
{
    std::unique_ptr<TEntitySetupDlg> dlg = CreateEntitySetupDialog(entity);
    if (!dlg)
        return false;
    dlg->exec();
    return dlg->result();
}

std::vector<TEntityType> EntityTypesWithSetupDialog()
{
    std::vector<TEntityType> types;
    for (const auto& [type, kind] : Kinds())
        if (kind.build)
            types.push_back(type);
    return types;
}

void RegisterEntitySetupDialogs()
{
    for (TEntityType t : EntityTypesWithSetupDialog())
        RegisterEntitySetup(t, SetupEntity);
}
