// What the library windows must never do to a library: store names the file
// cannot hold, change patterns that were not edited, empty a pattern on a
// refused import, report a failed index as done, leave windows showing the
// old library, hide why a library cannot be written, or edit a symbol that
// is not there.
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"

#include "foundation/LibraryEdits.h"
#include "foundation/PatIndexFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/PatternEditorForm.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolDialog.h"
#include "foundation/SymbolEditorForm.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/UnitCellImage.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <climits>

using libtest::Drag;
using libtest::ReadBytes;
using libtest::WriteBytes;

namespace {

void ClickButton(QPushButton* b)
{
    const QPoint p = b->rect().center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(p), b->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
}

// A 64 x 64 picture file with a diagonal.
void WritePicture(const QString& file)
{
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int i = 0; i < 64; ++i)
        img.setPixel(i, i, qRgb(0, 0, 0));
    ASSERT_TRUE(img.save(file, "BMP"));
}

class LibraryWindowSafety : public libtest::LibraryFixture {
protected:
    void TearDown() override
    {
        if (!immutable.isEmpty())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), immutable});
        LibraryFixture::TearDown();
    }
    void AnswerInput(const QString& text)
    {
        LibraryWindowHooks().inputText = [text](QWidget*, const QString&, const QString&, QString& value, int) {
            value = text;
            return true;
        };
    }
    QString immutable; // a file made unchangeable, released in tear-down
};

// A paint counter standing for a window that draws from a library.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// Names outside Windows-1252 cannot be stored in a raster file: adding such
// pictures or renaming to such a name is refused with a message, and the
// names that are stored come back from the file as they were.
TEST_F(LibraryWindowSafety, RasterNamesTheFileCannotHoldAreRefused)
{
    TSymbolDialog dlg(sym, QStringLiteral("1\\0"), true, false);
    const int count = raster.Count();
    const QString cat = dir.filePath(QStringLiteral("кошка.bmp"));
    const QString bird = dir.filePath(QStringLiteral("птица.bmp"));
    const QString cafe = dir.filePath(QStringLiteral("Café Noir.bmp"));
    for (const QString& f : {cat, bird, cafe})
        WritePicture(f);

    answers.messages.clear();
    EXPECT_FALSE(dlg.AddSymbols({cat, bird, cafe}));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_TRUE(answers.messages[0].text.contains(cat)) << answers.messages[0].text.toStdString();
    EXPECT_TRUE(answers.messages[1].text.contains(bird)) << answers.messages[1].text.toStdString();
    ASSERT_EQ(raster.Count(), count + 1);
    EXPECT_GE(raster.IndexOf(QStringLiteral("Café Noir")), 0);
    // The library refuses such names too, whoever asks.
    EXPECT_EQ(raster.AddBitmap(QStringLiteral("кошка"), raster.GetBitmap(0)), -1);
    EXPECT_EQ(raster.RenameBitmap(0, QStringLiteral("птица")), -1);

    // Renaming to such a name (or one with a backslash, which references
    // cannot hold) is refused with a message; the entry keeps its name.
    const QString name = raster.Name(0);
    for (const QString& refused : {QStringLiteral("кошка"), QStringLiteral("a\\b")}) {
        answers.messages.clear();
        dlg.SelectRaster(0);
        dlg.RenameBtn->setChecked(true);
        dlg.RenameEd->setText(refused);
        dlg.RenameBtn->setChecked(false);
        ASSERT_EQ(answers.messages.size(), 1u) << refused.toStdString();
        EXPECT_TRUE(answers.messages.front().text.contains(refused)) << answers.messages.front().text.toStdString();
        EXPECT_EQ(raster.Name(0), name);
    }

    // What was added survives a save and a load, name for name.
    dlg.accept();
    TBMPList fresh;
    fresh.LoadFromFile(rsf);
    ASSERT_EQ(fresh.Count(), raster.Count());
    for (int i = 0; i < fresh.Count(); ++i)
        EXPECT_EQ(fresh.Name(i), raster.Name(i));
}

// Ok in the pattern editor without an edit leaves every shipped pattern
// byte for byte; an edit inside a wide cell keeps the cell; Clear starts
// the cell afresh.
TEST_F(LibraryWindowSafety, PatternEditorOkKeepsTheStoredCellSize)
{
    const QByteArray before = ReadBytes(pat);
    int patterns = 0;
    for (int n = 1; n <= kMaxPatternIndex; ++n) {
        if (PatternIsEmpty(pat, n))
            continue;
        ++patterns;
        TPatternEditorForm form(pat, n);
        form.OkClick();
        ASSERT_EQ(form.result(), QDialog::Accepted) << n;
    }
    ASSERT_GT(patterns, 20);
    EXPECT_EQ(ReadBytes(pat), before);

    // Pattern 1 spaces its cells wider than its segments reach.
    pattern_object shipped(pat);
    shipped.ReadPattern(1);
    const TPatternRecord one = shipped.Pattern();
    int largestX = 0, largestY = 0;
    for (int i = 0; i < one.segmentCount(); ++i) {
        const TPatternSegment& s = one.segments[std::size_t(i)];
        largestX = std::max({largestX, int(s.x1), int(s.x2)});
        largestY = std::max({largestY, int(s.y1), int(s.y2)});
    }
    ASSERT_TRUE(one.cellWidth > largestX || one.cellHeight > largestY) << one.cellWidth << "x" << one.cellHeight;
    {
        // A dot at (1, 1) added: the cell stays as stored.
        TPatternEditorForm form(pat, 1);
        Drag(form.CellImage(), {15, 135}, {15, 135});
        ASSERT_EQ(form.Segments().size(), std::size_t(one.segmentCount()) + 1);
        EXPECT_EQ(form.CellWidth(), one.cellWidth);
        EXPECT_EQ(form.CellHeight(), one.cellHeight);
        // A line out to x 15, y 14 widens the cell to reach it.
        Drag(form.CellImage(), {5, 145}, {155, 5});
        EXPECT_EQ(form.CellWidth(), std::max(15, int(one.cellWidth)));
        EXPECT_EQ(form.CellHeight(), std::max(14, int(one.cellHeight)));
        // Clear, then a pattern of its own: the cell its segments span.
        form.ClearClick();
        Drag(form.CellImage(), {5, 145}, {45, 105});
        EXPECT_EQ(form.CellWidth(), 4);
        EXPECT_EQ(form.CellHeight(), 4);
        form.OkClick();
    }
    pattern_object after(pat);
    after.ReadPattern(1);
    EXPECT_EQ(after.Pattern().cellWidth, 4);
    EXPECT_EQ(after.Pattern().cellHeight, 4);
}

// Import of a number outside the library is refused like the symbol
// editor's, and the edited segments stay.
TEST_F(LibraryWindowSafety, PatternImportOfANumberOutsideTheLibraryIsRefused)
{
    const QByteArray before = ReadBytes(pat);
    TPatternEditorForm form(pat, 1);
    const auto segments = form.Segments();
    ASSERT_FALSE(segments.empty());
    for (const QString& text : {QStringLiteral("1001"), QStringLiteral("-5"), QStringLiteral("2000000000")}) {
        SCOPED_TRACE(text.toStdString());
        answers.messages.clear();
        AnswerInput(text);
        form.ImportClick();
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages.front().text, text + QStringLiteral(" is not a valid Pattern index."));
        EXPECT_EQ(form.Segments(), segments);
    }
    form.OkClick();
    EXPECT_EQ(ReadBytes(pat), before);
}

// A printed index that cannot be written says why, naming the file, and the
// dialog stays open.
TEST_F(LibraryWindowSafety, AFailedIndexPrintSaysWhy)
{
    // Tests run as root, so no folder refuses writing by its permissions: a
    // folder under a regular file is one that cannot be made.
    const QString plainFile = dir.filePath(QStringLiteral("plain.txt"));
    WriteBytes(plainFile, "a file, not a folder");
    struct Case {
        const char* what;
        QString output;  // set by the print dialog; empty: beside the library
        QString library; // the settings' pattern library
        QString named;   // the file the message names
    };
    const QString missing = dir.filePath(QStringLiteral("no such folder/index.pdf"));
    const QString libUnderFile = plainFile + QStringLiteral("/lib/Tarnwick.Pat");
    const Case cases[] = {
        {"folder that does not exist", missing, pat, missing},
        {"beside a library whose folder cannot be made", QString(), libUnderFile,
         plainFile + QStringLiteral("/lib/Tarnwick Pattern Index.pdf")},
    };
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLogSettings.FilesVectorPatterns = c.library;
        LibraryWindowHooks().printDialog = [&](QWidget*, QPrinter& printer) {
            if (!c.output.isEmpty())
                printer.setOutputFileName(c.output);
            return true;
        };
        answers.messages.clear();
        TPatIndexFrm frm(false);
        frm.OkClick();
        EXPECT_NE(frm.result(), QDialog::Accepted);
        EXPECT_FALSE(QFile::exists(c.named));
        ASSERT_FALSE(answers.messages.empty());
        EXPECT_TRUE(answers.messages.back().text.contains(c.named)) << answers.messages.back().text.toStdString();
    }
}

// The printed index over an older PDF on a full disk (the safe-write
// helper's room for tests): the older file stays whole, no temporary file is
// left, one message names the file, and the dialog stays open.
TEST_F(LibraryWindowSafety, AnIndexPrintedOnAFullDiskKeepsTheOlderPdf)
{
    const QString index = dir.filePath(QStringLiteral("Tarnwick Pattern Index.pdf"));
    const QByteArray old(3000, 'o');
    WriteBytes(index, old);
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    LibraryWindowHooks().printDialog = [](QWidget*, QPrinter&) { return true; };
    struct RoomReset {
        ~RoomReset() { plat::SetSafeWriteRoomForTests(-1); }
    } roomReset;
    plat::SetSafeWriteRoomForTests(4096);
    answers.messages.clear();
    TPatIndexFrm frm(false);
    frm.OkClick();
    plat::SetSafeWriteRoomForTests(-1);
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_EQ(ReadBytes(index), old);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].text.contains(QStringLiteral("\"") + index + QStringLiteral("\"")))
        << answers.messages[0].text.toStdString();
    QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(pdfs, QStringList{QStringLiteral("Tarnwick Pattern Index.pdf")});
    EXPECT_EQ(plat::CurrentPrinter()->outputFileName(), index);

    // With room again the index replaces the file.
    TPatIndexFrm again(false);
    again.OkClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(ReadBytes(index).startsWith("%PDF-"));
}

// The pattern editor's Ok repaints the windows that draw from the library.
TEST_F(LibraryWindowSafety, EditorOkRepaintsTheOtherWindows)
{
    PaintCounter view;
    view.resize(100, 100);
    view.show();
    QApplication::processEvents();
    for (bool symbols : {false, true}) {
        SCOPED_TRACE(symbols ? "symbols" : "patterns");
        view.paints = 0;
        if (symbols) {
            TSymbolEditorForm form(sym, 11);
            Drag(form.CellImage(), {105, 105}, {205, 5});
            form.OkClick();
        } else {
            TPatternEditorForm form(pat, 11);
            Drag(form.CellImage(), {5, 145}, {45, 105});
            form.OkClick();
        }
        QApplication::processEvents();
        EXPECT_GT(view.paints, 0);
    }
}

// A short library that cannot be written is shown as it is, and Edit says
// which file cannot be written and why.
TEST_F(LibraryWindowSafety, AReadOnlyShortPatternLibraryIsShownAndEditSaysWhy)
{
    // Twenty records of the shipped library, pattern 1 among them.
    const QString shortLib = dir.filePath(QStringLiteral("short.pat"));
    const QByteArray shortBytes = ReadBytes(pat).left(20 * kPatternRecordSize);
    WriteBytes(shortLib, shortBytes);
    // Root writes any file whatever its permissions; an immutable file it
    // cannot write.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), shortLib}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    immutable = shortLib;
    {
        QFile probe(shortLib);
        ASSERT_FALSE(probe.open(QIODevice::ReadWrite));
    }
    answers.messages.clear();
    TPatternDlg dlg(shortLib, false);
    EXPECT_TRUE(dlg.LibraryOpen());
    EXPECT_FALSE(PatternIsEmpty(shortLib, 1));
    EXPECT_TRUE(PatternIsEmpty(shortLib, 500)); // beyond the file: empty
    // Pattern 1 draws as the dialog's cells draw it.
    QImage cell(50, 50, QImage::Format_RGB32);
    cell.fill(Qt::white);
    {
        plat::QPainterCanvas canvas(&cell, 96, 96);
        DrawPatternFile(shortLib, canvas, MakePatternFill(1, plat::clWhite, plat::clBlack, 3.0, 0), 0, 0, 50, 50,
                        false, true);
    }
    int ink = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ink += cell.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 0);

    bool editorOpened = false;
    test::WhenModalOpens<TPatternEditorForm>([&](TPatternEditorForm* f) {
        editorOpened = true;
        f->reject();
    });
    answers.messages.clear();
    dlg.SelectNumber(1);
    dlg.EditClick();
    QApplication::processEvents();
    EXPECT_FALSE(editorOpened);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages.front().text.contains(shortLib)) << answers.messages.front().text.toStdString();
    EXPECT_TRUE(answers.messages.front().text.contains(QStringLiteral("not permitted")))
        << answers.messages.front().text.toStdString();
    EXPECT_EQ(ReadBytes(shortLib), shortBytes);
    if (auto* active = QApplication::activeModalWidget())
        active->close();
}

// Edit and Move need a selected symbol: the dialog opened from an empty
// reference has none.
TEST_F(LibraryWindowSafety, SymbolEditNeedsASelection)
{
    TSymbolDialog dlg(sym, QString(), true, false);
    auto* edit = dlg.findChild<QPushButton*>(QStringLiteral("EditButton"));
    auto* move = dlg.findChild<QPushButton*>(QStringLiteral("MoveButton"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(dlg.SelectedSymbol(), -1);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(move->isEnabled());
    bool editorOpened = false;
    test::WhenModalOpens<TSymbolEditorForm>([&](TSymbolEditorForm* f) {
        editorOpened = true;
        f->reject();
    });
    dlg.show();
    ClickButton(edit);
    QApplication::processEvents();
    EXPECT_FALSE(editorOpened);
    dlg.SelectNumber(7);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(move->isEnabled());
    dlg.hide();
    if (!editorOpened)
        if (auto* active = QApplication::activeModalWidget())
            active->close();
}

// A program without a raster-symbol library (the page-layout program) shows
// no raster page, also for a raster reference.
TEST_F(LibraryWindowSafety, NoRasterPageWithoutARasterLibrary)
{
    gRasterSymbols = nullptr;
    for (const QString& reference : {QStringLiteral("1\\0"), QStringLiteral("B\\Star\\0\\16777215\\N")}) {
        SCOPED_TRACE(reference.toStdString());
        TSymbolDialog dlg(sym, reference, true, false);
        EXPECT_FALSE(dlg.Pages->isTabVisible(1));
        EXPECT_FALSE(dlg.RasterPage());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Symbol - Tarnwick.Sym"));
    }
    gRasterSymbols = &raster;
    TSymbolDialog withRaster(sym, QStringLiteral("1\\0"), true, false);
    EXPECT_TRUE(withRaster.Pages->isTabVisible(1));
}

// A destination near the largest integer is refused without overflowing.
TEST_F(LibraryWindowSafety, SymbolRangesNearTheLargestIntegerAreRefused)
{
    for (int dest : {INT_MAX, INT_MAX - 2, INT_MAX - 1000}) {
        SCOPED_TRACE(dest);
        EXPECT_FALSE(SymbolMoveProblem(1, 5, dest).isEmpty());
        EXPECT_FALSE(SymbolImportProblem(sym, dir.filePath(QStringLiteral("other.sym")), 1, 5, dest).isEmpty());
    }
    EXPECT_FALSE(SymbolMoveProblem(1, INT_MAX, 2).isEmpty());
    EXPECT_TRUE(SymbolMoveProblem(1, 5, 995).isEmpty());
}

// A raster library that was only partly read (a damaged file) is never saved
// over a file on disk; the symbol dialog's Open of such a file changes
// nothing, and Cancel puts back the library the dialog started with, also
// after an Open that worked.
TEST_F(LibraryWindowSafety, APartlyReadRasterLibraryIsNeverSavedOverAFile)
{
    const QByteArray good = ReadBytes(rsf);
    QByteArray damagedBytes;
    {
        TBMPList two;
        two.LoadFromStream(good);
        while (two.Count() > 2)
            two.DeleteBitmap(2);
        damagedBytes = two.SaveToStream();
    }
    const qint32 bad = -5;
    damagedBytes.append(reinterpret_cast<const char*>(&bad), 4);
    const QString damaged = dir.filePath(QStringLiteral("damaged.rsf"));
    WriteBytes(damaged, damagedBytes);

    TBMPList partial;
    answers.messages.clear();
    EXPECT_FALSE(partial.LoadFromFile(damaged));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(partial.Count(), 2);
    EXPECT_TRUE(partial.Incomplete());
    for (const QString& target : {rsf, damaged})
        EXPECT_THROW(partial.SaveToFile(target), std::exception) << target.toStdString();
    EXPECT_EQ(ReadBytes(rsf), good);
    EXPECT_EQ(ReadBytes(damaged), damagedBytes);
    // Saved as a new file it is whole again.
    const QString rescued = dir.filePath(QStringLiteral("rescued.rsf"));
    partial.SaveToFile(rescued);
    EXPECT_FALSE(partial.Incomplete());
    TBMPList back;
    EXPECT_TRUE(back.LoadFromFile(rescued));
    EXPECT_EQ(back.Count(), 2);

    // In the dialog: a failed Open keeps the list and its file; a good Open
    // and Cancel come back to the start.
    const int count = raster.Count();
    const QString other = dir.filePath(QStringLiteral("other.rsf"));
    ASSERT_TRUE(QFile::copy(rescued, other));
    QString offered;
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString&, const QString&, const QString&, bool) {
        return QStringList{offered};
    };
    TSymbolDialog dlg(sym, QStringLiteral("B\\x\\0\\16777215\\N"), true, false);
    offered = damaged;
    dlg.RsfOpenClick();
    EXPECT_EQ(raster.Count(), count);
    EXPECT_EQ(raster.FileName(), rsf);
    EXPECT_EQ(dlg.RasterFile(), rsf);
    offered = other;
    dlg.RsfOpenClick();
    EXPECT_EQ(raster.Count(), 2);
    EXPECT_EQ(dlg.RasterFile(), other);
    dlg.reject();
    EXPECT_EQ(raster.Count(), count);
    EXPECT_EQ(raster.FileName(), rsf);
    EXPECT_EQ(raster.SaveToStream(), good);
}
