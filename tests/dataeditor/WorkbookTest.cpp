// Spreadsheet export and import of data documents: sheet names, borehole
// names, elevations, the workbook written and read back, workbooks made by
// openpyxl, and corvane_import on them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "platform/Workbook.h"
#include "support/RecordingResponder.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

bool haveOpenpyxl()
{
    if (!QFile::exists(kPython))
        return false;
    QProcess p;
    p.start(kPython, {"-c", "import openpyxl"});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

QString runPython(const QString& script, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(kPython, {"-c", script});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A small document: SETUP 0..30 at elevation 100, a lithology page and a
// curve page.
void fillDocument(TDataDocument& doc, const QString& elevation = "100")
{
    TDataPage* s = doc.Setup();
    s->SetCell(1, 0, "0");
    s->SetCell(1, 1, "30");
    s->SetCell(1, 4, elevation);
    TDataPage* lith = doc.CreateDataPage(5, "Lithology");
    lith->SetCell(1, 0, "0");
    lith->SetCell(1, 1, "12.5");
    lith->SetCell(1, 2, "Sand");
    lith->SetCell(1, 3, "007");
    lith->SetCell(1, 4, "Sandy clay, brown");
    lith->SetCell(2, 0, "12.5");
    lith->SetCell(2, 1, "30");
    lith->SetCell(2, 2, "Clay");
    TDataPage* gr = doc.CreateDataPage(8, "GR");
    gr->SetCell(1, 0, "0");
    gr->SetCell(1, 1, "45.5");
    gr->SetCell(2, 0, "10");
    gr->SetCell(2, 1, "50");
}

const plat::WorkbookSheet* sheetNamed(const plat::Workbook& b, const QString& name)
{
    for (const auto& s : b.sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

TEST(XLExport, SheetNameChecks)
{
    struct Case {
        const char* what;
        QString name;
        plat::Answer answer;
        bool kept;
        QString result;
        size_t questions;
    } cases[] = {
        {"40 characters, Yes", QString(40, 'A'), plat::ansYes, true, QString(31, 'A'), 1},
        {"40 characters, No", QString(40, 'A'), plat::ansNo, false, QString(), 1},
        {"31 characters pass", QString(31, 'B'), plat::ansNo, true, QString(31, 'B'), 0},
        {"a slash, Yes", "a/b", plat::ansYes, true, "ab", 1},
        {"two bad characters in a row", "a[]b", plat::ansYes, true, "ab", 2},
        {"a colon, No", "a:b", plat::ansNo, false, QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedRecordingResponder r;
        r.answer = c.answer;
        QString name = c.name;
        EXPECT_EQ(ValidateSheetName(name), c.kept);
        if (c.kept)
            EXPECT_EQ(name, c.result);
        EXPECT_EQ(r.messages.size(), c.questions);
    }
    test::ScopedRecordingResponder r;
    QString slash = "a/b";
    ValidateSheetName(slash);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "\"/\" cannot be used as an Excel sheet name.\r\n\r\nDo you want to trim the character?");
}

TEST(XLExport, BoreholeNames)
{
    EXPECT_EQ(BoreholeNameOfFile("/data/WELL.A.dat"), "WELL");
    EXPECT_EQ(BoreholeNameOfFile("C:\\logs\\B-7.dat"), "B-7");
    EXPECT_EQ(BoreholeNameOfFile(""), "");
    EXPECT_EQ(UniqueBoreholeNames({"WELL", "WELL", "B", "WELL"}), (QStringList{"WELL", "WELL00", "B", "WELL01"}));
    QStringList many(100, "W");
    EXPECT_EQ(UniqueBoreholeNames(many).last(), "W98");
    many << "W";
    try {
        UniqueBoreholeNames(many);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not generate an unique name for borehole: W");
    }
}

TEST(XLExport, SheetsTextColumnsAndElevations)
{
    TDataDocument doc;
    fillDocument(doc);
    struct Case {
        const char* what;
        bool positiveDepth;
        const char* top2; // the lithology's second top as elevation
    } cases[] = {
        // Depths positive downwards: 12.5 below a collar at 100 lies at 87.5.
        {"positive depths", true, "87.5"},
        // Depths negative downwards: 12.5 is above the collar.
        {"signed depths", false, "112.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TXLExport xl(false, 100, c.positiveDepth, false, false);
        for (int i = doc.PageCount() - 1; i >= 0; --i)
            xl.WriteGrid(*doc.Page(i), "WELL");
        const plat::Workbook book = xl.Book();
        ASSERT_GE(book.sheets.size(), 3u);
        EXPECT_EQ(book.sheets[0].name, "SETUPGRD");
        const plat::WorkbookSheet* lith = sheetNamed(book, "LTH_GRID_LITHOLOGY");
        ASSERT_NE(lith, nullptr);
        EXPECT_EQ(lith->textColumns, (std::vector<int>{3, 4}));
        EXPECT_EQ(lith->cell(2, 0), c.top2);
        EXPECT_EQ(lith->cell(2, 2), "Clay"); // not a depth column
        EXPECT_EQ(lith->cell(1, 4), "Sandy clay, brown");
    }
    // A depth that is no number stops an elevation export with its message.
    TDataPage* lith = doc.FindDataPage(5, "Lithology");
    lith->SetCell(3, 0, "deep");
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(ExportDocumentsToWorkbook({{"WELL", &doc}}, false, false, false, true, dir.filePath("x.xlsx"), error));
    EXPECT_TRUE(error.contains("deep")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xlsx")));
}

TEST(XLExport, MultipleLogsShareSheetsBehindABoreColumn)
{
    TDataDocument a, b;
    fillDocument(a);
    fillDocument(b, "50");
    TXLExport xl(false, 0, false, true, true);
    for (auto [doc, name] : {std::pair{&a, "WELL"}, std::pair{&b, "WELL00"}})
        for (int i = doc->PageCount() - 1; i >= 0; --i)
            xl.WriteGrid(*doc->Page(i), name);
    const plat::Workbook book = xl.Book();
    const plat::WorkbookSheet& setup = book.sheets[0];
    EXPECT_EQ(setup.cell(0, 0), "Bore");
    EXPECT_EQ(setup.cell(0, 1), "Start Depth");
    EXPECT_EQ(setup.cell(1, 0), "WELL");
    EXPECT_EQ(setup.cell(2, 0), "WELL00");
    EXPECT_EQ(setup.cell(2, 5), "50");
    const plat::WorkbookSheet* lith = sheetNamed(book, "LTH_GRID_LITHOLOGY");
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->textColumns, (std::vector<int>{4, 5}));
    EXPECT_EQ(lith->rowCount(), 5);

    // Template only: titles, no rows.
    TXLExport tmpl(true, 0, false, true, false);
    for (int i = a.PageCount() - 1; i >= 0; --i)
        tmpl.WriteGrid(*a.Page(i), "WELL");
    for (const auto& s : tmpl.Book().sheets)
        EXPECT_EQ(s.rowCount(), 1) << s.name.toStdString();
}

TEST(Workbook, WrittenAndReadBack)
{
    QTemporaryDir dir;
    TDataDocument doc;
    fillDocument(doc);
    const QString file = dir.filePath("well.xlsx");
    QString error;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"WELL", &doc}}, false, false, true, false, file, error)) << error.toStdString();
    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "SETUPGRD");
    const plat::WorkbookSheet* lith = sheetNamed(book, "LTH_GRID_LITHOLOGY");
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->cell(1, 1), "12.5");
    EXPECT_EQ(lith->cell(1, 3), "007"); // a text column keeps its text
    EXPECT_EQ(lith->cell(1, 4), "Sandy clay, brown");

    // Into a new document: the same cells.
    TDataDocument back;
    TXLImport xl(file, &back);
    ASSERT_TRUE(xl.ImportWorkbook());
    EXPECT_EQ(xl.Boreholes, QStringList{"Untitled"});
    EXPECT_EQ(back.Setup()->Cell(1, 1), "30");
    const TDataPage* page = back.FindDataPage(5, "LITHOLOGY");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cell(1, 4), "Sandy clay, brown");
    EXPECT_EQ(page->Cell(2, 2), "Clay");
    EXPECT_EQ(page->RowCount(), 100);
    ASSERT_NE(back.FindDataPage(8, "GR"), nullptr);
    EXPECT_EQ(back.FindDataPage(8, "GR")->Cell(2, 1), "50");
}

TEST(Workbook, DamagedFilesAreRefusedWithTheirName)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a zip", "hello"},
        {"empty", ""},
        {"zip without a workbook", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("bad.xlsx");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TDataDocument doc;
        TXLImport xl(file, &doc);
        EXPECT_FALSE(xl.ImportWorkbook());
        EXPECT_TRUE(xl.OpenError.startsWith("Unable to open [" + file + "] - ")) << xl.OpenError.toStdString();
        EXPECT_EQ(doc.PageCount(), 1);
    }
}

TEST(XLImport, SheetNamesAndPageFilling)
{
    EXPECT_EQ(PageTypeFromSheetName("setupgrd"), 21);
    EXPECT_EQ(PageTypeFromSheetName("EDT_LOCATION_GRD"), 1);
    EXPECT_EQ(PageTypeFromSheetName("LTH_GRID_LITHOLOGY"), 5);

    TDataDocument doc;
    const std::vector<QStringList> texts = {{"ELEV", "120"}, {"OWNER", "SMITH"}};
    FillPageFromSheet(doc, "LOCATION", 1, nullptr, &texts, "LOCATION");
    const TDataPage* group = nullptr;
    for (int i = 0; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Role == TPageRole::EditTextGroup)
            group = doc.Page(i);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption, "LOCATION");
    EXPECT_EQ(group->Cell(1, 0), "ELEV");
    EXPECT_EQ(group->Cell(2, 0), "OWNER");

    // Multi-column pages take the wider of titles and data.
    const QStringList titles = {"Depth", "GR"};
    const std::vector<QStringList> rows = {{"0", "1", "2"}};
    FillPageFromSheet(doc, "", 17, &titles, &rows, "");
    const TDataPage* multi = doc.Page(doc.PageCount() - 1);
    EXPECT_EQ(multi->Type, 17);
    EXPECT_EQ(multi->ColCount(), 3);
    EXPECT_EQ(multi->Cell(1, 2), "2");
    EXPECT_EQ(multi->RowCount(), 100);
    // No data rows: no notes page, no SETUP change.
    const std::vector<QStringList> none;
    FillPageFromSheet(doc, "NOTE", 28, nullptr, &none, "");
    EXPECT_EQ(doc.NotesPage(), nullptr);
}

TEST(XLImport, SetupSheetRules)
{
    QTemporaryDir dir;
    auto importBook = [&](const plat::Workbook& b, QStringList* bores = nullptr) {
        const QString file = dir.filePath("b.xlsx");
        QString error;
        EXPECT_TRUE(plat::WriteWorkbook(file, b, &error)) << error.toStdString();
        TDataDocument doc;
        std::vector<std::unique_ptr<TDataDocument>> more;
        TXLImport xl(file, &doc);
        xl.NewDocument = [&](const QString&) {
            more.push_back(std::make_unique<TDataDocument>());
            return more.back().get();
        };
        std::string message;
        try {
            xl.ImportWorkbook();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        if (bores)
            *bores = xl.Boreholes;
        return std::make_pair(message, int(more.size()) + 1);
    };
    plat::WorkbookSheet curve{"CRV_GRID_GR", {{"Depth", "GR"}, {"0", "1"}}, {}};
    EXPECT_EQ(importBook({{curve}}).first, "One Worksheet must be the Setup info. (SETUPGRD)");
    plat::WorkbookSheet narrow{"SETUPGRD", {{"Start", "End", "Easting", "", "Elevation"}}, {}};
    EXPECT_EQ(importBook({{narrow, curve}}).first, "The Setup info had 4 columns, expected 5 or 6.");

    // A Bore column: one document per borehole, rows sorted by bore and depth.
    plat::WorkbookSheet setup{"SETUPGRD",
                              {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"},
                               {"B2", "0", "20", "1", "2", "3"},
                               {"B1", "0", "10", "1", "2", "3"}},
                              {}};
    plat::WorkbookSheet gr{"CRV_GRID_GR",
                           {{"Bore", "Depth", "GR"}, {"B2", "5", "b2"}, {"B1", "10", "second"}, {"B1", "2", "first"}},
                           {}};
    QStringList bores;
    const auto [message, docs] = importBook({{setup, gr}}, &bores);
    EXPECT_EQ(message, "");
    EXPECT_EQ(bores, (QStringList{"B1", "B2"}));
    EXPECT_EQ(docs, 2);
}

TEST(XLImport, BoreRowsGoToTheirDocuments)
{
    QTemporaryDir dir;
    plat::WorkbookSheet setup{"SETUPGRD",
                              {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"},
                               {"B2", "0", "20", "1", "2", "3"},
                               {"b1", "0", "10", "1", "2", "3"}},
                              {}};
    plat::WorkbookSheet gr{"CRV_GRID_GR",
                           {{"Bore", "Depth", "GR"}, {"B2", "5", "x"}, {"B1", "10", "second"}, {"B1", "2", "first"}},
                           {}};
    const QString file = dir.filePath("two.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(file, {{setup, gr}}));
    TDataDocument first, second;
    QStringList named;
    TXLImport xl(file, &first);
    xl.NewDocument = [&](const QString&) { return &second; };
    xl.NameDocument = [&](TDataDocument*, const QString& n) { named << n; };
    ASSERT_TRUE(xl.ImportWorkbook());
    EXPECT_EQ(named, (QStringList{"b1", "B2"}));
    EXPECT_EQ(first.Setup()->Cell(1, 1), "10");
    EXPECT_EQ(second.Setup()->Cell(1, 1), "20");
    const TDataPage* g1 = first.FindDataPage(8, "GR");
    const TDataPage* g2 = second.FindDataPage(8, "GR");
    ASSERT_TRUE(g1 && g2);
    EXPECT_EQ(g1->Cell(1, 1), "first"); // smallest depth first
    EXPECT_EQ(g1->Cell(2, 1), "second");
    EXPECT_TRUE(g1->Cell(3, 0).isEmpty());
    EXPECT_EQ(g2->Cell(1, 1), "x");
}

// Workbooks checked by and made with openpyxl, and corvane_import on them.
TEST(Workbook, OpenpyxlReadsTheExportAndWritesAnImport)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_import");
    ASSERT_TRUE(QFile::exists(tool));
    QTemporaryDir dir;
    TDataDocument doc;
    fillDocument(doc);
    ASSERT_TRUE(WriteDataFile(doc, dir.filePath("WELL.dat"), false));
    QProcess p;
    p.start(tool, {dir.filePath("WELL.dat"), "--xlsx", dir.filePath("out.xlsx")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString seen = runPython("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('out.xlsx')\n"
                                   "ws = wb['LTH_GRID_LITHOLOGY']\n"
                                   "print(wb.sheetnames[0], ws['D2'].number_format, ws['E2'].number_format,"
                                   " ws['B2'].number_format, repr(ws['D2'].value), ws['B2'].value)\n",
                                   dir.path());
    EXPECT_EQ(seen, "SETUPGRD @ @ General '007' 12.5");

    runPython("import openpyxl\n"
              "wb = openpyxl.Workbook()\n"
              "ws = wb.active\n"
              "ws.title = 'SETUPGRD'\n"
              "ws.append(['Start Depth', 'Ending Depth', 'Easting', 'Northing', 'Elevation (KB)'])\n"
              "ws.append([0, 30, 5000.5, 7000, 120])\n"
              "c = wb.create_sheet('CRV_GRID_GAMMA')\n"
              "c.append(['Depth', 'Value'])\n"
              "for d, v in [(0, 45.5), (10, 50), (20, 61.25)]: c.append([d, v])\n"
              "wb.save('in.xlsx')\n",
              dir.path());
    p.start(tool, {dir.filePath("in.xlsx"), "--dat", dir.filePath("in.dat")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile dat(dir.filePath("in.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(dat.readAll());
    EXPECT_TRUE(text.contains("SETUP:\t0\t30\t5000.5\t7000\t120")) << text.toStdString();
    EXPECT_TRUE(text.contains("CURVE:\tGAMMA\r\n0\t45.5\r\n10\t50\r\n20\t61.25\r\nEND-DATA:")) << text.toStdString();
}

// corvane_import refuses what it cannot read: a non-zero exit, the message
// on standard error, no output file.
TEST(CorvaneImport, RefusedFiles)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_import");
    ASSERT_TRUE(QFile::exists(tool));
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    struct Case {
        const char* what;
        QStringList args;
        const char* message;
    } cases[] = {
        {"not a table", {write("a.dbf", QByteArray(64, '\x30')), "--dat", dir.filePath("o1.dat")}, "Not a DBF file"},
        {"empty borehole file", {write("e.bh", ""), "--dat", dir.filePath("o2.dat")}, "Empty file, nothing to import."},
        {"not a workbook", {write("w.xlsx", "plain text"), "--dat", dir.filePath("o3.dat")}, "Unable to open ["},
        {"missing text file", {dir.filePath("none.csv"), "--dat", dir.filePath("o4.dat")}, "Unable to read ["},
        {"unknown map field", {write("b.csv", "1,2\r\n"), "--dat", dir.filePath("o5.dat"), "--map", "9=Nowhere"},
         "names no field or column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        p.start(tool, c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardError().contains(c.message));
        EXPECT_FALSE(QFile::exists(c.args[2]));
    }
    // A tab-separated file with a map and a start row.
    QProcess p;
    p.start(tool, {write("t.txt", "x\r\n5\t\tsand\r\n"), "--dat", dir.filePath("t.dat"), "--skip", "1", "--start-row", "2",
                   "--map", "1=Top,3=Lithology", "--page", "LITH:Log"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    TDataDocument doc;
    ReadDataFile(doc, dir.filePath("t.dat"));
    const TDataPage* page = doc.FindDataPage(5, "Log");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cell(2, 0), "5");
    EXPECT_EQ(page->Cell(2, 2), "sand");
}
