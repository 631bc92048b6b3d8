/*
 * Fills a setup dialog with the pages of a scale bar: style, survey data, conversion and position
 * on the first, labels on the second, tick marks on the third. AddScalebarPages builds the
 * controls, loads them from the bar, and only then connects the signals that enable or grey them.
 * It leaves behind a check, a store step and a step after the store, which sets the bar's
 * position. The bar keeps its position and tick extents in screen pixels while the fields show
 * display units, so each passes through pixels per inch and UnitFactor both ways. The steps refer
 * to the bar itself, which must outlive the dialog.
 */
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/NumberFields.h"
#include "designer/SetupPages.h"

#include "design/BodyLines.h"
#include "design/DesignGlobals.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <climits>
#include <cmath>

using namespace setupctl;

namespace {

// One tick kind of the "Tick Marks" page: its increment, its side and its
// size in display units.
struct TTickControls {
    // Plain pointers to widgets that the dialog's pages hold, so the struct can be copied into the
    // store step. Load and Store are const because they change the widgets and the bar's values,
    // not the pointers.
    TJvValidateEdit* inc = nullptr;
    QRadioButton* left = nullptr;
    QRadioButton* both = nullptr;
    QRadioButton* right = nullptr;
    TJvValidateEdit* size = nullptr;

    // The stored extents are screen pixels left (<= 0) and right (>= 0) of
    // the bar: both sides when they straddle it, each showing half the span.
    void Load(double increment, double leftPx, double rightPx) const
    {
        inc->SetValue(increment);
        const double ppi = plat::Screen::pixelsPerInch();
        // Pixels over pixels per inch give inches, and dividing by UnitFactor gives display units:
        // -12 pixels at 96 per inch with a factor of 1 are -0.125.
        const double l = leftPx / ppi / UnitFactor();
        const double r = rightPx / ppi / UnitFactor();
        double span = std::fabs(r - l);
        // Extents of -12 and 12 pixels at 96 per inch, with a factor of 1, span 0.25 and show as
        // Both with size 0.125. Uneven ones are evened out: -6 and 12 show as 0.09375 and are
        // stored as -9 and 9. Two zeros count as Right with size 0.
        if (l < 0 && r > 0) {
            both->setChecked(true);
            span /= 2;
        } else if (l >= 0) {
            right->setChecked(true);
        } else {
            this->left->setChecked(true);
        }
        size->SetValue(span);
    }

    // The reverse of Load. A size of 0.125 at 96 pixels per inch, with a factor of 1, is 12
    // pixels: Both stores -12 and 12, Left -12 and 0, Right 0 and 12. The left extent is thus not
    // above zero and the right one not below it, which Load relies on to tell the sides apart.
    void Store(double& increment, double& leftPx, double& rightPx) const
    {
        increment = inc->Value();
        // Pixels, not rounded.
        const double s = size->Value() * plat::Screen::pixelsPerInch() * UnitFactor();
        if (both->isChecked())
            leftPx = -s, rightPx = s;
        else if (left->isChecked())
            leftPx = -s, rightPx = 0;
        else
            leftPx = 0, rightPx = s;
    }
};

// Builds the controls for one tick kind. The prefix keeps the radio names of the two kinds apart,
// such as MajLeftRb and MinLeftRb. Left is only a starting choice, which Load replaces.
TTickControls TickGroup(TEntitySetupDlg& dlg, QFormLayout* page, const QString& title, const QString& prefix,
                        const QString& incKey, const QString& sizeKey)
{
    QFormLayout* f = Group(page, title);
    TTickControls t;
    t.inc = TEntitySetupDlg::LengthEdit(9);
    dlg.AddControl(incKey, t.inc);
    f->addRow(QStringLiteral("Increment"), t.inc);
    t.left = Radio(prefix + QStringLiteral("LeftRb"), QStringLiteral("&Left"), dlg);
    t.left->setToolTip(QStringLiteral("Tick marks displayed to the left of the vertical bar."));
    t.both = Radio(prefix + QStringLiteral("BothRb"), QStringLiteral("&Both"), dlg);
    t.both->setToolTip(QStringLiteral("Tick marks displayed on both sides of the vertical bar."));
    t.right = Radio(prefix + QStringLiteral("RightRb"), QStringLiteral("&Right"), dlg);
    t.right->setToolTip(QStringLiteral("Tick marks displayed to the right of the vertical bar."));
    ExclusiveRow(dlg, f, {t.left, t.both, t.right});
    t.left->setChecked(true);
    t.size = TEntitySetupDlg::LengthEdit(4);
    dlg.AddControl(sizeKey, t.size);
    f->addRow(QStringLiteral("Tick Size"), t.size);
    return t;
}

// Exclusive radio buttons stacked in a form.
void StackRadios(TEntitySetupDlg& dlg, QFormLayout* f, std::initializer_list<QRadioButton*> buttons)
{
    // The group belongs to the dialog and can be reached later through any of its buttons, which
    // is how the Custom button joins the conversion choices.
    auto* group = new QButtonGroup(&dlg);
    for (QRadioButton* r : buttons) {
        group->addButton(r);
        f->addRow(r);
    }
}

} // namespace

// ---- scale bar ----

void AddScalebarPages(TEntitySetupDlg& dlg, TldScalebar& s)
{
    // Read once while the pages are built; the step that sets the position after the store uses
    // this same value.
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
    // The order matters: entries 0, 1 and 2 stand for the bar styles 2, 3 and 4 in both the load
    // and the store.
    surveyType->addItems({QStringLiteral("Elevation"), QStringLiteral("Depth"), QStringLiteral("Absolute Depth")});
    surveyType->setCurrentIndex(0);
    // Depth and Survey sit in row widgets of their own, so the buttons do not all share a parent
    // and would not exclude each other without a group.
    auto* styleGroup = new QButtonGroup(&dlg);
    for (QRadioButton* r : {depth, elev, survey})
        styleGroup->addButton(r);
    // Puts two controls side by side; the stretch after them keeps them to the left.
    auto row = [](QWidget* a, QWidget* b) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch();
        return w;
    };
    style->addRow(row(depth, absolute));
    style->addRow(elev);
    style->addRow(row(survey, surveyType));

    // The name is only needed by the survey styles: it names the
    // orientation data page that supplies the survey.
    QGroupBox* surveyBox = nullptr;
    QFormLayout* surveyGb = Group(main, QString(), &surveyBox);
    surveyBox->setObjectName(QStringLiteral("SurveyGb"));
    QLineEdit* name = TEntitySetupDlg::NameEdit();
    dlg.AddControl(QStringLiteral("NameEd"), name);
    surveyGb->addRow(QStringLiteral("Orientation data tab name:"), name);
    QRadioButton* vert = Radio(QStringLiteral("VertDipRb"), QStringLiteral("Dip from vertical"), dlg);
    QRadioButton* horz = Radio(QStringLiteral("HorzDipRb"), QStringLiteral("Dip from horizontal"), dlg);
    ExclusiveRow(dlg, surveyGb, {vert, horz});

    // Conversions
    QFormLayout* conv = Group(main, QStringLiteral("Conversions"));
    QCheckBox* convert = Check(QStringLiteral("ConvertCb"), QStringLiteral("Convert"), dlg);
    QRadioButton* ft2m = Radio(QStringLiteral("Ft2MRb"), QStringLiteral("Feet to Meters"), dlg);
    QRadioButton* m2ft = Radio(QStringLiteral("M2FtRb"), QStringLiteral("Meters to Feet"), dlg);
    QRadioButton* custom = Radio(QStringLiteral("CustomRb"), QStringLiteral("Custom"), dlg);
    // ",0.######": grouped thousands, up to six decimals.
    TJvValidateEdit* customEd = TEntitySetupDlg::FloatEdit(6);
    dlg.AddControl(QStringLiteral("CustomEd"), customEd);
    conv->addRow(convert);
    StackRadios(dlg, conv, {ft2m, m2ft});
    // Custom shares its row with the value field and so cannot go through StackRadios. It is added
    // to the same group by hand, which makes the three choices exclusive.
    auto* convGroup = ft2m->group();
    convGroup->addButton(custom);
    conv->addRow(row(custom, customEd));

    // Location: the bar's x, at most one and a half page widths.
    QFormLayout* locGroup = Group(main, QStringLiteral("&Location"));
    TJvValidateEdit* position = TEntitySetupDlg::LengthEdit(4);
    TEntitySetupDlg::BoundHorizontal(position);
    dlg.AddControl(QStringLiteral("PositionIe"), position);
    locGroup->addRow(QStringLiteral("Bar position"), position);

    // Labels
    QFormLayout* labels = dlg.Page(QStringLiteral("Labels"));
    QFormLayout* look = Group(labels, QStringLiteral("Appearance"));
    auto* font = new TFontPicker;
    dlg.AddControl(QStringLiteral("FontBtn"), font);
    dlg.AddControl(QStringLiteral("ColorBtn"), font->colorButton());
    look->addRow(font);
    auto* decimals = new TIntSpinBox;
    decimals->setRange(0, 9);
    dlg.AddControl(QStringLiteral("DecimalsEd"), decimals);
    look->addRow(QStringLiteral("Decimal Places"), decimals);
    QFormLayout* angleF = Group(labels, QStringLiteral("Angle"));
    QRadioButton* lblHorz = Radio(QStringLiteral("LblHorzRb"), QStringLiteral("Horizontal"), dlg);
    QRadioButton* lblUp = Radio(QStringLiteral("LblUpRb"), QStringLiteral("Vertical - Up"), dlg);
    QRadioButton* lblDown = Radio(QStringLiteral("LblDownRb"), QStringLiteral("Vertical - Down"), dlg);
    StackRadios(dlg, angleF, {lblHorz, lblUp, lblDown});
    QFormLayout* posF = Group(labels, QStringLiteral("Position "));
    QRadioButton* posLeft = Radio(QStringLiteral("LblPosLeftRb"), QStringLiteral("Left of bar"), dlg);
    QRadioButton* posRight = Radio(QStringLiteral("LblPosRightRb"), QStringLiteral("Right of bar"), dlg);
    QRadioButton* posBoth = Radio(QStringLiteral("LblPosBothRb"), QStringLiteral("Both"), dlg);
    StackRadios(dlg, posF, {posLeft, posRight, posBoth});
    QCheckBox* adjust = Check(QStringLiteral("AdjustCb"),
                              QStringLiteral("Adjust vertical position at top and bottom of page."), dlg);
    posF->addRow(adjust);

    // Tick marks
    QFormLayout* ticks = dlg.Page(QStringLiteral("Tick Marks"));
    const TTickControls major = TickGroup(dlg, ticks, QStringLiteral("Major Tick Marks"), QStringLiteral("Maj"),
                                          QStringLiteral("MajorInc"), QStringLiteral("MajorTickSize"));
    const TTickControls minor = TickGroup(dlg, ticks, QStringLiteral("Minor Tick Marks"), QStringLiteral("Min"),
                                          QStringLiteral("MinorInc"), QStringLiteral("MinorTickSize"));

    // Load
    position->SetValue(s.barX() / ppi / UnitFactor());
    // Style 0 is depth and 1 is elevation. Any other value shows as a survey style: 2 is
    // Elevation, 3 is Depth, and the rest show as Absolute Depth, which is stored as 4.
    if (s.style == 0) {
        depth->setChecked(true);
    } else if (s.style == 1) {
        elev->setChecked(true);
    } else {
        survey->setChecked(true);
        surveyType->setCurrentIndex(s.style == 2 ? 0 : s.style == 3 ? 1 : 2);
    }
    name->setText(s.entityName());
    (s.vertDip ? vert : horz)->setChecked(true);
    // For the conversion index, 1 is feet to meters and 2 is meters to feet; any other value shows
    // as Custom and is stored as 3.
    convert->setChecked(s.convert);
    (s.index == 1 ? ft2m : s.index == 2 ? m2ft : custom)->setChecked(true);
    // Loaded and stored whichever conversion is chosen, so a custom value is not lost while
    // another one is in use.
    customEd->SetValue(s.value);
    font->setFont(s.font);
    absolute->setChecked(s.absolute);
    decimals->setValue(s.decimals);
    (s.angle > 0 ? lblUp : s.angle < 0 ? lblDown : lblHorz)->setChecked(true);
    (s.labelLocation == 0 ? posLeft : s.labelLocation == 1 ? posRight : posBoth)->setChecked(true);
    adjust->setChecked(s.adjust);
    major.Load(s.majTick, s.majLeft, s.majRight);
    minor.Load(s.minTick, s.minLeft, s.minRight);

    // UpdateForm: enabling only.
    auto update = [=] {
        // Depends only on which buttons are checked and changes no values, so it can run on every
        // toggle in any order.
        EnableGroupBox(surveyBox, survey->isChecked());
        surveyType->setEnabled(survey->isChecked());
        absolute->setEnabled(depth->isChecked());
        convert->setEnabled(!survey->isChecked());
        // The survey styles grey the Convert box without clearing its tick, so both states are
        // needed here. With Survey chosen and Convert ticked, the conversion choices are greyed,
        // but the tick is still stored.
        const bool conv = convert->isChecked() && convert->isEnabled();
        ft2m->setEnabled(conv);
        m2ft->setEnabled(conv);
        custom->setEnabled(conv);
        customEd->setEnabled(conv && custom->isChecked());
    };
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{depth, elev, survey, convert, ft2m, m2ft, custom})
        QObject::connect(b, &QAbstractButton::toggled, &dlg, update);
    // The signals were connected after the load, so the loaded state has not been applied yet.
    update();
    dlg.pages()->setCurrentIndex(0);

    // Apply: the survey styles need the name of their orientation page.
    dlg.AddCheck([survey, name] {
        // A name of blanks alone counts as empty, since the store step trims it. The other styles
        // pass without a name.
        return !(survey->isChecked() && name->text().trimmed().isEmpty()) ||
               TEntitySetupDlg::Refuse(
                   name, QStringLiteral("If the Survey Elevation style is selected then entity name can't be blank."));
    });
    // The widgets are captured as copied pointers but the bar by reference, so the values go
    // straight into it.
    dlg.AddStore([=, &s] {
        s.style = elev->isChecked()                ? 1
                  : depth->isChecked()             ? 0
                  : surveyType->currentIndex() == 0 ? 2
                  : surveyType->currentIndex() == 1 ? 3
                                                    : 4;
        // Stored for every style, even while the survey box is greyed, so the name survives a
        // change of style.
        s.setEntityName(name->text().trimmed());
        s.vertDip = vert->isChecked();
        s.convert = convert->isChecked();
        s.index = ft2m->isChecked() ? 1 : m2ft->isChecked() ? 2 : 3;
        s.value = customEd->Value();
        s.font = font->font();
        s.absolute = absolute->isChecked();
        s.decimals = decimals->value();
        // Only three angles are stored. The load looks at the sign alone, so an angle of 45 shows
        // as Vertical - Up and is stored as 90.
        s.angle = lblUp->isChecked() ? 90 : lblDown->isChecked() ? -90 : 0;
        // Location 0 is left and 1 is right; any other value loads as Both and is stored as 2.
        s.labelLocation = posLeft->isChecked() ? 0 : posRight->isChecked() ? 1 : 2;
        s.adjust = adjust->isChecked();
        major.Store(s.majTick, s.majLeft, s.majRight);
        minor.Store(s.minTick, s.minLeft, s.minRight);
    });
    // The label font becomes the font of new items.
    dlg.RememberItemFont(font);
    dlg.AddAfterStore([=, &s] {
        // Without a page to bound it the position is still held to the
        // canvas's coordinate range.
        const double px = std::clamp(position->Value() * ppi * UnitFactor(), 0.0, double(INT_MAX / 2));
        // The value was clamped while still a double, so the conversion to int cannot overflow. A
        // position of 1.5 at 96 pixels per inch with a factor of 1 gives 144, and a negative one
        // gives 0.
        const int x = plat::RoundHalfEven(px);
        // Only x is given here: left and right are the same, and top and bottom are 0, so the
        // rectangle has no width or height of its own.
        s.SetRect(plat::Rect{x, 0, x, 0});
        s.EndResize();
    });
}
