/*
 * Tests the options dialog and the page setup dialog without a user. Each test puts a callable
 * into OptionsDialogRunner() or PageSetupDialogRunner(), then calls ShowOptions, ShowPageSetup or
 * EditPageSize, which hands it the dialog; the callable works the fields, may call OKBtnClick, and
 * returns whether the dialog was accepted. Results are then read from gLogSettings, from the
 * edited record or from the design file on disk. The settings, the runners and the printer choice
 * are global, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "support/FileBytes.h"
#include "support/PdfFilePrinter.h"
#include "support/RecordingResponder.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "design/DesignList.h"
#include "designer/LogSettingsFra.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "shell/OptionsDlg.h"
#include "shell/PageSetupDlg.h"
#include "platform/Printers.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The shipped sample design. Tests that save a page work on a copy in the temporary folder, so
// this one is only read.
const QString kDesign = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx");

class OptionsTest : public ::testing::Test {
protected:
    TLogEdRecord saved;
    QTemporaryDir dir;
    // Takes the place of message boxes: tests read the newest text from messages.back() and set
    // answer before a question is due.
    test::ScopedRecordingResponder responder;
    void SetUp() override
    {
        // The copy must be taken before the reference below starts to overwrite the global record.
        saved = gLogSettings;
        TLogEdRecord& s = gLogSettings;
        s.FilesFormat = kDesign;
        s.CompileScale = 50;
        s.CompileUnitInchs = true;
        s.CompilePatternDensity = 1;
        // Undo starts off with a count of 7, so a test can tell a disabled field that still shows
        // its value from one changed to 20.
        s.CordraftAllowUndo = false;
        s.CordraftUndoCount = 7;
        s.ProgramUpdates = true;
        s.CompileBreakOnSpaces = false;
        // OK refuses a pattern file that doesn't exist, so the files named in the settings are
        // made first; one byte of content is enough here.
        for (const char* f : {"a.key", "a.pat", "a.sym"})
            WriteBytes(dir.filePath(QString::fromLatin1(f)), "x");
        s.FilesKeyWords = dir.filePath(QStringLiteral("a.key"));
        s.FilesVectorPatterns = dir.filePath(QStringLiteral("a.pat"));
        s.FilesVectorSymbols = dir.filePath(QStringLiteral("a.sym"));
        s.CordraftPageUnitsInchs = true;
        s.PageHeight = 10.5;
        s.PageWidth = 8;
    }
    void TearDown() override
    {
        gLogSettings = saved;
        // The runners hold lambdas that capture a test's locals or its fixture by reference or
        // pointer; left in place, they would dangle in the next test.
        OptionsDialogRunner() = nullptr;
        PageSetupDialogRunner() = nullptr;
    }
};

} // namespace

TEST_F(OptionsTest, TabsHelpContextsAndTheCompileForm)
{
    // The runner overwrites these on each call. The -1 matches no tab, so a runner that never ran
    // shows up as a failure.
    int shownTab = -1, help = 0;
    QString caption;
    bool otherTabsVisible = true;
    OptionsDialogRunner() = [&](TOptionsFrm& d) {
        shownTab = d.OptionsPC->currentIndex();
        help = d.HelpContext;
        caption = d.windowTitle();
        otherTabsVisible = d.OptionsPC->isTabVisible(1) || d.OptionsPC->isTabVisible(2);
        return false;
    };
    EXPECT_FALSE(ShowOptions(1));
    EXPECT_EQ(shownTab, 1);
    EXPECT_EQ(help, 248);
    EXPECT_EQ(caption, QStringLiteral("Corvane Options"));
    // 47 is no tab index: it selects the compile form, which opens on tab 0 with the other two
    // tabs hidden and uses 47 as its help context too.
    EXPECT_FALSE(ShowOptions(47));
    EXPECT_EQ(shownTab, 0);
    EXPECT_EQ(help, 47);
    EXPECT_EQ(caption, QStringLiteral("Compile All Open Logs"));
    EXPECT_FALSE(otherTabsVisible);
}

TEST_F(OptionsTest, EveryBoxStoresItsSettingOnlyOnOk)
{
    // First pass: every box is changed, but OKBtnClick is never called, so the settings must keep
    // their old values.
    OptionsDialogRunner() = [](TOptionsFrm& d) {
        EXPECT_FALSE(d.UndoCountEd->isEnabled()); // undo was off when it opened
        EXPECT_EQ(d.UndoCountEd->value(), 7);
        EXPECT_TRUE(d.CheckUpdatesCb->isChecked());
        d.CheckUpdatesCb->setChecked(false);
        d.BreakCb->setChecked(true);
        d.AllowUndoCb->setChecked(true);
        EXPECT_TRUE(d.UndoCountEd->isEnabled());
        d.UndoCountEd->setValue(20);
        return false;
    };
    EXPECT_FALSE(ShowOptions(1));
    EXPECT_TRUE(gLogSettings.ProgramUpdates);
    EXPECT_FALSE(gLogSettings.CordraftAllowUndo);

    // Second pass: the same changes followed by OK. The result is Accepted only if OK's checks
    // passed, which needs the three files from SetUp.
    OptionsDialogRunner() = [](TOptionsFrm& d) {
        d.CheckUpdatesCb->setChecked(false);
        d.BreakCb->setChecked(true);
        d.AllowUndoCb->setChecked(true);
        d.UndoCountEd->setValue(20);
        d.OKBtnClick();
        return d.result() == QDialog::Accepted;
    };
    EXPECT_TRUE(ShowOptions(1));
    EXPECT_FALSE(gLogSettings.ProgramUpdates);
    EXPECT_TRUE(gLogSettings.CompileBreakOnSpaces);
    EXPECT_TRUE(gLogSettings.CordraftAllowUndo);
    EXPECT_EQ(gLogSettings.CordraftUndoCount, 20);
}

TEST_F(OptionsTest, OkChecksTheValuesAndShowsTheOffendingTab)
{
    OptionsDialogRunner() = [this](TOptionsFrm& d) {
        // 0 typed and OK taken before the field leaves the focus (the
        // field would make it its least scale then).
        d.LogSettings->ScaleRe->selectAll();
        // The selection made just before lets the typed 0 replace the scale shown; otherwise it
        // would be added to the digits already there.
        QTest::keyClicks(d.LogSettings->ScaleRe, QStringLiteral("0"));
        d.OKBtnClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Scale must be greater than 0."));
        // A valid scale lets the next OK get past this check and reach the pattern file.
        d.LogSettings->ScaleRe->SetValue(25);
        d.SysFilesFra->PatternEd->setText(QStringLiteral("/none.pat"));
        // Back on tab 0, so that finding tab 2 afterwards can only be the work of OKBtnClick.
        d.OptionsPC->setCurrentIndex(0);
        d.OKBtnClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.OptionsPC->currentIndex(), 2);
        EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Pattern File [/none.pat] is missing or doesn't exist."));
        // Red while the file is missing.
        EXPECT_EQ(d.SysFilesFra->PatternEd->palette().color(QPalette::Text), QColor(255, 0, 0));
        return false;
    };
    EXPECT_FALSE(ShowOptions(0));
}

TEST_F(OptionsTest, PageSetupInTheViewerFormConvertsCentimetres)
{
    plat::UseNoPrinter();
    PageSetupDialogRunner() = [](TPageSetupFrm& d) {
        EXPECT_EQ(d.PrinterLbl->text(), QStringLiteral("No Printer Selected"));
        EXPECT_EQ(d.PrintLength->text(), QStringLiteral("Printable Length = 10.50\""));
        d.PageLengthRe->SetValue(11);
        // Switching the unit converts the printable length, 10.5 * 2.54 = 26.67, but leaves the
        // typed number alone.
        d.UnitClick(false);
        EXPECT_DOUBLE_EQ(d.PageLengthRe->Value(), 11); // read in the new unit
        EXPECT_EQ(d.PrintLength->text(), QStringLiteral("Printable Length = 26.67cm"));
        d.OKBtnClick();
        return d.result() == QDialog::Accepted;
    };
    TPageSizeEdit v;
    v.pageHeight = 10;
    v.pageWidth = 8;
    ASSERT_TRUE(EditPageSize(v));
    // The record is in inches: 11 now counts as centimetres, giving about 4.33. The untouched
    // width of 8 is reread the same way, about 3.15.
    EXPECT_DOUBLE_EQ(v.pageHeight, 11 / 2.54);
    EXPECT_DOUBLE_EQ(v.pageWidth, 8 / 2.54);
    EXPECT_FALSE(gLogSettings.CordraftPageUnitsInchs);
    plat::ResetPrinters();
}

// The page setup with the printer every run has (the PDF file printer, US
// Letter with quarter-inch margins): it names the printer, shows its page
// and printable area in the orientation of the settings, and writes the
// orientation with the page size into the design.
TEST_F(OptionsTest, PageSetupShowsThePdfFilePrinterInEitherOrientation)
{
    testsupport::ScopedPdfFilePrinter pdf;
    ASSERT_TRUE(plat::CurrentPrinterIsPdfFile());
    // The margins take half an inch off each side: 11 - 0.5 = 10.5 and 8.5 - 0.5 = 8. Orientation
    // 1 swaps the two. The value in fits is exactly the limit, tooLong a hundredth above it.
    const struct {
        int orientation;
        const char* page;
        const char* length;
        const char* width;
        double fits, tooLong;
    } cases[] = {
        {0, "Page = 11.00\" x 8.50\"", "Printable Length = 10.50\"", "Printable Width = 8.00\"", 10.5, 10.51},
        {1, "Page = 8.50\" x 11.00\"", "Printable Length = 8.00\"", "Printable Width = 10.50\"", 8.0, 8.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString design = dir.filePath(QStringLiteral("Design%1.ldfx").arg(c.orientation));
        ASSERT_TRUE(QFile::copy(kDesign, design));
        // QFile::copy carries the source's permissions over, so a read-only sample would give a
        // copy that can't be saved to.
        QFile::setPermissions(design, QFile::ReadOwner | QFile::WriteOwner);
        gLogSettings.FilesFormat = design;
        gLogSettings.PageOrientation = c.orientation;
        responder.answer = plat::ansYes;
        PageSetupDialogRunner() = [&](TPageSetupFrm& d) {
            EXPECT_EQ(d.PrinterLbl->text(), plat::PdfFilePrinterName());
            EXPECT_EQ(d.Page->text(), QString::fromUtf8(c.page));
            EXPECT_EQ(d.PrintLength->text(), QString::fromUtf8(c.length));
            EXPECT_EQ(d.PrintWidth->text(), QString::fromUtf8(c.width));
            // Longer than the printer prints: red, and OK asks first.
            d.PageLengthRe->SetValue(c.tooLong);
            EXPECT_EQ(d.PageLengthRe->palette().color(QPalette::Text), QColor(255, 0, 0));
            d.PageLengthRe->SetValue(c.fits);
            // Blue at exactly the printable length: the limit itself still fits.
            EXPECT_EQ(d.PageLengthRe->palette().color(QPalette::Text), QColor(0, 0, 255));
            // 7.5 is within the printable width of both orientations, so only the length is put to
            // the test.
            d.PageWidthRe->SetValue(7.5);
            d.OKBtnClick();
            return d.result() == QDialog::Accepted;
        };
        ASSERT_TRUE(ShowPageSetup());
        // Read back from disk, to prove that the page reached the design and not just the
        // settings.
        TXLDFHeader header;
        QString name = design;
        ASSERT_TRUE(ReadDesignHeader(name, header));
        EXPECT_DOUBLE_EQ(header.pageHeight, c.fits);
        EXPECT_DOUBLE_EQ(header.pageWidth, 7.5);
        EXPECT_EQ(header.orientation, c.orientation);
        EXPECT_EQ(plat::PrinterOrientation(), c.orientation);
    }
}

TEST_F(OptionsTest, PageSetupSavesThePageSizeIntoTheDesign)
{
    plat::UseNoPrinter();
    const QString design = dir.filePath(QStringLiteral("Design.ldfx"));
    ASSERT_TRUE(QFile::copy(kDesign, design));
    QFile::setPermissions(design, QFile::ReadOwner | QFile::WriteOwner);
    gLogSettings.FilesFormat = design;
    responder.answer = plat::ansYes;
    // 10.51 inches is more than the printer prints: Yes fixes it (the dialog
    // stays); 10.5 is taken and written into the design.
    PageSetupDialogRunner() = [this](TPageSetupFrm& d) {
        d.PageLengthRe->SetValue(10.51);
        EXPECT_EQ(d.PageLengthRe->palette().color(QPalette::Text), QColor(255, 0, 0));
        d.OKBtnClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(responder.messages.back().text.startsWith(QStringLiteral("The user set page size is larger")));
        // Set outright, so the rest doesn't depend on what the Yes answer left in the field.
        d.PageLengthRe->SetValue(10.5);
        d.PageWidthRe->SetValue(7.5);
        d.OKBtnClick();
        EXPECT_TRUE(responder.messages.back().text.startsWith(QStringLiteral("Your Log Design page size will be saved in [")));
        return d.result() == QDialog::Accepted;
    };
    ASSERT_TRUE(ShowPageSetup());
    TXLDFHeader header;
    QString name = design;
    ASSERT_TRUE(ReadDesignHeader(name, header));
    EXPECT_DOUBLE_EQ(header.pageHeight, 10.5);
    EXPECT_DOUBLE_EQ(header.pageWidth, 7.5);
    EXPECT_DOUBLE_EQ(gLogSettings.PageHeight, 10.5);
    EXPECT_DOUBLE_EQ(gLogSettings.PageWidth, 7.5);

    // Cancel leaves design and settings alone.
    const QByteArray before = ReadBytes(design);
    PageSetupDialogRunner() = [](TPageSetupFrm& d) {
        d.PageLengthRe->SetValue(9);
        return false;
    };
    EXPECT_FALSE(ShowPageSetup());
    // Comparing bytes also catches a rewrite that would leave the page size the same.
    EXPECT_EQ(ReadBytes(design), before);
    EXPECT_DOUBLE_EQ(gLogSettings.PageHeight, 10.5);
    plat::ResetPrinters();
}
