// The data editor's symbol cells and the keyword editor's pattern button
// open the library dialogs, and what is chosen there comes back.
#include <gtest/gtest.h>

#include "support/ModalDriver.h"
#include "support/TestSettings.h"

#include "compiler/KeyList.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolDialog.h"
#include "foundation/ui/ColorButton.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/NumberFields.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Drives the symbol and pattern dialogs through the widgets that open them. Each test registers a
// handler with test::WhenModalOpens, then sends a key press or clicks a button; the handler checks
// what the dialog starts on, makes a choice and closes it, and the test then compares the cell or
// the keyword's pattern with that choice. The fixture gives each test its own temporary folder,
// settings, raster symbols and copy of a sample data file.
struct LibraryPickers : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        CreateProgramRasterSymbols();
        sample = dir.filePath("Borehole 1.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), sample));
        // QFile::copy carries the source's permissions over, so a copy of a read-only sample would
        // be read-only too.
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override { FreeProgramRasterSymbols(); }
    QTemporaryDir dir;
    QString sample;
    test::ScopedRecordingResponder answers;
};

} // namespace

TEST_F(LibraryPickers, EnterOnASymbolCellOpensTheSymbolDialogOnItsReference)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* symbols = nullptr;
    // Starts at 1, passing over the first page; if several pages have type 13, the last one is
    // used.
    for (int i = 1; i < ed.Document().PageCount(); ++i)
        if (ed.Document().Page(i)->Type == 13)
            symbols = ed.Document().Page(i);
    ASSERT_NE(symbols, nullptr);
    ed.ActivatePage(symbols);
    TDataGrid* grid = ed.CurrentGrid();
    ASSERT_NE(grid, nullptr);
    grid->setCurrentCell(1, 2);
    // Read before the dialog opens, because accepting it overwrites the cell.
    const QString before = symbols->Cell(1, 2);
    bool opened = false;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        opened = true;
        EXPECT_EQ(dlg->VectorFile(), gLogSettings.FilesVectorSymbols);
        // The cell holds the symbol number and the colour with a backslash between them; only the
        // part before the backslash is compared here.
        EXPECT_EQ(dlg->SymbolNumber->text(), before.section(QLatin1Char('\\'), 0, 0));
        EXPECT_TRUE(dlg->SymbolColor->isVisibleTo(dlg)); // the colour panel is shown
        dlg->SelectNumber(9);
        dlg->SymbolColor->setColor(0x008000);
        dlg->accept();
    });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_TRUE(opened);
    // The colour is stored in decimal: 0x008000 is 32768, so symbol 9 gives 9\32768.
    EXPECT_EQ(symbols->Cell(1, 2), QStringLiteral("9\\32768"));
    EXPECT_TRUE(ed.Modified());

    // Cancel leaves the cell alone.
    test::WhenModalOpens<TSymbolDialog>([](TSymbolDialog* dlg) {
        // Another number is selected before the reject, so an unchanged cell shows that the choice
        // was dropped.
        dlg->SelectNumber(11);
        dlg->reject();
    });
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(symbols->Cell(1, 2), QStringLiteral("9\\32768"));
}

TEST_F(LibraryPickers, KeywordEditorPatternButtonOpensThePatternDialogOnTheFill)
{
    TKeyEditDlg dlg;
    ASSERT_FALSE(dlg.Keywords().isEmpty());
    dlg.SetCurrentIndex(0);
    const int start = dlg.CurrentPattern()->Pattern;
    QPushButton* button = nullptr;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Pattern"))
            button = b;
    ASSERT_NE(button, nullptr);
    bool opened = false;
    test::WhenModalOpens<TPatternDlg>([&](TPatternDlg* picker) {
        opened = true;
        EXPECT_EQ(picker->FileName(), gLogSettings.FilesVectorPatterns);
        // A fill number outside 1 to 1000 is expected to open on the nearest end: 0 selects 1.
        EXPECT_EQ(picker->Selected(), std::clamp(start, 1, 1000));
        // Picks a number that differs from the starting one, so the later check cannot pass on an
        // unchanged pattern: 7 becomes 8, anything else becomes 7.
        picker->SelectNumber(start == 7 ? 8 : 7);
        picker->DensityEd->setValue(2.5);
        picker->accept();
    });
    button->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(dlg.CurrentPattern()->Pattern, start == 7 ? 8 : 7);
    EXPECT_DOUBLE_EQ(dlg.CurrentPattern()->Density, 2.5);
    EXPECT_TRUE(dlg.Modified());
}
