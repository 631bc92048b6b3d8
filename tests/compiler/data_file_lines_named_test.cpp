// The compile reads a data file's lines as the data editor does: a line it
// passes over (a mistyped keyword, stray text between pages, a tag no
// reader knows) is named by its line and page, and the compile tool ends
// with a status that is not 0; "END-DATA:" inside a row's text is text; a
// file saved as UTF-16 compiles; a file cut at a line end inside a page, or
// holding a NUL byte, is refused naming the file; keywords in any case.
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "compiler/TextToBinary.h"
#include "foundation/Settings.h"
#include "support/FileBytes.h"
#include "support/TestSettings.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

struct DataFileLinesNamed : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        WriteBytes(p, bytes);
        return p;
    }
    QTemporaryDir dir;
};

QByteArray utf16(const QByteArray& ascii, bool big)
{
    QByteArray out = big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (char c : ascii) {
        if (big)
            out += '\0';
        out += c;
        if (!big)
            out += '\0';
    }
    return out;
}

// The titles of the store's pages and the rows (records) of each.
QStringList pagesOf(TBinaryData& store)
{
    QStringList out;
    for (const TBinaryData::Entry& e : store.Index()) {
        auto c = store.OpenColumnData(e.title, e.index.Kind);
        int rows = 0;
        QString line;
        if (e.index.Kind == 8)
            rows = int(c->recordCount(16));
        else
            while (c->readTextLine(line))
                ++rows;
        out << QStringLiteral("%1 %2").arg(e.title).arg(rows);
    }
    return out;
}

} // namespace

TEST_F(DataFileLinesNamed, LinesTheCompilePassesOverAreNamedByLineAndPage)
{
    struct Case {
        const char* what;
        QByteArray data;
        QStringList pages;
        QStringList named; // "line page"
    };
    const std::vector<Case> cases = {
        {"a mistyped page keyword",
         "SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t10\n-100\t20\nEND-DATA:\nCURVES:\tRESISTIVITY\n0\t5\n-100\t50\nEND-DATA:\n"
         "END-LOG:\n",
         {"GAMMA 2"},
         {"6 GAMMA", "7 GAMMA", "8 GAMMA", "9 GAMMA"}},
        {"END-DATA: inside a row's text",
         "SETUP:\t0\t-100\nTEXT-COLUMN:\tCOMMENTS\n0\tfirst^\n-40\tsee END-DATA: table 4^\n-60\tlast^\nEND-DATA:\n"
         "END-LOG:\n",
         {"COMMENTS 3"},
         {}},
        {"stray text between pages",
         "SETUP:\t0\t-100\nCURVE:\tA\n0\t1\nEND-DATA:\nnot a keyword\nCURVE:\tB\n0\t2\nEND-DATA:\nEND-LOG:\n",
         {"A 1", "B 1"},
         {"5 A"}},
        {"a tag no reader knows, inside a page",
         "SETUP:\t0\t-100\nCURVE:\tA\n<FOO>\n0\t1\nEND-DATA:\nEND-LOG:\n",
         {"A 1"},
         {"3 A"}},
        {"keywords in any case", "setup:\t0\t-100\ncurve:\tA\n0\t1\nend-data:\nEnd-Log:\n", {"A 1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("named.dat"), c.data);
        TBinaryData store(true, 0, 0, 0, 0, 0);
        TTextToBinary parser(file, &store);
        parser.Convert();
        EXPECT_EQ(parser.ErrorCode, 0);
        EXPECT_EQ(pagesOf(store), c.pages);
        QStringList named;
        for (const TPassedLine& l : parser.PassedLines())
            named << QStringLiteral("%1 %2").arg(l.line).arg(l.page);
        EXPECT_EQ(named, c.named);
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("named.qnt")));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.passedLines, c.named.size());
        if (!c.named.isEmpty()) {
            EXPECT_TRUE(r.notes.contains(QStringLiteral("Line %1").arg(c.named[0].section(' ', 0, 0))))
                << r.notes.toStdString();
        }
    }
}

TEST_F(DataFileLinesNamed, UnicodeFilesCompileAndCutOrBinaryFilesAreRefused)
{
    const QByteArray whole = "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\n0\t10\r\n-50\t80\r\n-100\t40\r\nEND-DATA:\r\nEND-LOG:\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* refusal; // empty: compiles
    };
    QByteArray nul = whole;
    nul[nul.indexOf("80")] = '\0';
    const std::vector<Case> cases = {
        {"UTF-16 little-endian", utf16(whole, false), ""},
        {"UTF-16 big-endian", utf16(whole, true), ""},
        {"UTF-16 cut in half a character", utf16(whole, false).chopped(1), "half a character"},
        {"cut at a line end inside the page", whole.left(whole.indexOf("-100\t40")), "ends inside the page [GAMMA]"},
        {"cut at a line end after the page keyword", whole.left(whole.indexOf("0\t10")), "ends inside the page"},
        {"a NUL byte", nul, "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("coded.dat"), c.bytes);
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("coded.qnt")));
        if (!*c.refusal) {
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("coded.qnt"))));
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(file)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(c.refusal))) << r.message.toStdString();
    }
}

// The tool the README runs ends with a status that is not 0 when it passed
// over a line or a row or drew letters as "?", and names the line; an empty
// data file is refused by name.
TEST_F(DataFileLinesNamed, TheCompileToolEndsWithAFailingStatusWhenItPassedOverALine)
{
    QByteArray sample = ReadBytes(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"));
    const auto lineOf = [](const QByteArray& data, const char* text) {
        return int(data.left(data.indexOf(text)).count('\n')) + 1;
    };
    struct Case {
        const char* what;
        QByteArray data;
        int exitCode;
        QStringList named; // on standard error
    };
    QByteArray typo = sample;
    typo.replace("CURVE:\tRESISTIVITY", "CURVES:\tRESISTIVITY");
    ASSERT_NE(typo, sample);
    // A letter without a Windows-1252 code makes the file UTF-8.
    QByteArray letters = sample;
    letters.replace("Water strike", QStringLiteral("Water str\u0131ke").toUtf8());
    ASSERT_NE(letters, sample);
    // A symbol's base that is no number: the symbol is drawn at its depth.
    QByteArray base = sample;
    base.replace("-36\t1\t0.15\r\n", "-36\t1\t0.15\tdeep\r\n");
    ASSERT_NE(base, sample);
    // A well row without its material, a picture row without its file name:
    // rows that have their depths but cannot be drawn.
    QByteArray material = sample;
    material.replace("-36\t-40\t10\t6\tseal\t0\t", "-36\t-40\t10\t6\t\t0\t");
    ASSERT_NE(material, sample);
    QByteArray picture = sample;
    picture.replace("END-LOG:", "BITMAP:\tCORE\r\n-10\t-20\r\n-20\t-30\t \t0\t0\r\nEND-DATA:\r\nEND-LOG:");
    ASSERT_NE(picture, sample);
    // A lithology keyword and a well material the keyword file lacks: the
    // rows' patterns cannot be drawn.
    QByteArray keywords = sample;
    keywords.replace("-63\t-70\tdolomite", "-63\t-70\tdolomitx");
    keywords.replace("\tsand pack\t", "\tsand pakc\t");
    ASSERT_TRUE(keywords.contains("dolomitx") && keywords.contains("sand pakc"));
    const QString data = dir.filePath(QStringLiteral("Well.dat"));
    // The mistyped page's lines: its keyword line, its rows and its END-DATA:.
    const qsizetype typoAt = typo.indexOf("CURVES:");
    const int passedPage = int(typo.mid(typoAt, typo.indexOf("END-DATA:", typoAt) - typoAt).count('\n')) + 1;
    ASSERT_GT(passedPage, 100);
    // The compile of the same file names the same lines, and only the lines
    // passed over make the run a failed one: the log lost nothing else.
    {
        const QString file = write(QStringLiteral("Typo.dat"), typo);
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("Typo.qnt")));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.passedLines, passedPage);
        EXPECT_FALSE(r.lostAnything);
        EXPECT_TRUE(r.notes.contains(QStringLiteral("Line %1 (page [GAMMA]): \"CURVES:\tRESISTIVITY\"")
                                         .arg(lineOf(typo, "CURVES:"))))
            << r.notes.toStdString();
    }
    const std::vector<Case> cases = {
        {"the sample", sample, 0, {}},
        // Every line of the page is named, by its number, the page it
        // stands after and its start, under a count of them all.
        {"CURVES: for CURVE:", typo, 3,
         {QStringLiteral("%1 line(s) of [%2] are no rows, keywords or comments and were passed over:")
              .arg(passedPage)
              .arg(data),
          QStringLiteral("Line %1 (page [GAMMA]): \"CURVES:\tRESISTIVITY\"").arg(lineOf(typo, "CURVES:")),
          QStringLiteral("Line %1 (page [GAMMA]): \"-3.00\t").arg(lineOf(typo, "CURVES:") + 1)}},
        {"a letter a log cannot keep", letters, 3,
         {QStringLiteral("Page [COMMENTS], row 1, column 2 (line %1): \"\u0131\"").arg(lineOf(letters, "Water str"))}},
        {"a symbol's base that is no number", base, 3,
         {QStringLiteral("Page [SAMPLES], row 2, column 2 (line %1): \"deep\"").arg(lineOf(base, "-36\t1\t0.15"))}},
        {"a well row without its material", material, 3,
         {QStringLiteral("Page [WELL], row 2, column 5 (line %1): no material").arg(lineOf(material, "-36\t-40\t10"))}},
        {"picture rows without a file name", picture, 3,
         {QStringLiteral("2 row(s) in [%1] lack a cell").arg(data),
          QStringLiteral("Page [CORE], row 1, column 5 (line %1): no file name").arg(lineOf(picture, "BITMAP:") + 1),
          QStringLiteral("Page [CORE], row 2, column 5 (line %1): no file name").arg(lineOf(picture, "BITMAP:") + 2)}},
        {"keywords the keyword file lacks", keywords, 3,
         {QStringLiteral("2 row(s) in [%1] lack a cell").arg(data),
          QStringLiteral("Page [LITHOLOGY], row 9, column 3 (line %1): \"dolomitx\" is not in the keyword file")
              .arg(lineOf(keywords, "-63\t-70\tdolomitx")),
          QStringLiteral("Page [WELL], row 3, column 5 (line %1): \"sand pakc\" is not in the keyword file")
              .arg(lineOf(keywords, "\tsand pakc\t"))}},
        {"an empty file", QByteArray(), 1, {QStringLiteral("is empty"), data}},
        {"blank lines only", QByteArray("\r\n \t\r\n\r\n"), 1, {QStringLiteral("is empty"), data}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(QStringLiteral("Well.dat"), c.data);
        const QString out = dir.filePath(QStringLiteral("Out"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const test::ToolRun run = test::RunTool(QStringLiteral("corvane_logrender"), {data, out, QString(), QStringLiteral("40")},
                                                test::ToolEnvironment(dir.filePath(QStringLiteral("home"))), 180000);
        ASSERT_TRUE(run.finished) << run.errors.toStdString();
        const QString errors = run.errors;
        EXPECT_EQ(run.exitCode, c.exitCode) << errors.toStdString();
        for (const QString& n : c.named)
            EXPECT_TRUE(errors.contains(n)) << n.toStdString() << "\n" << errors.toStdString();
        // A refused file leaves no log.
        if (c.exitCode == 1) {
            EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("Well.qnt"))));
        }
    }
}

// A text that goes into the log with letters a compiled log cannot keep (it
// holds Windows-1252 text) is named by its page, the row and column the
// editor shows it in (a page's name by its line), its line and the letters,
// on every compile of a data file; letters Windows-1252 has are kept.
TEST_F(DataFileLinesNamed, LettersALogCannotKeepAreNamedByLineAndPage)
{
    struct Case {
        const char* what;
        QByteArray data;
        QStringList named; // in the notes, in order
    };
    const QByteArray utf8 = QStringLiteral("SETUP:\t0\t-100\nLITH:\tROCKS\n0\t-50\t\ufb01llbar^\n-50\t-100\tSAND^\n"
                                           "END-DATA:\nTEXT-COLUMN:\tNOTES\n0\tL\u0131th and L\u0131th^\n-50\td\u00e9j\u00e0^\n"
                                           "END-DATA:\nTEXT-COLUMN:\tN\u0151TES\n0\tplain^\nEND-DATA:\nEND-LOG:\n")
                               .toUtf8();
    const std::vector<Case> cases = {
        {"UTF-8 with letters outside Windows-1252", utf8,
         {QStringLiteral("Page [ROCKS], row 1, column 3 (line 3): \"\ufb01\""),
          QStringLiteral("Page [NOTES], row 1, column 2 (line 7): \"\u0131\""),
          QStringLiteral("Line 10 (page [N\u0151TES]): \"\u0151\"")}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8,
         {QStringLiteral("Page [ROCKS], row 1, column 3 (line 3)"), QStringLiteral("Page [NOTES], row 1, column 2 (line 7)"),
          QStringLiteral("Line 10 (page [N\u0151TES])")}},
        {"Windows-1252 letters only", QStringLiteral("SETUP:\t0\t-100\nTEXT-COLUMN:\tNOTES\n0\td\u00e9j\u00e0^\n"
                                                     "END-DATA:\nEND-LOG:\n")
                                          .toUtf8(),
         {}},
        {"a line passed over is named once, as passed over",
         QStringLiteral("SETUP:\t0\t-100\nstray L\u0131th\nEND-LOG:\n").toUtf8(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("letters.dat"), c.data);
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("letters.qnt")));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.lettersOutside, c.named.size()) << r.notes.toStdString();
        qsizetype at = 0;
        for (const QString& n : c.named) {
            const qsizetype found = r.notes.indexOf(n, at);
            EXPECT_GE(found, 0) << n.toStdString() << "\n" << r.notes.toStdString();
            at = std::max<qsizetype>(at, found);
        }
        if (c.named.isEmpty()) {
            EXPECT_FALSE(r.notes.contains(QStringLiteral("Windows-1252"))) << r.notes.toStdString();
        }
    }
}

// A data file of no lines, or of blank ones only, is refused by name, in
// every coding; nothing of a log is written.
TEST_F(DataFileLinesNamed, AnEmptyDataFileIsRefusedByName)
{
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no bytes", QByteArray()},
        {"blank lines", QByteArray("\r\n  \r\n\t\t\r\n")},
        {"a UTF-8 byte-order mark alone", QByteArray("\xEF\xBB\xBF")},
        {"UTF-16 blank lines", utf16("\r\n \r\n", false)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString file = write(QStringLiteral("empty.dat"), bytes);
        const QString log = dir.filePath(QStringLiteral("empty.qnt"));
        const TCompileOutcome r = CompileDataFile(file, log);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("\"%1\" is empty").arg(file))) << r.message.toStdString();
        EXPECT_FALSE(QFile::exists(log));
    }
}
