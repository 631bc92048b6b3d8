// Files are written one way: through the platform's writer, which checks
// that the file behind the name is a regular file the user may write, writes
// beside that file and leaves the old one whole when anything fails. This
// scan finds any other place in the programs' sources that opens a file for
// writing itself.
#include "support/WriteOpenScan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

using sourcescan::Exception;

namespace {

// The one list of accepted direct writes, each with why the writer's checks
// hold for it. Fix a new site instead of adding it here.
const std::vector<Exception> kAcceptedDirectWrites = {
    {"compiler/BinaryData.cpp", "->open(QIODevice::",
     "the compiler's column files: made under a name of their own by the compiler in its own temporary folder "
     "(created exclusively), never a name from the user"},
    {"compiler/BinaryData.cpp", "f.open(QIODevice::WriteOnly | QIODevice::NewOnly)",
     "claims a new name in the compiler's temporary folder by creating the file exclusively: it never opens a file, "
     "a pipe or a link that is there"},
    {"foundation/Settings.cpp", "O_WRONLY | O_CREAT | O_EXCL",
     "claims a new temporary name in the System folder by creating the file exclusively: it never opens a file, a "
     "pipe or a link that is there"},
};

const QStringList kProgramFolders = {
    QStringLiteral("apps"),       QStringLiteral("compiledlog"), QStringLiteral("compiler"),
    QStringLiteral("dataeditor"), QStringLiteral("design"),      QStringLiteral("designer"),
    QStringLiteral("foundation"), QStringLiteral("pagelayout"),  QStringLiteral("plotfile"),
    QStringLiteral("shell"),      QStringLiteral("tools")};

QString ReadFixture(const QString& name)
{
    QFile f(QStringLiteral(CORVANE_TEST_DATA "/write_open_scan/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(WriteOpenScan, TheProgramsWriteFilesOnlyThroughThePlatformsWriter)
{
    const sourcescan::Scan scan = testsupport::DirectWriteScan(kProgramFolders, kAcceptedDirectWrites);
    const auto found = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    // The scan sees the sources at all: the exceptions are there.
    ASSERT_FALSE(found.empty()) << "no direct write found at all: is the source folder right?";
    const auto verdict = sourcescan::Judge(found, scan.exceptions);
    EXPECT_TRUE(verdict.unexcused.empty())
        << "Write these files through platform/SafeFile (plat::WriteFileSafely, plat::SafeFileWriter, "
           "plat::ReplaceWithWrittenFile, plat::CreateTemporaryFileFor, plat::AppendToFile) or open them for "
           "updating through plat::OpenRegularFile:\n"
        << sourcescan::Describe(verdict.unexcused).toStdString();
    for (const Exception& e : verdict.unused)
        ADD_FAILURE() << "The accepted direct write " << e.file.toStdString() << " \"" << e.lineContains.toStdString()
                      << "\" is no longer there: remove it from the list.";
}

TEST(WriteOpenScan, EveryKindOfDirectWriteInTheFixtureIsFoundAndNothingElse)
{
    const QString source = ReadFixture(QStringLiteral("writer.cpp.txt"));
    const QString header = ReadFixture(QStringLiteral("writer.h.txt"));
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(header.isEmpty());
    std::set<int> marked;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1String("// flagged")))
            marked.insert(i + 1);
    ASSERT_EQ(marked.size(), 18u);

    // The scan as it runs on the programs, on the fixture as a tree.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("src")));
    for (const auto& [name, text] : {std::pair{QStringLiteral("writer.cpp"), source}, std::pair{QStringLiteral("writer.h"), header}}) {
        QFile f(root.filePath(QStringLiteral("src/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text.toUtf8()), text.toUtf8().size());
    }
    const auto found = sourcescan::FindAll(root.path(), testsupport::DirectWriteScan({QStringLiteral("src")}));
    std::set<int> reported;
    for (const auto& d : found) {
        reported.insert(d.line);
        EXPECT_EQ(d.file, QStringLiteral("src/writer.cpp"));
        EXPECT_EQ(d.text, lines[d.line - 1].trimmed());
    }
    EXPECT_EQ(reported, marked) << sourcescan::Describe(found).toStdString();

    // Without the header its members are not known to be files.
    const auto alone = testsupport::ScanSourceTextForWrites(QStringLiteral("writer.cpp"), source);
    EXPECT_EQ(alone.size() + 3, found.size()) << sourcescan::Describe(alone).toStdString();
}
