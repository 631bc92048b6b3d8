// The pattern and symbol library dialogs: editing through them, range
// import and move, the raster-symbol page, and the printed index.
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "support/PictureKinds.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"

#include "foundation/ImportPatternsFrm.h"
#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/LibraryIndex.h"
#include "foundation/MoveRangeFrm.h"
#include "foundation/PatIndexFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/PatternEditorForm.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolDialog.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/UnitCellImage.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Printers.h"
#include "platform/WmfCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <set>

using libtest::Drag;
using libtest::Ink;
using libtest::ReadBytes;
using libtest::WriteBytes;

namespace {

// The numbers of the non-empty records of a library, read from its bytes.
std::set<int> NonEmptyNumbers(const QString& file, int recordSize)
{
    // Record n starts at n * recordSize. Record 0 is passed over, because the numbers run from 1
    // to 1000. The bound asks for the whole record, so a file that ends inside record n stops the
    // scan before any byte past the end is read, and an empty file gives an empty set.
    const QByteArray bytes = ReadBytes(file);
    std::set<int> out;
    for (int n = 1; n <= 1000 && qsizetype(n + 1) * recordSize <= bytes.size(); ++n) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + qsizetype(n) * recordSize;
        // The first two bytes are the record's segment count, low byte first: 2C 01 gives 44 | 256
        // = 300. Reading the raw bytes keeps the expected set independent of the library code
        // under test.
        if ((p[0] | (p[1] << 8)) != 0)
            out.insert(n);
    }
    return out;
}

// Runs an outside program to its end and returns what it wrote to standard output. A program that
// cannot start, or runs past 60 seconds, gives an empty string, so callers see a failed comparison
// or size check and no separate error.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The library fixture with an empty pattern library beside the copies.
class LibraryDialogs : public libtest::LibraryFixture {
protected:
    // The base SetUp has to come first, because the path of the blank library is built from the
    // fixture's directory.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        blankPat = dir.filePath(QStringLiteral("blank.pat"));
        // 1001 records make room for the unused record 0 and for numbers 1 to 1000. A zero-filled
        // record has a count of 0, which is what an empty pattern is.
        WriteBytes(blankPat, QByteArray(1001 * kPatternRecordSize, '\0'));
    }
    QString blankPat;
};

} // namespace

TEST_F(LibraryDialogs, EditInThePatternDialogRedrawsFromTheSavedLibrary)
{
    TPatternDlg dlg(blankPat, false);
    dlg.SelectNumber(5);
    // The preview of an empty pattern is its outline only.
    const QImage before = dlg.PreviewImage->image();
    // The handler is set up before EditClick, because the editor is modal: EditClick returns only
    // once the editor has closed, and nothing after it could draw or press OK.
    test::WhenModalOpens<TPatternEditorForm>([](TPatternEditorForm* form) {
        // Grid points lie 10 pixels apart with the origin at pixel (5, 145), so this diagonal
        // covers (45 - 5) / 10 = 4 steps across and (145 - 105) / 10 = 4 up. It must not be flat,
        // since the editor refuses a cell without height.
        Drag(form->CellImage(), {5, 145}, {45, 105});
        form->OkClick();
    });
    dlg.EditClick();
    EXPECT_FALSE(PatternIsEmpty(blankPat, 5));
    // The saved segment adds dark pixels to the outline, so more ink than before shows that the
    // preview was redrawn after the editor closed.
    EXPECT_GT(Ink(dlg.PreviewImage->image()), Ink(before));
    EXPECT_EQ(dlg.Fill().pattern, 5);
}

// Runs the dialog once for each case against a freshly blanked target. The first three cases must
// leave the file untouched; the last one agrees to a shortened import and must copy just what
// fits.
TEST_F(LibraryDialogs, RangeImportDialogChecksBeforeItCopies)
{
    const QByteArray before = ReadBytes(blankPat);
    struct Case {
        const char* what;
        QString source;
        int from, to, insertAt;
        plat::Answer answer;
        bool closes;
        QString message; // the first message shown, if any
        bool copies;
    };
    // The overflow cases ask for patterns 10 to 20, which is 20 - 10 + 1 = 11, inserted at 995.
    // From 995 to 1000 there are 1000 - 995 + 1 = 6 places. The same question is answered with
    // Cancel in one case and with OK in the other.
    const Case cases[] = {
        {"end before start", pat, 20, 10, 1, plat::ansOk, false,
         QStringLiteral("The starting pattern index can't be greater than the ending index."), false},
        {"same file", blankPat, 1, 5, 50, plat::ansOk, false,
         QStringLiteral("Use the Edit Pattern/Import when the patterns are in the same file."), false},
        {"too many, cancelled", pat, 10, 20, 995, plat::ansCancel, false,
         QStringLiteral("You are importing more patterns (11) then you have room for (6).\r\nDescrease the number of "
                        "patterns or move the insertion start index or\r\ncontinue and only import 6 patterns."),
         false},
        {"too many, continued", pat, 10, 20, 995, plat::ansOk, true, QStringLiteral("You are importing"), true},
    };
    const std::set<int> sourceFull = NonEmptyNumbers(pat, kPatternRecordSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target and the captured messages are reset for each case, so that front() below is
        // this case's own first message and no earlier write can pass for this one's.
        WriteBytes(blankPat, before);
        answers.messages.clear();
        answers.answer = c.answer;
        TImportPatternsFrm frm(blankPat);
        EXPECT_FALSE(frm.OKBtn->isEnabled()); // no source yet
        frm.SetSource(c.source);
        EXPECT_TRUE(frm.OKBtn->isEnabled());
        frm.ImportFromEd->SetValue(c.from);
        frm.ImportToEd->SetValue(c.to);
        frm.InsertToEd->SetValue(c.insertAt);
        frm.OkClick();
        EXPECT_EQ(frm.result() == QDialog::Accepted, c.closes);
        ASSERT_FALSE(answers.messages.empty());
        // A prefix is enough: the continued case gives only the opening words, as the cancelled
        // case already checks the full text with both numbers.
        EXPECT_TRUE(answers.messages.front().text.startsWith(c.message)) << answers.messages.front().text.toStdString();
        // This picks out the two outright refusals. The cancelled overflow is left out because its
        // question needs a Cancel button.
        if (c.answer == plat::ansOk && !c.copies) {
            // A refusal is a plain box: OK only, never the message window
            // whose Cancel ends the program.
            EXPECT_EQ(answers.messages.front().buttons, unsigned(plat::ansOk));
            EXPECT_FALSE(answers.messages.front().ownWindow);
        }
        if (c.copies) {
            // Source patterns 10 to 15 land in 995 to 1000, byte for byte.
            const QByteArray source = ReadBytes(pat), target = ReadBytes(blankPat);
            ASSERT_EQ(target.size(), 1001 * kPatternRecordSize);
            // Source n goes to n - 10 + 995, so 10 lands in 995 and 15 in 1000. Patterns 16 to 20
            // have no place left and are dropped.
            for (int n = 10; n <= 15; ++n)
                EXPECT_EQ(target.mid(qsizetype(n - 10 + 995) * kPatternRecordSize, kPatternRecordSize),
                          source.mid(qsizetype(n) * kPatternRecordSize, kPatternRecordSize))
                    << n;
            // Guards the comparison above: had the source patterns been empty, they would equal
            // the blank target even if nothing had been copied.
            EXPECT_TRUE(sourceFull.count(10) > 0 || sourceFull.count(11) > 0);
            // Records 0 to 994 lie before the insertion point and must keep their old bytes. The
            // size check above shows that the import did not lengthen the file.
            EXPECT_EQ(target.left(995 * kPatternRecordSize), before.left(995 * kPatternRecordSize));
        } else {
            EXPECT_EQ(ReadBytes(blankPat), before);
        }
    }
}

TEST_F(LibraryDialogs, SymbolMoveFromTheDialogRefusesAnOverlap)
{
    const QByteArray before = ReadBytes(sym);
    TSymbolDialog dlg(sym, QStringLiteral("5\\0"), false, false);
    test::WhenModalOpens<TMoveRangeFrm>([](TMoveRangeFrm* frm) {
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Move Symbols"));
        EXPECT_FALSE(frm->SourceFileGroup->isVisibleTo(frm));
        EXPECT_EQ(frm->FromStartEd->AsInteger(), 5); // preset to the selected symbol
        // Moving 5 to 10 so that it starts at 7 would fill 7 to 12, and 7 to 10 belong to the
        // source as well. That is the overlap the move has to refuse.
        frm->FromEndEd->SetValue(10);
        frm->ToStartEd->SetValue(7);
        frm->accept();
    });
    dlg.MoveClick();
    EXPECT_EQ(ReadBytes(sym), before);
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_TRUE(answers.messages.front().text.contains(QStringLiteral("overlaps")));

    // A move that fits goes through.
    ASSERT_FALSE(SymbolIsEmpty(sym, 5));
    // Both preconditions matter: a full source and an empty destination make the two checks after
    // the move show that symbol 5 really changed places.
    ASSERT_TRUE(SymbolIsEmpty(sym, 900));
    // Only the destination is changed here; both ends of the source range stay as the dialog
    // presets them for the selected symbol.
    test::WhenModalOpens<TMoveRangeFrm>([](TMoveRangeFrm* frm) {
        frm->ToStartEd->SetValue(900);
        frm->accept();
    });
    dlg.MoveClick();
    // The source has to be empty afterwards, which tells a move from a copy.
    EXPECT_TRUE(SymbolIsEmpty(sym, 5));
    EXPECT_FALSE(SymbolIsEmpty(sym, 900));
}

// A range that ends before it starts (Start 5, End 2), typed into the Move
// and the Import dialogs, is refused with a message naming both numbers;
// nothing is written.
TEST_F(LibraryDialogs, SymbolMoveAndImportRefuseAReversedRange)
{
    const QByteArray before = ReadBytes(sym);
    TSymbolDialog dlg(sym, QStringLiteral("5\\0"), false, false);
    // Enters the range with key presses and presses OK with the mouse, so the edits' own key
    // handling takes part, unlike a direct SetValue. Both dialogs below use it.
    auto typeRange = [](TMoveRangeFrm* frm) {
        for (auto [edit, text] : {std::pair{frm->FromStartEd, "5"}, {frm->FromEndEd, "2"}, {frm->ToStartEd, "900"}}) {
            edit->setFocus();
            // Selecting the preset text first makes the typed digits replace it; otherwise they
            // would be added to the number already there.
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    };
    test::WhenModalOpens<TMoveRangeFrm>(typeRange);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("MoveButton")), Qt::LeftButton);
    EXPECT_EQ(ReadBytes(sym), before);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages.front().text,
              QStringLiteral("The starting symbol index (5) can't be greater than the ending index (2). Nothing was moved."));
    EXPECT_EQ(answers.messages.front().kind, plat::MessageKind::Warning);

    // The import of a reversed range from another library says so alike.
    const QString other = dir.filePath(QStringLiteral("other.sym"));
    // The source is a copy under another name, so the target's own bytes can be compared on their
    // own after the import.
    ASSERT_TRUE(QFile::copy(sym, other));
    // The messages of the refused move are dropped, because the check below wants exactly one from
    // the import.
    answers.messages.clear();
    test::WhenModalOpens<TMoveRangeFrm>([&](TMoveRangeFrm* frm) {
        frm->SetSource(other);
        typeRange(frm);
    });
    dlg.ImportClick();
    EXPECT_EQ(ReadBytes(sym), before);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages.front().text.endsWith(QStringLiteral("Nothing was imported.")))
        << answers.messages.front().text.toStdString();
    // The library functions are called directly as well. They must refuse the reversed range by
    // throwing, so the rule also holds for callers that do not go through the dialog.
    EXPECT_THROW(MoveSymbolRange(sym, 5, 2, 900), ELibraryError);
    EXPECT_THROW(ImportSymbolRange(other, sym, 5, 2, 900), ELibraryError);
    EXPECT_EQ(ReadBytes(sym), before);
}

// A metafile added as a raster symbol is drawn at the symbol's size, not
// made at its frame's size first: a drawing whose frame is 30000 pixels a
// side (dark on its left half) becomes a symbol dark on its left.
TEST_F(LibraryDialogs, AMetafileBecomesASymbolDrawnAtTheSymbolsSize)
{
    TSymbolDialog dlg(sym, QStringLiteral("1\\0"), true, false);
    // At four bytes a pixel, a bitmap of this frame would take 30000 * 30000 * 4 = 3.6 billion
    // bytes, so a picture made at the frame's size first would be far too large.
    plat::WmfCanvas wmf(plat::Size{30000, 30000}, 96, false);
    wmf.setPen(plat::Pen{plat::psClear, 0, 0});
    // The left half ends at 15000 of 30000, which becomes column 32 of the 64-pixel symbol.
    wmf.fillRect(plat::Rect{0, 0, 15000, 30000}, plat::Brush::solid(plat::clBlack));
    const QString file = dir.filePath(QStringLiteral("Wide Drawing.wmf"));
    WriteBytes(file, wmf.finish());
    answers.messages.clear();
    EXPECT_TRUE(dlg.AddSymbols({file}));
    // Each captured message becomes a test failure carrying its text, so an unexpected refusal
    // explains itself in the log.
    for (const auto& m : answers.messages)
        ADD_FAILURE() << m.text.toStdString();
    const int index = raster.IndexOf(QStringLiteral("Wide Drawing"));
    ASSERT_GE(index, 0);
    const QImage added = raster.GetBitmap(index);
    ASSERT_EQ(added.size(), QSize(64, 64));
    // Columns 8 and 56 lie well inside the two halves, clear of the edge at 32. Grey levels are
    // compared with the middle value, so the exact colours of the symbol's palette do not matter.
    EXPECT_LT(qGray(added.pixel(8, 32)), 128);
    EXPECT_GT(qGray(added.pixel(56, 32)), 128);
}

// The steps build on one another in a single dialog: add, refuse, rename, add a GIF, then cancel.
// The fixture's raster list shows the dialog's edits at once, so it is checked after each step.
TEST_F(LibraryDialogs, RasterPageAddsRenamesAndDeletes)
{
    TSymbolDialog dlg(sym, QStringLiteral("1\\0"), true, false);
    const int count = raster.Count();
    // The rename step needs at least one other entry whose name can clash.
    ASSERT_GT(count, 1);

    // Makes sure the name is free beforehand; otherwise finding it later would not prove that the
    // file was added.
    ASSERT_LT(raster.IndexOf(QStringLiteral("Quartz Vein")), 0);
    // A 32 x 32 colour picture becomes a 64 x 64 one-bit symbol named after
    // the file; adding it again changes nothing.
    QImage star(32, 32, QImage::Format_RGB32);
    // A pale ground with a dark diagonal gives the reduction to one bit two clearly different
    // tones.
    star.fill(qRgb(200, 220, 255));
    for (int i = 0; i < 32; ++i)
        star.setPixel(i, i, qRgb(0, 0, 128));
    const QString starFile = dir.filePath(QStringLiteral("Quartz Vein.bmp"));
    ASSERT_TRUE(star.save(starFile, "BMP"));
    EXPECT_TRUE(dlg.AddSymbols({starFile}));
    const int index = raster.IndexOf(QStringLiteral("Quartz Vein"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(dlg.SelectedRaster(), index);
    const QImage added = raster.GetBitmap(index);
    EXPECT_EQ(added.size(), QSize(64, 64));
    EXPECT_EQ(added.depth(), 1);
    EXPECT_EQ(dlg.SymNameCmb->count(), count + 1);
    // Only the count is checked for the second add; what the call returns is left open.
    dlg.AddSymbols({starFile});
    EXPECT_EQ(raster.Count(), count + 1);

    // A file that is no picture is refused by name.
    const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
    // The bytes are no picture although the name ends in .bmp, so the refusal has to come from
    // reading the content.
    WriteBytes(bad, QByteArray("not a picture at all"));
    answers.messages.clear();
    EXPECT_FALSE(dlg.AddSymbols({bad}));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages.front().text.contains(bad));
    // ... and says why.
    EXPECT_TRUE(answers.messages.front().text.contains(QStringLiteral("Not a bitmap file")))
        << answers.messages.front().text.toStdString();
    EXPECT_EQ(answers.messages.front().buttons, unsigned(plat::ansOk));
    EXPECT_FALSE(answers.messages.front().ownWindow);
    EXPECT_EQ(raster.Count(), count + 1);


    // Renames: another case of its own name is fine; another entry's name
    // (in any case) and an empty name are refused.
    auto rename = [&](const QString& name) {
        // The lookup takes the lower-case name even while the entry is still called "Quartz Vein",
        // so it relies on IndexOf ignoring case. A refused rename leaves the entry findable for
        // the next call.
        dlg.SelectRaster(raster.IndexOf(QStringLiteral("quartz vein")));
        dlg.RenameBtn->setChecked(true);
        EXPECT_TRUE(dlg.RenameEd->isVisibleTo(&dlg) || !dlg.isVisible());
        // The text has to be set while the button is down: checking it starts the rename, and
        // releasing it applies what the edit holds.
        dlg.RenameEd->setText(name);
        dlg.RenameBtn->setChecked(false);
    };
    rename(QStringLiteral("quartz vein"));
    EXPECT_GE(raster.IndexOf(QStringLiteral("quartz vein")), 0);
    // IndexOf ignores case and cannot tell the old spelling from the new one, so the stored name
    // itself is compared.
    EXPECT_EQ(raster.Name(raster.IndexOf(QStringLiteral("quartz vein"))), QStringLiteral("quartz vein"));
    // Takes entry 0, or entry 1 when entry 0 is the one being renamed, so the name tried below
    // belongs to a different entry.
    const QString other = raster.Name(0) == QStringLiteral("quartz vein") ? raster.Name(1) : raster.Name(0);
    // The upper-case form shows that the duplicate check ignores case. For the empty name one
    // message is required, but its wording is not checked.
    for (const QString& refused : {other.toUpper(), QString()}) {
        answers.messages.clear();
        rename(refused);
        ASSERT_EQ(answers.messages.size(), 1u);
        if (!refused.isEmpty())
            EXPECT_EQ(answers.messages.front().text, QStringLiteral("Duplicate name!"));
        EXPECT_EQ(raster.Name(raster.IndexOf(QStringLiteral("quartz vein"))), QStringLiteral("quartz vein"));
        EXPECT_EQ(raster.Count(), count + 1);
    }

    // A GIF is read as every other kind is.
    const QString gif = dir.filePath(QStringLiteral("Mica Flake.gif"));
    WriteBytes(gif, picturekinds::GifOf(star, false, -1));
    answers.messages.clear();
    EXPECT_TRUE(dlg.AddSymbols({gif}));
    for (const auto& m : answers.messages)
        ADD_FAILURE() << m.text.toStdString();
    ASSERT_GE(raster.IndexOf(QStringLiteral("Mica Flake")), 0);
    EXPECT_EQ(raster.GetBitmap(raster.IndexOf(QStringLiteral("Mica Flake"))).size(), QSize(64, 64));
    // The two additions that stay are the BMP and the GIF. The repeated file, the bad file and the
    // refused renames add nothing.
    EXPECT_EQ(raster.Count(), count + 2);

    // Cancel drops the dialog's raster edits: the library is read again.
    dlg.reject();
    EXPECT_EQ(raster.Count(), count);
    EXPECT_LT(raster.IndexOf(QStringLiteral("quartz vein")), 0);
}

TEST_F(LibraryDialogs, RasterDeleteIsKeptByOkAndUndoneByCancel)
{
    // Entry 1 is chosen so that an entry stands before it, which the selection can fall back to
    // after the delete.
    const QString victim = raster.Name(1);
    const int count = raster.Count();
    {
        // The reference carries the symbol's name, from which the dialog opens on the raster page
        // with that entry selected.
        TSymbolDialog dlg(sym, QStringLiteral("B\\") + victim + QStringLiteral("\\0\\16777215\\N"), true, false);
        EXPECT_TRUE(dlg.RasterPage());
        EXPECT_EQ(dlg.SelectedRaster(), 1);
        dlg.DeleteSymbolClick();
        EXPECT_EQ(raster.Count(), count - 1);
        EXPECT_EQ(dlg.SelectedRaster(), 0); // the entry before it
        dlg.reject();
        // After Cancel the victim must be back at its old position, not merely somewhere in the
        // list.
        EXPECT_EQ(raster.IndexOf(victim), 1);
    }
    {
        // The same reference works again only because the cancelled dialog put the entry back.
        TSymbolDialog dlg(sym, QStringLiteral("B\\") + victim + QStringLiteral("\\0\\16777215\\N"), true, false);
        dlg.DeleteSymbolClick();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // A new list is loaded from the file, since the shared one would show the delete even if OK
    // had never written it.
    TBMPList fresh;
    fresh.LoadFromFile(rsf);
    EXPECT_EQ(fresh.Count(), count - 1);
    EXPECT_LT(fresh.IndexOf(victim), 0);

    // OK on the bitmap page with nothing selected gives an empty name.
    TSymbolDialog dlg(sym, QStringLiteral("B\\nothing-of-that-name\\0\\16777215\\N"), true, false);
    EXPECT_EQ(dlg.SelectedRaster(), -1);
    RasterSymbolRef ref;
    // The dialog's reference is parsed back: -1 means that no entry matches, and the parsed name
    // must be empty, not the unknown name the dialog was opened with.
    EXPECT_EQ(raster.ParseSymbolRef(dlg.Reference(), ref), -1);
    EXPECT_TRUE(ref.name.isEmpty());
}

// The printed index of the shipped pattern library, on the PDF file printer:
// one numbered cell for every non-empty pattern, and no other number.
TEST_F(LibraryDialogs, PrintedPatternIndexNumbersEveryNonEmptyPattern)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    const QString out = dir.filePath(QStringLiteral("index.pdf"));
    // Stands in for the print dialog: it names the output file and returns true as if the user had
    // pressed OK. It holds out by reference, so it may only run while this test's locals exist.
    LibraryWindowHooks().printDialog = [&](QWidget*, QPrinter& printer) {
        printer.setOutputFileName(out);
        return true;
    };
    TPatIndexFrm frm(false);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Create a Pattern Index"));
    EXPECT_EQ(frm.PatsPerRow->AsInteger(), 10);
    EXPECT_TRUE(frm.PrintSetupBtn->isEnabled());
    // The page width belongs to the bitmap output and is disabled while the index goes to a
    // printer.
    EXPECT_FALSE(frm.PageWidth->isEnabled());
    frm.OkClick();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    ASSERT_TRUE(QFile::exists(out));

    const std::set<int> expected = NonEmptyNumbers(pat, kPatternRecordSize);
    // A library with hardly any patterns would make the comparison below prove little.
    ASSERT_GT(expected.size(), 5u);
    // The "-" sends the text to standard output, where RunTool picks it up. Should the tool not
    // run, the text is empty and the comparison with the expected numbers fails.
    const QString text = RunTool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
    // A multiset keeps repeats. With 3, 3, 7 shown and 3, 7 expected, the plain sets would agree,
    // and only the sizes, 3 against 2, would give the repeat away.
    std::multiset<int> shown;
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = token.toInt(&ok);
        // Each piece of text must be a whole number, so a heading or any other word on the page
        // fails here.
        EXPECT_TRUE(ok) << token.toStdString();
        shown.insert(n);
    }
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()), expected);
    EXPECT_EQ(shown.size(), expected.size()); // each once
}

TEST_F(LibraryDialogs, IndexOfTwoPatternsPutsThemSideBySide)
{
    // Only patterns 3 and 700 are drawn.
    {
        // One record buffer is filled once and written under both numbers. The block ends the
        // object's life before the index form is made.
        pattern_object lib(blankPat);
        lib.Pattern().count = 1;
        lib.Pattern().cellWidth = 5;
        lib.Pattern().cellHeight = 5;
        lib.Pattern().segments[0] = TPatternSegment{0, 0, 5, 5};
        lib.WritePattern(3);
        lib.WritePattern(700);
    }
    // The form is given no file name; it finds its library through this setting, which therefore
    // has to be changed before the form is used.
    gLogSettings.FilesVectorPatterns = blankPat;
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    const QString out = dir.filePath(QStringLiteral("two.pdf"));
    LibraryWindowHooks().printDialog = [&](QWidget*, QPrinter& printer) {
        printer.setOutputFileName(out);
        return true;
    };
    TPatIndexFrm frm(false);
    frm.OkClick();
    // With -layout, text at the same height on the page stays on one line, so two cells side by
    // side come out as a single line.
    const QStringList lines = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Blank lines, including one that holds only a form feed, are dropped. Runs of spaces shrink
    // to one, so the gap between the two cells does not affect the comparison.
    QStringList numbered;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            numbered << l.simplified();
    ASSERT_EQ(numbered.size(), 1);
    EXPECT_EQ(numbered.front(), QStringLiteral("3 700"));
}

TEST_F(LibraryDialogs, IndexSavedAsABlackAndWhiteBitmap)
{
    const QString out = dir.filePath(QStringLiteral("index.bmp"));
    LibraryWindowHooks().saveFile = [&](QWidget*, const QString&, const QString&, const QString&, const QString&) {
        return out;
    };
    TPatIndexFrm frm(true);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Create a Symbol Index"));
    EXPECT_EQ(frm.PerRowLabel->text(), QStringLiteral("Symbols per Row"));
    EXPECT_EQ(frm.PatsPerRow->AsInteger(), 20);
    // Choosing the file output swaps the controls: the page width becomes editable and the printer
    // setup is disabled.
    frm.MetafileRb->setChecked(true);
    EXPECT_TRUE(frm.PageWidth->isEnabled());
    EXPECT_FALSE(frm.PrintSetupBtn->isEnabled());
    // At 96 pixels an inch, 6.5 inches give 6.5 * 96 = 624 pixels, the width checked below.
    frm.PageWidth->SetValue(6.5);
    frm.OkClick();
    ASSERT_TRUE(QFile::exists(out));
    // ImageMagick reads it as a one-bit picture 6.5 inches wide at 96 ppi.
    const QString info = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%z %w %k"), out});
    // The three fields are the bit depth, the width in pixels and the number of different colours.
    const QStringList parts = info.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3) << info.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("1"));
    EXPECT_EQ(parts[1], QStringLiteral("624"));
    EXPECT_EQ(parts[2], QStringLiteral("2")); // black and white
    const QImage img(out);
    EXPECT_EQ(img.depth(), 1);
    // Its rows hold the symbols: 20 per row.
    const int rows = (int(NonEmptyNumbers(sym, kSymbolRecordSize).size()) + 19) / 20;
    // The row count is rounded up: 41 symbols would give (41 + 19) / 20 = 3 rows. Rows of equal
    // height make the picture's height a multiple of that count.
    EXPECT_EQ(img.height() % rows, 0);

    // A page width of 0 is refused.
    QFile::remove(out);
    // The earlier picture has been removed, so a missing file at the end shows that the refused
    // form wrote nothing.
    answers.messages.clear();
    TPatIndexFrm zero(false);
    zero.MetafileRb->setChecked(true);
    zero.PageWidth->SetValue(0);
    zero.OkClick();
    EXPECT_FALSE(QFile::exists(out));
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_EQ(answers.messages.front().text, QStringLiteral("The Page Width must be greater than 0"));
}

TEST_F(LibraryDialogs, IndexWithoutAPrinterSaysSo)
{
    // The printer has to be taken away before the form is made, so that the form meets a system
    // without one from the start.
    plat::UseNoPrinter();
    TPatIndexFrm frm(false);
    EXPECT_EQ(frm.PageWidth->Value(), 8.0);
    frm.OkClick();
    // Printers are restored before the checks, because a failing ASSERT leaves the test at once
    // and would skip a later restore.
    plat::ResetPrinters();
    EXPECT_NE(frm.result(), QDialog::Accepted);
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_EQ(answers.messages.front().text,
              QStringLiteral("No default printer has been installed.\r\n\r\nUse the Window's Control Panel to install a "
                             "printer."));
}

TEST_F(LibraryDialogs, PatternGridColumnsFollowTheDialogWidth)
{
    struct Case {
        int grid, form, columns, rows;
    };
    // A grid 520 wide would hold ten 50-pixel cells, yet a form 505 wide allows only 9, so the
    // form's width limits the count too. Nine columns need 112 rows, as 9 * 111 = 999 leaves one
    // pattern over. A grid narrower than one cell still gets one column.
    for (const Case& c : {Case{520, 540, 10, 100}, Case{520, 505, 9, 112}, Case{50, 60, 1, 1000}, Case{10, 20, 1, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.grid << " in " << c.form);
        EXPECT_EQ(TPatternDlg::GridColumns(c.grid, c.form), c.columns);
        EXPECT_EQ(TPatternDlg::GridRows(c.columns), c.rows);
    }
    // In a dialog 505 wide the last row holds pattern 1000 alone: a click
    // after it keeps 1000 selected.
    TPatternDlg dlg(pat, false);
    dlg.resize(505, 460);
    // The grid is sized directly, so the pair 520 and 505 is the one from the table, with its 9
    // columns.
    dlg.Grid->resize(520, dlg.Grid->height());
    ASSERT_EQ(dlg.Grid->columns(), 9);
    dlg.SelectNumber(1000);
    // Rows 0 to 110 hold patterns 1 to 999, so row 111 begins with 1000. This point is the middle
    // of the second cell there, which would be number 1001.
    const QPoint after(50 + 25, 111 * 50 + 25);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument gives the state after the event, so it is empty for the release.
        QMouseEvent e(type, QPointF(after), dlg.Grid->mapToGlobal(QPointF(after)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.Grid, &e);
    }
    EXPECT_EQ(dlg.Selected(), 1000);
    // A click on the first cell of that row selects 1000 as well.
    const QPoint last(25, 111 * 50 + 25);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(last), dlg.Grid->mapToGlobal(QPointF(last)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Another pattern is selected first; otherwise 1000 would still be selected from before and
    // the click would prove nothing.
    dlg.SelectNumber(3);
    QApplication::sendEvent(dlg.Grid, &press);
    EXPECT_EQ(dlg.Selected(), 1000);
}

// Save As copies the library under the new name and goes on with the copy.
TEST_F(LibraryDialogs, PatternSaveAsGoesOnWithTheCopy)
{
    const QString copy = dir.filePath(QStringLiteral("copy.pat"));
    // The target already exists with other content, so equal bytes at the end show that it was
    // replaced as a whole.
    WriteBytes(copy, QByteArray("an older file that is replaced"));
    LibraryWindowHooks().saveFile = [&](QWidget*, const QString& title, const QString&, const QString& ext,
                                        const QString&) {
        EXPECT_EQ(title, QStringLiteral("Save Pattern File"));
        EXPECT_EQ(ext, QStringLiteral("pat"));
        return copy;
    };
    TPatternDlg dlg(pat, false);
    dlg.SaveAsClick();
    EXPECT_EQ(dlg.FileName(), copy);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Pattern - ") + copy);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(pat));
}

// "Import Symbols..." takes a range from another library chosen in its
// range dialog.
TEST_F(LibraryDialogs, SymbolImportFromAnotherLibrary)
{
    const QString target = dir.filePath(QStringLiteral("target.sym"));
    WriteBytes(target, QByteArray(1001 * kSymbolRecordSize, '\0'));
    // Stands in for the file dialog and returns the full library, so Browse in the range dialog
    // picks it without a user.
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString&, const QString& filter, const QString&, bool) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Symbol Files (*.sym)")));
        return QStringList{sym};
    };
    TSymbolDialog dlg(target, QStringLiteral("1\\0"), false, false);
    test::WhenModalOpens<TMoveRangeFrm>([](TMoveRangeFrm* frm) {
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Import Symbols"));
        EXPECT_TRUE(frm->SourceFileGroup->isVisibleTo(frm));
        // With symbol 1 selected, the destination is preset to 2.
        EXPECT_EQ(frm->ToStartEd->AsInteger(), 2);
        // Pressing Browse runs the openFiles hook above, which supplies the source library.
        frm->findChild<QPushButton*>(QStringLiteral("BrowseBtn"))->click();
        frm->FromStartEd->SetValue(1);
        frm->FromEndEd->SetValue(4);
        frm->ToStartEd->SetValue(300);
        frm->accept();
    });
    dlg.ImportClick();
    const QByteArray source = ReadBytes(sym), after = ReadBytes(target);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after.mid(qsizetype(300 + i) * kSymbolRecordSize, kSymbolRecordSize),
                  source.mid(qsizetype(1 + i) * kSymbolRecordSize, kSymbolRecordSize))
            << i;
    // Without this check, four empty source symbols would compare equal to the blank target.
    // Symbol 304 must stay empty, as 1 to 4 fill just 300 to 303.
    EXPECT_FALSE(SymbolIsEmpty(target, 300));
    EXPECT_TRUE(SymbolIsEmpty(target, 304));
}

// A damaged symbol library (not a whole number of records) is named when the
// dialog opens it, once, and nothing is written to it; Edit then does
// nothing. A sound library opens without a word.
TEST_F(LibraryDialogs, TheSymbolDialogNamesADamagedLibraryWhenItOpensIt)
{
    {
        TSymbolDialog sound(sym, QStringLiteral("5\\0"), false, false);
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front().text.toStdString();
    }
    const QString damaged = dir.filePath(QStringLiteral("damaged.sym"));
    QByteArray bytes = ReadBytes(sym);
    // Cutting off 7 bytes leaves the last record incomplete.
    bytes.chop(7);
    WriteBytes(damaged, bytes);
    TSymbolDialog dlg(damaged, QStringLiteral("5\\0"), false, false);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].text.contains(damaged)) << answers.messages[0].text.toStdString();
    EXPECT_TRUE(answers.messages[0].text.contains(QStringLiteral("not a symbol library")))
        << answers.messages[0].text.toStdString();
    // No handler waits for an editor here, so the call has to come back by itself. The count of 1
    // below shows that it does not repeat the message.
    dlg.EditClick();
    EXPECT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(damaged), bytes);
}
