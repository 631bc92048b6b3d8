/*
 * Edits one scale bar through a tabbed dialog that works directly on the caller's object. The
 * constructor builds the pages, picks the display factor and then copies the bar's fields into the
 * controls. Applying checks the intervals and the scale first, then writes the controls back into
 * the same object and runs the redraw callback. Thickness and margins are held in hundredths of an
 * inch but shown in inches or centimetres, so loading and storing both depend on the shared
 * factor.
 */
#include "pagelayout/ScaleBarFrm.h"
#include "foundation/ui/NumberFields.h"

#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWDefaults.h"
#include "foundation/Messages.h"
#include "platform/Numeric.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace qw {

namespace {
// The box is made without a parent; adding it to a form layout hands it to the page, which then
// owns it.
TRealSpinBox* Number(double min, double max, int decimals)
{
    auto* s = new TRealSpinBox;
    s->setRange(min, max);
    s->setDecimals(decimals);
    return s;
}
} // namespace

TScaleBarFrm::TScaleBarFrm(TQWScaleBar& bar, const TLayerTree* layers, QWidget* parent)
    : QDialog(parent), m_bar(bar), m_layers(layers)
{
    setWindowTitle(QStringLiteral("Scalebar Options"));
    Pages = new QTabWidget;

    auto* barPage = new QWidget;
    auto* barForm = new QFormLayout(barPage);
    FilledBars = new QRadioButton(QStringLiteral("Filled Bars"));
    LineTicks = new QRadioButton(QStringLiteral("Line + Tick Marks"));
    barForm->addRow(FilledBars);
    barForm->addRow(LineTicks);
    Color = new TColorButton;
    barForm->addRow(QStringLiteral("Color"), Color);
    Scale = Number(0.000001, 1e12, 6);
    barForm->addRow(QStringLiteral("Scale 1 :"), Scale);
    Units = new QComboBox;
    Units->addItems({QStringLiteral("Inch"), QStringLiteral("Centimeter")});
    barForm->addRow(QStringLiteral("Units"), Units);
    Major = Number(0.000001, 1e12, 6);
    barForm->addRow(QStringLiteral("Major Interval"), Major);
    // Unlike the major interval, the minor one may be 0, which skips the divisibility test.
    Minor = Number(0, 1e12, 6);
    barForm->addRow(QStringLiteral("Minor Interval"), Minor);
    Thickness = Number(0.01, 1000, 2);
    barForm->addRow(QStringLiteral("Width/Height"), Thickness);
    Layer.Build(barForm);
    Pages->addTab(barPage, QStringLiteral("&Scale Bar"));

    auto* posPage = new QWidget;
    auto* posForm = new QFormLayout(posPage);
    // The order is the stored code: index 0 to 3 is the value kept in ScalePosition, so reordering
    // the names would change what saved bars mean.
    const char* names[4] = {"Left", "Top", "Right", "Bottom"};
    for (int k = 0; k < 4; ++k) {
        // Radio buttons exclude each other within one parent, so these four form a group apart
        // from the two style buttons on the first page.
        Positions[k] = new QRadioButton(QString::fromLatin1(names[k]));
        posForm->addRow(Positions[k]);
    }
    VMargin = Number(0, 1000, 2);
    HMargin = Number(0, 1000, 2);
    posForm->addRow(QStringLiteral("Vertical"), VMargin);
    posForm->addRow(QStringLiteral("Horizontal"), HMargin);
    Pages->addTab(posPage, QStringLiteral("&Position"));

    auto* labelPage = new QWidget;
    auto* labelForm = new QFormLayout(labelPage);
    PlotLabels = new QCheckBox(QStringLiteral("&Plot Labels"));
    labelForm->addRow(PlotLabels);
    Start = Number(-1e12, 1e12, 6);
    labelForm->addRow(QStringLiteral("Start Value"), Start);
    Decimals = new TIntSpinBox;
    Decimals->setRange(0, 15);
    labelForm->addRow(QStringLiteral("Decimals"), Decimals);
    FontGroup = new QGroupBox(QStringLiteral("Font"));
    auto* fontForm = new QFormLayout(FontGroup);
    // Underline and strikeout are not offered: the label font keeps its own.
    Font.Build(fontForm, false);
    labelForm->addRow(FontGroup);
    connect(PlotLabels, &QCheckBox::toggled, FontGroup, &QWidget::setEnabled);
    Pages->addTab(labelPage, QStringLiteral("&Labels"));

    AddControlsPage(Pages, Pen, QStringLiteral("&Outline"));

    BuildApplyCloseRow(this, Pages, ApplyBtn, CloseBtn, [this] { StoreToObject(); }, HelpContext);
    // The unit list changes the factor, not the values shown.
    connect(Units, &QComboBox::currentIndexChanged, this, [this](int i) { Factor = i == 1 ? 2.54 : 1.0; });
    // The starting factor comes from the drawing defaults, not from the bar's own units, and must
    // be set before loading, which multiplies by it.
    Factor = DrawDefaults().Units == 1 ? 2.54 : 1.0;
    resize(440, 380);
    Pages->setCurrentIndex(0);
    LoadFromObject();
}

void TScaleBarFrm::LoadFromObject()
{
    (m_bar.ScaleStyle == 1 ? LineTicks : FilledBars)->setChecked(true);
    // A stored position above 3 selects Bottom, and the next store writes it back as 3.
    Positions[std::min<int>(m_bar.ScalePosition, 3)]->setChecked(true);
    Color->SetColor(m_bar.Color);
    Scale->setValue(m_bar.Scaler);
    {
        // With the signal let through, selecting the bar's units would replace the factor taken
        // from the defaults before the sizes below are converted.
        const QSignalBlocker quiet(Units);
        Units->setCurrentIndex(m_bar.Units == 1 ? 1 : 0);
    }
    Major->setValue(m_bar.MajorInterval);
    Minor->setValue(m_bar.MinorInterval);
    // A stored 50 shows as 0.5 with factor 1 and as 1.27 with factor 2.54.
    Thickness->setValue(m_bar.Thickness * Factor / 100);
    Start->setValue(m_bar.Start);
    Decimals->setValue(m_bar.Decimals);
    VMargin->setValue(m_bar.VMargin * Factor / 100);
    HMargin->setValue(m_bar.HMargin * Factor / 100);
    Font.Load(m_bar.Font);
    PlotLabels->setChecked(m_bar.PlotLabels);
    // The check box signals only a change of state, so a bar without labels would otherwise leave
    // the font group enabled on first load.
    FontGroup->setEnabled(m_bar.PlotLabels);
    Pen.Load(m_bar.Pen);
    Layer.Load(m_layers, m_bar.LayerId);
}

// Makes the same tests as Validate but without messages or focus changes, so that closing can ask
// quietly; a rule changed in one must be changed in the other.
bool TScaleBarFrm::valid() const
{
    if (Minor->value() != 0) {
        const double q = Major->value() / Minor->value();
        // The tolerance grows with the quotient and absorbs binary rounding: 0.3 / 0.1 falls just
        // short of 3 and passes, while 1 / 0.3 gives 3.33 and fails.
        if (std::fabs(q - std::round(q)) > 1e-9 * std::max(1.0, std::fabs(q)))
            return false;
    }
    return Scale->value() != 0;
}

bool TScaleBarFrm::Validate()
{
    if (Minor->value() != 0) {
        const double q = Major->value() / Minor->value();
        if (std::fabs(q - std::round(q)) > 1e-9 * std::max(1.0, std::fabs(q))) {
            // The minor interval is on the first page, which has to be in front before the field
            // can take the focus.
            Pages->setCurrentIndex(0);
            Minor->selectAll();
            Minor->setFocus();
            ShowWarning(QStringLiteral("The major interval is not equally divied by the minor interval."));
            return false;
        }
    }
    if (Scale->value() == 0) {
        ShowWarning(QStringLiteral("The Scale cannot be equal to zero."));
        return false;
    }
    return true;
}

bool TScaleBarFrm::StoreToObject()
{
    // Checking comes before the first assignment, so a refused entry leaves the bar wholly
    // unchanged.
    if (!Validate())
        return false;
    m_bar.ScaleStyle = LineTicks->isChecked() ? 1 : 0;
    m_bar.ScalePosition = Positions[0]->isChecked() ? 0 : Positions[1]->isChecked() ? 1 : Positions[2]->isChecked() ? 2 : 3;
    m_bar.Color = Color->Color();
    m_bar.Scaler = Scale->value();
    m_bar.Units = std::uint8_t(Units->currentIndex() == 1 ? 1 : 0);
    m_bar.MajorInterval = Major->value();
    m_bar.MinorInterval = Minor->value();
    // The inverse of the conversion in LoadFromObject, rounded to whole hundredths of an inch:
    // 0.10 cm gives 3.94, is stored as 4 and reads back as 0.1016.
    m_bar.Thickness = plat::RoundHalfEven(Thickness->value() * 100 / Factor);
    m_bar.Start = Start->value();
    m_bar.Decimals = Decimals->value();
    m_bar.VMargin = plat::RoundHalfEven(VMargin->value() * 100 / Factor);
    m_bar.HMargin = plat::RoundHalfEven(HMargin->value() * 100 / Factor);
    Font.Store(m_bar.Font);
    m_bar.PlotLabels = PlotLabels->isChecked();
    Pen.Store(m_bar.Pen);
    // With no layer selected the index is -1 and the bar keeps its present layer.
    if (Layer.Combo->currentIndex() >= 0)
        m_bar.LayerId = Layer.SelectedId();
    // Runs after the last field is written, so the redraw sees the complete new state.
    if (Redraw)
        Redraw();
    return true;
}

// Closing with valid entries ends the dialog as accepted, otherwise as rejected. Nothing is stored
// here, so acceptance does not mean that the latest edits were applied.
void TScaleBarFrm::reject()
{
    if (valid())
        accept();
    else
        QDialog::reject();
}

// The form holds a reference to the bar, so applied changes reach it while the dialog is still
// open and closing does not take them back.
bool ShowScaleBarOptions(const TPoint& screenPoint, TQWScaleBar& bar, const TLayerTree* layers, QWidget* owner)
{
    TScaleBarFrm form(bar, layers, owner);
    form.Redraw = RedrawPageAndObject(bar);
    return ExecOptionsAt(form, screenPoint);
}

} // namespace qw
