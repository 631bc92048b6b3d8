#include <gtest/gtest.h>

#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "compiler/CompileDataFile.h"
#include "foundation/Settings.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"
#include "support/FullTmpfs.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray joinLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += plat::ToWindows1252(l) + "\r\n";
    return out;
}

QString everyKindFile() { return QStringLiteral(CORVANE_TEST_DATA "/every_kind.dat"); }
QString sampleFile() { return QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"); }

struct CommaLocale {
    CommaLocale()
    {
        plat::UserLocale l;
        l.decimalSeparator = QLatin1Char(',');
        l.thousandsSeparator = QLatin1Char('.');
        plat::UserLocale::set(l);
    }
    ~CommaLocale() { plat::UserLocale::reset(); }
};

struct DataFileFixture : ::testing::Test {
    void SetUp() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(DataFileFixture, EverySectionKindWritesBackByteIdentical)
{
    TDataDocument doc;
    const TDataFileReadResult r = ReadDataFile(doc, everyKindFile());
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    // SETUP, notes, two edit-text groups and one page per section.
    EXPECT_EQ(doc.PageCount(), 1 + 1 + 2 + 17);
    EXPECT_EQ(joinLines(DataFileLines(doc, false)), readAll(everyKindFile()));
}

TEST_F(DataFileFixture, EverySectionKindWritesBackByteIdenticalUnderACommaLocale)
{
    CommaLocale comma;
    TDataDocument doc;
    ReadDataFile(doc, everyKindFile());
    // Numbers show with the user's separator; texts with commas stay.
    EXPECT_EQ(doc.Setup()->Cell(1, 2), QStringLiteral("1000,5"));
    TDataPage* well = doc.FindDataPage(16, QStringLiteral("WELL"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->Cell(1, 4), QStringLiteral("steel, 5"));
    EXPECT_EQ(well->Cell(2, 5), QStringLiteral("0,5"));
    TDataPage* hist = doc.FindDataPage(9, QStringLiteral("MOISTURE"));
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->Cell(2, 2), QStringLiteral("wet, 1")); // no number: unchanged
    const QStringList expected = plat::SplitLines(QString::fromLatin1(readAll(everyKindFile())));
    const QStringList written = DataFileLines(doc, false);
    for (int i = 0; i < std::min(expected.size(), written.size()); ++i)
        ASSERT_EQ(written[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(joinLines(written), readAll(everyKindFile()));
}

TEST_F(DataFileFixture, PagesCarryTheFileCellsAndWidths)
{
    TDataDocument doc;
    ReadDataFile(doc, everyKindFile());
    EXPECT_EQ(doc.Comments, (QStringList{"A file with every section kind", "Second comment line"}));
    ASSERT_NE(doc.NotesPage(), nullptr);
    EXPECT_EQ(doc.NotesPage()->Cell(1, 1), QStringLiteral("Drilled with a mud rotary rig./*Water level 11.2 m below ground."));
    EXPECT_EQ(doc.NotesPage()->ColWidth(1), 560);
    TDataPage* lith = doc.FindDataPage(5, QStringLiteral("lithology"));
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(2, 3), QStringLiteral("0/2/255"));
    EXPECT_TRUE(lith->Cell(2, 4).startsWith(QStringLiteral("Grey fissile shale")));
    EXPECT_TRUE(lith->Cell(2, 4).endsWith(QStringLiteral("/*occasional sandstone stringers.")));
    EXPECT_EQ(lith->Cell(3, 2), QStringLiteral("limestone, grey"));
    EXPECT_EQ(lith->ColWidth(4), 408);
    EXPECT_EQ(doc.Setup()->ColWidth(0), 84);
    TDataPage* sym = doc.FindDataPage(13, QStringLiteral("FOSSILS"));
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->Cell(1, 1), QStringLiteral("-6")); // the base comes last in the file
    EXPECT_EQ(sym->Cell(1, 2), QStringLiteral("1\\255"));
    int type = 0;
    QString group;
    for (int i = 1; i < doc.PageCount(); ++i) {
        if (doc.Page(i)->Type == 17) {
            doc.GetGridPageInfo(doc.Page(i), type, group);
            EXPECT_EQ(type, 17);
            EXPECT_EQ(doc.Page(i)->Titles(), (QStringList{"Depth", "RES", "SP"}));
        }
    }
}

TEST_F(DataFileFixture, SaveKeepsABackupAndStampsTheFile)
{
    const QString path = dir.filePath("every.dat");
    ASSERT_TRUE(QFile::copy(everyKindFile(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TDataDocument doc;
    ReadDataFile(doc, path);
    doc.FindDataPage(8, QStringLiteral("GAMMA"))->SetCell(2, 1, QStringLiteral("61"));
    ASSERT_TRUE(WriteDataFile(doc, path, true));
    EXPECT_EQ(readAll(dir.filePath("every.~da")), readAll(everyKindFile()));
    QStringList before = plat::SplitLines(QString::fromLatin1(readAll(everyKindFile())));
    QStringList after = plat::SplitLines(QString::fromLatin1(readAll(path)));
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after[0].startsWith(QStringLiteral(":Last Modified - ")));
    after.removeFirst();
    int differences = 0;
    for (int i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            ++differences;
            EXPECT_EQ(after[i], QStringLiteral("-10\t61"));
        }
    EXPECT_EQ(differences, 1);
    // A second save replaces the old stamp rather than keeping it as a comment.
    TDataDocument again;
    ReadDataFile(again, path);
    ASSERT_TRUE(WriteDataFile(again, path, true));
    EXPECT_EQ(plat::SplitLines(QString::fromLatin1(readAll(path))).size(), before.size() + 1);
}

TEST_F(DataFileFixture, ReadOnlyFileIsRefused)
{
    const QString path = dir.filePath("ro.dat");
    ASSERT_TRUE(QFile::copy(everyKindFile(), path));
    QFile::setPermissions(path, QFile::ReadOwner);
    TDataDocument doc;
    ReadDataFile(doc, path);
    EXPECT_FALSE(WriteDataFile(doc, path, true));
    EXPECT_EQ(readAll(path), readAll(everyKindFile()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ro.~da")));
}

TEST_F(DataFileFixture, SampleReadsAndWritesStably)
{
    TDataDocument doc;
    const TDataFileReadResult r = ReadDataFile(doc, sampleFile());
    EXPECT_FALSE(r.informationLost);
    const QStringList first = DataFileLines(doc, false);
    TDataDocument again;
    ReadDataLines(again, first);
    EXPECT_EQ(DataFileLines(again, false), first);
    TDataPage* inb = again.FindDataPage(27, QStringLiteral("LITHOLOGY"));
    ASSERT_NE(inb, nullptr);
    EXPECT_EQ(inb->Cell(2, 2), QStringLiteral("shale"));
}

TEST_F(DataFileFixture, ReaderEdgeCases)
{
    TDataDocument doc;
    const QStringList lines = {
        "SETUP:\t0\t-100",
        "LITH:\tSand-1", "0\t-1\tsand^", "END-DATA:",
        "LITH:\tSand 1", "0\t-2\tclay^", "END-DATA:",
        "LITH:\tsand-1", "-1\t-3\tsilt^", "END-DATA:",
        "SCALE-TABLE:\tGR", "0\t-10\t0\t100\t", "END-DATA:",
        "NOTE-TEXT:\t", "lost name^",
        "NOTE-TEXT:\tKEPT", "kept text^",
        "this line means nothing",
        // no END-LOG: the file is read to its end
        "CURVE:\tLAST", "5\t6", "END-DATA:",
    };
    const TDataFileReadResult r = ReadDataLines(doc, lines);
    EXPECT_TRUE(r.informationLost);
    ASSERT_EQ(r.errorLines.size(), 1);
    EXPECT_EQ(r.errorLines[0], QStringLiteral("ERROR: Line 18 - this line means nothing"));
    TDataPage* a = doc.FindDataPage(5, QStringLiteral("Sand-1"));
    TDataPage* b = doc.FindDataPage(5, QStringLiteral("Sand 1"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->SheetName, b->SheetName);
    // The second "sand-1" section is a page of its own, after the others
    // (as the compile makes it), its row its own.
    EXPECT_EQ(a->LastUsedRow(), 1);
    EXPECT_EQ(a->Cell(1, 2), QStringLiteral("sand"));
    TDataPage* again = nullptr;
    for (int i = 0; i < doc.PageCount(); ++i)
        if (doc.Page(i) != a && doc.Page(i)->Caption == QStringLiteral("sand-1"))
            again = doc.Page(i);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(doc.IndexOf(again), doc.IndexOf(b));
    EXPECT_EQ(again->LastUsedRow(), 1);
    EXPECT_EQ(again->Cell(1, 2), QStringLiteral("silt"));
    ASSERT_NE(doc.FindDataPage(34, QStringLiteral("GR")), nullptr);
    ASSERT_NE(doc.FindDataPage(8, QStringLiteral("LAST")), nullptr);

    const QStringList out = DataFileLines(doc, false);
    EXPECT_TRUE(out.contains(QStringLiteral("LITH:\tSand-1")));
    EXPECT_TRUE(out.contains(QStringLiteral("LITH:\tSand 1")));
    EXPECT_TRUE(out.contains(QStringLiteral("LITH:\tsand-1")));
    EXPECT_TRUE(out.contains(QStringLiteral("SCALE-TABLE\tGR")));
    // The note after the one without a name is kept.
    EXPECT_TRUE(out.contains(QStringLiteral("NOTE-TEXT:\tKEPT")));
    EXPECT_TRUE(out.contains(QStringLiteral("kept text^")));
}

// A multi-column page without data columns is written with an empty titles
// line; opened again it keeps every row, and saving again writes the same
// lines.
TEST_F(DataFileFixture, MultiColumnPagesWithoutDataColumnsKeepTheirRows)
{
    struct Case {
        int type;
        QStringList titles;
    };
    const Case cases[] = {
        {12, {"Top", "Base"}},
        {17, {"Depth"}},
        {18, {"Top", "Base"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(c.type, c.type == 12 ? QStringLiteral("PCT") : QString());
        ASSERT_NE(page, nullptr);
        page->SetTitles(c.titles);
        for (int r = 1; r <= 3; ++r)
            for (int col = 0; col < int(c.titles.size()); ++col)
                page->SetCell(r, col, QString::number(-r * 10 - col));
        const QStringList written = DataFileLines(doc, false);
        TDataDocument back;
        ReadDataLines(back, written);
        ASSERT_EQ(back.PageCount(), 2);
        const TDataPage* again = back.Page(1);
        EXPECT_EQ(again->LastUsedRow(), 3);
        for (int r = 1; r <= 3; ++r)
            for (int col = 0; col < int(c.titles.size()); ++col)
                EXPECT_EQ(again->Cell(r, col), QString::number(-r * 10 - col)) << r << "," << col;
        EXPECT_EQ(DataFileLines(back, false), written);
    }
    // Without rows too: the page comes back without data columns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(c.type, c.type == 12 ? QStringLiteral("PCT") : QString());
        ASSERT_NE(page, nullptr);
        page->SetTitles(c.titles);
        const QStringList written = DataFileLines(doc, false);
        TDataDocument back;
        ReadDataLines(back, written);
        ASSERT_EQ(back.PageCount(), 2);
        EXPECT_EQ(back.Page(1)->Titles(), c.titles);
        EXPECT_EQ(DataFileLines(back, false), written);
    }
    // A titles line after an empty line is still the titles line.
    TDataDocument doc;
    ReadDataLines(doc, {"SETUP:\t0\t-100", "PERCENT:\tP2", "", "\"sand\"\t\"shale\"", "0\t-1\t40\t60", "END-DATA:"});
    const TDataPage* p = doc.FindDataPage(12, QStringLiteral("P2"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Titles(), (QStringList{"Top", "Base", "sand", "shale"}));
    EXPECT_EQ(p->Cell(1, 3), QStringLiteral("60"));
}

TEST_F(DataFileFixture, BlankSeparatedRows)
{
    TDataDocument doc;
    ReadDataLines(doc, {"SETUP: 0 -100", "INTERBED:  BEDS", "  10 20 SAND", "30 40 CL!AY", "END-DATA:"}, true);
    TDataPage* p = doc.FindDataPage(27, QStringLiteral("BEDS"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Cell(1, 0), QStringLiteral("10"));
    EXPECT_EQ(p->Cell(1, 1), QStringLiteral("20"));
    EXPECT_EQ(p->Cell(1, 2), QStringLiteral("SAND"));
    EXPECT_EQ(p->Cell(2, 2), QStringLiteral("CL"));
    EXPECT_EQ(doc.Setup()->Cell(1, 1), QStringLiteral("-100"));
}

TEST(DataPageRoutines, SplitIdentAndLastRow)
{
    EXPECT_EQ(EntityNameToIdent("Sand-1 (top)"), QStringLiteral("Sand_1__top_"));
    EXPECT_EQ(SplitDescriptionLines(QString()), QStringList{QString()});
    EXPECT_EQ(SplitDescriptionLines(QString(120, 'a')), QStringList{QString(120, 'a')});
    EXPECT_EQ(SplitDescriptionLines(QString(120, 'a') + ' '), (QStringList{QString(120, 'a'), QString()}));
    const QStringList hard = SplitDescriptionLines(QString(250, 'b'));
    ASSERT_EQ(hard.size(), 3);
    EXPECT_EQ(hard[0].size(), 120);
    EXPECT_EQ(hard[2].size(), 10);

    TDataPage page(TPageRole::Data, 8, PageTitles(8), 101);
    EXPECT_EQ(page.LastUsedRow(), 0);
    page.SetCell(7, 1, "  ");
    EXPECT_EQ(page.LastUsedRow(), 0);
    page.SetCell(7, 1, "4");
    EXPECT_EQ(page.LastUsedRow(), 7);
    page.InsertRows(2, 3);
    EXPECT_EQ(page.Cell(10, 1), QStringLiteral("4"));
    page.RemoveRows(2, 3);
    EXPECT_EQ(page.Cell(7, 1), QStringLiteral("4"));
    EXPECT_EQ(GridNameToPageType("MCR_Grid_"), 17);
    EXPECT_EQ(GridNameToPageType("xyz"), 21);
}

TEST(DataDocumentPages, MultiColumnSheetNamesAndEditTexts)
{
    TDataDocument doc;
    TDataPage* m1 = doc.CreateDataPage(17, "Multi-Curve");
    TDataPage* m2 = doc.CreateDataPage(17, "Multi-Curve");
    TDataPage* m3 = doc.CreateDataPage(17, "Multi-Curve");
    EXPECT_EQ(m1->SheetName, QStringLiteral("TabMCR"));
    EXPECT_EQ(m2->SheetName, QStringLiteral("TabMCRx"));
    EXPECT_EQ(m3->SheetName, QStringLiteral("TabMCRxx"));
    TDataPage* e1 = doc.AddEditText("WELL\nBH-1", "");
    TDataPage* e2 = doc.AddEditText("DATE\n2026", "Default");
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(e1->RowCount(), 3);
    TDataPage* g = doc.AddEditText("COUNTY\nNorth", "Location");
    int type = 0;
    QString group;
    doc.GetGridPageInfo(g, type, group);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(group, QStringLiteral("Location"));
    EXPECT_TRUE(doc.HasDataEntity("county", 1));
    TDataPage* x = doc.CreateDataPage(24, "GR\tSP");
    EXPECT_EQ(x->Titles(), (QStringList{"Depth", "GR", "SP"}));
    // A cross plot page carries the "MCR" prefix and so counts as a Multi-Curve page.
    EXPECT_TRUE(doc.HasDataEntity("sp", 8));
}

TEST(DataDocumentPages, SheetNamesStayUniqueWhenPagesComeAndGo)
{
    TDataDocument doc;
    std::vector<TDataPage*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(doc.CreateDataPage(17, "Multi-Curve"));
    // A freed name is given again, the shortest free one first.
    doc.RemovePage(made[1]);
    EXPECT_EQ(doc.CreateDataPage(17, "Multi-Curve")->SheetName, QStringLiteral("TabMCRx"));
    EXPECT_EQ(doc.CreateDataPage(17, "Multi-Curve")->SheetName, QStringLiteral("TabMCRxxxx"));
    doc.ClearPages();
    EXPECT_EQ(doc.CreateDataPage(17, "Multi-Curve")->SheetName, QStringLiteral("TabMCR"));
    // Many pages of one kind: every name differs from every other, ignoring case.
    QSet<QString> names;
    for (int i = 0; i < doc.PageCount(); ++i)
        names.insert(doc.Page(i)->SheetName.toLower());
    for (int i = 0; i < 600; ++i)
        names.insert(doc.CreateDataPage(17, "Multi-Curve")->SheetName.toLower());
    EXPECT_EQ(names.size(), doc.PageCount());
}

// Thousands of pages of one kind keep short sheet names: the first ones
// take 'x' after 'x', later ones a number.
TEST(DataDocumentPages, SheetNamesStayShortWithThousandsOfPagesOfOneKind)
{
    TDataDocument doc;
    QSet<QString> names;
    qsizetype longest = 0;
    for (int i = 0; i < 8000; ++i) {
        const QString name = doc.CreateDataPage(i % 2 ? 17 : 18, "")->SheetName;
        names.insert(name.toCaseFolded());
        longest = std::max(longest, name.size());
        if (i == 16) {
            EXPECT_EQ(name, "TabMHSxxxxxxxx");
        } else if (i == 18) {
            EXPECT_EQ(name, "TabMHSx9");
        }
    }
    EXPECT_EQ(names.size(), 8000);
    EXPECT_LE(longest, 14); // TabMHSxxxxxxxx
}

// ------------------------------------------------------------ compiling

namespace {

struct CompileFromDocument : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
    }
    // The compiled log from the file tree's compile and from a document read
    // from the same file.
    void expectSameLog(const QString& data)
    {
        const QString fromFile = dir.filePath("file.qnt");
        const TCompileOutcome r = CompileDataFile(data, fromFile);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        TDataDocument doc;
        ReadDataFile(doc, data);
        const QString fromEditor = dir.filePath("editor.qnt");
        ASSERT_TRUE(CompileDocumentToFile(doc, QFileInfo(data).absolutePath(), fromEditor));
        const QByteArray a = readAll(fromFile);
        const QByteArray b = readAll(fromEditor);
        EXPECT_GT(a.size(), 400);
        EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CompileFromDocument, SampleCompilesAlikeFromTheEditorAndTheFile)
{
    expectSameLog(sampleFile());
}

TEST_F(CompileFromDocument, EveryKindFileCompilesAlikeFromTheEditorAndTheFile)
{
    const QString data = dir.filePath("every.dat");
    // The two paths differ on purpose for a lithology contact that does not
    // parse (width 0 from the editor, width 1 from the file): here every
    // lithology row has a contact.
    QByteArray text = readAll(everyKindFile());
    ASSERT_TRUE(text.contains("limestone, grey^\r\n"));
    text.replace("limestone, grey^\r\n", "limestone, grey^0/1/0\r\n");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/GRANITE.bmp"),
                            dir.filePath("GRANITE.bmp")));
    expectSameLog(data);
}

TEST_F(CompileFromDocument, RefusedCellIsReported)
{
    TDataDocument doc;
    ReadDataLines(doc, {"SETUP:\t0\t-100", "CURVE:\tGAMMA", "0\t1", "\t5", "END-DATA:"});
    TStoreFillResult fill;
    const QString out = dir.filePath("bad.qnt");
    EXPECT_FALSE(CompileDocumentToFile(doc, dir.path(), out, &fill));
    EXPECT_EQ(fill.errorCode, 32);
    EXPECT_EQ(fill.row, 2);
    EXPECT_EQ(fill.col, 0);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(DataFileFixture, CraftedTitlesAndWidthsStayBounded)
{
    QString titles;
    for (int i = 0; i < 5000; ++i)
        titles += QStringLiteral("\"C%1\" ").arg(i);
    TDataDocument doc;
    const TDataFileReadResult r =
        ReadDataLines(doc, {"SETUP:\t0\t-10", "<COL_WIDTH>\t2147483647\t-5\tx\t</COL_WIDTH>", "MULTICURVE:", titles, "0\t1",
                            "END-DATA:", "END-LOG:"});
    EXPECT_TRUE(r.informationLost);
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(doc.Page(1)->ColCount(), 1 + 1000);
    EXPECT_EQ(doc.Setup()->ColWidth(0), 2147483647); // kept as the file says
    EXPECT_EQ(doc.Setup()->ColWidth(1), 84); // a negative width is ignored
    EXPECT_EQ(doc.Setup()->ColWidth(2), 84); // no number: unchanged
}

// Long texts come back from a save and an open exactly as they were, and the
// row after them is kept: a break before ':' (which would read as a comment
// line), a word longer than a line, a break right after a 120-character word.
TEST_F(DataFileFixture, LongTextsSurviveSaveAndOpenUnchanged)
{
    // The last blank within the first 120 characters stands before ':'.
    const QString colon = QString(111, 'x') + QStringLiteral(" Argile : grise, plastique, avec passees sableuses");
    ASSERT_EQ(colon.indexOf(QStringLiteral(" :")), 118);
    const QString cases[] = {
        colon,
        QString(130, 'a') + QStringLiteral(" then words"),
        QString(240, 'b'),
        QString(250, 'c'),
        QString(120, 'd') + QStringLiteral(" e"),
        QStringLiteral("short : text"),
        QString(100, 'f') + QStringLiteral(" ") + QString(30, 'g') + QStringLiteral(" : h ") + QString(200, 'i'),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        TDataDocument doc;
        ReadDataLines(doc, {"SETUP:\t0\t-100\t", "LITH:\tLITHO", "0\t-10\tclay", "x^0/1/0", "-10\t-20\tsand^",
                            "END-DATA:", "TEXT-COLUMN:\tREMARKS", "-5\ty^", "-15\tlast^", "END-DATA:", "END-LOG:"});
        TDataPage* lith = doc.FindDataPage(5, QStringLiteral("LITHO"));
        TDataPage* remarks = doc.FindDataPage(11, QStringLiteral("REMARKS"));
        ASSERT_NE(lith, nullptr);
        ASSERT_NE(remarks, nullptr);
        lith->SetCell(1, 4, text);
        remarks->SetCell(1, 1, text);
        // Two rounds: a text must not change from one save to the next.
        for (int round = 0; round < 2; ++round) {
            const QStringList lines = DataFileLines(doc, false);
            // No written line inside a text starts with ':'.
            for (const QString& line : lines)
                EXPECT_FALSE(line.startsWith(':')) << line.toStdString();
            TDataDocument back;
            const TDataFileReadResult r = ReadDataLines(back, lines);
            EXPECT_FALSE(r.informationLost);
            lith = back.FindDataPage(5, QStringLiteral("LITHO"));
            remarks = back.FindDataPage(11, QStringLiteral("REMARKS"));
            ASSERT_NE(lith, nullptr);
            ASSERT_NE(remarks, nullptr);
            EXPECT_EQ(lith->Cell(1, 4), text);
            EXPECT_EQ(lith->Cell(1, 3), QStringLiteral("0/1/0"));
            EXPECT_EQ(lith->Cell(2, 2), QStringLiteral("sand"));
            EXPECT_EQ(lith->LastUsedRow(), 2);
            EXPECT_EQ(remarks->Cell(1, 1), text);
            EXPECT_EQ(remarks->Cell(2, 0), QStringLiteral("-15"));
            EXPECT_EQ(remarks->Cell(2, 1), QStringLiteral("last"));
            doc.ClearPages();
            ReadDataLines(doc, lines);
        }
    }
}

// Files written elsewhere: a description line that starts with ':' belongs
// to the text (the compiler reads it so too).
TEST_F(DataFileFixture, ColonLinesInsideATextAreText)
{
    TDataDocument doc;
    const TDataFileReadResult r = ReadDataLines(
        doc, {"SETUP:\t0\t-100\t", "LITH:\tLITHO", "0\t-10\tclay", "Argile", ": grise^0/1/0", "-10\t-20\tsand^",
              "END-DATA:", "TEXT-COLUMN:\tREMARKS", "-5\tNote", ":colon line^", "-15\tnext^", "END-DATA:"});
    EXPECT_FALSE(r.informationLost);
    TDataPage* lith = doc.FindDataPage(5, QStringLiteral("LITHO"));
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(1, 4), QStringLiteral("Argile : grise"));
    EXPECT_EQ(lith->Cell(1, 3), QStringLiteral("0/1/0"));
    EXPECT_EQ(lith->Cell(2, 2), QStringLiteral("sand"));
    TDataPage* remarks = doc.FindDataPage(11, QStringLiteral("REMARKS"));
    ASSERT_NE(remarks, nullptr);
    EXPECT_EQ(remarks->Cell(1, 1), QStringLiteral("Note :colon line"));
    EXPECT_EQ(remarks->Cell(2, 1), QStringLiteral("next"));
}

// A note without its terminator ends before the next keyword line, which is
// read as usual: nothing after it is swallowed into the note.
TEST_F(DataFileFixture, UnterminatedNoteStopsAtTheNextKeywordLine)
{
    struct Case {
        const char* name;
        QStringList after; // the lines after the unterminated note
        std::function<void(TDataDocument&)> check;
    };
    const Case cases[] = {
        {"a section",
         {"LITH:\tLITHO", "0\t-10\tsand^", "END-DATA:"},
         [](TDataDocument& d) {
             TDataPage* p = d.FindDataPage(5, QStringLiteral("LITHO"));
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->Cell(1, 2), QStringLiteral("sand"));
         }},
        {"a second note",
         {"NOTE-TEXT:\tSECOND", "kept^"},
         [](TDataDocument& d) {
             ASSERT_NE(d.NotesPage(), nullptr);
             EXPECT_EQ(d.NotesPage()->Cell(2, 0), QStringLiteral("SECOND"));
             EXPECT_EQ(d.NotesPage()->Cell(2, 1), QStringLiteral("kept"));
         }},
        {"a column-width line",
         {"<COL_WIDTH>\t90\t300\t</COL_WIDTH>", "CURVE:\tGAMMA", "0\t1", "END-DATA:"},
         [](TDataDocument& d) {
             ASSERT_NE(d.NotesPage(), nullptr);
             EXPECT_EQ(d.NotesPage()->ColWidth(1), 300);
             ASSERT_NE(d.FindDataPage(8, QStringLiteral("GAMMA")), nullptr);
         }},
        {"an edit text in lower case",
         {"edit-text:\tWELL", "BH-1"},
         [](TDataDocument& d) { EXPECT_TRUE(d.HasDataEntity(QStringLiteral("WELL"), 1)); }},
        {"a section header written with a blank",
         {"LITH: LITHO", "0 -10 sand^", "END-DATA:"},
         [](TDataDocument& d) { ASSERT_NE(d.FindDataPage(5, QStringLiteral("LITHO")), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataDocument doc;
        const QStringList lines = QStringList{"SETUP:\t0\t-100\t", "NOTE-TEXT:\tFIRST", "line one", "line two"} + c.after;
        const TDataFileReadResult r = ReadDataLines(doc, lines);
        EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
        ASSERT_NE(doc.NotesPage(), nullptr);
        EXPECT_EQ(doc.NotesPage()->Cell(1, 0), QStringLiteral("FIRST"));
        EXPECT_EQ(doc.NotesPage()->Cell(1, 1), QStringLiteral("line one/*line two"));
        c.check(doc);
    }
}

// Note text that only starts with a keyword word stays note text.
TEST_F(DataFileFixture, NoteLinesThatStartWithAKeywordWordStayInTheNote)
{
    TDataDocument doc;
    const QStringList lines = {"SETUP:\t0\t-100\t", "NOTE-TEXT:\tREMARK", "Curve: GR reads high below 40 m,",
                               "lith: see the core photographs.^", "END-LOG:"};
    const TDataFileReadResult r = ReadDataLines(doc, lines);
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    ASSERT_NE(doc.NotesPage(), nullptr);
    EXPECT_EQ(doc.NotesPage()->Cell(1, 1),
              QStringLiteral("Curve: GR reads high below 40 m,/*lith: see the core photographs."));
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("GR reads high below 40 m,")), nullptr);
    // Written and read again, the note is whole and no page is made of
    // its lines; a keyword at the start of a note line gets a blank before
    // its colon (a line a reader could take for a keyword line).
    TDataDocument back;
    ReadDataLines(back, DataFileLines(doc, false));
    ASSERT_NE(back.NotesPage(), nullptr);
    EXPECT_EQ(back.NotesPage()->Cell(1, 1),
              QStringLiteral("Curve : GR reads high below 40 m,/*lith : see the core photographs."));
    EXPECT_EQ(back.PageCount(), doc.PageCount());
}

// Pages are looked up by kind and name without walking the pages: the look-up
// follows renames, removals, moves and clearing, finds the first of two pages
// that came to share a name, and keeps kinds that share a prefix together.
TEST(DataDocumentPages, LookUpFollowsRenamesRemovalsAndClearing)
{
    TDataDocument doc;
    TDataPage* gamma = doc.CreateDataPage(8, QStringLiteral("Gamma"));
    TDataPage* lith = doc.CreateDataPage(5, QStringLiteral("Gamma"));
    TDataPage* bars = doc.CreateDataPage(9, QStringLiteral("Moisture"));
    ASSERT_TRUE(gamma && lith && bars);
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("GAMMA")), gamma);
    EXPECT_EQ(doc.FindDataPage(5, QStringLiteral("gamma")), lith);
    EXPECT_EQ(doc.FindDataPage(33, QStringLiteral("moisture")), bars); // one prefix, one kind
    EXPECT_EQ(doc.CreateDataPage(8, QStringLiteral(" gamma ")), gamma);

    doc.SetPageCaption(gamma, QStringLiteral("Density"));
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("Gamma")), nullptr);
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("density")), gamma);
    TDataPage* second = doc.CreateDataPage(8, QStringLiteral("Gamma"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, gamma);

    // Two curves named alike: the first in tab order is found, also after a move.
    doc.SetPageCaption(second, QStringLiteral("DENSITY"));
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("Density")), gamma);
    doc.MovePage(doc.IndexOf(second), 1);
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("Density")), second);
    doc.RemovePage(second);
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("Density")), gamma);

    // Edit-text groups are found by name as well, whatever the case.
    TDataPage* group = doc.AddEditText(QStringLiteral("DRILLER\nA. Smith"), QStringLiteral("Crew"));
    EXPECT_EQ(doc.AddEditText(QStringLiteral("RIG\nB-7"), QStringLiteral("CREW")), group);
    doc.SetPageCaption(group, QStringLiteral("Team"));
    EXPECT_EQ(doc.AddEditText(QStringLiteral("HELPER\nC. Jones"), QStringLiteral("team")), group);
    EXPECT_EQ(group->Cell(group->RowCount() - 1, 0), QStringLiteral("HELPER"));
    EXPECT_EQ(group->Cell(group->RowCount() - 3, 0), QStringLiteral("DRILLER"));

    doc.ClearPages();
    EXPECT_EQ(doc.FindDataPage(8, QStringLiteral("Density")), nullptr);
    EXPECT_EQ(doc.FindDataPage(5, QStringLiteral("Gamma")), nullptr);
    TDataPage* fresh = doc.CreateDataPage(5, QStringLiteral("Gamma"));
    EXPECT_EQ(doc.FindDataPage(5, QStringLiteral("GAMMA")), fresh);
}

// A data file is written as its lines come, in blocks: the bytes are those of
// its lines joined with CR LF, as Windows-1252; a character without a
// Windows-1252 code far down (past the first block) makes the whole file
// UTF-8 with its byte-order mark, and both read back as they were.
TEST(DataFileWriter, WritesItsLinesInBlocksAndTurnsToUtf8ForACharacterWithoutACode)
{
    QTemporaryDir dir;
    TDataDocument doc;
    TDataPage* lith = doc.CreateDataPage(5, QStringLiteral("Lithology"));
    const int rows = 40000;
    lith->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        lith->SetCell(r, 0, QString::number(-r + 1));
        lith->SetCell(r, 1, QString::number(-r));
        lith->SetCell(r, 2, QStringLiteral("sand"));
        lith->SetCell(r, 4, QStringLiteral("Grès fin, 2° € interval %1").arg(r));
    }
    const QString path = dir.filePath(QStringLiteral("blocks.dat"));
    ASSERT_TRUE(WriteDataFile(doc, path, false));
    const QByteArray ansi = readAll(path);
    EXPECT_GT(ansi.size(), 1 << 20); // more than one block
    EXPECT_EQ(ansi, joinLines(DataFileLines(doc, false)));

    lith->SetCell(rows - 1, 4, QStringLiteral("Ω-shaped clast"));
    ASSERT_TRUE(WriteDataFile(doc, path, false));
    const QByteArray utf8 = readAll(path);
    ASSERT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(utf8.mid(3), (DataFileLines(doc, false).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    TDataDocument back;
    ReadDataFile(back, path);
    const TDataPage* again = back.FindDataPage(5, QStringLiteral("Lithology"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Cell(rows - 1, 4), QStringLiteral("Ω-shaped clast"));
    EXPECT_EQ(again->Cell(rows, 4), QStringLiteral("Grès fin, 2° € interval %1").arg(rows));
}

// Text in number columns is left out of the log and named once, with its
// page, row and column, by the compile from the file (the file tree, the
// tool) and by the compile from the editor.
TEST_F(CompileFromDocument, TextInNumberColumnsIsNamedByEveryCompile)
{
    const QString data = dir.filePath("text.dat");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SETUP:\t0\t-100\t0\t0\t0\r\n"
                "CURVE:\tGAMMA\r\n"
                "-10\t5\r\n"
                "-20\tabc\r\n"
                "-30\t7\r\n"
                "END-DATA:\r\n"
                "CURVE:\tRES\r\n"
                "-10\t1\r\n"
                "-20\t\r\n"
                "-30\t2x\r\n"
                "END-DATA:\r\n"
                "END-LOG:\r\n");
    }
    const TCompileOutcome r = CompileDataFile(data, dir.filePath("file.qnt"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.notes.contains(data)) << r.notes.toStdString();
    EXPECT_TRUE(r.notes.startsWith("2 value(s)")) << r.notes.toStdString();
    EXPECT_TRUE(r.notes.contains("Page [GAMMA], row 2, column 2 (line 4): \"abc\"")) << r.notes.toStdString();
    EXPECT_TRUE(r.notes.contains("Page [RES], row 3, column 2 (line 10): \"2x\"")) << r.notes.toStdString();

    test::RecordingResponder messages;
    plat::SetResponder(&messages);
    TDataDocument doc;
    ReadDataFile(doc, data);
    const QString fromEditor = dir.filePath("editor.qnt");
    const bool compiled = CompileDocumentToFile(doc, dir.path(), fromEditor);
    plat::SetResponder(nullptr);
    ASSERT_TRUE(compiled);
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString text = messages.messages[0].text;
    EXPECT_TRUE(text.contains("Page [GAMMA], row 2, column 2: \"abc\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page [RES], row 3, column 2: \"2x\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("row 2, column 2: \"\"")) << text.toStdString(); // an empty cell is only missing
}

// A file of another kind is refused at once, naming it: one with NUL bytes
// (a PDF, a picture), one of text without a data-file keyword, and an empty
// file or one of blank lines only (no SETUP, no page: cut before its start).
TEST_F(DataFileFixture, FilesOfAnotherKindAreRefusedNamingThem)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* refusal; // empty: read
    } cases[] = {
        {"report.pdf", QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 5 >>\nstream\n") +
                           QByteArray(200, '\0') + QByteArray(20000, 'x'),
         "holds NUL bytes"},
        {"notes.txt", QByteArray("Well A was drilled in May.\r\nThe core is in box 4.\r\n").repeated(2000),
         "holds no data-file keyword"},
        {"empty.dat", QByteArray(), "is empty"},
        {"blank.dat", QByteArray("\r\n  \r\n"), "is empty"},
        {"setup.dat", QByteArray("SETUP:\t0\t-10\t0\t0\t0\r\nsome stray line\r\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TDataDocument doc;
        if (!*c.refusal) {
            EXPECT_NO_THROW(ReadDataFile(doc, path));
            continue;
        }
        try {
            ReadDataFile(doc, path);
            ADD_FAILURE() << "read as a data file";
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.refusal))) << text.toStdString();
        }
        EXPECT_EQ(readAll(path), c.bytes); // untouched
    }
}

// The editor's Compile onto a link to a file on another file system (a
// tmpfs) writes through the link: its working file goes beside the file the
// link leads to, and the finished log takes that file's place.
TEST_F(CompileFromDocument, ACompileOntoALinkToAnotherFileSystemIsWrittenThrough)
{
    const test::FullTmpfs other(dir.filePath("other"), "16m");
    if (!other.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << other.why().toStdString();
    const QString data = dir.filePath("well.dat");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SETUP:\t0\t-100\t0\t0\t0\r\n"
                "CURVE:\tGAMMA\r\n"
                "-10\t5\r\n"
                "-30\t7\r\n"
                "END-DATA:\r\n"
                "END-LOG:\r\n");
    }
    const QString far = dir.filePath("other/far.qnt");
    {
        QFile f(far);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older log");
    }
    const QString link = dir.filePath("link.qnt");
    ASSERT_TRUE(QFile::link(far, link));
    test::RecordingResponder messages;
    plat::SetResponder(&messages);
    TDataDocument doc;
    ReadDataFile(doc, data);
    const bool compiled = CompileDocumentToFile(doc, dir.path(), link);
    plat::SetResponder(nullptr);
    for (const auto& m : messages.messages)
        ADD_FAILURE() << m.text.toStdString();
    ASSERT_TRUE(compiled);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_GT(QFileInfo(far).size(), 1000);
    EXPECT_EQ(QDir(dir.filePath("other")).entryList(QDir::Files | QDir::Hidden), QStringList{"far.qnt"});
}

// The editor reads a file's sections by the one walk over them: a line
// passed over before a multi-column page's first row is named once (the
// editor read such lines again after an empty titles line), and a page
// whose keyword is the file's last line was cut there, as for any page.
TEST_F(DataFileFixture, TheEditorNamesEachPassedLineOnceAndRefusesAPageCutBeforeItsTitles)
{
    const struct {
        const char* name;
        QStringList lines;
        int passed;      // lines passed over and named
        int rows;        // rows of the last page
        bool cutInPage;  // refused as cut at a line end inside a page
    } cases[] = {
        {"tag after an empty titles line",
         {"SETUP:\t0\t-100", "MULTICURVE:", "", "<tag>", "-10\t1", "END-DATA:"}, 1, 1, false},
        {"two tags before the first row",
         {"SETUP:\t0\t-100", "PERCENT:\tP", "", "<a>", ":c", "<b>", "-10\t-20\t5", "END-DATA:"}, 2, 1, false},
        {"a multi-column page's keyword last", {"SETUP:\t0\t-100", "MULTIHISTOGRAM:"}, 0, 0, true},
        {"a percent page's keyword last", {"SETUP:\t0\t-100", "PERCENT:\tP"}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDataDocument doc;
        const TDataFileReadResult r = ReadDataLines(doc, c.lines);
        EXPECT_EQ(int(r.passedLines.size()), c.passed);
        EXPECT_EQ(int(r.errorLines.size()), c.passed) << r.errorLines.join(QLatin1Char('|')).toStdString();
        ASSERT_GE(doc.PageCount(), 2);
        EXPECT_EQ(doc.Page(doc.PageCount() - 1)->LastUsedRow(), c.rows);
        EXPECT_EQ(!r.cutInPage.isNull(), c.cutInPage) << r.cutInPage.toStdString();
        EXPECT_EQ(r.cutRefusal.isEmpty(), !c.cutInPage);
    }
}

// A page's rows come back from the file in their order with their cells,
// whether a row is written as its cells' bytes (plain numbers, gathered into
// blocks) or by the rule (a text, a blank inside a number, a terminator
// that a number may start with), and the file holds the lines the document
// gives line by line.
TEST_F(DataFileFixture, RowsOfPlainNumbersAndRowsByTheRuleKeepTheirOrder)
{
    const QString odd[] = {QStringLiteral("abc"), QStringLiteral("1 5"), QString(), QStringLiteral(" -2.5e3 "),
                           QStringLiteral("\xE9")};
    for (const QString& term : {QStringLiteral("^"), QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("e")}) {
        SCOPED_TRACE(term.toStdString());
        gLogSettings.TextTerminator = term;
        TDataDocument doc;
        TDataPage* gr = doc.CreateDataPage(8, QStringLiteral("GR"));
        ASSERT_NE(gr, nullptr);
        const int rows = 30000;
        gr->SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            gr->SetCell(r, 0, QString::number(r * 0.25, 'f', 2));
            // Every 997th row by the rule, in runs of one to three.
            const int k = r % 997;
            gr->SetCell(r, 1, k < 3 && r > k ? odd[(r / 997) % 5] : QStringLiteral(" %1 ").arg(r % 89 - 40));
        }
        const QString path = dir.filePath("rows.dat");
        ASSERT_TRUE(WriteDataFile(doc, path, false));
        EXPECT_EQ(readAll(path), joinLines(DataFileLines(doc, false)));
        TDataDocument back;
        ReadDataFile(back, path);
        const TDataPage* read = back.FindDataPage(8, QStringLiteral("GR"));
        ASSERT_NE(read, nullptr);
        int differences = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < 2; ++c)
                differences += read->Cell(r, c) != DataFileText(TFileTextKind::Field, gr->Cell(r, c), term);
        EXPECT_EQ(differences, 0);
    }
    gLogSettings.TextTerminator = QStringLiteral("^");
}
