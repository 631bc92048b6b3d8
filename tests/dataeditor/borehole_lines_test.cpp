// A borehole file's lines are read by the data file's line rules: UTF-16
// with its byte-order mark reads as its eight-bit twin, a file cut short or
// holding a NUL byte is refused before the document or a data file is
// written, a location value reads by the rule of number cells, and every
// line the import passes over is named by its number; corvane_import then
// ends with a status that is not 0.

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportBH.h"

#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

struct BoreholeCase {
    const char* what;
    QByteArray bytes;
    // The refusal's words; empty when the file is imported.
    QString refused;
    // SETUP's total depth cell and the lithology's first keyword, when
    // imported.
    QString totalDepth;
    QString keyword;
    // The line numbers named as passed over.
    std::vector<int> passed;
};

const char kWhole[] = "<ID>\r\nBH-7\r\n</ID>\r\n<TD>\r\n57.25\r\n</TD>\r\n"
                      "<LITHOLOGY>\r\n0\t10\tSand\tfine sand\r\n10\t20\tClay\tstiff\r\n</LITHOLOGY>\r\n";

} // namespace

TEST(BoreholeFileLines, ReadByTheDataFileLineRules)
{
    const QString whole = QString::fromLatin1(kWhole);
    const BoreholeCase cases[] = {
        {"eight-bit", QByteArray(kWhole), {}, "57.25", "Sand", {}},
        {"UTF-16 with its byte-order mark", utf16WithMark(whole), {}, "57.25", "Sand", {}},
        {"UTF-16 with a letter outside Windows-1252",
         utf16WithMark(QString(whole).replace(QStringLiteral("Sand"), QStringLiteral("L\u0131th"))), {}, "57.25",
         QStringLiteral("L\u0131th"), {}},
        {"cut in the middle of a row", QByteArray(kWhole).left(int(std::strlen(kWhole)) - 25), "cut short", {}, {}, {}},
        {"cut at a line end inside a block", QByteArray(kWhole).left(int(std::strlen(kWhole)) - 14), "cut short", {},
         {}, {}},
        {"a NUL byte", QByteArray(kWhole).replace("BH-7", QByteArray("BH\0007", 4)), "NUL bytes", {}, {}, {}},
        {"a decimal comma", QByteArray(kWhole).replace("57.25", "57,25"), {}, "57.25", "Sand", {}},
        {"a total depth that is no number", QByteArray(kWhole).replace("57.25", "fifty"), {}, "", "Sand", {5}},
        {"stray text and an unknown block",
         QByteArray(kWhole).replace("<TD>", "stray words\r\n<NOTES>\r\nsee log\r\n</NOTES>\r\n<TD>"), {}, "57.25",
         "Sand", {4, 5, 6}},
        {"a second value in a one-value block", QByteArray(kWhole).replace("BH-7\r\n", "BH-7\r\nBH-8\r\n"), {},
         "57.25", "Sand", {3}},
    };
    for (const BoreholeCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("well.bh");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TDataDocument doc;
        test::ScopedRecordingResponder responder;
        QString refusal;
        TBoreholeImportResult result;
        try {
            result = ImportBoreholeIntoDocument(doc, path, true);
        } catch (const EBoreholeFileError& e) {
            refusal = e.message();
        }
        if (!c.refused.isEmpty()) {
            EXPECT_TRUE(refusal.contains(c.refused) && refusal.contains(path)) << refusal.toStdString();
            // Nothing of the file reached the document.
            EXPECT_EQ(doc.PageCount(), 1);
            EXPECT_EQ(doc.Setup()->Cell(1, 0), "");
            EXPECT_TRUE(doc.Comments.isEmpty());
        } else {
            ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(doc.Setup()->Cell(1, 1), c.totalDepth);
            const TDataPage* lith = doc.FindDataPage(5, "LITHOLOGY");
            ASSERT_NE(lith, nullptr);
            EXPECT_EQ(lith->Cell(1, 2), c.keyword);
            EXPECT_EQ(lith->Cell(2, 2), "Clay");
            std::vector<int> named;
            for (const TPassedLine& l : result.passed)
                named.push_back(l.line);
            EXPECT_EQ(named, c.passed);
            // The warning names every line passed over, by its number.
            const QStringList said = responder.Naming(QStringLiteral("passed over"));
            ASSERT_EQ(said.size(), c.passed.empty() ? 0 : 1) << responder.All().toStdString();
            for (int line : c.passed)
                EXPECT_TRUE(said[0].contains(QStringLiteral("Line %1").arg(line))) << said[0].toStdString();
        }

        // The tool: a refused file writes no data file and ends with 1; a
        // file whose lines were passed over is saved and ends with 1.
        const QString out = dir.filePath("well.dat");
        const test::ToolRun run = test::RunTool(QStringLiteral("corvane_import"), {path, QStringLiteral("--dat"), out});
        ASSERT_TRUE(run.finished) << run.errors.toStdString();
        const bool lost = !c.refused.isEmpty() || !c.passed.empty();
        EXPECT_EQ(run.exitCode, lost ? 1 : 0) << run.errors.toStdString();
        EXPECT_EQ(QFileInfo::exists(out), c.refused.isEmpty());
        if (!c.refused.isEmpty()) {
            EXPECT_TRUE(run.errors.contains(c.refused)) << run.errors.toStdString();
        } else if (!c.passed.empty()) {
            EXPECT_TRUE(run.errors.contains(QStringLiteral("Line %1").arg(c.passed.front()))) << run.errors.toStdString();
        }
    }
}
