/*
 * Lets the user pick a line's style, width and colour, and edits a line-style text through the
 * same dialog. The caller fills the dialog's public fields before it is shown; showing it turns
 * them into checked buttons and drawn samples, and ending it reads the buttons back into the
 * fields. The colour takes another path: a menu choice is stored at once and the samples are
 * redrawn in it. The free functions copy the fields out only after OK, so on Cancel the caller's
 * values stay as they were.
 */
#include "foundation/ui/LineTypeDialog.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/StyledLines.h"
#include "foundation/ui/ColorMenu.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSampleWidth = 90;
constexpr int kSampleHeight = 16;

// A sample picture that checks its radio button when clicked.
class SampleLabel : public QLabel {
public:
    SampleLabel(QWidget* parent, std::function<void()> click) : QLabel(parent), m_click(std::move(click))
    {
        setFixedSize(kSampleWidth, kSampleHeight);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_click)
            m_click();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> m_click;
};

// Paints the line into an off-screen bitmap of the label's fixed size, so the picture fills the
// label without scaling.
QPixmap Sample(int style, int width, plat::COLORREF colour)
{
    plat::BitmapCanvas canvas(kSampleWidth, kSampleHeight);
    DrawLineSample(style, width, colour, canvas);
    return QPixmap::fromImage(canvas.image());
}


} // namespace

TLineTypeDialog::TLineTypeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("LineTypeDialog"));
    setWindowTitle(QStringLiteral("Select Line Properties ..."));
    auto* top = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    top->addLayout(groups);

    static const char* styleNames[5] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"};
    static const char* styleHints[5] = {"Solid Style", "Dashed Line Style", "Dot Line Style", "Dash-Dot Line Style",
                                        "Dash-Dot-Dot Line Style"};
    static const char* widthNames[5] = {"OnePixel", "TwoPixels", "ThreePixels", "FourPixels", "FivePixels"};
    static const char* widthImages[5] = {"OnePixelImage", "TwoPixelImage", "ThreePixelImage", "FourPixelImage",
                                         "FivePixelImage"};

    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    auto* styleGrid = new QGridLayout(styleBox);
    auto* styleGroup = new QButtonGroup(this);
    // The row index is the style number itself: update_form draws row i in style i and FormClose
    // stores i, so the name and hint tables must keep the order of the style constants.
    for (int i = 0; i < 5; ++i) {
        StyleButtons[i] = new QRadioButton(styleBox);
        StyleButtons[i]->setObjectName(QString::fromLatin1(styleNames[i]));
        StyleButtons[i]->setToolTip(QString::fromLatin1(styleHints[i]));
        styleGroup->addButton(StyleButtons[i], i);
        // The lambda needs its own copy of the pointer, since i has moved on by the time of a
        // click.
        QRadioButton* b = StyleButtons[i];
        StyleImages[i] = new SampleLabel(styleBox, [this, b] {
            // setChecked does not emit clicked, so the connection made below does not run and
            // update_form is called here directly.
            b->setChecked(true);
            update_form();
        });
        StyleImages[i]->setObjectName(QString::fromLatin1(styleNames[i]) + QStringLiteral("Image"));
        StyleImages[i]->setToolTip(QString::fromLatin1(styleHints[i]));
        styleGrid->addWidget(StyleButtons[i], i, 0);
        styleGrid->addWidget(StyleImages[i], i, 1);
        connect(StyleButtons[i], &QRadioButton::clicked, this, [this] { update_form(); });
    }
    groups->addWidget(styleBox);

    auto* widthBox = new QGroupBox(QStringLiteral("Width"), this);
    auto* widthGrid = new QGridLayout(widthBox);
    auto* widthGroup = new QButtonGroup(this);
    // Rows count from 0 but widths from 1: row 2 is the button for 3 pixels.
    for (int i = 0; i < 5; ++i) {
        const QString hint = i == 0 ? QStringLiteral("Line Width = 1 Pixel")
                                    : QStringLiteral("Line Width = %1 Pixels").arg(i + 1);
        WidthButtons[i] = new QRadioButton(widthBox);
        WidthButtons[i]->setObjectName(QString::fromLatin1(widthNames[i]));
        WidthButtons[i]->setToolTip(hint);
        widthGroup->addButton(WidthButtons[i], i);
        QRadioButton* b = WidthButtons[i];
        WidthImages[i] = new SampleLabel(widthBox, [b] { b->setChecked(true); });
        WidthImages[i]->setObjectName(QString::fromLatin1(widthImages[i]));
        WidthImages[i]->setToolTip(hint);
        widthGrid->addWidget(WidthButtons[i], i, 0);
        widthGrid->addWidget(WidthImages[i], i, 1);
    }
    groups->addWidget(widthBox);

    auto* colorBox = new QGroupBox(QStringLiteral("Color"), this);
    auto* colorLayout = new QVBoxLayout(colorBox);
    ColorButton = new QToolButton(colorBox);
    ColorButton->setObjectName(QStringLiteral("ColorButton"));
    ColorButton->setPopupMode(QToolButton::InstantPopup);
    ColorButton->setFixedSize(48, 24);
    // The first lambda reads Colour whenever it is called, so it gives the present colour and not
    // the one at construction.
    QMenu* menu = BuildColorMenu(this, [this] { return Colour; }, [this](plat::COLORREF c) { SetColour(c); });
    ColorButton->setMenu(menu);
    colorLayout->addWidget(ColorButton);
    colorLayout->addStretch(1);
    groups->addWidget(colorBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(QStringLiteral("O&k"), this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(NewHelpButton(this, HelpTopic(7046)));
    top->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] { accept(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The way to change the colour once the dialog is on screen: assigning the field alone would leave
// the swatch and the samples in the old colour.
void TLineTypeDialog::SetColour(plat::COLORREF c)
{
    Colour = c;
    QPixmap swatch(40, 16);
    swatch.fill(ColorRefToQColor(c));
    ColorButton->setIcon(QIcon(swatch));
    ColorButton->setIconSize(swatch.size());
    update_form();
}

void TLineTypeDialog::FormShow()
{
    // Values without a button fall back to the first one. Style 7 checks Solid; width 3 checks
    // index 2, while widths 0, 1 and 9 all check index 0.
    StyleButtons[(Style >= 0 && Style <= 4) ? Style : 0]->setChecked(true);
    WidthButtons[(Width >= 2 && Width <= 5) ? Width - 1 : 0]->setChecked(true);
    // Passing the field to its own setter looks idle, but it draws the swatch and, through
    // update_form, all ten samples.
    SetColour(Colour);
}

void TLineTypeDialog::update_form()
{
    for (int i = 0; i < 5; ++i) {
        StyleImages[i]->setPixmap(Sample(i, 1, Colour));
        // Width samples are drawn solid whatever style is checked, so that only the thickness
        // differs between them.
        WidthImages[i]->setPixmap(Sample(lsSolid, i + 1, Colour));
    }
}

// Colour needs no reading here because SetColour has already stored it. If no button of a group is
// checked, that field keeps its value.
void TLineTypeDialog::FormClose()
{
    for (int i = 0; i < 5; ++i) {
        if (WidthButtons[i]->isChecked())
            Width = i + 1;
        if (StyleButtons[i]->isChecked())
            Style = i;
    }
}

void TLineTypeDialog::showEvent(QShowEvent* e)
{
    // Runs at show time, not in the constructor, because callers set the fields between the two.
    FormShow();
    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        // The size must be settled before width() and height() are used for centring. With an
        // available area of 1920 by 1040 at the origin and a dialog of 400 by 300, the centre
        // (959, 519) gives the top left corner (759, 369).
        adjustSize();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

// Both accept and reject end here, so the fields are read back on Cancel too; it is for the caller
// to check the result. Reading comes first so that handlers of the signals QDialog::done emits
// find the fields filled.
void TLineTypeDialog::done(int r)
{
    FormClose();
    QDialog::done(r);
}

bool EditLineStyle(int& style, int& width, plat::COLORREF& colour)
{
    // Nothing may wait on a window nobody sees: without a user the values stay.
    if (!plat::CurrentResponder().interactive())
        return false;
    TLineTypeDialog dlg(QApplication::activeWindow());
    dlg.Style = style;
    dlg.Width = width;
    dlg.Colour = colour;
    // After Cancel the dialog's fields may already hold the rejected choice, so they are dropped
    // with the dialog and the references stay untouched.
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    style = dlg.Style;
    width = dlg.Width <= 0 ? 1 : dlg.Width;
    colour = dlg.Colour;
    return true;
}

bool FormatLineSpec(QString& text)
{
    int style = 0, width = 0;
    plat::COLORREF colour = 0;
    if (!ParseLineSpec(text, style, width, colour)) {
        // Clears whatever a failed parse may have left in the three values. A text that cannot be
        // parsed thus opens the dialog on Solid, one pixel and colour 0, and a plain OK then
        // writes "0/1/0".
        style = 0;
        width = 0;
        colour = 0;
    }
    if (style < lsSolid || style > lsDashDotDot)
        style = 0;
    if (!EditLineStyle(style, width, colour))
        return false;
    if (style < lsSolid || style > lsDashDotDot)
        style = 0;
    text = LineSpecText(style, width, colour);
    return true;
}
