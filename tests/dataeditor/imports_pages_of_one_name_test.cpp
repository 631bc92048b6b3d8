// Every import makes a page of each of its sources' pages, as the data
// file's reader makes a page of each page keyword: two workbook sheets whose
// names give one page name, or two borehole blocks of one tag, are two
// pages, each with its own rows. Neither is filled over the other. Each case
// is imported in-process and by corvane_import, whose data file is then
// opened by the editor's reader.

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/XLExport.h"
#include "platform/Workbook.h"

#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The cells of one column of every data page of the type and name (letter
// case aside), in the order of the pages.
std::vector<QStringList> pagesNamed(const TDataDocument& doc, int type, const QString& name, int column)
{
    std::vector<QStringList> out;
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role != TPageRole::Data || PagePrefix(p->Type) != PagePrefix(type) ||
            p->Caption.trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QStringList cells;
        for (int r = 1; r <= p->LastUsedRow(); ++r)
            cells << p->Cell(r, column);
        out.push_back(cells);
    }
    return out;
}

plat::WorkbookSheet setupSheet(bool bore)
{
    if (bore)
        return {"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"}, {"B1", "0", "30", "1", "2", "3"}}, {}};
    return {"SETUPGRD", {{"Start", "End", "Easting", "Northing", "Elevation"}, {"0", "30", "1", "2", "3"}}, {}};
}

plat::WorkbookSheet curveSheet(const char* name, bool bore, std::vector<const char*> depths)
{
    plat::WorkbookSheet s{name, {}, {}};
    s.rows.push_back(bore ? plat::WorkbookRow{"Bore", "Depth", "GR"} : plat::WorkbookRow{"Depth", "GR"});
    for (const char* d : depths)
        s.rows.push_back(bore ? plat::WorkbookRow{"B1", d, "1"} : plat::WorkbookRow{d, "1"});
    return s;
}

const char kLithRows1[] = "0\t10\tSand\tfine sand\r\n10\t20\tClay\tstiff\r\n";
const char kLithRows2[] = "20\t30\tSilt\tgrey\r\n";

QByteArray boreholeFile(const char* firstTag, const char* secondTag)
{
    QByteArray b = "<ID>\r\nBH-7\r\n</ID>\r\n<TD>\r\n30\r\n</TD>\r\n";
    b += QByteArray("<") + firstTag + ">\r\n" + kLithRows1 + "</" + firstTag + ">\r\n";
    b += QByteArray("<") + secondTag + ">\r\n" + kLithRows2 + "</" + secondTag + ">\r\n";
    return b;
}

struct ImportCase {
    const char* what;
    const char* file;
    // Writes the source file.
    std::function<bool(const QString&)> write;
    // Imports it in-process into the document; the refusal, empty when none.
    std::function<QString(TDataDocument&, const QString&)> import;
    int type;
    const char* page;
    int column; // the column compared
    std::vector<QStringList> pages;
};

QString importWorkbook(TDataDocument& doc, const QString& path)
{
    TXLImport xl(path, &doc);
    std::vector<std::unique_ptr<TDataDocument>> more;
    xl.NewDocument = [&](const QString&) {
        more.push_back(std::make_unique<TDataDocument>());
        return more.back().get();
    };
    try {
        if (!xl.ImportWorkbook())
            return xl.OpenError.isEmpty() ? QStringLiteral("declined") : xl.OpenError;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return more.empty() ? QString() : QStringLiteral("more than one borehole");
}

QString importBorehole(TDataDocument& doc, const QString& path)
{
    try {
        ImportBoreholeIntoDocument(doc, path, true);
    } catch (const EBoreholeFileError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(ImportsPagesOfOneName, EachSourcePageIsAPageOfItsOwnInEveryImport)
{
    const auto workbook = [](std::vector<plat::WorkbookSheet> sheets) {
        return [sheets](const QString& path) { return plat::WriteWorkbook(path, plat::Workbook{sheets}); };
    };
    const auto borehole = [](const char* a, const char* b) {
        return [a, b](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(boreholeFile(a, b)) > 0;
        };
    };
    const std::vector<QStringList> curves{{"5", "6"}, {"7"}};
    const std::vector<QStringList> liths{{"Sand", "Clay"}, {"Silt"}};
    // The workbook's sheets are streamed when SETUPGRD comes first, held
    // whole when it comes last or names boreholes: both fill pages.
    const ImportCase cases[] = {
        {"workbook, '_' and ' ' in the sheet names, streamed", "book.xlsx",
         workbook({setupSheet(false), curveSheet("CRV_GRID_Gamma_Ray", false, {"5", "6"}),
                   curveSheet("CRV_GRID_GAMMA RAY", false, {"7"})}),
         importWorkbook, 8, "Gamma Ray", 0, curves},
        {"workbook, '_' and ' ' in the sheet names, held whole", "book.xlsx",
         workbook({curveSheet("CRV_GRID_Gamma_Ray", false, {"5", "6"}), curveSheet("CRV_GRID_GAMMA RAY", false, {"7"}),
                   setupSheet(false)}),
         importWorkbook, 8, "Gamma Ray", 0, curves},
        // (A Bore column's rows are sorted by depth: one row a page.)
        {"workbook with a Bore column", "book.xlsx",
         workbook({setupSheet(true), curveSheet("CRV_GRID_Gamma_Ray", true, {"5"}),
                   curveSheet("CRV_GRID_GAMMA RAY", true, {"7"})}),
         importWorkbook, 8, "Gamma Ray", 0, {{"5"}, {"7"}}},
        {"borehole file, two blocks of one tag", "well.bh", borehole("LITHOLOGY", "LITHOLOGY"), importBorehole, 5,
         "LITHOLOGY", 2, liths},
        {"borehole file, one tag in two letter cases", "well.bh", borehole("Lithology", "LITHOLOGY"), importBorehole, 5,
         "LITHOLOGY", 2, liths},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(c.write(path));
        test::ScopedRecordingResponder responder;

        TDataDocument doc;
        const QString refused = c.import(doc, path);
        ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
        EXPECT_EQ(pagesNamed(doc, c.type, QString::fromLatin1(c.page), c.column), c.pages);

        // The tool writes both pages, and the editor's reader opens them as
        // two.
        const QString out = dir.filePath("out.dat");
        const test::ToolRun run = test::RunTool(QStringLiteral("corvane_import"), {path, QStringLiteral("--dat"), out});
        ASSERT_TRUE(run.finished) << run.errors.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        TDataDocument read;
        ReadDataFile(read, out);
        EXPECT_EQ(pagesNamed(read, c.type, QString::fromLatin1(c.page), c.column), c.pages);
    }
}
