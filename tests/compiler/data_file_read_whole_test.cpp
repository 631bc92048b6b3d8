// A data file is compiled only as it stands whole: one cut in the middle of
// a line without its END-DATA:/END-LOG:, one shortened or rewritten while
// the compile reads it (and between its reading and the look through it for
// its coding) is refused, naming the file; a compile error names the row as
// the data editor numbers it.
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "compiler/TextToBinary.h"
#include "foundation/Settings.h"
#include "platform/FileBlocks.h"
#include "support/ChangingFile.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct DataFileReadWhole : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
    }
    void TearDown() override { plat::SetFileBlockHookForTests({}); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        testsupport::AgeFile(p);
        return p;
    }
    QTemporaryDir dir;
};

// A curve of many rows (about 3 MB: several blocks of the reader), with a
// UTF-8 text in its first note so that the reader looks through the whole
// file for its coding when it decodes that note.
QByteArray longData(bool utf8Note)
{
    QByteArray out = "SETUP:\t0\t-100000\r\n";
    if (utf8Note)
        out += "NOTE-TEXT:\tN\r\nd\xC3\xA9j\xC3\xA0 vu^\r\n";
    out += "CURVE:\tGAMMA\r\n";
    for (int i = 0; i < 200000; ++i)
        out += QByteArray::number(-i * 0.5, 'f', 1) + "\t" + QByteArray::number(40 + i % 70) + "\r\n";
    out += "END-DATA:\r\nEND-LOG:\r\n";
    return out;
}

} // namespace

// A file cut in the middle of a line, with no END-DATA: or END-LOG: after
// it, is refused naming it; the same rows ended whole compile.
TEST_F(DataFileReadWhole, AFileCutInTheMiddleOfALineIsRefused)
{
    const QByteArray whole = "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\n0\t10\r\n-50\t80\r\n-100\t40\r\nEND-DATA:\r\nEND-LOG:\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"cut inside a row", whole.left(whole.indexOf("-100\t40") + 5), true},
        {"cut inside a depth", whole.left(whole.indexOf("-100\t40") + 2), true},
        {"cut inside END-DATA:", whole.left(whole.indexOf("END-DATA:") + 4), true},
        {"whole", whole, false},
        {"ends with END-LOG: and no line end", whole.left(whole.size() - 2), false},
        {"ends with END-DATA: and no line end", whole.left(whole.indexOf("END-DATA:") + 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("cut.dat"), c.bytes);
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("cut.qnt")));
        EXPECT_EQ(r.ok, !c.refused) << r.message.toStdString();
        if (c.refused) {
            EXPECT_TRUE(r.message.contains(file)) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains(QStringLiteral("middle of a line"))) << r.message.toStdString();
        }
    }
}

// Shortened or rewritten by another program while the compile reads it, or
// between the compile's reading and its look through the file for the
// coding: refused, naming the file; never a shorter log taken for the file.
TEST_F(DataFileReadWhole, AFileChangedWhileCompiledIsRefused)
{
    struct Case {
        const char* what;
        bool utf8Note;
        int atRead; // the read of a block (either pass) after which the file changes
        bool shorten;
    };
    const std::vector<Case> cases = {
        {"shortened while read", false, 1, true},
        {"rewritten in place while read", false, 1, false},
        {"shortened before the coding is looked for", true, 1, true},
        {"shortened while the coding is looked for", true, 2, true},
        {"rewritten while the coding is looked for", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = longData(c.utf8Note);
        const QString file = write(QStringLiteral("long.dat"), bytes);
        int reads = 0;
        plat::SetFileBlockHookForTests([&](const QString& path, qint64) {
            if (path != file || ++reads != c.atRead)
                return;
            if (c.shorten)
                testsupport::ShortenFile(file, bytes.size() / 2 + 7);
            else
                testsupport::RewriteFileInPlace(file, QByteArray(bytes).replace("\t4", "\t5"));
        });
        const QString out = dir.filePath(QStringLiteral("long.qnt"));
        const TCompileOutcome r = CompileDataFile(file, out);
        plat::SetFileBlockHookForTests({});
        EXPECT_GE(reads, c.atRead);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(file)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("changed"))) << r.message.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // Unchanged, the file compiles.
    const QString file = write(QStringLiteral("long.dat"), longData(true));
    const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("long.qnt")));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
}

// The row a compile error names is the row the data editor shows: empty
// rows (a line of TABs) count, comment and tag lines do not.
TEST_F(DataFileReadWhole, AnErrorNamesTheRowAsTheEditorNumbersIt)
{
    struct Case {
        const char* what;
        QByteArray rows;
        int row;
    };
    const std::vector<Case> cases = {
        {"after an empty row", "0\t10\r\n\t\r\n-2x\t3\r\n", 3},
        {"after empty rows and a comment", "0\t10\r\n\t\r\n:note\r\n\t\t\r\n-1\t2\r\nq\t3\r\n", 5},
        {"after a tag line and an empty row", "0\t10\r\n<tag>\r\n\t\r\n-1\t2\r\n?\t3\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("rows.dat"),
                                   "SETUP:\t0\t-100\r\nCURVE:\tGAMMA\r\n" + c.rows + "END-DATA:\r\nEND-LOG:\r\n");
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("rows.qnt")));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, 32);
        EXPECT_EQ(r.row, c.row);
        EXPECT_TRUE(r.message.endsWith(QStringLiteral(" Row #=%1").arg(c.row))) << r.message.toStdString();
    }
}
