// The pen and fill frames, the rectangle and line dialogs and the small
// setup dialogs of the page window.
#include "PageFixtures.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolDialog.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "support/ModalDriver.h"
#include "foundation/ui/NumberFields.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace qw;

// A pen style other than solid has no width. Choosing "Dashed" sets the width to 0 and disables
// both the field and its label. Going back to index 0 enables the field again, and the test then
// types a new width instead of expecting the old 3.
TEST(PenFrame, OnlySolidPensHaveAWidth)
{
    TPenOptions pen;
    pen.SetPen(0x0000FF, 0, 3);
    EXPECT_TRUE(pen.WidthEdit->isEnabled());
    pen.LineStyleCmb->setCurrentIndex(1); // "Dashed"
    EXPECT_EQ(pen.LineStyleCmb->currentText(), QStringLiteral("Dashed"));
    EXPECT_EQ(pen.WidthEdit->value(), 0);
    EXPECT_FALSE(pen.WidthEdit->isEnabled());
    EXPECT_FALSE(pen.WidthLabel->isEnabled());
    pen.LineStyleCmb->setCurrentIndex(0);
    EXPECT_TRUE(pen.WidthEdit->isEnabled());
    pen.WidthEdit->setValue(2);
    // GetPen is read last, so it must report the width typed after the return to solid, not the 3
    // given to SetPen or the 0 forced by "Dashed".
    plat::Pen got;
    pen.GetPen(got);
    EXPECT_EQ(got.color, 0x0000FFu);
    EXPECT_EQ(got.style, 0);
    EXPECT_EQ(got.width, 2);
    EXPECT_EQ(pen.LineStyleCmb->count(), 6);
    EXPECT_EQ(pen.LineStyleCmb->itemText(5), QStringLiteral("None"));
}

TEST(FillFrame, PatternIndexOutsideTheLibraryBecomesOne)
{
    TBrushOptions fill;
    struct Case {
        int in, out;
    };
    // Library patterns run from 1 to 1000, both ends included. The cases sit on and just beyond
    // each end: 1 and 1000 are kept, while 0, 1001 and -5 fall back to 1. The other fill values
    // must come through unchanged even when the index is replaced.
    for (const Case& c : {Case{0, 1}, Case{1001, 1}, Case{1, 1}, Case{1000, 1000}, Case{-5, 1}, Case{500, 500}}) {
        fill.SetFill(1, 0x00FFFF, 0xFFFFFF, 0x800000, 2, 2.5, c.in, 0);
        // The results start at -1, a value that is not expected back, so an output GetFill leaves
        // untouched shows up as a failure.
        int type = -1, width = -1, index = -1, style = -1;
        plat::COLORREF brush = 0, back = 0, fore = 0;
        double density = 0;
        fill.GetFill(type, brush, back, fore, width, density, index, style);
        EXPECT_EQ(index, c.out) << c.in;
        EXPECT_EQ(type, 1);
        EXPECT_EQ(brush, 0x00FFFFu);
        EXPECT_EQ(back, 0xFFFFFFu);
        EXPECT_EQ(fore, 0x800000u);
        EXPECT_EQ(width, 2);
        EXPECT_DOUBLE_EQ(density, 2.5);
    }
}

TEST(FillFrame, NoneGreysOutTheColour)
{
    TBrushOptions fill;
    fill.SetFill(0, 0, 0, 0, 0, 3.0, 1, 0);
    EXPECT_TRUE(fill.StockRb->isChecked());
    EXPECT_TRUE(fill.ColorBtn->isEnabled());
    // Index 1 of the stock styles is "None", which paints nothing, so the colour button and its
    // label are disabled. A move to a real style such as index 7 must enable the button again.
    fill.BrushStyleCmb->setCurrentIndex(1);
    EXPECT_EQ(fill.BrushStyleCmb->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(fill.ColorBtn->isEnabled());
    EXPECT_FALSE(fill.ColorLabel->isEnabled());
    fill.BrushStyleCmb->setCurrentIndex(7);
    EXPECT_EQ(fill.BrushStyleCmb->currentText(), QStringLiteral("Cross Diagonal"));
    EXPECT_TRUE(fill.ColorBtn->isEnabled());
}

TEST(FillFrame, SelectOpensThePatternPicker)
{
    TBrushOptions fill;
    fill.SetFill(1, 0, 0xFFFFFF, 0, 0, 3.0, 4, 0);
    int seen = 0;
    // The installed function stands in for the picker dialog. It gets the fill by reference, so
    // the pattern and density it writes go back to the frame, and returning true counts as OK.
    SetPatternPicker([&](QString&, TPatternFill& f) {
        seen = f.pattern;
        f.pattern = 12;
        f.density = 1.5;
        return true;
    });
    fill.SelectQWPatBtn->click();
    // The picker is set for the whole program and this one holds a reference to the local variable
    // seen, so it has to be removed before the test returns.
    SetPatternPicker(nullptr);
    // The picker was offered pattern 4, the one given to SetFill, so it opens on the current
    // choice and not on a default.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(fill.PatternIndex, 12);
    EXPECT_DOUBLE_EQ(fill.Density, 1.5);
}

TEST(ShapeDialogs, CloseReportsOkAndTheFramesReachTheObject)
{
    pagetest::ResetDefaults();
    TQWRectangle rect(5);
    rect.SetBounds(TRect{0, 0, 100, 100});
    TRectOptnsDlg dlg(rect);
    // LoadFromObject fills the frames from the rectangle, so it comes before the edits; called
    // later it would overwrite them.
    dlg.LoadFromObject();
    dlg.Pen->LineStyleCmb->setCurrentIndex(2);
    dlg.Fill->BrushStyleCmb->setCurrentIndex(4);
    dlg.CloseBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The object is checked after this call, which carries the values of the pen and fill frames
    // into the rectangle.
    dlg.StoreToObject();
    EXPECT_EQ(rect.Pen.style, 2);
    EXPECT_EQ(rect.BrushStyle, 4);

    TQWLine line(5);
    TPenOptnsFrm ldlg(line);
    EXPECT_EQ(ldlg.Fill, nullptr) << "lines have no fill page";
    ldlg.LoadFromObject();
    ldlg.CloseBtn->click();
    EXPECT_EQ(ldlg.result(), QDialog::Accepted);
}

TEST(ShapeDialogs, PropertiesFromTheWindowChangeTheObjectAndTheDefaults)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    test::ScopedInteractiveResponder user;
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
    TQWRectangle* r = pagetest::AddRect(window->Page(), window->Page().Layers.Nodes[0].Id, TRect{100, 100, 300, 300});
    // Selection is held in two places, the object's own flag and the page's Selection list. The
    // test sets both before it asks for the properties.
    r->SetSelected(true);
    window->Page().Selection.Add(r);
    // The handler is registered before Properties1Click, because the modal dialog blocks that call
    // until something closes it. Inside, Apply is clicked first and Close then ends the dialog.
    test::WhenModalOpens<TRectOptnsDlg>([](TRectOptnsDlg* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Rectangle Options"));
        EXPECT_EQ(d->LayerList->currentText(), QStringLiteral("Layer 1"));
        d->Pen->LineStyleCmb->setCurrentIndex(1);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    window->Properties1Click();
    // One edit has three effects: the selected rectangle gets the dashed pen, the defaults for new
    // rectangles take the same style, and the page counts as modified.
    EXPECT_EQ(r->Pen.style, 1);
    EXPECT_EQ(DrawDefaults().RectLineStyle, 1);
    EXPECT_TRUE(window->Modified());
    // The page is now modified, so the answer is set to No before close() in case the window asks
    // about the changes.
    user.answer = plat::ansNo;
    window->close();
    // The search hooks the program's start installs go with it.
    SetLegendFileSearch(nullptr);
    SetPictureSearch(nullptr);
}

TEST(ExportDialogs, BitmapListFollowsThePixelFormat)
{
    // Each format is turned into a list row by BitmapListIndex, and the text of that row is
    // compared in full, including the trailing blank some entries carry.
    TBitmapOptionsFrm dlg(false);
    struct Case {
        int format;
        const char* entry;
    };
    for (const Case& c : {Case{1, "B/W (1 bit) "}, Case{2, "16 Colors (4 bit)"}, Case{3, "256 Colors (8 bit)"},
                          Case{5, "64k Colors (16 bit)"}, Case{6, "True Color (24 bit) "}, Case{7, "True Color (32 bit)"},
                          Case{0, "True Color (32 bit)"}, Case{4, "True Color (32 bit)"}}) {
        const int i = BitmapListIndex(c.format);
        EXPECT_EQ(dlg.ColorDepth->itemText(i), QString::fromLatin1(c.entry)) << c.format;
        // Formats 0 and 4 have no row of their own and share the 32-bit row. That row leads back
        // to 7, so the way back is checked just for the formats that have their own row.
        if (c.format != 0 && c.format != 4)
            EXPECT_EQ(BitmapPixelFormat(i), c.format);
    }
}

TEST(ExportDialogs, OkChecksTheFileAndTheResolution)
{
    test::ScopedRecordingResponder rec;
    TBitmapOptionsFrm dlg(true);
    dlg.Quality->setValue(35);
    EXPECT_EQ(dlg.QualityLabel->text(), QStringLiteral("Compression/Quality 35"));
    // accept() is called with no file name entered. It must report the problem and leave the
    // dialog without an Accepted result, so the user can correct the field.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("Enter a valid file name."));
    const QTemporaryDir dir;
    dlg.FileName->setText(dir.filePath(QStringLiteral("x.jpg")));
    // The name now points into an existing folder, so the check gets as far as the resolution, and
    // 0 is refused with its own message.
    dlg.Resolution->setValue(0);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The responder keeps earlier messages, so the second refusal is entry 1 of two.
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[1].text, QStringLiteral("The resolution must be greater than 0."));
    dlg.Resolution->setValue(72);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A length typed in centimetres comes back as typed: 15 cm at 300 dots per
// inch is 1772 dots, shown again as 15 (not 15.0029), at every resolution.
TEST(PageSetup, ATypedCentimetreValueIsShownAsTyped)
{
    for (int res : {72, 96, 300, 360, 600, 1200}) {
        SCOPED_TRACE(res);
        TPageSetupDlg dlg;
        dlg.XRes = res;
        dlg.YRes = res;
        // A quarter of the resolution is a margin of 0.25 inch, for example 75 dots at 300. The
        // page is likewise 8 by 10 inches at each resolution.
        dlg.HorzOffset = res / 4;
        dlg.VertOffset = res / 4;
        dlg.PageWidth = res * 8;
        dlg.PageHeight = res * 10;
        dlg.Units = 1;
        dlg.ShowValues();
        // Rounding to whole dots loses the most at low resolutions. 0.3 cm at 72 dots per inch is
        // 8.504 dots, stored as 9, and 9 dots are exactly 0.3175 cm. The field must still show
        // 0.3.
        for (double typed : {15.0, 21.5, 2.54, 0.3, 27.94}) {
            dlg.Width->setValue(typed);
            // TakeFields turns the field into dots and ShowValues turns the dots back into a field
            // value, so the pair makes the full round trip.
            dlg.TakeFields();
            dlg.ShowValues();
            EXPECT_DOUBLE_EQ(dlg.Width->value(), typed);
            EXPECT_EQ(dlg.PageWidth, std::lround(typed * res / 2.54));
        }
    }
    // A number of dots no short value reaches keeps its exact length.
    const double near15 = UnitValueOfDots(1771, 300, 1, 6);
    // 1771 dots at 300 are about 14.9945 cm. The value may not be shortened to 15, because 15 cm
    // is 1771.65 dots and would round to 1772, a different page.
    EXPECT_NE(near15, 15.0);
    EXPECT_EQ(std::lround(near15 * 300 / 2.54), 1771);
    EXPECT_EQ(UnitValueOfDots(1772, 300, 1, 6), 15.0);
    EXPECT_EQ(UnitValueOfDots(2550, 300, 0, 6), 8.5);
}

TEST(PageSetup, ValuesInInchesAndCentimetres)
{
    TPageSetupDlg dlg;
    dlg.XRes = 600;
    dlg.YRes = 600;
    dlg.HorzOffset = 150;
    dlg.VertOffset = 300;
    dlg.PageWidth = 4800;
    dlg.PageHeight = 6000;
    dlg.Units = 0;
    dlg.ShowValues();
    // At 600 dots per inch, 150 dots are 0.25 inch and 300 dots are 0.5 inch.
    EXPECT_DOUBLE_EQ(dlg.Horizontal->value(), 0.25);
    EXPECT_DOUBLE_EQ(dlg.Vertical->value(), 0.5);
    // The fields take no page the reader refuses, in either unit.
    EXPECT_DOUBLE_EQ(dlg.Width->maximum(), kMaxSheetInches);
    // A margin is taken off both sides of the sheet, so its field stops at half the largest sheet.
    EXPECT_DOUBLE_EQ(dlg.Horizontal->maximum(), kMaxSheetInches / 2.0);
    // Checking the button switches the unit, the limits and the shown values without a call to
    // ShowValues here: 0.25 inch becomes 0.635 cm.
    dlg.Centimetres->setChecked(true);
    EXPECT_EQ(dlg.Units, 1);
    EXPECT_DOUBLE_EQ(dlg.Height->maximum(), kMaxSheetInches * 2.54);
    EXPECT_DOUBLE_EQ(dlg.Vertical->maximum(), kMaxSheetInches * 2.54 / 2);
    EXPECT_DOUBLE_EQ(dlg.Horizontal->value(), 0.635);
    dlg.Inches->setChecked(true);
    // A width of 8.5 inches is 5100 dots; the printable width follows.
    dlg.Width->setValue(8.5);
    dlg.TakeFields();
    dlg.ShowValues();
    EXPECT_EQ(dlg.PageWidth, 5100);
    // The 150-dot margin counts twice, so 5100 - 300 = 4800 dots, or 8 inches. The expected text
    // is built with QLocale because the decimal mark depends on the system.
    EXPECT_EQ(dlg.PrintableWidth->text(), QLocale().toString((5100 - 300) / 600.0, 'f', 6));
}

// Switching undo off disables the levels field but does not drop its value. The 7 set while the
// field is disabled is stored and is there when undo is switched on again.
TEST(SetupDialogs, ConfigurationStoresTheLevelsEvenWhenUndoIsOff)
{
    pagetest::ResetDefaults();
    test::ScopedInteractiveResponder user;
    test::WhenModalOpens<TConfigFrm>([](TConfigFrm* d) {
        EXPECT_TRUE(d->Levels->isEnabled());
        d->UndoEnabled->setChecked(false);
        EXPECT_FALSE(d->Levels->isEnabled());
        d->Levels->setValue(7);
        d->GridEnabled->setChecked(false);
        d->accept();
    });
    ASSERT_TRUE(EditConfiguration());
    EXPECT_FALSE(DrawDefaults().UndoEnabled);
    EXPECT_EQ(DrawDefaults().UndoLevels, 7);
    EXPECT_FALSE(DrawDefaults().ShowGrid);
}

TEST(SetupDialogs, PatternShowFillsOnlyThePatternsField)
{
    pagetest::ResetDefaults();
    DrawDefaults().PatternFile = QStringLiteral("/lib/a.pat");
    DrawDefaults().SymbolFile = QStringLiteral("/lib/a.sym");
    TPatternFill asked;
    const QString chosen = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    // A missing library stops the test here instead of appearing later as a refused OK.
    ASSERT_TRUE(QFileInfo::exists(chosen));
    SetPatternPicker([&](QString& file, TPatternFill& f) {
        asked = f;
        // A library the dialog's check on OK takes.
        file = chosen;
        return true;
    });
    test::ScopedInteractiveResponder user;
    test::WhenModalOpens<TQWPgmFilesFrm>([](TQWPgmFilesFrm* d) {
        d->ShowPatterns->click();
        // The symbols field is checked while the dialog is still open, right after the picker has
        // returned its file for the patterns field.
        EXPECT_EQ(d->Symbols->text(), QStringLiteral("/lib/a.sym"));
        d->accept();
    });
    ASSERT_TRUE(EditProgramFiles());
    SetPatternPicker(nullptr);
    EXPECT_EQ(DrawDefaults().PatternFile, chosen);
    EXPECT_EQ(DrawDefaults().SymbolFile, QStringLiteral("/lib/a.sym"));
    // The picker is opened on a fixed sample fill, not on one taken from an object.
    EXPECT_EQ(asked, MakePatternFill(1, 0x00FFFF, 0x800000, 3.0, 1));
}

// "Show" beside the symbol library opens the symbol library dialog on the
// file in the field.
TEST(SetupDialogs, SymbolShowOpensTheSymbolLibraryOnTheField)
{
    pagetest::ResetDefaults();
    const QString library = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Sym");
    ASSERT_TRUE(QFileInfo::exists(library));
    DrawDefaults().SymbolFile = library;
    test::ScopedInteractiveResponder user;
    QString shown;
    // Starts as true, the opposite of what is expected, so the test fails if the inner handler
    // never runs.
    bool rasterPage = true;
    test::WhenModalOpens<TQWPgmFilesFrm>([&shown, &rasterPage](TQWPgmFilesFrm* d) {
        // The inner handler has to be in place before the click, since ShowSymbols opens a second
        // modal dialog and the click returns after that one has closed.
        test::WhenModalOpens<TSymbolDialog>([&shown, &rasterPage](TSymbolDialog* s) {
            shown = s->VectorFile();
            // The page-layout program has no raster-symbol library.
            rasterPage = s->Pages->isTabVisible(1);
            s->reject();
        });
        d->ShowSymbols->click();
        // Rejecting the outer dialog is what makes EditProgramFiles return false below.
        d->reject();
    });
    EXPECT_FALSE(EditProgramFiles());
    // Canonical paths are compared, so another spelling of the same path still matches. A missing
    // file would give an empty path, which is why the library's existence is asserted first.
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(library).canonicalFilePath());
    EXPECT_FALSE(rasterPage);
}

TEST(SetupDialogs, SelectLayerStartsOnThePreselectedEntry)
{
    test::ScopedInteractiveResponder user;
    // -1 stands for no preselection and leaves the combo box without a current entry; 1 starts on
    // "B". The handler notes the index before it picks entry 2, and that pick is what SelectLayer
    // returns.
    for (int pre : {-1, 1}) {
        int shown = -2;
        test::WhenModalOpens<TSelectLayerFrm>([&shown](TSelectLayerFrm* d) {
            shown = d->LayerCmb->currentIndex();
            d->LayerCmb->setCurrentIndex(2);
            d->accept();
        });
        EXPECT_EQ(SelectLayer({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, pre), 2);
        EXPECT_EQ(shown, pre);
    }
}
