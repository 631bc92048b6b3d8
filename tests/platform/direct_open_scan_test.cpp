// Files the user names come in one way: through the platform's regular-file
// readers, which refuse a device, a pipe or a socket by name before anything
// is opened and bound what they read. This scan finds any other place in the
// programs' sources that opens a file for reading itself.
#include "support/DirectOpenScan.h"
#include "support/FileScanChecks.h"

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
// adding it here; an exception names one site.
const std::vector<Exception> kAcceptedDirectOpens = {
    {"compiler/BinaryData.cpp", "m_bin->open(QIODevice::ReadWrite",
     "a column file the compiler has just made under a new name in its own temporary folder, written and read back"},
    {"platform/JetDatabase.cpp", "mdb_open(",
     "the library opens the descriptor OpenRegularFile checked, by its name under /proc/self/fd"},
    {"platform/Workbook.cpp", "unzOpen64(",
     "the library opens the descriptor OpenRegularFile checked, by its name under /proc/self/fd"},
    {"shell/Startup.cpp", "QLockFile startupLock(lockName);",
     "the start-up lock: QLockFile reads it only after plat::CheckOwnFile found it missing, or a regular file that "
     "reads to its end within a few kilobytes and may be written"},
    {"compiledlog/FileObject.cpp", "std::make_unique<QTemporaryFile>(",
     "the log's spool: QTemporaryFile creates a new file exclusively under a name of its own beside the log, and "
     "reads back only what it wrote"},
    {"foundation/ui/QtSettingsLoan.cpp", "QSettings::setPath(QSettings::NativeFormat",
     "Qt's own settings are moved into the program's temporary folder, to the copy the loan read through the door"},
    {"foundation/ui/QtSettingsLoan.cpp", "QSettings::setPath(QSettings::IniFormat",
     "Qt's own settings are moved into the program's temporary folder, to the copy the loan read through the door"},
};

// The door itself: the regular-file readers and the guarded mapping they
// read through.
const QStringList kTheDoor = {QStringLiteral("platform/FileRead.cpp"), QStringLiteral("platform/FileBlocks.cpp"),
                              QStringLiteral("platform/GuardedMapping.cpp")};

const QString kFixtures = QStringLiteral(CORVANE_TEST_DATA "/direct_open_scan");

QString ReadFixture(const QString& name) { return testsupport::ReadScanFixture(kFixtures, name); }

sourcescan::Scan ScanOf(const QStringList& folders) { return testsupport::DirectOpenScan(folders); }

// The fixture's source, with its header and its base class's header.
std::vector<std::pair<QString, QString>> Fixture(bool withHeaders)
{
    std::vector<std::pair<QString, QString>> files = {{QStringLiteral("reader.cpp"), ReadFixture(QStringLiteral("reader.cpp"))}};
    if (withHeaders)
        for (const QString& name : {QStringLiteral("reader.h"), QStringLiteral("base.h")})
            files.emplace_back(name, ReadFixture(name));
    return files;
}

} // namespace

TEST(DirectOpenScan, TheProgramsOpenUserFilesOnlyThroughThePlatform)
{
    testsupport::ExpectEverySiteExcused(
        testsupport::DirectOpenScan(testsupport::ProgramSourceFolders(), kAcceptedDirectOpens, kTheDoor),
        "Open these files through platform/FileRead (plat::OpenRegularFile, plat::OpenRegularDescriptor, "
        "plat::ReadRegularFile, plat::ReadRegularFileHead, plat::FileBlockReader)");
}

TEST(DirectOpenScan, EveryKindOfDirectOpenInTheFixtureIsFoundAndNothingElse)
{
    ASSERT_FALSE(ReadFixture(QStringLiteral("reader.h")).isEmpty());
    ASSERT_FALSE(ReadFixture(QStringLiteral("base.h")).isEmpty());
    // The scan as it runs on the programs, on the fixture as a tree.
    const auto found = testsupport::ExpectMarkedLinesFound(ScanOf, Fixture(true), 35u);
    // Without the headers the members are not known to be files: the scan
    // reads the header of the same name, and the header of the class it
    // derives from, for them.
    EXPECT_EQ(testsupport::FindInTree(ScanOf, Fixture(false)).size() + 6, found.size());
}

TEST(DirectOpenScan, AnExceptionExcusesItsLinesAndAStaleOneIsReported)
{
    const auto found = testsupport::ScanSourceText(QStringLiteral("reader.cpp"), ReadFixture(QStringLiteral("reader.cpp")),
                                                   ReadFixture(QStringLiteral("reader.h")));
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
    // An exception names one site: one whose text several sites share is
    // reported.
    const auto broad = sourcescan::Judge(found, {{"reader.cpp", "open(QIODevice::ReadOnly", "too broad"}});
    ASSERT_EQ(broad.broad.size(), 1u);
    EXPECT_TRUE(broad.unused.empty());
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
