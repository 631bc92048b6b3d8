/*
 * Builds and runs the setup dialog of a design entity, together with the font, pen and brush
 * pickers it uses. Builders such as BuildLocation and the grid methods create controls on tab
 * pages, load them from the entity or grid, and register checks, stores and after-steps as
 * lambdas. Apply runs these lists in that order and stops at the first refusal, so values are
 * written once the checks have passed. Edge positions are held in inches and shown in a display
 * unit, converted on loading and storing. The grid lambdas hold their grid by reference, so it
 * must outlive the last Apply.
 */
#include "designer/SetupDialog.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "design/FieldValues.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/HelpPages.h"
#include "foundation/StyledLines.h"
#include "foundation/ui/ColorMenu.h"
#include "foundation/ui/DialogFields.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/LineTypeDialog.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "designer/Controller.h"
#include "platform/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>


// ---- pickers ----

namespace {

// Holds the replacement for the font dialog that SetFontDialogRunner installs. It is shared by all
// pickers and starts empty, which chooseFont reads as no replacement.
std::function<bool(QFont&)>& FontDialogRunner()
{
    static std::function<bool(QFont&)> runner;
    return runner;
}

} // namespace

TFontColorDialog::TFontColorDialog(const QFont& font, plat::COLORREF color, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    SetDialogHelp(this, nullptr, HelpTopic(7045));
    auto* layout = new QVBoxLayout(this);
    FontPanel = new QFontDialog(font, this);
    FontPanel->setObjectName(QStringLiteral("FontPanel"));
    // The panel is embedded, which needs Qt's own dialog instead of the system's. Its buttons are
    // left out because the OK and Cancel below close the outer dialog.
    FontPanel->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons | QFontDialog::ScalableFonts);
    // A QFontDialog is a window by default; as a plain widget it takes its place in the layout.
    FontPanel->setWindowFlags(Qt::Widget);
    FontPanel->setCurrentFont(font);
    layout->addWidget(FontPanel, 1);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Color:"), this);
    ColorCmb = new QComboBox(this);
    ColorCmb->setObjectName(QStringLiteral("ColorCmb"));
    label->setBuddy(ColorCmb);
    // Bits above the 24 of the colour are dropped so that the value can match a named colour in
    // the list.
    m_custom = color & 0xFFFFFF;
    for (const TNamedColor& n : NamedColors()) {
        QPixmap swatch(16, 16);
        swatch.fill(ColorRefToQColor(n.color));
        ColorCmb->addItem(QIcon(swatch), QString::fromLatin1(n.name), QVariant::fromValue<uint>(n.color));
    }
    // A colour without a name is appended as "Custom" and selected, so accepting the dialog
    // untouched returns the same 24-bit colour instead of the nearest named one.
    int index = ColorCmb->findData(QVariant::fromValue<uint>(m_custom));
    if (index < 0) {
        QPixmap swatch(16, 16);
        swatch.fill(ColorRefToQColor(m_custom));
        ColorCmb->addItem(QIcon(swatch), QStringLiteral("Custom"), QVariant::fromValue<uint>(m_custom));
        index = ColorCmb->count() - 1;
    }
    ColorCmb->setCurrentIndex(index);
    row->addWidget(label);
    row->addWidget(ColorCmb, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QFont TFontColorDialog::selectedFont() const
{
    return FontPanel->currentFont();
}

plat::COLORREF TFontColorDialog::selectedColor() const
{
    return plat::COLORREF(ColorCmb->currentData().value<uint>());
}

TFontPicker::TFontPicker(QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(QStringLiteral("&Font"), this);
    m_button->setToolTip(QStringLiteral("Select the font to be used."));
    m_color = new TColorBtn(this);
    l->addWidget(m_button);
    l->addWidget(m_color);
    l->addStretch();
    connect(m_button, &QPushButton::clicked, this, [this] { chooseFont(); });
}

void TFontPicker::SetFontDialogRunner(std::function<bool(QFont&)> runner)
{
    FontDialogRunner() = std::move(runner);
}

// Returns true when a font was chosen. A runner, when set, takes the place of the dialog and can
// change the font but not the colour; without one, a responder that is not interactive makes the
// call return false. In that case, as on cancel, name, size and style stay as they were.
bool TFontPicker::chooseFont()
{
    // The dialog starts from the font with the colour button's colour.
    m_font.color = m_color->color();
    QFont f(m_font.name);
    // QFont wants a point size above zero, so a stored size of 0 opens as 1.
    f.setPointSize(std::max(1, m_font.size));
    f.setBold(m_font.style & fsBold);
    f.setItalic(m_font.style & fsItalic);
    f.setUnderline(m_font.style & fsUnderline);
    f.setStrikeOut(m_font.style & fsStrikeOut);
    bool ok = false;
    if (FontDialogRunner()) {
        ok = FontDialogRunner()(f);
    } else if (plat::CurrentResponder().interactive()) {
        // Scalable (TrueType) faces only, with the effects and the colour.
        TFontColorDialog dlg(f, m_font.color, this);
        ok = ExecModal(dlg) == QDialog::Accepted;
        if (ok) {
            f = dlg.selectedFont();
            m_font.color = dlg.selectedColor();
        }
    }
    if (!ok)
        return false;
    m_font.name = f.family().left(32);
    // pointSize() is -1 for a font that was sized in pixels; the former size is then kept.
    if (f.pointSize() > 0)
        m_font.size = f.pointSize();
    m_font.style = (f.bold() ? unsigned(fsBold) : 0u) | (f.italic() ? unsigned(fsItalic) : 0u) |
                   (f.underline() ? unsigned(fsUnderline) : 0u) | (f.strikeOut() ? unsigned(fsStrikeOut) : 0u);
    // The colour button takes the chosen font's colour.
    m_color->setColor(m_font.color);
    showFont();
    return true;
}

TItemFont TFontPicker::font() const
{
    // The colour button and the font's colour always agree.
    TItemFont f = m_font;
    f.color = m_color->color();
    return f;
}

void TFontPicker::setFont(const TItemFont& f)
{
    m_font = f;
    m_color->setColor(f.color);
    showFont();
}

void TFontPicker::showFont()
{
    m_button->setText(QStringLiteral("&Font (%1, %2 pt)").arg(m_font.name).arg(m_font.size));
}

namespace {

// The label's fixed size and the bitmap painted by DrawSample share these two numbers, so the
// sample fills the label without scaling.
constexpr int kLineSampleWidth = 90;
constexpr int kLineSampleHeight = 16;

// LineImg: its presses lower the panel around it, a click runs the picker.
class TLineImage : public QLabel {
public:
    // The picker is both parent and target: it owns the label, so m_picker stays valid for as long
    // as the label receives events.
    TLineImage(TPenPicker* picker) : QLabel(picker), m_picker(picker) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_picker->setFrameShadow(QFrame::Sunken);
        QLabel::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The frame is raised wherever the release happens, but the picker runs just for a release
        // inside the image, so dragging off the image cancels the click. EditLine comes last
        // because it may keep a dialog open for a while.
        m_picker->setFrameShadow(QFrame::Raised);
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_picker->EditLine();
    }

private:
    TPenPicker* m_picker;
};

} // namespace

TPenPicker::TPenPicker(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LineBtn"));
    setToolTip(QStringLiteral("Select a line style and color."));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(3, 3, 3, 3);
    m_image = new TLineImage(this);
    m_image->setObjectName(QStringLiteral("LineImg"));
    m_image->setToolTip(toolTip());
    m_image->setFixedSize(kLineSampleWidth, kLineSampleHeight);
    m_image->setCursor(Qt::PointingHandCursor);
    l->addWidget(m_image);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs m_image, so it has to follow the creation of the label.
    DrawSample();
}

TPenRecord TPenPicker::pen() const
{
    return MakePen(m_style, m_colour, m_width);
}

void TPenPicker::setPen(const TPenRecord& p)
{
    // Styles above 4 are shown, and returned by pen(), as 0.
    m_style = p.style <= 4 ? p.style : 0;
    // A stored width of 0 (one pixel at any resolution) stays until the
    // user picks another width.
    m_width = std::max(0, int(p.width));
    m_colour = p.color;
    DrawSample();
}

// Works on copies of the three values, so a cancelled dialog leaves the pen as it was. An accepted
// style outside 0 to 4 becomes 0 and an accepted width below 1 becomes 1. OnChange runs after the
// new values are in place and the sample is redrawn, so a handler can read pen(); it is not called
// on cancel.
bool TPenPicker::EditLine()
{
    setFrameShadow(QFrame::Raised);
    int style = m_style, width = m_width;
    plat::COLORREF colour = m_colour;
    const bool ok = EditLineStyle(style, width, colour);
    if (ok) {
        m_style = style >= 0 && style <= 4 ? style : 0;
        m_width = std::max(1, width);
        m_colour = colour;
    }
    DrawSample();
    if (ok && OnChange)
        OnChange();
    return ok;
}

void TPenPicker::DrawSample()
{
    plat::BitmapCanvas canvas(kLineSampleWidth, kLineSampleHeight);
    DrawLineSample(m_style, m_width, m_colour, canvas);
    m_image->setPixmap(QPixmap::fromImage(canvas.image()));
}

// Maps a brush style from 0 to 7 to its place from 1 to 8 in the combo box, and any other style to
// 0. StyleOfSwatch holds the inverse table, so the two must change together: style 1 gives swatch
// 8, "Clear", and swatch 8 gives style 1 again.
int TBrushPicker::SwatchOfStyle(int style)
{
    static const int swatch[8] = {1, 8, 6, 7, 3, 2, 4, 5};
    return style >= 0 && style < 8 ? swatch[style] : 0;
}

// Swatches count from 1. Outside 1 to 8 the answer is -1, which brush() tests, because 0 is a
// valid style.
int TBrushPicker::StyleOfSwatch(int swatch)
{
    static const int style[8] = {0, 5, 4, 6, 7, 2, 3, 1};
    return swatch >= 1 && swatch <= 8 ? style[swatch - 1] : -1;
}

TBrushPicker::TBrushPicker(QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_swatch = new QComboBox(this);
    // An item's index is its swatch number minus one, so reordering these texts means reordering
    // both tables.
    m_swatch->addItems({QStringLiteral("Solid"), QStringLiteral("Backward diagonal"),
                        QStringLiteral("Forward diagonal"), QStringLiteral("Cross"),
                        QStringLiteral("Diagonal cross"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                        QStringLiteral("Clear")});
    m_color = new TColorBtn(this);
    l->addWidget(m_swatch);
    l->addWidget(m_color);
}

TBrushSpec TBrushPicker::brush() const
{
    TBrushSpec b;
    // With nothing selected the index is -1, which makes swatch 0 and style -1; the style last
    // given to setBrush is then returned.
    const int style = StyleOfSwatch(m_swatch->currentIndex() + 1);
    b.style = style >= 0 ? std::uint8_t(style) : m_style;
    b.color = m_color->color();
    return b;
}

void TBrushPicker::setBrush(const TBrushSpec& b)
{
    m_style = b.style;
    const int swatch = SwatchOfStyle(b.style);
    if (swatch > 0)
        m_swatch->setCurrentIndex(swatch - 1);
    m_color->setColor(b.color);
}

// ---- the dialog ----

bool KeyIsOwnedByBase(const QString& key)
{
    // Case is ignored here because AddControl also treats keys without regard to case. BuildName
    // creates the control for this key and stores its value.
    return key.compare(QStringLiteral("ENTNAME"), Qt::CaseInsensitive) == 0;
}

QString FieldCaption(const QString& key)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("BORDER"), QStringLiteral("&Frame")},
        {QStringLiteral("BACKGROUND"), QStringLiteral("Background Color")},
        {QStringLiteral("FOREGROUND"), QStringLiteral("Foreground Color")},
        {QStringLiteral("FILLBG"), QStringLiteral("Fill Background")},
        {QStringLiteral("PEN"), QStringLiteral("Line")},
        {QStringLiteral("ONTOP"), QStringLiteral("Grids On Top")},
        {QStringLiteral("MARGINS"), QStringLiteral("Margin")},
        {QStringLiteral("DECIMALS"), QStringLiteral("Decimal Places")},
        {QStringLiteral("ABSOLUTE"), QStringLiteral("Positive Depth")},
        {QStringLiteral("L2R"), QStringLiteral("Fill Left To Right")},
    };
    // Both the table and the fallback start from the upper-case key, so "border" and "BORDER" get
    // the same caption.
    const QString upper = key.toUpper();
    if (captions.contains(upper))
        return captions.value(upper);
    // Otherwise the key in words: "PROFILE_NAME" reads "Profile Name".
    QStringList words = upper.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // The words are in upper case by now, so the first letter can stay and the rest is lowered.
    // Empty parts were skipped, so a doubled underscore leaves no extra space.
    for (QString& w : words)
        w = w.left(1) + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

void AddFormRow(QFormLayout* form, const QString& key, QWidget* w)
{
    // A check box carries its caption itself, so its label stays empty and the box still lines up
    // with the other fields.
    if (qobject_cast<QCheckBox*>(w))
        form->addRow(QString(), w);
    else
        form->addRow(FieldCaption(key), w);
}

TEntitySetupDlg::TEntitySetupDlg(TldBase& entity, const QString& caption, TSetupPlacement placement,
                                 TNameMode nameMode, QWidget* parent)
    : QDialog(parent), m_entity(entity)
{
    setWindowTitle(caption);
    LeaveNumberFieldsToDialog(this); // Apply checks them after its own checks
    auto* top = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    top->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
    apply->setObjectName(QStringLiteral("OKBtn"));
    apply->setToolTip(QStringLiteral("Save the current settings and continue."));
    apply->setDefault(true);
    apply->setAutoDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CancelBtn"));
    close->setToolTip(QStringLiteral("Cancel the current settings."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setToolTip(QStringLiteral("Help on these settings."));
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(close);
    buttons->addWidget(help);
    top->addLayout(buttons);
    // Apply leaves the dialog open, and Close ends it with reject even after a successful Apply.
    // The dialog's return code therefore does not tell whether anything was stored; m_result does.
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    // Has to come before BuildLocation, which loads the edge fields from the entity's location in
    // inches.
    entity.UpdateInches();
    BuildLocation(placement, nameMode);
}

// Returns the form of the tab with this title and creates the tab on first use, so builders that
// pass the same title, as both grid methods do with "Grid", add to one page. The cast relies on
// the tab's widget having a QFormLayout, as the ones created here do.
QFormLayout* TEntitySetupDlg::Page(const QString& title)
{
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->tabText(i) == title)
            return static_cast<QFormLayout*>(m_pages->widget(i)->layout());
    auto* w = new QWidget(m_pages);
    auto* form = new QFormLayout(w);
    m_pages->addTab(w, title);
    return form;
}

void TEntitySetupDlg::AddControl(const QString& key, QWidget* w)
{
    // The object name keeps the spelling given, while the key is stored in upper case; a lookup in
    // m_controls has to use upper case.
    w->setObjectName(key);
    m_controls.insert(key.toUpper(), w);
}

// Returns false in every case, so a check can be written as condition || Refuse(...). The warning
// comes first and the focus moves to the control afterwards, so the user can correct the value at
// once.
bool TEntitySetupDlg::Refuse(QWidget* control, const QString& text, bool selectText)
{
    ShowWarning(text);
    FocusOnPage(control, selectText);
    return false;
}

void TEntitySetupDlg::FocusOnPage(QWidget* control, bool selectText)
{
    FocusOnItsPage(control, selectText);
}

// UnitFactor() is the number of inches in one displayed unit: with a factor of 0.5, 3 inches show
// as 6, and FromDisplay turns 6 back into 3.
double TEntitySetupDlg::ToDisplay(double inches)
{
    return inches / UnitFactor();
}

double TEntitySetupDlg::FromDisplay(double shown)
{
    return shown * UnitFactor();
}

// Prefers the rounded form of a length that lies on a whole pixel, provided the rounded form leads
// back to that pixel. At 96 pixels per inch and a factor of 1, 100 pixels are 1.04167 inches: with
// 3 decimals 1.042 gives 100.03, which rounds to 100, so 1.042 is set. With 1 decimal 1.0 gives
// 96, so the full value is set instead.
void TEntitySetupDlg::ShowLength(TJvValidateEdit* edit, double inches)
{
    const double shown = ToDisplay(inches);
    const double pixels = inches * plat::Screen::pixelsPerInch();
    // The tolerance absorbs floating-point error in the product. A length between two pixels, or
    // one that is not finite, goes straight to the full value.
    if (std::isfinite(pixels) && std::fabs(pixels - std::nearbyint(pixels)) < 1e-6) {
        double typed = shown;
        if (plat::TextToFloat(plat::FloatToFixed(shown, std::max(0, edit->DecimalPlaces())), typed)
            && std::nearbyint(FromDisplay(typed) * plat::Screen::pixelsPerInch()) == std::nearbyint(pixels)) {
            edit->SetValue(typed);
            return;
        }
    }
    edit->SetValue(shown);
}

// A number field that takes no negative values and has no maximum yet; edge fields get theirs from
// SetEdgeMaximum. The widget has no parent until it is added to a form.
TJvValidateEdit* TEntitySetupDlg::LengthEdit(int decimals)
{
    auto* e = new TJvValidateEdit;
    e->SetDisplayFormat(dfFloat);
    e->SetDecimalPlaces(decimals);
    e->SetTrimDecimals(true);
    e->SetHasMinValue(true);
    e->SetMinValue(0);
    return e;
}

// Unlike LengthEdit it sets no minimum, so negative values can be typed.
TJvValidateEdit* TEntitySetupDlg::FloatEdit(int decimals)
{
    auto* e = new TJvValidateEdit;
    e->SetDisplayFormat(dfFloat);
    e->SetDecimalPlaces(decimals);
    e->SetTrimDecimals(true);
    return e;
}

void TEntitySetupDlg::BuildLocation(TSetupPlacement placement, TNameMode nameMode)
{
    QFormLayout* form = Page(QStringLiteral("Main"));
    if (nameMode != TNameMode::None)
        BuildName(form, nameMode == TNameMode::Required);
    // With this placement no edge fields, checks or location step are added here; the name row
    // above is still built.
    if (placement == TSetupPlacement::Own)
        return;


    const TInchRect loc = m_entity.location();
    // The legend's top and bottom and every edge of a note have no maximum
    // but the design reader's.
    const TEntityType type = m_entity.type();
    const bool note = type == etHeaderNote || type == etHeaderStaticNote;
    const bool vertUnbounded = note || type == etHeaderLegend;
    // Sets up one edge field. A maximum of 0 passed to SetEdgeMaximum selects the general location
    // limit instead of one taken from the page.
    auto edit = [&](const QString& key, const QString& label, double inches) {
        TJvValidateEdit* e = LengthEdit();
        const bool horizontal = key == u"LEFT" || key == u"RIGHT";
        // The maxima are set before the values are loaded.
        if (horizontal && !note)
            BoundHorizontal(e);
        else if (!horizontal && !vertUnbounded)
            BoundVertical(e);
        else
            SetEdgeMaximum(e, 0);
        ShowLength(e, inches);
        AddControl(key, e);
        form->addRow(label, e);
        return e;
    };
    // A line is given by its two end points.
    const bool points = placement == TSetupPlacement::Points;
    TJvValidateEdit* left = edit(QStringLiteral("LEFT"), points ? QStringLiteral("X1") : QStringLiteral("Left"), loc.left);
    TJvValidateEdit* top = nullptr;
    TJvValidateEdit* bottom = nullptr;
    // For other placements top and bottom stay null, which tells StoreLocation to leave those two
    // edges alone.
    const bool vertical = placement == TSetupPlacement::Rect || points;
    if (vertical)
        top = edit(QStringLiteral("TOP"), points ? QStringLiteral("Y1") : QStringLiteral("Top"), loc.top);
    TJvValidateEdit* right =
        edit(QStringLiteral("RIGHT"), points ? QStringLiteral("X2") : QStringLiteral("Right"), loc.right);
    if (vertical)
        bottom = edit(QStringLiteral("BOTTOM"), points ? QStringLiteral("Y2") : QStringLiteral("Bottom"), loc.bottom);
    // A body column needs left strictly below right, while a rectangle may have equal edges. End
    // points get no order check, so X1 may lie on either side of X2.
    if (placement == TSetupPlacement::BodyColumn) {
        AddCheck([left, right] {
            return left->Value() < right->Value() ||
                   Refuse(left, QStringLiteral("The left edge value cannot be greater than the right edge value."));
        });
    } else if (placement == TSetupPlacement::Rect) {
        AddCheck([left, right] {
            return left->Value() <= right->Value() ||
                   Refuse(left, QStringLiteral("The Left edge value must be less than the Right edge value. "));
        });
        AddCheck([top, bottom] {
            return top->Value() <= bottom->Value() ||
                   Refuse(top, QStringLiteral("The Top edge value must be less than the Bottom edge value. "));
        });
    }
    StoreLocation(left, top, right, bottom);
}

void TEntitySetupDlg::StoreLocation(TJvValidateEdit* left, TJvValidateEdit* top, TJvValidateEdit* right,
                                    TJvValidateEdit* bottom)
{
    // Starts from the entity's current location, so an edge whose edit is null keeps its value. As
    // an after-step it runs when the plain stores are done and sees the entity as they left it.
    AddAfterStore([this, left, top, right, bottom] {
        TInchRect r = m_entity.location();
        for (auto [edit, value] : {std::pair{left, &r.left}, std::pair{top, &r.top}, std::pair{right, &r.right},
                                   std::pair{bottom, &r.bottom}})
            if (edit)
                *value = FromDisplay(edit->Value());
        // The pixel bounds are derived from the same inch rectangle, so both descriptions of the
        // position change together. UpdateInches follows once the new bounds are set.
        m_entity.setLocation(r);
        m_entity.SetBoundsFromRect(TldBase::InchesToPixels(r));
        m_entity.UpdateInches();
    });
}

void TEntitySetupDlg::BuildName(QFormLayout* form, bool required)
{
    QLineEdit* name = NameEdit();
    name->setText(m_entity.entityName());
    AddControl(QStringLiteral("ENTNAME"), name);
    form->addRow(QStringLiteral("&Name"), name);
    // The check and the store both trim the text themselves, so a name made of spaces counts as
    // blank even while the edit still has the focus and has not been trimmed.
    if (required)
        AddCheck([name] {
            return !name->text().trimmed().isEmpty() || Refuse(name, QStringLiteral("The Entity Name can't be blank."));
        });
    AddStore([this, name] { m_entity.setEntityName(name->text().trimmed()); });
}

namespace {

// EditExit: trims the edit's text when the focus leaves it.
class TTrimOnExit : public QObject {
public:
    TTrimOnExit(QLineEdit* edit, bool keepCaret) : QObject(edit), m_edit(edit), m_keepCaret(keepCaret)
    {
        edit->installEventFilter(this);
    }

protected:
    // Passes the event on in every case, so the edit still handles losing the focus. The text is
    // replaced just when trimming changes it, because setText also clears the undo history and
    // moves the caret.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_edit && e->type() == QEvent::FocusOut) {
            const QString text = m_edit->text();
            const QString trimmed = text.trimmed();
            if (trimmed != text) {
                const int caret = m_edit->cursorPosition();
                m_edit->setText(trimmed);
                // setText leaves the caret at the end. The old position is put back, limited to
                // the shorter text: caret 4 in "  ab " becomes 2 in "ab".
                if (m_keepCaret)
                    m_edit->setCursorPosition(std::min(caret, int(trimmed.size())));
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QLineEdit* m_edit;
    bool m_keepCaret;
};

} // namespace

QLineEdit* TEntitySetupDlg::NameEdit()
{
    auto* name = new QLineEdit;
    SetTypingLimit(name, 60);
    name->setToolTip(QStringLiteral("ID for this entity."));
    TrimOnExit(name);
    return name;
}

void TEntitySetupDlg::TrimOnExit(QLineEdit* edit, bool keepCaret)
{
    // No variable keeps the filter, since its constructor makes the edit its parent; it is deleted
    // with the edit.
    if (edit)
        new TTrimOnExit(edit, keepCaret);
}

namespace {

// The designer's page in pixels, or while no designer has set it, the page
// of the settings in force.
int PageWidthPixels()
{
    if (gPageWidthPixels > 0)
        return gPageWidthPixels;
    const double w = CurrentDesignSettings().pageWidth;
    // The settings hold inches. A width outside 0 to 1000, both ends excluded, counts as unknown
    // and gives 0. At 96 pixels per inch, 8.5 inches give 816.
    return w > 0 && w < 1000 ? plat::RoundHalfEven(w * plat::Screen::pixelsPerInch()) : 0;
}

// Uses the area height passed in when it is set, otherwise the full page height of the settings.
// Zero means that neither is usable.
int AreaPixels(int area)
{
    if (area > 0)
        return area;
    const double h = CurrentDesignSettings().pageHeight;
    return h > 0 && h < 1000 ? plat::RoundHalfEven(h * plat::Screen::pixelsPerInch()) : 0;
}

} // namespace

// Allows one and a half page widths, so an edge may lie beyond the page. A page of 816 pixels at
// 96 per inch gives 1224 pixels or 12.75 inches, which is then divided by the unit factor. Zero
// means that no page width is known.
double TEntitySetupDlg::HorzPositionMax()
{
    const int page = PageWidthPixels();
    return page > 0 ? page * 1.5 / plat::Screen::pixelsPerInch() / UnitFactor() : 0;
}

// The result is in display units. The report shares the header area, and both footers use the
// footer area. Zero stands for no limit from the page and makes SetEdgeMaximum use the general
// one.
double TEntitySetupDlg::VertPositionMax(TDesignSection section)
{
    int area = 0;
    switch (section) {
    case dsHeader1:
    case dsHeader2:
    case dsReport:
        area = AreaPixels(gHeaderAreaPixels);
        break;
    case dsFooter1:
    case dsFooter2:
        area = AreaPixels(gFooterAreaPixels);
        break;
    default:
        return 0; // body items have no vertical position in their dialogs
    }
    return area > 0 ? area / double(plat::Screen::pixelsPerInch()) / UnitFactor() : 0;
}

// Takes max in display units. A max of 0 or less does not pin the field to zero but selects
// kMaxLocationInches, converted to the display unit, so an edge field has a maximum even when no
// page size is known.
void TEntitySetupDlg::SetEdgeMaximum(TJvValidateEdit* edit, double max)
{
    if (!edit)
        return;
    edit->SetHasMaxValue(true);
    edit->SetMaxValue(max > 0 ? max : ToDisplay(kMaxLocationInches));
}

void TEntitySetupDlg::BoundHorizontal(TJvValidateEdit* edit)
{
    SetEdgeMaximum(edit, HorzPositionMax());
}

void TEntitySetupDlg::BoundVertical(TJvValidateEdit* edit) const
{
    SetEdgeMaximum(edit, VertPositionMax(m_entity.section()));
}

void TEntitySetupDlg::RememberItemFont(TFontPicker* picker)
{
    // The picker is read when Apply reaches this step, not when the step is added, so the font
    // remembered is the one shown at that moment.
    AddAfterStore([picker] { StoreItemFont(picker->font()); });
}

void TEntitySetupDlg::ShowHelp() const
{
    ShowHelpContext(m_helpTopic);
}

// Needs a controller that is editing, a view that holds the entity and a mapping from that view to
// the screen. If one of them is missing, the dialog keeps the position it has.
void TEntitySetupDlg::PlaceBesideEntity()
{
    TldController* c = TldController::Editing();
    TDesignSectionView* view = c ? c->ViewOf(&m_entity) : nullptr;
    if (!view || !view->mapToScreen)
        return;
    const plat::Rect r = m_entity.Bounds();
    const plat::Point topLeft = view->mapToScreen(plat::Point{r.left, r.top});
    const plat::Point at = DialogPositionBeside(topLeft, r.width(), width(), height());
    move(at.x, at.y);
}

// The base handler runs first because QDialog may position the dialog itself, and the move beside
// the entity has to have the last word. The dialog has its size by then, which the placement uses.
void TEntitySetupDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    PlaceBesideEntity();
}

// Creates the control for a field kind, without a parent, and returns null for kinds not edited
// here, so the caller must test the result. The limits lo and hi apply to Byte alone, and key is
// used for the caption of a check box.
QWidget* TEntitySetupDlg::FieldControl(TFieldKind kind, int lo, int hi, const QString& key)
{
    switch (kind) {
    case TFieldKind::Bool: {
        auto* c = new QCheckBox(FieldCaption(key));
        return c;
    }
    case TFieldKind::Int: {
        auto* s = new TIntSpinBox;
        // A spin box starts with the range 0 to 99 and would clamp a loaded value, so the range is
        // opened to every int.
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return s;
    }
    case TFieldKind::Byte: {
        auto* s = new TIntSpinBox;
        s->setRange(lo, hi);
        return s;
    }
    case TFieldKind::TextOptions: {
        auto* s = new TIntSpinBox;
        s->setRange(0, 255);
        return s;
    }
    case TFieldKind::Flags32: {
        // The range spans signed and unsigned 32-bit values, so a flag word can be entered as -1
        // or as 4294967295. The upper end does not fit an int spin box, hence the number edit
        // without decimals.
        TJvValidateEdit* e = FloatEdit(0);
        e->SetDisplayFormat(dfInteger);
        e->SetHasMinValue(true);
        e->SetMinValue(-2147483648.0);
        e->SetHasMaxValue(true);
        e->SetMaxValue(4294967295.0);
        return e;
    }
    case TFieldKind::Float:
        return FloatEdit();
    case TFieldKind::Text:
        return new QLineEdit;
    case TFieldKind::LineText: {
        auto* t = new QPlainTextEdit;
        t->setMaximumHeight(80);
        return t;
    }
    case TFieldKind::Color:
    case TFieldKind::ColorInt:
        return new TColorBtn;
    case TFieldKind::Pen:
        return new TPenPicker;
    case TFieldKind::Brush:
        return new TBrushPicker;
    case TFieldKind::Font:
        return new TFontPicker;
    default:
        return nullptr; // grids and legends are kept as they are
    }
}

// The class of the control selects the branch, and the order matters: a TJvValidateEdit is also a
// QLineEdit and must be tested first, or its number would be set as plain text. Pen, brush and
// font pickers match no branch and stay unchanged.
void TEntitySetupDlg::SetControlValue(QWidget* w, TFieldKind kind, const QVariant& v)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(v.toBool());
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(v.value<int>());
    else if (auto* e = dynamic_cast<TJvValidateEdit*>(w))
        e->SetValue(kind == TFieldKind::Flags32 ? double(v.value<qlonglong>()) : v.value<double>());
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(v.toString());
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setPlainText(v.toString());
}

// The reverse of SetControlValue, with the same order of casts for the same reason. An invalid
// QVariant means that the control is of another class and must be read through its own methods.
QVariant TEntitySetupDlg::ControlValue(QWidget* w, TFieldKind kind)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    // Flags are returned as a 64-bit integer, since 4294967295 would not fit a signed 32-bit one.
    if (auto* e = dynamic_cast<TJvValidateEdit*>(w))
        return kind == TFieldKind::Flags32 ? QVariant(qlonglong(std::llround(e->Value()))) : QVariant(e->Value());
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->toPlainText();
    return {};
}

bool TEntitySetupDlg::Apply()
{
    // A field that holds no number is refused by name first: the dialog's
    // own checks compare numbers and would judge the number it held before.
    // Then the dialog's own checks, in their order; then every number field
    // must hold a number it takes.
    if (!NumberFieldsApplicable(this, false, TFieldCheck::NoNumber))
        return false;
    // Checks run in the order they were added. The first refusal ends Apply, so later checks raise
    // no further warnings and no store has run yet.
    for (const auto& check : m_checks)
        if (!check())
            return false;
    if (!NumberFieldsApplicable(this))
        return false;
    // From here on values are written. Stores come first; the after-steps, such as the one for the
    // location, then work with what the stores have set.
    for (const auto& store : m_stores)
        store();
    for (const auto& step : m_after)
        step();
    // A later Apply that is refused returns before this line, so a true set by an earlier one
    // remains.
    m_result = true;
    // The designer shows the change at once, in every pane: a header legend
    // shows the scale of the column it names.
    if (TldController* c = TldController::Editing())
        for (int s = 0; s < kSectionCount; ++s)
            if (TDesignSectionView* view = c->view(s))
                view->repaint();
    return true;
}

namespace {

// A check box, a group with one number and a line style: one grid line kind.
struct TGridLineControls {
    QCheckBox* on;
    QGroupBox* box;
    QWidget* edit;
    TPenPicker* pen;
};

// Registers the controls of one line kind under the prefix plus Cb, Ed and Img, for example
// MajValueCb. The number edit is supplied by the caller, so counts and intervals share this
// layout; the caller casts c.edit back to the type it passed in.
TGridLineControls GridLine(TEntitySetupDlg& dlg, QFormLayout* form, const QString& prefix, const QString& check,
                           const QString& group, const QString& label, QWidget* edit)
{
    TGridLineControls c{};
    c.on = new QCheckBox(check);
    dlg.AddControl(prefix + QStringLiteral("Cb"), c.on);
    c.box = new QGroupBox(group);
    auto* f = new QFormLayout(c.box);
    c.edit = edit;
    dlg.AddControl(prefix + QStringLiteral("Ed"), edit);
    f->addRow(label, edit);
    c.pen = new TPenPicker;
    dlg.AddControl(prefix + QStringLiteral("Img"), c.pen);
    f->addRow(QStringLiteral("Style + Color"), c.pen);
    form->addRow(c.on);
    form->addRow(c.box);
    return c;
}

} // namespace

// The grid is captured by reference and written when Apply runs. logarithmic may be null for a
// scale without that mode; the linear flag of the grid is then left alone.
void TEntitySetupDlg::AddValueGrid(THorzGrid& grid, QCheckBox* logarithmic)
{
    QFormLayout* page = Page(QStringLiteral("Grid"));
    auto* plot = new QCheckBox(QStringLiteral("&Plot Value Grid"));
    AddControl(QStringLiteral("ValueGridCB"), plot);
    page->addRow(plot);
    auto* valueBox = new QGroupBox(QStringLiteral("Value"));
    auto* form = new QFormLayout(valueBox);
    page->addRow(valueBox);
    auto spin = [] {
        auto* s = new TIntSpinBox;
        s->setRange(0, 999999);
        return s;
    };
    const TGridLineControls maj = GridLine(*this, form, QStringLiteral("MajValue"), QStringLiteral("Major Interval"),
                                           QStringLiteral("&Major Interval"), QStringLiteral("Divisions"), spin());
    const TGridLineControls min =
        GridLine(*this, form, QStringLiteral("MinValue"), QStringLiteral("Minor Intervals"),
                 QStringLiteral("Minor Intervals Within Major Interval"), QStringLiteral("Divisions"), spin());
    auto* majEd = static_cast<QSpinBox*>(maj.edit);
    auto* minEd = static_cast<QSpinBox*>(min.edit);
    // The minor edit shows divisions per major interval; the grid keeps
    // the total.
    plot->setChecked(grid.plot);
    maj.on->setChecked(grid.majorCount > 0);
    // A logarithmic grid draws its decades whatever the division counts: a
    // plotted grid loaded with both counts at 0 keeps both line kinds.
    const bool logGrid = logarithmic && logarithmic->isChecked() && grid.plot;
    majEd->setValue(grid.majorCount);
    min.on->setChecked(grid.minorCount > 0);
    // With 5 major and 20 minor divisions in the grid the edit shows 4, and the store multiplies
    // back to 20. Without major divisions the total itself is shown, which also avoids dividing by
    // zero.
    minEd->setValue(grid.majorCount > 0 ? grid.minorCount / grid.majorCount : grid.minorCount);
    maj.pen->setPen(grid.majorPen);
    min.pen->setPen(grid.minorPen);
    // These ticks are set before the signals are connected, so the enabled states are brought in
    // line by the direct update() call further down.
    if (logGrid)
        maj.on->setChecked(true), min.on->setChecked(true);
    // In logarithmic mode the check boxes and the counts are locked, while the group boxes of a
    // plotted grid stay enabled so that the pens can still be changed.
    auto update = [=] {
        const bool log = logarithmic && logarithmic->isChecked();
        maj.on->setEnabled(plot->isChecked() && !log);
        min.on->setEnabled(plot->isChecked() && !log);
        maj.box->setEnabled(plot->isChecked() && maj.on->isChecked());
        min.box->setEnabled(plot->isChecked() && min.on->isChecked());
        majEd->setEnabled(!log);
        minEd->setEnabled(!log);
    };
    for (QCheckBox* c : {plot, maj.on, min.on})
        connect(c, &QCheckBox::toggled, this, update);
    if (logarithmic) {
        // Both line kinds are ticked before update() locks their check boxes. Leaving the mode
        // unlocks them again and keeps the ticks.
        connect(logarithmic, &QCheckBox::toggled, this, [=](bool on) {
            if (on)
                maj.on->setChecked(true), min.on->setChecked(true);
            update();
        });
    }
    update();
    AddStore([=, &grid] {
        // A grid with neither line kind ticked is stored as not plotted, even if the plot box is
        // ticked.
        grid.plot = plot->isChecked() && (maj.on->isChecked() || min.on->isChecked());
        grid.majorCount = maj.on->isChecked() ? majEd->value() : 0;
        // The major edit counts here even when major lines are off: with 5 and 4 in the edits,
        // major is stored as 0 and minor as 20, and the next load shows 20 in the minor edit.
        grid.minorCount = !min.on->isChecked() ? 0 : majEd->value() > 0 ? minEd->value() * majEd->value() : minEd->value();
        grid.majorPen = maj.pen->pen();
        grid.minorPen = min.pen->pen();
        if (logarithmic)
            grid.linear = !logarithmic->isChecked();
    });
}

// Works like the value grid, but with intervals in depth units instead of counts. The numbers are
// stored as typed, without the inch conversion of the edge fields; LengthEdit serves here for its
// minimum of 0 and its nine decimals.
void TEntitySetupDlg::AddDepthGrid(TVertGrid& grid)
{
    QFormLayout* page = Page(QStringLiteral("Grid"));
    auto* plot = new QCheckBox(QStringLiteral("&Plot Depth Grid"));
    AddControl(QStringLiteral("DepthGridCb"), plot);
    page->addRow(plot);
    auto* depthBox = new QGroupBox(QStringLiteral("Depth"));
    auto* form = new QFormLayout(depthBox);
    page->addRow(depthBox);
    const TGridLineControls maj =
        GridLine(*this, form, QStringLiteral("MajDepth"), QStringLiteral("Major Interval"),
                 QStringLiteral("&Major Interval"), QStringLiteral("Depth Units"), LengthEdit(9));
    const TGridLineControls min =
        GridLine(*this, form, QStringLiteral("MinDepth"), QStringLiteral("Minor Intervals"),
                 QStringLiteral("Minor Interval"), QStringLiteral("Depth Units"), LengthEdit(9));
    auto* majEd = static_cast<TJvValidateEdit*>(maj.edit);
    auto* minEd = static_cast<TJvValidateEdit*>(min.edit);
    plot->setChecked(grid.plot);
    // An interval of 0 is the stored form of a line kind that is off. Unticking a kind keeps its
    // number in the edit while the dialog is open, but Apply writes 0 and the next load finds
    // nothing to show.
    maj.on->setChecked(grid.majorInterval > 0);
    majEd->SetValue(grid.majorInterval);
    min.on->setChecked(grid.minorInterval > 0);
    minEd->SetValue(grid.minorInterval);
    maj.pen->setPen(grid.majorPen);
    min.pen->setPen(grid.minorPen);
    auto update = [=] {
        maj.on->setEnabled(plot->isChecked());
        min.on->setEnabled(plot->isChecked());
        maj.box->setEnabled(plot->isChecked() && maj.on->isChecked());
        min.box->setEnabled(plot->isChecked() && min.on->isChecked());
    };
    for (QCheckBox* c : {plot, maj.on, min.on})
        connect(c, &QCheckBox::toggled, this, update);
    update();
    AddStore([=, &grid] {
        grid.plot = plot->isChecked() && (maj.on->isChecked() || min.on->isChecked());
        grid.majorInterval = maj.on->isChecked() ? majEd->Value() : 0;
        grid.minorInterval = min.on->isChecked() ? minEd->Value() : 0;
        grid.majorPen = maj.pen->pen();
        grid.minorPen = min.pen->pen();
    });
}

// QLineEdit's own maximum length would also cut text set by the program, so the limit is applied
// to the user's changes alone. With a limit of 60, a loaded text of 70 characters stays whole;
// deleting down to 69 is accepted, while typing up to 71 is undone.
void SetTypingLimit(QLineEdit* edit, int limit)
{
    // The text as last accepted. Text the program sets (the edit is then
    // not modified) is accepted whole; a change by the user that makes the
    // text longer than the limit and longer than it was is taken back.
    auto* accepted = new QObject(edit);
    // The helper object carries the accepted text and is the context of the connection. As a child
    // of the edit it is deleted with it, which also ends the connection.
    accepted->setProperty("text", edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, accepted, [edit, accepted, limit](const QString& t) {
        const QString before = accepted->property("text").toString();
        if (edit->isModified() && t.size() > limit && t.size() > before.size()) {
            // Finds the caret's place before the insertion. Five characters pasted at 30 into a
            // text of 58 leave the caret at 35 and the length at 63, so 35 - 5 gives 30.
            const int caret = std::max(0, edit->cursorPosition() - int(t.size() - before.size()));
            // Without the blocker, setText would emit textChanged and enter this handler again.
            const QSignalBlocker block(edit);
            edit->setText(before);
            // setText clears the modified flag; setting it again keeps the text marked as changed
            // by the user.
            edit->setModified(true);
            edit->setCursorPosition(std::min(caret, int(before.size())));
            return;
        }
        // Becomes the base of the next comparison, so a text above the limit that has been
        // shortened cannot grow back to its former length by typing.
        accepted->setProperty("text", t);
    });
}
