// What the data editor holds comes back from its data file: generated
// documents of every page kind whose texts are the readers' own tokens, and
// the known texts that cut a page, a note or a title, each saved and read.
#include <gtest/gtest.h>

#include "compiler/CompileDataFile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/TextImport.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"
#include "platform/Workbook.h"
#include "support/DataRoundTrip.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
        f.write(plat::ToWindows1252(l) + "\r\n");
}

struct RoundTrip : ::testing::Test {
    void SetUp() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    void TearDown() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    // Saved to a file and read back; the warnings of the save in `warnings`.
    void saveAndRead(const TDataDocument& doc, TDataDocument& back, QStringList* warnings = nullptr,
                     TDataFileReadResult* result = nullptr)
    {
        test::ScopedRecordingResponder responder;
        const QString file = dir.filePath("trip.dat");
        QFile::remove(file);
        ASSERT_TRUE(WriteDataFile(doc, file, false));
        const TDataFileReadResult r = ReadDataFile(back, file);
        if (result)
            *result = r;
        if (warnings)
            for (const plat::Message& m : responder.messages)
                *warnings << m.text;
    }
    QTemporaryDir dir;
};

const TDataPage* pageOf(const TDataDocument& doc, int type, int nth = 0)
{
    for (int i = 1; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Role == TPageRole::Data && GridNameToPageType(doc.Page(i)->GridName) == type && nth-- == 0)
            return doc.Page(i);
    return nullptr;
}

} // namespace

// Documents of every page kind whose every text is drawn from the readers'
// tokens, under terminators of one and more characters (overlapping ones
// too): saved and read, each gives back what the rule keeps, and saved
// again gives the same file.
TEST_F(RoundTrip, GeneratedDocumentsComeBackUnderTheRule)
{
    for (const char* term : {"^", "^^", "/*", "~#~", "##"}) {
        gLogSettings.TextTerminator = QString::fromLatin1(term);
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string("terminator ") + term + " seed " + std::to_string(seed));
            roundtrip::TTokenTexts texts(seed * 7919u + unsigned(qstrlen(term)));
            TDataDocument doc;
            roundtrip::BuildDocument(doc, texts);
            TDataDocument back;
            TDataFileReadResult r;
            ASSERT_NO_FATAL_FAILURE(saveAndRead(doc, back, nullptr, &r));
            EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
            const QStringList diffs = roundtrip::Differences(doc, back);
            EXPECT_TRUE(diffs.isEmpty()) << diffs.mid(0, 12).join('\n').toStdString();
            // What was read is what the rule keeps: it saves to the same file.
            const QString first = dir.filePath("trip.dat");
            const QByteArray bytes = readAll(first);
            const QString second = dir.filePath("again.dat");
            QFile::remove(second);
            test::ScopedRecordingResponder quiet;
            ASSERT_TRUE(WriteDataFile(back, second, false));
            EXPECT_TRUE(readAll(second) == bytes);
        }
    }
}

// "END-DATA:" and "END-LOG:" in a description and in a text-column text:
// every row of both pages comes back, the texts with "END-DATA :", and the
// save names the cells it changed in one warning.
TEST_F(RoundTrip, EndMarkersInTextsKeepTheirPages)
{
    TDataDocument doc;
    doc.Setup()->SetCell(1, 0, "0");
    doc.Setup()->SetCell(1, 1, "-100");
    TDataPage* lith = doc.CreateDataPage(5, "LITHO");
    const QStringList lithRow1 = {"0", "-10", "sand", "0/1/0", "See END-DATA: table 4 for clasts"};
    const QStringList lithRow2 = {"-10", "-20", "clay", "", "END-LOG: then silt"};
    const QStringList lithRow3 = {"-20", "-30", "silt", "", "end-data: lower case"};
    int row = 1;
    for (const QStringList& cells : {lithRow1, lithRow2, lithRow3}) {
        for (int c = 0; c < 5; ++c)
            lith->SetCell(row, c, cells[c]);
        ++row;
    }
    TDataPage* text = doc.CreateDataPage(11, "REMARKS");
    text->SetCell(1, 0, "-1");
    text->SetCell(1, 1, "casing to END-DATA: see report");
    text->SetCell(2, 0, "-2");
    text->SetCell(2, 1, "END-LOG:");
    text->SetCell(3, 0, "-3");
    text->SetCell(3, 1, "last");
    TDataPage* after = doc.CreateDataPage(8, "GAMMA");
    after->SetCell(1, 0, "-1");
    after->SetCell(1, 1, "55");

    TDataDocument back;
    QStringList warnings;
    TDataFileReadResult r;
    ASSERT_NO_FATAL_FAILURE(saveAndRead(doc, back, &warnings, &r));
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    const TDataPage* l = pageOf(back, 5);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->LastUsedRow(), 3);
    EXPECT_EQ(l->Cell(1, 4), "See END-DATA : table 4 for clasts");
    EXPECT_EQ(l->Cell(1, 3), "0/1/0");
    EXPECT_EQ(l->Cell(2, 4), "END-LOG: then silt");
    EXPECT_EQ(l->Cell(3, 4), "end-data : lower case");
    const TDataPage* t = pageOf(back, 11);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LastUsedRow(), 3);
    EXPECT_EQ(t->Cell(1, 1), "casing to END-DATA : see report");
    EXPECT_EQ(t->Cell(2, 1), "END-LOG:");
    EXPECT_EQ(t->Cell(3, 1), "last");
    ASSERT_NE(pageOf(back, 8), nullptr);
    EXPECT_EQ(pageOf(back, 8)->Cell(1, 1), "55");
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains("LITH: LITHO row 1 Description")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("LITH: LITHO row 3 Description"));
    EXPECT_TRUE(warnings[0].contains("TEXT-COLUMN: REMARKS row 1 Text"));
    EXPECT_FALSE(warnings[0].contains("row 2"));
}

// A file with a line the reader passes over (a mistyped keyword and its
// rows): corvane_import names them and exports nothing instead of exiting 0
// without a word; "END-DATA:" inside a row's text is text, not the page's
// end; the file the editor saves exports whole.
TEST_F(RoundTrip, CorvaneImportNamesLinesItCannotRead)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_import");
    ASSERT_TRUE(QFile::exists(tool));
    const QString old = dir.filePath("old.dat");
    writeLines(old, {"SETUP:\t0\t-100\t", "TEXT-COLUMN:\tREMARKS", "-1\tcasing to END-DATA: see report^", "-2\tb^",
                     "-3\tc^", "END-DATA:", "CURVES:\tRESISTIVITY", "-2\t50", "END-LOG:"});
    QProcess p;
    p.start(tool, {old, "--xlsx", dir.filePath("old.xlsx")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("old.dat")) << err.toStdString();
    EXPECT_TRUE(err.contains("Line 7 - CURVES:")) << err.toStdString();
    EXPECT_TRUE(err.contains("Line 8 - -2")) << err.toStdString();
    EXPECT_FALSE(err.contains("Line 4")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("old.xlsx")));

    TDataDocument doc;
    ReadDataLines(doc, {"SETUP:\t0\t-100\t", "TEXT-COLUMN:\tREMARKS", "-1\tx^", "-2\tb^", "-3\tc^", "END-DATA:"});
    doc.FindDataPage(11, "REMARKS")->SetCell(1, 1, "casing to END-DATA: see report");
    const QString now = dir.filePath("now.dat");
    {
        test::ScopedRecordingResponder quiet;
        ASSERT_TRUE(WriteDataFile(doc, now, false));
    }
    QProcess q;
    q.start(tool, {now, "--xlsx", dir.filePath("now.xlsx")});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("now.xlsx")));
}

// Note lines that look like keyword lines ("Curve: noisy", "Lith:
// sandstone", "Setup: rig moved", "Orientation: N45E") stay in their note,
// and the edit texts and well pages after the notes come back; the file
// compiles.
TEST_F(RoundTrip, NoteLinesLikeKeywordLinesStayInTheirNote)
{
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    gLogSettings.TextTerminator = QStringLiteral("^");
    TDataDocument doc;
    ReadDataFile(doc, QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"));
    const int pages = doc.PageCount();
    ASSERT_NE(doc.NotesPage(), nullptr);
    TDataPage* notes = doc.NotesPage();
    const int n = notes->RowCount();
    notes->SetRowCount(n + 2);
    notes->SetCell(n, 0, "DRILLER");
    notes->SetCell(n, 1, "Curve: noisy");
    notes->SetCell(n + 1, 0, "GEOLOGIST");
    notes->SetCell(n + 1, 1, "Lith: sandstone/*Setup: rig moved/*  Orientation: N45E/*SCALE-TABLE 2");
    const QString file = dir.filePath("notes.dat");
    QStringList warnings;
    {
        test::ScopedRecordingResponder responder;
        ASSERT_TRUE(WriteDataFile(doc, file, false));
        for (const plat::Message& m : responder.messages)
            warnings << m.text;
    }
    TDataDocument back;
    const TDataFileReadResult r = ReadDataFile(back, file);
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    EXPECT_EQ(back.PageCount(), pages);
    ASSERT_NE(back.NotesPage(), nullptr);
    EXPECT_EQ(back.NotesPage()->Cell(n, 1), "Curve : noisy");
    EXPECT_EQ(back.NotesPage()->Cell(n + 1, 1),
              "Lith : sandstone/*Setup : rig moved/*  Orientation : N45E/*SCALE-TABL E 2");
    ASSERT_NE(back.DefaultEditTextPage(), nullptr);
    EXPECT_EQ(roundtrip::Differences(doc, back), QStringList());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("NOTE-TEXT: row %1").arg(n)));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("NOTE-TEXT: row %1").arg(n + 1)));

    const TCompileOutcome compiled = CompileDataFile(file, dir.filePath("notes.qnt"));
    EXPECT_TRUE(compiled.ok) << compiled.message.toStdString();
}

// A double quote in a title of a Multi-Curve, Multi-Interval or Percent
// page becomes two single quotes: every value stays under its title.
TEST_F(RoundTrip, QuotesInTitlesKeepTheColumns)
{
    for (int type : {17, 18, 12}) {
        SCOPED_TRACE(type);
        TDataDocument doc;
        TDataPage* p = doc.CreateDataPage(type, "P");
        const int first = type == 17 ? 1 : 2;
        p->SetColCount(first + 3);
        p->SetCell(0, first, "As \"total\"");
        p->SetCell(0, first + 1, "12\" caliper");
        p->SetCell(0, first + 2, "last");
        for (int c = 0; c < p->ColCount(); ++c)
            p->SetCell(1, c, QString::number(c + 1));
        TDataDocument back;
        QStringList warnings;
        ASSERT_NO_FATAL_FAILURE(saveAndRead(doc, back, &warnings));
        const TDataPage* b = pageOf(back, type);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->ColCount(), first + 3);
        EXPECT_EQ(b->Cell(0, first), "As ''total''");
        EXPECT_EQ(b->Cell(0, first + 1), "12'' caliper");
        EXPECT_EQ(b->Cell(0, first + 2), "last");
        for (int c = 0; c < p->ColCount(); ++c)
            EXPECT_EQ(b->Cell(1, c), QString::number(c + 1));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("title of column %1").arg(first + 1)));
    }
}

// With the terminator "^^", a description or keyword that ends in "^" is not
// ended early: the joining "^" becomes a blank and the contact stays.
TEST_F(RoundTrip, AnOverlappingTerminatorDoesNotEndATextEarly)
{
    gLogSettings.TextTerminator = QStringLiteral("^^");
    TDataDocument doc;
    TDataPage* lith = doc.CreateDataPage(5, "LITHO");
    lith->SetCell(1, 0, "0");
    lith->SetCell(1, 1, "-10");
    lith->SetCell(1, 2, "sand");
    lith->SetCell(1, 3, "sharp");
    lith->SetCell(1, 4, "area 10^");
    lith->SetCell(2, 0, "-10");
    lith->SetCell(2, 1, "-20");
    lith->SetCell(2, 2, "clay^");
    lith->SetCell(2, 3, "0/1/0");
    TDataPage* text = doc.CreateDataPage(11, "T");
    text->SetCell(1, 0, "1");
    text->SetCell(1, 1, "up^");
    doc.AddNote("N\nends^");
    TDataDocument back;
    ASSERT_NO_FATAL_FAILURE(saveAndRead(doc, back));
    const TDataPage* l = pageOf(back, 5);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Cell(1, 4), "area 10 ");
    EXPECT_EQ(l->Cell(1, 3), "sharp");
    EXPECT_EQ(l->Cell(2, 2), "clay ");
    EXPECT_EQ(l->Cell(2, 3), "0/1/0");
    EXPECT_EQ(pageOf(back, 11)->Cell(1, 1), "up ");
    ASSERT_NE(back.NotesPage(), nullptr);
    EXPECT_EQ(back.NotesPage()->Cell(1, 1), "ends ");
    EXPECT_EQ(roundtrip::Differences(doc, back), QStringList());
}

// Texts whose Windows-1252 bytes would read as UTF-8 ("Ã©" is the bytes of
// "é" there) are saved as UTF-8 and come back as typed; a hard cut of a long
// word does not part a character of two UTF-16 units.
TEST_F(RoundTrip, TextsComeBackCharacterForCharacter)
{
    TDataDocument doc;
    TDataPage* lith = doc.CreateDataPage(5, "LITHO");
    lith->SetCell(1, 0, "0");
    lith->SetCell(1, 1, "-10");
    lith->SetCell(1, 2, QStringLiteral("caf\u00c3\u00a9"));
    lith->SetCell(1, 4, QString(119, 'x') + QStringLiteral("\U0001F600") + QString(130, 'y'));
    TDataDocument back;
    ASSERT_NO_FATAL_FAILURE(saveAndRead(doc, back));
    const TDataPage* l = pageOf(back, 5);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Cell(1, 2), QStringLiteral("caf\u00c3\u00a9"));
    EXPECT_EQ(l->Cell(1, 4), lith->Cell(1, 4));
}

// ------------------------------------------------------------ workbooks

namespace {

// A cell as the import gives it back: one line, the text terminator a
// blank; a number cell (of a column the data file holds as numbers, read by
// the rule of number cells) as its number typed with '.', without the blanks
// around it.
QString workbookCell(const TDataPage& p, int type, int r, int c)
{
    QString text = SingleLineCellText(p.Cell(r, c));
    double v = 0;
    if (DataFileNumberCell(p, c) && ReadNumberCell(text, v))
        text = LocaleToDotNumber(text).trimmed();
    return ImportedCellText(type, c, text);
}

// The rows of a page the export writes (those with a first cell), each
// cell as the import gives it back.
QList<QStringList> workbookRows(const TDataPage& p)
{
    QList<QStringList> rows;
    for (int r = 1; r < p.RowCount(); ++r) {
        if (p.Cell(r, 0).trimmed().isEmpty())
            continue;
        QStringList row;
        for (int c = 0; c < p.ColCount(); ++c)
            row << workbookCell(p, p.Type, r, c);
        rows << row;
    }
    return rows;
}

QList<QStringList> importedRows(const TDataPage& p)
{
    QList<QStringList> rows;
    for (int r = 1; r <= p.LastUsedRow(); ++r) {
        QStringList row;
        for (int c = 0; c < p.ColCount(); ++c)
            row << p.Cell(r, c);
        rows << row;
    }
    return rows;
}

// A cell text the workbook writer takes for a number: '.' digits, a sign
// and an exponent, no blanks.
bool numberText(const QString& t)
{
    if (t.isEmpty() || t != t.trimmed())
        return false;
    for (const QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    double v = 0;
    return plat::TextToFloat(t, v) && std::isfinite(v);
}

// The data pages of a document in their order.
std::vector<const TDataPage*> dataPages(const TDataDocument& doc)
{
    std::vector<const TDataPage*> pages;
    for (int i = 1; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Role == TPageRole::Data)
            pages.push_back(doc.Page(i));
    return pages;
}

const TDataPage* onlyPageOf(const TDataDocument& doc, int type)
{
    const TDataPage* found = nullptr;
    for (int i = 1; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Role == TPageRole::Data && doc.Page(i)->Type == type)
            found = doc.Page(i);
    return found;
}

} // namespace

// The same generated documents through a workbook: exported and imported,
// every page comes back with its titles and rows, each cell as the editor
// takes a typed text, numbers as typed (-8.2, not -8.199999999999999) in
// number cells (" -8.2 " too, as the number -8.2), the pages in their order; a page name, a group name or the
// comment lines the workbook cannot keep are named, in one warning.
TEST_F(RoundTrip, GeneratedDocumentsComeBackThroughAWorkbook)
{
    // Besides the readers' tokens: the workbook's own escapes, numbers in
    // the forms a data file holds them, full case mappings.
    const QStringList workbookTokens = {"_x0041_", "core box_x0041_", "_x005F_x0041_", "_xD83D_", "0.00", "52.80",
                                        "-0.50", "1e5", "1.5E+03", "007", "-0", "5.", ".5", "+3",
                                        QString::fromUtf8("L\u0131th"), QString::fromUtf8("\uFB01llbar")};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        roundtrip::TTokenTexts tokens(seed * 104729u);
        std::mt19937 numbers(seed);
        std::mt19937 mix(seed * 7u);
        TDataDocument doc;
        // Every text a token text; every page's first column a depth of
        // up to 15 digits, as typed.
        roundtrip::BuildDocument(doc, [&] {
            return mix() % 4 == 0 ? workbookTokens[qsizetype(mix() % unsigned(workbookTokens.size()))] : tokens();
        });
        // The import takes SETUP depths that are numbers only.
        doc.Setup()->SetCell(1, 0, "0");
        doc.Setup()->SetCell(1, 1, "-100");
        for (int i = 1; i < doc.PageCount(); ++i) {
            TDataPage* p = doc.Page(i);
            if (p->Role != TPageRole::Data)
                continue;
            for (int r = 1; r <= 3; ++r)
                p->SetCell(r, 0, QString::number(-double(numbers() % 100000) / 10.0, 'g', 15));
        }
        // Cross Plots share the Multi-Curve sheets: one Multi-Curve page.
        for (int i = doc.PageCount() - 1; i >= 1; --i)
            if (doc.Page(i)->Type == 24)
                doc.RemovePage(doc.Page(i));
        const QString book = dir.filePath("trip.xlsx");
        QFile::remove(book);
        QString error;
        test::ScopedRecordingResponder quiet;
        ASSERT_TRUE(ExportDocumentsToWorkbook({{"BH1", &doc}}, false, false, true, false, book, error))
            << error.toStdString();
        QStringList warned;
        for (const plat::Message& m : quiet.messages)
            if (m.text.contains("does not keep everything"))
                warned << m.text;
        ASSERT_LE(warned.size(), 1);
        const QString named = warned.join(QString());
        // Every number of a number column is a number cell.
        plat::Workbook wb;
        ASSERT_TRUE(plat::ReadWorkbook(book, wb, &error)) << error.toStdString();
        for (const plat::WorkbookSheet& sheet : wb.sheets) {
            const std::vector<int> text = SheetTextColumns(sheet.name, sheet.columnCount());
            for (int r = 1; r < sheet.rowCount(); ++r)
                for (const plat::WorkbookRow::Cell& cell : sheet.rows[size_t(r)].cells())
                    if (std::find(text.begin(), text.end(), cell.col + 1) == text.end()) {
                        EXPECT_EQ(cell.number, numberText(cell.text.toQString()))
                            << sheet.name.toStdString() << " row " << r + 1 << " column " << cell.col << ": "
                            << cell.text.toQString().toStdString();
                    }
        }
        TDataDocument back;
        TXLImport xl(book, &back);
        ASSERT_TRUE(xl.ImportWorkbook()) << xl.OpenError.toStdString();
        // The pages in their order, each under its name or the change named.
        const std::vector<const TDataPage*> sent = dataPages(doc), got = dataPages(back);
        ASSERT_EQ(got.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            ASSERT_EQ(got[i]->Type, sent[i]->Type) << "page " << i;
            const int t = sent[i]->Type;
            if (t == 17 || t == 18 || t == 24)
                continue;
            if (got[i]->Caption.compare(sent[i]->Caption, Qt::CaseInsensitive) != 0) {
                EXPECT_TRUE(named.contains("the page \"" + sent[i]->Caption + "\" of BH1"))
                    << sent[i]->Caption.toStdString() << " came back as " << got[i]->Caption.toStdString();
            }
        }
        QStringList groups, groupsBack;
        for (int i = 1; i < doc.PageCount(); ++i)
            if (doc.Page(i)->Role == TPageRole::EditTextGroup)
                groups << doc.Page(i)->Caption;
        for (int i = 1; i < back.PageCount(); ++i)
            if (back.Page(i)->Role == TPageRole::EditTextGroup)
                groupsBack << back.Page(i)->Caption;
        for (const QString& g : groups) {
            const bool kept = std::any_of(groupsBack.begin(), groupsBack.end(),
                                          [&](const QString& b) { return b.compare(g, Qt::CaseInsensitive) == 0; });
            EXPECT_TRUE(kept || named.contains("the edit-text group \"" + g + "\" of BH1"))
                << g.toStdString() << " came back as " << groupsBack.join('|').toStdString();
        }
        // Every edit text comes back, in a group of its own or named.
        EXPECT_EQ(groupsBack.size(), groups.size()) << named.toStdString();
        if (back.Comments != doc.Comments) {
            EXPECT_TRUE(named.contains(QStringLiteral("the %1 comment lines of BH1").arg(doc.Comments.size())))
                << named.toStdString();
        }
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(back.Setup()->Cell(1, c), workbookCell(*doc.Setup(), 21, 1, c))
                << "SETUP " << c;
        for (int type : roundtrip::PageKinds()) {
            if (type == 24)
                continue;
            SCOPED_TRACE(type);
            const TDataPage* s = onlyPageOf(doc, type);
            const TDataPage* r = onlyPageOf(back, type);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(r, nullptr);
            if (type == 17 || type == 18 || type == 12) {
                ASSERT_EQ(r->ColCount(), s->ColCount());
                for (int c = 0; c < s->ColCount(); ++c)
                    EXPECT_EQ(r->Cell(0, c), SingleLineCellText(s->Cell(0, c))) << "title " << c;
            }
            const QList<QStringList> want = workbookRows(*s);
            const QList<QStringList> got = importedRows(*r);
            EXPECT_EQ(got, want);
        }
    }
}

// Multi-Curve pages of two boreholes whose sheet names agree share a sheet
// only where their titles agree: each borehole's values come back under its
// own titles.
TEST_F(RoundTrip, MultiCurvePagesOfTwoBoreholesKeepTheirTitles)
{
    TDataDocument a, b;
    auto fill = [](TDataDocument& doc, const QStringList& titles, const QStringList& row) {
        TDataPage* p = doc.CreateDataPage(17, QString());
        p->SetTitles(titles);
        for (int c = 0; c < row.size(); ++c)
            p->SetCell(1, c, row[c]);
    };
    fill(a, {"Depth", "GR", "SP", "CAL"}, {"-1", "10", "20", "30"});
    fill(b, {"Depth", "RES", "SP", "DEN"}, {"-2", "11", "21", "31"});
    for (TDataDocument* d : {&a, &b}) {
        d->Setup()->SetCell(1, 0, "0");
        d->Setup()->SetCell(1, 1, "-100");
    }
    const QString book = dir.filePath("two.xlsx");
    QString error;
    test::ScopedRecordingResponder quiet;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"BH1", &a}, {"BH2", &b}}, false, true, true, false, book, error))
        << error.toStdString();
    std::vector<std::unique_ptr<TDataDocument>> more;
    TDataDocument first;
    TXLImport xl(book, &first);
    xl.NewDocument = [&](const QString&) {
        more.push_back(std::make_unique<TDataDocument>());
        return more.back().get();
    };
    ASSERT_TRUE(xl.ImportWorkbook()) << xl.OpenError.toStdString();
    ASSERT_EQ(more.size(), 1u);
    auto valuesUnder = [](const TDataDocument& doc) {
        QMap<QString, QString> v;
        for (int i = 1; i < doc.PageCount(); ++i) {
            const TDataPage* p = doc.Page(i);
            if (p->Role != TPageRole::Data)
                continue;
            for (int c = 1; c < p->ColCount(); ++c)
                if (!p->Cell(1, c).isEmpty())
                    v[p->Cell(0, c)] = p->Cell(1, c);
        }
        return v;
    };
    EXPECT_EQ(valuesUnder(first), (QMap<QString, QString>{{"GR", "10"}, {"SP", "20"}, {"CAL", "30"}}));
    EXPECT_EQ(valuesUnder(*more[0]), (QMap<QString, QString>{{"RES", "11"}, {"SP", "21"}, {"DEN", "31"}}));
}

// Depths come back as typed: a number of up to 15 digits is a number cell
// that reads back to its text; "10.50" stays a text; a SETUPGRD depth "0,5"
// stored as text is taken as a page cell takes it.
TEST_F(RoundTrip, WorkbookNumbersComeBackAsTyped)
{
    TDataDocument doc;
    doc.Setup()->SetCell(1, 0, "0");
    doc.Setup()->SetCell(1, 1, "-100");
    TDataPage* curve = doc.CreateDataPage(8, "GR");
    const QStringList depths = {"-8.2", "-0.1", "-1.15", "-123456.789012345", "-10.50", "-3", "-2.675"};
    for (int r = 0; r < depths.size(); ++r) {
        curve->SetCell(r + 1, 0, depths[r]);
        curve->SetCell(r + 1, 1, QString::number(0.1 * (r + 1), 'g', 15));
    }
    const QString book = dir.filePath("n.xlsx");
    QString error;
    test::ScopedRecordingResponder quiet;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"BH1", &doc}}, false, false, true, false, book, error));
    plat::Workbook wb;
    ASSERT_TRUE(plat::ReadWorkbook(book, wb, &error)) << error.toStdString();
    TDataDocument back;
    TXLImport xl(book, &back);
    ASSERT_TRUE(xl.ImportWorkbook());
    const TDataPage* p = onlyPageOf(back, 8);
    ASSERT_NE(p, nullptr);
    for (int r = 0; r < depths.size(); ++r) {
        EXPECT_EQ(p->Cell(r + 1, 0), depths[r]);
        EXPECT_EQ(p->Cell(r + 1, 1), curve->Cell(r + 1, 1));
    }

    // A SETUPGRD sheet whose depths are the texts "0,5" and "-99,5".
    plat::Workbook setup;
    plat::WorkbookSheet sheet;
    sheet.name = "SETUPGRD";
    sheet.rows.push_back(QStringList{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation (KB)"});
    sheet.rows.push_back(QStringList{"0,5", "-99,5", "1", "2", "3"});
    sheet.textColumns = {0, 1};
    setup.sheets.push_back(sheet);
    const QString typed = dir.filePath("typed.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(typed, setup, &error)) << error.toStdString();
    TDataDocument fromTyped;
    TXLImport typedImport(typed, &fromTyped);
    ASSERT_NO_THROW(ASSERT_TRUE(typedImport.ImportWorkbook()));
    EXPECT_EQ(fromTyped.Setup()->Cell(1, 0), "0,5");
    EXPECT_EQ(fromTyped.Setup()->Cell(1, 1), "-99,5");
}
