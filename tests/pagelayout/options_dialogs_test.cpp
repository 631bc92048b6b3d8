// The options dialogs of texts, scale bars, legends and symbols, opened
// offscreen on an object: what they show, what they store, their warnings.
#include "platform/UserLocale.h"
#include "PageFixtures.h"
#include "pagelayout/LegendDlg.h"
#include "pagelayout/QWKindDialogs.h"
#include "pagelayout/ScaleBarFrm.h"
#include "pagelayout/SymbolFrm.h"
#include "pagelayout/TextOptionsFrm.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

using namespace qw;

namespace {

// Gives each test its own two-layer tree and folder. The layer ids, 3 and 9, differ from the
// positions 0 and 1, so a dialog that stored a combo index in place of an id would be caught.
// Objects built with 3 show as on Base, with 9 as on Notes.
struct OptionsDialogsTest : ::testing::Test {
    void SetUp() override
    {
        // Several tests change DrawDefaults(), directly or by pressing OK in a dialog. Starting
        // from fresh defaults keeps those values from reaching the next test, whatever order they
        // run in.
        pagetest::ResetDefaults();
        layers.Add(QStringLiteral("Base"), 3, true);
        layers.Add(QStringLiteral("Notes"), 9, true);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    TLayerTree layers;
    // QTemporaryDir deletes its folder when the fixture is destroyed, so the tables and the pipe
    // made by a test need no cleanup.
    QTemporaryDir dir;
};

} // namespace

// Works on a dialog that is never executed: the constructor alone must fill the widgets from the
// object, and a click on Apply must write them back.
TEST_F(OptionsDialogsTest, TextOptionsShowAndStoreASingleText)
{
    TQWText t(3);
    t.Text = QStringLiteral("Well 7");
    t.Angle = 30;
    // Bold and underline share one set of flags in the object, but the dialog splits them: the
    // style combo must say Bold while the underline has a check box of its own.
    t.Font = TQWFont{QStringLiteral("Arial"), 14, fsBold | fsUnderline, 0x0000FF};
    t.HorzAlign = 2;
    TTextOptionsFrm f(t, &layers);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Text Options"));
    ASSERT_EQ(f.Pages->count(), 4);
    EXPECT_EQ(f.Pages->tabText(0), QStringLiteral("&Text"));
    EXPECT_EQ(f.Pages->tabText(3), QStringLiteral("&Fill"));
    EXPECT_EQ(f.HelpContext, 9519);
    EXPECT_TRUE(f.Memo->isHidden());
    EXPECT_EQ(f.TextEdit->text(), QStringLiteral("Well 7"));
    EXPECT_EQ(f.AngleEdit->value(), 30);
    EXPECT_EQ(f.Font.Size->currentText(), QStringLiteral("14"));
    EXPECT_EQ(f.Font.Style->currentText(), QStringLiteral("Bold"));
    EXPECT_TRUE(f.Font.Underline->isChecked());
    EXPECT_EQ(f.HorzAlign->currentText(), QStringLiteral("Right"));
    EXPECT_EQ(f.Layer.Combo->currentText(), QStringLiteral("Base"));

    f.TextEdit->setText(QStringLiteral("Well 8"));
    f.AngleEdit->setValue(-45);
    // Index 3 is bold italic, as the stored flags below show. Together with the two check boxes
    // the result is bold, italic and strikeout, and the old underline flag must be gone.
    f.Font.Style->setCurrentIndex(3);
    f.Font.Underline->setChecked(false);
    f.Font.Strikeout->setChecked(true);
    // Typed into the combo's edit field, not picked from its list, so the dialog has to parse the
    // text.
    f.Font.Size->setEditText(QStringLiteral("20"));
    f.VertAlign->setCurrentIndex(2);
    f.Pen.Frame->LineStyleCmb->setCurrentIndex(5);
    f.Fill.Frame->BrushStyleCmb->setCurrentIndex(0);
    // Position 1 in the combo is Notes. What the text must store is that layer's id, 9.
    f.Layer.Combo->setCurrentIndex(1);
    int redraws = 0;
    // The count shows that Apply asks for one redraw, not one for each value changed. The lambda
    // refers to the local counter, which is declared after the dialog, so the dialog may call it
    // only while this body runs.
    f.Redraw = [&] { ++redraws; };
    f.ApplyBtn->click();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(t.Text, QStringLiteral("Well 8"));
    EXPECT_EQ(t.Angle, -45);
    EXPECT_EQ(t.Font.Style, fsBold | fsItalic | fsStrikeOut);
    EXPECT_EQ(t.Font.Size, 20);
    EXPECT_EQ(t.VertAlign, 2);
    EXPECT_EQ(t.Pen.style, 5);
    EXPECT_EQ(t.BrushStyle, 0);
    EXPECT_EQ(t.LayerId, 9);
}

// Each case spoils one field and leaves the other good, so the single warning can have only one
// cause. A refused store must also bring the faulty field's page to the front and leave the object
// as it was.
TEST_F(OptionsDialogsTest, TextOptionsRefuseNoTextAndABadSize)
{
    struct Case {
        const char* what;
        QString text, size, warning;
        // The tab that must be current after the refusal: 0 for the text, 1 for the font size.
        int page;
    };
    for (const Case& k : {Case{"no text", QString(), QStringLiteral("12"), QStringLiteral("There is no text entered."), 0},
                          Case{"decimal size", QStringLiteral("x"), QStringLiteral("10.5"),
                               QStringLiteral("Size: \"10.5\" is not a whole number. Type a whole number from 1 to 1638."), 1},
                          Case{"word size", QStringLiteral("x"), QStringLiteral("big"),
                               QStringLiteral("Size: \"big\" is not a number. Type a whole number from 1 to 1638."), 1},
                          Case{"no size", QStringLiteral("x"), QStringLiteral("0"),
                               QStringLiteral("Size: 0 is beyond the field's bounds. Type a whole number from 1 to 1638."), 1}}) {
        SCOPED_TRACE(k.what);
        // A new block for each case, so that nothing from one refused store can carry over into
        // the next.
        TQWTextBlock b(3);
        b.Text = QStringLiteral("kept");
        TTextOptionsFrm f(b, &layers);
        EXPECT_EQ(f.HelpContext, 9520);
        EXPECT_TRUE(f.TextEdit->isHidden());
        EXPECT_TRUE(f.AngleEdit->isHidden());
        EXPECT_TRUE(f.VertAlign->isHidden());
        f.Memo->setPlainText(k.text);
        f.Font.Size->setEditText(k.size);
        // Must exist before the store is tried, since it collects the warning that the checks
        // below read.
        test::ScopedRecordingResponder rec;
        EXPECT_FALSE(f.StoreToObject());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, k.warning);
        EXPECT_EQ(f.Pages->currentIndex(), k.page);
        EXPECT_EQ(b.Text, QStringLiteral("kept"));
    }
}

// The dialog is titled as the kind of object it edits, as the help
// section its Help and F1 open is.
TEST_F(OptionsDialogsTest, TheTextDialogIsTitledAsItsHelpSection)
{
    TQWText single(3);
    TQWTextBlock block(3);
    // Both objects are held by pointers to the same base type, so the dialog gets the same static
    // type each time and must find out for itself which kind it was given.
    const struct {
        TQWTextBlock* object;
        const char* title;
        int help;
    } cases[] = {{&single, "Text Options", 9519}, {&block, "Text Block Options", 9520}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TTextOptionsFrm f(*c.object, &layers);
        EXPECT_EQ(f.windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(f.HelpContext, c.help);
    }
}

// The object separates paragraphs with CR LF and the memo with a bare LF. The dialog converts both
// ways: "one\r\ntwo" is shown as "one\ntwo", and "a\nb\nc" is stored as "a\r\nb\r\nc".
TEST_F(OptionsDialogsTest, TheTextBlockMemoKeepsParagraphs)
{
    TQWTextBlock b(3);
    b.Text = QStringLiteral("one\r\ntwo");
    TTextOptionsFrm f(b, &layers);
    EXPECT_EQ(f.Memo->toPlainText(), QStringLiteral("one\ntwo"));
    f.Memo->setPlainText(QStringLiteral("a\nb\nc"));
    ASSERT_TRUE(f.StoreToObject());
    EXPECT_EQ(b.Text, QStringLiteral("a\r\nb\r\nc"));
}

// The dialog's result tells the caller whether to keep a new object: Close without a stored text
// gives Rejected, and Close after Apply has stored one gives Accepted.
TEST_F(OptionsDialogsTest, ClosingANewTextKeepsItOnlyOnceItHasText)
{
    TQWText fresh(3);
    {
        TTextOptionsFrm f(fresh, &layers);
        EXPECT_TRUE(f.EditsNewObject);
        // The click has to be arranged first, because ExecWithin does not return until the dialog
        // has closed.
        test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) { d->CloseBtn->click(); });
        EXPECT_EQ(test::ExecWithin(f), QDialog::Rejected);
    }
    {
        TTextOptionsFrm f(fresh, &layers);
        test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) {
            d->TextEdit->setText(QStringLiteral("New"));
            d->ApplyBtn->click();
            d->CloseBtn->click();
        });
        EXPECT_EQ(test::ExecWithin(f), QDialog::Accepted);
    }
    EXPECT_EQ(fresh.Text, QStringLiteral("New"));
}

// The bar keeps lengths as whole hundredths of an inch while the dialog shows them in the chosen
// unit: a thickness of 25 appears as 0.25. Storing divides by the unit's factor and rounds.
TEST_F(OptionsDialogsTest, ScaleBarOptionsRoundTheLengthsAndWarn)
{
    TQWScaleBar bar(3);
    bar.ScaleStyle = 1;
    bar.ScalePosition = 2;
    bar.Scaler = 24000;
    bar.MajorInterval = 2000;
    bar.MinorInterval = 500;
    bar.Thickness = 25;
    bar.VMargin = 12;
    TScaleBarFrm f(bar, &layers);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Scalebar Options"));
    ASSERT_EQ(f.Pages->count(), 4);
    EXPECT_EQ(f.Pages->tabText(2), QStringLiteral("&Labels"));
    EXPECT_TRUE(f.LineTicks->isChecked());
    EXPECT_TRUE(f.Positions[2]->isChecked());
    EXPECT_DOUBLE_EQ(f.Thickness->value(), 0.25);
    EXPECT_DOUBLE_EQ(f.VMargin->value(), 0.12);
    f.PlotLabels->setChecked(false);
    EXPECT_FALSE(f.FontGroup->isEnabled());

    // 2000 is not a whole number of 300s.
    f.Minor->setValue(300);
    test::ScopedRecordingResponder rec;
    EXPECT_FALSE(f.StoreToObject());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("The major interval is not equally divied by the minor interval."));
    // The refusal comes before anything is written, so the bar still has its old interval, not
    // 300.
    EXPECT_EQ(bar.MinorInterval, 500);

    // 250 goes into the major interval of 2000 exactly 8 times, so this store is accepted.
    f.Minor->setValue(250);
    // 0.333 inch is 33.3 hundredths, which the bar stores as 33.
    f.Thickness->setValue(0.333);
    f.Positions[1]->setChecked(true);
    f.FilledBars->setChecked(true);
    ASSERT_TRUE(f.StoreToObject());
    EXPECT_EQ(bar.MinorInterval, 250);
    EXPECT_EQ(bar.Thickness, 33);
    EXPECT_EQ(bar.ScalePosition, 1);
    EXPECT_EQ(bar.ScaleStyle, 0);
    EXPECT_FALSE(bar.PlotLabels);

    // Centimetres: the values shown stay, the factor changes.
    f.Units->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(f.Factor, 2.54);
    // With the factor at 2.54, a thickness of 2.54 cm is one inch, stored as 100.
    f.Thickness->setValue(2.54);
    ASSERT_TRUE(f.StoreToObject());
    EXPECT_EQ(bar.Thickness, 100);
    EXPECT_EQ(bar.Units, 1);
}

// The first part checks that the titles and labels follow the kind name given to the dialog; the
// rest drives one dialog from refusal to refusal until it stores, then switches from a linked to
// an embedded table.
TEST_F(OptionsDialogsTest, LegendOptionsValidateInOrderAndApplyATable)
{
    testsupport::WriteBytes(path("a.tab"), "Sandstone\t1/3/16777215/0/0\r\n");
    TQWPatternLegend legend(3);
    TLegendDlg d(QStringLiteral("Pattern"), legend, &layers);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pattern Legend Options"));
    EXPECT_EQ(d.FileGroup->title(), QStringLiteral("Stratigraphy. Lithology or Pattern Index File"));
    EXPECT_EQ(d.HeightLabel->text(), QStringLiteral("Pattern  Height"));
    TQWColorLegend colours(3);
    TLegendDlg c(QStringLiteral("Color"), colours, &layers);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Color Legend Options"));
    EXPECT_EQ(c.FileGroup->title(), QStringLiteral("Color Index or Color Range File"));
    EXPECT_EQ(c.WidthLabel->text(), QStringLiteral("Color Width"));

    struct Step {
        std::function<void()> change;
        const char* warning;
    };
    // The steps build on each other and cannot be reordered: each one after the first repairs the
    // field the step before it spoiled and then spoils another, so one warning is due at a time.
    const std::vector<Step> steps = {
        {[&] { d.FileEdit->setText(path("none.tab")); }, "Select a Legend Table."},
        {[&] { d.FileEdit->setText(path("a.tab")); d.Columns->setValue(0); }, "The Column Count must be greater than 0."},
        {[&] { d.Columns->setValue(2); d.EntryWidth->setValue(0); }, "The Width must be greater than 0."},
        {[&] { d.EntryWidth->setValue(0.5); d.EntryHeight->setValue(-1); }, "The Height must be greater than 0."},
        {[&] { d.EntryHeight->setValue(0.3); d.VMargin->setValue(-0.1); }, "The Vertical Margin cannot be less than 0."},
        {[&] { d.VMargin->setValue(0.05); d.HMargin->setValue(-2); }, "The Horizontal Margin cannot be less than 0."},
    };
    d.Link->setChecked(true);
    for (const Step& s : steps) {
        s.change();
        test::ScopedRecordingResponder rec;
        EXPECT_FALSE(d.StoreToObject());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, QString::fromLatin1(s.warning));
    }
    // Repairs the last spoiled field, the horizontal margin, so the store now passes each of the
    // checks above.
    d.HMargin->setValue(0.1);
    ASSERT_TRUE(d.StoreToObject());
    EXPECT_EQ(legend.FileName, path("a.tab"));
    EXPECT_EQ(legend.Entries.size(), 1u);
    EXPECT_EQ(legend.Columns, 2);
    // Lengths are stored in hundredths of an inch here too: 0.5 becomes 50, and the margin of 0.05
    // becomes 5.
    EXPECT_EQ(legend.EntryWidth, 50);
    EXPECT_EQ(legend.EntryHeight, 30);
    EXPECT_EQ(legend.VMargin, 5);
    EXPECT_EQ(legend.HMargin, 10);
    // Embedding keeps a copy.
    d.Embed->setChecked(true);
    EXPECT_FALSE(d.FileEdit->isEnabled());
    ASSERT_TRUE(d.StoreToObject());
    EXPECT_TRUE(legend.Embedded);
    EXPECT_FALSE(legend.EmbeddedBytes.isEmpty());
}

TEST_F(OptionsDialogsTest, LegendLengthsShowInCentimetresOnACentimetrePage)
{
    // Set before the dialog is built, because the lengths it shows are read right after
    // construction.
    DrawDefaults().Units = 1;
    TQWSymbolLegend legend(3);
    legend.EntryWidth = 40;
    TLegendDlg d(QStringLiteral("Symbol"), legend, &layers);
    // 0.40 inch is 1.016 cm, shown with every digit; kept untouched, the
    // legend keeps its 40 hundredths.
    EXPECT_DOUBLE_EQ(d.EntryWidth->value(), 1.016);
    // The expected text comes from the user's locale, so the test holds whether the decimal sign
    // is a point or a comma.
    EXPECT_EQ(d.EntryWidth->text(), plat::UserLocale::current().format(1.016));
}

TEST_F(OptionsDialogsTest, SymbolOptionsShowTheGroupsOfTheStyle)
{
    TQWSymbol s(9);
    s.SymStyle = 0;
    s.SymIndex = 12;
    TSymbolFrm f(s, &layers);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Symbol Options"));
    EXPECT_EQ(f.Style->itemText(0), QStringLiteral("Kelvane "));
    EXPECT_EQ(f.Index->maximum(), 1000);
    EXPECT_FALSE(f.IndexGroup->isHidden());
    EXPECT_TRUE(f.FillGroup->isHidden());
    EXPECT_EQ(f.Layer.Combo->currentText(), QStringLiteral("Notes"));
    // Style 7 is drawn with a fill, not picked by index, so the two groups trade places and equal
    // scaling is switched off.
    f.Style->setCurrentIndex(7);
    EXPECT_TRUE(f.IndexGroup->isHidden());
    EXPECT_FALSE(f.FillGroup->isHidden());
    EXPECT_FALSE(f.EqualScales->isEnabled());
    // Colours here have red in the lowest byte, while QImage pixels have it in the highest of the
    // three: 0x0000FF set here is read back as 0xFF0000 from the preview.
    f.FillColor->SetColor(0x0000FF);
    // The preview shows the filled square inset by three pixels.
    const QImage p = f.DrawPreview(40, 40);
    EXPECT_EQ(p.pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
    // Pixel (1, 1) lies within the three-pixel margin, so it must still be white. The mask drops
    // the alpha byte.
    EXPECT_EQ(p.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    f.StoreToObject();
    EXPECT_EQ(s.SymStyle, 7);
    EXPECT_EQ(s.FillColor, 0x0000FFu);
    // The index survives although its group is hidden for this style, so going back to an indexed
    // style finds it again.
    EXPECT_EQ(s.SymIndex, 12);
    // Closing always answers OK.
    test::WhenModalOpens<TSymbolFrm>([](TSymbolFrm* d) { d->CloseBtn->click(); });
    EXPECT_EQ(test::ExecWithin(f), QDialog::Accepted);
}

// The path a page window takes: the object's EditOptions opens its dialog
// through the installed options editor, and OK makes its values the
// drawing defaults of new objects.
TEST_F(OptionsDialogsTest, EditOptionsOpensTheKindsDialogAndKeepsItsValuesAsDefaults)
{
    // ShowKindOptions gives no value for a kind without a dialog; value_or turns that into false,
    // the same answer as a dialog that was not accepted.
    SetOptionsEditor([this](TQWGObject& o, const TPoint& p) { return ShowKindOptions(o, p, &layers).value_or(false); });
    TQWScaleBar bar(3);
    test::WhenModalOpens<TScaleBarFrm>([](TScaleBarFrm* d) {
        d->Scale->setValue(63360);
        d->Decimals->setValue(2);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    EXPECT_TRUE(bar.EditOptions(TPoint{50, 50}));
    EXPECT_EQ(DrawDefaults().ScalebarScaler, 63360);
    EXPECT_EQ(DrawDefaults().ScalebarDecimals, 2);

    TQWColorLegend legend(3);
    testsupport::WriteBytes(path("c.tab"), "255\tRed\r\n");
    test::WhenModalOpens<TLegendDlg>([this](TLegendDlg* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Color Legend Options"));
        d->FileEdit->setText(path("c.tab"));
        d->Columns->setValue(5);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    EXPECT_TRUE(legend.EditOptions(TPoint{50, 50}));
    EXPECT_EQ(legend.Entries.size(), 1u);
    EXPECT_EQ(DrawDefaults().LegendCols, 5);

    TQWSymbol sym(3);
    test::WhenModalOpens<TSymbolFrm>([](TSymbolFrm* d) {
        d->Style->setCurrentIndex(2);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    EXPECT_TRUE(sym.EditOptions(TPoint{50, 50}));
    EXPECT_EQ(DrawDefaults().SymbolType, 2);

    // A new text without text is not kept when the dialog closes.
    TQWText text(3);
    test::WhenModalOpens<TTextOptionsFrm>([](TTextOptionsFrm* d) { d->CloseBtn->click(); });
    EXPECT_FALSE(text.EditOptions(TPoint{50, 50}));
    TQWRectangle rect(3);
    // Called directly, the function still tells the two apart: a rectangle has no dialog here, so
    // the result is empty, not false.
    EXPECT_FALSE(ShowKindOptions(rect, TPoint{}, &layers).has_value());
    // The installed editor holds a pointer to this fixture, so it must be removed before the
    // fixture is destroyed.
    SetOptionsEditor(nullptr);
}

// The search question for a missing table opens a file dialog; the file
// chosen there becomes the legend's table, a cancelled dialog gives none.
TEST_F(OptionsDialogsTest, TheSearchForAMissingTableUsesAFileDialog)
{
    testsupport::WriteBytes(path("found.tab"), "255\tRed\r\n65280\tGreen\r\n");
    InstallLegendFileSearchDialog();
    test::ScopedInteractiveResponder rec;
    // Yes to the question whether to search is what leads on to the file dialog.
    rec.answer = plat::ansYes;
    test::WhenModalOpens<QFileDialog>([this](QFileDialog* d) {
        d->selectFile(path("found.tab"));
        // QFileDialog makes accept() protected, but it is public in QDialog. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    TQWColorLegend legend(3);
    legend.SetFileName(path("gone.tab"));
    EXPECT_EQ(QFileInfo(legend.FileName).fileName(), QStringLiteral("found.tab"));
    EXPECT_EQ(legend.Entries.size(), 2u);

    test::WhenModalOpens<QFileDialog>([](QFileDialog* d) { d->reject(); });
    TQWColorLegend other(3);
    other.SetFileName(path("gone.tab"));
    EXPECT_TRUE(other.FileName.isEmpty());
    EXPECT_TRUE(other.Entries.empty());
    SetLegendFileSearch(nullptr);
}

// A device or a pipe typed or chosen as the table is refused by name with a
// warning, and the legend keeps the table it had.
TEST_F(OptionsDialogsTest, LegendOptionsRefuseADeviceOrAPipeAsTheTable)
{
    testsupport::WriteBytes(path("a.tab"), "Sandstone\t1/3/16777215/0/0\r\n");
    const QString fifo = path("pipe.tab");
    // A pipe with no writer would block a plain open for reading, and /dev/zero never ends. A
    // dialog that tried to read either one would hang, so the refusal has to come first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TQWPatternLegend legend(3);
    TLegendDlg d(QStringLiteral("Pattern"), legend, &layers);
    d.Link->setChecked(true);
    d.FileEdit->setText(path("a.tab"));
    // Gives the legend a good table to begin with, so that the checks below can tell a kept table
    // from one that was never set.
    ASSERT_TRUE(d.StoreToObject());
    for (const QString& file : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(file.toStdString());
        // Typed, then Apply.
        d.FileEdit->setText(file);
        {
            // The recorder lives only for this click, so the count of one message is for Apply
            // alone and Browse starts again from none.
            test::ScopedRecordingResponder rec;
            QTest::mouseClick(d.ApplyBtn, Qt::LeftButton);
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].kind, plat::MessageKind::Warning);
            EXPECT_TRUE(rec.messages[0].text.contains(file)) << rec.messages[0].text.toStdString();
        }
        EXPECT_EQ(legend.FileName, path("a.tab"));
        EXPECT_EQ(legend.Entries.size(), 1u);
        // Chosen with Browse.
        d.FileEdit->setText(path("a.tab"));
        // Stands in for the file picker and returns the device or pipe at once, so Browse runs
        // without opening a window.
        d.ChooseFile = [file](const QString&) { return file; };
        {
            test::ScopedRecordingResponder rec;
            QTest::mouseClick(d.BrowseBtn, Qt::LeftButton);
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_TRUE(rec.messages[0].text.contains(file)) << rec.messages[0].text.toStdString();
        }
        EXPECT_EQ(legend.FileName, path("a.tab"));
    }
}
