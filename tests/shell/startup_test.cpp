#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/PermissionsApply.h"
#include "support/RecordingResponder.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "platform/Registry.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A shipped folder beside a stand-in program, and a documents folder of its
// own for the user folder.
class FirstRunCopyTest : public ::testing::Test {
protected:
    QTemporaryDir program;
    QString saveProduct;
    QStringList memo;

    void SetUp() override
    {
        saveProduct = gProductFolderName;
        // A user folder name of this test's own under the documents folder.
        gProductFolderName = QStringLiteral("Corvane 7 test %1").arg(QFileInfo(program.path()).fileName());
        for (const char* f : {"Corvane.Key", "Tarnwick.Pat", "Tarnwick.Sym", "Tarnwick.Rsf", "notes.doc"})
            WriteBytes(program.filePath(QStringLiteral("System/") + f), QByteArray("system ") + f);
        for (const char* f : {"well1.dat", "readme.txt", "core.JPG", "a.enm", "lithology1.ldfx", "old.ldf", "b.bmp",
                              "c.png", "d.las", "skip.xls", "e.pn"})
            WriteBytes(program.filePath(QStringLiteral("Samples/") + f), QByteArray("sample ") + f);
    }
    void TearDown() override
    {
        QDir(UserFolder()).removeRecursively();
        gProductFolderName = saveProduct;
    }
    void copy()
    {
        memo.clear();
        CopySystemFiles(program.path(), [this](const QString& l) { memo.append(l); });
    }
};

} // namespace

TEST(FileMasks, ThreeLetterExtensionsAlsoTakeLongerOnes)
{
    struct Case { const char* name; const char* mask; bool match; };
    const Case cases[] = {
        {"lithology1.ldfx", "*.ldf", true}, {"old.LDF", "*.ldf", true}, {"a.ld", "*.ldf", false},
        {"x.key", "*.key", true},           {"x.keys", "*.key", true},  {"x.txt.bak", "*.txt", false},
        {"noext", "*.txt", false},          {"x.jpeg", "*.jpeg", true}, {"x.jpegs", "*.jpeg", false},
        {"any.thing", "*.*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST_F(FirstRunCopyTest, FirstStartCreatesBothFoldersAndCopiesTheShippedKinds)
{
    copy();
    const QString user = UserFolder();
    EXPECT_EQ(gSystemFolder, user + "/System/");
    EXPECT_EQ(gSamplesFolder, user + "/Samples/");
    EXPECT_EQ(filesIn(gSystemFolder), QStringList({"Corvane.Key", "Tarnwick.Pat", "Tarnwick.Rsf", "Tarnwick.Sym"}));
    EXPECT_EQ(filesIn(gSamplesFolder), QStringList({"a.enm", "b.bmp", "c.png", "core.JPG", "d.las", "lithology1.ldfx",
                                                    "old.ldf", "readme.txt", "well1.dat"}));
    EXPECT_EQ(ReadBytes(gSystemFolder + "Tarnwick.Pat"), "system Tarnwick.Pat");
    EXPECT_TRUE(SystemFoldersExist());
    // Copy window lines: the headings, and the files in the masks' order.
    ASSERT_GE(memo.size(), 4);
    EXPECT_EQ(memo[0], "Copying System Files:");
    EXPECT_EQ(memo[1], "---------------------");
    EXPECT_EQ(memo[2], "  " + program.path() + "/System/Corvane.Key to " + gSystemFolder);
    EXPECT_EQ(memo[3], "  " + program.path() + "/System/Tarnwick.Rsf to " + gSystemFolder);
    const int samplesHeading = int(memo.indexOf("Copying Sample Files:"));
    ASSERT_GT(samplesHeading, 0);
    EXPECT_TRUE(memo[samplesHeading + 2].endsWith("/Samples/readme.txt to " + gSamplesFolder));
    EXPECT_TRUE(memo[samplesHeading + 3].endsWith("/Samples/well1.dat to " + gSamplesFolder));
}

TEST_F(FirstRunCopyTest, AnExistingFolderIsNeverRefilled)
{
    copy();
    // The user changed a library and removed the samples.
    WriteBytes(gSystemFolder + "Tarnwick.Pat", "mine");
    QFile::remove(gSystemFolder + "Tarnwick.Sym");
    QDir(gSamplesFolder).removeRecursively();
    EXPECT_FALSE(SystemFoldersExist());
    copy();
    EXPECT_EQ(ReadBytes(gSystemFolder + "Tarnwick.Pat"), "mine");
    EXPECT_FALSE(QFile::exists(gSystemFolder + "Tarnwick.Sym"));
    EXPECT_EQ(filesIn(gSamplesFolder).size(), 9);
    EXPECT_FALSE(memo.contains("Copying System Files:"));
    EXPECT_EQ(memo.front(), "Copying Sample Files:");

    // Samples present, System missing: only the system files come.
    QDir(gSystemFolder).removeRecursively();
    WriteBytes(gSamplesFolder + "readme.txt", "edited");
    copy();
    EXPECT_EQ(filesIn(gSystemFolder).size(), 4);
    EXPECT_EQ(ReadBytes(gSamplesFolder + "readme.txt"), "edited");
    EXPECT_FALSE(memo.contains("Copying Sample Files:"));
}

TEST(Startup, DesignerVisibleRegistryValue)
{
    const QString file = plat::RegistryFileName("\\Software\\Kelvane");
    QFile::remove(file);
    // Missing: written as "1", and the designer tab opens.
    EXPECT_TRUE(ReadDesignerVisible());
    EXPECT_EQ(ReadBytes(file), "[Corvane7]\r\nDesignerVisible=1\r\n");
    WriteBytes(file, "[Corvane7]\r\nDesignerVisible=0\r\n");
    EXPECT_FALSE(ReadDesignerVisible());
    WriteBytes(file, "[Corvane7]\r\nDesignerVisible=7\r\n");
    EXPECT_TRUE(ReadDesignerVisible());
    // Unreadable store: the designer tab opens.
    QFile::remove(file);
    QDir().mkpath(file); // a folder where the file should be
    EXPECT_TRUE(ReadDesignerVisible());
    QDir(file).removeRecursively();
}

#include "foundation/Messages.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"

#include <QGuiApplication>

TEST(Startup, SetsTheApplicationTitleAndLoadsTheRasterSymbols)
{
    InitProgramFolders();
    // A user folder from an earlier start, with a raster-symbol library of
    // two symbols.
    QByteArray library;
    for (const QByteArray& name : {QByteArray("Core"), QByteArray("Pyrite")}) {
        const qint32 n = qint32(name.size());
        library += QByteArray(reinterpret_cast<const char*>(&n), 4) + name + QByteArray(512, '\xff');
    }
    WriteBytes(UserFolder() + "/System/Tarnwick.Rsf", library);
    QDir().mkpath(UserFolder() + "/Samples");

    ASSERT_TRUE(RunStartupRoutine({}));
    // Message boxes without a caption of their own take the title.
    EXPECT_EQ(ApplicationTitle(), "Corvane 7");
    // Window captions stay as each window sets them.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), "Corvane 7");
    EXPECT_EQ(gApplicationTitle, "Corvane 7");
    ASSERT_NE(gRasterSymbols, nullptr);
    EXPECT_EQ(gRasterSymbols->Count(), 2);
    EXPECT_EQ(gRasterSymbols->FileName(), gLogSettings.FilesRasterSymbols);
    EXPECT_GE(gRasterSymbols->IndexOf("pyrite"), 0);

    FreeProgramRasterSymbols();
    EXPECT_EQ(gRasterSymbols, nullptr);
    CloseSettingsFile();
    DestroyStatusWindow();
    QDir(UserFolder()).removeRecursively();
}

// The store that cannot take the designer's value (read-only): the start
// goes on with the designer shown, the file keeps its bytes, and the file
// is named once in a run, not at each start of a window.
TEST(Startup, AReadOnlyStoreWithoutTheDesignerValueIsNamedOnce)
{
    const QString file = plat::RegistryFileName("\\Software\\Kelvane");
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray bytes = "[Other]\r\nKey=1\r\n";
    WriteBytes(file, bytes);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ForgetToldAbout();
    test::ScopedRecordingResponder responder;
    {
        test::PermissionsApply asAUser;
        EXPECT_TRUE(ReadDesignerVisible());
        EXPECT_TRUE(ReadDesignerVisible());
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ReadBytes(file), bytes);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages.front().kind, plat::MessageKind::Warning);
    EXPECT_TRUE(responder.messages.front().text.contains(QDir::toNativeSeparators(file)) ||
                responder.messages.front().text.contains(file))
        << responder.messages.front().text.toStdString();
    ForgetToldAbout();
    QFile::remove(file);
}
