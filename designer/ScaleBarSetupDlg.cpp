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
        s.SetRect(plat::Rect{x, 0, x, 0});
        s.EndResize();
    });
}


