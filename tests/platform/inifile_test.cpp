/*
 * Checks INI file reading and writing, the registry keys stored as INI files on top of it, and the
 * folder paths both rest on. The INI tests work on a file in a temporary directory: they put bytes
 * there or let the object create it, act through the object, then compare either the raw bytes on
 * disk or what a second object reads. That keeps what is held in memory apart from what was saved.
 * The registry tests write under the user's configuration folder and one changes the process-wide
 * program folder, so they undo what they set before they end.
 */
#include <gtest/gtest.h>

#include "support/FileBytes.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using plat::IniFile;

using testsupport::ReadBytes;
using testsupport::WriteBytes;
using testsupport::InodeOf;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees a file left by another,
// and the directory goes away with the object.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Only names the file. A test that does not write bytes first starts with no file at all,
    // which the object treats as an empty one that its first save creates.
    QString path() const { return dir.filePath(QStringLiteral("test.ini")); }
};

} // namespace

TEST_F(IniFileTest, NamesIgnoreCaseAndBlanksAndQuotes)
{
    WriteBytes(path(), "; settings\r\n"
                       "[Main Window]\r\n"
                       "  Page Width  =  8.5  \r\n"
                       "Title=\"  quoted  \"\r\n"
                       "Other='x'\r\n"
                       "Empty=\r\n"
                       "Width=1\r\n"
                       "WIDTH=2\r\n"
                       "[main window]\r\n"
                       "Late=3\r\n");
    IniFile f(path());
    EXPECT_EQ(f.ReadString("MAIN WINDOW", "page width", "d"), "8.5");
    EXPECT_DOUBLE_EQ(f.ReadFloat("main window", "Page Width", 0), 8.5);
    // One pair of quotes is taken off and the blanks inside it stay, whereas the unquoted blanks
    // around 8.5 are trimmed.
    EXPECT_EQ(f.ReadString("Main Window", "Title", "d"), "  quoted  ");
    EXPECT_EQ(f.ReadString("Main Window", "Other", "d"), "x");
    // A key that is present but empty is not missing.
    EXPECT_EQ(f.ReadString("Main Window", "Empty", "d"), "");
    EXPECT_TRUE(f.ValueExists("main WINDOW", "empty"));
    // The first key and the first section of a name count.
    EXPECT_EQ(f.ReadInteger("Main Window", "width", 0), 1);
    EXPECT_EQ(f.ReadString("Main Window", "Late", "missing"), "missing");
    EXPECT_EQ(f.ReadSections(), QStringList({"Main Window"}));
    // Names come back in file order and in their first spelling. WIDTH adds no second entry, and
    // Late is absent because it stands under the repeated section.
    EXPECT_EQ(f.ReadSection("main window"), QStringList({"Page Width", "Title", "Other", "Empty", "Width"}));
    EXPECT_FALSE(f.ValueExists("Nowhere", "Width"));
    EXPECT_EQ(f.ReadString("Nowhere", "Width", "def"), "def");
}

TEST_F(IniFileTest, TypedReads)
{
    // The three columns are what each typed read gives for the same text; where the text does not
    // parse as that type, the column holds the default. Hexadecimal counts for integers only: 0x1F
    // is 1 * 16 + 15 = 31, but as a float it gives -1.5. 99999999999 is too large for a 32-bit
    // int, so the integer falls back to 7 while the double holds it.
    struct Case { const char* text; int asInt; bool asBool; double asFloat; };
    // Defaults used below: integer 7, boolean true, float -1.5.
    const Case cases[] = {
        {"42", 42, true, 42},
        {"-3", -3, true, -3},
        {"0", 0, false, 0},
        {"0x1F", 31, true, -1.5},
        {"$10", 16, true, -1.5},
        {"12abc", 7, true, -1.5},
        {"", 7, true, -1.5},
        {"99999999999", 7, true, 99999999999.0},
        {"2.5", 7, true, 2.5},
        {"1,5", 7, true, -1.5},      // ',' is never a decimal separator in files
        {"1E-5", 7, true, 1e-5},
        {"abc", 7, true, -1.5},
    };
    // Makes one key per case, K0=42 to K11=abc. K6 has nothing after the equals sign: a string
    // read would return that empty text, but the typed reads fall back to their defaults.
    QByteArray content = "[S]\r\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        content += "K" + QByteArray::number(i) + "=" + cases[i].text + "\r\n";
    WriteBytes(path(), content);
    IniFile f(path());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        EXPECT_EQ(f.ReadInteger("S", key, 7), cases[i].asInt) << cases[i].text;
        EXPECT_EQ(f.ReadBool("S", key, true), cases[i].asBool) << cases[i].text;
        EXPECT_DOUBLE_EQ(f.ReadFloat("S", key, -1.5), cases[i].asFloat) << cases[i].text;
    }
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceInPlaceAndInOrder)
{
    WriteBytes(path(), "; keep me\r\n"
                       "[A]\r\n"
                       "one=1\r\n"
                       "\r\n"
                       "[B]\r\n"
                       "x = old\r\n");
    IniFile f(path());
    // A new key goes after the section's last key and before the blank line that parts it from the
    // next section, spelled as the caller gave it.
    EXPECT_TRUE(f.WriteString("a", "Two Words", "2"));
    // An existing line is rewritten where it stands: the file's own spelling x is kept over the
    // caller's X, and the blanks around the equals sign go.
    EXPECT_TRUE(f.WriteString("b", "X", "new"));
    EXPECT_TRUE(f.WriteString("New Section", "k", "v"));
    EXPECT_TRUE(f.WriteBool("A", "flag", true));
    EXPECT_TRUE(f.WriteFloat("A", "f", 1000.0));
    EXPECT_TRUE(f.WriteFloat("A", "g", -0.25));
    // The bytes are compared while f is still alive, so they can't be owed to a save made by its
    // destructor.
    EXPECT_EQ(ReadBytes(path()), QByteArray("; keep me\r\n"
                                            "[A]\r\n"
                                            "one=1\r\n"
                                            "Two Words=2\r\n"
                                            "flag=1\r\n"
                                            "f=1000\r\n"
                                            "g=-0.25\r\n"
                                            "\r\n"
                                            "[B]\r\n"
                                            "x=new\r\n"
                                            "[New Section]\r\n"
                                            "k=v\r\n"));
    // Another object on the same file sees every write.
    IniFile g(path());
    EXPECT_EQ(g.ReadString("A", "two words", ""), "2");
    EXPECT_DOUBLE_EQ(g.ReadFloat("A", "g", 0), -0.25);
}

TEST_F(IniFileTest, UnchangedWritesLeaveTheFileAlone)
{
    IniFile f(path());
    ASSERT_TRUE(f.WriteString("S", "k", "v"));
    // The inode number tells a replaced file from one left alone, even when the contents are
    // equal.
    const ino_t before = InodeOf(path());
    ASSERT_NE(before, ino_t(0));
    EXPECT_TRUE(f.WriteString("s", "K", "v"));
    EXPECT_EQ(InodeOf(path()), before);
    // A real change replaces the file through a temporary file.
    EXPECT_TRUE(f.WriteString("S", "k", "w"));
    // The old file still exists while the temporary one is written, so the two cannot share an
    // inode number.
    EXPECT_NE(InodeOf(path()), before);
}

TEST_F(IniFileTest, DeferredWritesSaveOnceAtTheEnd)
{
    IniFile f(path());
    {
        // Saving is held back until batch is destroyed at the closing brace. Until then the file
        // does not exist, and reads are answered from memory.
        IniFile::DeferredWrites batch(f);
        f.WriteInteger("S", "a", 1);
        f.WriteInteger("S", "b", 2);
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_EQ(f.ReadInteger("S", "b", 0), 2);
    }
    EXPECT_EQ(ReadBytes(path()), QByteArray("[S]\r\na=1\r\nb=2\r\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    WriteBytes(path(), "[A]\r\na=1\r\nb=2\r\n[B]\r\nc=3\r\n[a]\r\nd=4\r\n");
    IniFile f(path());
    EXPECT_TRUE(f.DeleteKey("A", "B"));
    EXPECT_FALSE(f.ValueExists("A", "b"));
    // Erasing takes out both [A] and the later [a], although reads use only the first. If just the
    // first went, [a] would take its place and the section would still exist.
    EXPECT_TRUE(f.EraseSection("a"));
    EXPECT_FALSE(f.SectionExists("A"));
    EXPECT_EQ(ReadBytes(path()), QByteArray("[B]\r\nc=3\r\n"));
    EXPECT_EQ(f.ReadSectionValues("B"), QStringList({"c=3"}));
}

TEST_F(IniFileTest, TextFollowsTheEightBitRule)
{
    IniFile f(path());
    f.WriteString("S", "name", QString::fromUtf8("Café"));
    // The é has the single Windows-1252 byte E9, so the file stays eight-bit and gets no BOM.
    EXPECT_EQ(ReadBytes(path()), QByteArray("[S]\r\nname=Caf\xE9\r\n"));
    // A character without a Windows-1252 code makes the file UTF-8 with a BOM.
    f.WriteString("S", "greek", QString::fromUtf8("Ωmega"));
    const QByteArray b = ReadBytes(path());
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF[S]\r\n"));
    // The switch to UTF-8 covers the whole file, so the name stored earlier as one byte per
    // character must still read back the same.
    IniFile g(path());
    EXPECT_EQ(g.ReadString("S", "name", ""), QString::fromUtf8("Café"));
    EXPECT_EQ(g.ReadString("S", "greek", ""), QString::fromUtf8("Ωmega"));
    // Line breaks cannot break the file apart.
    f.WriteString("S", "lines", "one\r\ntwo");
    // A new object reads from disk, not from f's memory. Exactly three keys show that the text
    // after the line break did not become a line of its own.
    EXPECT_EQ(IniFile(path()).ReadSection("S"), QStringList({"name", "greek", "lines"}));
}

TEST_F(IniFileTest, ChangesByAnotherProgramAreSeen)
{
    IniFile f(path());
    f.WriteString("S", "k", "mine");
    // The new text differs in length as well as content, so the change shows in the file's size
    // even if both writes share one timestamp.
    WriteBytes(path(), "[S]\r\nk=theirs and longer\r\n");
    EXPECT_EQ(f.ReadString("S", "k", ""), "theirs and longer");
}

TEST_F(IniFileTest, AFailedSaveReportsAndKeepsTheValue)
{
    IniFile f(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_FALSE(f.WriteString("S", "k", "v"));
    EXPECT_FALSE(f.lastError().isEmpty());
    EXPECT_EQ(f.ReadString("S", "k", ""), "v");
}

// A settings file that is there but cannot be read (no read permission,
// whoever runs the program; a pipe) is not an empty one: its values read as
// the defaults, the reason names it, and no write replaces it.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        bool pipe;
        mode_t mode;
        const char* why;
    };
    // Mode 0200 matters on its own: the file could be opened for writing, yet the save must still
    // be refused because its contents were never read.
    for (const Case& c : {Case{"closed.ini", false, 0000, "may not read"}, Case{"write-only.ini", false, 0200, "may not read"},
                          Case{"pipe.ini", true, 0600, "not a regular file"}}) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.pipe) {
            // Opening a pipe for reading normally blocks until a writer appears, so a plain open
            // in the code under test would hang here. Unlike chmod, mkfifo applies the umask,
            // which leaves 0600 whole unless it masks the owner's bits.
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), c.mode), 0);
        } else {
            WriteBytes(file, "[Main]\r\nWidth=7\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        }
        const auto inode = InodeOf(file);
        IniFile ini(file);
        // The file holds 7 and the default is 3, so the result shows which of the two was used.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Width"), 3), 3);
        EXPECT_TRUE(ini.readError().contains(file)) << ini.readError().toStdString();
        EXPECT_TRUE(ini.readError().contains(QLatin1String(c.why))) << ini.readError().toStdString();
        EXPECT_FALSE(ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Width"), 9));
        EXPECT_TRUE(ini.lastError().contains(file)) << ini.lastError().toStdString();
        EXPECT_FALSE(ini.UpdateFile());
        // The value written is held in memory only.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Width"), 3), 9);
        EXPECT_EQ(InodeOf(file), inode);
        struct stat st{};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions, which a replacement file
        // could have changed.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (!c.pipe) {
            // The test needs read permission itself to compare the bytes. The pipe is left out, as
            // it holds no contents to compare.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
            EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\r\nWidth=7\r\n"));
        }
    }
}

TEST(Registry, KeysBecomeFilesUnderTheConfigurationFolder)
{
    const QString root = plat::UserConfigFolder() + QStringLiteral("Kelvane/");
    EXPECT_EQ(plat::RegistryFolder(), root);
    EXPECT_EQ(plat::RegistryFileName(QStringLiteral("\\Software\\Kelvane")), root + "Kelvane.ini");
    EXPECT_EQ(plat::RegistryFileName(QStringLiteral("SOFTWARE\\Kelvane")), root + "Kelvane.ini");
    EXPECT_EQ(plat::RegistryFileName(QStringLiteral("\\Software\\Kelvane\\Pagenfold14")), root + "Pagenfold14.ini");
    // The part .. comes out as the ordinary folder name _.., so the path does not climb out of
    // root; the backslash after it becomes a folder separator.
    EXPECT_EQ(plat::RegistryFileName(QStringLiteral("\\Software\\Kelvane\\..\\x")), root + "_../x.ini");

    plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QStringLiteral("\\Software\\Kelvane"));
    EXPECT_FALSE(reg.ValueExists("Corvane7", "Probe"));
    EXPECT_TRUE(reg.WriteBool("Corvane7", "Probe", true));
    EXPECT_TRUE(QFile::exists(root + "Kelvane.ini"));
    plat::RegistryIniFile again(plat::RegistryRoot::CurrentUser, QStringLiteral("\\software\\kelvane"));
    EXPECT_TRUE(again.ReadBool("CORVANE7", "probe", false));
    // Removes the probe again, since the check for its absence above would fail on the next run if
    // it stayed.
    EXPECT_TRUE(again.DeleteKey("Corvane7", "Probe"));
}

TEST(Registry, LocalMachineValuesFallBackToTheProgramFolder)
{
    QTemporaryDir program;
    plat::SetProgramFolder(program.path());
    WriteBytes(program.filePath("Kelvane.ini"), "[Pagenfold14]\r\nFilePath=/opt/shipped/Pagenfold14\r\nOther=1\r\n");
    {
        plat::RegistryIniFile lm(plat::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kelvane"));
        EXPECT_EQ(lm.ReadString("Pagenfold14", "FilePath", ""), "/opt/shipped/Pagenfold14");
        EXPECT_TRUE(lm.ValueExists("Pagenfold14", "Other"));
        // A value of the user's own wins, and writes never touch the program folder.
        EXPECT_TRUE(lm.WriteString("Pagenfold14", "FilePath", "/home/me/Pagenfold14"));
        EXPECT_EQ(lm.ReadString("Pagenfold14", "FilePath", ""), "/home/me/Pagenfold14");
        // The fallback works value by value: the user's section now exists with FilePath alone,
        // and Other still comes from the program folder.
        EXPECT_EQ(lm.ReadInteger("Pagenfold14", "Other", 0), 1);
        EXPECT_EQ(ReadBytes(program.filePath("Kelvane.ini")),
                  QByteArray("[Pagenfold14]\r\nFilePath=/opt/shipped/Pagenfold14\r\nOther=1\r\n"));
        EXPECT_TRUE(lm.EraseSection("Pagenfold14"));
    }
    // The current user's store never reads the program folder.
    plat::RegistryIniFile cu(plat::RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Kelvane"));
    EXPECT_EQ(cu.ReadString("Pagenfold14", "FilePath", "none"), "none");
    // The setting would outlive the temporary folder, and a folder test below needs the program
    // folder to exist. The checks above are all EXPECT, which do not return early, so a failed one
    // does not skip this line.
    plat::SetProgramFolder(QString());
}

TEST(Folders, HelpFolderIsBesideTheProgramFolder)
{
    // The last folder of the program's path is replaced by Help: /opt/apps/Plotter/ gives
    // /opt/apps/Help/. The root has no parent to hold one, so it gets the fixed fallback.
    struct Case { const char* program; QString help; };
    const Case cases[] = {
        {"/opt/apps/Plotter/", QStringLiteral("/opt/apps/Help/")},
        {"/usr/local/bin/", QStringLiteral("/usr/local/Help/")},
        {"/bin/", QStringLiteral("/Help/")},
        {"/", QString::fromLatin1(plat::FallbackHelpFolder)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::HelpFolderOf(QString::fromLatin1(c.program)), c.help) << c.program;
}

TEST(Folders, UserFoldersFollowTheEnvironment)
{
    EXPECT_EQ(plat::DocumentsFolder(), QDir::homePath() + "/Documents/");
    EXPECT_EQ(plat::UserConfigFolder(), QDir::homePath() + "/.config/");
    // Folder paths end in a slash because callers append names directly, as the last check here
    // does with System/.
    EXPECT_TRUE(plat::ProgramFolder().endsWith('/'));
    EXPECT_TRUE(QFileInfo(plat::ProgramFolder()).isDir());
    EXPECT_EQ(plat::ShippedFolder("System"), plat::ProgramFolder() + "System/");
}
