/*
 * Asks for the entries per row and the output, then prints the index of a library or saves it as a
 * bitmap. OkClick() chooses the way by the radio buttons and runs the work through
 * RunWithWaitCursor(), which turns an exception into a warning and a false result; the dialog is
 * accepted only on true. The library's path comes from gLogSettings when OK is pressed, so a
 * caller who wants a certain file indexed must store it there first.
 */
#include "foundation/PatIndexFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/LibraryError.h"
#include "foundation/LibraryIndex.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Printers.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Writes the index under the wait cursor; false (the error shown) when it
// failed. A silent abort has already said why and counts as done.
template <class F>
bool RunWithWaitCursor(F&& work)
{
    // Override cursors form a stack, so each path out of this function has to take this one off
    // exactly once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
    } catch (const ESilentAbort&) {
    } catch (const std::exception& e) {
        // Restored before the warning, so that the message box does not appear under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        ShowWarningBox(ExceptionMessage(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace

TPatIndexFrm::TPatIndexFrm(bool symbols, QWidget* parent) : QDialog(parent), m_symbols(symbols)
{
    setObjectName(QStringLiteral("PatIndexFrm"));
    SetDialogHelp(this, nullptr, HelpTopic(7035));
    setWindowTitle(symbols ? QStringLiteral("Create a Symbol Index") : QStringLiteral("Create a Pattern Index"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    top->addLayout(form);
    PatsPerRow = new TJvValidateEdit;
    PatsPerRow->setObjectName(QStringLiteral("PatsPerRow"));
    PatsPerRow->SetDisplayFormat(dfInteger);
    PatsPerRow->SetHasMinValue(true);
    PatsPerRow->SetMinValue(1);
    PatsPerRow->SetValue(symbols ? 20 : 10);
    PerRowLabel = new QLabel(symbols ? QStringLiteral("Symbols per Row") : QStringLiteral("Patterns per Row"));
    PerRowLabel->setObjectName(QStringLiteral("PerRowLabel"));
    form->addRow(PerRowLabel, PatsPerRow);
    auto* output = new QGroupBox(QStringLiteral("Output"));
    auto* ol = new QVBoxLayout(output);
    PrinterRb = new QRadioButton(QStringLiteral("&Printer"));
    PrinterRb->setObjectName(QStringLiteral("PrinterRb"));
    MetafileRb = new QRadioButton(QStringLiteral("&Bitmap (B/W)"));
    MetafileRb->setObjectName(QStringLiteral("MetafileRb"));
    PrinterRb->setChecked(true);
    ol->addWidget(PrinterRb);
    ol->addWidget(MetafileRb);
    top->addWidget(output);
    auto* form2 = new QFormLayout;
    top->addLayout(form2);
    PageWidth = new TJvValidateEdit;
    PageWidth->setObjectName(QStringLiteral("PageWidth"));
    PageWidth->SetDisplayFormat(dfFloat);
    PageWidth->SetDecimalPlaces(4);
    form2->addRow(QStringLiteral("Page Width (in)"), PageWidth);
    PrintSetupBtn = new QPushButton(QStringLiteral("Printer &Setup"));
    PrintSetupBtn->setObjectName(QStringLiteral("PrintSetupBtn"));
    // Without this, the button would become the one that Enter presses as soon as it had the
    // focus.
    PrintSetupBtn->setAutoDefault(false);
    top->addWidget(PrintSetupBtn);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(buttons);
    // OK is wired to OkClick() and not to accept(), so the dialog can stay open when a file or
    // print dialog is cancelled or the output fails.
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &TPatIndexFrm::OkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The two radio buttons exclude each other within their group box, so the signal of one
    // reports both changes.
    connect(PrinterRb, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // The setup may change paper or margins, so the width is read again; this replaces a width the
    // user has typed.
    connect(PrintSetupBtn, &QPushButton::clicked, this, [this] {
        ExecPrinterSetup(this);
        ReadPrinterWidth();
    });
    ReadPrinterWidth();
    UpdateEnabled();
}

void TPatIndexFrm::ReadPrinterWidth()
{
    QPrinter* p = plat::CurrentPrinter();
    if (!p) {
        // Without a printer the bitmap can still be made, so the field gets a usable width.
        PageWidth->SetValue(8.0);
        return;
    }
    const QRect page = p->pageLayout().paintRectPixels(p->resolution());
    // Printable width in pixels divided by dots per inch: 4800 pixels at 600 dpi give 8.0 inches.
    // The lower bound of 1 prevents a division by zero.
    PageWidth->SetValue(double(page.width()) / std::max(1, p->logicalDpiX()));
}

void TPatIndexFrm::UpdateEnabled()
{
    PageWidth->setEnabled(MetafileRb->isChecked());
    PrintSetupBtn->setEnabled(PrinterRb->isChecked());
}

void TPatIndexFrm::OkClick()
{
    const QString library = m_symbols ? gLogSettings.FilesVectorSymbols : gLogSettings.FilesVectorPatterns;
    // Repeats the field's minimum, so the index code gets at least one entry per row whatever the
    // edit returns.
    const int perRow = std::max(1, PatsPerRow->AsInteger());
    if (MetafileRb->isChecked()) {
        if (PageWidth->Value() <= 0) {
            ShowWarningBox(QStringLiteral("The Page Width must be greater than 0"));
            // A width of 0 or less ends the dialog as cancelled, whereas a cancelled file dialog
            // or a failed write leaves it open.
            reject();
            return;
        }
        const QString file = LibraryWindowHooks().saveFile(this, windowTitle(), QStringLiteral("B/W Bitmap (*.bmp)"),
                                                           QStringLiteral("bmp"), QString());
        if (file.isEmpty())
            return;
        if (RunWithWaitCursor([&] { SaveLibraryIndexBitmap(file, library, m_symbols, perRow, PageWidth->Value()); }))
            accept();
        return;
    }
    QPrinter* printer = plat::CurrentPrinter();
    if (!printer) {
        ShowWarningBox(QStringLiteral(
            "No default printer has been installed.\r\n\r\nUse the Window's Control Panel to install a printer."));
        return;
    }
    // The PDF file printer writes the index beside the library unless the
    // print dialog names another file.
    if (plat::CurrentPrinterIsPdfFile()) {
        const QFileInfo lib(library);
        // completeBaseName() drops only the last suffix: "soil.v2.pat" with patterns becomes
        // "soil.v2 Pattern Index.pdf". The name is set before the print dialog opens, so that the
        // user can still change it there.
        printer->setOutputFileName(lib.absolutePath() + QLatin1Char('/') + lib.completeBaseName() +
                                   (m_symbols ? QStringLiteral(" Symbol Index.pdf") : QStringLiteral(" Pattern Index.pdf")));
    }
    if (!LibraryWindowHooks().printDialog(this, *printer))
        return;
    // The dialog's library and row count apply to both outputs, but the page width does not: here
    // the printer itself determines it.
    if (RunWithWaitCursor([&] { PrintLibraryIndex(*printer, library, m_symbols, perRow); }))
        accept();
}

void ShowPatternIndex(const QString& fileName, bool symbols, QWidget* parent)
{
    Q_UNUSED(fileName);
    TPatIndexFrm frm(symbols, parent);
    ExecModal(frm);
}
