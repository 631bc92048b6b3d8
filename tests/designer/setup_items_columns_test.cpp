// The setup dialogs of the header and footer graphic items (rectangle,
// line, symbol, pattern, picture) and of the small body columns (symbol and
// pattern percent columns, vertical line, fill bar, bitmap column): what
// they load, refuse, preview, pick and store, read back from a saved design.
#include <gtest/gtest.h>

#include "design/BodyLines.h"
#include "design/DesignList.h"
#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/SymbolColumns.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/FillSwatchBox.h"
#include "designer/LibraryPickers.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"
#include "SetupDialogTestUtil.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDialog>

// Exercises the setup dialogs end to end on design items built in memory. The usual path is to
// construct an item, open its dialog with CreateEntitySetupDialog, set controls found by object
// name, call Apply, and then check either the item itself or a copy that SavedBack has written out
// and loaded again. Pickers are modal, so WithModal steers them from inside while the click that
// opens them is still running. The fixture provides the state the tests share: the display unit,
// the loaded settings, the raster symbol table and a responder that records messages and answers
// questions. Apply is the step that moves values from a dialog into its item, so several tests
// check that the item is still unchanged before it.
void RegisterBuiltInEntityClasses();

namespace {

using setuptest::Ctl;
using setuptest::SaveAndLoad;

// findChild searches the whole widget tree, so controls on inner tab pages are found too. The
// result is null for a wrong name or type, and callers dereference it at once, so a name used here
// must match the object name in the dialog exactly.
template <class W>
W* Child(QWidget* w, const char* name)
{
    return w ? w->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

// The number is in the display unit, not always inches: an edge at 1 inch reads 1.0 with
// pageUnitsInchs on and 2.54 with it off.
double Value(TEntitySetupDlg& d, const char* name)
{
    return Ctl<TJvValidateEdit>(d, name)->Value();
}

// Changes only the edit, in the display unit. The item keeps its old value until Apply succeeds.
void Set(TEntitySetupDlg& d, const char* name, double v)
{
    Ctl<TJvValidateEdit>(d, name)->SetValue(v);
}

// The returned item comes out of `list`, which is why the caller hands in the pointer and must
// keep it alive as long as the item is used. Anything other than exactly one loaded entity gives
// null, so an item that was lost or doubled on the way fails the caller's ASSERT.
TldBase* SavedBack(TldBase& e, std::unique_ptr<TBaseList>& list)
{
    list = SaveAndLoad({&e});
    return list && list->count() == 1 ? list->GetEntity(0) : nullptr;
}

// Runs `inside` on the modal dialog that `open` shows.
void WithModal(const std::function<void(QWidget*)>& inside, const std::function<void()>& open)
{
    // Without this flag a button that opened nothing would skip every check in `inside` and the
    // test would still pass.
    bool ran = false;
    // The handler has to be set before open(), because a modal dialog holds open() until it
    // closes. For the same reason `inside` must end the dialog itself, by clicking OK or Cancel.
    // Capturing by reference works because the handler runs while this function is still waiting
    // in open().
    test::WhenModalOpens<QDialog>([&](QDialog* w) {
        ran = true;
        inside(w);
    });
    open();
    EXPECT_TRUE(ran) << "no modal dialog";
}

// The display unit and gRasterSymbols are global to the program, so each test gets them set up
// afresh and put back afterwards.
class ItemColumnDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInEntityClasses();
        // Positions typed by the tests are in inches unless a test switches the unit itself.
        StoredDesignSettings().pageUnitsInchs = true;
        // A failed ASSERT here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(testsupport::LoadTestSettings(m_dir.path()));
        CreateProgramRasterSymbols();
        // The raster test picks entry 1, the second symbol, so a table with a single entry would
        // not do.
        ASSERT_GT(gRasterSymbols->Count(), 1);
    }
    void TearDown() override
    {
        // Two tests leave the unit at centimetres after their last pass; without this line later
        // tests in the same process would inherit it.
        StoredDesignSettings().pageUnitsInchs = true;
        FreeProgramRasterSymbols();
    }
    // Settings are loaded from here, and paths to libraries that must not exist are formed inside
    // it. The directory is removed together with the fixture.
    QTemporaryDir m_dir;
    // Stands in for the user: `messages` collects what the dialogs say, and `answer` is the
    // optional reply given to a question.
    test::ScopedRecordingResponder responder;
};

// ---- header and footer items ----

TEST_F(ItemColumnDialogs, RectangleStoresPenFillAndPlace)
{
    TldRectangle rect(dsFooter1);
    // Bounds are given as left, top, right, bottom in 96ths of an inch, so this is 1.0, 0.5, 2.0
    // and 1.0 inches. The two edits read below confirm the left and bottom edges.
    rect.SetBoundsFromRect(plat::Rect(96, 48, 192, 96));
    auto dlg = CreateEntitySetupDialog(rect);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Header/Footer Rectangle Setup"));
    EXPECT_NEAR(Value(*dlg, "LeftIe"), 1.0, 1e-4);
    EXPECT_NEAR(Value(*dlg, "BottomIe"), 1.0, 1e-4);
    Set(*dlg, "LeftIe", 0.5);
    Set(*dlg, "TopIe", 0.25);
    Ctl<TPenPicker>(*dlg, "LineImg")->setPen(MakePen(2, 0x00FF00, 3));
    Ctl<QCheckBox>(*dlg, "FillCb")->setChecked(true);
    // Colours are held with red in the lowest byte, so 0x00FFFF is yellow, not cyan.
    Ctl<TColorBtn>(*dlg, "FillColorBtn")->setColor(0x00FFFF);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldRectangle*>(SavedBack(rect, list));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->section(), dsFooter1);
    // Places read back from a saved design are compared to within one 96th of an inch, while the
    // vertical line test holds an item in memory to 1e-9.
    EXPECT_NEAR(back->location().left, 0.5, 1.0 / 96);
    EXPECT_NEAR(back->location().top, 0.25, 1.0 / 96);
    EXPECT_EQ(back->pen, MakePen(2, 0x00FF00, 3));
    EXPECT_TRUE(back->fillBackground());
    EXPECT_EQ(back->background(), 0x00FFFFu);
}

// The rectangle, symbol and picture dialogs accept equal edges and refuse
// reversed ones, left and right first; the pattern dialog checks top and
// bottom first, in words of its own.
TEST_F(ItemColumnDialogs, ItemEdgesAreCheckedInTheirDialogsOrder)
{
    const QString lr = QStringLiteral("The Left edge value must be less than the Right edge value. ");
    const QString tb = QStringLiteral("The Top edge value must be less than the Bottom edge value. ");
    const QString patTb = QStringLiteral("The Bottom must be lower than the Top.");
    const QString patLr = QStringLiteral("The Left edge value must be lower than the Right edge value.");
    struct Case {
        int type;
        // The first message expected when both pairs of edges are reversed, which shows the order
        // of the checks, and the one expected when only left and right are.
        QString bothReversed, onlyLeftRight;
    } cases[] = {
        {etHeaderRectangle, lr, lr},
        {etHeaderSymbol, lr, lr},
        {etHeaderPicture, lr, lr},
        {etHeaderPattern, patTb, patLr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TldBase> e = FindEntityClassByType(TEntityType(c.type))->create(dsHeader1);
        e->SetBoundsFromRect(plat::Rect(96, 48, 192, 96));
        // Without stretching the bottom edge can be worked out from the picture, so stretching is
        // switched on to have the typed bottom count.
        if (auto* pic = dynamic_cast<TldPicture*>(e.get()))
            pic->stretch = true;
        responder.answer = plat::ansNo; // a picture item without a picture goes on
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        // Left 2 against right 1 and top 2 against bottom 1: both pairs are reversed, so the first
        // message tells which pair is looked at first.
        Set(*dlg, "LeftIe", 2);
        Set(*dlg, "RightIe", 1);
        Set(*dlg, "TopIe", 2);
        Set(*dlg, "BottomIe", 1);
        // Cleared before each Apply so that front() is the first message of this attempt and not
        // one left from opening the dialog or from an earlier try. For the picture item it also
        // shows that the edges are checked before the question about a missing picture.
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        ASSERT_FALSE(responder.messages.empty());
        EXPECT_EQ(responder.messages.front().text, c.bothReversed);
        // Top 0.5 now lies above bottom 1, which leaves only left 2 against right 1 at fault.
        Set(*dlg, "TopIe", 0.5);
        responder.messages.clear();
        EXPECT_FALSE(dlg->Apply());
        ASSERT_FALSE(responder.messages.empty());
        EXPECT_EQ(responder.messages.front().text, c.onlyLeftRight);
        EXPECT_NEAR(e->location().left, 1.0, 1e-9); // nothing stored
        // The pattern dialog has already shown its top and bottom message in the first attempt, so
        // only the other three need this step.
        if (c.type != etHeaderPattern) {
            // Left 1 equals right 1 and passes, so the refusal can only come from top 2 against
            // bottom 1.
            Set(*dlg, "LeftIe", 1);
            Set(*dlg, "TopIe", 2);
            responder.messages.clear();
            EXPECT_FALSE(dlg->Apply());
            ASSERT_FALSE(responder.messages.empty());
            EXPECT_EQ(responder.messages.front().text, tb);
        }
        // Equal edges are accepted.
        Set(*dlg, "LeftIe", 1);
        // All four edges now stand at 1, which gives an item of no width and no height that Apply
        // must still take.
        Set(*dlg, "TopIe", 1);
        EXPECT_TRUE(dlg->Apply());
        EXPECT_NEAR(e->location().left, 1.0, 1.0 / 96);
        EXPECT_NEAR(e->location().right, 1.0, 1.0 / 96);
        responder.answer.reset();
    }
}

// The ends are typed right to left, (3, 0.5) then (1, 1.5). Apply must order them by x and keep
// the slope in `descending`; losing the flag would mirror the line inside its bounds.
TEST_F(ItemColumnDialogs, LineEnteredRightToLeftIsStoredLeftEndFirst)
{
    TldLine line(dsHeader1);
    line.SetEndPoints(1, 1, 2, 1);
    auto dlg = CreateEntitySetupDialog(line);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Ctl<TPenPicker>(*dlg, "LineImg"));
    Set(*dlg, "X1Ie", 3);
    Set(*dlg, "Y1Ie", 0.5);
    Set(*dlg, "X2Ie", 1);
    Set(*dlg, "Y2Ie", 1.5);
    Ctl<TPenPicker>(*dlg, "LineImg")->setPen(MakePen(1, 0xFF0000, 2));
    ASSERT_TRUE(dlg->Apply());
    // (1, 1.5) is the left end; it lies below the right end: a rising line.
    EXPECT_FALSE(line.descending);
    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldLine*>(SavedBack(line, list));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pen, MakePen(1, 0xFF0000, 2));
    // Opening a second dialog on the loaded copy checks that the ends can be rebuilt. The line
    // spans x 1 to 3 and y 0.5 to 1.5, and because it rises the left end takes the larger y: (1,
    // 1.5) and (3, 0.5).
    auto again = CreateEntitySetupDialog(*back);
    EXPECT_NEAR(Value(*again, "X1Ie"), 1, 1.0 / 96);
    EXPECT_NEAR(Value(*again, "Y1Ie"), 1.5, 1.0 / 96);
    EXPECT_NEAR(Value(*again, "X2Ie"), 3, 1.0 / 96);
    EXPECT_NEAR(Value(*again, "Y2Ie"), 0.5, 1.0 / 96);
}

// Follows one symbol item through two rounds, vector to raster and back to vector, with a save and
// load in between. What the picker returns goes into the dialog first and reaches the item only at
// Apply.
TEST_F(ItemColumnDialogs, RasterSymbolPickedWithABorderChecksTheFrame)
{
    TldSymbol sym(dsHeader1);
    sym.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    // Starts without a frame, so that a checked box after the picker closes can only have come
    // from the picker's border option.
    sym.frame = false;
    sym.index = 3;
    auto dlg = CreateEntitySetupDialog(sym);
    ASSERT_TRUE(dlg);
    auto* frame = Ctl<QCheckBox>(*dlg, "SymFrameCb");
    EXPECT_FALSE(frame->isChecked());
    // A copy of the image, so the later comparison shows that the preview was redrawn with the
    // picked symbol.
    const QImage before = Ctl<TPreviewImage>(*dlg, "SymbolImg")->image();

    const QString name = gRasterSymbols->Name(1);
    WithModal(
        [&](QWidget* picker) {
            ASSERT_TRUE(picker);
            EXPECT_TRUE(picker->windowTitle().startsWith(QStringLiteral("Select Symbol - ")));
            // It starts on the vector page at the item's symbol.
            EXPECT_EQ(Child<QLabel>(picker, "SymbolNumber")->text(), QStringLiteral("3"));
            // Tab 1 is the raster page and tab 0 the vector page; the page in front when OK is
            // clicked decides which kind of symbol is chosen.
            picker->findChild<QTabWidget*>()->setCurrentIndex(1);
            // The combo box lists the symbols in the order of gRasterSymbols, so entry 1 must come
            // back as Name(1).
            Child<QComboBox>(picker, "SymNameCmb")->setCurrentIndex(1);
            Child<TColorBtn>(picker, "BmpFGBtn")->setColor(0x0000FF);
            Child<QCheckBox>(picker, "BorderCb")->setChecked(true);
            Child<QPushButton>(picker, "OKBtn")->click();
        },
        [&] { Ctl<QPushButton>(*dlg, "SymbolBtn")->click(); });
    EXPECT_TRUE(frame->isChecked());
    EXPECT_NE(Ctl<TPreviewImage>(*dlg, "SymbolImg")->image(), before);
    EXPECT_EQ(sym.raster, false); // not applied yet

    // Unchecked after the picker has checked it: the box as it stands at Apply decides, not the
    // border chosen in the picker.
    frame->setChecked(false);
    ASSERT_TRUE(dlg->Apply());
    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldSymbol*>(SavedBack(sym, list));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->raster);
    EXPECT_EQ(back->rasterName, name);
    EXPECT_FALSE(back->frame);
    EXPECT_EQ(back->foreground(), 0x0000FFu);

    // A vector symbol chosen over the raster one keeps the raster name.
    auto vdlg = CreateEntitySetupDialog(*back);
    WithModal(
        [&](QWidget* picker) {
            ASSERT_TRUE(picker);
            // The loaded item is a raster symbol, so this time the picker opens on the raster
            // page.
            EXPECT_EQ(picker->findChild<QTabWidget*>()->currentIndex(), 1);
            picker->findChild<QTabWidget*>()->setCurrentIndex(0);
            auto* grid = Child<TLibraryGrid>(picker, "Grid");
            // Grid cells count from 0 and symbols from 1, so cell 6 is stored as symbol 7.
            // OnSelect is called directly because no mouse click takes place.
            grid->setSelected(6);
            grid->OnSelect(6);
            Child<TColorBtn>(picker, "SymbolColor")->setColor(0x008000);
            Child<QPushButton>(picker, "OKBtn")->click();
        },
        [&] { Ctl<QPushButton>(*vdlg, "SymbolBtn")->click(); });
    ASSERT_TRUE(vdlg->Apply());
    EXPECT_FALSE(back->raster);
    EXPECT_EQ(back->index, 7);
    EXPECT_EQ(back->foreground(), 0x008000u);
    EXPECT_EQ(back->rasterName, name);
    // The reference is the symbol number, a backslash and the colour in decimal: 0x008000 is
    // 32768.
    EXPECT_EQ(back->SymbolReference(), QStringLiteral("7\\32768"));
}

// The frame of the preview is drawn in the symbol's colour round the whole
// picture, and follows the check box at once.
TEST_F(ItemColumnDialogs, SymbolPreviewFrameFollowsTheCheckBox)
{
    TldSymbol sym(dsHeader1);
    sym.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    sym.index = 5;
    sym.frame = true;
    sym.setForeground(0x0000FF);
    auto dlg = CreateEntitySetupDialog(sym);
    auto* preview = Ctl<TPreviewImage>(*dlg, "SymbolImg");
    const QImage& image = preview->image();
    ASSERT_FALSE(image.isNull());
    // The item colour 0x0000FF has red in its low byte, which is red as qRgb(255, 0, 0). The
    // corner pixel belongs to the frame.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    // The middle of the right edge is tested as well, so a frame that only touched the corner
    // would not pass.
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() / 2), qRgb(255, 0, 0));
    Ctl<QCheckBox>(*dlg, "SymFrameCb")->setChecked(false);
    // The image is fetched again after the toggle. Without the frame the corner shows the white
    // ground of the preview, and Apply has not been called yet.
    EXPECT_EQ(preview->image().pixel(0, 0), qRgb(255, 255, 255));
    ASSERT_TRUE(dlg->Apply());
    EXPECT_FALSE(sym.frame);
}

// Covers both pickers: cancelling the symbol picker must leave the dialog's own values in force
// for the Apply that follows, and cancelling SelectPattern must leave the caller's fill as it was.
TEST_F(ItemColumnDialogs, CancelledPickersChangeNothing)
{
    TldSymbol sym(dsHeader1);
    sym.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    sym.index = 4;
    sym.setForeground(0x0000FF);
    auto dlg = CreateEntitySetupDialog(sym);
    WithModal(
        [&](QWidget* picker) {
            ASSERT_TRUE(picker);
            // Another cell is chosen before cancelling; otherwise the test could not tell a
            // dropped choice from no choice at all.
            Child<TLibraryGrid>(picker, "Grid")->OnSelect(9);
            Child<QPushButton>(picker, "CancelBtn")->click();
        },
        [&] { Ctl<QPushButton>(*dlg, "SymbolBtn")->click(); });
    ASSERT_TRUE(dlg->Apply());
    // Still symbol 4 in the first colour, 0x0000FF, which is 255 in decimal.
    EXPECT_EQ(sym.SymbolReference(), QStringLiteral("4\\255"));

    TPatternFill fill = MakePatternFill(12, 0xFFFFFF, 0, 3.0, 1);
    const TPatternFill kept = fill;
    QString file = gLogSettings.FilesVectorPatterns;
    // Starts as true so that the false checked below must come from SelectPattern itself.
    bool result = true;
    WithModal([&](QWidget* picker) { Child<QPushButton>(picker, "CancelBtn")->click(); },
              [&] { result = SelectPattern(file, fill, nullptr, 0, 0, 0, 0); });
    EXPECT_FALSE(result);
    EXPECT_EQ(fill, kept);
}

// A missing library is named; the picker opens without it.
TEST_F(ItemColumnDialogs, PickersNameAMissingLibrary)
{
    // A path inside the fixture's own directory where no file is ever made, so it is missing on
    // every machine.
    const QString missing = m_dir.filePath(QStringLiteral("gone.pat"));
    QString file = missing;
    TPatternFill fill;
    WithModal([&](QWidget* picker) { Child<QPushButton>(picker, "OKBtn")->click(); },
              [&] { EXPECT_TRUE(SelectPattern(file, fill, nullptr, 0, 0, 0, 0)); });
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.front().text, QStringLiteral("Pattern File [%1] is missing.").arg(missing));
    EXPECT_EQ(fill.pattern, 1); // a fill of no pattern starts on the first

    responder.messages.clear();
    QString symbols = m_dir.filePath(QStringLiteral("gone.sym"));
    // Symbol 9 in colour 0. Clicking OK with no library loaded must hand the same reference back,
    // so a missing file does not cost the item its symbol.
    QString reference = QStringLiteral("9\\0");
    WithModal(
        [&](QWidget* picker) {
            EXPECT_FALSE(Child<QPushButton>(picker, "CancelBtn")->isEnabled()); // no cancel asked
            Child<QPushButton>(picker, "OKBtn")->click();
        },
        [&] { EXPECT_TRUE(SelectSymbol(symbols, reference, true, true)); });
    // The last argument set to true is what disables Cancel; DialogsDraw passes false there and
    // closes the picker with that button.
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.front().text,
              QStringLiteral("Kelvane symbol file [%1] doesn't exist.").arg(symbols));
    EXPECT_EQ(reference, QStringLiteral("9\\0"));
}

// The picker must open on the item's own pattern and density, refuse a density that is too low
// without closing, and pass its choice to the dialog, where it waits for Apply.
TEST_F(ItemColumnDialogs, PatternPickedInThePickerIsStored)
{
    TldPattern pat(dsHeader2);
    pat.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    pat.index = 2;
    pat.density = 4.0;
    auto dlg = CreateEntitySetupDialog(pat);
    ASSERT_TRUE(dlg);
    auto* frame = Ctl<QCheckBox>(*dlg, "PatFrameCb");
    // The test never sets the frame, so this is the state a new pattern item starts with.
    EXPECT_TRUE(frame->isChecked());
    const QImage before = Ctl<TPreviewImage>(*dlg, "PatternImg")->image();
    WithModal(
        [&](QWidget* picker) {
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select Pattern - ") + gLogSettings.FilesVectorPatterns);
            EXPECT_EQ(Child<QLabel>(picker, "PatternNumber")->text(), QStringLiteral("2"));
            EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(picker, "DensityEd")->value(), 4.0);
            // Cell 4 counts from 0 and is stored as pattern 5.
            Child<TLibraryGrid>(picker, "Grid")->OnSelect(4);
            // A density below 0.1 keeps the picker open.
            Child<QDoubleSpinBox>(picker, "DensityEd")->setValue(0.05);
            Child<QPushButton>(picker, "OKBtn")->click();
            // The first OK was refused, so the same picker takes the corrected density and a
            // second OK below.
            EXPECT_TRUE(picker->isVisible());
            Child<QDoubleSpinBox>(picker, "DensityEd")->setValue(2.5);
            Child<QSpinBox>(picker, "LineWidthEd")->setValue(3);
            Child<TColorBtn>(picker, "ForegroundColor")->setColor(0x800000);
            Child<TColorBtn>(picker, "BackgroundColor")->setColor(0x00FFFF);
            Child<QPushButton>(picker, "OKBtn")->click();
        },
        [&] { Ctl<QPushButton>(*dlg, "PatternBtn")->click(); });
    EXPECT_NE(Ctl<TPreviewImage>(*dlg, "PatternImg")->image(), before);
    EXPECT_EQ(pat.index, 2); // not applied yet
    frame->setChecked(false);
    Set(*dlg, "LeftIe", 0.5);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldPattern*>(SavedBack(pat, list));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->index, 5);
    EXPECT_DOUBLE_EQ(back->density, 2.5);
    EXPECT_EQ(back->patternLineWidth, 3);
    EXPECT_EQ(back->foreground(), 0x800000u);
    EXPECT_EQ(back->background(), 0x00FFFFu);
    EXPECT_FALSE(back->frame);
    EXPECT_NEAR(back->location().left, 0.5, 1.0 / 96);
}

// Without stretching the bottom follows the picture's aspect, whatever is
// typed and whatever the display unit.
TEST_F(ItemColumnDialogs, PictureKeepsItsAspectWithoutStretching)
{
    QTemporaryDir dir;
    // Twice as wide as high, so the height must always come out as half the width.
    QImage wide(80, 40, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    for (bool inches : {true, false}) {
        SCOPED_TRACE(inches);
        StoredDesignSettings().pageUnitsInchs = inches;
        // Typed values are scaled by this, so both passes describe the same place, while
        // location() stays in inches in either unit.
        const double unit = inches ? 1.0 : 2.54;
        TldPicture pic(dsHeader1);
        pic.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
        auto dlg = CreateEntitySetupDialog(pic);
        // Takes the file path directly, so no file dialog has to be driven.
        ASSERT_TRUE(SelectPicture(*dlg, pic, file));
        Ctl<QCheckBox>(*dlg, "StretchCb")->setChecked(false);
        Set(*dlg, "LeftIe", 1.0 * unit);
        Set(*dlg, "RightIe", 3.0 * unit);
        Set(*dlg, "TopIe", 0.5 * unit);
        Set(*dlg, "BottomIe", 0.6 * unit);
        ASSERT_TRUE(dlg->Apply());
        // The width is 3.0 - 1.0 = 2 inches, the 2:1 picture makes that 1 inch high, and 0.5 + 1
        // gives 1.5. The typed 0.6 is overruled.
        EXPECT_NEAR(pic.location().bottom, 1.5, 1.0 / 96);
        std::unique_ptr<TBaseList> list;
        TldBase* back = SavedBack(pic, list);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->location().bottom, 1.5, 1.0 / 96);
        EXPECT_FALSE(back->FieldValue(u"PICTURE").value<QImage>().isNull());
    }
}

// Answering No to the question lets Apply go on and store the place, with the picture still empty.
TEST_F(ItemColumnDialogs, PictureWithoutAPictureStoresThePlaceWhenTheAnswerIsNo)
{
    TldPicture pic(dsHeader1);
    pic.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    auto dlg = CreateEntitySetupDialog(pic);
    responder.answer = plat::ansNo;
    Set(*dlg, "LeftIe", 2);
    Set(*dlg, "RightIe", 2.5);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("No Picture has been selected.\r\n\r\nDo you want to select a picture?"));
    EXPECT_NEAR(pic.location().left, 2, 1.0 / 96);
    // The bottom edit was left alone, so this is the original 144 / 96 = 1.5.
    EXPECT_NEAR(pic.location().bottom, 1.5, 1.0 / 96); // typed, as there is no picture
    EXPECT_TRUE(pic.picture().isNull());
}

// The dialogs that build their own position edits bound them like the
// others: horizontally by one and a half page widths, vertically by the
// area of the item's section.
TEST_F(ItemColumnDialogs, OwnPositionEditsAreBoundByThePage)
{
    // These sizes are globals that other tests read too, so they are kept here and put back after
    // the loop.
    const int saved[3] = {gPageWidthPixels, gHeaderAreaPixels, gFooterAreaPixels};
    // The page and area sizes are pixel counts, so they are built from the screen's own resolution
    // to make the limits come out in plain inches.
    const double ppi = plat::Screen::pixelsPerInch();
    gPageWidthPixels = int(8 * ppi);
    gHeaderAreaPixels = int(3 * ppi);
    gFooterAreaPixels = int(2 * ppi);
    struct Case {
        int type;
        TDesignSection section;
        const char* horizontal;
        const char* vertical;
        // In inches. Footer sections are bound by the 2 inch footer area and header sections by
        // the 3 inch header area, which dsReport uses as well.
        double verticalMax;
    } cases[] = {
        {etHeaderPattern, dsFooter1, "LeftIe", "BottomIe", 2},
        {etHeaderPattern, dsHeader2, "RightIe", "TopIe", 3},
        {etHeaderLine, dsFooter2, "X2Ie", "Y1Ie", 2},
        {etHeaderLine, dsReport, "X1Ie", "Y2Ie", 3},
        {etVertLine, dsBody, "XEd", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        std::unique_ptr<TldBase> e = FindEntityClassByType(TEntityType(c.type))->create(c.section);
        e->SetBoundsFromRect(plat::Rect(96, 48, 192, 96));
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        auto* h = Ctl<TJvValidateEdit>(*dlg, c.horizontal);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->HasMaxValue());
        // One and a half times the 8 inch page is 12.
        EXPECT_NEAR(h->MaxValue(), 12, 1e-9);
        // The body line has a single X edit and no vertical one, so its case holds a null name
        // here.
        if (c.vertical) {
            auto* v = Ctl<TJvValidateEdit>(*dlg, c.vertical);
            ASSERT_TRUE(v);
            EXPECT_TRUE(v->HasMaxValue());
            EXPECT_NEAR(v->MaxValue(), c.verticalMax, 1e-9);
        }
    }
    gPageWidthPixels = saved[0];
    gHeaderAreaPixels = saved[1];
    gFooterAreaPixels = saved[2];
}

// ---- body columns ----

TEST_F(ItemColumnDialogs, SymbolAndPatternPercentColumnsShareOneDialog)
{
    // Both column types go through the same dialog and differ in the caption, so every check runs
    // once for each type and the loaded item must still be of its own type.
    struct Case {
        int type;
        QString caption;
    } cases[] = {{etPatternPercent, QStringLiteral("Pattern Percent Column Setup")},
                 {etSymbolColumn, QStringLiteral("Symbol Column Setup")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TldBase> e = FindEntityClassByType(TEntityType(c.type))->create(dsBody);
        e->SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
        e->setEntityName(QStringLiteral("LITHPC"));
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), c.caption);
        auto* name = Ctl<QLineEdit>(*dlg, "EntNameEd");
        ASSERT_TRUE(name);
        // TypedLength types into the edit and so replaces the name; the stored text is put back
        // afterwards to leave the following checks undisturbed.
        const QString stored = name->text();
        // Of 70 typed characters 60 remain, the limit of the name edit.
        EXPECT_EQ(setuptest::TypedLength(name, 70), 60);
        name->setText(stored);
        EXPECT_TRUE(Ctl<QCheckBox>(*dlg, "FrameCb")->isChecked());
        // Equal edges are refused; a left edge of 0 is accepted.
        Set(*dlg, "LeftEd", 1);
        Set(*dlg, "RightEd", 1);
        EXPECT_FALSE(dlg->Apply());
        EXPECT_EQ(responder.messages.back().text,
                  QStringLiteral("The left edge value cannot be greater than the right edge value."));
        // The edges are still equal at this point, yet the last message is about the name.
        name->clear();
        EXPECT_FALSE(dlg->Apply());
        EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Entity Name can't be blank."));
        name->setText(QStringLiteral("SYM"));
        // The right edge is still 1 from above, so 0 to 1 is a valid width again.
        Set(*dlg, "LeftEd", 0);
        Ctl<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
        ASSERT_TRUE(dlg->Apply());
        std::unique_ptr<TBaseList> list;
        TldBase* back = SavedBack(*e, list);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), c.type);
        EXPECT_EQ(back->entityName(), QStringLiteral("SYM"));
        EXPECT_NEAR(back->location().left, 0, 1.0 / 96);
        EXPECT_FALSE(back->FieldValue(u"Border").toBool());
    }
}

// The line has one X, stored as both its left and right edge, and the typed value is converted to
// inches before it is stored.
TEST_F(ItemColumnDialogs, VerticalLineStandsAtItsX)
{
    for (bool inches : {true, false}) {
        SCOPED_TRACE(inches);
        StoredDesignSettings().pageUnitsInchs = inches;
        TldVertLine line(dsBody);
        // Left and right are both 96, so the line starts at 1 inch with no width.
        line.SetBoundsFromRect(plat::Rect(96, 0, 96, 500));
        auto dlg = CreateEntitySetupDialog(line);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Log Body Line Setup"));
        EXPECT_NEAR(Value(*dlg, "XEd"), inches ? 1.0 : 2.54, 1e-4);
        Set(*dlg, "XEd", 2.0);
        Ctl<TPenPicker>(*dlg, "LineImg")->setPen(MakePen(3, 0x0000FF, 2));
        Ctl<QCheckBox>(*dlg, "IgnoreHMrgnCb")->setChecked(true);
        ASSERT_TRUE(dlg->Apply());
        // 2.0 typed in centimetres is 2.0 / 2.54, about 0.787 inches.
        const double want = inches ? 2.0 : 2.0 / 2.54;
        EXPECT_NEAR(line.location().left, want, 1e-9);
        EXPECT_NEAR(line.location().right, want, 1e-9);
        std::unique_ptr<TBaseList> list;
        auto* back = dynamic_cast<TldVertLine*>(SavedBack(line, list));
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->location().left, want, 1.0 / 96);
        EXPECT_TRUE(back->ignoreMargin);
        EXPECT_EQ(back->pen, MakePen(3, 0x0000FF, 2));
    }
}

TEST_F(ItemColumnDialogs, FillSwatchUnderAClick)
{
    // Swatches are 28 pixels apart and a boundary pixel belongs to the swatch on its left: 28 is
    // still 1 and 29 is 2, 196 = 7 * 28 is still 7. Positions outside the strip go to the nearest
    // end, so -10 gives 1 and 500 gives 8.
    const struct {
        int x, swatch;
    } cases[] = {{0, 1}, {28, 1}, {29, 2}, {56, 2}, {57, 3}, {196, 7}, {224, 8}, {500, 8}, {-10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TFillSwatchBox::SwatchAt(c.x), c.swatch) << c.x;
}

TEST_F(ItemColumnDialogs, FillBarStoresSwatchColoursAndFrame)
{
    TldFillColumn fill(dsBody);
    fill.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    fill.setEntityName(QStringLiteral("FILL"));
    // Swatch numbers follow the order on the strip, not the brush style value: style 5 is marked
    // as swatch 2 below.
    fill.brush.style = 5; // backward diagonal
    auto dlg = CreateEntitySetupDialog(fill);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Fill Bar Setup"));
    auto* swatches = Ctl<TFillSwatchBox>(*dlg, "PatternPB");
    ASSERT_TRUE(swatches);
    EXPECT_EQ(swatches->swatch(), 2);
    // Nine places let the 2.123456789 typed further down be entered without rounding.
    EXPECT_EQ(Ctl<TJvValidateEdit>(*dlg, "LeftEd")->DecimalPlaces(), 9);
    EXPECT_EQ(Ctl<TColorBtn>(*dlg, "FillColorBtn")->color(), 0x000080u);

    // A click in the seventh swatch: vertical lines.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(180, 10), QPointF(180, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent straight to the widget and handled before the call returns, so no event loop is needed.
    // At x = 180 the click falls in swatch 7, which covers 169 to 196.
    QApplication::sendEvent(swatches, &press);
    EXPECT_EQ(swatches->swatch(), 7);
    Ctl<TColorBtn>(*dlg, "FillColorBtn")->setColor(0x00FF00);
    Ctl<TColorBtn>(*dlg, "OutlineColorBtn")->setColor(0x0000FF);
    Ctl<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QStringLiteral("POROSITY"));
    Set(*dlg, "RightEd", 2.123456789);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldFillColumn*>(SavedBack(fill, list));
    ASSERT_TRUE(back);
    // Swatch 7 is stored as brush style 3, through the same mapping that turned style 5 into
    // swatch 2.
    EXPECT_EQ(back->brush.style, 3);
    EXPECT_EQ(back->brush.color, 0x00FF00u);
    // The outline colour is kept as the item's foreground, apart from the fill colour in the
    // brush.
    EXPECT_EQ(back->foreground(), 0x0000FFu);
    EXPECT_FALSE(back->border);
    EXPECT_EQ(back->entityName(), QStringLiteral("POROSITY"));
    EXPECT_NEAR(back->location().right, 2.123456789, 1.0 / 96);

    // A blank name is refused and nothing changes.
    Ctl<QLineEdit>(*dlg, "NameEd")->setText(QString());
    Ctl<QCheckBox>(*dlg, "FrameCb")->setChecked(true);
    EXPECT_FALSE(dlg->Apply());
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("The Entity Name can't be blank."));
    // The frame box was checked before the refused Apply, so a border still off shows that the
    // name is checked before anything is stored.
    EXPECT_FALSE(fill.border);
}

TEST_F(ItemColumnDialogs, FillBarWithAnUnknownStyleKeepsIt)
{
    TldFillColumn fill(dsBody);
    fill.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    fill.setEntityName(QStringLiteral("FILL"));
    // No swatch stands for style 9, so the dialog marks the first one. Apply then writes that
    // swatch's style 0 over the 9, even though the user touched nothing.
    fill.brush.style = 9;
    auto dlg = CreateEntitySetupDialog(fill);
    EXPECT_EQ(Ctl<TFillSwatchBox>(*dlg, "PatternPB")->swatch(), 1);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(fill.brush.style, 0); // the marked swatch is stored
}

// The colour button is usable only while the border box is checked, and switching the border off
// must not lose the colour.
TEST_F(ItemColumnDialogs, BitmapColumnBorderColourFollowsItsCheckBox)
{
    TldRasterColumn col(dsBody);
    col.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    col.setEntityName(QStringLiteral("CORE"));
    col.setForeground(0x00FF00);
    auto dlg = CreateEntitySetupDialog(col);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bitmap Column Setup"));
    EXPECT_TRUE(Ctl<QRadioButton>(*dlg, "ImbedRb")->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(*dlg, "LinkedRb")->isChecked());
    auto* border = Ctl<QCheckBox>(*dlg, "BorderCB");
    auto* color = Ctl<TColorBtn>(*dlg, "BorderColorBtn");
    EXPECT_TRUE(border->isChecked());
    EXPECT_TRUE(color->isEnabled());
    border->setChecked(false);
    EXPECT_FALSE(color->isEnabled());
    // Choosing Linked releases Imbed, and the item keeps the pair as the single flag `imbed`, read
    // back as false below.
    Ctl<QRadioButton>(*dlg, "LinkedRb")->setChecked(true);
    Ctl<QCheckBox>(*dlg, "ClipCb")->setChecked(false);
    Ctl<QCheckBox>(*dlg, "StretchCB")->setChecked(true);
    Ctl<QCheckBox>(*dlg, "FrameCb")->setChecked(false);
    Set(*dlg, "LeftEd", 1.5);
    ASSERT_TRUE(dlg->Apply());

    std::unique_ptr<TBaseList> list;
    auto* back = dynamic_cast<TldRasterColumn*>(SavedBack(col, list));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->imbed);
    EXPECT_FALSE(back->clip);
    EXPECT_TRUE(back->stretch);
    // Frame and border are two separate flags with a check box each, so both are switched off and
    // both are checked.
    EXPECT_FALSE(back->frame);
    EXPECT_FALSE(back->border);
    EXPECT_EQ(back->foreground(), 0x00FF00u); // kept as shown
    EXPECT_NEAR(back->location().left, 1.5, 1.0 / 96);
}

// With CORVANE_SHOT_DIR set, the symbol item and fill bar dialogs are saved
// there as pictures to look at.
TEST_F(ItemColumnDialogs, DialogsDraw)
{
    // Empty when the variable is not set. The dialogs are then still drawn and checked, but no
    // file is written.
    const QString dir = qEnvironmentVariable("CORVANE_SHOT_DIR");
    TldSymbol sym(dsHeader1);
    sym.SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
    sym.index = 5;
    TldFillColumn fill(dsBody);
    fill.SetBoundsFromRect(plat::Rect(96, 0, 192, 500));
    fill.setEntityName(QStringLiteral("FILL"));
    fill.brush.style = 6;
    TldRectangle rect(dsHeader1);
    TldPattern pat(dsHeader1);
    TldPicture pic(dsHeader1);
    TldLine line(dsHeader1);
    TldSymbolColumn symCol(dsBody);
    TldVertLine vert(dsBody);
    TldRasterColumn raster(dsBody);
    // Gives these seven items a place and a name; the symbol and the fill bar already have their
    // own from above.
    for (TldBase* e : std::initializer_list<TldBase*>{&rect, &pat, &pic, &line, &symCol, &vert, &raster}) {
        e->SetBoundsFromRect(plat::Rect(96, 48, 192, 144));
        e->setEntityName(QStringLiteral("NAME"));
    }
    const std::pair<TldBase*, const char*> shots[] = {
        {&sym, "header_symbol"}, {&fill, "fill_bar"},    {&rect, "header_rectangle"}, {&pat, "header_pattern"},
        {&pic, "header_picture"}, {&line, "header_line"}, {&symCol, "symbol_column"},  {&vert, "body_line"},
        {&raster, "bitmap_column"}};
    for (const auto& [e, name] : shots) {
        auto dlg = CreateEntitySetupDialog(*e);
        dlg->adjustSize();
        dlg->show();
        // Lets the pending show, layout and paint events run before the grab, so that the picture
        // has the final layout.
        QApplication::processEvents();
        const QImage shot = dlg->grab().toImage();
        SCOPED_TRACE(name);
        setuptest::ExpectShown(shot, *dlg, *dlg->pages()->currentWidget());
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(name)));
    }
    // The two pickers, with a cell selected.
    QString file = gLogSettings.FilesVectorSymbols;
    QString reference = QStringLiteral("5\\255");
    TPatternFill patternFill = MakePatternFill(7, 0x00FFFF, 0x800000, 3.0, 1);
    // Builds a handler for WithModal. `name` is captured by value because the parameter is gone
    // once the outer lambda returns, while `dir` lives to the end of the test.
    auto grabPicker = [&](const char* name) {
        return [&dir, name](QWidget* picker) {
            ASSERT_TRUE(picker);
            QApplication::processEvents();
            const QImage shot = picker->grab().toImage();
            setuptest::ExpectShown(shot, *picker, *picker);
            if (!dir.isEmpty())
                shot.save(QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(name)));
            // Closes the picker, without which the call that opened it would not return.
            Child<QPushButton>(picker, "CancelBtn")->click();
        };
    };
    WithModal(grabPicker("symbol_picker"), [&] { SelectSymbol(file, reference, true, false); });
    WithModal(grabPicker("pattern_picker"), [&] {
        QString patterns = gLogSettings.FilesVectorPatterns;
        SelectPattern(patterns, patternFill, nullptr, 0, 0, 0, 0);
    });
}

} // namespace
