// The pattern and symbol editors, driven with the mouse as a user draws: the
// segments drawn reach the library file and a fresh load draws them.
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"

#include "foundation/PatternEditorForm.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolEditorForm.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/UnitCellImage.h"
#include "platform/QPainterCanvas.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

using libtest::Ink;
using libtest::MessageCapture;
using libtest::WriteBytes;

namespace {

// Builds a left-button event and delivers it straight to the widget. sendEvent returns after the
// handler has run, so the result can be checked on the next line and the widget need not be on
// screen.
void Send(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag from one pixel to another, through a point between.
void Drag(QWidget* w, QPoint from, QPoint to)
{
    // The release repeats the last move's position, so the segment ends where the drag ended. A
    // drag whose two ends snap to one grid point makes a dot.
    Send(w, QEvent::MouseButtonPress, from);
    Send(w, QEvent::MouseMove, (from + to) / 2);
    Send(w, QEvent::MouseMove, to);
    Send(w, QEvent::MouseButtonRelease, to);
}

// Draws on a white picture of fixed size and resolution, so two ways of drawing the same record
// can be compared pixel by pixel.
QImage Render(const std::function<void(plat::Canvas&)>& draw, int w = 120, int h = 120)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::QPainterCanvas canvas(&img, 96, 96);
    draw(canvas);
    return img;
}

class LibraryEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        patterns = dir.filePath(QStringLiteral("lib.pat"));
        symbols = dir.filePath(QStringLiteral("lib.sym"));
        // Both libraries start with 1001 zero-filled records, so numbers 1 to 1000 all exist and
        // are empty.
        WriteBytes(patterns, QByteArray(1001 * kPatternRecordSize, '\0'));
        WriteBytes(symbols, QByteArray(1001 * kSymbolRecordSize, '\0'));
    }
    void TearDown() override
    {
        // The hooks and the open libraries outlive a single test, so they are put back here.
        // TearDown runs before the members are destroyed, which closes the files before the
        // temporary directory is removed.
        ResetLibraryWindowHooks();
        ClosePatternLibraries();
        CloseSymbolLibraries();
    }
    void AnswerInput(const QString& text)
    {
        // Makes the next input boxes answer with this text, as if typed and confirmed. The text is
        // captured by value, because the hook is called after this function has returned.
        LibraryWindowHooks().inputText = [text](QWidget*, const QString&, const QString&, QString& value, int) {
            value = text;
            return true;
        };
    }
    QTemporaryDir dir;
    QString patterns, symbols;
    MessageCapture messages;
};

} // namespace

TEST_F(LibraryEditors, APatternDrawnWithTheMouseIsSavedAndDrawnFromTheFile)
{
    TPatternEditorForm form(patterns, 7);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pattern #7"));
    TUnitCellImage* cell = form.CellImage();
    // From the lower-left grid point to the upper-right one (pixels a little
    // off the points snap to them), a dot, then a line taken back.
    Drag(cell, {6, 146}, {154, 4});
    // Both ends snap to pixel (55, 95). Editor coordinates count from (5, 145) with y upward, so
    // this is (55 - 5, 145 - 95) = (50, 50), a segment of no length.
    Drag(cell, {54, 97}, {56, 94});
    Drag(cell, {25, 25}, {95, 25});
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Segments"))->text(), QStringLiteral("Segments: 3"));
    form.UndoClick();
    ASSERT_EQ(form.Segments().size(), 2u);
    // The far end snaps to (155, 5), giving 155 - 5 = 150 and 145 - 5 = 140. The editor works in
    // tenths of a grid step; the file holds whole steps, hence 15 and 14 below.
    EXPECT_EQ(form.Segments()[0], (TPatternEditorForm::Segment{0, 0, 150, 140}));
    EXPECT_EQ(form.Segments()[1], (TPatternEditorForm::Segment{50, 50, 50, 50}));
    // The cell shows the line: its first grid point is inked black, its last
    // (not drawn, as lines leave out their end pixel) stays a red grid point.
    EXPECT_EQ(form.CellImage()->image().pixel(5, 145), qRgb(0, 0, 0));
    EXPECT_EQ(form.CellImage()->image().pixel(155, 5), qRgb(255, 0, 0));
    EXPECT_GT(Ink(form.Preview()->image()), 0);
    form.OkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Closing the libraries first makes the new object read the record from the file and not from
    // one already open.
    ClosePatternLibraries();
    pattern_object fresh(patterns);
    fresh.ReadPattern(7);
    TPatternRecord expected;
    expected.count = 2;
    expected.cellWidth = 15;
    expected.cellHeight = 14;
    expected.segments[0] = TPatternSegment{0, 0, 15, 14};
    expected.segments[1] = TPatternSegment{5, 5, 5, 5};
    EXPECT_EQ(fresh.Pattern(), expected);
    const TPatternFill fill = MakePatternFill(7, plat::clWhite, plat::clBlack, 3.0, 0);
    const QImage fromFile =
        Render([&](plat::Canvas& c) { DrawPatternFile(patterns, c, fill, 0, 0, 120, 120, false, true); });
    EXPECT_GT(Ink(fromFile), 0);
    // The drawing made through the file must match, pixel for pixel, one painted from the expected
    // record. The ink check before it rules out two blank pictures.
    EXPECT_EQ(fromFile,
              Render([&](plat::Canvas& c) { PaintPatternRecord(c, expected, fill, 0, 0, 120, 120, false, true); }));
}

TEST_F(LibraryEditors, PatternEditorRefusals)
{
    // A flat cell (height 0) is refused and the record stays empty.
    {
        // Both ends of this drag lie on y = 145, so the width is 150 / 10 = 15 steps while the
        // height is 0.
        TPatternEditorForm form(patterns, 8);
        Drag(form.CellImage(), {5, 145}, {155, 145});
        EXPECT_EQ(form.CellWidth(), 15);
        EXPECT_EQ(form.CellHeight(), 0);
        form.OkClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages.back().text, QStringLiteral("The pattern height is too small."));
        EXPECT_TRUE(PatternIsEmpty(patterns, 8));
        // Undo down to nothing, and once more: the count stays 0.
        form.UndoClick();
        // This second undo meets an empty list and must leave it empty.
        form.UndoClick();
        EXPECT_TRUE(form.Segments().empty());
    }
    // Fifty segments at most: a further press is refused with a message.
    {
        TPatternEditorForm form(patterns, 9);
        // The 16 grid columns are used in turn, so from i = 16 on the lines repeat earlier ones.
        // Repeats still count as segments, which is how 50 are reached.
        for (int i = 0; i < 50; ++i)
            Drag(form.CellImage(), {5 + 10 * (i % 16), 145}, {5 + 10 * (i % 16), 5});
        ASSERT_EQ(form.Segments().size(), 50u);
        messages.messages.clear();
        Drag(form.CellImage(), {5, 5}, {155, 5});
        EXPECT_EQ(form.Segments().size(), 50u);
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages.front().text, QStringLiteral("The maximum number (50) of segments has been reached."));
    }
    // Import: a text that is not a number changes nothing; a number brings
    // that record's segments under the edited number.
    {
        // Pattern 3 is written through the library itself, in whole grid steps, to give the import
        // something to fetch.
        TPatternRecord three;
        three.count = 1;
        three.cellWidth = 4;
        three.cellHeight = 4;
        three.segments[0] = TPatternSegment{0, 0, 4, 4};
        {
            pattern_object lib(patterns);
            lib.Pattern() = three;
            lib.WritePattern(3);
        }
        TPatternEditorForm form(patterns, 10);
        messages.messages.clear();
        AnswerInput(QStringLiteral("abc"));
        form.ImportClick();
        EXPECT_TRUE(form.Segments().empty());
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages.front().text, QStringLiteral("'abc' is not a valid integer value"));
        AnswerInput(QStringLiteral("3"));
        form.ImportClick();
        ASSERT_EQ(form.Segments().size(), 1u);
        // The stored 4 steps appear as 40 in the editor, and OK turns them back into 4 when record
        // 10 is written.
        EXPECT_EQ(form.Segments()[0], (TPatternEditorForm::Segment{0, 0, 40, 40}));
        form.OkClick();
        pattern_object lib(patterns);
        lib.ReadPattern(10);
        EXPECT_EQ(lib.Pattern().segmentCount(), 1);
        EXPECT_EQ(lib.Pattern().segments[0], three.segments[0]);
    }
}

TEST_F(LibraryEditors, ASymbolDrawnWithTheMouseIsSavedAndDrawnFromTheFile)
{
    TSymbolEditorForm form(symbols, 12);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Symbol #12"));
    // From the centre to the upper-right corner, and a dot at the lower left.
    Drag(form.CellImage(), {104, 106}, {206, 4});
    // The symbol cell has its origin in the middle, at pixel (105, 105). Both ends of this drag
    // snap to (5, 205), which is (5 - 105, 105 - 205) = (-100, -100).
    Drag(form.CellImage(), {4, 206}, {6, 204});
    ASSERT_EQ(form.Segments().size(), 2u);
    EXPECT_EQ(form.Segments()[0], (TSymbolEditorForm::Segment{0, 0, 100, 100}));
    EXPECT_EQ(form.Segments()[1], (TSymbolEditorForm::Segment{-100, -100, -100, -100}));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("SegmentLbl"))->text(), QStringLiteral("Segments: 2"));
    // The 30-pixel preview shows the line from its centre up to the right.
    EXPECT_EQ(form.Preview()->image().pixel(20, 10), qRgb(0, 0, 0));
    form.OkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    CloseSymbolLibraries();
    symbol_object fresh(symbols);
    fresh.ReadSymbol(12);
    TSymbolRecord expected;
    expected.count = 2;
    // Editor values are divided by 10 for the file, so 100 becomes 10, and a symbol's coordinates
    // run from -10 to 10 around its centre.
    expected.segments[0] = TSymbolSegment{0, 0, 10, 10};
    expected.segments[1] = TSymbolSegment{-10, -10, -10, -10};
    EXPECT_EQ(fresh.Symbol(), expected);
    const QImage fromFile =
        Render([&](plat::Canvas& c) { DrawSymbol(symbols, 12, plat::clBlack, false, c, 0, 0, 120, 120); });
    EXPECT_GT(Ink(fromFile), 0);
    EXPECT_EQ(fromFile,
              Render([&](plat::Canvas& c) { PaintSymbolRecord(c, expected, plat::clBlack, false, 0, 0, 120, 120, 20); }));
}

TEST_F(LibraryEditors, SymbolEditorImportNumbers)
{
    {
        symbol_object lib(symbols);
        lib.Symbol().count = 1;
        lib.Symbol().segments[0] = TSymbolSegment{-5, -5, 5, 5};
        lib.WriteSymbol(4);
    }
    TSymbolEditorForm form(symbols, 20);
    struct Case {
        QString text;
        bool valid;
    };
    // The refused texts come first and share one form with the valid one. That order lets each
    // refusal be checked against a still empty segment list. 1001 is one past the last symbol.
    for (const Case& c : {Case{QStringLiteral("abc"), false}, Case{QStringLiteral("1001"), false},
                          Case{QStringLiteral("-1"), false}, Case{QStringLiteral("4"), true}}) {
        SCOPED_TRACE(c.text.toStdString());
        messages.messages.clear();
        AnswerInput(c.text);
        form.ImportClick();
        if (c.valid) {
            EXPECT_TRUE(messages.messages.empty());
            ASSERT_EQ(form.Segments().size(), 1u);
            // The stored -5 and 5 are shown as -50 and 50, ten editor units to a step.
            EXPECT_EQ(form.Segments()[0], (TSymbolEditorForm::Segment{-50, -50, 50, 50}));
        } else {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages.front().text, c.text + QStringLiteral(" is not a valid Symbol index."));
            EXPECT_TRUE(form.Segments().empty());
        }
    }
    // Cancel leaves the library as it was: symbol 20 stays empty.
    form.reject();
    // The import had put a segment into the form, so an empty record shows that only OK writes to
    // the library.
    EXPECT_TRUE(SymbolIsEmpty(symbols, 20));
}

TEST_F(LibraryEditors, EditorsOnAMissingLibraryReportIt)
{
    const QString gone = dir.filePath(QStringLiteral("gone.sym"));
    // No handler is waiting for an editor, so the call has to report the missing file and return
    // false without opening one.
    EXPECT_FALSE(ShowSymbolEditor(3, gone));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("The file [") + gone + QStringLiteral("] doesn't exist."));
    messages.messages.clear();
    EXPECT_FALSE(ShowPatternEditor(3, dir.filePath(QStringLiteral("gone.pat"))));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages.back().text.contains(QStringLiteral("Error 1034")));
}
