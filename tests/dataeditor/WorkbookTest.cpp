// Spreadsheet export and import of data documents: sheet names, borehole
// names, elevations, the workbook written and read back, workbooks made by
// openpyxl, and corvane_import on them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include "compiler/GridPage.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"
#include "platform/Workbook.h"
#include "support/Openpyxl.h"
#include "support/RecordingResponder.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <tuple>

namespace {

// A workbook imported as the editor's command does it: into a first
// document, and one more for each further borehole; the message of a
// refusal (empty when none) and the boreholes found.
struct WorkbookImport {
    std::string message;
    TDataDocument first;
    std::vector<std::unique_ptr<TDataDocument>> more;
    QStringList bores;
};

std::unique_ptr<WorkbookImport> ImportWorkbookFile(const QString& file)
{
    auto r = std::make_unique<WorkbookImport>();
    TXLImport xl(file, &r->first);
    xl.NewDocument = [&r](const QString&) {
        r->more.push_back(std::make_unique<TDataDocument>());
        return r->more.back().get();
    };
    try {
        xl.ImportWorkbook();
    } catch (const std::runtime_error& e) {
        r->message = e.what();
    }
    r->bores = xl.Boreholes;
    return r;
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

// A zip of the given parts, as a workbook's parts are stored (deflated).
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts, int method = Z_DEFLATED)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

// A sheet part: rows of (cell reference, value, type) cells.
struct RawCell {
    QString ref;
    QString value;
    const char* type = "str";
};
QByteArray sheetXml(const std::vector<std::vector<RawCell>>& rows)
{
    QByteArray x = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (const auto& row : rows) {
        x += "<row>";
        for (const RawCell& c : row)
            x += "<c r=\"" + c.ref.toUtf8() + "\" t=\"" + c.type + "\"><v>" + c.value.toUtf8() + "</v></c>";
        x += "</row>";
    }
    return x + "</sheetData></worksheet>";
}

// A workbook of sheets (name, part) with the parts given; a part may be
// named by several sheets.
void writeRawWorkbook(const QString& path, const std::vector<std::pair<QString, QString>>& sheets,
                      std::vector<std::pair<QString, QByteArray>> parts, int method = Z_DEFLATED)
{
    QByteArray wb = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QStringList ids;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QString& part = sheets[i].second;
        QString id = "rId" + QString::number(ids.size() + 1);
        const qsizetype known = ids.indexOf("=" + part);
        if (known >= 0) {
            id = "rId" + QString::number(known + 1);
        } else {
            ids << "=" + part;
            rels += "<Relationship Id=\"" + id.toUtf8() + "\" Type=\"x/worksheet\" Target=\"/" + part.toUtf8() + "\"/>";
        }
        wb += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + QByteArray::number(qulonglong(i + 1)) +
              "\" r:id=\"" + id.toUtf8() + "\"/>";
    }
    rels += "<Relationship Id=\"rIdS\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    parts.insert(parts.begin(), {{"xl/workbook.xml", wb + "</sheets></workbook>"}, {"xl/_rels/workbook.xml.rels", rels}});
    writeZip(path, parts, method);
}

const QByteArray kSetupPart = sheetXml({{{"A1", "Start Depth"}, {"B1", "Ending Depth"}, {"C1", "Easting"},
                                         {"D1", "Northing"}, {"E1", "Elevation"}},
                                        {{"A2", "0", "n"}, {"B2", "-100", "n"}, {"C2", "1", "n"}, {"D2", "2", "n"},
                                         {"E2", "3", "n"}}});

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
        // The keyword, the contact and the description.
        EXPECT_EQ(lith->textColumns, (std::vector<int>{2, 3, 4}));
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
    // The keyword, the contact and the description: the texts of a
    // lithology row in its data file.
    EXPECT_EQ(lith->textColumns, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(lith->rowCount(), 5);

    // Template only: titles, no rows.
    TXLExport tmpl(true, 0, false, true, false);
    for (int i = a.PageCount() - 1; i >= 0; --i)
        tmpl.WriteGrid(*a.Page(i), "WELL");
    for (const auto& s : tmpl.Book().sheets)
        EXPECT_EQ(s.rowCount(), 1) << s.name.toStdString();
}

// A multi-column page as full as the data-file reader and the LAS import
// make it (a depth and 1,000 curves; a top, a base and 1,000 values) is
// exported and imported again whole; one column more is refused by name.
TEST(Workbook, FullestMultiColumnPagesComeBack)
{
    for (const int type : {17, 18}) {
        SCOPED_TRACE(type);
        const int lead = type == 17 ? 1 : 2;
        for (const int extra : {0, 1}) {
            SCOPED_TRACE(extra);
            QTemporaryDir dir;
            TDataDocument doc;
            TDataPage* page = doc.CreateDataPage(type, QString());
            ASSERT_NE(page, nullptr);
            QStringList titles = type == 17 ? QStringList{"Depth"} : QStringList{"Top", "Base"};
            for (int c = 0; c < kMaxDataColumns + extra; ++c)
                titles << QStringLiteral("C%1").arg(c + 1);
            page->SetTitles(titles);
            for (int r = 1; r <= 3; ++r)
                for (int c = 0; c < int(titles.size()); ++c)
                    page->SetCell(r, c, QString::number(r * 10 + (c < lead ? 0 : c)));
            const QString file = dir.filePath("wide.xlsx");
            QString error;
            ASSERT_TRUE(ExportDocumentsToWorkbook({{"WELL", &doc}}, false, false, true, false, file, error))
                << error.toStdString();
            TDataDocument back;
            TXLImport xl(file, &back);
            if (extra) {
                EXPECT_THROW(xl.ImportWorkbook(), std::runtime_error);
                EXPECT_EQ(back.PageCount(), 1);
                continue;
            }
            ASSERT_TRUE(xl.ImportWorkbook());
            const TDataPage* got = nullptr;
            for (int i = 0; i < back.PageCount(); ++i)
                if (back.Page(i)->Type == type)
                    got = back.Page(i);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->ColCount(), int(titles.size()));
            EXPECT_EQ(got->Cell(0, int(titles.size()) - 1), titles.last());
            EXPECT_EQ(got->Cell(3, int(titles.size()) - 1), page->Cell(3, int(titles.size()) - 1));
        }
    }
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
    const TSheetValues texts{{{"ELEV", "120"}, {"OWNER", "SMITH"}}, 2};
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
    const TSheetValues rows{{{"0", "1", "2"}}, 3};
    FillPageFromSheet(doc, "", 17, &titles, &rows, "");
    const TDataPage* multi = doc.Page(doc.PageCount() - 1);
    EXPECT_EQ(multi->Type, 17);
    EXPECT_EQ(multi->ColCount(), 3);
    EXPECT_EQ(multi->Cell(1, 2), "2");
    EXPECT_EQ(multi->RowCount(), 100);
    // No data rows: no notes page, no SETUP change.
    const TSheetValues none;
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
        const auto r = ImportWorkbookFile(file);
        if (bores)
            *bores = r->bores;
        return std::make_pair(r->message, int(r->more.size()) + 1);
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
                           {{"Bore", "Depth", "GR"}, {"B2", "-5", "x"}, {"B1", "-2", "first"}, {"B1", "-10", "second"}},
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
    // Depths are held negative below the collar: the rows come top down,
    // the largest depth value first.
    EXPECT_EQ(g1->Cell(1, 1), "first");
    EXPECT_EQ(g1->Cell(2, 1), "second");
    EXPECT_TRUE(g1->Cell(3, 0).isEmpty());
    EXPECT_EQ(g2->Cell(1, 1), "x");
}

// Workbooks checked by and made with openpyxl, and corvane_import on them.
// Writer against reader, cell by cell: every number of a number column is a
// number cell whose number format shows it as typed, and it reads back as
// typed; a number no format shows so is still a number cell, and the writer
// names it; a text column keeps its texts; a literal "_xHHHH_" comes back as
// itself. openpyxl sees the same cell types.
TEST(Workbook, NumbersAreNumberCellsShownAsTypedAndEscapesComeBack)
{
    const struct {
        const char* text;
        bool shownAsTyped;
    } numbers[] = {{"52.80", true},   {"-0.50", true},  {"0.00", true},   {"007", true},     {"-007", true},
                   {"1e5", true},     {"1.5E+03", true}, {"-2.5e-3", true}, {"+3", true},      {".5", true},
                   {"-.25", true},    {"5.", true},     {"-0", true},     {"-0.000", true},  {"10", true},
                   {"-8.2", true},    {"-123456.789012345", true},       {"0.5e3", false},  {"3.14159265358979323846", false},
                   // The file keeps 16 significant digits: these are named
                   // as the number that comes back.
                   {"0.30000000000000004", false}, {"1.0000000000000002", false}, {"123456789.12345679", false}};
    const QStringList texts = {"core box_x0041_", "_x005F_", "_xD83D_", "a_x00", "52.80"};
    plat::WorkbookSheet sheet;
    sheet.name = "CRV_GRID_GR";
    sheet.rows.push_back(QStringList{"Depth", "Value", "Text"});
    sheet.textColumns = {2};
    for (const auto& n : numbers)
        sheet.rows.push_back(QStringList{QString::number(sheet.rows.size()), QString::fromLatin1(n.text), "52.80"});
    for (const QString& t : texts)
        sheet.rows.push_back(QStringList{QString::number(sheet.rows.size()), t, t});
    QTemporaryDir dir;
    const QString file = dir.filePath("n.xlsx");
    QString error;
    QStringList changes;
    ASSERT_TRUE(plat::WriteWorkbook(file, {{sheet}}, &error, &changes)) << error.toStdString();
    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1u);
    const plat::WorkbookSheet& back = book.sheets[0];
    int r = 1;
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_TRUE(back.rows[size_t(r)].isNumber(1));
        if (n.shownAsTyped) {
            EXPECT_EQ(back.cell(r, 1), QString::fromLatin1(n.text));
        } else {
            EXPECT_EQ(changes.filter(QStringLiteral("cell B%1: \"%2\" reads back as %3")
                                         .arg(r + 1)
                                         .arg(QString::fromLatin1(n.text), back.cell(r, 1)))
                          .size(),
                      1)
                << changes.join('\n').toStdString();
        }
        EXPECT_FALSE(back.rows[size_t(r)].isNumber(2));
        EXPECT_EQ(back.cell(r, 2), "52.80");
        ++r;
    }
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(back.cell(r, 1), t);
        EXPECT_EQ(back.cell(r, 2), t);
        EXPECT_EQ(back.rows[size_t(r)].isNumber(1), t == "52.80");
        ++r;
    }
    int named = 0;
    for (const auto& n : numbers)
        named += n.shownAsTyped ? 0 : 1;
    EXPECT_EQ(changes.size(), named) << changes.join('\n').toStdString();
    if (test::HaveOpenpyxl()) {
        const QString seen = test::RunPython("import openpyxl\n"
                                             "ws = openpyxl.load_workbook('n.xlsx')['CRV_GRID_GR']\n"
                                             "print(''.join(c.data_type for c in ws['B'][1:]), ws['B2'].number_format, ws['B2'].value)\n",
                                             dir.path());
        EXPECT_EQ(seen, QString(int(std::size(numbers)), QLatin1Char('n')) + QStringLiteral("ssssn 0.00 52.8"));
    }
    // The export of the editor's pages, every section kind: a cell of a
    // column the data file holds as numbers that the rule of number cells
    // reads (a decimal comma, a sign, an exponent) is a number cell of that
    // number, and so is every cell the compile reads as a number; any other
    // cell is a text cell. (A number typed with blanks around it is kept as
    // a text cell, so that it comes back as typed.)
    const int kinds[] = {5, 27, 7, 34, 11, 23, 8, 26, 17, 18, 9, 16, 10, 13, 15, 32, 12};
    const char* const forms[] = {"57,3", "-0,6", "-12,5", "1e5", "+3", ".5", "2", "label", "1,000.5"};
    TXLExport xl(false, 0, false, true, false);
    TDataDocument doc;
    std::vector<std::pair<int, QString>> pages; // kind, sheet
    for (const int kind : kinds) {
        TDataPage* page = doc.CreateDataPage(kind, kind == 17 || kind == 18 ? QString() : QStringLiteral("P%1").arg(kind));
        ASSERT_TRUE(page) << kind;
        if (page->ColCount() < 6)
            page->SetColCount(6);
        page->SetRowCount(int(std::size(forms)) + 1);
        for (int r = 0; r < int(std::size(forms)); ++r)
            for (int c = 0; c < page->ColCount(); ++c)
                page->SetCell(r + 1, c, QString::fromLatin1(forms[r]));
        pages.emplace_back(kind, xl.WriteGrid(*page, QStringLiteral("BH")));
    }
    const QString exported = dir.filePath("pages.xlsx");
    ASSERT_TRUE(xl.Save(exported, &error)) << error.toStdString();
    plat::Workbook pagesBook;
    ASSERT_TRUE(plat::ReadWorkbook(exported, pagesBook, &error)) << error.toStdString();
    int numberCells = 0;
    for (const auto& [kind, sheetName] : pages) {
        const auto sheet = std::find_if(pagesBook.sheets.begin(), pagesBook.sheets.end(),
                                        [&](const plat::WorkbookSheet& s) { return s.name == sheetName; });
        ASSERT_NE(sheet, pagesBook.sheets.end()) << sheetName.toStdString();
        for (int r = 0; r < int(std::size(forms)); ++r)
            for (int c = 0; c < 6; ++c) {
                SCOPED_TRACE(QStringLiteral("kind %1 column %2 \"%3\"").arg(kind).arg(c).arg(forms[r]).toStdString());
                const QString typed = QString::fromLatin1(forms[r]);
                double v = 0, compiled = 0;
                const bool number = PageNumberColumn(kind, c) && ReadNumberCell(typed, v);
                if (ReadGridNumber(kind, c, typed, compiled)) {
                    EXPECT_TRUE(number);
                    EXPECT_EQ(compiled, v);
                }
                ASSERT_GT(sheet->rowCount(), r + 1);
                EXPECT_EQ(sheet->rows[size_t(r + 1)].isNumber(c), number) << sheet->cell(r + 1, c).toStdString();
                if (!number)
                    continue;
                ++numberCells;
                double back = 0;
                EXPECT_TRUE(plat::TextToFloat(sheet->cell(r + 1, c), back)) << sheet->cell(r + 1, c).toStdString();
                EXPECT_EQ(back, v);
            }
    }
    EXPECT_GT(numberCells, 300);
}

TEST(Workbook, OpenpyxlReadsTheExportAndWritesAnImport)
{
    if (!test::HaveOpenpyxl())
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
    const QString seen = test::RunPython("import openpyxl\n"
                                         "wb = openpyxl.load_workbook('out.xlsx')\n"
                                         "ws = wb['LTH_GRID_LITHOLOGY']\n"
                                         "print(wb.sheetnames[0], ws['D2'].number_format, ws['E2'].number_format,"
                                         " ws['B2'].number_format, repr(ws['D2'].value), ws['B2'].value)\n",
                                         dir.path());
    EXPECT_EQ(seen, "SETUPGRD @ @ General '007' 12.5");

    test::RunPython("import openpyxl\n"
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
        {"missing text file", {dir.filePath("none.csv"), "--dat", dir.filePath("o4.dat")}, "none.csv\" does not exist."},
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

// A sheet whose name begins with no page prefix (the user's notes) is no
// page: it neither overwrites the SETUP row nor makes a page, and the
// warning names it and the file.
TEST(XLImport, SheetsWithoutAPagePrefixAreSkippedAndNamed)
{
    QTemporaryDir dir;
    const plat::WorkbookSheet setup{"SETUPGRD",
                                    {{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"},
                                     {"0", "-30", "1", "2", "3"}},
                                    {}};
    const plat::WorkbookSheet info{"Info", {{"Item", "Value"}, {"Operator", "ACME Drilling"}}, {}};
    const plat::WorkbookSheet chart{"Chart data", {{"x"}, {"1"}}, {}};
    const plat::WorkbookSheet gr{"CRV_GRID_GR", {{"Depth", "GR"}, {"0", "45"}}, {}};
    const QString file = dir.filePath("info.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(file, {{setup, info, gr, chart}}));
    test::ScopedRecordingResponder r;
    TDataDocument doc;
    TXLImport xl(file, &doc);
    ASSERT_TRUE(xl.ImportWorkbook());
    EXPECT_EQ(doc.Setup()->Cell(1, 0), "0");
    EXPECT_EQ(doc.Setup()->Cell(1, 1), "-30");
    EXPECT_EQ(doc.Setup()->Cell(1, 4), "3");
    EXPECT_EQ(doc.PageCount(), 2); // SETUP and GR
    ASSERT_NE(doc.FindDataPage(8, "GR"), nullptr);
    EXPECT_EQ(xl.SkippedSheets, (QStringList{"Info", "Chart data"}));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.contains("Info, Chart data")) << r.messages[0].text.toStdString();
    EXPECT_TRUE(r.messages[0].text.contains("[" + file + "]")) << r.messages[0].text.toStdString();
    EXPECT_FALSE(IsPageSheetName("Info"));
    EXPECT_TRUE(IsPageSheetName("lth_grid_x"));
    EXPECT_TRUE(IsPageSheetName("NOTGRD"));
    EXPECT_FALSE(IsPageSheetName("NOTES"));
}

// What a workbook unpacks is bounded over the whole file: a part named by
// two sheets is refused, and so is a part that says it is larger than a
// workbook may be, before it is unpacked.
TEST(Workbook, UnpackedBytesAreBoundedOverTheWholeFile)
{
    QTemporaryDir dir;
    const QByteArray curve = sheetXml({{{"A1", "Depth"}, {"B1", "GR"}}, {{"A2", "0", "n"}, {"B2", "1", "n"}}});
    {
        const QString file = dir.filePath("shared_part.xlsx");
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s1.xml"}, {"CRV_GRID_A", "xl/s2.xml"}, {"CRV_GRID_B", "xl/s2.xml"}},
                         {{"xl/s1.xml", kSetupPart}, {"xl/s2.xml", curve}});
        plat::Workbook book;
        QString error;
        EXPECT_FALSE(plat::ReadWorkbook(file, book, &error));
        EXPECT_EQ(error, "Unable to open [" + file + "] - the sheets CRV_GRID_A and CRV_GRID_B name the same part xl/s2.xml");
        EXPECT_TRUE(book.sheets.empty());
    }
    {
        // A 250 MB part of blanks in a 256 KB file, read with a bound below it.
        const QString file = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/reproducers/workbook/R3-bomb_1.xlsx");
        plat::Workbook book;
        QString error;
        plat::WorkbookLimits limits;
        limits.unpackedBytes = 160ll * 1024 * 1024;
        EXPECT_FALSE(plat::ReadWorkbook(file, book, &error, limits));
        EXPECT_EQ(error, "Unable to open [" + file + "] - its parts unpack to more than the 160 MB a workbook may hold");
        // Within the default bound, the blanks are refused once they pass
        // what their cells could need, long before they are all unpacked.
        const std::clock_t start = std::clock();
        EXPECT_FALSE(plat::ReadWorkbook(file, book, &error));
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 60.0);
        EXPECT_EQ(error, "Unable to open [" + file + "] - sheet CRV_GRID_G0: xl/worksheets/sheet2.xml unpacks to more than a "
                         "workbook may hold for what it gives");
    }
    {
        // Three parts, each below the bound, together above it.
        plat::WorkbookLimits limits;
        limits.unpackedBytes = 64 * 1024;
        QByteArray big = "<worksheet><sheetData>" + QByteArray(30 * 1024, ' ') + "</sheetData></worksheet>";
        const QString file = dir.filePath("three.xlsx");
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s1.xml"}, {"CRV_GRID_A", "xl/a.xml"}, {"CRV_GRID_B", "xl/b.xml"},
                                {"CRV_GRID_C", "xl/c.xml"}},
                         {{"xl/s1.xml", kSetupPart}, {"xl/a.xml", big}, {"xl/b.xml", big}, {"xl/c.xml", big}});
        plat::Workbook book;
        QString error;
        EXPECT_FALSE(plat::ReadWorkbook(file, book, &error, limits));
        EXPECT_TRUE(error.endsWith("its parts unpack to more than the 64 KB a workbook may hold")) << error.toStdString();
        limits.unpackedBytes = 128 * 1024;
        EXPECT_TRUE(plat::ReadWorkbook(file, book, &error, limits)) << error.toStdString();
        EXPECT_EQ(book.sheets.size(), 4u);
    }
}

// Rows keep only their cells: a cell in the last column costs one cell. A
// multi-column page takes at most as many columns as a data file gives it.
TEST(Workbook, RowsStaySparseAndPagesKeepTheirColumns)
{
    QTemporaryDir dir;
    std::vector<std::vector<RawCell>> far{{{"A1", "Depth"}, {"B1", "GR"}}};
    for (int r = 2; r <= 3000; ++r)
        far.push_back({{"A" + QString::number(r), QString::number(-r), "n"}, {"XFD" + QString::number(r), "1", "n"}});
    const QString file = dir.filePath("far.xlsx");
    writeRawWorkbook(file, {{"SETUPGRD", "xl/s1.xml"}, {"CRV_GRID_GR", "xl/s2.xml"}},
                     {{"xl/s1.xml", kSetupPart}, {"xl/s2.xml", sheetXml(far)}});
    plat::Workbook book;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    const plat::WorkbookSheet& gr = book.sheets[1];
    EXPECT_EQ(gr.rowCount(), 3000);
    EXPECT_EQ(gr.columnCount(), 16384);
    EXPECT_EQ(gr.cellCount(), 2 + 2 * 2999);
    EXPECT_EQ(gr.cell(2999, 16383), "1");
    EXPECT_EQ(gr.cell(2999, 16382), "");
    TDataDocument doc;
    TXLImport xl(file, &doc);
    ASSERT_TRUE(xl.ImportWorkbook());
    const TDataPage* page = doc.FindDataPage(8, "GR");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ColCount(), 2);
    EXPECT_EQ(page->RowCount(), 3000);
    EXPECT_EQ(page->Cell(2999, 0), "-3000");

    // The same rows on a Multi-Curve sheet would make a page of 16,384
    // columns: refused before any document changes.
    const QString multi = dir.filePath("far_multi.xlsx");
    writeRawWorkbook(multi, {{"SETUPGRD", "xl/s1.xml"}, {"MCR_GRID_A", "xl/s2.xml"}},
                     {{"xl/s1.xml", kSetupPart}, {"xl/s2.xml", sheetXml(far)}});
    TDataDocument untouched;
    TXLImport xm(multi, &untouched);
    try {
        xm.ImportWorkbook();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), ("Unable to import [" + multi + "] - sheet MCR_GRID_A has more than 1000 data columns")
                                   .toStdString()
                                   .c_str());
    }
    EXPECT_EQ(untouched.PageCount(), 1);
    EXPECT_EQ(untouched.Setup()->Cell(1, 1), "");
}

// A shared string counts for every cell that uses it; a cell holds at most
// what a spreadsheet cell may; cells and rows are bounded per sheet and over
// the workbook.
TEST(Workbook, CellsAndTheirTextAreBounded)
{
    QTemporaryDir dir;
    auto sharedStrings = [](const QList<QByteArray>& strings) {
        QByteArray x = "<sst>";
        for (const QByteArray& t : strings)
            x += "<si><t>" + t + "</t></si>";
        return x + "</sst>";
    };
    auto lithology = [](int rows) {
        std::vector<std::vector<RawCell>> r{{{"A1", "Top"}, {"B1", "Base"}, {"C1", "Lithology"}}};
        for (int i = 2; i < rows + 2; ++i)
            r.push_back({{"A" + QString::number(i), "0", "n"}, {"C" + QString::number(i), "0", "s"}});
        return sheetXml(r);
    };
    struct Case {
        const char* what;
        QByteArray shared;
        std::vector<std::pair<QString, QByteArray>> sheets;
        plat::WorkbookLimits limits;
        QString message; // empty: read
    } cases[] = {
        {"a 40,000-character string in two cells", sharedStrings({QByteArray(40000, 'a')}),
         {{"LTH_GRID_L", lithology(2)}}, {}, "sheet LTH_GRID_L: cell C2 holds more than 32767 characters"},
        {"a long string nobody uses", sharedStrings({"sand", QByteArray(40000, 'a')}), {{"LTH_GRID_L", lithology(2)}},
         {}, ""},
        {"100 cells of a 100-byte string over 8 KB of text", sharedStrings({QByteArray(100, 'b')}),
         {{"LTH_GRID_L", lithology(100)}}, [] {
             plat::WorkbookLimits l;
             l.textBytes = 8192;
             return l;
         }(), "sheet LTH_GRID_L: the cells hold more than 8 KB of text"},
        {"61 cells in a sheet of 60", sharedStrings({"x"}), {{"LTH_GRID_L", lithology(20)}}, [] {
             plat::WorkbookLimits l;
             l.sheetCells = 60;
             return l;
         }(), "sheet LTH_GRID_L: it holds more than 60 cells"},
        {"two sheets over the workbook's cells", sharedStrings({"x"}),
         {{"LTH_GRID_L", lithology(10)}, {"LTH_GRID_M", lithology(10)}}, [] {
             plat::WorkbookLimits l;
             l.sheetCells = 60;
             l.bookCells = 70;
             return l;
         }(), "sheet LTH_GRID_M: the workbook holds more than 70 cells"},
        {"one cell in row 1000 counts its rows", sharedStrings({"x"}),
         {{"CRV_GRID_G", sheetXml({{{"A1", "Depth"}}, {{"A1000", "1", "n"}}})}}, [] {
             plat::WorkbookLimits l;
             l.sheetCells = 500;
             return l;
         }(), "sheet CRV_GRID_G: it holds more than 500 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("cells.xlsx");
        QFile::remove(file);
        std::vector<std::pair<QString, QString>> sheets{{"SETUPGRD", "xl/s0.xml"}};
        std::vector<std::pair<QString, QByteArray>> parts{{"xl/s0.xml", kSetupPart}, {"xl/sharedStrings.xml", c.shared}};
        for (size_t i = 0; i < c.sheets.size(); ++i) {
            const QString part = "xl/s" + QString::number(i + 1) + ".xml";
            sheets.push_back({c.sheets[i].first, part});
            parts.push_back({part, c.sheets[i].second});
        }
        writeRawWorkbook(file, sheets, parts);
        plat::Workbook book;
        QString error;
        const bool read = plat::ReadWorkbook(file, book, &error, c.limits);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(read) << error.toStdString();
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "Unable to open [" + file + "] - " + c.message);
        }
    }
}

// Every borehole gets a page of every sheet: a workbook naming more
// boreholes than an import takes, or making pages of more cells, is refused
// before any document changes.
TEST(XLImport, BoreholesAndPageCellsAreBounded)
{
    QTemporaryDir dir;
    auto setupOf = [](int bores) {
        plat::WorkbookSheet s{"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"}}, {}};
        for (int i = 0; i < bores; ++i)
            s.rows.push_back({QString("B%1").arg(i, 4, 10, QLatin1Char('0')), "0", "-10", "1", "2", "3"});
        return s;
    };
    struct Case {
        const char* what;
        int bores;
        int sheets;
        QString message;
    } cases[] = {
        {"1001 boreholes", 1001, 1, "it names more than 1000 boreholes"},
        {"999 boreholes, 60 sheets", 999, 60, "its pages would hold more than 10000000 cells"},
        {"999 boreholes, 2 sheets", 999, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::Workbook book{{setupOf(c.bores)}};
        for (int i = 0; i < c.sheets; ++i)
            book.sheets.push_back({"CRV_GRID_G" + QString::number(i), {{"Bore", "Depth", "GR"}, {"B0000", "0", "1"}}, {}});
        const QString file = dir.filePath("bores.xlsx");
        ASSERT_TRUE(plat::WriteWorkbook(file, book));
        const auto r = ImportWorkbookFile(file);
        if (c.message.isEmpty()) {
            EXPECT_EQ(r->message, "");
            EXPECT_EQ(int(r->more.size()), c.bores - 1);
        } else {
            EXPECT_EQ(r->message, ("Unable to import [" + file + "] - " + c.message).toStdString());
            EXPECT_EQ(r->more.size(), 0u);
            EXPECT_EQ(r->first.PageCount(), 1);
        }
    }
}

// Borehole names are the workbook's text: the documents they name become
// files, so their names lose folder parts and what a file name cannot hold,
// and each is used once.
TEST(XLImport, BoreholeNamesBecomeFileNames)
{
    QTemporaryDir dir;
    plat::WorkbookSheet setup{"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"}}, {}};
    for (const char* b : {"First", "../escaped", "/tmp/x/absolute", "a:b?", "x/same", "y\\same", "..", "C:\\logs\\W7.dat"})
        setup.rows.push_back({b, "0", "-10", "1", "2", "3"});
    const QString file = dir.filePath("names.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(file, {{setup}}));
    TDataDocument first;
    std::vector<std::unique_ptr<TDataDocument>> more;
    QStringList made, named;
    TXLImport xl(file, &first);
    xl.NewDocument = [&](const QString& name) {
        made << name;
        more.push_back(std::make_unique<TDataDocument>());
        return more.back().get();
    };
    xl.NameDocument = [&](TDataDocument*, const QString& name) { named << name; };
    ASSERT_TRUE(xl.ImportWorkbook());
    // Sorted by the Bore column.
    EXPECT_EQ(xl.Boreholes,
              (QStringList{"..", "../escaped", "/tmp/x/absolute", "a:b?", "C:\\logs\\W7.dat", "First", "x/same", "y\\same"}));
    const QStringList want{"Untitled", "escaped", "absolute", "ab", "W7.dat", "First", "same", "same00"};
    EXPECT_EQ(xl.DocumentNames, want);
    EXPECT_EQ(named, want);
    EXPECT_EQ(made, want.mid(1));
}

// Sheet names are checked as they are finally made: a Multi-Interval-Data
// page's title may hold what a sheet name cannot, and make it too long.
TEST(XLExport, FinalSheetNamesHoldWhatATitleBrings)
{
    EXPECT_EQ(FinalSheetName("MHS_GRID_ZN (MG/KG)"), "MHS_GRID_ZN (MG_KG)");
    EXPECT_EQ(FinalSheetName("MCR_GRID_A[1]:B*?\\"), "MCR_GRID_A_1__B___");
    EXPECT_EQ(FinalSheetName("MHS_GRID_ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "MHS_GRID_ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(FinalSheetName("MHS_GRID_O'"), "MHS_GRID_O_");
    EXPECT_EQ(FinalSheetName("LTH_GRID_LITHOLOGY"), "LTH_GRID_LITHOLOGY");

    TDataDocument doc;
    fillDocument(doc);
    for (const char* title : {"ZN (MG/KG)", "CU PPM IN THE FINE FRACTION OF THE SAMPLE"}) {
        TDataPage* mhs = doc.CreateDataPage(18, "");
        mhs->SetTitles({"Top", "Base", "PB", title});
        mhs->SetCell(1, 0, "0");
        mhs->SetCell(1, 1, "-2");
        mhs->SetCell(1, 3, "12");
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("mhs.xlsx");
    QString error;
    test::ScopedRecordingResponder r;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"WELL", &doc}}, false, false, true, false, file, error)) << error.toStdString();
    EXPECT_TRUE(r.messages.empty());
    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    const plat::WorkbookSheet* zn = sheetNamed(book, "MHS_GRID_ZN (MG_KG)");
    ASSERT_NE(zn, nullptr);
    EXPECT_EQ(zn->cell(1, 3), "12");
    EXPECT_NE(sheetNamed(book, "MHS_GRID_CU PPM IN THE FINE FRA"), nullptr);
}

// A workbook saved by LibreOffice Calc (shared strings, styles, typed
// number cells): two boreholes, one named with an absolute path, their
// rows top down, and a sheet of the user's own that is not imported.
TEST(Workbook, SavedByLibreOffice)
{
    const QString file = QStringLiteral(CORVANE_TEST_DATA "/libreoffice_bores.xlsx");
    test::ScopedRecordingResponder r;
    TDataDocument first, second;
    TXLImport xl(file, &first);
    xl.NewDocument = [&](const QString&) { return &second; };
    ASSERT_TRUE(xl.ImportWorkbook()) << xl.OpenError.toStdString();
    EXPECT_EQ(xl.Boreholes, (QStringList{"/tmp/outside/B1", "B2"}));
    EXPECT_EQ(xl.DocumentNames, (QStringList{"B1", "B2"}));
    EXPECT_EQ(xl.SkippedSheets, QStringList{"Info"});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.contains("Info")) << r.messages[0].text.toStdString();
    const TDataPage* s = first.Setup();
    EXPECT_EQ(QStringList({s->Cell(1, 0), s->Cell(1, 1), s->Cell(1, 2), s->Cell(1, 3), s->Cell(1, 4)}),
              (QStringList{"0", "-10", "4", "5", "6"}));
    const TDataPage* gr = first.FindDataPage(8, "GR");
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(QStringList({gr->Cell(1, 0), gr->Cell(2, 0), gr->Cell(3, 0)}), (QStringList{"-2", "-6", "-10"}));
    EXPECT_EQ(QStringList({gr->Cell(1, 1), gr->Cell(2, 1), gr->Cell(3, 1)}), (QStringList{"10", "20", "30"}));
    EXPECT_TRUE(gr->Cell(4, 0).isEmpty());
    const TDataPage* lith = first.FindDataPage(5, "LITHOLOGY");
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(1, 2), "Sand");
    EXPECT_EQ(lith->Cell(1, 3), "007");
    EXPECT_EQ(lith->Cell(2, 4), "Grey clay");
    EXPECT_EQ(second.Setup()->Cell(1, 1), "-20");
    ASSERT_NE(second.FindDataPage(8, "GR"), nullptr);
    EXPECT_EQ(second.FindDataPage(8, "GR")->Cell(1, 1), "7");
}

// corvane_import writes further boreholes beside OUT.dat under their file
// names: never outside its folder, never over OUT.dat.
TEST(CorvaneImport, BoreholeNamesStayInTheOutputFolder)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_import");
    ASSERT_TRUE(QFile::exists(tool));
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("out");
    QDir(dir.path()).mkpath("elsewhere");
    const QString outside = dir.filePath("elsewhere/absolute");
    plat::WorkbookSheet setup{"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"}}, {}};
    // The Easting tells the boreholes apart.
    const QStringList bores{"A", "../escaped", outside, "first"};
    for (int i = 0; i < bores.size(); ++i)
        setup.rows.push_back({bores[i], "0", "-10", QString::number(i + 1), "2", "3"});
    const QString book = dir.filePath("bores.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(book, {{setup}}));
    QProcess p;
    p.start(tool, {book, "--dat", dir.filePath("out/first.dat")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList written = QDir(dir.filePath("out")).entryList(QDir::Files);
    written.sort();
    // Sorted by name: ../escaped goes to OUT.dat, the borehole named first
    // beside it.
    EXPECT_EQ(written, (QStringList{"A.dat", "absolute.dat", "first.dat", "first00.dat"}));
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("escaped.dat")));
    for (const auto& [name, easting] : {std::pair{"first.dat", "2"}, std::pair{"first00.dat", "4"},
                                        std::pair{"absolute.dat", "3"}, std::pair{"A.dat", "1"}}) {
        TDataDocument d;
        ReadDataFile(d, dir.filePath("out/") + name);
        EXPECT_EQ(d.Setup()->Cell(1, 2), easting) << name;
    }
}

// A sheet that would give a page more rows than the editor's commands make
// without asking: the question is asked with the page's rows, and a
// declined import leaves the document as it was, with no error.
TEST(XLImport, APageOfManyRowsAsksFirst)
{
    QTemporaryDir dir;
    plat::WorkbookSheet curves{"CRV_GRID_GR", {{"Depth", "GR"}}, {}};
    for (int i = 0; i < kAskPageRows; ++i)
        curves.rows.push_back({QString::number(-i), "1"});
    plat::WorkbookSheet setup{"SETUPGRD", {{"Start", "End", "Easting", "Northing", "Elevation"}, {"0", "-10", "1", "2", "3"}}, {}};
    plat::Workbook book{{setup, curves}};
    const QString file = dir.filePath("many.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(file, book));
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "yes" : "no");
        TDataDocument doc;
        const int pagesBefore = doc.PageCount();
        TXLImport xl(file, &doc);
        double asked = 0;
        xl.ConfirmRows = [&](double rows) {
            asked = rows;
            return answer;
        };
        EXPECT_EQ(xl.ImportWorkbook(), answer);
        EXPECT_GT(asked, double(kAskPageRows));
        if (answer) {
            EXPECT_GT(doc.PageCount(), pagesBefore);
        } else {
            EXPECT_TRUE(xl.OpenError.isEmpty());
            EXPECT_EQ(doc.PageCount(), pagesBefore);
        }
    }
}

namespace {

// The Multi-Interval-Data pages of a document: (fourth title, value of the
// first row's fourth cell), sorted.
std::vector<std::pair<QString, QString>> multiIntervalPages(const TDataDocument& doc)
{
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Type == 18)
            out.push_back({doc.Page(i)->Titles().value(3), doc.Page(i)->Cell(1, 3)});
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Two Multi-Interval-Data pages whose sheet names agree once cut to 31
// characters get sheets of their own (the second named by its first 29
// characters and 00, as repeated borehole names are), and so do two pages
// of one document under the same title; the pages of a further borehole
// share those sheets. Every page comes back, through this program's reader
// and through openpyxl.
TEST(XLExport, SheetNamesThatAgreeOnceCutStayApart)
{
    TDataDocument doc;
    fillDocument(doc);
    const QStringList titles{"Arsenic (mg/kg) total dissolved", "Arsenic (mg/kg) total suspended", "Lead", "Lead"};
    for (int i = 0; i < titles.size(); ++i) {
        TDataPage* mhs = doc.CreateDataPage(18, "");
        mhs->SetTitles({"Top", "Base", "PB", titles[i]});
        mhs->SetCell(1, 0, "0");
        mhs->SetCell(1, 1, "-2");
        mhs->SetCell(1, 3, QString::number(11 * (i + 1)));
    }
    const std::vector<std::pair<QString, QString>> pages{{"Arsenic (mg/kg) total dissolved", "11"},
                                                         {"Arsenic (mg/kg) total suspended", "22"},
                                                         {"Lead", "33"},
                                                         {"Lead", "44"}};
    ASSERT_EQ(multiIntervalPages(doc), pages);
    QTemporaryDir dir;
    const QString file = dir.filePath("mhs.xlsx");
    QString error;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"A", &doc}, {"B", &doc}}, false, true, true, false, file, error))
        << error.toStdString();

    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    QStringList names;
    for (const plat::WorkbookSheet& s : book.sheets)
        if (s.name.startsWith("MHS"))
            names << s.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"MHS_GRID_ARSENIC (MG_KG) TOTA00", "MHS_GRID_ARSENIC (MG_KG) TOTAL ",
                                  "MHS_GRID_LEAD", "MHS_GRID_LEAD00"}));
    // Each sheet holds its own page's title and the rows of both boreholes.
    std::vector<std::pair<QString, QString>> sheets;
    for (const QString& n : names) {
        const plat::WorkbookSheet* s = sheetNamed(book, n);
        ASSERT_EQ(s->rowCount(), 3) << n.toStdString();
        EXPECT_EQ(s->cell(1, 0), "A");
        EXPECT_EQ(s->cell(2, 0), "B");
        EXPECT_EQ(s->cell(1, 4), s->cell(2, 4));
        sheets.push_back({s->cell(0, 4), s->cell(1, 4)});
    }
    std::sort(sheets.begin(), sheets.end());
    EXPECT_EQ(sheets, pages);

    const auto back = ImportWorkbookFile(file);
    ASSERT_EQ(back->message, "");
    ASSERT_EQ(back->more.size(), 1u);
    EXPECT_EQ(multiIntervalPages(back->first), pages);
    EXPECT_EQ(multiIntervalPages(*back->more[0]), pages);

    if (test::HaveOpenpyxl()) {
        const QString seen = test::RunPython("import openpyxl\n"
                                             "wb = openpyxl.load_workbook('mhs.xlsx')\n"
                                             "for n in sorted(s for s in wb.sheetnames if s.startswith('MHS')):\n"
                                             "    ws = wb[n]\n"
                                             "    print('%s|%s|%s|%s' % (n, ws['E1'].value, ws['E2'].value, ws['E3'].value))\n",
                                             dir.path());
        // The pages go to the sheets in their order: the first of two that
        // agree once cut keeps the name.
        EXPECT_EQ(seen, "MHS_GRID_ARSENIC (MG_KG) TOTA00|Arsenic (mg/kg) total suspended|22|22\n"
                        "MHS_GRID_ARSENIC (MG_KG) TOTAL |Arsenic (mg/kg) total dissolved|11|11\n"
                        "MHS_GRID_LEAD|Lead|33|33\n"
                        "MHS_GRID_LEAD00|Lead|44|44");
    }

    // A hundred and two pages whose names agree once cut: the sheet's name
    // and 00 to 99 hold a hundred and one; past them the number takes as
    // many digits as it needs, so every page keeps a sheet of its own and no
    // name passes 31 characters.
    TDataDocument many;
    fillDocument(many);
    for (int i = 0; i <= 101; ++i) {
        TDataPage* mhs = many.CreateDataPage(18, "");
        mhs->SetTitles({"Top", "Base", "PB", "Arsenic (mg/kg) total dissolved " + QString::number(i)});
    }
    const QString hundred = dir.filePath("hundred.xlsx");
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"A", &many}}, true, false, true, false, hundred, error))
        << error.toStdString();
    plat::Workbook wide;
    ASSERT_TRUE(plat::ReadWorkbook(hundred, wide, &error)) << error.toStdString();
    QSet<QString> sheetNames;
    for (const plat::WorkbookSheet& s : wide.sheets) {
        EXPECT_LE(s.name.size(), 31) << s.name.toStdString();
        if (s.name.startsWith("MHS"))
            sheetNames.insert(s.name.toCaseFolded());
    }
    EXPECT_EQ(sheetNames.size(), 102);
    EXPECT_TRUE(sheetNames.contains(QString("MHS_GRID_ARSENIC (MG_KG) TOTA99").toCaseFolded()));
    EXPECT_TRUE(sheetNames.contains(QString("MHS_GRID_ARSENIC (MG_KG) TOT100").toCaseFolded()));
}

// Only SETUPGRD gives the SETUP row, and only sheets named as the export
// names pages (a page prefix and "_GRID_", in any case) give pages: a
// user's "Settings", "Scale notes" and "Filter log" are skipped and named in
// the one warning. The workbook is made by this program's writer and by
// openpyxl.
TEST(XLImport, OnlySetupgrdAndGridSheetsAreRead)
{
    QTemporaryDir dir;
    const QString own = dir.filePath("own.xlsx");
    const plat::Workbook book{{
        {"SETUPGRD", {{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"}, {"0", "-30", "1", "2", "3"}}, {}},
        {"Settings", {{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"}, {"999", "-999", "9", "9", "9"}}, {}},
        {"Scale notes", {{"Top", "Base", "Minimum", "Maximum"}, {"see page 4", "x", "y", "z"}}, {}},
        {"Filter log", {{"Top", "Base", "Fill"}, {"run 1", "ok", "3"}}, {}},
        {"lth_grid_Lithology", {{"Top", "Base", "Lithology"}, {"0", "-10", "Sand"}}, {}},
        {"Crv_Grid_GR", {{"Depth", "Value"}, {"0", "45"}}, {}},
    }};
    ASSERT_TRUE(plat::WriteWorkbook(own, book));
    QStringList files{own};
    if (test::HaveOpenpyxl()) {
        test::RunPython("import openpyxl\n"
                        "wb = openpyxl.Workbook()\n"
                        "ws = wb.active\n"
                        "ws.title = 'SETUPGRD'\n"
                        "ws.append(['Start Depth', 'Ending Depth', 'Easting', 'Northing', 'Elevation'])\n"
                        "ws.append([0, -30, 1, 2, 3])\n"
                        "for name, rows in [('Settings', [['Start Depth', 'Ending Depth', 'Easting', 'Northing', 'Elevation'],"
                        " [999, -999, 9, 9, 9]]), ('Scale notes', [['Top', 'Base', 'Minimum', 'Maximum'],"
                        " ['see page 4', 'x', 'y', 'z']]), ('Filter log', [['Top', 'Base', 'Fill'], ['run 1', 'ok', 3]]),"
                        " ('lth_grid_Lithology', [['Top', 'Base', 'Lithology'], [0, -10, 'Sand']]),"
                        " ('Crv_Grid_GR', [['Depth', 'Value'], [0, 45]])]:\n"
                        "    s = wb.create_sheet(name)\n"
                        "    for r in rows: s.append(r)\n"
                        "wb.save('openpyxl.xlsx')\n",
                        dir.path());
        files << dir.filePath("openpyxl.xlsx");
    }
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        test::ScopedRecordingResponder r;
        TDataDocument doc;
        TXLImport xl(file, &doc);
        ASSERT_TRUE(xl.ImportWorkbook()) << xl.OpenError.toStdString();
        EXPECT_EQ(doc.Setup()->Cell(1, 0), "0");
        EXPECT_EQ(doc.Setup()->Cell(1, 1), "-30");
        EXPECT_EQ(doc.Setup()->Cell(1, 4), "3");
        EXPECT_EQ(doc.PageCount(), 3); // SETUP, Lithology and GR
        const TDataPage* lith = doc.FindDataPage(5, "Lithology");
        ASSERT_NE(lith, nullptr);
        EXPECT_EQ(lith->Cell(1, 2), "Sand");
        ASSERT_NE(doc.FindDataPage(8, "GR"), nullptr);
        EXPECT_EQ(doc.FindDataPage(8, "GR")->Cell(1, 1), "45");
        EXPECT_EQ(xl.SkippedSheets, (QStringList{"Settings", "Scale notes", "Filter log"}));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_TRUE(r.messages[0].text.contains("Settings, Scale notes, Filter log")) << r.messages[0].text.toStdString();
    }
    EXPECT_TRUE(IsSetupSheetName("SetupGrd"));
    EXPECT_FALSE(IsSetupSheetName("SETUP"));
    for (const char* name : {"SETUPGRD", "EDTGRD", "edt_Location_Grd", "NOTGRD", "TAD_GRID_", "mhs_grid_ZN"})
        EXPECT_TRUE(IsPageSheetName(name)) << name;
    for (const char* name : {"Settings", "Scale notes", "Filter log", "EDT_NOTES", "NOT_GRID_X", "SET_GRID_X",
                             "LTH_GRIDX", "XYZ_GRID_A"})
        EXPECT_FALSE(IsPageSheetName(name)) << name;
}

// A SETUP row whose start or ending depth is a text ("top of hole", a
// borehole's name) would make every compile of the document fail: the
// import refuses it, naming the sheet, the row and the column as the sheet
// shows them, and changes no document. Empty depths are taken as before.
TEST(XLImport, SetupDepthsThatAreTextsAreRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        QString message; // empty: imported
    } cases[] = {
        {"a text start depth",
         {{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"}, {"top of hole", "-30", "1", "2", "3"}},
         "sheet SETUPGRD, row 2, column A: the depth \"top of hole\" is no number"},
        {"a borehole's name as the second bore's ending depth",
         {{"Bore", "Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"},
          {"B2", "0", "-20", "1", "2", "3"},
          {"B1", "0", "BH-1", "1", "2", "3"}},
         "sheet SETUPGRD, row 3, column C: the depth \"BH-1\" is no number"},
        {"numbers and an empty depth",
         {{"Bore", "Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"},
          {"B2", "0", "-20.5", "1", "2", "3"},
          {"B1", "", "-10", "1", "2", "3"}},
         ""},
    };
    const bool python = test::HaveOpenpyxl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::WorkbookSheet setup{"SETUPGRD", {}, {}};
        QString rows;
        for (const QStringList& row : c.rows) {
            setup.rows.push_back(row);
            QStringList cells;
            for (const QString& v : row) {
                bool number = false;
                v.toDouble(&number);
                cells << (v.isEmpty() ? "None" : number ? v : "'" + v + "'");
            }
            rows += "[" + cells.join(", ") + "], ";
        }
        const QString own = dir.filePath("own.xlsx");
        QFile::remove(own);
        ASSERT_TRUE(plat::WriteWorkbook(own, {{setup}}));
        QStringList files{own};
        if (python) {
            test::RunPython("import openpyxl\n"
                            "wb = openpyxl.Workbook()\n"
                            "ws = wb.active\n"
                            "ws.title = 'SETUPGRD'\n"
                            "for r in [" + rows + "]: ws.append(r)\n"
                            "wb.save('openpyxl.xlsx')\n",
                            dir.path());
            files << dir.filePath("openpyxl.xlsx");
        }
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const auto r = ImportWorkbookFile(file);
            if (c.message.isEmpty()) {
                EXPECT_EQ(r->message, "");
                EXPECT_EQ(r->first.Setup()->Cell(1, 1), "-10");
                ASSERT_EQ(r->more.size(), 1u);
                EXPECT_EQ(r->more[0]->Setup()->Cell(1, 1), "-20.5");
            } else {
                EXPECT_EQ(r->message, ("Unable to import [" + file + "] - " + c.message).toStdString());
                EXPECT_EQ(r->first.PageCount(), 1);
                EXPECT_EQ(r->first.Setup()->Cell(1, 1), "");
                EXPECT_TRUE(r->more.empty());
            }
        }
    }
}

// A sheet holds 1,048,576 rows: an export whose rows would pass them is
// refused naming the sheet, and the workbook already there stays as it was.
// The writer itself refuses a sheet of more rows or columns than a sheet
// holds, before it writes anything.
TEST(XLExport, RowsPastASheetsLastAreRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("big.xlsx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old workbook");
    }
    auto unchanged = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "the old workbook";
    };
    // Two boreholes of 524,289 rows each: 1,048,579 rows with the titles.
    TDataDocument doc;
    TDataPage* gr = doc.CreateDataPage(8, "GR");
    const int rows = plat::kWorkbookMaxRows / 2 + 1;
    gr->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        gr->SetCell(r, 0, "1");
    QString error;
    EXPECT_FALSE(ExportDocumentsToWorkbook({{"A", &doc}, {"B", &doc}}, false, true, true, false, file, error));
    EXPECT_EQ(error, "Unable to write [" + file + "] - The sheet CRV_GRID_GR would hold 1048579 rows; a sheet holds at most 1048576 rows.");
    EXPECT_TRUE(unchanged());

    plat::WorkbookSheet tall{"TALL", {}, {}};
    tall.rows.resize(size_t(plat::kWorkbookMaxRows) + 1);
    tall.rows.back().set(0, "1");
    EXPECT_FALSE(plat::WriteWorkbook(file, {{tall}}, &error));
    EXPECT_EQ(error, "Unable to write [" + file + "] - the sheet TALL would hold 1048577 rows; a sheet holds at most "
                     "1048576 rows");
    plat::WorkbookSheet wide{"WIDE", {{"a"}}, {}};
    wide.rows[0].set(plat::kWorkbookMaxColumns, "far");
    EXPECT_FALSE(plat::WriteWorkbook(file, {{wide}}, &error));
    EXPECT_EQ(error, "Unable to write [" + file + "] - the sheet WIDE would hold 16385 columns; a sheet holds at most "
                     "16384 columns");
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"big.xlsx"});
}

// The import takes back what the export writes of the largest page the
// editor makes: a well column of kMaxPageRows rows with its Bore column.
// The bounds are checked against a page of 3,000 such rows, written and
// read, scaled to the editor's rows.
TEST(XLImport, TheLargestPageTheExportWritesComesBack)
{
    QTemporaryDir dir;
    TDataDocument doc;
    doc.Setup()->SetCell(1, 0, "0");
    doc.Setup()->SetCell(1, 1, "-5000");
    TDataPage* well = doc.CreateDataPage(16, "Casing");
    ASSERT_EQ(well->ColCount(), 7);
    const int rows = 3000;
    well->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        well->SetCell(r, 0, QString::number(-1000.25 - r));
        well->SetCell(r, 1, QString::number(-1000.75 - r));
        well->SetCell(r, 2, "12.25");
        well->SetCell(r, 3, "10.75");
        well->SetCell(r, 4, "Steel casing");
        well->SetCell(r, 5, "0.5");
        well->SetCell(r, 6, "Casing 10 in");
    }
    const QString file = dir.filePath("well.xlsx");
    QString error;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"BH-0001", &doc}}, false, true, true, false, file, error))
        << error.toStdString();
    // What the parts unpack to.
    std::int64_t unpacked = 0;
    {
        unzFile z = unzOpen64(QFile::encodeName(file).constData());
        ASSERT_NE(z, nullptr);
        for (int err = unzGoToFirstFile(z); err == UNZ_OK; err = unzGoToNextFile(z)) {
            unz_file_info64 info{};
            ASSERT_EQ(unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
            unpacked += std::int64_t(info.uncompressed_size);
        }
        unzClose(z);
    }
    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    const plat::WorkbookSheet* sheet = sheetNamed(book, "WCN_GRID_CASING");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rowCount(), rows + 1);
    std::int64_t text = 0;
    for (const plat::WorkbookRow& row : sheet->rows)
        for (const plat::WorkbookRow::Cell& cell : row.cells())
            text += std::int64_t(cell.text.size());
    const double scale = double(kMaxPageRows) / rows;
    const plat::WorkbookLimits limits;
    EXPECT_LT(double(unpacked) * scale, double(limits.unpackedBytes));
    EXPECT_LT(double(sheet->cellCount() + sheet->rowCount()) * scale, double(limits.sheetCells));
    EXPECT_LT(double(sheet->cellCount() + sheet->rowCount()) * scale + 100, double(limits.bookCells));
    EXPECT_LT(double(text) * scale, double(limits.textBytes));
    EXPECT_LE(std::int64_t(kMaxPageRows + 1) * 7 + 100 * 5, kMaxImportCells);

    const auto back = ImportWorkbookFile(file);
    ASSERT_EQ(back->message, "");
    const TDataPage* page = back->first.FindDataPage(16, "CASING");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cell(rows, 0), QString::number(-1000.25 - rows));
    EXPECT_EQ(page->Cell(rows, 6), "Casing 10 in");

    // openpyxl reads every row of the page, and the copy it saves comes back
    // whole.
    if (test::HaveOpenpyxl()) {
        const QString seen = test::RunPython("import openpyxl\n"
                                             "wb = openpyxl.load_workbook('well.xlsx')\n"
                                             "ws = wb['WCN_GRID_CASING']\n"
                                             "print('%d|%s|%s|%s' % (ws.max_row, ws.cell(ws.max_row, 1).value, "
                                             "ws.cell(ws.max_row, 2).value, ws.cell(ws.max_row, 8).value))\n"
                                             "wb.save('copy.xlsx')\n",
                                             dir.path());
        // The borehole's name first, then the page's columns.
        EXPECT_EQ(seen, QStringLiteral("%1|BH-0001|%2|Casing 10 in").arg(rows + 1).arg(-1000.25 - rows));
        const auto copy = ImportWorkbookFile(dir.filePath("copy.xlsx"));
        ASSERT_EQ(copy->message, "");
        const TDataPage* copied = copy->first.FindDataPage(16, "CASING");
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->Cell(rows, 0), QString::number(-1000.25 - rows));
        EXPECT_EQ(copied->Cell(rows, 6), "Casing 10 in");
    }
}

// The zip's directory is read once: a workbook of 4,095 sheets of one empty
// part each reads in a bounded time (each sheet once walked the directory),
// a part is found whatever the case its relation gives it, and a zip of more
// entries than a workbook may have is refused.
TEST(Workbook, TheZipDirectoryIsReadOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sheets.xlsx");
    std::vector<std::pair<QString, QString>> sheets{{"SETUPGRD", "xl/s0.xml"}};
    std::vector<std::pair<QString, QByteArray>> parts{{"xl/s0.xml", kSetupPart}};
    const QByteArray empty = "<worksheet><sheetData/></worksheet>";
    for (int i = 1; i < 4096; ++i) {
        const QString part = "xl/s" + QString::number(i) + ".xml";
        sheets.push_back({"CRV_GRID_C" + QString::number(i), part});
        parts.push_back({part, empty});
    }
    writeRawWorkbook(file, sheets, parts);
    plat::Workbook book;
    QString error;
    const std::clock_t start = std::clock();
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_EQ(book.sheets.size(), 4096u);
    EXPECT_EQ(book.sheets[4095].name, "CRV_GRID_C4095");
    EXPECT_EQ(book.sheets[0].cell(1, 1), "-100");
    // A hang-or-blow-up bound only: the directory walked once per sheet
    // took minutes of processor time.
    EXPECT_LT(seconds, 60.0);

    plat::WorkbookLimits few;
    few.zipEntries = 100;
    EXPECT_FALSE(plat::ReadWorkbook(file, book, &error, few));
    EXPECT_EQ(error, "Unable to open [" + file + "] - it holds more than 100 parts");

    const QString cased = dir.filePath("cased.xlsx");
    writeRawWorkbook(cased, {{"SETUPGRD", "XL/Worksheets/Sheet1.XML"}}, {{"xl/worksheets/sheet1.xml", kSetupPart}});
    ASSERT_TRUE(plat::ReadWorkbook(cased, book, &error)) << error.toStdString();
    EXPECT_EQ(book.sheets[0].cell(1, 1), "-100");
}

// A cell of a shared string holds the string's text, not a copy: two sheets
// of 2,000 rows of five cells of one 27-character string hold it once, and
// a cell of a short text or a shared string costs 24 bytes.
TEST(Workbook, CellsOfASharedStringShareItsText)
{
    static_assert(sizeof(plat::WorkbookRow::Cell) <= 24);
    QTemporaryDir dir;
    std::vector<std::vector<RawCell>> rows{{{"A1", "Top"}, {"B1", "Base"}, {"C1", "Value"}}};
    for (int r = 2; r <= 2001; ++r) {
        std::vector<RawCell> row;
        for (const char* col : {"A", "B", "C", "D", "E"})
            row.push_back({col + QString::number(r), "0", "s"});
        rows.push_back(row);
    }
    const QByteArray sheet = sheetXml(rows);
    const QString file = dir.filePath("shared.xlsx");
    writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}, {"HST_GRID_A", "xl/s1.xml"}, {"HST_GRID_B", "xl/s2.xml"}},
                     {{"xl/s0.xml", kSetupPart},
                      {"xl/sharedStrings.xml", "<sst><si><t>abcdefghijklmnopqrstuvwxyz0</t></si></sst>"},
                      {"xl/s1.xml", sheet},
                      {"xl/s2.xml", sheet}});
    plat::Workbook book;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    const char* text = book.sheets[1].rows[1].cells()[0].text.view().data();
    int cells = 0;
    for (size_t s = 1; s < 3; ++s)
        for (size_t r = 1; r < book.sheets[s].rows.size(); ++r)
            for (const plat::WorkbookRow::Cell& cell : book.sheets[s].rows[r].cells()) {
                EXPECT_EQ(cell.text.view(), "abcdefghijklmnopqrstuvwxyz0");
                EXPECT_EQ(cell.text.view().data(), text);
                ++cells;
            }
    EXPECT_EQ(cells, 2 * 2000 * 5);
    // A copy shares, a short text stays inside the cell.
    const plat::WorkbookText copy = book.sheets[1].rows[1].cells()[0].text;
    EXPECT_EQ(copy.view().data(), text);
    const plat::WorkbookText shortText("12.5");
    EXPECT_GE(shortText.view().data(), reinterpret_cast<const char*>(&shortText));
    EXPECT_LT(shortText.view().data(), reinterpret_cast<const char*>(&shortText + 1));

    const auto back = ImportWorkbookFile(file);
    ASSERT_EQ(back->message, "");
    const TDataPage* a = back->first.FindDataPage(9, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Cell(2000, 2), "abcdefghijklmnopqrstuvwxyz0");
}

namespace {

// The cells of the first sheet as "A1=text" (a '#' behind a number cell's
// text), in row and column order.
QString cellsOf(const plat::WorkbookSheet& sheet)
{
    QStringList out;
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (const plat::WorkbookRow::Cell& c : sheet.rows[r].cells()) {
            QString letters;
            for (int n = c.col + 1; n > 0; n = (n - 1) / 26)
                letters.prepend(QChar(u'A' + (n - 1) % 26));
            out << letters + QString::number(r + 1) + "=" + c.text.toQString() + (c.number ? "#" : "");
        }
    return out.join(' ');
}

} // namespace

// The forms a sheet's XML may take, each read into the cells it holds; a
// sheet that is no well-formed XML, or whose cells are out of a sheet's
// bounds, is refused naming the file, the sheet and, where there is one,
// the cell or row.
TEST(Workbook, SheetXmlFormsGiveTheirCells)
{
    const QByteArray head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray tail = "</sheetData></worksheet>";
    struct Case {
        const char* what;
        QByteArray xml; // inside <sheetData>, or a whole part when it starts with "<?", "<x:" or a BOM
        QString cells;  // empty: refused
        QString names = QString(); // what the refusal names besides the file and the sheet
    } cases[] = {
        {"numbers and texts", "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"str\"><v>abc</v></c></row>",
         "A1=1.5# B1=abc"},
        {"attributes in any order and quoting", "<row r='1'><c t='str' s=\"0\" r='B1'><v>x</v></c></row>", "B1=x"},
        {"blanks inside tags", "<row  r = \"2\" >\r\n <c\tr = \"C2\"  t = 'n' ><v> 2.50 </v ></c >\n</row >", "C2=2.5#"},
        {"self-closing cells and booleans",
         "<row r=\"1\"><c r=\"A1\"/><c r=\"B1\" t=\"b\"/><c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" s=\"1\"/></row>",
         "B1=FALSE C1=TRUE"},
        {"inline strings and their runs",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>in</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><r><rPr><b/></rPr>"
         "<t>a</t></r><r><t xml:space=\"preserve\"> b </t></r></is></c></row>",
         "A1=in B1=a b "},
        {"shared strings", "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v> 1 </v></c></row>",
         "A1=zero B1=one"},
        {"entities and character references",
         "<row><c r=\"A1\" t=\"str\"><v>&lt;a&amp;b&gt;&quot;&apos;&#65;&#x42;&#x1F600;&#xe9;</v></c></row>",
         QString::fromUtf8("A1=<a&b>\"'AB\xF0\x9F\x98\x80\xC3\xA9")},
        {"line ends", "<row><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc&#13;&#10;d</t></is></c></row>",
         "A1=a\nb\nc\r\nd"},
        {"character data sections", "<row><c r=\"A1\" t=\"str\"><v><![CDATA[<x>&amp;]]></v></c></row>", "A1=<x>&amp;"},
        {"comments and instructions inside cells",
         "<row><!-- r --><c r=\"A1\"><!-- c --><v>1<!--x-->2<?pi x?></v></c></row>", "A1=12#"},
        {"cells and rows without references", "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>",
         "A1=1# B1=2# A2=3#"},
        {"rows and cells that skip", "<row r=\"3\"><c><v>1</v></c><c r=\"c3\"><v>2</v></c><c><v>3</v></c></row>",
         "A3=1# C3=2# D3=3#"},
        {"escaped characters of a text",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>a_x0009_b_x005F_x0041_</t></is></c></row>", "A1=a\tb_x0041_"},
        {"a formula's cached value and an error", "<row><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"e\"><v>#DIV/0!</v></c>"
         "<c r=\"C1\" t=\"str\"><v>1.50</v></c><c r=\"D1\"><v></v></c><c r=\"E1\"><v>x1</v></c></row>",
         "A1=2# B1=#DIV/0! C1=1.50 E1=x1"},
        {"text beyond ASCII", "<row><c r=\"AA1\" t=\"str\"><v>Gr\xC3\xA8s \xE2\x82\xAC</v></c></row>",
         QString::fromUtf8("AA1=Gr\xC3\xA8s \xE2\x82\xAC")},
        {"a whole part with its declaration, other elements and prefixes",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:dimension ref=\"A1:B2\"/>"
         "<x:cols><x:col min=\"1\" max=\"2\" width=\"9\"/></x:cols><x:sheetData><x:row r=\"2\" spans=\"1:2\">"
         "<x:c r=\"B2\"><x:v>7</x:v></x:c></x:row></x:sheetData><x:mergeCells count=\"0\"/></x:worksheet>\r\n<!-- end -->",
         "B2=7#"},
        {"tags that do not match", "<row><c><v>1</c></v></row>", ""},
        {"an entity nobody declared", "<row><c t=\"str\"><v>&foo;</v></c></row>", ""},
        {"a reference to no character", "<row><c t=\"str\"><v>a&#1;b</v></c></row>", ""},
        {"a control character", "<row><c t=\"str\"><v>a\x01" "b</v></c></row>", ""},
        {"bytes that are no UTF-8", "<row><c t=\"str\"><v>a\xFF" "b</v></c></row>", ""},
        {"a part cut short", "<row><c t=\"str\"><v>ab", ""},
        {"an element inside a value", "<row><c><v>1<b/></v></c></row>", ""},
        {"an attribute given twice", "<row><c r=\"A1\" r=\"B1\"><v>1</v></c></row>", ""},
        {"a row's span given twice", "<row r=\"1\" spans=\"1:1\" spans=\"1:1\"><c><v>1</v></c></row>", ""},
        {"a cell's style given twice", "<row r=\"1\"><c r=\"A1\" s=\"0\" s=\"0\"><v>1</v></c></row>", ""},
        {"elements named r and c among the rows", "<r/><c/><row r=\"1\" spans=\"1:1\"><c r=\"A1\"><v>1</v></c></row>",
         "A1=1#"},
        {"an attribute without quotes", "<row><c r=A1><v>1</v></c></row>", ""},
        {"a '<' in an attribute", "<row><c r=\"A<1\"><v>1</v></c></row>", ""},
        {"\"]]>\" in text", "<row><c t=\"str\"><v>a]]>b</v></c></row>", ""},
        {"a malformed cell reference", "<row><c r=\"1A\"><v>1</v></c></row>", "", "1A"},
        {"a column past the last", "<row><c r=\"XFE1\"><v>1</v></c></row>", "", "XFE1"},
        {"a cell past the last row", "<row><c r=\"A1048577\"><v>1</v></c></row>", "", "A1048577"},
        {"a row past the last", "<row r=\"1048577\"><c><v>1</v></c></row>", "", "row 1048577"},
        {"a row far past the last", "<row r=\"99999999999\"><c><v>1</v></c></row>", "", "row 99999999999"},
        {"a shared string that does not exist", "<row><c t=\"s\"><v>5</v></c></row>", "", "shared string 5"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.xml.startsWith("<?") || c.xml.startsWith("<x:") || c.xml.startsWith("\xEF\xBB\xBF");
        const QString file = dir.filePath("forms.xlsx");
        QFile::remove(file);
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}},
                         {{"xl/s0.xml", whole ? c.xml : head + c.xml + tail},
                          {"xl/sharedStrings.xml", "<sst><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si></sst>"}});
        plat::Workbook book;
        QString error;
        const bool read = plat::ReadWorkbook(file, book, &error);
        if (!c.cells.isEmpty()) {
            ASSERT_TRUE(read) << error.toStdString();
            ASSERT_EQ(book.sheets.size(), 1u);
            EXPECT_EQ(cellsOf(book.sheets[0]), c.cells);
        } else {
            EXPECT_FALSE(read);
            EXPECT_TRUE(error.startsWith("Unable to open [" + file + "] - sheet SETUPGRD: ")) << error.toStdString();
            EXPECT_TRUE(error.contains(c.names)) << error.toStdString();
            EXPECT_TRUE(book.sheets.empty());
        }
    }
}

// A cell in the form most sheets hold ("<c r=.. s=.. t=..><v>..</v></c>")
// reads as the same cell with a blank before its "</c>", which the reader
// takes tag by tag: the same cells, or the same refusal naming the file, the
// sheet and the cell. The cases are every reference form, type and value
// below at the start of the part, and the next cell's reference with the
// usual types across the reader's window edge (256 KB into the part): at
// every byte of the cell for two values, in the value and in the ends for
// the others. Not reached: styles with
// number formats (no styles part here; NumberCellsReadAsTheirFormatsShowThem
// has them), inline strings and formulas (never of this form).
TEST(Workbook, ACellInItsUsualFormReadsAsItsPartsRead)
{
    const char* refs[] = {"B7", "", "b7", "C7", "B6", "A7", "1A", "B", "XFE7", "B1048577", "B07", "AB7"};
    const char* types[] = {"", "n", "s", "str", "b", "e"};
    const char* values[] = {"1.5", "0", "-0", " 2.50 ", "123456789", "abc", "a&amp;b", "a\r\nb", "a]b",
                            "", "1e3", "0.07000000000000001", "7", "1", "x<!---->y", "\xC3\xA9t\xC3\xA9"};
    plat::WorkbookLimits limits;
    limits.cellChars = 8;
    QTemporaryDir dir;
    const QString file = dir.filePath("usual.xlsx");
    const QByteArray sst = "<sst><si><t>zero</t></si><si><t>one</t></si></sst>";
    const auto read = [&](const QByteArray& part) {
        QFile::remove(file);
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}}, {{"xl/s0.xml", part}, {"xl/sharedStrings.xml", sst}});
        plat::Workbook book;
        QString error;
        if (!plat::ReadWorkbook(file, book, &error, limits))
            return "refused: " + error;
        return book.sheets.size() == 1 ? cellsOf(book.sheets[0]) : QStringLiteral("sheets: %1").arg(book.sheets.size());
    };
    int cases = 0, refused = 0;
    for (const int filler : {0, -1}) {
        for (const char* ref : refs)
            for (const char* type : types)
                for (const char* value : values) {
                    // Across the edge: the next cell's reference, as most
                    // cells have it, of the three usual types.
                    if (filler < 0 && (std::strcmp(ref, "B7") != 0 || std::strcmp(type, "n") == 0 ||
                                       std::strcmp(type, "b") == 0 || std::strcmp(type, "e") == 0))
                        continue;
                    QByteArray tag = "<c";
                    if (*ref)
                        tag += QByteArray(" r=\"") + ref + "\"";
                    if (std::strcmp(type, "n") == 0)
                        tag += " s=\"1\"";
                    if (*type)
                        tag += QByteArray(" t=\"") + type + "\"";
                    tag += "><v>" + QByteArray(value) + "</v>";
                    const auto part = [&](int pad, const QByteArray& end) {
                        QByteArray x = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                       "main\"><sheetData>";
                        if (pad > 0)
                            x += "<!--" + QByteArray(pad, '.') + "-->";
                        return x + "<row r=\"7\"><c r=\"A7\"><v>2</v></c>" + tag + end +
                               "</row></sheetData></worksheet>";
                    };
                    // The filler puts the cell's bytes across the window's
                    // edge, one start after another.
                    std::vector<int> pads{0};
                    if (filler < 0) {
                        pads.clear();
                        const int before = int(part(0, "</c>").indexOf(tag)) + 7; // "<!--" "-->"
                        for (int at = int((1 << 18) - before - tag.size() - 8); at <= (1 << 18) - before; ++at)
                            pads.push_back(at);
                        // Every edge for two values; for the others, an edge
                        // in the value and one in the ends.
                        const std::string v = value;
                        if (*type || (v != "1.5" && v != "a&amp;b"))
                            pads = {pads[pads.size() / 2], pads[pads.size() - 3]};
                    }
                    for (const int pad : pads) {
                        SCOPED_TRACE(std::string("ref ") + ref + ", type " + type + ", value " + value + ", filler " +
                                     std::to_string(pad));
                        const QString usual = read(part(pad, "</c>"));
                        const QString parts = read(part(pad, " </c>"));
                        EXPECT_EQ(usual.toStdString(), parts.toStdString());
                        ++cases;
                        refused += parts.startsWith("refused: ");
                    }
                }
    }
    // Both sides of the comparison were met: cells read and cells refused.
    EXPECT_GT(refused, cases / 4);
    EXPECT_LT(refused, cases * 3 / 4);
}

// A row's number is read the same whatever the numbers of the rows before
// it: each sequence below is read with every row's cell named by the test
// from the row's number as given ("A10"), and with the cell taking its row
// from the row's tag; the two read the same cells. The sequences count up
// across every carry of a row's digits (9, 99 .. 999999 and the sheet's
// last row), skip, repeat and go back, and give numbers with leading
// zeros. A row past the sheet's last is refused naming its number. Not
// reached: rows without a number (SheetXmlFormsGiveTheirCells has them).
TEST(Workbook, RowNumbersReadTheSameAfterAnyRowBefore)
{
    std::vector<std::vector<std::string>> sequences = {
        {"1", "2", "3", "5", "5", "4", "6", "7", "8", "9", "10", "11", "12"},
        {"9", "010", "11", "0012", "13"},
        {"1048574", "1048575", "1048576"},
    };
    for (int top = 10; top <= 1000000; top *= 10)
        sequences.push_back({std::to_string(top - 2), std::to_string(top - 1), std::to_string(top),
                             std::to_string(top + 1), std::to_string(top - 1), std::to_string(top)});
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.xlsx");
    const auto read = [&](const QByteArray& rows) {
        QFile::remove(file);
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}},
                         {{"xl/s0.xml", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                        "main\"><sheetData>" +
                                            rows + "</sheetData></worksheet>"}});
        plat::Workbook book;
        QString error;
        if (!plat::ReadWorkbook(file, book, &error))
            return "refused: " + error;
        return book.sheets.size() == 1 ? cellsOf(book.sheets[0]) : QStringLiteral("sheets: %1").arg(book.sheets.size());
    };
    for (const std::vector<std::string>& numbers : sequences) {
        QByteArray named, unnamed;
        std::string trace;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const QByteArray n = QByteArray::fromStdString(numbers[i]);
            const QByteArray value = QByteArray::number(qulonglong(i + 1));
            named += "<row r=\"" + n + "\"><c r=\"A" + QByteArray::number(std::stoi(numbers[i])) + "\"><v>" + value +
                     "</v></c></row>";
            unnamed += "<row r=\"" + n + "\"><c><v>" + value + "</v></c></row>";
            trace += numbers[i] + " ";
        }
        SCOPED_TRACE("rows " + trace);
        const QString expected = read(named);
        EXPECT_FALSE(expected.startsWith("refused: ")) << expected.toStdString();
        EXPECT_EQ(read(unnamed).toStdString(), expected.toStdString());
    }
    const QString past = read("<row r=\"1048575\"><c><v>1</v></c></row><row r=\"1048576\"><c><v>2</v></c></row>"
                              "<row r=\"1048577\"><c><v>3</v></c></row>");
    EXPECT_TRUE(past.startsWith("refused: ")) << past.toStdString();
    EXPECT_TRUE(past.contains("row 1048577")) << past.toStdString();
}

// A part's bytes are checked against the check sum the zip gives for them,
// stored or packed; a part whose bytes fail it is refused by its name.
TEST(Workbook, PartsAreCheckedAgainstTheirCheckSums)
{
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" s=\"0\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                             "</sheetData></worksheet>";
    const QByteArray strings = "<sst><si><t>zero</t></si></sst>";
    struct Case {
        const char* what;
        int method;          // 0 stored, Z_DEFLATED packed
        const char* altered; // the part whose check sum is altered, or none
    } cases[] = {
        {"packed parts", Z_DEFLATED, nullptr},
        {"stored parts", 0, nullptr},
        {"a packed sheet failing its check sum", Z_DEFLATED, "xl/s0.xml"},
        {"a stored sheet failing its check sum", 0, "xl/s0.xml"},
        {"shared strings failing their check sum", Z_DEFLATED, "xl/sharedStrings.xml"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("sums.xlsx");
        QFile::remove(file);
        writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}}, {{"xl/s0.xml", sheet}, {"xl/sharedStrings.xml", strings}},
                         c.method);
        if (c.altered) {
            // The check sum as both the part's own header (at 14) and the
            // directory (at 16) give it, one bit changed.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            int changed = 0;
            for (const auto& [mark, fixed, at] : {std::tuple{QByteArray("PK\x03\x04"), 30, 14},
                                                  std::tuple{QByteArray("PK\x01\x02"), 46, 16}}) {
                for (qsizetype h = bytes.indexOf(mark); h >= 0; h = bytes.indexOf(mark, h + 4)) {
                    if (bytes.mid(h + fixed, qsizetype(std::strlen(c.altered))) == c.altered) {
                        bytes[h + at] = char(bytes[h + at] ^ 0x01);
                        ++changed;
                    }
                }
            }
            ASSERT_EQ(changed, 2);
            f.seek(0);
            f.write(bytes);
            f.close();
        }
        plat::Workbook book;
        QString error;
        const bool read = plat::ReadWorkbook(file, book, &error);
        if (!c.altered) {
            ASSERT_TRUE(read) << error.toStdString();
            ASSERT_EQ(book.sheets.size(), 1u);
            EXPECT_EQ(cellsOf(book.sheets[0]), "A1=1.5# B1=zero");
        } else {
            EXPECT_FALSE(read);
            EXPECT_TRUE(error.startsWith("Unable to open [" + file + "] - ")) << error.toStdString();
            EXPECT_TRUE(error.endsWith(QString::fromLatin1(c.altered) + " is damaged")) << error.toStdString();
            EXPECT_TRUE(book.sheets.empty());
        }
    }
}

// The parts' check sum is zlib's CRC-32 however the bytes come: every
// length to 700 from every start within 16 bytes, taken whole and in two
// pieces at every cut of the first lengths, and a run of four megabytes in
// pieces of a megabyte.
TEST(Workbook, ThePartsCheckSumIsZlibsOverEveryLengthAndStart)
{
    std::vector<unsigned char> bytes(4 << 20);
    std::uint32_t seed = 12345;
    for (unsigned char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 23);
    }
    const auto zlib = [](std::uint32_t crc, const unsigned char* p, std::size_t n) {
        return std::uint32_t(crc32(crc, p, uInt(n)));
    };
    int compared = 0;
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t n = 0; n <= 700; ++n) {
            const unsigned char* p = bytes.data() + start;
            ASSERT_EQ(plat::Crc32(0, p, n), zlib(0, p, n)) << "start " << start << ", length " << n;
            ASSERT_EQ(plat::Crc32(0xDEADBEEF, p, n), zlib(0xDEADBEEF, p, n)) << "start " << start << ", length " << n;
            ++compared;
            if (n <= 200)
                for (std::size_t cut = 0; cut <= n; ++cut)
                    ASSERT_EQ(plat::Crc32(plat::Crc32(0, p, cut), p + cut, n - cut), zlib(0, p, n))
                        << "start " << start << ", length " << n << ", cut " << cut;
        }
    }
    std::uint32_t pieces = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 20)
        pieces = plat::Crc32(pieces, bytes.data() + at, 1 << 20);
    EXPECT_EQ(pieces, zlib(0, bytes.data(), bytes.size()));
    // A known value: the check sum of "123456789".
    EXPECT_EQ(plat::Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(compared, 16 * 701);
}

// A page named with letters outside ASCII keeps them in its sheet's name
// and reads back under its own name, with nothing named as lost; a letter
// that has no capital of its own ("ı" becomes "I") is named, not dropped.
TEST(XLExport, SheetNamesKeepLettersOutsideAscii)
{
    test::ScopedRecordingResponder responder;
    TDataDocument doc;
    fillDocument(doc);
    struct Page {
        int kind;
        QString name;
    };
    const Page pages[] = {{5, QStringLiteral("Sand d\u00e9j\u00e0")},
                          {8, QStringLiteral("\u03a9mega")},
                          {10, QStringLiteral("\u0436\u0438\u043b\u0430 2")}};
    for (const Page& p : pages) {
        TDataPage* page = doc.CreateDataPage(p.kind, p.name);
        ASSERT_NE(page, nullptr);
        page->SetCell(1, 0, "1");
        page->SetCell(1, 1, "2");
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("letters.xlsx");
    QString error;
    ASSERT_TRUE(ExportDocumentsToWorkbook({{"A", &doc}}, false, false, true, false, file, error)) << error.toStdString();
    plat::Workbook book;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    QStringList names;
    for (const plat::WorkbookSheet& s : book.sheets)
        names << s.name;
    for (const QString& expected : {QStringLiteral("LTH_GRID_SAND_D\u00c9J\u00c0"), QStringLiteral("CRV_GRID_\u03a9MEGA"),
                                    QStringLiteral("FIL_GRID_\u0416\u0418\u041b\u0410_2")})
        EXPECT_TRUE(names.contains(expected)) << expected.toStdString() << " in " << names.join('|').toStdString();
    // Nothing of these names is said to be lost.
    for (const QString& said : responder.Texts())
        EXPECT_FALSE(said.contains("reads back as")) << said.toStdString();

    const auto back = ImportWorkbookFile(file);
    ASSERT_EQ(back->message, "");
    for (const Page& p : pages) {
        bool found = false;
        for (int i = 0; i < back->first.PageCount(); ++i)
            found = found || back->first.Page(i)->Caption.compare(p.name, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << p.name.toStdString();
    }
}

namespace {

// A document as text: every page's kind, names, titles, size and cells.
QString documentText(const TDataDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        out << QStringLiteral("page %1 %2 [%3] [%4] [%5] %6x%7")
                   .arg(int(p->Role))
                   .arg(p->Type)
                   .arg(p->Caption, p->GridName, p->Titles().join('|'))
                   .arg(p->RowCount())
                   .arg(p->ColCount());
        for (int r = 1; r < p->RowCount(); ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                if (!p->CellIsEmpty(r, c))
                    out << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(p->Cell(r, c));
    }
    return out.join('\n');
}

// A workbook imported as the editor imports it, as text: the boreholes and
// the documents, or what refused it (the file named "<file>") and the
// document as it was left.
QString importedText(const QString& file)
{
    const auto r = ImportWorkbookFile(file);
    QString text = r->message.empty() ? r->bores.join('|')
                                      : QString::fromStdString(r->message).replace(file, "<file>");
    text += '\n' + documentText(r->first);
    for (const auto& d : r->more)
        text += "\n--\n" + documentText(*d);
    return text;
}

QByteArray rowsXml(const QByteArray& rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:C4\"/>"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}

} // namespace

// A page sheet that follows the setup sheet is read into its page cell by
// cell, without the sheet being held; what the page gets is what it gets
// from the sheet held whole (the same sheets with the setup sheet last):
// titles as wide as the widest row, rows in any order, a cell given twice,
// texts that take the single-line rule, cells past a page's columns, two
// sheets of one page, a sheet of no rows, a second setup sheet, and the
// bounds of a page's rows and columns.
TEST(XLImport, SheetsReadCellByCellFillTheirPagesAsWholeSheets)
{
    const QString terminator = gLogSettings.TextTerminator;
    gLogSettings.TextTerminator = QStringLiteral("^");
    const QByteArray setup = kSetupPart;
    const QByteArray boreSetup = sheetXml({{{"A1", "Bore"}, {"B1", "Start Depth"}, {"C1", "Ending Depth"},
                                            {"D1", "Easting"}, {"E1", "Northing"}, {"F1", "Elevation"}},
                                           {{"A2", "B-1"}, {"B2", "0", "n"}, {"C2", "-10", "n"}}});
    const QByteArray curves =
        rowsXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>Depth</v></c><c r=\"B1\" t=\"str\"><v>GR</v></c></row>"
                "<row r=\"4\"><c r=\"A4\"><v>-3</v></c><c r=\"B4\"><v>30.5</v></c><c r=\"C4\"><v>7</v></c></row>"
                "<row r=\"2\"><c r=\"A2\"><v>-1</v></c><c r=\"B2\"><v>10</v></c><c r=\"B2\"><v>11</v></c></row>"
                "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>a\tb^c</v></c><c r=\"B3\" t=\"inlineStr\"><is><t>x&#13;&#10;y</t></is></c></row>");
    const QByteArray lithology =
        rowsXml("<row><c t=\"str\"><v>Top</v></c></row>"
                "<row><c><v>0</v></c><c><v>1.5</v></c><c t=\"str\"><v>Sand</v></c><c><v>7</v></c>"
                "<c t=\"str\"><v>fine^grained</v></c><c t=\"str\"><v>past the columns</v></c></row>");
    const QByteArray second = rowsXml("<row><c t=\"str\"><v>Depth</v></c></row><row r=\"3\"><c><v>-9</v></c></row>");
    const QByteArray empty = rowsXml("");
    const QByteArray noTitles = rowsXml("<row r=\"2\"><c r=\"B2\"><v>5</v></c></row>");
    QByteArray wide = "<row>";
    QByteArray tall = "<row><c t=\"str\"><v>Depth</v></c></row>";
    for (int c = 0; c < kMaxImportColumns + 2; ++c)
        wide += "<c><v>1</v></c>";
    wide += "</row>";
    tall += "<row r=\"" + QByteArray::number(kMaxPageRows + 2) + "\"><c><v>1</v></c></row>";
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> sheets;
    } cases[] = {
        {"a multi-curve page", {{"SETUPGRD", setup}, {"MCR_GRID_CURVES", curves}}},
        {"a lithology page", {{"SETUPGRD", setup}, {"LTH_GRID_ROCKS", lithology}}},
        {"two sheets of one page", {{"SETUPGRD", setup}, {"CRV_GRID_GR", curves}, {"crv_grid_gr", second}}},
        {"pages of no rows and no titles",
         {{"SETUPGRD", setup}, {"MCR_GRID_NONE", empty}, {"CRV_GRID_LATE", noTitles}, {"MHS_GRID_X", noTitles}}},
        {"a second setup sheet with a Bore column",
         {{"SETUPGRD", setup}, {"setupgrd", boreSetup}, {"MCR_GRID_CURVES", curves}}},
        {"a second setup sheet after a page", {{"SETUPGRD", setup}, {"MCR_GRID_CURVES", curves}, {"setupgrd", setup}}},
        {"too many columns", {{"SETUPGRD", setup}, {"MCR_GRID_WIDE", rowsXml(wide)}}},
        {"too many rows", {{"SETUPGRD", setup}, {"CRV_GRID_TALL", rowsXml(tall)}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheets in their order, or with the setup sheets moved last.
        auto write = [&](const QString& file, bool setupLast) {
            std::vector<std::pair<QString, QString>> names;
            std::vector<std::pair<QString, QByteArray>> parts{{"xl/sharedStrings.xml", "<sst/>"}};
            std::vector<std::pair<QString, QByteArray>> order;
            for (const auto& s : c.sheets)
                if (!setupLast || !IsSetupSheetName(s.first))
                    order.push_back(s);
            for (const auto& s : c.sheets)
                if (setupLast && IsSetupSheetName(s.first))
                    order.push_back(s);
            for (size_t i = 0; i < order.size(); ++i) {
                const QString part = QStringLiteral("xl/worksheets/s%1.xml").arg(i);
                names.push_back({order[i].first, part});
                parts.push_back({part, order[i].second});
            }
            writeRawWorkbook(file, names, parts);
        };
        const QString streamed = dir.filePath("streamed.xlsx"), whole = dir.filePath("whole.xlsx");
        QFile::remove(streamed);
        QFile::remove(whole);
        write(streamed, false);
        write(whole, true);
        const QString got = importedText(streamed), want = importedText(whole);
        EXPECT_EQ(got.toStdString(), want.toStdString());
        EXPECT_TRUE(want.contains("page 1 ") || want.startsWith("Unable to import")) << want.toStdString();
    }
    gLogSettings.TextTerminator = terminator;
}

// The same with the user's decimal separator a ',': number columns take it,
// text columns keep their texts.
TEST(XLImport, SheetsReadCellByCellTakeTheUsersDecimalSeparator)
{
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    plat::UserLocale::set(comma);
    const QByteArray lithology = rowsXml("<row><c t=\"str\"><v>Top</v></c></row>"
                                         "<row><c><v>0.5</v></c><c t=\"str\"><v>1.5</v></c><c t=\"str\"><v>S.1</v></c>"
                                         "<c><v>7</v></c><c t=\"str\"><v>2.5 m, fine</v></c></row>");
    QTemporaryDir dir;
    const QString file = dir.filePath("comma.xlsx");
    writeRawWorkbook(file, {{"SETUPGRD", "xl/s0.xml"}, {"LTH_GRID_ROCKS", "xl/s1.xml"}},
                     {{"xl/sharedStrings.xml", "<sst/>"}, {"xl/s0.xml", kSetupPart}, {"xl/s1.xml", lithology}});
    const auto r = ImportWorkbookFile(file);
    plat::UserLocale::reset();
    ASSERT_EQ(r->message, "");
    const TDataPage* page = r->first.FindDataPage(5, "ROCKS");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cell(1, 0), "0,5");
    EXPECT_EQ(page->Cell(1, 1), "1,5");
    EXPECT_EQ(page->Cell(1, 2), "S.1");
    EXPECT_EQ(page->Cell(1, 4), "2.5 m, fine");
}

// A receiver takes each sheet whole, cell by cell or not at all: the cells
// it is given are the cells ReadWorkbook reads, in the sheet's order, after
// the range the sheet names; a sheet it does not take is still read and
// refused when damaged; its refusal stops the read and is the error as it
// gave it.
TEST(Workbook, AReceiverTakesSheetsWholeCellByCellOrNot)
{
    class Receiver : public plat::WorkbookReceiver {
    public:
        std::vector<Take> takes;
        QStringList log;
        int refuseAt = -1; // the cell (counted over the workbook) refused
        Take beginSheet(int index, const QString& name) override
        {
            log << QStringLiteral("begin %1 %2").arg(index).arg(name);
            return takes.at(size_t(index));
        }
        bool sheet(plat::WorkbookSheet&& s) override
        {
            log << "whole " + s.name + " " + cellsOf(s);
            return true;
        }
        void expect(int rows, int cols) override { log << QStringLiteral("expect %1x%2").arg(rows).arg(cols); }
        bool cell(int row, int col, std::string_view text, bool number) override
        {
            if (++m_cells == refuseAt) {
                refusal = QStringLiteral("no more");
                return false;
            }
            log << QStringLiteral("cell %1,%2=%3%4")
                       .arg(row)
                       .arg(col)
                       .arg(QString::fromUtf8(text.data(), qsizetype(text.size())), number ? "#" : "");
            return true;
        }
        bool endSheet(int rows) override
        {
            log << QStringLiteral("end %1").arg(rows);
            return true;
        }

    private:
        int m_cells = 0;
    };
    const QByteArray cells =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:C3\"/><sheetData>"
        "<row r=\"3\"><c r=\"C3\"><v>1.50</v></c></row><row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c>"
        "<c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"str\"><v></v></c></row></sheetData></worksheet>";
    const QByteArray damaged = "<worksheet><sheetData><row><c><v>1</c></v></row></sheetData></worksheet>";
    QTemporaryDir dir;
    const QString file = dir.filePath("taken.xlsx");
    writeRawWorkbook(file, {{"One", "xl/a.xml"}, {"Two", "xl/b.xml"}, {"Three", "xl/c.xml"}},
                     {{"xl/sharedStrings.xml", "<sst><si><t>zero</t></si></sst>"},
                      {"xl/a.xml", cells},
                      {"xl/b.xml", cells},
                      {"xl/c.xml", cells}});
    using Take = plat::WorkbookReceiver::Take;
    {
        Receiver r;
        r.takes = {Take::Whole, Take::Cells, Take::Nothing};
        QString error;
        ASSERT_TRUE(plat::ReadWorkbook(file, r, &error)) << error.toStdString();
        EXPECT_EQ(r.log.join(" | ").toStdString(),
                  "begin 0 One | whole One A1=TRUE B1=zero C3=1.5# | begin 1 Two | expect 3x3 | cell 2,2=1.5# | "
                  "cell 0,1=zero | cell 0,0=TRUE | end 3 | begin 2 Three");
    }
    {
        Receiver r;
        r.takes = {Take::Cells, Take::Cells, Take::Cells};
        r.refuseAt = 5;
        QString error;
        EXPECT_FALSE(plat::ReadWorkbook(file, r, &error));
        EXPECT_EQ(error, "no more");
        EXPECT_FALSE(r.log.join(" | ").contains("Three")) << r.log.join(" | ").toStdString();
    }
    const QString bad = dir.filePath("bad.xlsx");
    writeRawWorkbook(bad, {{"One", "xl/a.xml"}, {"Two", "xl/b.xml"}},
                     {{"xl/sharedStrings.xml", "<sst><si><t>zero</t></si></sst>"}, {"xl/a.xml", cells}, {"xl/b.xml", damaged}});
    for (const Take take : {Take::Whole, Take::Cells, Take::Nothing}) {
        Receiver r;
        r.takes = {Take::Nothing, take};
        QString error, wholeError;
        plat::Workbook book;
        EXPECT_FALSE(plat::ReadWorkbook(bad, r, &error));
        EXPECT_FALSE(plat::ReadWorkbook(bad, book, &wholeError));
        EXPECT_EQ(error, wholeError);
        EXPECT_TRUE(error.startsWith("Unable to open [" + bad + "] - sheet Two: ")) << error.toStdString();
    }
}

// A number cell reads as its number format shows it, or in its shortest
// form of at most 15 digits for General: whether the sheet's text is kept
// as it is or the number is converted, the text is the one
// WorkbookNumberText gives. Each styled cell is followed by one without a
// style, which reads as General whatever the cell before it showed.
TEST(Workbook, NumberCellsReadAsTheirFormatsShowThem)
{
    const QStringList formats = {"", "0.00", "0.000", "#.00", "000.0", "0", "#", "0.", "+0.00", "0.00;(0.00)", "0.00E+00"};
    const QStringList texts = {"0", "-0", "0.0", "5", "-5", "10", "100", "1.5", "-1.5", "1.50", "0.5", "-0.5", ".5",
                               "0.0001", "0.00012", "0.00001", "1E-5", "1e3", "+2", "007", "52.8", "52.80",
                               "-8.1999999999999993", "0.30000000000000004", "2.675", "1.005", "123456789012345",
                               "1234567890123456", "999999999999999", "99999999999999.9", "12345678901234.5",
                               "0.123456789012345", "0.1234567890123456", "0.000123456789012345", "1234.5678",
                               " 2.5 ", "3."};
    QByteArray styles = "<styleSheet><numFmts>";
    for (int i = 1; i < formats.size(); ++i)
        styles += "<numFmt numFmtId=\"" + QByteArray::number(163 + i) + "\" formatCode=\"" + formats[i].toUtf8() + "\"/>";
    styles += "</numFmts><cellXfs><xf numFmtId=\"0\"/>";
    for (int i = 1; i < formats.size(); ++i)
        styles += "<xf numFmtId=\"" + QByteArray::number(163 + i) + "\"/>";
    styles += "</cellXfs></styleSheet>";
    QByteArray rows;
    for (int t = 0; t < texts.size(); ++t) {
        rows += "<row r=\"" + QByteArray::number(t + 1) + "\">";
        for (int f = 0; f < formats.size(); ++f)
            rows += "<c s=\"" + QByteArray::number(f) + "\"><v>" + texts[t].toUtf8() + "</v></c><c><v>" +
                    texts[t].toUtf8() + "</v></c>";
        rows += "</row>";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("numbers.xlsx");
    writeRawWorkbook(file, {{"Numbers", "xl/s.xml"}},
                     {{"xl/sharedStrings.xml", "<sst/>"},
                      {"xl/styles.xml", styles},
                      {"xl/s.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
    plat::Workbook book;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(file, book, &error)) << error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1u);
    const plat::WorkbookSheet& sheet = book.sheets[0];
    for (int t = 0; t < texts.size(); ++t)
        for (int f = 0; f < formats.size(); ++f) {
            SCOPED_TRACE(texts[t].toStdString() + " as " + formats[f].toStdString());
            double value = 0;
            if (!plat::TextToFloat(texts[t], value)) {
                for (const int c : {2 * f, 2 * f + 1}) {
                    EXPECT_EQ(sheet.cell(t, c), texts[t]);
                    EXPECT_FALSE(sheet.rows[size_t(t)].isNumber(c));
                }
                continue;
            }
            EXPECT_EQ(sheet.cell(t, 2 * f), plat::WorkbookNumberText(value, formats[f]));
            EXPECT_TRUE(sheet.rows[size_t(t)].isNumber(2 * f));
            EXPECT_EQ(sheet.cell(t, 2 * f + 1), plat::WorkbookNumberText(value, QString()));
            EXPECT_TRUE(sheet.rows[size_t(t)].isNumber(2 * f + 1));
        }
}
