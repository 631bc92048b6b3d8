// The data editor's Open and the compiler read a data file's sections by one
// rule: an odd line (a mistyped keyword written with a blank or a TAB, a tag,
// the column-width line after a blank, control characters, END-DATA: where
// no page is open, stray text), put among a page's rows or between pages,
// is named by both with the same line number, page and text, or by neither;
// a file whose last line lacks its end after END-LOG: is whole to both. The
// same files through the tools a user runs: the compile tool and the
// workbook export (the editor's reader) name the line as written, or both
// take the file.
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "foundation/Settings.h"
#include "support/OddDataLines.h"
#include "support/RecordingResponder.h"
#include "support/StoreItems.h"
#include "support/TestSettings.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

struct Reading {
    QString refusal;
    QStringList passed; // "line [page] text"
    int error = 0;      // the compile's error
};

QStringList describe(const std::vector<TPassedLine>& lines)
{
    QStringList out;
    for (const TPassedLine& l : lines)
        out << QStringLiteral("%1 [%2] %3").arg(l.line).arg(l.page, l.text);
    return out;
}

Reading byEditor(const QString& path)
{
    Reading r;
    TDataDocument doc;
    try {
        r.passed = describe(ReadDataFile(doc, path).passedLines);
    } catch (const std::exception& e) {
        r.refusal = QString::fromStdString(e.what());
    }
    return r;
}

Reading byCompiler(const QString& path)
{
    Reading r;
    TBinaryData store(true, 0, 0, 0, 0, 0);
    try {
        TTextToBinary parser(path, &store);
        parser.Convert();
        r.passed = describe(parser.PassedLines());
        r.error = parser.ErrorCode;
    } catch (const std::exception& e) {
        r.refusal = QString::fromStdString(e.what());
    }
    return r;
}

// A data file of a curve page and a text page, with `among` among the
// curve's rows and `between` between the two pages (each left out when
// null), and `tail` after END-LOG:.
QByteArray dataFile(const char* among, const char* between, const QByteArray& tail = QByteArray("\r\n"))
{
    QByteArray b = "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\n0\t10\r\n";
    if (among)
        b += QByteArray(among) + "\r\n";
    b += "-50\t80\r\nEND-DATA:\r\n";
    if (between)
        b += QByteArray(between) + "\r\n";
    b += "TEXT-COLUMN:\tNOTES\r\n-10\tfirst^\r\nEND-DATA:\r\nEND-LOG:" + tail;
    return b;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(DataSectionsAlike, TheEditorAndTheCompilerNameAndRefuseTheSameLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    gLogSettings.TextTerminator = QStringLiteral("^");
    gLogSettings.CompilePositiveDepth = false;
    test::ScopedRecordingResponder responder;
    const QString path = dir.filePath(QStringLiteral("odd.dat"));
    int named = 0, files = 0;
    for (const test::OddDataLine& oddLine : test::kOddDataLines) {
        const char* const odd = oddLine.text;
        for (const bool amongRows : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\"")
                             .arg(amongRows ? QStringLiteral("among rows") : QStringLiteral("between pages"),
                                  QString::fromLatin1(odd))
                             .toStdString());
            write(path, dataFile(amongRows ? odd : nullptr, amongRows ? nullptr : odd));
            const Reading editor = byEditor(path), compiler = byCompiler(path);
            EXPECT_EQ(editor.refusal.toStdString(), compiler.refusal.toStdString());
            EXPECT_EQ(editor.passed.join(QLatin1Char('|')).toStdString(),
                      compiler.passed.join(QLatin1Char('|')).toStdString());
            named += int(editor.passed.size());
            ++files;
        }
    }
    // The table holds lines of both kinds: named, and taken without a word.
    EXPECT_GT(named, 6);
    EXPECT_LT(named, files);

    // Ends of the file: after END-LOG: nothing is read, whether or not the
    // last line has its end; a last line cut before END-LOG: is refused by
    // both.
    const struct {
        const char* what;
        QByteArray bytes;
        bool refused;
    } ends[] = {
        {"a note after END-LOG: without a line end", dataFile(nullptr, nullptr, "\r\nwritten after the log"), false},
        {"END-LOG: without a line end", dataFile(nullptr, nullptr, ""), false},
        {"cut in the last page's row", dataFile(nullptr, nullptr).left(dataFile(nullptr, nullptr).indexOf("first^") + 3),
         true},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        write(path, e.bytes);
        const Reading editor = byEditor(path), compiler = byCompiler(path);
        EXPECT_EQ(editor.refusal.toStdString(), compiler.refusal.toStdString());
        EXPECT_EQ(!editor.refusal.isEmpty(), e.refused) << editor.refusal.toStdString();
    }
}

// Three lines the compiler once read apart from the editor, now one walk for
// both: a long line passed over is named with its whole length; a
// multi-column page's titles are its first row, after a comment line as
// after none; a file cut in a line after a row the compile refuses is
// refused as cut, as the editor refuses it.
TEST(DataSectionsAlike, TheEditorAndTheCompilerReadLongLinesTitlesAndCutsAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    gLogSettings.TextTerminator = QStringLiteral("^");
    gLogSettings.CompilePositiveDepth = false;
    test::ScopedRecordingResponder responder;
    const QString path = dir.filePath(QStringLiteral("alike.dat"));
    const QByteArray longLine = "stray " + QByteArray(5000, 'x') + QByteArray(3000, 'y');
    QByteArray rowsAfterError;
    for (int i = 1; i <= 40; ++i)
        rowsAfterError += QByteArray::number(-i) + "\t" + QByteArray::number(i) + "\r\n";
    const QByteArray multiColumn = "SETUP:\t0\t-100\r\nMULTICURVE:\r\n:measured 2024\r\n\"GR\"\t\"RES\"\r\n"
                                   "-1\t10\t20\r\n-2\t11\t21\r\nEND-DATA:\r\nEND-LOG:\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        int compileError;
        bool refused;
        int passed;
    } cases[] = {
        {"a passed line of 8006 characters between pages", dataFile(nullptr, longLine.constData()), 0, false, 1},
        {"a multi-column page's titles after a comment line", multiColumn, 0, false, 0},
        {"a file cut in a line after a refused depth",
         "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\nabc\t10\r\n" + rowsAfterError + "-41\t4", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(path, c.bytes);
        const Reading editor = byEditor(path), compiler = byCompiler(path);
        EXPECT_EQ(editor.refusal.toStdString(), compiler.refusal.toStdString());
        EXPECT_EQ(!compiler.refusal.isEmpty(), c.refused) << compiler.refusal.toStdString();
        EXPECT_EQ(editor.passed.join(QLatin1Char('|')).toStdString(),
                  compiler.passed.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(editor.passed.size(), c.passed);
        EXPECT_EQ(compiler.error, c.compileError);
    }
}

// The same rule through the tools a user runs on a data file: the compile
// tool (corvane_logrender) and the workbook export (corvane_import --xlsx,
// which reads through the data editor's Open) name a mistyped keyword line as
// it is written, with the same line number, and take a file whose last line
// after END-LOG: lacks its end.
TEST(DataSectionsAlike, TheCompileToolAndTheWorkbookExportNameTheLineAsWritten)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Well.dat"));
    const QProcessEnvironment env = test::ToolEnvironment(dir.filePath(QStringLiteral("home")));
    const auto runBoth = [&](const QByteArray& bytes) {
        write(data, bytes);
        const QString out = dir.filePath(QStringLiteral("Out"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const test::ToolRun compile = test::RunTool(
            QStringLiteral("corvane_logrender"), {data, out, QString(), QStringLiteral("40")}, env, 180000);
        const test::ToolRun exported = test::RunTool(
            QStringLiteral("corvane_import"), {data, QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("w.xlsx"))},
            env, 180000);
        EXPECT_TRUE(compile.finished) << compile.errors.toStdString();
        EXPECT_TRUE(exported.finished) << exported.errors.toStdString();
        return std::make_pair(compile, exported);
    };
    {
        SCOPED_TRACE("a mistyped keyword written with a blank");
        const QByteArray bytes = dataFile(nullptr, "CURVES: RESISTIVITY");
        const int line = int(bytes.left(bytes.indexOf("CURVES:")).count('\n')) + 1;
        const auto [compile, exported] = runBoth(bytes);
        EXPECT_EQ(compile.exitCode, 3) << compile.errors.toStdString();
        EXPECT_TRUE(compile.errors.contains(QStringLiteral("Line %1 (page [GAMMA]): \"CURVES: RESISTIVITY\"").arg(line)))
            << compile.errors.toStdString();
        EXPECT_NE(exported.exitCode, 0) << exported.errors.toStdString();
        EXPECT_TRUE(exported.errors.contains(QStringLiteral("ERROR: Line %1 - CURVES: RESISTIVITY").arg(line)))
            << exported.errors.toStdString();
    }
    {
        // The compile stops at the refused depth and still reads on to the
        // file's end: the cut is named by both tools, and neither writes.
        SCOPED_TRACE("a file cut in a line after a refused depth");
        QByteArray bytes = "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\nabc\t10\r\n";
        for (int i = 1; i <= 40; ++i)
            bytes += QByteArray::number(-i) + "\t" + QByteArray::number(i) + "\r\n";
        bytes += "-41\t4";
        QFile::remove(dir.filePath(QStringLiteral("w.xlsx")));
        const auto [compile, exported] = runBoth(bytes);
        EXPECT_NE(compile.exitCode, 0) << compile.errors.toStdString();
        EXPECT_TRUE(compile.errors.contains(QStringLiteral("ends in the middle of a line"))) << compile.errors.toStdString();
        EXPECT_NE(exported.exitCode, 0) << exported.errors.toStdString();
        EXPECT_TRUE(exported.errors.contains(QStringLiteral("ends in the middle of a line")))
            << exported.errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("w.xlsx"))));
    }
    {
        SCOPED_TRACE("a note after END-LOG: without a line end");
        const auto [compile, exported] = runBoth(dataFile(nullptr, nullptr, "\r\nwritten after the log"));
        EXPECT_EQ(compile.exitCode, 0) << compile.errors.toStdString();
        EXPECT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("w.xlsx"))));
    }
}

namespace {

// What the editor shows of a data file (the SETUP values, each page's name,
// titles and first rows) and what its compile and the file's compile give.
struct Shown {
    QString page;                // "SETUP a b | name [titles] row | ..."
    QStringList fromDocument;    // the compile of what the editor read
    QStringList fromFile;        // the compile of the file
    int documentError = 0, fileError = 0;
    QString refusal;
    QStringList editorPassed, compilerPassed;
};

Shown showAndCompile(const QString& path)
{
    Shown s;
    TDataDocument doc;
    try {
        s.editorPassed = describe(ReadDataFile(doc, path).passedLines);
    } catch (const std::exception& e) {
        s.refusal = QString::fromStdString(e.what());
        return s;
    }
    QStringList pages{QStringLiteral("SETUP %1 %2").arg(doc.Setup()->Cell(1, 0), doc.Setup()->Cell(1, 1))};
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role != TPageRole::Data)
            continue;
        QStringList titles, rows;
        for (int c = 0; c < p->ColCount(); ++c)
            titles << p->Cell(0, c);
        for (int r = 1; r <= std::min(p->LastUsedRow(), 2); ++r) {
            QStringList cells;
            for (int c = 0; c < p->ColCount(); ++c)
                cells << p->Cell(r, c);
            rows << cells.join(QLatin1Char('/'));
        }
        pages << QStringLiteral("%1 [%2] %3").arg(p->Caption, titles.join(QLatin1Char('/')), rows.join(QLatin1Char(' ')));
    }
    s.page = pages.join(QStringLiteral(" | "));
    TBinaryData fromDocument(false, 0, -100, 0, 0, 0);
    const TStoreFillResult fill = FillStoreFromDocument(fromDocument, doc, QFileInfo(path).absolutePath());
    s.documentError = fill.ok ? 0 : fill.errorCode;
    s.fromDocument = test::StoreItems(fromDocument);
    TBinaryData fromFile(true, 0, 0, 0, 0, 0);
    try {
        TTextToBinary parser(path, &fromFile);
        parser.Convert();
        s.fileError = parser.ErrorCode;
        s.compilerPassed = describe(parser.PassedLines());
    } catch (const std::exception& e) {
        s.refusal += QStringLiteral("compile: ") + QString::fromStdString(e.what());
    }
    s.fromFile = test::StoreItems(fromFile);
    return s;
}

} // namespace

// Lines the compile once read apart from the editor, now read by one rule:
// a keyword line's name is the rest of the line, blanks and all; a line of
// fields (a row, the SETUP values) without a TAB is split at its runs of
// blanks, a text that runs to the line's end kept as it stands; a
// multi-column page's titles line left empty (an empty line or TABs alone)
// gives a page without data columns unless the row after it holds quoted
// titles. The editor shows what the compile draws: its page compiles to the
// same items as the file.
TEST(DataSectionsAlike, TheEditorShowsWhatTheCompileReadsOfBlankSeparatedLinesAndEmptyTitles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    gLogSettings.TextTerminator = QStringLiteral("^");
    gLogSettings.CompilePositiveDepth = false;
    test::ScopedRecordingResponder responder;
    const QString path = dir.filePath(QStringLiteral("spaced.dat"));
    const QByteArray setup = "SETUP:\t0\t-100\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* shown;
    } cases[] = {
        {"a curve's name and rows written with blanks",
         "SETUP: 0  -100\r\nCURVE: GAMMA RAY\r\n0 10\r\n-50   80 \r\nEND-DATA:\r\nEND-LOG:\r\n",
         "SETUP 0 -100 | GAMMA RAY [Depth/Value] 0/10 -50/80"},
        {"a lithology row and a text row written with blanks",
         setup + "LITH: UPPER UNIT\r\n0 -10 fine  sand^\r\nEND-DATA:\r\nTEXT-COLUMN:  FIELD NOTES \r\n"
                 "-5 two  words^\r\nEND-DATA:\r\nEND-LOG:\r\n",
         nullptr},
        {"an interval page's text written with blanks",
         setup + "VERT-TEXT: SIDE\r\n-1 -2 dark  grey^\r\nEND-DATA:\r\nFILLBAR: FILL\r\n-1 -2 sand\r\nEND-DATA:\r\n"
                 "END-LOG:\r\n",
         nullptr},
        {"a multi-curve page's titles after an empty line",
         setup + "MULTICURVE:\r\n\r\n\"GR\" \"RES\"\r\n-1\t10\t20\r\n-2\t11\t21\r\nEND-DATA:\r\nEND-LOG:\r\n",
         "SETUP 0 -100 |  [Depth/GR/RES] -1/10/20 -2/11/21"},
        {"a multi-curve page written without data columns",
         setup + "MULTICURVE:\r\n\r\n-1\r\n-2\r\nEND-DATA:\r\nEND-LOG:\r\n", "SETUP 0 -100 |  [Depth] -1 -2"},
        {"a multi-histogram page's titles after a line of TABs",
         setup + "MULTIHISTOGRAM:\r\n\t\t\r\n\"A\"\t\"B\"\r\n-1\t-2\t3\t4\r\nEND-DATA:\r\nEND-LOG:\r\n",
         "SETUP 0 -100 |  [Top/Base/A/B] -1/-2/3/4"},
        {"a percent page's heading after a line of TABs",
         setup + "PERCENT:\tMIX\r\n\t\t\t\r\n\"SAND\"\t\"SHALE\"\r\n-1\t-2\t60\t40\r\nEND-DATA:\r\nEND-LOG:\r\n",
         "SETUP 0 -100 | MIX [Top/Base/SAND/SHALE] -1/-2/60/40"},
        {"a percent page's heading with blanks inside its quotes",
         setup + "PERCENT: MIX\r\n\"FINE SAND\" \"SHALE\"\r\n-1 -2 60 40\r\nEND-DATA:\r\nEND-LOG:\r\n",
         "SETUP 0 -100 | MIX [Top/Base/FINE SAND/SHALE] -1/-2/60/40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(path, c.bytes);
        const Shown s = showAndCompile(path);
        ASSERT_TRUE(s.refusal.isEmpty()) << s.refusal.toStdString();
        if (c.shown)
            EXPECT_EQ(s.page.toStdString(), c.shown);
        EXPECT_EQ(s.fileError, 0);
        EXPECT_EQ(s.documentError, 0);
        EXPECT_EQ(s.fromFile.join(QLatin1Char('\n')).toStdString(), s.fromDocument.join(QLatin1Char('\n')).toStdString())
            << s.page.toStdString();
        EXPECT_FALSE(s.fromFile.isEmpty());
        EXPECT_EQ(s.editorPassed.join(QLatin1Char('|')).toStdString(),
                  s.compilerPassed.join(QLatin1Char('|')).toStdString());
    }
}

// Letters a compiled log cannot keep (no Windows-1252 code): the editor's
// Open keeps them and names nothing (its Save keeps them too, and names the
// cells the log cannot keep); both compiles, of the file and of what the
// editor read, name them where the editor shows them: the page's name, a
// column's title, a cell by its row and column.
TEST(DataSectionsAlike, LettersALogCannotKeepAreNamedWhereTheEditorShowsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    gLogSettings.TextTerminator = QStringLiteral("^");
    gLogSettings.CompilePositiveDepth = false;
    test::ScopedRecordingResponder responder;
    const QString path = dir.filePath(QStringLiteral("letters.dat"));
    write(path, QStringLiteral("SETUP:\t0\t-100\r\nCURVE:\tGAMMA \u0131\r\n0\t10\r\nEND-DATA:\r\n"
                               "LITH:\tLITHO\r\n0\t-10\t\ufb01ne\r\nL\u0131th grey^\r\n-10\t-20\tsand^\r\nEND-DATA:\r\n"
                               "MULTICURVE:\r\n\"GR\"\t\"R\u0131S\"\r\n-1\t10\t20\r\nEND-DATA:\r\n"
                               "TEXT-COLUMN:\tNOTES\r\n-5\tfirst\r\nsecond \u0131^\r\nEND-DATA:\r\nEND-LOG:\r\n")
                    .toUtf8());
    TDataDocument doc;
    const TDataFileReadResult read = ReadDataFile(doc, path);
    EXPECT_TRUE(read.errorLines.isEmpty()) << read.errorLines.join(QLatin1Char('\n')).toStdString();
    // A multi-column page has no name: the compile of the document names it
    // by none, the compile of the file by its keyword (as its other
    // messages do).
    const auto places = [](const TBinaryData& store) {
        QStringList out;
        for (const TBinaryData::LettersOutside& l : store.OutsideLetters)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l.page == QLatin1String("MULTICURVE:") ? QString() : l.page.toUpper())
                       .arg(l.row)
                       .arg(l.column)
                       .arg(l.letters);
        out.sort();
        return out.join(QLatin1Char('|')).toStdString();
    };
    TBinaryData fromDocument(false, 0, -100, 0, 0, 0);
    ASSERT_TRUE(FillStoreFromDocument(fromDocument, doc, dir.path()).ok);
    TBinaryData fromFile(true, 0, 0, 0, 0, 0);
    {
        TTextToBinary parser(path, &fromFile);
        parser.Convert();
        ASSERT_EQ(parser.ErrorCode, 0);
    }
    EXPECT_EQ(places(fromFile), places(fromDocument));
    EXPECT_EQ(fromFile.OutsideLetters.size(), 5u) << places(fromFile);
}
