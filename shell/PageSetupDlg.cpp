/*
 * Edits a page length and width that are kept in inches but shown in inches or centimetres.
 * FormShow fills the fields, UpdatePrinterInfo works out the printable sizes in the shown unit,
 * and recolour compares the two. OKBtnClick checks the fields, turns them back into inches in
 * Header and stores them. ShowPageSetup works on the design file named by the settings,
 * EditPageSize on values its caller passes in; both go through runDialog, which calls FormShow
 * before anyone sees the dialog. Whatever touches the fields, the limits or the printable sizes
 * must use the same unit for all three.
 */
#include "shell/PageSetupDlg.h"
#include "foundation/ui/InteractiveResponder.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sizes are compared in whole hundredths, the precision of the two decimals shown to the user:
// 11.004 and 11.0 both become 1100 and count as equal, while 11.01 becomes 1101 and counts as
// larger.
long round100(double v) { return std::lround(v * 100); }

// Anything other than an explicit Yes counts as a No.
bool confirm(const QString& text)
{
    return plat::Ask(plat::MessageKind::Confirmation, QString(), text, plat::ansYes | plat::ansNo, plat::ansNo)
           == plat::ansYes;
}


} // namespace

// One runner shared by the whole program, made on the first call and empty until something is
// assigned to it; runDialog tests for that.
std::function<bool(TPageSetupFrm&)>& PageSetupDialogRunner()
{
    static std::function<bool(TPageSetupFrm&)> runner;
    return runner;
}

TPageSetupFrm::TPageSetupFrm(bool viewerMode, QWidget* parent) : QDialog(parent), m_viewerMode(viewerMode)
{
    setWindowTitle(QStringLiteral("Page Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("Printer Info"), this);
    auto* infoLayout = new QVBoxLayout(info);
    PrinterLbl = new QLabel(info);
    Page = new QLabel(info);
    PrintLength = new QLabel(info);
    PrintWidth = new QLabel(info);
    PrintersBtn = new QPushButton(QStringLiteral("&Printers"), info);
    for (QWidget* w : std::initializer_list<QWidget*>{PrinterLbl, Page, PrintLength, PrintWidth, PrintersBtn})
        infoLayout->addWidget(w);
    layout->addWidget(info);

    auto* settings = new QGroupBox(QStringLiteral("Page Settings"), this);
    auto* form = new QFormLayout(settings);
    // Both fields start with the bounds in inches, which matches the Inches button checked below.
    // ApplyPageLimits rescales them once the unit is known.
    auto edit = [settings] {
        auto* e = new TJvValidateEdit(settings);
        e->SetLoading(true);
        e->SetDisplayFormat(dfFloat);
        e->SetDecimalPlaces(4);
        e->SetHasMinValue(true);
        e->SetMinValue(kMinPageInches);
        e->SetHasMaxValue(true);
        e->SetMaxValue(kMaxPageInches);
        e->SetLoading(false);
        return e;
    };
    PageLengthRe = edit();
    PageWidthRe = edit();
    form->addRow(QStringLiteral("Length"), PageLengthRe);
    form->addRow(QStringLiteral("Width"), PageWidthRe);
    auto* defaults = new QPushButton(QStringLiteral("&Set Default Size"), settings);
    form->addRow(defaults);
    layout->addWidget(settings);

    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QHBoxLayout(units);
    InchCb = new QRadioButton(QStringLiteral("Inches"), units);
    CMCb = new QRadioButton(QStringLiteral("CM's"), units);
    InchCb->setChecked(true);
    unitsLayout->addWidget(InchCb);
    unitsLayout->addWidget(CMCb);
    layout->addWidget(units);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    HelpBtn = buttons->button(QDialogButtonBox::Help);
    // OK goes to OKBtnClick and not straight to accept, so that a refused size or a No leaves the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKBtnClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(kPageSetupHelpContext); });
    connect(defaults, &QPushButton::clicked, this, [this] { DefaultClick(); });
    // The clicked signal comes from the user and not from setChecked, so the setChecked calls in
    // UnitClick and FormShow do not lead back here.
    connect(InchCb, &QRadioButton::clicked, this, [this] { UnitClick(true); });
    connect(CMCb, &QRadioButton::clicked, this, [this] { UnitClick(false); });
    connect(PageLengthRe, &QLineEdit::textChanged, this, [this] { recolour(); });
    connect(PageWidthRe, &QLineEdit::textChanged, this, [this] { recolour(); });
    connect(PrintersBtn, &QPushButton::clicked, this, [this] {
        if (ExecPrinterSetup(this))
            UpdatePrinterInfo();
    });
}

double TPageSetupFrm::ToDisplayUnit(double inches) const { return InchCb->isChecked() ? inches : inches * 2.54; }

// Red marks a size above the printable one, blue a size that fits. Both numbers must already be in
// the shown unit: with 11.00 printable, 11.01 turns red and 11.00 stays blue.
void TPageSetupFrm::recolour()
{
    for (auto [edit, printable] : {std::pair{PageLengthRe, PrintableLength}, std::pair{PageWidthRe, PrintableWidthShown}}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, round100(edit->Value()) > round100(printable) ? QColor(255, 0, 0) : QColor(0, 0, 255));
        edit->setPalette(p);
    }
}

void TPageSetupFrm::ApplyPageLimits()
{
    // The readers' page bounds, in the unit shown.
    for (TJvValidateEdit* e : {PageLengthRe, PageWidthRe}) {
        e->SetMinValue(ToDisplayUnit(kMinPageInches));
        e->SetMaxValue(ToDisplayUnit(kMaxPageInches));
    }
}

// Needs the unit buttons set first, since the limits, the factor and the texts all follow them.
// PrintableLength and PrintableWidthShown leave here in the shown unit, so 11 inches are kept as
// 27.94 for centimetres.
void TPageSetupFrm::UpdatePrinterInfo()
{
    ApplyPageLimits();
    TPrinterPageSize size;
    GetPrinterPageSize(size);
    const bool inches = InchCb->isChecked();
    const double factor = inches ? 1.0 : 2.54;
    const QString unit = inches ? QStringLiteral("\"") : QStringLiteral("cm");
    PrinterLbl->setText(size.printerName);
    Page->setText(QString::asprintf("Page = %.2f", size.physicalHeight * factor) + unit
                  + QString::asprintf(" x %.2f", size.physicalWidth * factor) + unit);
    PrintableLength = size.printableHeight * factor;
    PrintableWidthShown = size.printableWidth * factor;
    PrintLength->setText(QString::asprintf("Printable Length = %.2f", PrintableLength) + unit);
    PrintWidth->setText(QString::asprintf("Printable Width = %.2f", PrintableWidthShown) + unit);
    recolour();
}

void TPageSetupFrm::FormShow()
{
    const TLogEdRecord& s = gLogSettings;
    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked,
    // so for centimetres the first call changes nothing and the second one moves the mark.
    InchCb->setChecked(s.CordraftPageUnitsInchs);
    CMCb->setChecked(!s.CordraftPageUnitsInchs);
    SetPrinterOrientation(s.PageOrientation);
    // Comes before the values are set: with the limits still in inches, a length of 27.94 cm would
    // be held against the wrong bounds.
    UpdatePrinterInfo();
    // EditPageSize has already filled Header, so the viewer's form leaves before the design file
    // is touched.
    if (m_viewerMode) {
        PageLengthRe->SetValue(ToDisplayUnit(Header.pageHeight));
        PageWidthRe->SetValue(ToDisplayUnit(Header.pageWidth));
        return;
    }
    // A copy, because the reader may put another name in it. Comparing it with the setting
    // afterwards keeps the design itself from being deleted as if it were the converted copy.
    QString name = s.FilesFormat;
    bool read = false;
    try {
        read = ReadDesignHeader(name, Header);
    } catch (const std::exception&) {
        // A reader that throws is treated like one that returns false: the page size then comes
        // from the settings.
        read = false;
    }
    PageLengthRe->SetValue(ToDisplayUnit(read ? Header.pageHeight : s.PageHeight));
    PageWidthRe->SetValue(ToDisplayUnit(read ? Header.pageWidth : s.PageWidth));
    // The reader may leave a converted copy under another name.
    if (read && name.compare(s.FilesFormat, Qt::CaseInsensitive) != 0)
        QFile::remove(name);
}

void TPageSetupFrm::UnitClick(bool inches)
{
    InchCb->setChecked(inches);
    CMCb->setChecked(!inches);
    UpdatePrinterInfo();
}

void TPageSetupFrm::DefaultClick()
{
    // The printable sizes are in the shown unit already, so they go into the fields without
    // conversion.
    PageLengthRe->SetValue(PrintableLength);
    PageWidthRe->SetValue(PrintableWidthShown);
}

void TPageSetupFrm::OKBtnClick()
{
    // A size the readers refuse is never written (Enter takes the text as
    // typed, before the field's limits apply).
    const double factor = InchCb->isChecked() ? 1.0 : 2.54;
    // The bounds are in inches, so the field is divided back first: 27.94 cm / 2.54 = 11. The
    // first field that fails ends the loop with Header still unchanged.
    for (auto [edit, name] : {std::pair{PageLengthRe, "length"}, std::pair{PageWidthRe, "width"}}) {
        if (!PageSizeInBounds(edit->Value() / factor)) {
            ShowWarning(QStringLiteral("The page %1 of %2 inches is no page size: %3.")
                            .arg(QLatin1String(name), plat::FloatToText(edit->Value() / factor), PageSizeBoundsText()));
            edit->setFocus();
            return;
        }
    }
    Header.pageHeight = PageLengthRe->Value();
    Header.pageWidth = PageWidthRe->Value();
    Header.unitsInches = InchCb->isChecked();
    // This comparison has to come before the division by 2.54 below, as Header still holds the
    // shown unit here, like the printable sizes.
    if (round100(Header.pageHeight) > round100(PrintableLength)
        || round100(Header.pageWidth) > round100(PrintableWidthShown)) {
        // Yes returns to the open dialog for a correction; No goes on with the larger page.
        if (confirm(QStringLiteral("The user set page size is larger than the current printer page size. Do you want to fix?")))
            return;
    }
    // Takes the orientation the printer has now, which need not be the one FormShow set.
    Header.orientation = std::uint8_t(plat::PrinterOrientation());
    if (!InchCb->isChecked()) {
        Header.pageHeight /= 2.54;
        Header.pageWidth /= 2.54;
    }
    TLogEdRecord& s = gLogSettings;
    if (m_viewerMode) {
        s.CordraftPageUnitsInchs = InchCb->isChecked();
        s.PageOrientation = Header.orientation;
        s.PageHeight = Header.pageHeight;
        s.PageWidth = Header.pageWidth;
        accept();
        return;
    }
    // A No leaves the dialog open, with neither the file nor the settings changed.
    if (!confirm(QStringLiteral("Your Log Design page size will be saved in [") + s.FilesFormat + QStringLiteral("].")
                 + QStringLiteral("\r\n\r\nDo you want to continue?")))
        return;
    bool written = false;
    try {
        written = WriteDesignHeader(s.FilesFormat, Header);
    } catch (const std::exception&) {
        written = false;
    }
    // The settings follow only after the file was written, so that they do not describe a page the
    // design does not have.
    if (written) {
        s.CordraftPageUnitsInchs = InchCb->isChecked();
        s.PageHeight = Header.pageHeight;
        s.PageWidth = Header.pageWidth;
        s.PageOrientation = Header.orientation;
    } else {
        ShowError(QStringLiteral("Unable to save the settings.\r\n\r\nRestart Corvane and try again."));
    }
    accept();
}

namespace {
bool runDialog(TPageSetupFrm& dlg)
{
    // Called here and not from a show event, so a test runner gets the same filled dialog as a
    // user.
    dlg.FormShow();
    std::function<bool()> runner;
    if (PageSetupDialogRunner())
        runner = [&dlg] { return PageSetupDialogRunner()(dlg); };
    // Nobody to ask: nothing changes.
    return ExecDialog(dlg, runner, nullptr);
}
} // namespace

bool ShowPageSetup()
{
    TPageSetupFrm dlg(false, QApplication::activeWindow());
    return runDialog(dlg);
}

// The values are in inches both ways and change only on OK; after a Cancel the caller's struct is
// as it was.
bool EditPageSize(TPageSizeEdit& values)
{
    TPageSetupFrm dlg(true, QApplication::activeWindow());
    dlg.Header.pageHeight = values.pageHeight;
    dlg.Header.pageWidth = values.pageWidth;
    dlg.Header.orientation = values.orientation;
    if (!runDialog(dlg))
        return false;
    values.pageHeight = dlg.Header.pageHeight;
    values.pageWidth = dlg.Header.pageWidth;
    values.orientation = dlg.Header.orientation;
    return true;
}
