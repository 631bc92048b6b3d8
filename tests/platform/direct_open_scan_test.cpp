// Files the user names come in one way: through the platform's regular-file
// readers, which refuse a device, a pipe or a socket by name before anything
// is opened and bound what they read. This scan finds any other place in the
// programs' sources that opens a file for reading itself.
#include "support/DirectOpenScan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <set>

using testsupport::DirectOpenException;

namespace {

// The one list of accepted direct opens, each with why its path never comes
// from a user, a setting or another file unchecked. Fix a new site instead of
// adding it here.
const std::vector<DirectOpenException> kAcceptedDirectOpens = {
    {"compiler/BinaryData.cpp", "->open(QIODevice::",
     "the compiler's column files: written by the compiler in its own temporary folder and read back by it"},
    {"foundation/PatternLibrary.cpp", "m_file.open(QIODevice::",
     "the pattern library is opened for updating its records in place; the library class decides which files "
     "are libraries before this open"},
    {"foundation/SymbolLibrary.cpp", "m_file.open(QIODevice::",
     "the symbol library is opened for updating its records in place, after the class has read it through the "
     "platform's regular-file reader"},
    {"pagelayout/QWSymbol.cpp", "open(QIODevice::",
     "the page symbol library, read and opened for updating in place after the class has checked that it is a "
     "regular file"},
};

QString ReadFixture(const QString& name)
{
    QFile f(QStringLiteral(CORVANE_TEST_DATA "/direct_open_scan/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(DirectOpenScan, TheProgramsOpenUserFilesOnlyThroughThePlatform)
{
    const auto found = testsupport::ScanSourceFolders(
        QStringLiteral(CORVANE_SOURCE_DIR),
        {QStringLiteral("apps"), QStringLiteral("compiledlog"), QStringLiteral("compiler"),
         QStringLiteral("dataeditor"), QStringLiteral("design"), QStringLiteral("designer"),
         QStringLiteral("foundation"), QStringLiteral("pagelayout"), QStringLiteral("plotfile"),
         QStringLiteral("shell"), QStringLiteral("tools")});
    // The scan sees the sources at all: the platform's own reader is no part
    // of it, the programs are.
    ASSERT_FALSE(found.empty()) << "no direct open found at all: is the source folder right?";
    const auto verdict = testsupport::JudgeDirectOpens(found, kAcceptedDirectOpens);
    EXPECT_TRUE(verdict.unexcused.empty())
        << "Open these files through platform/FileRead (plat::OpenRegularFile, plat::ReadRegularFile, "
           "plat::ReadRegularFileHead, plat::ReadTextFile):\n"
        << testsupport::DescribeDirectOpens(verdict.unexcused).toStdString();
    for (const DirectOpenException& e : verdict.unused)
        ADD_FAILURE() << "The accepted direct open " << e.file << " \"" << e.fragment
                      << "\" is no longer there: remove it from the list.";
}

TEST(DirectOpenScan, EveryKindOfDirectOpenInTheFixtureIsFoundAndNothingElse)
{
    const QString source = ReadFixture(QStringLiteral("reader.cpp.txt"));
    const QString header = ReadFixture(QStringLiteral("reader.h.txt"));
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(header.isEmpty());
    std::set<int> marked;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1String("// flagged")))
            marked.insert(i + 1);
    ASSERT_EQ(marked.size(), 14u);

    const auto found = testsupport::ScanSourceText(QStringLiteral("reader.cpp"), source, header);
    std::set<int> reported;
    for (const auto& d : found) {
        reported.insert(d.line);
        EXPECT_EQ(d.file, QStringLiteral("reader.cpp"));
        EXPECT_EQ(d.code, lines[d.line - 1].trimmed());
    }
    EXPECT_EQ(reported, marked) << testsupport::DescribeDirectOpens(found).toStdString();

    // Without the header the members are not known to be files: the scan
    // reads the header of the same name for them.
    const auto alone = testsupport::ScanSourceText(QStringLiteral("reader.cpp"), source);
    EXPECT_LT(alone.size(), found.size());
}

TEST(DirectOpenScan, AnExceptionExcusesItsLinesAndAStaleOneIsReported)
{
    const auto found = testsupport::ScanSourceText(QStringLiteral("reader.cpp"), ReadFixture(QStringLiteral("reader.cpp.txt")),
                                                   ReadFixture(QStringLiteral("reader.h.txt")));
    ASSERT_FALSE(found.empty());
    const std::vector<DirectOpenException> exceptions = {
        {"reader.cpp", "std::ifstream in(", "a fixture's reason"},
        {"reader.cpp", "no such line", "a stale entry"},
        {"other.cpp", "f.open(QIODevice::ReadOnly)", "another file's line"},
    };
    const auto verdict = testsupport::JudgeDirectOpens(found, exceptions);
    EXPECT_EQ(verdict.unexcused.size(), found.size() - 1);
    for (const auto& d : verdict.unexcused)
        EXPECT_FALSE(d.code.contains(QLatin1String("std::ifstream")));
    ASSERT_EQ(verdict.unused.size(), 2u);
    EXPECT_STREQ(verdict.unused[0].fragment, "no such line");
    EXPECT_STREQ(verdict.unused[1].file, "other.cpp");
    // The listing names file and line.
    const QString listing = testsupport::DescribeDirectOpens(verdict.unexcused);
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("^reader\\.cpp:12: QFile::open: f\\.open"),
                                                    QRegularExpression::MultilineOption)))
        << listing.toStdString();
}

TEST(DirectOpenScan, CommentsAndLiteralsAreBlankedLineForLine)
{
    const QString source = QStringLiteral("a // f.open(x)\n\"fopen(\\\"p\\\")\" b /* readAll()\n*/ c R\"(TIFFOpen()\")\n1'000 'x'");
    const QString blanked = testsupport::BlankCommentsAndLiterals(source);
    EXPECT_EQ(blanked.size(), source.size());
    EXPECT_EQ(blanked.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
    EXPECT_FALSE(blanked.contains(QLatin1String("open")));
    EXPECT_FALSE(blanked.contains(QLatin1String("readAll")));
    EXPECT_FALSE(blanked.contains(QLatin1String("TIFFOpen")));
    EXPECT_TRUE(blanked.contains(QLatin1String("a ")));
    EXPECT_TRUE(blanked.contains(QLatin1String(" b ")));
    EXPECT_TRUE(blanked.contains(QLatin1String(" c ")));
    EXPECT_TRUE(blanked.contains(QLatin1String("1'000")));
}
