/*
 * Edits the settings for compiling a log and keeps the result in the global gLogSettings.
 * TLogSettingsFra copies them into its fields with LoadSettings and back with StoreSettings;
 * margins are stored in inches and scales per inch, and shown in the unit the radio buttons
 * choose. TDepthDLG puts that frame below a top and a bottom depth, checks the entries on OK and
 * computes a fitting scale. ExecuteDepthDialog runs the dialog and stores depths and settings
 * after it is accepted. LoadSettings has to come before StoreSettings, because the page size has
 * no field and is carried in members between them.
 */
#include "designer/LogSettingsFra.h"
#include "foundation/ui/NumberFields.h"

#include "foundation/HelpPages.h"

#include "design/DesignList.h"
#include "design/LdfFile.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Responder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// With notNegative the field starts with a lower limit of 0, which ApplyUnitLimits later replaces
// with the real bounds. The depth fields and Page1Ed are made without it, so negative numbers can
// be entered there.
TJvValidateEdit* numberEdit(QWidget* parent, int decimals, bool notNegative)
{
    auto* e = new TJvValidateEdit(parent);
    e->SetLoading(true);
    e->SetDisplayFormat(dfFloat);
    e->SetDecimalPlaces(decimals);
    if (notNegative) {
        e->SetHasMinValue(true);
        e->SetMinValue(0);
    }
    e->SetLoading(false);
    return e;
}

QComboBox* choiceCombo(QWidget* parent, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    // Index 1 is the first header or footer. On an empty list the call has no effect and the index
    // stays -1 until LoadSettings fills the combo.
    c->setCurrentIndex(1);
    return c;
}

void copyItems(const QComboBox* from, QComboBox* to)
{
    // clear() resets the index to -1, so the choice is saved first. Clearing also keeps a second
    // LoadSettings from doubling the items.
    const int keep = to->currentIndex();
    to->clear();
    for (int i = 0; i < from->count(); ++i)
        to->addItem(from->itemText(i));
    to->setCurrentIndex(keep);
}

// A combo with nothing selected reports -1, which the cast alone would turn into 255; it counts as
// 0, none.
std::uint8_t comboValue(const QComboBox* c) { return std::uint8_t(std::max(0, c->currentIndex())); }

// The part a header or footer choice takes of the page: its height and the
// margin, nothing for "none".
double sectionPart(int choice, double first, double second, double margin)
{
    // With heights 1.5 and 2 and a margin of 0.25, choice 1 gives 1.75 and choice 2 gives 2.25.
    // Choice 0 or an empty combo's -1 gives 0, without the margin.
    if (choice == 1)
        return first + margin;
    if (choice == 2)
        return second + margin;
    return 0;
}

// The design's header; false when it cannot be read (a missing or broken
// file raises in the reader).
bool readHeader(const QString& file, TXLDFHeader& header, QString* why = nullptr)
{
    try {
        // The reader works on a copy, so RemoveConvertedDesign can be given both the path asked
        // for and the name the reader left behind.
        QString name = file;
        const bool read = ReadDesignHeader(name, header);
        RemoveConvertedDesign(file, name);
        return read;
    } catch (const std::exception& e) {
        // Filled for an exception only. When the reader just returns false, why stays empty and
        // OpenLDFEdButtonClick words its message without a reason.
        if (why)
            *why = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace

// One instance, created on first use and returned by reference, so the program can install its
// hooks in it. They may be empty; the code below tests each one before calling it.
TLogSettingsServices& LogSettingsServices()
{
    static TLogSettingsServices services;
    return services;
}

std::function<bool(TDepthDLG&)>& DepthDialogRunner()
{
    static std::function<bool(TDepthDLG&)> runner;
    return runner;
}

// Returns the depth units per inch, or per centimetre, that let range fill the page between header
// and footer. A page of 11 less 2.25 and 1.75 leaves 7, and 100 / 7 = 14.2857142... becomes
// 14.285715. Centimetres divide that by 2.54, giving about 5.6243.
double FitScaleToPage(double range, double pageHeight, double headerPart, double footerPart, bool centimetres)
{
    const double room = pageHeight - headerPart - footerPart;
    // 0 tells the caller that no scale fits; the test also keeps the division below from a zero or
    // negative room.
    if (room <= 0)
        return 0;
    // The rounding that follows adds 5e-7 and then half a step, together a whole step of 1e-6, so
    // the result goes up rather than down and the range does not outgrow the room by rounding.
    double scale = range / room;
    // Six decimals, halves upwards, after adding 5e-7.
    scale = std::floor((scale + 5e-7) * 1e6 + 0.5) / 1e6;
    if (centimetres)
        scale /= 2.54;
    return scale;
}

TLogSettingsFra::TLogSettingsFra(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The scale row, outside the tabs.
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("Scale"), this));
    ScaleRe = numberEdit(this, 9, true);
    ScaleRe->setMinimumWidth(120);
    scaleRow->addWidget(ScaleRe);
    InchRb = new QRadioButton(QStringLiteral("Depth Units Per Inch"), this);
    CMRb = new QRadioButton(QStringLiteral("Depth Units per Centimeter"), this);
    InchRb->setChecked(true);
    auto* units = new QVBoxLayout;
    units->addWidget(InchRb);
    units->addWidget(CMRb);
    scaleRow->addLayout(units);
    FitGrp = new QGroupBox(this);
    auto* fit = new QHBoxLayout(FitGrp);
    FitBtn = new QPushButton(QStringLiteral("&Fit"), FitGrp);
    ScaleCmb = new QComboBox(FitGrp);
    ScaleCmb->addItems({QStringLiteral("Fit Log to Page"), QStringLiteral("Fit Units per Page")});
    ScaleCmb->setCurrentIndex(1);
    ScaleCmb->setToolTip(QStringLiteral("Select a method for setting the scale"));
    Page1Ed = numberEdit(FitGrp, 9, false);
    Page1Ed->setMinimumWidth(100);
    Page1Ed->setToolTip(QStringLiteral("Units on 1st page"));
    fit->addWidget(FitBtn);
    fit->addWidget(ScaleCmb);
    fit->addWidget(Page1Ed);
    FitGrp->setVisible(false);
    scaleRow->addWidget(FitGrp);
    outer->addLayout(scaleRow);

    Tabs = new QTabWidget(this);
    outer->addWidget(Tabs);

    // Main.
    auto* main = new QWidget(Tabs);
    auto* mainForm = new QFormLayout(main);
    auto* designRow = new QHBoxLayout;
    OpenLDFEd = new QLineEdit(QStringLiteral("None"), main);
    OpenLDFEd->setReadOnly(true);
    OpenLDFEd->setToolTip(QStringLiteral("Enter the Log Design template \r\nto be used."));
    OpenLDFBtn = new QPushButton(QStringLiteral("..."), main);
    designRow->addWidget(OpenLDFEd);
    designRow->addWidget(OpenLDFBtn);
    mainForm->addRow(QStringLiteral("Log Design"), designRow);
    PosDepthCb = new QCheckBox(QStringLiteral("&Positive Depths"), main);
    PosDepthCb->setToolTip(QStringLiteral("Data is entered in positive depths from the surface of KB."));
    mainForm->addRow(PosDepthCb);
    StartPageEd = new TIntSpinBox(main);
    // A Qt spin box starts out with 0 to 99, which would cut off stored page numbers outside that
    // range.
    StartPageEd->setRange(INT_MIN, INT_MAX);
    StartPageEd->setValue(1);
    StartPageEd->setToolTip(QStringLiteral("Used by static text page macros for page numbering."));
    mainForm->addRow(QStringLiteral("Starting Page Number"), StartPageEd);
    Tabs->addTab(main, QStringLiteral("Main"));

    // Header + Footer.
    const QStringList headers = {QStringLiteral("No Header"), QStringLiteral("Header 1"), QStringLiteral("Header 2")};
    const QStringList footers = {QStringLiteral("No Footer"), QStringLiteral("Footer 1"), QStringLiteral("Footer 2")};
    auto* hf = new QWidget(Tabs);
    auto* hfGrid = new QGridLayout(hf);
    MarginRe = numberEdit(hf, 2, true);
    hfGrid->addWidget(new QLabel(QStringLiteral("Margin between Header/Footer and Log Body"), hf), 0, 0, 1, 2);
    hfGrid->addWidget(MarginRe, 0, 2);
    ContinuousCb = new QCheckBox(QStringLiteral("Continuous Output"), hf);
    hfGrid->addWidget(ContinuousCb, 1, 0);
    ReportCb = new QCheckBox(QStringLiteral("Report"), hf);
    ReportCb->setToolTip(QStringLiteral("Adds a full page report \r\nbefore the first page."));
    hfGrid->addWidget(ReportCb, 1, 1);
    auto pageGroup = [hf](const QString& title, QComboBox*& header, QComboBox*& footer, const QStringList& h,
                          const QStringList& f) {
        auto* g = new QGroupBox(title, hf);
        auto* l = new QVBoxLayout(g);
        header = choiceCombo(g, h);
        footer = choiceCombo(g, f);
        l->addWidget(header);
        l->addWidget(footer);
        return g;
    };
    hfGrid->addWidget(pageGroup(QStringLiteral("First Page"), HdrP1Cmb, FtrP1Cmb, headers, footers), 2, 0);
    MiddlePagesGrp = pageGroup(QStringLiteral("Middle Pages"), HdrP2Cmb, FtrP2Cmb, {}, {});
    hfGrid->addWidget(MiddlePagesGrp, 2, 1);
    hfGrid->addWidget(pageGroup(QStringLiteral("Last Page"), HdrLastCmb, FtrLastCMb, {}, {}), 2, 2);
    Tabs->addTab(hf, QStringLiteral("Header + Footer"));

    // Pattern + Symbols.
    auto* ps = new QWidget(Tabs);
    auto* psForm = new QFormLayout(ps);
    PatDensityRe = numberEdit(ps, 2, true);
    psForm->addRow(QStringLiteral("Pattern Density Factor "), PatDensityRe);
    NoSolidFillCb = new QCheckBox(QStringLiteral("No Solid Fill Patterns"), ps);
    psForm->addRow(NoSolidFillCb);
    EmbedCb = new QCheckBox(QStringLiteral("Embed Patterns and Symbols in compiled log"), ps);
    psForm->addRow(EmbedCb);
    Tabs->addTab(ps, QStringLiteral("Pattern + Symbols"));

    // The limits follow the unit the scale and the margin are typed in.
    connect(InchRb, &QRadioButton::toggled, this, [this] { ApplyUnitLimits(); });
    // InchRb was checked before the connection above existed, so the first limits are applied by
    // hand. Later changes of unit toggle InchRb either way, since the two buttons exclude each
    // other.
    ApplyUnitLimits();
    connect(ContinuousCb, &QCheckBox::toggled, this, [this] { ContinuousCbClick(); });
    connect(ScaleCmb, &QComboBox::currentIndexChanged, this, [this] { ScaleCmbChange(); });
    connect(OpenLDFBtn, &QPushButton::clicked, this, [this] { OpenLDFEdButtonClick(); });
    // A shortcut's default context is the window, so Ctrl+O also works while the focus is in a
    // depth field of the dialog.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] { OpenLDFEdButtonClick(); });
}

void TLogSettingsFra::ApplyUnitLimits()
{
    // The settings reader's bounds, in the unit shown: a scale is stored
    // per inch and a margin in inches.
    const bool inches = !CMRb->isChecked();
    // Scales and lengths convert in opposite directions: 100 units per inch are 39.37 per
    // centimetre, while a margin of 0.5 inch is 1.27 cm. The density has no unit and keeps its
    // bounds.
    const double f = inches ? 1.0 : 2.54;
    const struct {
        TJvValidateEdit* edit;
        double low, high;
    } fields[] = {{ScaleRe, kMinScale / f, kMaxScale / f},
                  {MarginRe, kMinMarginInches * f, kMaxMarginInches * f},
                  {PatDensityRe, kMinPatternDensity, kMaxPatternDensity}};
    for (const auto& field : fields) {
        field.edit->SetHasMinValue(true);
        field.edit->SetHasMaxValue(true);
        field.edit->SetMinValue(field.low);
        field.edit->SetMaxValue(field.high);
    }
}

// The units field belongs to the second choice, Fit Units per Page; fitting the log takes its
// range from the depths.
void TLogSettingsFra::ScaleCmbChange() { Page1Ed->setEnabled(ScaleCmb->currentIndex() == 1); }

void TLogSettingsFra::ContinuousCbClick()
{
    const bool on = ContinuousCb->isChecked();
    // Continuous output leaves one header and one footer to choose, HdrP1Cmb and FtrLastCMb, and
    // Fit measures those two.
    for (QWidget* w : std::initializer_list<QWidget*>{MiddlePagesGrp, FtrP1Cmb, FtrP2Cmb, HdrP2Cmb, HdrLastCmb})
        w->setEnabled(!on);
}

void TLogSettingsFra::LoadSettings()
{
    const TLogEdRecord& s = gLogSettings;
    Tabs->setCurrentIndex(0);
    OpenLDFEd->setText(s.FilesFormat);
    ScaleCmb->setCurrentIndex(std::clamp(s.CompileScaleStyle, 0, 1));
    double scale = s.CompileScale;
    double margin = s.CompileHeaderMargin;
    double page1 = s.CompilePage1Units;
    if (!s.CompileUnitInchs) {
        scale /= 2.54;
        margin *= 2.54;
        page1 *= 2.54;
    }
    // The unit first: the fields' limits are in it.
    (s.CompileUnitInchs ? InchRb : CMRb)->setChecked(true);
    // Checking a button that is already checked emits no signal, so the limits are applied
    // explicitly; the same reason holds for calling ScaleCmbChange and ContinuousCbClick below.
    ApplyUnitLimits();
    ScaleRe->SetValue(scale);
    MarginRe->SetValue(margin);
    Page1Ed->SetValue(page1);
    ScaleCmbChange();
    PosDepthCb->setChecked(s.CompilePositiveDepth);
    PatDensityRe->SetValue(s.CompilePatternDensity);
    NoSolidFillCb->setChecked(s.CompileNoPatternFill);
    EmbedCb->setChecked(s.CompileEmbedPictures);
    m_pageWidth = s.PageWidth;
    m_pageHeight = s.PageHeight;
    m_orientation = s.PageOrientation;
    StartPageEd->setValue(s.CompileStartingPage);
    // The lists are filled before the indexes are set, because an empty combo cannot take an
    // index.
    for (QComboBox* c : {HdrP2Cmb, HdrLastCmb})
        copyItems(HdrP1Cmb, c);
    for (QComboBox* c : {FtrP2Cmb, FtrLastCMb})
        copyItems(FtrP1Cmb, c);
    HdrP1Cmb->setCurrentIndex(s.HeaderPage1);
    FtrP1Cmb->setCurrentIndex(s.FooterPage1);
    HdrP2Cmb->setCurrentIndex(s.HeaderPage2);
    FtrP2Cmb->setCurrentIndex(s.FooterPage2);
    HdrLastCmb->setCurrentIndex(s.HeaderPageLast);
    FtrLastCMb->setCurrentIndex(s.FooterPageLast);
    ContinuousCb->setChecked(s.Continuous);
    ContinuousCbClick();
    ReportCb->setChecked(s.Report);
}

// Writes the whole frame to gLogSettings, turning centimetre entries back into inches before the
// limits are applied, since the bounds are meant for inches.
void TLogSettingsFra::StoreSettings()
{
    TLogEdRecord& s = gLogSettings;
    s.FilesFormat = OpenLDFEd->text();
    s.FilesFormatReadOnly = IsReadOnlyFile(s.FilesFormat);
    s.CompileScale = ScaleRe->Value();
    s.CompileScaleStyle = ScaleCmb->currentIndex();
    s.CompilePage1Units = Page1Ed->Value();
    s.CompilePositiveDepth = PosDepthCb->isChecked();
    s.CompileHeaderMargin = MarginRe->Value();
    if (CMRb->isChecked()) {
        s.CompileScale *= 2.54;
        s.CompileHeaderMargin /= 2.54;
        s.CompilePage1Units /= 2.54;
    }
    // A value typed beyond a field's limit (Enter takes the text before the
    // field applies its limits) becomes the limit, as the field does when
    // the focus leaves it: nothing is stored that the settings reader
    // refuses at the next start.
    s.CompileScale = std::clamp(s.CompileScale, kMinScale, kMaxScale);
    s.CompileHeaderMargin = std::clamp(s.CompileHeaderMargin, kMinMarginInches, kMaxMarginInches);
    s.CompileUnitInchs = InchRb->isChecked();
    // A density that is not above 0 would blank the patterns; the dialogs
    // refuse it, and the setting keeps its value.
    if (PatDensityRe->Value() > 0)
        s.CompilePatternDensity = std::clamp(PatDensityRe->Value(), kMinPatternDensity, kMaxPatternDensity);
    s.CompileNoPatternFill = NoSolidFillCb->isChecked();
    s.CompileEmbedPictures = EmbedCb->isChecked();
    s.CompileStartingPage = StartPageEd->value();
    s.PageWidth = m_pageWidth;
    s.PageHeight = m_pageHeight;
    s.PageOrientation = m_orientation;
    s.HeaderPage1 = comboValue(HdrP1Cmb);
    s.FooterPage1 = comboValue(FtrP1Cmb);
    s.HeaderPage2 = comboValue(HdrP2Cmb);
    s.FooterPage2 = comboValue(FtrP2Cmb);
    s.HeaderPageLast = comboValue(HdrLastCmb);
    s.FooterPageLast = comboValue(FtrLastCMb);
    s.Continuous = ContinuousCb->isChecked();
    s.Report = ReportCb->isChecked();
    // Last, so that the hook finds the new values in gLogSettings.
    if (LogSettingsServices().updateStatusBar)
        LogSettingsServices().updateStatusBar();
}

void TLogSettingsFra::OpenLDFEdButtonClick()
{
    QString file = OpenLDFEd->text();
    if (!LogSettingsServices().openDesign || !LogSettingsServices().openDesign(file, HelpTopic(74)))
        return;
    TXLDFHeader header;
    // A chosen file that is no design is refused by name; the field keeps
    // the design it had.
    if (QString why; !readHeader(file, header, &why)) {
        HideStatus();
        ShowWarningBox(QStringLiteral("Unable to read from [") + file + QStringLiteral("]") +
                       (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
        return;
    }
    // Kept in the frame only; gLogSettings gets the page size together with the design name in
    // StoreSettings.
    m_pageWidth = header.pageWidth;
    m_pageHeight = header.pageHeight;
    m_orientation = header.orientation;
    OpenLDFEd->setText(file);
    HideStatus();
}

// ---- the depth dialog ------------------------------------------------------------

TDepthDLG::TDepthDLG(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Top - Bottom Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* interval = new QGroupBox(QStringLiteral("&Depth  Interval"), this);
    auto* form = new QFormLayout(interval);
    TopRe = numberEdit(interval, 9, false);
    BottomRe = numberEdit(interval, 9, false);
    form->addRow(QStringLiteral("Top of Interval"), TopRe);
    form->addRow(QStringLiteral("Bottom of Interval"), BottomRe);
    layout->addWidget(interval);
    LogSettings = new TLogSettingsFra(this);
    LogSettings->FitGrp->setVisible(true);
    layout->addWidget(LogSettings);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("HelpBtn"));
    QPushButton* setup = buttons->addButton(QStringLiteral("Setu&p"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // OK closes only through its checks.
    disconnect(buttons, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, [this] { PrintSetupBtnClick(); });
    // HelpContext is read at the click, so ExecuteDepthDialog can set it after the constructor has
    // run.
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContext); });
    connect(LogSettings->FitBtn, &QPushButton::clicked, this, [this] { LogSettingsFitBtnClick(); });
    TopRe->installEventFilter(this);
    BottomRe->installEventFilter(this);
    // Page Down, Return and Enter in a depth field are OK (eventFilter).
    for (QWidget* field : {static_cast<QWidget*>(TopRe), static_cast<QWidget*>(BottomRe)})
        field->setProperty("ownKeys", QStringList{QStringLiteral("PgDown"), QStringLiteral("Return"), QStringLiteral("Enter")});
}

bool TDepthDLG::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == TopRe || watched == BottomRe) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_PageDown || key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKBtnClick();
            // Swallows the key; passed on, Enter would also reach the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Runs the checks in turn; the first that fails warns and returns with the dialog open, and only
// passing all of them reaches accept(). Nothing is stored here: ExecuteDepthDialog does that once
// the dialog has closed.
void TDepthDLG::OKBtnClick()
{
    TLogSettingsFra& f = *LogSettings;
    const double top = TopRe->Value();
    const double bottom = BottomRe->Value();
    const bool positive = f.PosDepthCb->isChecked();
    if (top == bottom) {
        // An interval without depth compiles a log with nothing in it.
        ShowWarning(QStringLiteral("The \"Top of Interval\" and \"Bottom of Interval\" are the same depth, %1: a "
                                   "log needs a bottom below its top.")
                        .arg(TopRe->text()));
        SelectAllAndFocus(BottomRe);
        return;
    }
    // Positive depths grow downwards, so 0 to 500 needs the box ticked; without it the bottom is
    // the lower number, as in 1200 to 700.
    if ((!positive && bottom > top) || (positive && bottom < top)) {
        ShowWarning(QStringLiteral("Recheck the \"Top of Interval\" and \"Bottom of Interval\" values.\r\nIf these "
                                   "values are correct then check the \"Positive Depths\" checkbox."));
        SelectAllAndFocus(TopRe);
        return;
    }
    if (f.PatDensityRe->Value() <= 0) {
        ShowWarning(QStringLiteral("The Pattern Density modifier must be greater than 0.0"));
        SelectAllAndFocus(f.PatDensityRe);
        return;
    }
    TXLDFHeader header;
    if (!readHeader(f.OpenLDFEd->text(), header)) {
        ShowWarningBox(QStringLiteral("Unable to read from [") + f.OpenLDFEd->text() + QStringLiteral("]."));
        SelectAllAndFocus(f.OpenLDFEd);
        return;
    }
    if (!f.ContinuousCb->isChecked()) {
        // Design heights are in inches, so a margin typed as 1.27 cm counts as 0.5.
        const double margin = f.CMRb->isChecked() ? f.MarginRe->Value() / 2.54 : f.MarginRe->Value();
        const double h = sectionPart(f.HdrP2Cmb->currentIndex(), header.header1Height, header.header2Height, margin)
                         + sectionPart(f.FtrP2Cmb->currentIndex(), header.footer1Height, header.footer2Height, margin);
        // Equal is refused too, as it leaves no room for the log: Header 1 of 3 and Footer 1 of 2
        // with a margin of 0.5 take 3.5 + 2.5 = 6, which fills a page of 6.
        if (h >= header.pageHeight) {
            ShowWarning(QStringLiteral("The combination of Header and Footers for the middle pages is longer then the "
                                       "current page."));
            return;
        }
    }
    accept();
}

// Fits either the units entered for one page or the distance between the two depths, then writes
// the scale into its field. It returns without a message when the range is practically 0 or the
// design cannot be read.
void TDepthDLG::LogSettingsFitBtnClick()
{
    TLogSettingsFra& f = *LogSettings;
    const double range = f.ScaleCmb->currentIndex() == 1 ? std::fabs(0 - f.Page1Ed->Value())
                                                          : std::fabs(TopRe->Value() - BottomRe->Value());
    if (range <= 1e-7)
        return;
    const double margin = f.CMRb->isChecked() ? f.MarginRe->Value() / 2.54 : f.MarginRe->Value();
    TXLDFHeader header;
    if (!readHeader(f.OpenLDFEd->text(), header))
        return;
    const double headerPart = sectionPart(f.HdrP1Cmb->currentIndex(), header.header1Height, header.header2Height, margin);
    // The first page's footer is disabled in continuous output, where the last footer is the one
    // in use.
    const QComboBox* footer = f.ContinuousCb->isChecked() ? f.FtrLastCMb : f.FtrP1Cmb;
    const double footerPart = sectionPart(footer->currentIndex(), header.footer1Height, header.footer2Height, margin);
    const double scale = FitScaleToPage(range, f.PageHeight(), headerPart, footerPart, f.CMRb->isChecked());
    // 0 means header and footer leave no room, and the scale in the field stays.
    if (scale > 0)
        f.ScaleRe->SetValue(scale);
    // Follows the order of the depths: 0 to 500 ticks the box and 1200 to 700 clears it, which is
    // what the direction test in OKBtnClick expects.
    f.PosDepthCb->setChecked(TopRe->Value() < BottomRe->Value());
}

void TDepthDLG::PrintSetupBtnClick()
{
    // A newly chosen design is stored ahead of OK, so that gLogSettings already names it when
    // pageSetup runs. The names are compared without regard to case.
    if (LogSettings->OpenLDFEd->text().compare(gLogSettings.FilesFormat, Qt::CaseInsensitive) != 0)
        LogSettings->StoreSettings();
    if (LogSettingsServices().pageSetup)
        LogSettingsServices().pageSetup();
}

bool ExecuteDepthDialog(int helpContext)
{
    try {
        TDepthDLG dlg;
        dlg.HelpContext = helpContext;
        const TLogEdRecord& s = gLogSettings;
        // Depths are stored with downwards as negative and shown negated when positive depths are
        // on: a stored -500 appears as 500.
        const double sign = s.CompilePositiveDepth ? -1.0 : 1.0;
        dlg.TopRe->SetValue(s.CompileTopDepth * sign);
        dlg.BottomRe->SetValue(s.CompileBottomDepth * sign);
        dlg.LogSettings->LoadSettings();
        std::function<bool()> runner;
        if (DepthDialogRunner())
            runner = [&dlg] { return DepthDialogRunner()(dlg); };
        // Nobody to ask: OK on the values as they are.
        const bool ok = ExecDialog(dlg, runner, [&dlg] { dlg.OKBtnClick(); });
        if (!ok)
            return false;
        // The box may have changed in the dialog, by hand or through Fit, so the sign is worked
        // out again; 500 with the box ticked goes back as -500.
        const double newSign = dlg.LogSettings->PosDepthCb->isChecked() ? -1.0 : 1.0;
        // Ahead of StoreSettings, whose last step is the status bar hook, so the hook sees the new
        // depths as well.
        gLogSettings.CompileTopDepth = dlg.TopRe->Value() * newSign;
        gLogSettings.CompileBottomDepth = dlg.BottomRe->Value() * newSign;
        dlg.LogSettings->StoreSettings();
        return true;
    } catch (const std::exception&) {
        ShowError(QStringLiteral("Unable to create or display the Depth dialog."));
        return false;
    }
}
