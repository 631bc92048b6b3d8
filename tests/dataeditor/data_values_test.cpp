// Cell texts that the data file must keep whole: the text terminator ("^"
// unless set otherwise) in a typed, pasted or imported text, imported texts
// longer than the editor takes, texts a compiled log cannot keep; and the
// readers that must refuse what they cannot read (a UTF-16 text cut in half
// a character, a file with no keyword record).
#include <gtest/gtest.h>

#include "support/ToolRun.h"

#include "support/Openpyxl.h"
#include "support/EditorInTheProgram.h"
#include "ProjectDatabaseSupport.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/CompileDataFile.h"
#include "compiler/KeyList.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/KeywordTables.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/QnDatWriter.h"
#include "dataeditor/TextImport.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/TabForm.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"
#include "support/ModalDriver.h"
#include "support/UserScript.h"
#include "dataeditor/ExcelExportFrm.h"
#include "dataeditor/XLExport.h"
#include "platform/Numeric.h"
#include "platform/Workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TDataPage* pageOf(const TDataDocument& doc, int type, int nth = 0)
{
    for (int i = 1; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Type == type && nth-- == 0)
            return doc.Page(i);
    return nullptr;
}

// Every cell of every page of `a` as `b` holds it: a saved document that
// reads back as it was.
void expectSameCells(const TDataDocument& a, const TDataDocument& b)
{
    ASSERT_EQ(a.PageCount(), b.PageCount());
    for (int i = 0; i < a.PageCount(); ++i) {
        const TDataPage* p = a.Page(i);
        const TDataPage* q = b.Page(i);
        SCOPED_TRACE(p->GridName.toStdString());
        ASSERT_EQ(p->Type, q->Type);
        EXPECT_EQ(p->LastUsedRow(), q->LastUsedRow());
        for (int r = 1; r <= p->LastUsedRow(); ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                EXPECT_EQ(p->Cell(r, c).trimmed(), q->Cell(r, c).trimmed()) << "row " << r << " column " << c;
    }
}

test::ToolRun runImport(const QStringList& args) { return test::RunTool(QStringLiteral("corvane_import"), args); }

const QString kSample = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat");

// Every number of a number column of the workbook the sample was exported
// to is a number cell that reads back as the data file holds it (our reader
// marks number cells), and openpyxl reads the gamma curve as numbers whose
// sum is the sum of the data file's values.
void expectNumbersAsNumberCells(const QString& book)
{
    TDataDocument doc;
    ASSERT_FALSE(ReadDataFile(doc, kSample).informationLost);
    plat::Workbook wb;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(book, wb, &error)) << error.toStdString();
    int numbers = 0;
    for (const plat::WorkbookSheet& sheet : wb.sheets) {
        std::vector<int> textColumns;
        for (int c : SheetTextColumns(sheet.name, sheet.columnCount()))
            textColumns.push_back(c - 1);
        for (int r = 1; r < sheet.rowCount(); ++r)
            for (const plat::WorkbookRow::Cell& cell : sheet.rows[size_t(r)].cells()) {
                double v = 0;
                if (std::find(textColumns.begin(), textColumns.end(), cell.col) != textColumns.end() ||
                    !plat::TextToFloat(cell.text.toQString(), v))
                    continue;
                ++numbers;
                EXPECT_TRUE(cell.number) << sheet.name.toStdString() << " row " << r + 1 << " column " << cell.col
                                         << ": " << cell.text.toQString().toStdString();
            }
    }
    EXPECT_GT(numbers, 600);
    // A curve's values and a histogram's (its Value column) are number
    // cells that openpyxl sums to the data file's sum.
    const struct {
        int type;
        const char* caption;
        int valueColumn;
    } columns[] = {{8, "GAMMA", 1}, {9, "RECOVERY", 2}};
    for (const auto& col : columns) {
        SCOPED_TRACE(col.caption);
        const TDataPage* page = nullptr;
        for (int i = 0; i < doc.PageCount(); ++i)
            if (doc.Page(i)->Type == col.type && doc.Page(i)->Caption.compare(col.caption, Qt::CaseInsensitive) == 0)
                page = doc.Page(i);
        ASSERT_NE(page, nullptr);
        const QString sheetName = TXLExport::SheetNameOfPage(*page).toUpper();
        const auto sheet = std::find_if(wb.sheets.begin(), wb.sheets.end(),
                                        [&](const plat::WorkbookSheet& s) { return s.name == sheetName; });
        ASSERT_NE(sheet, wb.sheets.end()) << sheetName.toStdString();
        double sum = 0;
        int rows = 0;
        for (int r = 1; r <= page->LastUsedRow(); ++r) {
            if (page->Cell(r, 0).trimmed().isEmpty())
                continue;
            ++rows;
            sum += plat::TextToFloatOr(page->Cell(r, col.valueColumn), 0);
            for (int c = 0; c <= col.valueColumn; ++c) {
                EXPECT_EQ(sheet->cell(rows, c), page->Cell(r, c)) << "row " << r;
                EXPECT_TRUE(sheet->rows[size_t(rows)].isNumber(c)) << "row " << r << " column " << c;
            }
        }
        ASSERT_GT(rows, 3);
        if (!test::HaveOpenpyxl())
            continue;
        const QString seen =
            test::RunPython(QStringLiteral("import openpyxl\n"
                                           "wb = openpyxl.load_workbook(r'%1')\n"
                                           "ws = wb['%2']\n"
                                           "types = set(); total = 0.0; n = 0\n"
                                           "for row in ws.iter_rows(min_row=2):\n"
                                           "    types |= {c.data_type for c in row[:%3] if c.value is not None}\n"
                                           "    if row[%4].value is not None:\n"
                                           "        total += row[%4].value if row[%4].data_type == 'n' else 0; n += 1\n"
                                           "print(''.join(sorted(types)), n, '%.2f' % total)\n")
                                .arg(book, sheetName)
                                .arg(col.valueColumn + 1)
                                .arg(col.valueColumn),
                            QFileInfo(book).path());
        EXPECT_EQ(seen, QStringLiteral("n %1 %2").arg(rows).arg(sum, 0, 'f', 2));
    }
}

class DataValues : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
        gLogSettings.TextTerminator = QStringLiteral("^");
    }
    void TearDown() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    QStringList messages() const { return responder.Texts(); }
    // The document read back from the file.
    static void readBack(const QString& file, TDataDocument& doc)
    {
        const TDataFileReadResult r = ReadDataFile(doc, file);
        EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    }
};

} // namespace

// ------------------------------------------------------------ the terminator

// The single-line rule of cells: TAB, CR, LF and the terminator of the
// settings each become a blank; the terminator of another setting is text.
TEST_F(DataValues, TheTerminatorBecomesABlankInEveryCellText)
{
    const struct {
        const char* terminator;
        const char* text;
        const char* cell;
    } cases[] = {
        {"^", "area 5^2 m", "area 5 2 m"},
        {"^", "cl^ay", "cl ay"},
        {"^", "^^", "  "},
        {"^", "a\tb^c\r\nd", "a b c d"},
        {"", "5^2", "5 2"}, // an empty setting is "^"
        {"~~", "5^2 m~~sharp", "5^2 m sharp"},
        {"~~", "a~~~~~b", "a  ~b"},
        // Replacing may make the terminator again: none is left.
        {"^ ", "x^^  y", "x  y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gLogSettings.TextTerminator = QString::fromLatin1(c.terminator);
        EXPECT_EQ(SingleLineCellText(QString::fromLatin1(c.text)), QString::fromLatin1(c.cell));
        EXPECT_TRUE(HoldsLineBreaks(QString::fromLatin1(c.text)));
        EXPECT_FALSE(SingleLineCellText(QString::fromLatin1(c.text)).contains(TextTerminatorSetting()));
    }
}

// `0,-5,Sand,sharp,area 5^2 m` from a CSV file: every text is whole in its
// cell, the saved file reads back to the same rows (no row cut, none made
// of the rest), also through corvane_import.
TEST_F(DataValues, ACsvRowWithTheTerminatorSavesAndReadsBackWhole)
{
    const QString csv = dir.filePath("lith.csv");
    writeBytes(csv, "0,-5,Sand,sharp,area 5^2 m\r\n-5,-9,cl^ay,dash^ed,plain\r\n-9,-12,Silt,,^\r\n");
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported, error))
        << error.toStdString();
    ASSERT_EQ(imported, 3);
    EXPECT_EQ(page->Cell(1, 2), "Sand");
    EXPECT_EQ(page->Cell(1, 3), "sharp");
    EXPECT_EQ(page->Cell(1, 4), "area 5 2 m");
    EXPECT_EQ(page->Cell(2, 2), "cl ay");
    EXPECT_EQ(page->Cell(2, 3), "dash ed");
    const QString dat = dir.filePath("lith.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    TDataDocument back;
    readBack(dat, back);
    expectSameCells(doc, back);

    // The same through the import program.
    const QString out = dir.filePath("tool.dat");
    const test::ToolRun r = runImport({csv, "--dat", out, "--page", "LITH:Lithology", "--delimiter", "comma"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    TDataDocument tool;
    readBack(out, tool);
    const TDataPage* lith = pageOf(tool, 5);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->LastUsedRow(), 3);
    EXPECT_EQ(lith->Cell(1, 4), "area 5 2 m");
    EXPECT_EQ(lith->Cell(1, 3), "sharp");
    EXPECT_EQ(lith->Cell(2, 2), "cl ay");
    EXPECT_EQ(lith->Cell(3, 2), "Silt");
}

// A text file whose depths are written with a decimal comma, imported by the
// import program: the data file holds the numbers as they read, with '.'.
TEST_F(DataValues, ImportedDecimalCommasAreWrittenWithAPoint)
{
    const QString txt = dir.filePath("lith.txt");
    writeBytes(txt, "0\t-0,5\tSand\r\n-0,5\t-50,5\tClay\r\n");
    const QString out = dir.filePath("tool.dat");
    const test::ToolRun r = runImport({txt, "--dat", out, "--page", "LITH:Lithology", "--delimiter", "tab"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QByteArray bytes = readBytes(out);
    EXPECT_TRUE(bytes.contains("0\t-0.5\tSand")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("-0.5\t-50.5\tClay")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("0,5")) << bytes.toStdString();
}

// A file another program wrote with the terminator set to "~~": its "^" are
// text, its "~~" end the texts; the editor's save writes it back the same.
TEST_F(DataValues, AnotherTerminatorSettingIsFollowed)
{
    gLogSettings.TextTerminator = QStringLiteral("~~");
    const QString dat = dir.filePath("other.dat");
    writeBytes(dat, "SETUP:\t0\t-20\t0\t0\t0\t\r\n"
                    "LITH:\tLithology\r\n"
                    "0\t-5\tSand\r\n"
                    "area 5^2 m~~sharp\r\n"
                    "-5\t-9\tcl^ay~~\r\n"
                    "END-DATA:\r\n"
                    "TEXT-COLUMN:\tNotes\r\n"
                    "-1\tpH^2 high~~\r\n"
                    "END-DATA:\r\n"
                    "END-LOG:\r\n");
    TDataDocument doc;
    readBack(dat, doc);
    const TDataPage* lith = pageOf(doc, 5);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(1, 4), "area 5^2 m");
    EXPECT_EQ(lith->Cell(1, 3), "sharp");
    EXPECT_EQ(lith->Cell(2, 2), "cl^ay");
    EXPECT_EQ(pageOf(doc, 11)->Cell(1, 1), "pH^2 high");
    // An imported "~~" becomes a blank; the "^" stays.
    const QString csv = dir.filePath("more.csv");
    writeBytes(csv, "-9,-12,Silt~~y,,5^2~~3\r\n");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*pageOf(doc, 5), csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 3, imported,
                               error));
    EXPECT_EQ(lith->Cell(3, 2), "Silt y");
    EXPECT_EQ(lith->Cell(3, 4), "5^2 3");
    const QString saved = dir.filePath("saved.dat");
    ASSERT_TRUE(WriteDataFile(doc, saved, false));
    TDataDocument back;
    readBack(saved, back);
    expectSameCells(doc, back);
}

// A workbook made with openpyxl whose cells hold "^": the data file the
// import writes reads back whole, and its export reads in openpyxl as the
// cells hold it.
TEST_F(DataValues, AWorkbookWithTheTerminatorRoundTripsThroughOpenpyxl)
{
    if (!test::HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    test::RunPython("import openpyxl\n"
                    "wb = openpyxl.Workbook()\n"
                    "ws = wb.active\n"
                    "ws.title = 'SETUPGRD'\n"
                    "ws.append(['Start Depth', 'Ending Depth', 'Easting', 'Northing', 'Elevation (KB)'])\n"
                    "ws.append([0, 30, 0, 0, 0])\n"
                    "l = wb.create_sheet('LTH_GRID_LITHOLOGY')\n"
                    "l.append(['Top', 'Base', 'Lithology', 'Contact', 'Description'])\n"
                    "l.append([0, 5, 'Sand', 'sharp', 'area 5^2 m'])\n"
                    "l.append([5, 9, 'cl^ay', 'sharp', 'plain'])\n"
                    "t = wb.create_sheet('TXT_GRID_NOTES')\n"
                    "t.append(['Depth', 'Text'])\n"
                    "t.append([1, 'pH^2'])\n"
                    "wb.save('in.xlsx')\n",
                    dir.path());
    const QString dat = dir.filePath("in.dat");
    const test::ToolRun r = runImport({dir.filePath("in.xlsx"), "--dat", dat});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    TDataDocument doc;
    readBack(dat, doc);
    const TDataPage* lith = pageOf(doc, 5);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->LastUsedRow(), 2);
    EXPECT_EQ(lith->Cell(1, 4), "area 5 2 m");
    EXPECT_EQ(lith->Cell(1, 3), "sharp");
    EXPECT_EQ(lith->Cell(2, 2), "cl ay");
    EXPECT_EQ(lith->Cell(2, 4), "plain");
    ASSERT_NE(pageOf(doc, 11), nullptr);
    EXPECT_EQ(pageOf(doc, 11)->Cell(1, 1), "pH 2");

    const test::ToolRun x = runImport({dat, "--xlsx", dir.filePath("out.xlsx")});
    ASSERT_EQ(x.exitCode, 0) << x.errors.toStdString();
    const QString seen = test::RunPython("import openpyxl\n"
                                         "wb = openpyxl.load_workbook('out.xlsx')\n"
                                         "ws = wb['LTH_GRID_LITHOLOGY']\n"
                                         "print(ws['E2'].value + '|' + ws['C3'].value + '|' + ws['D2'].value)\n",
                                         dir.path());
    EXPECT_EQ(seen, "area 5 2 m|cl ay|sharp");
}

// The sample exported by corvane_import: every number of a number column is
// a number cell (a spreadsheet's SUM, COUNT and MIN see them all).
TEST_F(DataValues, TheWorkbookExportWritesNumbersAsNumberCells)
{
    const QString book = dir.filePath("b1.xlsx");
    const test::ToolRun r = runImport({kSample, "--xlsx", book});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    expectNumbersAsNumberCells(book);
}

// A LAS header value with the terminator becomes an EDIT-TEXT by the same
// rule as every cell.
TEST_F(DataValues, LasHeaderTextsTakeTheCellRule)
{
    gLogSettings.LasIncludeSetup = true;
    gLogSettings.LasIncludeHeader = true;
    gLogSettings.LasIncludeParameters = true;
    gLogSettings.LasReverseInfo = false;
    gLogSettings.LasDecimals = 2;
    const QString las = dir.filePath("well.las");
    writeBytes(las, "~VERSION INFORMATION\r\n VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                    " WRAP. NO : ONE LINE PER DEPTH STEP\r\n"
                    "~WELL INFORMATION\r\nSTRT.M 100.0 : START DEPTH\r\nSTOP.M 101.0 : STOP DEPTH\r\n"
                    "STEP.M 0.5 : STEP\r\nNULL. -999.25 : NULL VALUE\r\nWELL. A^1 : WELL\r\n"
                    "~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\nGR.GAPI : GAMMA RAY\r\n"
                    "~A\r\n100.0 45.25\r\n101.0 61.125\r\n");
    TDataDocument doc;
    ASSERT_TRUE(ImportLasFile(doc, las));
    const TDataPage* texts = doc.DefaultEditTextPage();
    ASSERT_NE(texts, nullptr);
    QString well;
    for (int r = 1; r < texts->RowCount(); ++r)
        if (texts->Cell(r, 0) == "WELL")
            well = texts->Cell(r, 1);
    EXPECT_TRUE(well.contains("A 1")) << well.toStdString();
    EXPECT_FALSE(well.contains('^')) << well.toStdString();
    const QString dat = dir.filePath("las.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    TDataDocument back;
    readBack(dat, back);
    expectSameCells(doc, back);
}

// A LAS file of more curves than a page holds: the import fills further
// pages and says so, and every curve survives a save and an open of the data
// file (the reader takes no more than kMaxDataColumns columns from a page).
TEST_F(DataValues, ALasFileOfMoreCurvesThanAPageHoldsFillsSeveralPages)
{
    gLogSettings.LasIncludeSetup = false;
    gLogSettings.LasIncludeHeader = false;
    gLogSettings.LasIncludeParameters = false;
    gLogSettings.LasDecimals = 2;
    const int curves = kMaxDataColumns + kMaxDataColumns / 2;
    QByteArray las = "~VERSION INFORMATION\r\n VERS. 2.0 : CWLS\r\n WRAP. NO : ONE LINE\r\n"
                     "~WELL INFORMATION\r\nSTRT.M 100.0 : START\r\nSTOP.M 101.0 : STOP\r\n"
                     "STEP.M 1 : STEP\r\nNULL. -999.25 : NULL\r\n~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\n";
    for (int c = 1; c <= curves; ++c)
        las += "C" + QByteArray::number(c) + ".API : curve\r\n";
    las += "~A\r\n";
    for (int r = 0; r < 2; ++r) {
        las += QByteArray::number(100 + r);
        for (int c = 1; c <= curves; ++c)
            las += " " + QByteArray::number(c + r);
        las += "\r\n";
    }
    const QString file = dir.filePath("wide.las");
    writeBytes(file, las);
    TDataDocument doc;
    ASSERT_TRUE(ImportLasFile(doc, file));
    const TDataPage* first = pageOf(doc, 17, 0);
    const TDataPage* second = pageOf(doc, 17, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pageOf(doc, 17, 2), nullptr);
    ASSERT_EQ(first->ColCount(), 1 + kMaxDataColumns);
    ASSERT_EQ(second->ColCount(), 1 + curves - kMaxDataColumns);
    EXPECT_EQ(first->Cell(0, kMaxDataColumns), QStringLiteral("C%1").arg(kMaxDataColumns));
    EXPECT_EQ(second->Cell(0, 1), QStringLiteral("C%1").arg(kMaxDataColumns + 1));
    EXPECT_EQ(second->Cell(2, 0), first->Cell(2, 0));
    EXPECT_EQ(second->Cell(2, curves - kMaxDataColumns), QStringLiteral("%1.00").arg(curves + 1));
    EXPECT_TRUE(messages().join('\n').contains(file + QStringLiteral(" holds %1 curves").arg(curves)))
        << messages().join('\n').toStdString();
    const QString dat = dir.filePath("wide.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    TDataDocument back;
    readBack(dat, back);
    expectSameCells(doc, back);
    // The workbook export of the pages is taken back whole by the
    // program's own workbook import: one bound of curves for both.
    const QString book = dir.filePath("wide.xlsx");
    QString error;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"WIDE", &doc}}, false, false, true, false, book, error))
        << error.toStdString();
    TDataDocument fromBook;
    TXLImport xl(book, &fromBook);
    ASSERT_NO_THROW(xl.ImportWorkbook());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TDataPage* exported = pageOf(doc, 17, i);
        const TDataPage* imported = pageOf(fromBook, 17, i);
        ASSERT_NE(imported, nullptr);
        ASSERT_EQ(imported->ColCount(), exported->ColCount());
        const int last = exported->ColCount() - 1;
        EXPECT_EQ(imported->Cell(0, last), exported->Cell(0, last));
        EXPECT_EQ(imported->Cell(2, last), exported->Cell(2, last));
    }
}

// A project database whose texts hold the terminator and line breaks: the
// data file written from it reads back with every text whole, and the
// writer's terminator of several characters is kept out as well.
TEST_F(DataValues, JetTextsWithTheTerminatorWriteADataFileThatReadsBack)
{
    using namespace projectdb;
    QDir().mkpath(dir.filePath("Site"));
    const QString dbFile = dir.filePath("Site/Site.mdb");
    writeBytes(dbFile, "");
    auto db = Build(dbFile);
    db->addTable(Table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), I(1), F(0), F(10), T("area 5^2 m\r\nsecond line")})
                     .addRow({I(1), I(2), F(10), F(20), T("tab\there")}));
    db->addTable(Table("PText", {"BhId", "PTextTypeId", "Depth", "Value"}).addRow({I(1), I(1), F(3), T("pH^2")}));
    plat::JetDatabase::Register(dbFile, db);
    TQnDatWriter writer(dir.path(), dbFile);
    writer.CopyBitmaps = false;
    const QString dat = dir.filePath("jet.dat");
    ASSERT_TRUE(writer.WriteBorehole(1, dat));
    plat::JetDatabase::Register(dbFile, nullptr);
    TDataDocument doc;
    readBack(dat, doc);
    const TDataPage* lith = pageOf(doc, 5);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->LastUsedRow(), 2);
    EXPECT_EQ(lith->Cell(1, 2), "sand");
    EXPECT_EQ(lith->Cell(1, 4), "area 5 2 m second line");
    EXPECT_EQ(lith->Cell(2, 4), "tab here");
    const TDataPage* remarks = doc.FindDataPage(11, "Remarks");
    ASSERT_NE(remarks, nullptr);
    EXPECT_EQ(remarks->Cell(1, 1), "pH 2");
}

// ------------------------------------------------------------ limits of imported texts

// Imported texts are held to the limits typed ones are held to (2048
// characters for descriptions, 60 for a keyword, 255 for other cells), with one warning
// naming the cells cut; the saved file then compiles its descriptions.
TEST_F(DataValues, ImportedTextsAreHeldToTheEditorsLimitsAndTheCutCellsNamed)
{
    const QString longText(3000, QLatin1Char('d'));
    const QString longKeyword(300, QLatin1Char('k'));
    const QString csv = dir.filePath("long.csv");
    writeBytes(csv, ("0,-5,Sand,sharp," + longText + "\r\n-5,-9," + longKeyword + ",,short\r\n").toLatin1());
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported, error));
    EXPECT_EQ(page->Cell(1, 4), longText.left(2048));
    EXPECT_EQ(page->Cell(2, 2), longKeyword.left(60));
    EXPECT_EQ(page->Cell(2, 4), "short");
    const QStringList said = messages();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(csv)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("row 1 Description (3000 characters)")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("row 2 Lithology (300 characters)")) << said[0].toStdString();

    // A text column through corvane_import: cut, and said on standard error.
    const QString txt = dir.filePath("notes.csv");
    writeBytes(txt, ("-1," + QString(2500, QLatin1Char('t')) + "\r\n").toLatin1());
    const QString out = dir.filePath("notes.dat");
    const test::ToolRun r = runImport({txt, "--dat", out, "--page", "TEXT-COLUMN:Notes", "--delimiter", "comma"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("row 1 Text (2500 characters)")) << r.errors.toStdString();
    TDataDocument back;
    readBack(out, back);
    ASSERT_NE(pageOf(back, 11), nullptr);
    EXPECT_EQ(pageOf(back, 11)->Cell(1, 1).size(), 2048);
}

TEST_F(DataValues, WorkbookAndJetTextsAreHeldToTheEditorsLimits)
{
    if (test::HaveOpenpyxl()) {
        test::RunPython("import openpyxl\n"
                        "wb = openpyxl.Workbook()\n"
                        "ws = wb.active\n"
                        "ws.title = 'SETUPGRD'\n"
                        "ws.append(['Start Depth', 'Ending Depth', 'Easting', 'Northing', 'Elevation (KB)'])\n"
                        "ws.append([0, 30, 0, 0, 0])\n"
                        "l = wb.create_sheet('LTH_GRID_LITHOLOGY')\n"
                        "l.append(['Top', 'Base', 'Lithology', 'Contact', 'Description'])\n"
                        "l.append([0, 5, 'Sand', 'sharp', 'x' * 3000])\n"
                        "wb.save('long.xlsx')\n",
                        dir.path());
        const QString dat = dir.filePath("long.dat");
        const test::ToolRun r = runImport({dir.filePath("long.xlsx"), "--dat", dat});
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(dir.filePath("long.xlsx"))) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains("row 1 Description (3000 characters)")) << r.errors.toStdString();
        TDataDocument doc;
        readBack(dat, doc);
        ASSERT_NE(pageOf(doc, 5), nullptr);
        EXPECT_EQ(pageOf(doc, 5)->Cell(1, 4), QString(2048, QLatin1Char('x')));
    }

    using namespace projectdb;
    QDir().mkpath(dir.filePath("Site"));
    const QString dbFile = dir.filePath("Site/Site.mdb");
    writeBytes(dbFile, "");
    auto db = Build(dbFile);
    db->addTable(Table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), I(1), F(0), F(10), JetValue::text(QString(2100, QLatin1Char('c')))}));
    plat::JetDatabase::Register(dbFile, db);
    TQnDatWriter writer(dir.path(), dbFile);
    writer.CopyBitmaps = false;
    const QString dat = dir.filePath("jet.dat");
    responder.messages.clear();
    ASSERT_TRUE(writer.WriteBorehole(1, dat));
    plat::JetDatabase::Register(dbFile, nullptr);
    const QStringList said = messages();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("LITH: Lithology at 0: Description (2100 characters)")) << said[0].toStdString();
    TDataDocument doc;
    readBack(dat, doc);
    ASSERT_NE(pageOf(doc, 5), nullptr);
    EXPECT_EQ(pageOf(doc, 5)->Cell(1, 4), QString(2048, QLatin1Char('c')));
}

// A borehole file: its texts take the cell rule and the limits, with one
// warning naming the cells cut; the saved file reads back.
TEST_F(DataValues, BoreholeFileTextsTakeTheCellRuleAndTheLimits)
{
    const QString path = dir.filePath("well.bh");
    writeBytes(path, ("<LITHOLOGY>\r\n0\t10\tSand\t" + QString(3000, QLatin1Char('s')) +
                      "\r\n10\t20\tcl^ay\tC1\tarea 5^2 m\r\n</LITHOLOGY>\r\n")
                         .toLatin1());
    TDataDocument doc;
    ImportBoreholeIntoDocument(doc, path, true);
    const TDataPage* lith = pageOf(doc, 5);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(1, 4), QString(2048, QLatin1Char('s')));
    EXPECT_EQ(lith->Cell(2, 2), "cl ay");
    EXPECT_EQ(lith->Cell(2, 4), "area 5 2 m");
    const QStringList said = messages();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(path)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("row 1 Description (3000 characters)")) << said[0].toStdString();
    const QString dat = dir.filePath("well.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    TDataDocument back;
    readBack(dat, back);
    expectSameCells(doc, back);
}

// ------------------------------------------------------------ refused files

// UTF-16 text that ends in half a character is refused by name, not
// imported with a row whose depth is U+FFFD.
TEST_F(DataValues, UTF16TextWithAnOddTrailingByteIsRefusedByName)
{
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = QStringLiteral("0,-5,Sand\r\n-5,-9,Clay\r\n");
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString whole = dir.filePath("whole.csv");
    writeBytes(whole, bytes);
    const QString odd = dir.filePath("odd.csv");
    writeBytes(odd, bytes + "x");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        QByteArray b = bytes;
        if (bigEndian)
            for (qsizetype i = 0; i + 1 < b.size(); i += 2)
                std::swap(b[i], b[i + 1]);
        writeBytes(whole, b);
        writeBytes(odd, b + "x");
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        int imported = 0;
        QString error;
        ASSERT_TRUE(ImportTextFile(*page, whole, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported,
                                   error))
            << error.toStdString();
        EXPECT_EQ(imported, 2);
        TDataDocument doc2;
        TDataPage* page2 = doc2.CreateDataPage(5, "Lithology");
        EXPECT_FALSE(ImportTextFile(*page2, odd, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported,
                                    error));
        EXPECT_EQ(imported, 0);
        EXPECT_TRUE(error.contains(odd)) << error.toStdString();
        EXPECT_TRUE(error.contains("half a character")) << error.toStdString();
        EXPECT_EQ(page2->LastUsedRow(), 0);
    }
    const test::ToolRun r = runImport({odd, "--dat", dir.filePath("odd.dat"), "--delimiter", "comma"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(odd)) << r.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("odd.dat")));
}

// A picture, an empty file or a text of no keyword lines is no keyword file
// and no keyword table: refused by name, nothing written.
TEST_F(DataValues, AFileWithoutAKeywordRecordIsRefusedAsKeywordsByName)
{
    const QString picture = dir.filePath("picture.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString empty = dir.filePath("empty.tab");
    writeBytes(empty, "");
    const QString prose = dir.filePath("prose.txt");
    writeBytes(prose, "Dear user,\r\nthis is a letter\tnot a keyword table.\r\n");
    for (const QString& file : {picture, empty, prose}) {
        SCOPED_TRACE(file.toStdString());
        for (const char* edition : {"99", "2002", "2004"}) {
            SCOPED_TRACE(edition);
            const QString out = dir.filePath("out.key");
            QFile::remove(out);
            const test::ToolRun r = runImport({file, "--key", out, "--edition", edition});
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.errors.contains(file)) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains("no keyword record")) << r.errors.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
        TKeyList list;
        EXPECT_THROW(list.ImportOldTextFile(file), std::runtime_error);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_THROW(ImportQW2002File(file, dir.filePath("x.key")), std::runtime_error);
        EXPECT_THROW(ImportQW2004File(file, dir.filePath("x.key")), std::runtime_error);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.key")));
    }
    // Keyword records of each edition are still taken.
    const QString old = dir.filePath("old.txt");
    writeBytes(old, "shale\t5/2.5/16,777,215/255/00\t75\r\n");
    TKeyList list;
    EXPECT_FALSE(list.ImportOldTextFile(old));
    EXPECT_EQ(list.Count(), 1);
    const QString qw2004 = dir.filePath("qw2004.tab");
    writeBytes(qw2004, "sand\t3/2.5/255/0/1\t100\t1\r\n");
    EXPECT_TRUE(ImportQW2004File(qw2004, dir.filePath("y.key")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("y.key")));
}

// The keyword tables are written only from a keyword file: a picture, random
// bytes, an empty file or prose is refused by name with no table written,
// through the functions and corvane_import's --tab2002 and --tab2004.
TEST_F(DataValues, KeywordTablesAreWrittenOnlyFromAFileWithAKeywordRecord)
{
    const QString picture = dir.filePath("picture.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString random = dir.filePath("random.key");
    QByteArray noise;
    quint32 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char(seed >> 24);
    }
    writeBytes(random, noise);
    const QString empty = dir.filePath("empty.key");
    writeBytes(empty, "");
    const QString prose = dir.filePath("prose.key");
    writeBytes(prose, "<KEY99>\r\nDear user,\r\nthis is a letter\tnot a keyword file.\r\n");
    for (const QString& file : {picture, random, empty, prose}) {
        SCOPED_TRACE(file.toStdString());
        const QString out = dir.filePath("out.tab");
        for (const char* option : {"--tab2002", "--tab2004"}) {
            SCOPED_TRACE(option);
            QFile::remove(out);
            const test::ToolRun r = runImport({file, QString::fromLatin1(option), out});
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.errors.contains(file)) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains("no keyword record")) << r.errors.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
        EXPECT_THROW(ExportQW2002File(out, file), std::runtime_error);
        EXPECT_THROW(ExportQW2004File(out, file), std::runtime_error);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A keyword file is still written as both tables.
    const QString key = dir.filePath("good.key");
    writeBytes(key, "<KEY99>\r\nsand\t22/3.00/9170175/0/100/Y/0/1.00\r\n");
    for (const char* option : {"--tab2002", "--tab2004"}) {
        SCOPED_TRACE(option);
        const QString out = dir.filePath(QString::fromLatin1(option).mid(2) + ".tab");
        const test::ToolRun r = runImport({key, QString::fromLatin1(option), out});
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        QStringList lines;
        ASSERT_TRUE(plat::ReadTextLines(out, lines, plat::kTextRead));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("sand\t")) << lines[0].toStdString();
    }
}

// A lone UTF-16 surrogate (half of a pair) in a CSV with a byte-order mark is
// no character: the file is refused by name as other undecodable UTF-16 is,
// not imported with a "?"; a whole pair is taken.
TEST_F(DataValues, ALoneUtf16SurrogateIsRefusedByName)
{
    struct Case {
        const char* name;
        QString text;
        bool refused;
    };
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {{"high.csv", QStringLiteral("0,-5,Sa") + QChar(0xD83D) + QStringLiteral("nd\r\n"), true},
                          {"low.csv", QStringLiteral("0,-5,Sa") + QChar(0xDE00) + QStringLiteral("nd\r\n"), true},
                          {"last.csv", QStringLiteral("0,-5,Sand") + QChar(0xD83D), true},
                          {"pair.csv", QStringLiteral("0,-5,Sa") + pair + QStringLiteral("nd\r\n"), false}};
    for (const Case& c : cases) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big-endian" : " little-endian"));
            QByteArray b("\xFF\xFE", 2);
            b += QByteArray(reinterpret_cast<const char*>(c.text.utf16()), c.text.size() * 2);
            if (bigEndian)
                for (qsizetype i = 0; i + 1 < b.size(); i += 2)
                    std::swap(b[i], b[i + 1]);
            const QString csv = dir.filePath(QString::fromLatin1(c.name));
            writeBytes(csv, b);
            TDataDocument doc;
            TDataPage* page = doc.CreateDataPage(5, "Lithology");
            int imported = 0;
            QString error;
            const bool ok =
                ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported, error);
            EXPECT_EQ(ok, !c.refused) << error.toStdString();
            if (c.refused) {
                EXPECT_EQ(imported, 0);
                EXPECT_TRUE(error.contains(csv)) << error.toStdString();
                EXPECT_EQ(page->LastUsedRow(), 0);
                const QString out = dir.filePath("surrogate.dat");
                const test::ToolRun r = runImport({csv, "--dat", out, "--delimiter", "comma"});
                EXPECT_NE(r.exitCode, 0);
                EXPECT_TRUE(r.errors.contains(csv)) << r.errors.toStdString();
                EXPECT_FALSE(QFileInfo::exists(out));
            } else {
                EXPECT_EQ(imported, 1);
                EXPECT_EQ(page->Cell(1, 2), QStringLiteral("Sa") + pair + QStringLiteral("nd"));
            }
        }
    }
}

// ------------------------------------------------------------ texts a compiled log cannot keep

// A save keeps every character in the data file and says once which cells a
// compiled log cannot keep; a document of Windows-1252 texts says nothing.
TEST_F(DataValues, ASaveNamesTheCellsOutsideWindows1252Once)
{
    TDataDocument doc;
    TDataPage* lith = doc.CreateDataPage(5, "Lithology");
    lith->SetCell(1, 0, "0");
    lith->SetCell(1, 1, "-5");
    lith->SetCell(1, 2, "Sand");
    lith->SetCell(1, 4, QStringLiteral("grain 2\u03bcm, caf\u00e9")); // mu is no Windows-1252 character
    lith->SetCell(2, 0, "-5");
    lith->SetCell(2, 1, "-9");
    lith->SetCell(2, 2, QStringLiteral("\u7c98\u571f")); // clay in Chinese
    const QString dat = dir.filePath("chars.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    const QStringList said = messages();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(dat));
    EXPECT_TRUE(said[0].contains("LITH: Lithology row 1 Description")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("LITH: Lithology row 2 Lithology")) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains("row 1 Lithology")) << said[0].toStdString();
    TDataDocument back;
    readBack(dat, back);
    expectSameCells(doc, back);

    responder.messages.clear();
    lith->SetCell(1, 4, QStringLiteral("caf\u00e9 \u20ac")); // both in Windows-1252
    lith->SetCell(2, 2, "Clay");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// ------------------------------------------------------------ the editor in the program

namespace {

class DataValuesInTheEditor : public test::EditorInTheProgram {
protected:
    void ChooseSettings() override
    {
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
    }
    // Types `text` into the cell as a user does: F2, select what is there,
    // the keys, Return.
    static void typeInto(TDataGrid* grid, int row, int col, const QString& text)
    {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        // Latin letters as keys; other characters as an input method gives
        // them (committed text).
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(line, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(line, &commit);
            }
        }
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(test::RunUntil([grid] { return !grid->isEditing(); }, 2000));
    }
    static void pasteInto(TDataGrid* grid, int row, int col, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        grid->setFocus();
        grid->setCurrentCell(row, col);
        grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
};

} // namespace

// "area 5^2 m" typed into a description, "cl^ay" into a keyword, "^" texts
// pasted into cells: Ctrl+S saves a file that reads back to the same cells,
// no description cut, no row lost, none made.
TEST_F(DataValuesInTheEditor, TypedAndPastedTerminatorsSaveAFileThatReadsBack)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* lith = pageOf(ed->Document(), 5);
    ASSERT_NE(lith, nullptr);
    const int rows = lith->LastUsedRow();
    ASSERT_GE(rows, 3);
    ed->ActivatePage(lith);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_EQ(grid->page(), lith);

    ASSERT_NO_FATAL_FAILURE(typeInto(grid, 1, 4, "area 5^2 m"));
    ASSERT_NO_FATAL_FAILURE(typeInto(grid, 1, 2, "cl^ay"));
    EXPECT_EQ(lith->Cell(1, 4), "area 5 2 m");
    EXPECT_EQ(lith->Cell(1, 2), "cl ay");
    ASSERT_NO_FATAL_FAILURE(pasteInto(grid, 2, 4, "x^y"));
    EXPECT_EQ(lith->Cell(2, 4), "x y");
    ASSERT_NO_FATAL_FAILURE(pasteInto(grid, 3, 2, "silt^y\tdash^ed\tnotes ^ more"));
    EXPECT_EQ(lith->Cell(3, 2), "silt y");
    EXPECT_EQ(lith->Cell(3, 4), "notes   more");

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::RunUntil([ed] { return !ed->Modified(); }, 5000));
    TDataDocument back;
    const TDataFileReadResult r = ReadDataFile(back, file);
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    const TDataPage* again = pageOf(back, 5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->LastUsedRow(), rows);
    for (int row = 1; row <= rows; ++row)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(again->Cell(row, c).trimmed(), lith->Cell(row, c).trimmed()) << "row " << row << " col " << c;
    expectSameCells(ed->Document(), back);
}

// "-50,5" typed as SETUP's Ending Depth and "1,5" into a curve value, then
// Ctrl+S: the file holds -50.5 and 1.5, and the compiler reads the saved file
// without an error and without leaving the value out.
TEST_F(DataValuesInTheEditor, NumbersTypedWithADecimalCommaAreSavedAsTheyRead)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* setup = ed->Document().Setup();
    ed->ActivatePage(setup);
    ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, "-50,5"));
    TDataPage* gamma = ed->Document().FindDataPage(8, QStringLiteral("GAMMA"));
    ASSERT_NE(gamma, nullptr);
    ed->ActivatePage(gamma);
    ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, "1,5"));
    const QString depth = gamma->Cell(1, 0);

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::RunUntil([ed] { return !ed->Modified(); }, 5000));
    const QByteArray bytes = readBytes(file);
    const qsizetype setupAt = bytes.indexOf("SETUP:");
    ASSERT_GE(setupAt, 0);
    const QByteArray setupLine = bytes.mid(setupAt, bytes.indexOf('\n', setupAt) - setupAt);
    EXPECT_TRUE(setupLine.contains("\t-50.5")) << setupLine.toStdString();
    EXPECT_FALSE(bytes.contains("-50,5"));
    EXPECT_TRUE(bytes.contains((depth.toUtf8() + "\t1.5"))) << "the GAMMA value";
    EXPECT_FALSE(bytes.contains("\t1,5"));

    const TCompileOutcome r = CompileDataFile(file, dir.filePath("saved.qnt"));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.notes.contains("GAMMA")) << r.notes.toStdString();
}

// Every number cell of every page of the sample, typed as a user types:
// "-50,5", "1,5", an emptied cell and "abc" in turn into its first row of
// every page, then Ctrl+S. The editor and the saved file read one value: the
// number by the one rule ("-50.5", never "-50,5" in the file), an empty cell
// as empty (never 0), a text that is no number as typed (never a number).
TEST_F(DataValuesInTheEditor, EveryNumberCellIsSavedAsTheRuleReadsIt)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    struct Typed {
        const char* text;
        const char* read; // the rule's number, or the text kept
        const char* notInFile;
    };
    const Typed cases[] = {{"-50,5", "-50.5", "50,5"}, {"1,5", "1.5", "\t1,5"}, {"", "", nullptr}, {"abc", "abc", nullptr}};
    const auto number = [](const QString& text, double& v) { return plat::UserLocale::current().parseTyped(text.trimmed(), v); };
    std::vector<std::pair<int, int>> cells; // page index, column
    for (int p = 0; p < ed->Document().PageCount(); ++p) {
        const TDataPage* page = ed->Document().Page(p);
        for (int col = page->FixedCols; col < page->ColCount() && page->LastUsedRow() >= 1; ++col)
            if (DataFileNumberCell(*page, col))
                cells.emplace_back(p, col);
    }
    ASSERT_GT(cells.size(), 20u) << "the sample's number columns";
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        for (const auto& [p, col] : cells) {
            ed->ActivatePage(ed->Document().Page(p));
            ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, col, QString::fromLatin1(c.text)));
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(test::RunUntil([ed] { return !ed->Modified(); }, 5000));
        const QByteArray bytes = readBytes(file);
        if (c.notInFile)
            EXPECT_FALSE(bytes.contains(c.notInFile)) << "the file keeps the typed form";
        TDataDocument back;
        ReadDataFile(back, file);
        ASSERT_EQ(back.PageCount(), ed->Document().PageCount());
        double expected = 0;
        const bool isNumber = number(QString::fromLatin1(c.read), expected);
        for (const auto& [p, col] : cells) {
            const TDataPage* page = ed->Document().Page(p);
            const TDataPage* saved = back.Page(p);
            ASSERT_EQ(saved->SheetName, page->SheetName);
            const QString where = page->SheetName + QStringLiteral(" column %1: held ").arg(col) + page->Cell(1, col) +
                                  QStringLiteral(", saved ") + saved->Cell(1, col);
            double held = 0, written = 0;
            if (isNumber) {
                EXPECT_TRUE(number(page->Cell(1, col), held) && held == expected) << where.toStdString();
                EXPECT_TRUE(number(saved->Cell(1, col), written) && written == expected) << where.toStdString();
            } else {
                EXPECT_EQ(saved->Cell(1, col).trimmed(), QString::fromLatin1(c.read)) << where.toStdString();
                EXPECT_EQ(page->Cell(1, col).trimmed(), QString::fromLatin1(c.read)) << where.toStdString();
            }
        }
    }
}

// A character without a Windows-1252 code typed into a cell: the save keeps
// it and says once which cell a compiled log cannot keep.
TEST_F(DataValuesInTheEditor, ASaveSaysWhichTypedCellsALogCannotKeep)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* lith = pageOf(ed->Document(), 5);
    ASSERT_NE(lith, nullptr);
    ed->ActivatePage(lith);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_NO_FATAL_FAILURE(typeInto(grid, 2, 4, QStringLiteral("grain 2\u03bcm")));
    EXPECT_EQ(lith->Cell(2, 4), QStringLiteral("grain 2\u03bcm"));
    responder.messages.clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::RunUntil([ed] { return !ed->Modified(); }, 5000));
    QStringList warned;
    for (const plat::Message& m : responder.messages)
        if (m.text.contains("Windows-1252"))
            warned << m.text;
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains("row 2 Description")) << warned[0].toStdString();
    TDataDocument back;
    ReadDataFile(back, file);
    ASSERT_NE(pageOf(back, 5), nullptr);
    EXPECT_EQ(pageOf(back, 5)->Cell(2, 4), QStringLiteral("grain 2\u03bcm"));
}

// Typed into the sample as a user does: "END-DATA:" in a lithology
// description and in a text-column text, "Curve: noisy" as a note; File >
// Save As, then the saved file opened: every page and row is there, the
// texts with "END-DATA :" and "Curve : noisy", and the save named the three
// cells in one warning.
TEST_F(DataValuesInTheEditor, TypedEndMarkersAndKeywordNotesSurviveSaveAsAndOpen)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    const int pages = ed->Document().PageCount();
    TDataPage* lith = pageOf(ed->Document(), 5);
    TDataPage* text = pageOf(ed->Document(), 11);
    TDataPage* notes = ed->Document().NotesPage();
    ASSERT_NE(lith, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(notes, nullptr);
    const int lithRows = lith->LastUsedRow(), textRows = text->LastUsedRow();

    ed->ActivatePage(lith);
    ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 4, "See END-DATA: table 4 for clasts"));
    ed->ActivatePage(text);
    ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, "casing to END-DATA: see report"));
    ed->ActivatePage(notes);
    ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, "Curve: noisy"));
    EXPECT_EQ(notes->Cell(1, 1), "Curve: noisy");

    const QString saved = dir.filePath("typed.dat");
    DataEditorDialogHooks().fileName = [&](const QString&, const QString&, const QString&, bool save) {
        return save ? saved : QString();
    };
    responder.messages.clear();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "SaveAs1"));
    ASSERT_TRUE(test::RunUntil([&] { return QFileInfo::exists(saved) && !ed->Modified(); }, 5000));
    QStringList warned;
    for (const plat::Message& m : responder.messages)
        if (m.text.contains("END-DATA :"))
            warned << m.text;
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains("LITH: LITHOLOGY row 1 Description")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("TEXT-COLUMN: COMMENTS row 1 Text")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("NOTE-TEXT: row 1")) << warned[0].toStdString();

    // Opened again.
    responder.messages.clear();
    ASSERT_TRUE(ed->LoadDataFile(saved));
    for (const plat::Message& m : responder.messages)
        EXPECT_FALSE(m.text.contains("unable to load")) << m.text.toStdString();
    const TDataDocument& back = ed->Document();
    EXPECT_EQ(back.PageCount(), pages);
    ASSERT_NE(pageOf(back, 5), nullptr);
    ASSERT_NE(pageOf(back, 11), nullptr);
    ASSERT_NE(pageOf(back, 16), nullptr) << "the WELL page";
    ASSERT_NE(back.DefaultEditTextPage(), nullptr) << "the E-TEXT page";
    EXPECT_EQ(pageOf(back, 5)->LastUsedRow(), lithRows);
    EXPECT_EQ(pageOf(back, 11)->LastUsedRow(), textRows);
    EXPECT_EQ(pageOf(back, 5)->Cell(1, 4), "See END-DATA : table 4 for clasts");
    EXPECT_EQ(pageOf(back, 11)->Cell(1, 1), "casing to END-DATA : see report");
    ASSERT_NE(back.NotesPage(), nullptr);
    EXPECT_EQ(back.NotesPage()->Cell(1, 1), "Curve : noisy");
}

// TAB and Shift+TAB in the cell editor commit, close the editor and move as
// the grid does: TAB from the last column to the first column of the next
// row, Shift+TAB from the first column to the last column of the row above,
// and never above row 1.
// File > Export > Excel... of the editor, the current borehole chosen with
// the mouse in the export dialog and the name typed into the file dialog:
// every number of a number column is a number cell.
TEST_F(DataValuesInTheEditor, ExcelExportThroughTheMenuWritesNumbersAsNumberCells)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    const QString book = dir.filePath("menu.xlsx");
    // A user is there: the export dialog opens.
    test::ScopedInteractiveResponder user;
    test::UserScript script;
    script
        .then([] { return dynamic_cast<TExcelExportFrm*>(QApplication::activeModalWidget()) != nullptr; },
              [] {
                  auto* d = dynamic_cast<TExcelExportFrm*>(QApplication::activeModalWidget());
                  QTest::mouseClick(d->Choice[2], Qt::LeftButton, {}, QPoint(8, d->Choice[2]->height() / 2));
                  for (QPushButton* b : d->findChildren<QPushButton*>())
                      if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                          test::ClickButton(b);
              })
        .chooseInFileDialog(book);
    ASSERT_TRUE(test::ClickMenuPath(window.get(), {"File", "Export", "Excel"}));
    ASSERT_TRUE(test::RunUntil([&] { return script.done() && QFileInfo::exists(book) && !QApplication::activeModalWidget(); },
                               20000))
        << "waited for the export dialog, the file dialog and " << book.toStdString() << "; open: "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
        << (script.done() ? ", every step taken" : ", steps left");
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        test::RunUntil([modal] { return QApplication::activeModalWidget() != modal; }, 1000);
    }
    expectNumbersAsNumberCells(book);
}

TEST_F(DataValuesInTheEditor, TabAndShiftTabInTheCellEditorMoveByColumnsAndRows)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* lith = nullptr;
    for (int i = 1; i < ed->Document().PageCount() && !lith; ++i)
        if (ed->Document().Page(i)->Type == 5)
            lith = ed->Document().Page(i);
    ASSERT_NE(lith, nullptr);
    ed->ActivatePage(lith);
    TDataGrid* grid = ed->GridOf(lith);
    ASSERT_NE(grid, nullptr);
    const int lastCol = grid->model()->columnCount() - 1;
    struct Move {
        int row, col;
        Qt::Key key;
        int toRow, toCol;
    };
    const Move moves[] = {{2, 0, Qt::Key_Tab, 2, 1},          {2, lastCol, Qt::Key_Tab, 3, 0},
                          {2, 1, Qt::Key_Backtab, 2, 0},      {3, 0, Qt::Key_Backtab, 2, lastCol},
                          {1, 0, Qt::Key_Backtab, 1, 0}};
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.row << "," << m.col << " key " << int(m.key));
        grid->setFocus();
        grid->setCurrentCell(m.row, m.col);
        const QString before = lith->Cell(m.row, m.col);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("7"));
        QTest::keyClick(line, m.key, m.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(test::RunUntil([grid] { return !grid->isEditing(); }, 2000));
        EXPECT_EQ(lith->Cell(m.row, m.col), before + QStringLiteral("7"));
        EXPECT_EQ(grid->currentPageRow(), m.toRow);
        EXPECT_EQ(grid->currentColumn(), m.toCol);
    }
    ed->SetModified(false);
}

