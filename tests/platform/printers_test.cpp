#include <gtest/gtest.h>

#include "platform/Printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

namespace {
struct PrinterReset {
    ~PrinterReset() { plat::ResetPrinters(); }
};
} // namespace

TEST(Printers, NoPrinterGivesNothing)
{
    PrinterReset reset;
    plat::UseNoPrinter();
    EXPECT_FALSE(plat::HasPrinter());
    plat::PrinterPageSize p;
    EXPECT_FALSE(plat::QueryPrinterPage(p));
    EXPECT_EQ(plat::PrinterOrientation(), 0);
    plat::SetPrinterOrientation(1); // nothing to change, no failure
    EXPECT_EQ(plat::PrinterOrientation(), 0);
}

TEST(Printers, PageAndPrintableAreaInInchesFollowTheOrientation)
{
    PrinterReset reset;
    // Letter with quarter-inch margins: 8.5 x 11 physical, 8 x 10.5 printable.
    plat::UseStandInPrinter("Office", QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                                  QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    ASSERT_TRUE(plat::HasPrinter());
    plat::PrinterPageSize p;
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_EQ(p.name, "Office");
    EXPECT_NEAR(p.physicalWidth, 8.5, 1e-6);
    EXPECT_NEAR(p.physicalHeight, 11.0, 1e-6);
    EXPECT_NEAR(p.printableWidth, 8.0, 1e-6);
    EXPECT_NEAR(p.printableHeight, 10.5, 1e-6);
    EXPECT_EQ(plat::PrinterOrientation(), 0);

    plat::SetPrinterOrientation(1);
    EXPECT_EQ(plat::PrinterOrientation(), 1);
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_NEAR(p.physicalWidth, 11.0, 1e-6);
    EXPECT_NEAR(p.physicalHeight, 8.5, 1e-6);
    EXPECT_NEAR(p.printableWidth, 10.5, 1e-6);
    EXPECT_NEAR(p.printableHeight, 8.0, 1e-6);
}

// Without print queues the program still has a printer: the PDF file
// printer, US Letter with quarter-inch margins, which turns with the
// orientation and takes a page's true size for printing.
TEST(Printers, WithoutQueuesThePdfFilePrinterIsTheCurrentPrinter)
{
    PrinterReset reset;
    const bool had = qEnvironmentVariableIsSet("CORVANE_NO_PRINTER");
    const QByteArray old = qgetenv("CORVANE_NO_PRINTER");
    qputenv("CORVANE_NO_PRINTER", "1");
    plat::ResetPrinters();
    EXPECT_EQ(plat::PrinterNames(), QStringList{plat::PdfFilePrinterName()});
    ASSERT_TRUE(plat::HasPrinter());
    EXPECT_TRUE(plat::CurrentPrinterIsPdfFile());
    plat::PrinterPageSize p;
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_EQ(p.name, "PDF File");
    EXPECT_NEAR(p.physicalWidth, 8.5, 1e-6);
    EXPECT_NEAR(p.physicalHeight, 11.0, 1e-6);
    EXPECT_NEAR(p.printableWidth, 8.0, 1e-6);
    EXPECT_NEAR(p.printableHeight, 10.5, 1e-6);

    plat::SetPrinterOrientation(1);
    EXPECT_EQ(plat::PrinterOrientation(), 1);
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_NEAR(p.physicalWidth, 11.0, 1e-6);
    EXPECT_NEAR(p.printableHeight, 8.0, 1e-6);

    // A page printed at its true size: paper of the page, no margins.
    plat::FitPdfPaperToPage(8.5, 30.25);
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_NEAR(p.physicalWidth, 8.5, 1e-3);
    EXPECT_NEAR(p.physicalHeight, 30.25, 1e-3);
    EXPECT_NEAR(p.printableWidth, 8.5, 1e-3);
    EXPECT_NEAR(p.printableHeight, 30.25, 1e-3);
    // Nonsense sizes leave the paper as it is.
    plat::FitPdfPaperToPage(0, -2);
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_NEAR(p.physicalHeight, 30.25, 1e-3);

    // A stand-in printer is no PDF file printer: fitting leaves it alone.
    plat::UseStandInPrinter("Office", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                                  QPageLayout::Inch));
    EXPECT_FALSE(plat::CurrentPrinterIsPdfFile());
    plat::FitPdfPaperToPage(8.5, 30.25);
    ASSERT_TRUE(plat::QueryPrinterPage(p));
    EXPECT_NEAR(p.physicalHeight, QPageSize(QPageSize::A4).size(QPageSize::Inch).height(), 1e-3);

    if (had)
        qputenv("CORVANE_NO_PRINTER", old);
    else
        qunsetenv("CORVANE_NO_PRINTER");
}
