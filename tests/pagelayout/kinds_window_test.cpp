// Texts, text blocks, symbols, legends and scale bars made with the page
// window's tools as a user does: the tool, a drag or click on the paint box,
// the kind's options dialog answered, then the document saved and read back.
#include "PageFixtures.h"
#include "pagelayout/LegendDlg.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/ScaleBarFrm.h"
#include "pagelayout/SymbolFrm.h"
#include "pagelayout/TextOptionsFrm.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/PaintBoxInput.h"
#include "support/RealInput.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/NumberFields.h"
#include "pagelayout/QWDefaults.h"
#include "foundation/ProgramFolders.h"
#include "pagelayout/QWPageOutput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

using namespace qw;

namespace {

struct KindsWindowTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
        window = StartPagenfold({});
        ASSERT_TRUE(window);
        QApplication::processEvents();
        testsupport::WriteBytes(table("strata.tab"), "Sandstone\t12/3.5/16777215/0/1\r\nShale\t2/3/16777215/0/0\r\n");
        testsupport::WriteBytes(table("wells.tab"), "1\t5\t3/255\t1\r\n5\t9\t4/65280\t9\r\n");
        testsupport::WriteBytes(table("colours.tab"), "255\tRed\r\n65280\tGreen\r\n");
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        window.reset();
        SetPatternPicker(nullptr);
        SetSymbolPicker(nullptr);
        ClearObjectsClipboard();
    }
    QString table(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void mouse(QEvent::Type type, int x, int y) { test::PaintBoxMouse(*window, type, x, y); }
    void drag(int x0, int y0, int x1, int y1) { test::PaintBoxDrag(*window, x0, y0, x1, y1); }
    // Two clicks within the double-click time, which is long enough for
    // them while they are sent, however loaded the machine is.
    void doubleClick(int x, int y)
    {
        test::PaintBoxPause();
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(5000);
        for (int k = 0; k < 2; ++k) {
            mouse(QEvent::MouseButtonPress, x, y);
            mouse(QEvent::MouseButtonRelease, x, y);
        }
        hints->setMouseDoubleClickInterval(interval);
        QApplication::processEvents();
    }
    int L(int p) const { return window->ScreenDraw().ToLogical(p); }
    TQWPage& page() { return window->Page(); }
    // The paint box as the user sees it.
    QImage shown() { return window->PaintBox()->grab().toImage(); }
    QTemporaryDir dir;
    std::unique_ptr<TQWReportFrm> window;
};

int CountRgb(const QImage& img, QRgb rgb, QRect area)
{
    area &= img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

// Pixels darker than mid grey in an area.
int CountDark(const QImage& img, QRect area)
{
    area &= img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// How many widgets of a class (without its own meta-object) a dialog holds.
template <class T>
int CountOf(const QObject* parent)
{
    int n = 0;
    for (const QObject* o : parent->findChildren<QObject*>())
        n += dynamic_cast<const T*>(o) != nullptr;
    return n;
}

// Answers a legend dialog with a table file.
void AnswerLegend(TLegendDlg* d, const QString& file)
{
    d->FileEdit->setText(file);
    d->ApplyBtn->click();
    d->CloseBtn->click();
}

} // namespace

TEST_F(KindsWindowTest, EachToolCreatesItsKindThatSavesAndReadsBack)
{
    test::ScopedInteractiveResponder rec;
    struct Case {
        int action;
        int typeId;
        QRect drag; // paint-box pixels; a click when empty in size
        std::function<void()> answer; // the dialog's answer; none: no dialog opens
    };
    const std::vector<Case> cases = {
        {taSymbol, qwSymbol, QRect(QPoint(40, 40), QPoint(90, 90)), nullptr},
        {taText, qwText, QRect(QPoint(120, 60), QPoint(120, 60)),
         [] {
             test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) {
                 d->TextEdit->setText(QStringLiteral("Well 7"));
                 d->ApplyBtn->click();
                 d->CloseBtn->click();
             });
         }},
        {taTextBlock, qwTextBlock, QRect(QPoint(200, 40), QPoint(330, 100)),
         [] {
             test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) {
                 d->Memo->setPlainText(QStringLiteral("First line\nSecond line"));
                 d->ApplyBtn->click();
                 d->CloseBtn->click();
             });
         }},
        {taPatternLegend, qwPatternLegend, QRect(QPoint(40, 150), QPoint(200, 260)),
         [this] { test::WhenModalOpens<TLegendDlg>([f = table("strata.tab")](TLegendDlg* d) { AnswerLegend(d, f); }); }},
        {taSymbolLegend, qwSymbolLegend, QRect(QPoint(220, 150), QPoint(380, 260)),
         [this] { test::WhenModalOpens<TLegendDlg>([f = table("wells.tab")](TLegendDlg* d) { AnswerLegend(d, f); }); }},
        {taColorLegend, qwColorLegend, QRect(QPoint(40, 280), QPoint(200, 380)),
         [this] { test::WhenModalOpens<TLegendDlg>([f = table("colours.tab")](TLegendDlg* d) { AnswerLegend(d, f); }); }},
        // A tall box gives an upright bar; a wide one a lying bar.
        {taScaleBar, qwScaleBar, QRect(QPoint(260, 400), QPoint(290, 560)), nullptr},
        {taScaleBar, qwScaleBar, QRect(QPoint(40, 420), QPoint(230, 450)), nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        window->ToolButton(c.action)->click();
        ASSERT_EQ(window->Tool().GetAction(), c.action) << i;
        if (c.answer)
            c.answer();
        drag(c.drag.left(), c.drag.top(), c.drag.right(), c.drag.bottom());
        QApplication::processEvents();
        ASSERT_EQ(page().Objects.Count(), int(i) + 1) << "case " << i;
        const TQWGObject* o = page().Objects.GetItem(int(i));
        EXPECT_EQ(o->TypeId, c.typeId) << i;
        EXPECT_TRUE(o->Selected) << i;
        EXPECT_EQ(page().Selection.Count(), 1) << i;
        EXPECT_EQ(o->LayerId, page().Layers.Nodes[std::size_t(window->ActiveLayer())].Id) << i;
        EXPECT_EQ(window->Tool().GetAction(), taSelect) << i;
    }
    // What each tool gave its object.
    auto* sym = dynamic_cast<TQWSymbol*>(page().Objects.GetItem(0));
    ASSERT_TRUE(sym);
    EXPECT_EQ(sym->Bounds, (TRect{L(40), L(40), L(90), L(90)}));
    auto* text = dynamic_cast<TQWText*>(page().Objects.GetItem(1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QStringLiteral("Well 7"));
    EXPECT_EQ(text->Origin, (TPoint{L(120), L(60)}));
    auto* block = dynamic_cast<TQWTextBlock*>(page().Objects.GetItem(2));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text, QStringLiteral("First line\r\nSecond line"));
    EXPECT_EQ(block->Bounds.left, L(200));
    EXPECT_EQ(block->Bounds.top, L(40));
    auto* upright = dynamic_cast<TQWScaleBar*>(page().Objects.GetItem(6));
    auto* lying = dynamic_cast<TQWScaleBar*>(page().Objects.GetItem(7));
    ASSERT_TRUE(upright && lying);
    EXPECT_EQ(upright->ScalePosition, 0);
    EXPECT_EQ(upright->Angle, 180);
    EXPECT_EQ(lying->ScalePosition, 3);
    EXPECT_EQ(lying->Angle, 90);
    // Each legend holds its table's entries.
    for (int k : {3, 4, 5}) {
        auto* legend = dynamic_cast<TQWLegend*>(page().Objects.GetItem(k));
        ASSERT_TRUE(legend) << k;
        EXPECT_TRUE(legend->TableAvailable()) << k;
    }

    // Saved through the File menu and opened in a new window: the same kinds
    // in the same order with their texts and places.
    const QString doc = dir.filePath(QStringLiteral("kinds.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    EXPECT_FALSE(window->Modified());
    window.reset();
    window = StartPagenfold({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    ASSERT_EQ(page().Objects.Count(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(page().Objects.GetItem(int(i))->TypeId, cases[i].typeId) << i;
    EXPECT_EQ(dynamic_cast<TQWText*>(page().Objects.GetItem(1))->Origin, (TPoint{L(120), L(60)}));
    EXPECT_EQ(dynamic_cast<TQWTextBlock*>(page().Objects.GetItem(2))->Text, QStringLiteral("First line\r\nSecond line"));
    EXPECT_EQ(dynamic_cast<TQWScaleBar*>(page().Objects.GetItem(6))->ScalePosition, 0);
    EXPECT_EQ(dynamic_cast<TQWScaleBar*>(page().Objects.GetItem(7))->ScalePosition, 3);
    EXPECT_EQ(dynamic_cast<TQWLegend*>(page().Objects.GetItem(4))->FileName, table("wells.tab"));
}

// A TAB, CR or LF pasted into a one-line text is a blank: the text never
// holds a character it would draw as a box. A TAB in a text block is drawn
// as a blank between its words, never as nothing that glues them.
TEST_F(KindsWindowTest, PastedTabsAndLineBreaksOfAOneLineTextAreBlanks)
{
    test::ScopedInteractiveResponder rec;
    QString pasted;
    QTest::mouseClick(window->ToolButton(taText), Qt::LeftButton);
    test::WhenModalOpens<TTextOptionsFrm>([&](TTextOptionsFrm* d) {
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\nd"));
        d->TextEdit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->TextEdit, Qt::Key_V, Qt::ControlModifier);
        pasted = d->TextEdit->text();
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    drag(120, 60, 120, 60);
    QApplication::processEvents();
    EXPECT_EQ(pasted, QStringLiteral("a b c d"));
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* text = dynamic_cast<TQWText*>(page().Objects.GetItem(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QStringLiteral("a b c d"));

    // Two blocks, with TABs and with blanks, draw their words as wide.
    const QRect tabs(QPoint(40, 150), QPoint(330, 210)), blanks(QPoint(40, 260), QPoint(330, 320));
    for (const auto& [box, words] : {std::pair{tabs, QStringLiteral("ab\tcd\tef\tgh\tij")},
                                     std::pair{blanks, QStringLiteral("ab cd ef gh ij")}}) {
        QTest::mouseClick(window->ToolButton(taTextBlock), Qt::LeftButton);
        test::WhenModalOpens<TTextOptionsFrm>([words = words](TTextOptionsFrm* d) {
            d->Memo->setPlainText(words);
            QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
            QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
        });
        drag(box.left(), box.top(), box.right(), box.bottom());
        QApplication::processEvents();
    }
    ASSERT_EQ(page().Objects.Count(), 3);
    const QImage img = shown();
    // The width of the ink inside a box (its frame and the handles of the
    // selected one left out).
    const auto inkWidth = [&img](QRect box) {
        const QRect inner = box.adjusted(8, 8, -8, -8) & img.rect();
        int first = -1, last = -1;
        for (int x = inner.left(); x <= inner.right(); ++x)
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    EXPECT_GT(inkWidth(blanks), 20);
    EXPECT_NEAR(inkWidth(tabs), inkWidth(blanks), 1);

    // In a metafile of the page the TABs are blanks too: the program that
    // plays it draws a TAB in a text record as nothing (or a box), which
    // would glue the words.
    const auto utf16 = [](const char* s) {
        QByteArray out;
        for (; *s; ++s)
            out += *s, out += '\0';
        return out;
    };
    for (TExportKind kind : {TExportKind::Emf, TExportKind::Wmf}) {
        const bool wide = kind == TExportKind::Emf;
        const QString file = table(wide ? "tabs.emf" : "tabs.wmf");
        QString error;
        ASSERT_TRUE(ExportPage(page(), file, kind, TExportOptions{}, &error)) << error.toStdString();
        const QByteArray bytes = testsupport::ReadBytes(file);
        EXPECT_TRUE(bytes.contains(wide ? utf16("ab") : QByteArray("ab"))) << "no text record in " << file.toStdString();
        EXPECT_FALSE(bytes.contains(wide ? utf16("b\tc") : QByteArray("b\tc"))) << file.toStdString();
    }
}

TEST_F(KindsWindowTest, ClosingTheDialogOfANewTextWithoutTextKeepsNothing)
{
    test::ScopedInteractiveResponder rec;
    for (int action : {taText, taTextBlock, taPatternLegend}) {
        window->ToolButton(action)->click();
        test::WhenModalOpens<QDialog>([](QDialog* d) { d->reject(); });
        drag(100, 100, 200, 160);
        QApplication::processEvents();
        EXPECT_EQ(page().Objects.Count(), 0) << action;
        EXPECT_EQ(page().Selection.Count(), 0) << action;
        EXPECT_EQ(window->Tool().GetAction(), taSelect) << action;
    }
}

TEST_F(KindsWindowTest, PropertiesOpensEachKindsDialogAndApplyRedrawsThePage)
{
    test::ScopedInteractiveResponder rec;
    const int layer = page().Layers.Nodes[0].Id;
    // A filled circle: Apply after a new fill colour shows it on the page
    // while the dialog is still open.
    auto* sym = new TQWSymbol(layer);
    sym->SetBounds(TRect{L(100), L(100), L(200), L(200)});
    sym->SymStyle = 6;
    sym->FillColor = 0x00FF00; // green
    sym->Pen.style = plat::psClear;
    page().Objects.Add(sym);
    page().Selection.Add(sym);
    sym->SetSelected(true);
    window->RedrawPage();
    const QRect inside(140, 140, 20, 20);
    ASSERT_GT(CountRgb(shown(), qRgb(0, 255, 0), inside), 300);
    int redAfterApply = -1;
    test::WhenModalOpens<TSymbolFrm>([&](TSymbolFrm* d) {
        d->FillColor->SetColor(0x0000FF); // red
        d->ApplyBtn->click();
        redAfterApply = CountRgb(shown(), qRgb(255, 0, 0), inside);
        d->CloseBtn->click();
    });
    window->Properties1Click();
    EXPECT_GT(redAfterApply, 300);
    EXPECT_EQ(sym->FillColor, 0x0000FFu);

    // Every other kind opens its own dialog through the same command.
    struct Case {
        TQWGObject* object;
        const char* dialog;
    };
    auto* text = new TQWText(layer);
    text->Text = QStringLiteral("T");
    auto* bar = new TQWScaleBar(layer);
    bar->SetBounds(TRect{100, 400, 500, 450});
    auto* legend = new TQWColorLegend(layer);
    legend->SetBounds(TRect{100, 500, 500, 700});
    legend->SetFileName(table("colours.tab"));
    for (TQWGObject* o : std::initializer_list<TQWGObject*>{text, bar, legend})
        page().Objects.Add(o);
    const std::vector<Case> cases = {{text, "Text"}, {bar, "ScaleBar"}, {legend, "Legend"}};
    for (const Case& c : cases) {
        page().Selection.UnselectAll();
        page().Selection.Add(c.object);
        QString opened;
        test::WhenModalOpens<QDialog>([&](QDialog* d) {
            opened = dynamic_cast<TTextOptionsFrm*>(d)  ? QStringLiteral("Text")
                     : dynamic_cast<TScaleBarFrm*>(d) ? QStringLiteral("ScaleBar")
                     : dynamic_cast<TLegendDlg*>(d)   ? QStringLiteral("Legend")
                                                      : QStringLiteral("other");
            d->accept();
        });
        window->Properties1Click();
        EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(KindsWindowTest, OutlineAndFillPagesAreTheWindowsFramesWithTheInstalledPickers)
{
    test::ScopedInteractiveResponder rec;
    const int layer = page().Layers.Nodes[0].Id;
    int patternPicks = 0;
    SetPatternPicker([&](QString&, TPatternFill& fill) {
        ++patternPicks;
        fill.pattern = 42;
        return true;
    });
    int symbolPicks = 0;
    SetSymbolPicker([&](QString&, int& index, plat::COLORREF& color) {
        ++symbolPicks;
        EXPECT_EQ(index, 1);
        index = 9;
        color = 0x123456;
        return true;
    });
    // The text: the fill page's "Select" takes the picker's pattern, the
    // outline page's style is stored.
    auto* text = new TQWText(layer);
    text->Text = QStringLiteral("Pattern");
    page().Objects.Add(text);
    page().Selection.Add(text);
    test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) {
        EXPECT_EQ(CountOf<TPenOptions>(d), 1);
        ASSERT_EQ(CountOf<TBrushOptions>(d), 1);
        TBrushOptions* fill = d->Fill.Frame;
        fill->QWPatternRb->setChecked(true);
        fill->SelectQWPatBtn->click();
        d->Pen.Frame->LineStyleCmb->setCurrentIndex(2);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    window->Properties1Click();
    EXPECT_EQ(patternPicks, 1);
    EXPECT_EQ(text->FillType, 1);
    EXPECT_EQ(text->Pattern.Index, 42);
    EXPECT_EQ(text->Pen.style, 2);

    // The symbol: "Table" opens the installed symbol picker.
    auto* sym = new TQWSymbol(layer);
    sym->SetBounds(TRect{100, 100, 300, 300});
    sym->SymStyle = 0;
    sym->SymIndex = 1;
    page().Objects.Add(sym);
    page().Selection.UnselectAll();
    page().Selection.Add(sym);
    test::WhenModalOpens<TSymbolFrm>([](TSymbolFrm* d) {
        EXPECT_EQ(CountOf<TPenOptions>(d), 1);
        EXPECT_EQ(CountOf<TBrushOptions>(d), 1);
        d->TableBtn->click();
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    window->Properties1Click();
    EXPECT_EQ(symbolPicks, 1);
    EXPECT_EQ(sym->SymIndex, 9);
    EXPECT_EQ(sym->Color, 0x123456u);

    // Legends and scale bars have an outline page with the pen frame.
    auto* bar = new TQWScaleBar(layer);
    bar->SetBounds(TRect{100, 400, 500, 450});
    page().Objects.Add(bar);
    page().Selection.UnselectAll();
    page().Selection.Add(bar);
    test::WhenModalOpens<TScaleBarFrm>([](TScaleBarFrm* d) {
        EXPECT_EQ(CountOf<TPenOptions>(d), 1);
        d->Pen.Frame->LineStyleCmb->setCurrentIndex(5);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    window->Properties1Click();
    EXPECT_EQ(bar->Pen.style, 5);
}

TEST_F(KindsWindowTest, AMovedLegendTableIsSearchedForWithTheFileDialog)
{
    // A document whose colour legend links a table that has since moved.
    const QString doc = dir.filePath(QStringLiteral("moved.qw6"));
    const QString moved = dir.filePath(QStringLiteral("moved colours.tab"));
    {
        TQWPage other;
        other.Layers.Add(QStringLiteral("L"), 3, true);
        auto* legend = new TQWColorLegend(3);
        legend->SetBounds(TRect{100, 100, 500, 300});
        legend->SetFileName(table("colours.tab"));
        ASSERT_TRUE(legend->TableAvailable());
        other.Objects.Add(legend);
        ASSERT_TRUE(other.SaveToFile(doc));
    }
    ASSERT_TRUE(QFile::rename(table("colours.tab"), moved));

    test::ScopedInteractiveResponder rec;
    rec.answer = plat::ansYes; // "Do you want to search?"
    QString offered;
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        offered = d->selectedFiles().value(0);
        d->selectFile(moved);
        static_cast<QDialog*>(d)->accept();
    });
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* legend = dynamic_cast<TQWColorLegend*>(page().Objects.GetItem(0));
    ASSERT_TRUE(legend);
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("colours.tab"));
    EXPECT_EQ(legend->FileName, moved);
    EXPECT_TRUE(legend->TableAvailable());
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("Do you want to search?")));
}

// Apply in the dialog of a new object shows the object at once, while the
// dialog is still open: the page is redrawn, then the object, which is not
// on the page until the dialog closes.
TEST_F(KindsWindowTest, ApplyShowsANewTextOrLegendWhileItsDialogIsOpen)
{
    test::ScopedInteractiveResponder rec;
    int textInk = -1;
    QTest::mouseClick(window->ToolButton(taText), Qt::LeftButton);
    test::WhenModalOpens<TTextOptionsFrm>([&](TTextOptionsFrm* d) {
        QTest::keyClicks(d->TextEdit, QStringLiteral("Well 7"));
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        textInk = CountDark(shown(), QRect(118, 58, 120, 40));
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    drag(120, 60, 120, 60);
    QApplication::processEvents();
    ASSERT_EQ(page().Objects.Count(), 1);
    EXPECT_GT(textInk, 20);

    int legendRed = -1;
    QTest::mouseClick(window->ToolButton(taColorLegend), Qt::LeftButton);
    test::WhenModalOpens<TLegendDlg>([&](TLegendDlg* d) {
        d->FileEdit->setText(table("colours.tab"));
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        legendRed = CountRgb(shown(), qRgb(255, 0, 0), QRect(200, 120, 190, 140));
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    drag(200, 120, 390, 260);
    QApplication::processEvents();
    ASSERT_EQ(page().Objects.Count(), 2);
    EXPECT_GT(legendRed, 20);
}

// A scale typed wrong in the dialog (a millionth with a major of 1e12, or
// 0.0001 meant as 10000), or a bar of no length with a vanishing major, is
// applied, zoomed into and rendered at 300 and 600 dpi: the bar shows its
// frame only, and the program goes on.
TEST_F(KindsWindowTest, AScaleBarWithIntervalsNoSheetCanShowDrawsItsFrameOnly)
{
    test::ScopedInteractiveResponder rec;
    QTest::mouseClick(window->ToolButton(taScaleBar), Qt::LeftButton);
    drag(40, 150, 330, 200);
    QApplication::processEvents();
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* bar = dynamic_cast<TQWScaleBar*>(page().Objects.GetItem(0));
    ASSERT_TRUE(bar);
    struct Typo {
        double scale, major, hmargin;
    };
    // The last leaves the bar no length (margins of half the box) and gives
    // it a vanishing major.
    for (const Typo& typo : {Typo{0.000001, 1e12, 0}, Typo{0.0001, 2000, 0}, Typo{1e12, 0.000001, 1.51}}) {
        SCOPED_TRACE(testing::Message() << "scale " << typo.scale << " major " << typo.major);
        int frameInk = -1, interiorInk = -1;
        test::WhenModalOpens<TScaleBarFrm>([&](TScaleBarFrm* d) {
            QTest::mouseClick(d->FilledBars, Qt::LeftButton);
            d->Pen.Frame->LineStyleCmb->setCurrentIndex(0); // a solid frame
            d->Scale->setValue(typo.scale);
            d->Major->setValue(typo.major);
            d->Minor->setValue(0);
            d->HMargin->setValue(typo.hmargin);
            QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
            frameInk = CountDark(shown(), QRect(30, 140, 310, 70));
            interiorInk = CountDark(shown(), QRect(45, 155, 280, 40));
            QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
        });
        doubleClick(180, 175);
        EXPECT_DOUBLE_EQ(bar->Scaler, typo.scale);
        EXPECT_DOUBLE_EQ(bar->MajorInterval, typo.major);
        // The frame: its four sides, no cells or labels inside.
        EXPECT_GT(frameInk, 2 * 280);
        EXPECT_EQ(interiorInk, 0);
    }
    // Zoomed into a corner of the bar, then drawn at print resolutions.
    QTest::mouseClick(window->ToolButton(taZoom), Qt::LeftButton);
    drag(35, 145, 55, 160);
    QApplication::processEvents();
    EXPECT_GT(page().Zoom, 400);
    const QRect visible = window->PaintBox()->visibleRegion().boundingRect();
    ASSERT_FALSE(visible.isEmpty());
    // A redraw asked for while the page was being drawn comes once that
    // drawing ends.
    EXPECT_TRUE(test::RunUntil(
        [&] {
            return CountDark(window->PaintBox()->grab(visible).toImage(), QRect(0, 0, visible.width(), visible.height())) > 0;
        },
        5000));
    for (int dpi : {300, 600}) {
        const QImage img = RenderPageBitmap(page(), 4 * dpi, 5 * dpi, dpi);
        ASSERT_FALSE(img.isNull()) << dpi;
        EXPECT_GT(CountDark(img, img.rect()), 0) << dpi;
    }
}

// The Help buttons of the symbol and scale bar dialogs open their topics.
TEST_F(KindsWindowTest, TheSymbolAndScaleBarDialogsOpenTheirHelpTopics)
{
    test::ScopedInteractiveResponder rec;
    QTemporaryDir help;
    testsupport::WriteBytes(help.filePath(QStringLiteral("Contexts.txt")), "9515=symbol.html\r\n9524=scalebar.html\r\n");
    testsupport::WriteBytes(help.filePath(QStringLiteral("symbol.html")), "<html></html>");
    testsupport::WriteBytes(help.filePath(QStringLiteral("scalebar.html")), "<html></html>");
    testsupport::WriteBytes(help.filePath(QStringLiteral("index.html")), "<html></html>");
    const QString keep = gHelpFolder;
    gHelpFolder = help.path() + QLatin1Char('/');
    QStringList opened;
    SetHelpOpener([&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    const int layer = page().Layers.Nodes[0].Id;
    auto* sym = new TQWSymbol(layer);
    sym->SetBounds(TRect{L(100), L(100), L(200), L(200)});
    sym->SymStyle = 6;
    auto* bar = new TQWScaleBar(layer);
    bar->SetBounds(TRect{L(100), L(300), L(400), L(350)});
    page().Objects.Add(sym);
    page().Objects.Add(bar);
    window->RedrawPage();
    bool symbolClosed = false, barClosed = false;
    test::WhenModalOpens<TSymbolFrm>([&](TSymbolFrm* d) {
        auto* helpBtn = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
        ASSERT_TRUE(helpBtn);
        QTest::mouseClick(helpBtn, Qt::LeftButton);
        symbolClosed = !d->isVisible();
    });
    doubleClick(150, 150);
    test::WhenModalOpens<TScaleBarFrm>([&](TScaleBarFrm* d) {
        auto* helpBtn = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
        ASSERT_TRUE(helpBtn);
        QTest::mouseClick(helpBtn, Qt::LeftButton);
        barClosed = !d->isVisible();
    });
    doubleClick(250, 325);
    SetHelpOpener(nullptr);
    gHelpFolder = keep;
    EXPECT_EQ(opened, (QStringList{QStringLiteral("symbol.html"), QStringLiteral("scalebar.html")}));
    // Help then closes the dialog as Close does.
    EXPECT_TRUE(symbolClosed);
    EXPECT_TRUE(barClosed);
}

// Text Options has Help and F1: a new text's dialog shows the section on
// single texts of the shipped page-objects page (F1 leaves the dialog open,
// Help closes it as Close does); a text block's dialog its own section.
TEST_F(KindsWindowTest, TextOptionsHelpAndF1ShowTheTextSections)
{
    test::ScopedInteractiveResponder rec;
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    bool openAfterF1 = false, closedByHelp = false;
    QTest::mouseClick(window->ToolButton(taText), Qt::LeftButton);
    test::WhenModalOpens<TTextOptionsFrm>([&](TTextOptionsFrm* d) {
        QTest::keyClicks(d->TextEdit, QStringLiteral("Well 7"));
        QTest::keyClick(d->TextEdit, Qt::Key_F1);
        test::RunUntil([&] { return !opened.isEmpty(); }, 2000);
        openAfterF1 = d->isVisible();
        auto* helpBtn = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
        ASSERT_TRUE(helpBtn);
        QTest::mouseClick(helpBtn, Qt::LeftButton);
        closedByHelp = !d->isVisible();
    });
    drag(120, 60, 120, 60);
    QApplication::processEvents();
    SetHelpOpener(nullptr);
    gHelpFolder = keep;
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl& u : opened) {
        EXPECT_EQ(QFileInfo(u.toLocalFile()).fileName(), QStringLiteral("page-objects.html"));
        EXPECT_EQ(u.fragment(), QStringLiteral("text"));
    }
    EXPECT_TRUE(openAfterF1);
    EXPECT_TRUE(closedByHelp);
}

// Raster Options opened by a double click and closed with nothing applied
// leaves the page unmodified and adds no Undo snapshot; an applied margin
// modifies it and can be undone.
TEST_F(KindsWindowTest, RasterOptionsClosedWithNothingAppliedLeavesThePageAsItWas)
{
    test::ScopedInteractiveResponder rec;
    const QString pic = dir.filePath(QStringLiteral("scan.png"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic, "PNG"));
    auto* raster = new TQWRaster(page().Layers.Nodes[0].Id, qwRaster);
    raster->PictureName = raster->WorkingFile = pic;
    raster->SetBounds(TRect{L(100), L(100), L(300), L(200)});
    page().Objects.Add(raster);
    window->SetModified(false);
    window->RedrawPage();
    QApplication::processEvents();
    // Select it, then open its options.
    mouse(QEvent::MouseButtonPress, 200, 150);
    mouse(QEvent::MouseButtonRelease, 200, 150);
    QApplication::processEvents();
    ASSERT_EQ(page().Selection.Count(), 1);
    const int snapshots = window->Undo().Count();
    bool closed = false;
    test::WhenModalOpens<TRasterOptionsFrm>([&](TRasterOptionsFrm* d) {
        QTest::mouseClick(d->CloseButton, Qt::LeftButton);
        closed = true;
    });
    doubleClick(200, 150);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Undo().Count(), snapshots);

    closed = false;
    test::WhenModalOpens<TRasterOptionsFrm>([&](TRasterOptionsFrm* d) {
        d->HorzEdit->setValue(0.1);
        QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
        QTest::mouseClick(d->CloseButton, Qt::LeftButton);
        closed = true;
    });
    doubleClick(200, 150);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->Undo().Count(), snapshots + (window->Undo().Off ? 0 : 1));
    EXPECT_DOUBLE_EQ(raster->HMargin, 0.1);
}

// The file searches start-up installs go with the window: a later legend
// whose table is missing asks no dialog of a window that is gone.
TEST_F(KindsWindowTest, TheWindowsFileSearchesGoWithIt)
{
    window.reset();
    test::ScopedInteractiveResponder rec;
    rec.answer = plat::ansYes; // "Do you want to search?"
    bool dialogOpened = false;
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        dialogOpened = true;
        static_cast<QDialog*>(d)->reject();
    });
    TQWColorLegend legend(3);
    legend.SetFileName(table("gone.tab"));
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(legend.FileName, table("gone.tab"));
}

// A document named on the command line opens as File > Open shows it: its
// own layers, not after an empty first layer of the same name.
TEST_F(KindsWindowTest, ADocumentOnTheCommandLineOpensWithItsOwnLayersOnly)
{
    const QString doc = dir.filePath(QStringLiteral("page1.qw6"));
    {
        TQWPage other;
        other.Layers.Add(QStringLiteral("Layer 1"), 1, true);
        auto* r = new TQWRectangle(1);
        r->SetBounds(TRect{100, 100, 200, 200});
        other.Objects.Add(r);
        ASSERT_TRUE(other.SaveToFile(doc));
    }
    window.reset();
    window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    QApplication::processEvents();
    ASSERT_EQ(page().Layers.Count(), 1);
    EXPECT_EQ(page().Layers.Nodes[0].Text, QStringLiteral("Layer 1"));
    EXPECT_EQ(page().Objects.Count(), 1);
    EXPECT_EQ(window->ActiveLayer(), 0);
}

// A pattern legend with an embedded table: its dialog given a table it
// refuses (UTF-16 with an odd last byte), Apply: a box names the table, and
// the legend keeps its entries, its name and its embedded bytes, in the
// window and in the saved document. Then Link with another table, Apply: the
// legend draws the new table's entries, which the saved page names.
TEST_F(KindsWindowTest, ARefusedLegendTableChangesNothingAndALinkedTableIsDrawn)
{
    test::ScopedInteractiveResponder rec;
    const QByteArray strata = "Sandstone\t12/3.5/16777215/0/1\r\nShale\t2/3/16777215/0/0\r\n";
    testsupport::WriteBytes(table("odd.tab"), QByteArray("\xFF\xFE" "S\0a\0n\0d\0\t\0" "1\0/\0" "2", 17));
    testsupport::WriteBytes(table("other.tab"), "Coal\t5/3/0/0/0\r\nClay\t6/3/0/0/0\r\nGranite\t7/3/0/0/0\r\n");
    QTest::mouseClick(window->ToolButton(taPatternLegend), Qt::LeftButton);
    test::WhenModalOpens<TLegendDlg>([&](TLegendDlg* d) {
        QTest::keyClicks(d->FileEdit, table("strata.tab"));
        QTest::mouseClick(d->Embed, Qt::LeftButton);
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    drag(40, 150, 300, 300);
    QApplication::processEvents();
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* legend = dynamic_cast<TQWLegend*>(page().Objects.GetItem(0));
    ASSERT_TRUE(legend);
    ASSERT_TRUE(legend->Embedded);
    ASSERT_EQ(legend->EmbeddedBytes, strata);
    const QString name = legend->FileName;
    auto labels = [](const TQWLegend* l) {
        QStringList out;
        for (const TLegendEntry& e : l->Entries)
            out << e.Label;
        return out;
    };
    ASSERT_EQ(labels(legend), (QStringList{"Sandstone", "Shale"}));

    // Link, the refused table typed, Apply.
    rec.messages.clear();
    bool seen = false;
    test::WhenModalOpens<TLegendDlg>([&](TLegendDlg* d) {
        seen = true;
        QTest::mouseClick(d->Link, Qt::LeftButton);
        d->FileEdit->selectAll();
        QTest::keyClicks(d->FileEdit, table("odd.tab"));
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    doubleClick(150, 200);
    ASSERT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
    bool named = false;
    for (const plat::Message& m : rec.messages)
        named = named || m.text.contains(QStringLiteral("odd.tab"));
    EXPECT_TRUE(named) << "no box named the refused table";
    EXPECT_TRUE(legend->Embedded);
    EXPECT_EQ(legend->FileName, name);
    EXPECT_EQ(legend->EmbeddedBytes, strata);
    EXPECT_EQ(labels(legend), (QStringList{"Sandstone", "Shale"}));

    const QString doc = dir.filePath(QStringLiteral("legend.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    window = StartPagenfold({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    ASSERT_EQ(page().Objects.Count(), 1);
    legend = dynamic_cast<TQWLegend*>(page().Objects.GetItem(0));
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->Embedded);
    EXPECT_EQ(legend->EmbeddedBytes, strata);
    EXPECT_EQ(labels(legend), (QStringList{"Sandstone", "Shale"}));

    // Link with another table: the legend draws its entries.
    seen = false;
    test::WhenModalOpens<TLegendDlg>([&](TLegendDlg* d) {
        seen = true;
        QTest::mouseClick(d->Link, Qt::LeftButton);
        d->FileEdit->selectAll();
        QTest::keyClicks(d->FileEdit, table("other.tab"));
        QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
        QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
    });
    doubleClick(150, 200);
    ASSERT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_FALSE(legend->Embedded);
    EXPECT_EQ(legend->FileName, table("other.tab"));
    EXPECT_TRUE(legend->EmbeddedBytes.isEmpty());
    EXPECT_EQ(labels(legend), (QStringList{"Coal", "Clay", "Granite"}));
}

// A scale bar's font Size typed with the keys: a decimal comma, a negative
// size, a size beyond the fonts and 0 are kept as typed, red, and Apply is
// refused with a message naming the Size and its bounds; the bar keeps its
// size, and so does the program's default size taken from it. A whole size within the bounds
// is applied as shown.
TEST_F(KindsWindowTest, TheFontSizeTakesAWholeNumberWithinItsBoundsOrSaysWhy)
{
    test::ScopedInteractiveResponder rec;
    const int layer = page().Layers.Nodes[0].Id;
    auto* bar = new TQWScaleBar(layer);
    bar->SetBounds(TRect{L(100), L(300), L(400), L(350)});
    bar->Font.Size = 14;
    page().Objects.Add(bar);
    window->RedrawPage();
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"96,5", false}, {"-40", false}, {"30000", false}, {"0", false}, {"20", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        rec.messages.clear();
        bool red = false, stayedOpen = false;
        QString shown;
        test::WhenModalOpens<TScaleBarFrm>([&](TScaleBarFrm* d) {
            d->activateWindow();
            test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
            QTabBar* tabs = d->Pages->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            QLineEdit* size = d->Font.Size->lineEdit();
            QTest::mouseClick(size, Qt::LeftButton, {}, size->rect().center());
            QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(size, QString::fromLatin1(c.typed));
            shown = d->Font.Size->currentText();
            red = InputRefused(d->Font.Size);
            QTest::mouseClick(d->ApplyBtn, Qt::LeftButton);
            stayedOpen = d->isVisible();
            QTest::mouseClick(d->CloseBtn, Qt::LeftButton);
        });
        doubleClick(250, 325);
        EXPECT_EQ(shown, QString::fromLatin1(c.typed));
        EXPECT_TRUE(stayedOpen);
        if (c.taken) {
            EXPECT_FALSE(red);
            EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
            EXPECT_EQ(bar->Font.Size, 20);
            continue;
        }
        EXPECT_TRUE(red);
        ASSERT_EQ(rec.messages.size(), 1u);
        const QString m = rec.messages.front().text;
        EXPECT_TRUE(m.startsWith(QStringLiteral("Size: "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("from %1 to %2").arg(kMinFontSize).arg(kMaxFontSize))) << m.toStdString();
        EXPECT_EQ(bar->Font.Size, 14);
        // The dialog keeps the bar's values as the defaults: its own size,
        // never the refused one.
        EXPECT_EQ(DrawDefaults().FontSize, 14);
    }
}
