// Files the user names come in one way: through the platform's regular-file
// readers, which refuse a device, a pipe or a socket by name before anything
// is opened and bound what they read. This scan finds any other place in the
// programs' sources that opens a file for reading itself.
#include "support/DirectOpenScan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

using sourcescan::Exception;

namespace {

// The one list of accepted direct opens, each with why its path never comes
// from a user, a setting or another file unchecked. Fix a new site instead of
// adding it here.
const std::vector<Exception> kAcceptedDirectOpens = {
    {"compiler/BinaryData.cpp", "->open(QIODevice::",
     "the compiler's column files: written by the compiler in its own temporary folder and read back by it"},
};

const QStringList kProgramFolders = {
    QStringLiteral("apps"),       QStringLiteral("compiledlog"), QStringLiteral("compiler"),
    QStringLiteral("dataeditor"), QStringLiteral("design"),      QStringLiteral("designer"),
    QStringLiteral("foundation"), QStringLiteral("pagelayout"),  QStringLiteral("plotfile"),
    QStringLiteral("shell"),      QStringLiteral("tools")};

QString ReadFixture(const QString& name)
{
    QFile f(QStringLiteral(CORVANE_TEST_DATA "/direct_open_scan/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The fixture as a source tree: src/reader.cpp and, if asked, src/reader.h.
bool WriteFixtureTree(const QTemporaryDir& root, bool withHeader)
{
    if (!QDir(root.path()).mkpath(QStringLiteral("src")))
        return false;
    QStringList names = {QStringLiteral("reader.cpp")};
    if (withHeader)
        names << QStringLiteral("reader.h");
    for (const QString& name : names) {
        QFile f(root.filePath(QStringLiteral("src/") + name));
        if (!f.open(QIODevice::WriteOnly) || f.write(ReadFixture(name + QStringLiteral(".txt")).toUtf8()) <= 0)
            return false;
    }
    return true;
}

} // namespace

TEST(DirectOpenScan, TheProgramsOpenUserFilesOnlyThroughThePlatform)
{
    const sourcescan::Scan scan = testsupport::DirectOpenScan(kProgramFolders, kAcceptedDirectOpens);
    const auto found = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    // The scan sees the sources at all: the platform's own reader is no part
    // of it, the programs are.
    ASSERT_FALSE(found.empty()) << "no direct open found at all: is the source folder right?";
    const auto verdict = sourcescan::Judge(found, scan.exceptions);
    EXPECT_TRUE(verdict.unexcused.empty())
        << "Open these files through platform/FileRead (plat::OpenRegularFile, plat::ReadRegularFile, "
           "plat::ReadRegularFileHead, plat::ReadTextFile):\n"
        << sourcescan::Describe(verdict.unexcused).toStdString();
    for (const Exception& e : verdict.unused)
        ADD_FAILURE() << "The accepted direct open " << e.file.toStdString() << " \"" << e.lineContains.toStdString()
                      << "\" is no longer there: remove it from the list.";
}

TEST(DirectOpenScan, EveryKindOfDirectOpenInTheFixtureIsFoundAndNothingElse)
{
    const QString source = ReadFixture(QStringLiteral("reader.cpp.txt"));
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(ReadFixture(QStringLiteral("reader.h.txt")).isEmpty());
    std::set<int> marked;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1String("// flagged")))
            marked.insert(i + 1);
    ASSERT_EQ(marked.size(), 15u);

    // The scan as it runs on the programs, on the fixture as a tree.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(WriteFixtureTree(root, true));
    const auto found = sourcescan::FindAll(root.path(), testsupport::DirectOpenScan({QStringLiteral("src")}));
    std::set<int> reported;
    for (const auto& d : found) {
        reported.insert(d.line);
        EXPECT_EQ(d.file, QStringLiteral("src/reader.cpp"));
        EXPECT_EQ(d.text, lines[d.line - 1].trimmed());
    }
    EXPECT_EQ(reported, marked) << sourcescan::Describe(found).toStdString();

    // Without the header the members are not known to be files: the scan
    // reads the header of the same name for them.
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    ASSERT_TRUE(WriteFixtureTree(alone, false));
    EXPECT_LT(sourcescan::FindAll(alone.path(), testsupport::DirectOpenScan({QStringLiteral("src")})).size(),
              found.size());
}

TEST(DirectOpenScan, AnExceptionExcusesItsLinesAndAStaleOneIsReported)
{
    const auto found = testsupport::ScanSourceText(QStringLiteral("reader.cpp"), ReadFixture(QStringLiteral("reader.cpp.txt")),
                                                   ReadFixture(QStringLiteral("reader.h.txt")));
    ASSERT_FALSE(found.empty());
    const std::vector<Exception> exceptions = {
        {"reader.cpp", "std::ifstream in(", "a fixture's reason"},
        {"reader.cpp", "no such line", "a stale entry"},
        {"other.cpp", "f.open(QIODevice::ReadOnly)", "another file's line"},
    };
    const auto verdict = sourcescan::Judge(found, exceptions);
    EXPECT_EQ(verdict.unexcused.size(), found.size() - 1);
    for (const auto& d : verdict.unexcused)
        EXPECT_FALSE(d.text.contains(QLatin1String("std::ifstream")));
    ASSERT_EQ(verdict.unused.size(), 2u);
    EXPECT_EQ(verdict.unused[0].lineContains, QStringLiteral("no such line"));
    EXPECT_EQ(verdict.unused[1].file, QStringLiteral("other.cpp"));
    // The listing names file and line.
    const QString listing = sourcescan::Describe(verdict.unexcused);
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("^reader\\.cpp:12: QFile::open: f\\.open"),
                                                    QRegularExpression::MultilineOption)))
        << listing.toStdString();
}

TEST(DirectOpenScan, CommentsAndLiteralsAreBlankedLineForLine)
{
    const QString source = QStringLiteral("a // f.open(x)\n\"fopen(\\\"p\\\")\" b /* readAll()\n*/ c R\"(TIFFOpen()\")\n1'000 'x'");
    const QString blanked = sourcescan::BlankSource(source, sourcescan::Blank::CommentsAndLiterals);
    EXPECT_EQ(blanked.size(), source.size());
    EXPECT_EQ(blanked.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
    EXPECT_FALSE(blanked.contains(QLatin1String("open")));
    EXPECT_FALSE(blanked.contains(QLatin1String("readAll")));
    EXPECT_FALSE(blanked.contains(QLatin1String("TIFFOpen")));
    EXPECT_TRUE(blanked.contains(QLatin1String("a ")));
    EXPECT_TRUE(blanked.contains(QLatin1String(" b ")));
    EXPECT_TRUE(blanked.contains(QLatin1String(" c ")));
    EXPECT_TRUE(blanked.contains(QLatin1String("1'000")));

    // Blanking comments alone keeps the literals whole, and a "//" inside
    // one opens no comment.
    const QString commentsOnly = sourcescan::BlankSource(source, sourcescan::Blank::Comments);
    EXPECT_EQ(commentsOnly.size(), source.size());
    EXPECT_FALSE(commentsOnly.contains(QLatin1String("f.open(x)")));
    EXPECT_FALSE(commentsOnly.contains(QLatin1String("readAll")));
    EXPECT_TRUE(commentsOnly.contains(QLatin1String("\"fopen(\\\"p\\\")\"")));
    EXPECT_TRUE(commentsOnly.contains(QLatin1String("R\"(TIFFOpen()\")")));
    EXPECT_TRUE(commentsOnly.contains(QLatin1String("'x'")));
    const QString url = QStringLiteral("f(\"http://host\"); g(); // h()");
    EXPECT_EQ(sourcescan::BlankSource(url, sourcescan::Blank::Comments),
              QStringLiteral("f(\"http://host\"); g();       "));
}
