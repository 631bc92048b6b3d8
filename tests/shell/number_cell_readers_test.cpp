// Every place that takes a number from a cell of a data file or a page reads
// it by the one rule of number cells (ReadNumberCell): the batch dialog's
// SETUP depths, the file tree's check of growing depths, a batch run's SETUP
// row, the LAS export, the workbook import and the editor's column tools.
// Each is fed the same cell forms and must take the same number, or none.
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/NumberCellForms.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include "dataeditor/ColumnTools.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataReports.h"
#include "dataeditor/LasExport.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"
#include "platform/Workbook.h"
#include "shell/BatchList.h"
#include "shell/BatchRun.h"
#include "shell/Commands.h"
#include "shell/TreeCompile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <vector>

using testsupport::WriteBytes;

namespace {

using testsupport::NumberCellForms;

// What the one rule takes from the text: its number, or none.
std::optional<double> RuleOf(const QString& text)
{
    double v = 0;
    if (ReadNumberCell(text, v))
        return v;
    return std::nullopt;
}

bool SameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QByteArray Bytes(const QString& text)
{
    return text.toUtf8();
}

class NumberCellReaders : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    TLogEdRecord saved;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = gLogSettings;
        plat::UserLocale::reset();
    }
    void TearDown() override
    {
        gLogSettings = saved;
        plat::UserLocale::reset();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// The batch dialog's reading of a data file's SETUP line: a depth the rule
// takes is the field's value; any other is named and the default kept.
TEST_F(NumberCellReaders, TheBatchDialogsSetupDepths)
{
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        const QString f = file("setup.dat");
        WriteBytes(f, "SETUP:\t" + Bytes(form) + "\t-20\r\nEND-LOG:\r\n");
        responder.messages.clear();
        double top = 7, bottom = 7;
        ASSERT_TRUE(ReadSetupDepths(f, top, bottom));
        EXPECT_EQ(bottom, -20);
        if (want) {
            EXPECT_TRUE(SameNumber(top, *want)) << top << " against " << *want;
            EXPECT_TRUE(responder.messages.empty()) << responder.Texts().join(' ').toStdString();
        } else {
            EXPECT_EQ(top, 0);
            ASSERT_EQ(responder.messages.size(), 1u);
            EXPECT_EQ(responder.messages[0].text, "Invalid top depth [" + form + "] in data file.");
        }
    }
}

// The file tree's check of depths that grow downward reads both SETUP depths
// by the rule: "57,3" below 0 grows downward as 57.3 does.
TEST_F(NumberCellReaders, TheTreeCompilesCheckOfGrowingDepths)
{
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        const QString below = file("below.dat"), above = file("above.dat");
        WriteBytes(below, "SETUP:\t-1e300\t" + Bytes(form) + "\t0\t0\t0\r\nEND-LOG:\r\n");
        WriteBytes(above, "SETUP:\t" + Bytes(form) + "\t1e300\t0\t0\t0\r\nEND-LOG:\r\n");
        EXPECT_EQ(DataFileHasPositiveDepths(below), want && *want > -1e300);
        EXPECT_EQ(DataFileHasPositiveDepths(above), want && *want < 1e300);
    }
}

// A batch run takes the SETUP row's depths by the rule; a cell the rule
// refuses keeps the setting's value and is named. The run's refusal of a
// bottom above the top quotes the depths it took.
TEST_F(NumberCellReaders, ABatchRunsSetupRow)
{
    ASSERT_TRUE(testsupport::LoadTestSettings(file("System")));
    const QString data = file("run.dat"), job = file("job.txt");
    const QString report = file("report.txt");
    WriteBytes(job, "DATAFILE=" + data.toLocal8Bit() + "\r\nSAVEFILE=" + file("run.qnt").toLocal8Bit() +
                        "\r\nDEBUG=" + report.toLocal8Bit() + "\r\n");
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.CompileTopDepth = -1000000;
        gLogSettings.CompileBottomDepth = 4321;
        WriteBytes(data, "SETUP:\t-1000000\t" + Bytes(form) + "\t0\t0\t0\r\nCURVE:\tGR\r\n-1\t5\r\nEND-DATA:\r\n"
                         "END-LOG:\r\n");
        responder.messages.clear();
        TCommands c(QStringLiteral("BATCH=") + job, QStringLiteral("Corvane7 BATCH=") + job, 96);
        ASSERT_EQ(c.ClassifyParameter(), 0);
        const TBatchOutcome out = RunBatchFile(c, TBatchHost{});
        const double bottom = want ? *want : 4321;
        EXPECT_EQ(out.exitStatus, 1);
        EXPECT_TRUE(out.reason.startsWith("The Boring Top Depth [-1000000.00]")) << out.reason.toStdString();
        EXPECT_TRUE(out.reason.endsWith("Bottom Depth [" + plat::FloatToFixed(bottom, 2) + "].")) << out.reason.toStdString();
        // A cell the rule refuses is named in the run's report by its place,
        // unless it is empty.
        const QString reported = QString::fromUtf8(testsupport::ReadBytes(report));
        const bool named = reported.contains("SETUP: row 1 Ending Depth of [" + data + "] is no number");
        EXPECT_EQ(named, !want && !form.trimmed().isEmpty()) << reported.toStdString();
    }
}

// The LAS export of a data file's curve page writes each value the rule
// takes, and the null value for any other.
TEST_F(NumberCellReaders, TheLasExportOfADataFile)
{
    const std::vector<QString>& forms = NumberCellForms();
    QByteArray d = "SETUP:\t0\t-100\t0\t0\t0\r\nCURVE:\tGR\r\n";
    for (size_t i = 0; i < forms.size(); ++i)
        d += QByteArray::number(qulonglong(i + 1)) + "\t" + Bytes(forms[i]) + "\r\n";
    d += "END-DATA:\r\nEND-LOG:\r\n";
    const QString data = file("las.dat");
    WriteBytes(data, d);
    TDataDocument doc;
    const TDataFileReadResult read = ReadDataFile(doc, data);
    ASSERT_TRUE(read.errorLines.isEmpty()) << read.errorLines.join('\n').toStdString();
    const TDataPage* gr = doc.FindDataPage(8, QStringLiteral("GR"));
    ASSERT_NE(gr, nullptr);
    QStringList depths, values;
    for (int r = 1; r <= int(forms.size()); ++r) {
        depths << gr->Cell(r, 0);
        values << gr->Cell(r, 1);
    }
    TLASExport x(file("gr.las"), 2, 2);
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 2, "M", 1, double(forms.size()), 1));
    x.AddPageData(depths, nullptr, values, true);
    ASSERT_EQ(x.RowCount(), int(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i].toStdString());
        const std::optional<double> want = RuleOf(forms[i]);
        const double got = x.Cell(1, int(i));
        EXPECT_TRUE(SameNumber(got, want ? *want : gMissingValue)) << got;
    }

    // The export of the page names every cell it wrote as the null value,
    // once the file is written.
    TDataRec item;
    item.PageIndex = doc.IndexOf(gr);
    item.ColIndex = 1;
    item.ColumnName = QStringLiteral("GR");
    item.EntityType = 8;
    item.CurveLine = TLASExport::FormatHeaderLine("GR", "API", "", "Gamma");
    TLasExportOptions o;
    o.fileName = file("export.las");
    o.depthUnits = QStringLiteral("M");
    o.start = 1;
    o.stop = double(forms.size());
    o.step = 1;
    o.positiveDepth = true;
    responder.messages.clear();
    ASSERT_TRUE(ExportLas(o, {item}, [&](int, int column) { return column == 0 ? depths : values; }));
    QStringList named;
    for (size_t i = 0; i < forms.size(); ++i)
        if (!RuleOf(forms[i]) && !forms[i].trimmed().isEmpty())
            named << QStringLiteral("row %1 of GR: the value \"%2\"").arg(i + 1).arg(forms[i].trimmed());
    ASSERT_GT(named.size(), 10);
    const QStringList texts = responder.Texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    const QStringList lines = texts[0].split(QStringLiteral("\r\n  "));
    EXPECT_TRUE(lines[0].startsWith("The LAS file " + o.fileName + " was written;")) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 10), named.mid(0, 10));
    EXPECT_EQ(lines.value(11), QStringLiteral("and %1 more").arg(named.size() - 10));
}

// The workbook import takes a SETUP depth the rule takes, and refuses any
// other non-empty one by its sheet, row and column.
TEST_F(NumberCellReaders, TheWorkbookImportsSetupDepths)
{
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        plat::WorkbookSheet setup{"SETUPGRD", {{"Start", "End", "Easting", "Northing", "Elevation"},
                                               {form, "-200", "1", "2", "3"}}, {}};
        plat::WorkbookSheet gr{"CRV_GRID_GR", {{"Depth", "GR"}, {"-1", "5"}}, {}};
        const QString book = file("b.xlsx");
        QString error;
        ASSERT_TRUE(plat::WriteWorkbook(book, {{setup, gr}}, &error)) << error.toStdString();
        TDataDocument doc;
        TXLImport xl(book, &doc);
        std::string refusal;
        try {
            xl.ImportWorkbook();
        } catch (const std::runtime_error& e) {
            refusal = e.what();
        }
        if (want) {
            EXPECT_EQ(refusal, "");
            // The number the workbook keeps (a number cell keeps 15 digits;
            // its writer names what it cannot keep) is the one taken.
            plat::Workbook written;
            ASSERT_TRUE(plat::ReadWorkbook(book, written));
            const QString kept = written.sheets.at(0).rows.at(1).value(0);
            double keptValue = 0, back = 0;
            ASSERT_TRUE(ReadNumberCell(kept, keptValue)) << kept.toStdString();
            if (kept.trimmed() == form.trimmed())
                EXPECT_TRUE(SameNumber(keptValue, *want)) << kept.toStdString();
            EXPECT_TRUE(ReadNumberCell(doc.Setup()->Cell(1, 0), back) && SameNumber(back, keptValue))
                << doc.Setup()->Cell(1, 0).toStdString();
        } else if (!form.trimmed().isEmpty()) {
            EXPECT_NE(refusal.find("row 2, column A"), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(doc.Setup()->Cell(1, 0).trimmed().isEmpty());
        }
    }
}

// The workbook import orders a sheet's rows by their depths as numbers by
// the rule: "-5,5" lies between -2 and -7, not after every number.
TEST_F(NumberCellReaders, TheWorkbookImportSortsDepthsByTheRule)
{
    plat::WorkbookSheet setup{"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"},
                                           {"B1", "0", "-20", "1", "2", "3"}}, {}};
    plat::WorkbookSheet gr{"CRV_GRID_GR",
                           {{"Bore", "Depth", "GR"},
                            {"B1", "-10", "ten"},
                            {"B1", "-5,5", "five"},
                            {"B1", "-2", "two"},
                            {"B1", " -7 ", "seven"}},
                           {}};
    const QString book = file("sort.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(book, {{setup, gr}}));
    TDataDocument doc;
    TXLImport xl(book, &doc);
    ASSERT_TRUE(xl.ImportWorkbook());
    const TDataPage* page = doc.FindDataPage(8, QStringLiteral("GR"));
    ASSERT_NE(page, nullptr);
    QStringList order;
    for (int r = 1; r <= 4; ++r)
        order << page->Cell(r, 1);
    EXPECT_EQ(order, (QStringList{"two", "five", "seven", "ten"}));
}

// The editor's column tools: the statistics count and sum a cell the rule
// takes, and column math computes with it; any other cell is passed over.
TEST_F(NumberCellReaders, TheEditorsColumnTools)
{
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(8, QStringLiteral("GR"));
    ASSERT_NE(page, nullptr);
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        page->SetCell(1, 0, QStringLiteral("-1"));
        page->SetCell(1, 1, form);
        doc.Setup()->SetCell(1, 4, form);
        EXPECT_TRUE(SameNumber(doc.SetupValue(4), want ? *want : 0.0)) << doc.SetupValue(4);
        const TColumnStatistics s = ColumnStatistics(*page, 1);
        EXPECT_EQ(s.samples, want ? 1 : 0);
        if (want)
            EXPECT_TRUE(SameNumber(s.sum, 0.0 + *want)) << s.sum;
        const QStringList column{QStringLiteral("GR"), form};
        QStringList out;
        const bool computed = ColumnMath(column, nullptr, 0.5, coMultiply, 3, out, 2);
        EXPECT_EQ(computed, want.has_value());
        if (want && std::fabs(*want) < 1e15)
            EXPECT_EQ(out.value(1), FormatUserFixed(*want * 0.5, 3));
        else if (!want)
            EXPECT_TRUE(out.value(1).isEmpty()) << out.value(1).toStdString();
    }
}

// The workbook export of depths as elevations takes each depth the rule
// takes; any other stops the export naming its page, row and column.
TEST_F(NumberCellReaders, TheWorkbookExportOfElevations)
{
    for (const QString& form : NumberCellForms()) {
        SCOPED_TRACE(form.toStdString());
        const std::optional<double> want = RuleOf(form);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(8, QStringLiteral("GR"));
        ASSERT_NE(page, nullptr);
        page->SetCell(1, 0, form);
        page->SetCell(1, 1, QStringLiteral("5"));
        TXLExport xl(false, 100, true, false, false);
        QString refusal;
        try {
            xl.WriteGrid(*page, QStringLiteral("WELL"));
        } catch (const EConvertError& e) {
            refusal = e.message();
        }
        const plat::Workbook book = xl.Book();
        if (want) {
            EXPECT_EQ(refusal, "");
            ASSERT_EQ(book.sheets.size(), 1u);
            EXPECT_EQ(book.sheets[0].cell(1, 0), plat::FloatToText(100 - *want));
        } else if (!form.trimmed().isEmpty()) {
            EXPECT_TRUE(refusal.startsWith("CURVE: GR row 1 Depth of WELL: \"" + form.trimmed() + "\""))
                << refusal.toStdString();
        } else {
            // A row without a depth is left out, named.
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(xl.RowsLeftOut.size(), 1);
        }
    }
}
