/*
 * Builds and runs the controls that value columns share in their setup dialogs. Controls are
 * registered with the dialog under a key, and TrackLogMinimum finds its edits again by such keys.
 * The colour controls come back as a plain struct whose Update carries the current choice over to
 * the buttons and the ramp. The swatch box keeps one number, the selected swatch, and derives both
 * its picture and the stored brush style from it.
 */
#include "designer/ValueColumnSetup.h"

#include "design/BodyPaint.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/ColorRamp.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace valuecol {

// The fixed false result lets a caller report and refuse in a single return statement.
bool RefuseWithWarning(QWidget* control, const QString& text)
{
    ShowWarning(text);
    TEntitySetupDlg::FocusOnPage(control);
    return false;
}

TColumnEdges PositionGroup(TEntitySetupDlg& dlg)
{
    QFormLayout* group = setupctl::Group(dlg.Page(QStringLiteral("Main")), QStringLiteral("&Position"));
    return AddColumnEdges(dlg, group, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));
}

void TrackLogMinimum(TEntitySetupDlg& dlg, QCheckBox* logarithmic)
{
    // Both edits must already be registered when this is called; if either is not found, nothing
    // is connected and the maximum never follows.
    auto* minEd = dynamic_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MinValueRE")));
    auto* maxEd = dynamic_cast<TJvValidateEdit*>(dlg.Control(QStringLiteral("MaxValueRe")));
    if (!minEd || !maxEd || !logarithmic)
        return;
    // Value() reads 0 from a text that is no number: nothing changes then.
    auto decades = [minEd, maxEd] {
        double min = minEd->Value(), max = maxEd->Value();
        // Written as a negated comparison so that a NaN is turned away along with zero and
        // negative numbers.
        if (!(min > 0) || !(max > 0))
            return;
        LogScaleRange(min, max);
        // Only the maximum is written back. The minimum is the field being typed in, and rewriting
        // it would disturb the text under the cursor.
        maxEd->SetValue(max);
    };
    // textEdited fires for typing only, not for values set by code. The check box is read at each
    // keystroke, so switching the scale needs no reconnecting, and the connection ends with the
    // dialog.
    QObject::connect(minEd, &QLineEdit::textEdited, &dlg, [=] {
        if (logarithmic->isChecked())
            decades();
    });
    // Leaving the edit (a minimum not above 0 becoming 1) is the scaling
    // controls' own.
}

// ---- fill colours ----

TColorBtn* ColorButton(TEntitySetupDlg& dlg, const QString& key, plat::COLORREF colour)
{
    auto* b = new TColorBtn;
    b->setColor(colour);
    dlg.AddControl(key, b);
    return b;
}

TValueColorControls ValueColorControls(TEntitySetupDlg& dlg, bool valueColor, plat::COLORREF minColor,
                                       plat::COLORREF maxColor)
{
    TValueColorControls c;
    c.single = setupctl::Radio(QStringLiteral("SingleColorRb"), QStringLiteral("Single Color"), dlg);
    c.byValue = setupctl::Radio(QStringLiteral("ValueColorRb"), QStringLiteral("Value Based Color"), dlg);
    // The group makes the two buttons exclude each other even if the caller places them under
    // different parents.
    auto* group = new QButtonGroup(&dlg);
    group->addButton(c.single);
    group->addButton(c.byValue);
    (valueColor ? c.byValue : c.single)->setChecked(true);
    c.minColor = ColorButton(dlg, QStringLiteral("MinColorBtn"), minColor);
    c.maxColor = ColorButton(dlg, QStringLiteral("MaxColorBtn"), maxColor);
    c.ramp = new TColorRampImage;
    dlg.AddControl(QStringLiteral("ColorImg"), c.ramp);
    // Nothing is connected or drawn yet: the caller has to run Update once after building, and
    // again whenever the choice or a colour changes.
    return c;
}

void TValueColorControls::Update() const
{
    const bool on = byValue->isChecked();
    minColor->setEnabled(on);
    maxColor->setEnabled(on);
    ramp->setEnabled(on);
    // Redrawn even while disabled, so the preview always matches the two buttons after an Update.
    ramp->Draw(minColor->color(), maxColor->color());
}

// ---- colour ramp ----

namespace {
constexpr int kRampWidth = 193;
constexpr int kRampHeight = 19;
} // namespace

TColorRampImage::TColorRampImage(QWidget* parent) : QLabel(parent)
{
    setFixedSize(kRampWidth, kRampHeight);
}

void TColorRampImage::Draw(plat::COLORREF minColor, plat::COLORREF maxColor)
{
    plat::BitmapCanvas canvas(width(), height());
    TDrawHSV ramp(canvas, minColor, maxColor, width(), true);
    ramp.FillRect(0, 0, width() - 1, height());
    setPixmap(QPixmap::fromImage(canvas.image()));
}

// ---- fill swatches ----

TFillSwatchBox::TFillSwatchBox(QWidget* parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("Fill pattern."));
    setFixedSize(256, 28);
    setCursor(Qt::PointingHandCursor);
}

void TFillSwatchBox::setSwatch(int swatch)
{
    // Any number is accepted. One outside 1 to 8 highlights no swatch.
    m_swatch = swatch;
    update();
}

void TFillSwatchBox::setBrushStyle(int style)
{
    const int swatch = TBrushPicker::SwatchOfStyle(style);
    // A result of 0 or less means that no swatch has this style, and the selection stays as it
    // was.
    if (swatch > 0)
        setSwatch(swatch);
}

std::uint8_t TFillSwatchBox::brushStyle(std::uint8_t kept) const
{
    const int style = TBrushPicker::StyleOfSwatch(m_swatch);
    // Falling back to the caller's value keeps a stored style from being overwritten when no
    // swatch stands for it.
    return style >= 0 ? std::uint8_t(style) : kept;
}

int TFillSwatchBox::SwatchAt(int x) const
{
    // At the fixed width of 256 a cell is 32 pixels: x = 31 gives 1, 32 gives 2 and 255 gives 8.
    // The lower bound of 1 prevents a division by zero below 8 pixels.
    return x / std::max(1, width() / 8) + 1;
}

QImage TFillSwatchBox::Picture() const
{
    const int W = width(), H = height();
    plat::BitmapCanvas c(W, H);
    c.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    c.setBrush(plat::Brush::solid(plat::clWhite));
    c.rectangle(0, 0, W, H);
    // The margin follows the screen resolution: at 96 pixels per inch it is 3, the step is (256 -
    // 3) / 8 = 31, and the first swatch spans x = 3 to 31, the second 34 to 62.
    const int m = plat::Screen::pixelsPerInch() / 30;
    const int w = (W - m) / 8;
    for (int i = 1; i <= 8; ++i) {
        // Outline and pattern share one colour, so the selected swatch stands out in black among
        // grey ones.
        const plat::COLORREF colour = i == m_swatch ? plat::clBlack : plat::COLORREF(0xC0C0C0);
        c.setPen(plat::Pen{plat::psSolid, 1, colour});
        c.setBrush(BrushFromSpec(TBrushSpec{std::uint8_t(TBrushPicker::StyleOfSwatch(i)), colour}));
        c.rectangle(m + (i - 1) * w, m, m + i * w - m, H - 2 * m);
    }
    return c.image();
}

void TFillSwatchBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Picture());
}

void TFillSwatchBox::mousePressEvent(QMouseEvent* e)
{
    setSwatch(SwatchAt(int(e->position().x())));
}

} // namespace valuecol
