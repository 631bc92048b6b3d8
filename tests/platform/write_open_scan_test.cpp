// Files are written one way: through the platform's writer, which checks
// that the file behind the name is a regular file the user may write, writes
// beside that file and leaves the old one whole when anything fails. This
// scan finds any other place in the programs' sources that opens a file for
// writing itself.
#include "support/FileScanChecks.h"
#include "support/WriteOpenScan.h"

#include <gtest/gtest.h>

using sourcescan::Exception;

namespace {

// The one list of accepted direct writes, each with why the writer's checks
// hold for it. Fix a new site instead of adding it here.
const std::vector<Exception> kAcceptedDirectWrites = {
    {"compiler/BinaryData.cpp", "m_bin->open(QIODevice::ReadWrite",
     "a column file, the compiler's own temporary: a name it has just claimed by creating the file exclusively "
     "(TBinaryData::newFileName) in the process's private temporary folder (or, without one, the program's own "
     "configuration folder), removed with the store; never a name from the user, never a file that was there"},
    {"compiler/BinaryData.cpp", "m_text->open(QIODevice::WriteOnly",
     "a column's text file, the compiler's own temporary: claimed and kept as the column file is"},
    {"platform/FileRead.cpp", "OpenRegularDescriptor(file.fileName(), flags, error)",
     "the door itself passing on its caller's mode: a mode that writes is let through only after the writer's "
     "checks (CheckWritableTarget), and every caller that asks for one is a site of this scan"},
    {"platform/JetDatabase.cpp", "::open(\"/dev/null\"",
     "the null device, named in the code, takes the database library's messages while it reads: no file is written"},
    {"compiler/BinaryData.cpp", "f.open(QIODevice::WriteOnly | QIODevice::NewOnly)",
     "claims a new name in the compiler's temporary folder by creating the file exclusively: it never opens a file, "
     "a pipe or a link that is there"},
    {"foundation/Settings.cpp", "O_WRONLY | O_CREAT | O_EXCL",
     "claims a new temporary name in the System folder by creating the file exclusively: it never opens a file, a "
     "pipe or a link that is there"},
    {"shell/Startup.cpp", "QLockFile startupLock(lockName);",
     "the start-up lock: QLockFile writes it only after plat::CheckOwnFile found it missing, or a regular file that "
     "reads to its end and may be written; it is the program's own lock, never a user's file"},
    {"compiledlog/FileObject.cpp", "std::make_unique<QTemporaryFile>(",
     "the log's spool: QTemporaryFile creates a new file exclusively under a name of its own beside the log, which "
     "takes the log's place only through plat::ReplaceWithWrittenFile"},
    {"foundation/ui/QtSettingsLoan.cpp", "QSettings::setPath(QSettings::NativeFormat",
     "Qt's own settings are written to a copy in the program's temporary folder; the loan writes them back to the "
     "user's file through plat::WriteFileSafely"},
    {"foundation/ui/QtSettingsLoan.cpp", "QSettings::setPath(QSettings::IniFormat",
     "Qt's own settings are written to a copy in the program's temporary folder; the loan writes them back to the "
     "user's file through plat::WriteFileSafely"},
    {"pagelayout/QWRaster.cpp", "QFile::rename(name, renamed)",
     "an embedded picture's working copy, the program's own temporary just written under a new name in its "
     "temporary folder, takes the extension its key gives under another new name of its own found free there"},
};

// The writer itself.
const QStringList kTheWriter = {QStringLiteral("platform/SafeFile.cpp")};

const QString kFixtures = QStringLiteral(CORVANE_TEST_DATA "/write_open_scan");

sourcescan::Scan ScanOf(const QStringList& folders) { return testsupport::DirectWriteScan(folders); }

} // namespace

TEST(WriteOpenScan, TheProgramsWriteFilesOnlyThroughThePlatformsWriter)
{
    testsupport::ExpectEverySiteExcused(
        testsupport::DirectWriteScan(testsupport::ProgramSourceFolders(), kAcceptedDirectWrites, kTheWriter),
        "Write these files through platform/SafeFile (plat::WriteFileSafely, plat::SafeFileWriter, "
        "plat::ReplaceWithWrittenFile, plat::CreateTemporaryFileFor, plat::CheckWritableTarget, plat::AppendToFile); "
        "a file changed in part is written whole through it (plat::PatchRegularFile for a large one)");
}

TEST(WriteOpenScan, EveryKindOfDirectWriteInTheFixtureIsFoundAndNothingElse)
{
    std::vector<std::pair<QString, QString>> files;
    for (const QString& name : {QStringLiteral("writer.cpp"), QStringLiteral("writer.h"), QStringLiteral("base.h")}) {
        files.emplace_back(name, testsupport::ReadScanFixture(kFixtures, name));
        ASSERT_FALSE(files.back().second.isEmpty()) << name.toStdString();
    }
    // The scan as it runs on the programs, on the fixture as a tree.
    const auto found = testsupport::ExpectMarkedLinesFound(ScanOf, files, 35u);
    // Without the headers its members are not known to be files (a picture
    // saved on a path is found all the same).
    const auto alone = testsupport::ScanSourceTextForWrites(QStringLiteral("writer.cpp"), files.front().second);
    EXPECT_EQ(alone.size() + 4, found.size()) << sourcescan::Describe(alone).toStdString();
}
