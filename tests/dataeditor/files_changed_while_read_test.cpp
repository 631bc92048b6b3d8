// A delimited text or LAS file that another program shortens or rewrites
// while it is imported: the import ends with a message naming the file,
// never SIGBUS, and nothing half read is kept (the page keeps what it held,
// no data file is written with NUL bytes in it). In the program's own code
// (a test hook changes the file between two blocks) and through the tools
// as a user runs them (the file changed while the tool reads it).
#include <gtest/gtest.h>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LasReader.h"
#include "dataeditor/TextImport.h"
#include "platform/FileBlocks.h"
#include "support/ChangingFile.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"
#include "LasTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    testsupport::AgeFile(path);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Lithology rows as comma-separated values.
QByteArray CsvRows(int rows, const char* keyword)
{
    QByteArray out;
    out.reserve(qsizetype(rows) * 40);
    for (int i = 0; i < rows; ++i)
        out += QByteArray::number(-i * 0.01, 'f', 2) + ',' + QByteArray::number(-(i + 1) * 0.01, 'f', 2) + ',' +
               keyword + ",sharp\r\n";
    return out;
}

QByteArray LasFile(int rows, int curves)
{
    QByteArray out = "~VERSION INFORMATION\r\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                     " WRAP.   NO  : ONE LINE PER DEPTH STEP\r\n~WELL INFORMATION\r\n"
                     "STRT.M   0.0 : START DEPTH\r\nSTOP.M   0.0 : STOP DEPTH\r\nSTEP.M   0.1 : STEP\r\n"
                     "NULL.    -999.25 : NULL VALUE\r\n~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\n";
    for (int c = 1; c < curves; ++c)
        out += "C" + QByteArray::number(c) + "  .UNIT : CURVE " + QByteArray::number(c) + "\r\n";
    out += "~A\r\n";
    char buf[64];
    for (int row = 0; row < rows; ++row) {
        std::snprintf(buf, sizeof buf, "%.4f", double(row) * 0.1);
        out += buf;
        for (int c = 1; c < curves; ++c) {
            std::snprintf(buf, sizeof buf, " %10.4f", 50 + 40 * std::sin(double(row) * 0.001 * c));
            out += buf;
        }
        out += "\r\n";
    }
    return out;
}

struct HookReset {
    ~HookReset() { plat::SetFileBlockHookForTests({}); }
};

} // namespace

// In the program: the file is changed after the n-th block the import
// reads (the first read counts, the second fills the page). The import is
// refused, naming the file, and the page keeps its cells and its rows.
TEST(FilesChangedWhileRead, ATextImportWhoseFileChangesLeavesThePageAsItWas)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    const QByteArray rows = CsvRows(3000, "sand");
    QByteArray other = CsvRows(2990, "clay");
    struct Case {
        const char* what;
        int atBlock; // 1: while counted, 2: while the cells go in
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"shortened while counted", 1, [&] { testsupport::ShortenFile(csv, rows.size() / 2); }},
        {"rewritten in place while counted", 1, [&] { testsupport::RewriteFileInPlace(csv, other); }},
        {"shortened while imported", 2, [&] { testsupport::ShortenFile(csv, rows.size() / 2); }},
        {"rewritten in place while imported", 2, [&] { testsupport::RewriteFileInPlace(csv, other); }},
        {"rewritten with NUL bytes while imported", 2,
         [&] { testsupport::RewriteFileInPlace(csv, rows.left(rows.size() / 2) + QByteArray(200, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(csv, rows);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        // Cells the import would overwrite, and one beyond its rows.
        page->SetCell(2, 0, QStringLiteral("-1"));
        page->SetCell(3, 2, QStringLiteral("kept"));
        page->SetCell(40, 4, QStringLiteral("far"));
        const int rowsBefore = page->RowCount();
        HookReset reset;
        int blocks = 0;
        plat::SetFileBlockHookForTests([&](const QString& path, qint64) {
            if (path == csv && ++blocks == c.atBlock)
                c.change();
        });
        int imported = -1;
        QString error;
        EXPECT_FALSE(ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 2, imported,
                                    error));
        EXPECT_GE(blocks, c.atBlock);
        EXPECT_EQ(imported, 0);
        EXPECT_TRUE(error.contains(csv)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("changed"))) << error.toStdString();
        EXPECT_EQ(page->RowCount(), rowsBefore);
        EXPECT_EQ(page->Cell(2, 0), QStringLiteral("-1"));
        EXPECT_EQ(page->Cell(3, 2), QStringLiteral("kept"));
        EXPECT_EQ(page->Cell(40, 4), QStringLiteral("far"));
        EXPECT_TRUE(page->Cell(4, 2).isEmpty());
        EXPECT_EQ(page->LastUsedRow(), 40);
    }
    // Unchanged, the same file imports whole.
    plat::SetFileBlockHookForTests({});
    WriteBytes(csv, rows);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, csv, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported, error))
        << error.toStdString();
    EXPECT_EQ(imported, 3000);
    EXPECT_EQ(page->Cell(3000, 2), QStringLiteral("sand"));
}

// Records that span blocks (a quoted field with line breaks across the
// edge of a block, lines skipped across it) read as they do from memory.
// (Fewer rows than the bound an import asks about.)
TEST(FilesChangedWhileRead, RecordsAcrossBlocksImportAsFromMemory)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("wide.csv"));
    QByteArray text;
    int n = 0;
    while (text.size() < (9 << 20)) {
        text += QByteArray::number(-n) + ',' + QByteArray::number(-n - 1) + ",\"sand\r\nand " +
                QByteArray(80 + n % 97, 'x') + " \"\"silt\"\"\",sharp,\"a,b\"\r";
        text += n % 5 == 0 ? "\n" : "\r\n";
        ++n;
    }
    WriteBytes(csv, text);
    for (int skip : {0, 3}) {
        SCOPED_TRACE(skip);
        TDataDocument doc;
        TDataPage* fromFile = doc.CreateDataPage(5, "File");
        TDataPage* fromMemory = doc.CreateDataPage(5, "Memory");
        int a = 0, b = 0;
        QString error;
        ASSERT_TRUE(ImportTextFile(*fromFile, csv, skip, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, a, error))
            << error.toStdString();
        ASSERT_TRUE(ImportTextBytes(*fromMemory, text, csv, skip, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1,
                                    {}, b, error))
            << error.toStdString();
        ASSERT_EQ(a, b);
        ASSERT_EQ(fromFile->RowCount(), fromMemory->RowCount());
        for (int r = 1; r < fromFile->RowCount(); r += 97)
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(fromFile->Cell(r, c), fromMemory->Cell(r, c)) << r << " " << c;
        EXPECT_EQ(fromFile->Cell(a, 4), fromMemory->Cell(b, 4));
    }
}

TEST(FilesChangedWhileRead, ALasFileShortenedWhileItsDataIsReadGivesNoData)
{
    QTemporaryDir dir;
    const QString las = dir.filePath(QStringLiteral("well.las"));
    const QByteArray bytes = LasFile(3000, 8);
    for (bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite);
        WriteBytes(las, bytes);
        test::ScopedRecordingResponder messages;
        TLASReader r;
        ASSERT_TRUE(ReadLasHeader(r, las).ok);
        r.CurveSelection.assign(size_t(r.CurveCount()), 1);
        HookReset reset;
        plat::SetFileBlockHookForTests([&](const QString& path, qint64) {
            if (path == las) {
                if (rewrite)
                    testsupport::RewriteFileInPlace(las, bytes.left(bytes.size() - 500));
                else
                    testsupport::ShortenFile(las, bytes.size() / 2);
                plat::SetFileBlockHookForTests({});
            }
        });
        std::vector<double> values;
        EXPECT_EQ(r.ReadData(values), 0);
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(r.ReadError.contains(las)) << r.ReadError.toStdString();
        bool named = false;
        for (const plat::Message& m : messages.messages)
            named = named || m.text.contains(las);
        EXPECT_TRUE(named);
    }
}

// Changed between the reader's passes (the header read, the dialog, the
// scan of the curves' ranges, the data): every later pass is refused by name
// and nothing is taken, even a file of the same length whose time changed.
TEST(FilesChangedWhileRead, ALasFileChangedBetweenItsPassesIsRefused)
{
    QTemporaryDir dir;
    const QString las = dir.filePath(QStringLiteral("well.las"));
    const QByteArray bytes = LasFile(200, 4);
    struct Case {
        const char* what;
        QByteArray changed;
    };
    const std::vector<Case> cases = {
        {"cut short", bytes.left(bytes.size() / 2)},
        {"rewritten at the same length", QByteArray(bytes).replace("CURVE 1", "CURVE 9")},
        {"grown", bytes + bytes.right(400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(las, bytes);
        test::ScopedRecordingResponder messages;
        TLASReader r;
        ASSERT_TRUE(ReadLasHeader(r, las).ok);
        r.CurveSelection.assign(size_t(r.CurveCount()), 1);
        ASSERT_TRUE(testsupport::RewriteFileInPlace(las, c.changed));
        std::vector<TLasMinMax> ranges;
        EXPECT_FALSE(r.ScanMinMax(ranges, r.CurveCount() - 1, true));
        std::vector<double> values;
        EXPECT_EQ(r.ReadData(values), 0);
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(r.ReadError.contains(las)) << r.ReadError.toStdString();
        EXPECT_TRUE(r.ReadError.contains(QStringLiteral("changed"))) << r.ReadError.toStdString();
    }
}

// ---------------------------------------------------------------------------
// The tools, as a user runs them, on a file another program changes while
// the tool reads it: never killed by SIGBUS; either the change is named, or
// what was written is whole (a data file without NUL bytes).

namespace {

QString Tool(const char* name) { return QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(name); }

void ExpectRefusedOrWhole(const testsupport::ChangedRun& run, const QString& file, const QString& out)
{
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    EXPECT_TRUE(run.changed) << "the tool ended before the file was changed";
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    if (run.exitCode != 0) {
        EXPECT_TRUE(run.errors.contains(file)) << run.errors.toStdString();
    }
    if (!out.isEmpty() && QFile::exists(out)) {
        EXPECT_FALSE(ReadBytes(out).contains('\0')) << "NUL bytes in " << out.toStdString();
    }
}

} // namespace

TEST(FilesChangedWhileRead, CorvaneImportOfACsvChangedWhileItIsRead)
{
    if (!QFile::exists(Tool("corvane_import")))
        GTEST_SKIP() << "corvane_import is not built";
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    const QByteArray rows = CsvRows(400000, "limestone");
    const QByteArray other = CsvRows(399000, "dolomite");
    for (bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "rewritten in place" : "shortened");
        WriteBytes(csv, rows);
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        QFile::remove(out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        const auto run = testsupport::RunWhileFileChanges(
            Tool("corvane_import"), {csv, QStringLiteral("--dat"), out}, csv,
            [&] {
                if (rewrite)
                    testsupport::RewriteFileInPlace(csv, other);
                else
                    testsupport::ShortenFile(csv, rows.size() / 3);
            },
            300000, env);
        ExpectRefusedOrWhole(run, csv, out);
    }
}

TEST(FilesChangedWhileRead, CorvaneLasOfAFileChangedWhileItIsRead)
{
    if (!QFile::exists(Tool("corvane_las")))
        GTEST_SKIP() << "corvane_las is not built";
    QTemporaryDir dir;
    const QString las = dir.filePath(QStringLiteral("big.las"));
    const QByteArray bytes = LasFile(120000, 20);
    for (bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "rewritten in place" : "shortened");
        WriteBytes(las, bytes);
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        QFile::remove(out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        const auto run = testsupport::RunWhileFileChanges(
            Tool("corvane_las"), {las}, las,
            [&] {
                if (rewrite)
                    testsupport::RewriteFileInPlace(las, bytes.left(bytes.size() / 2 + 7));
                else
                    testsupport::ShortenFile(las, bytes.size() / 3);
            },
            300000, env);
        ExpectRefusedOrWhole(run, las, QString());
        // The tool's last word is the reason, not a header error code.
        if (run.exitCode != 0)
            EXPECT_TRUE(run.errors.contains(QStringLiteral("changed"))) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Unknown"))) << run.errors.toStdString();
    }
}
