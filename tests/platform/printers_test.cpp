#include <gtest/gtest.h>

#include "platform/Printers.h"

#include <QPageLayout>
#include <QPageSize>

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
