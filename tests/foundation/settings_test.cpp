/*
 * Runs the settings code against a real file in a temporary folder and compares three things: the
 * file's bytes, the global gLogSettings and the messages shown. The fixture points the folder
 * globals at fresh folders, clears the record, removes the printer and installs a recording
 * responder. A test then calls open(), which may first write a prepared file, and looks at the
 * record or reads the file back through fileValue(). Because the settings live in globals, a test
 * that opens a second file closes the first one beforehand, and TearDown closes whatever is left.
 */
#include <gtest/gtest.h>

#include "platform/Screen.h"

#include "support/FileBytes.h"

#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Printers.h"
#include "platform/Responder.h"
#include "support/SettingsDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;
using testsupport::InodeOf;

namespace {

// Answers with the default the message itself carries, so code that asks something goes on as if
// the user had accepted the suggestion.
class CapturingResponder : public plat::Responder {
public:
    QList<plat::Message> messages;
    plat::Answer ask(const plat::Message& m) override
    {
        messages.append(m);
        return m.defaultAnswer;
    }
};

// A System and a Samples folder of their own, no printer, and the settings
// file not yet open.
class SettingsTest : public ::testing::Test {
protected:
    // Each test gets its own fixture object and with it a new, empty folder, so no settings file
    // is carried over from the test before.
    QTemporaryDir dir;
    CapturingResponder responder;

    void SetUp() override
    {
        // Set before anything opens the settings: iniPath() is built from gSystemFolder at each
        // call, and the record's default file names start with these two folders.
        gSystemFolder = dir.path() + "/System/";
        gSamplesFolder = dir.path() + "/Samples/";
        QDir().mkpath(gSystemFolder);
        QDir().mkpath(gSamplesFolder);
        // The record is a global and would otherwise still hold the values of the previous test.
        gLogSettings = TLogEdRecord{};
        // Page defaults come from the printer, so without this they would depend on the machine
        // the tests run on. A test that wants a printer installs its own before open().
        plat::UseNoPrinter();
        plat::SetResponder(&responder);
    }
    void TearDown() override
    {
        // Closed while the responder and the temporary folder still exist; both are members and go
        // away with the fixture after this method.
        CloseSettingsFile();
        plat::SetResponder(nullptr);
        plat::ResetPrinters();
    }
    QString iniPath() const { return gSystemFolder + "Corvane 7.ini"; }
    // Without an argument the byte array is null and no file is written, which gives a first start
    // or reopens the file already there. With content the file is overwritten before it is opened.
    void open(const QByteArray& content = QByteArray())
    {
        if (!content.isNull())
            WriteBytes(iniPath(), content);
        OpenSettingsFile();
    }
    // Reads the bytes on disk and not the record, so a test can see where the two differ. The
    // marker "<missing>" keeps an absent key apart from a key whose value is empty. The first
    // matching entry is returned.
    QString fileValue(const QString& section, const QString& key)
    {
        for (const auto& e : testsupport::ReadIniEntries(ReadBytes(iniPath())))
            if (e.section == section && e.key == key)
                return e.value;
        return QStringLiteral("<missing>");
    }
};

} // namespace

TEST_F(SettingsTest, FirstStartWritesEverySectionAndKeyWithItsDefaultInReadingOrder)
{
    open();
    EXPECT_EQ(SettingsFileName(), iniPath());
    const QByteArray bytes = ReadBytes(iniPath());
    QStringList sections;
    // Cuts the brackets off a section line: "[PAGE]" has 6 characters, so mid(1, 4) gives "PAGE".
    for (const QString& line : QString::fromLatin1(bytes).split("\r\n"))
        if (line.startsWith('['))
            sections.append(line.mid(1, line.size() - 2));
    EXPECT_EQ(sections, QStringList(testsupport::ExpectedSettingsSections()));

    const auto expected = testsupport::ExpectedSettingsDefaults(gSamplesFolder, gSystemFolder, false);
    const auto actual = testsupport::ReadIniEntries(bytes);
    // A fatal check, because the loop below uses one index for both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].section, expected[i].section) << i;
        EXPECT_EQ(actual[i].key, expected[i].key) << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << expected[i].section.toStdString() << " / " << expected[i].key.toStdString();
    }

    // The record holds the same defaults.
    const TLogEdRecord& s = gLogSettings;
    EXPECT_EQ(s.PointerFontName, "Courier New");
    // The pinned screen is 1920 wide and one inch of 96 pixels is left free on both sides: 1920 -
    // 2 * 96 = 1728.
    EXPECT_EQ(s.ProgramWidth, 1728);
    EXPECT_EQ(s.CorscopeWidth, 1152);
    // The printable part of the page assumed when there is no printer: 8.5 x 11 inches less a
    // quarter inch on each side gives 8.0 x 10.5.
    EXPECT_DOUBLE_EQ(s.PageHeight, 10.5);
    EXPECT_DOUBLE_EQ(s.PageWidth, 8.0);
    EXPECT_DOUBLE_EQ(s.FilterLowPassValue, 0.01);
    EXPECT_EQ(s.HeaderPageLast, 1);
    EXPECT_EQ(s.TextTerminator, "^");
    // Missing files are replaced in the record only.
    EXPECT_EQ(s.FilesFormat, gSamplesFolder + "lithology1.ldfx");
    EXPECT_EQ(s.FilesKeyWords, gSystemFolder + "Corvane.Key");
    EXPECT_EQ(s.FilesRasterSymbols, gSystemFolder + "Tarnwick.Rsf");
    // The file still has the empty default while the record already names lithology1.ldfx. The
    // replacement reaches the file only with SaveSettings, as the next test shows.
    EXPECT_EQ(fileValue("FILES", "Format"), "");

    // The only message: the no-printer warning.
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
    EXPECT_EQ(responder.messages[0].text, "No default printer is selected or available.\r\nCorvane will use a default page size.");
}

TEST_F(SettingsTest, SavingWritesTheRecordAndLeavesAnUnchangedFileAlone)
{
    open();
    SaveSettings();
    const QByteArray saved = ReadBytes(iniPath());
    EXPECT_EQ(fileValue("FILES", "Format"), gSamplesFolder + "lithology1.ldfx");
    // Equal bytes alone would not show whether the file had been replaced by an identical one. A
    // new file put in its place would have another inode.
    const ino_t before = InodeOf(iniPath());

    // Loading again and saving changes nothing.
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(InodeOf(iniPath()), before);
    EXPECT_EQ(ReadBytes(iniPath()), saved);

    gLogSettings.CompileScale = 12.5;
    gLogSettings.CorscopeUnitsPerPage = 37.5;
    gLogSettings.HeaderPage2 = 2;
    gLogSettings.LasNullReplace = "n/a";
    SaveSettings();
    EXPECT_EQ(fileValue("COMPILE", "Scale"), "12.5");
    EXPECT_EQ(fileValue("CORSCOPE", "Units Per Page"), "37.5");
    EXPECT_EQ(fileValue("HEADER + FOOTER", "Header Page 2"), "2");
    EXPECT_EQ(fileValue("LAS IMPORT", "Null Replace"), "n/a");

    // Restoring the settings reads what the file holds.
    gLogSettings = TLogEdRecord{};
    // The record was emptied just before, so the two values checked next can only have come from
    // the file.
    LoadSettings();
    EXPECT_DOUBLE_EQ(gLogSettings.CompileScale, 12.5);
    EXPECT_EQ(gLogSettings.HeaderPage2, 2);
}

TEST_F(SettingsTest, UnitsPerPageWrittenAsAFloatIsReadAsOne)
{
    struct Case { const char* text; double value; };
    // The decimal separator is a point whatever the locale: "37,5" is not read as 37 or 37.5 but
    // counts as unreadable, like "abc", and gives the default of 100.
    const Case cases[] = {{"100", 100.0}, {"37.5", 37.5}, {"250.25", 250.25}, {"37,5", 100.0}, {"abc", 100.0}};
    for (const Case& c : cases) {
        open(QByteArray("[CORSCOPE]\r\nUnits Per Page=") + c.text + "\r\n");
        EXPECT_DOUBLE_EQ(gLogSettings.CorscopeUnitsPerPage, c.value) << c.text;
        // Closed on each pass so that the next open() reads the newly written text.
        CloseSettingsFile();
    }
}

TEST_F(SettingsTest, BadValuesGiveDefaultsAndStayInTheFileUntilSaved)
{
    // One good value stands among the bad ones to show that a bad key does not spoil its
    // neighbours. "12,5" and "x" are not numbers of the expected form, and 300 does not fit a
    // byte, whose largest value is 255. The resolution is valid hexadecimal: 0x12C is 256 + 32 +
    // 12 = 300.
    open("[COMPILE]\r\nScale=12,5\r\nStarting Page=x\r\nHeader Margin=0.5\r\n"
         "[HEADER + FOOTER]\r\nFooter Page 1=300\r\n[EXPORT]\r\nResolution=0x12C\r\n");
    EXPECT_DOUBLE_EQ(gLogSettings.CompileScale, 50.0);
    EXPECT_EQ(gLogSettings.CompileStartingPage, 1);
    EXPECT_DOUBLE_EQ(gLogSettings.CompileHeaderMargin, 0.5);
    EXPECT_EQ(gLogSettings.FooterPage1, 1); // a byte field: out of range
    EXPECT_EQ(gLogSettings.ExportResolution, 300);
    // Loading put 50 in the record but did not touch the user's text. SaveSettings then writes the
    // record's value over it.
    EXPECT_EQ(fileValue("COMPILE", "Scale"), "12,5");
    SaveSettings();
    EXPECT_EQ(fileValue("COMPILE", "Scale"), "50");
    EXPECT_EQ(fileValue("COMPILE", "Starting Page"), "1");
    // A value read as hexadecimal is written back in decimal.
    EXPECT_EQ(fileValue("EXPORT", "Resolution"), "300");
}

TEST_F(SettingsTest, AShorterHistoryLeavesNoStaleEntries)
{
    QByteArray content = "[LOGEDIT]\r\n";
    for (int i = 1; i <= 6; ++i)
        content += "LogEdit History " + QByteArray::number(i) + "=old" + QByteArray::number(i) + "\r\n";
    content += "[CORDRAFT]\r\nHistory 1=d1\r\nHistory 2=d2\r\nHistory 3=d3\r\n";
    open(content);
    // The list counts from 0 and the keys from 1, so element 5 is "LogEdit History 6".
    EXPECT_EQ(gLogSettings.LogEditHistory[5], "old6");
    // The gap in the middle is deliberate. Saving skips empty entries and moves the later ones up,
    // so "e4" goes from fourth place to key 3.
    gLogSettings.LogEditHistory = {"e1", "e2", "", "e4"};
    gLogSettings.CordraftHistory = {"", "only"};
    SaveSettings();
    // Ten keys are written even though three entries are left. The blanks overwrite "old4" to
    // "old6", which would otherwise come back at the next load.
    const char* expectLog[] = {"e1", "e2", "e4", "", "", "", "", "", "", ""};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fileValue("LOGEDIT", QStringLiteral("LogEdit History %1").arg(i + 1)), expectLog[i]) << i + 1;
    EXPECT_EQ(fileValue("CORDRAFT", "History 1"), "only");
    EXPECT_EQ(fileValue("CORDRAFT", "History 2"), "");
    EXPECT_EQ(fileValue("CORDRAFT", "History 3"), "");
    LoadSettings();
    EXPECT_EQ(gLogSettings.LogEditHistory[2], "e4");
    EXPECT_EQ(gLogSettings.LogEditHistory[3], "");
}

TEST_F(SettingsTest, MainWindowPositionsComeBackOntoTheDesktop)
{
    // Desktop 1920 x 1080; the default position is 96 (one inch).
    struct Case { int left, top, wantLeft, wantTop; };
    // A position past the right or bottom edge is moved back once by the desktop's size: 3000 -
    // 1920 = 1080 and 1500 - 1080 = 420. For 5000 one step gives 3080, which is still outside, so
    // the default of 96 is used. On the other side the window's own size counts: at -20 a window
    // 1728 wide still reaches 1708, while at -4000 it ends at -2272 and cannot be seen.
    const Case cases[] = {
        {100, 50, 100, 50},
        {3000, 1500, 1080, 420},   // one desktop further on: moved back by the desktop's size
        {1920, 1080, 0, 0},        // just beyond the edge
        {5000, 5000, 96, 96},      // still off after moving back: the default
        {-4000, -2000, 96, 96},    // wholly before the desktop
        {-20, -10, -20, -10},      // partly on the desktop stays
    };
    for (const Case& c : cases) {
        open(QStringLiteral("[PROGRAM]\r\nLeft=%1\r\nTop=%2\r\n").arg(c.left).arg(c.top).toLatin1());
        EXPECT_EQ(gLogSettings.ProgramLeft, c.wantLeft) << c.left;
        EXPECT_EQ(gLogSettings.ProgramTop, c.wantTop) << c.top;
        CloseSettingsFile();
    }
}

TEST_F(SettingsTest, FirstStartSizesFollowThePrimaryMonitor)
{
    // A second monitor left of the primary one: the desktop is twice as wide,
    // the defaults still fit the primary monitor.
    plat::Screen::pinMonitors(96, plat::Rect{1920, 0, 3840, 1080}, plat::Rect{0, 0, 3840, 1080});
    open();
    // Puts the single monitor back, since TearDown does not touch the screen. The checks below are
    // not affected, because the record was filled while both monitors were pinned.
    plat::Screen::pin(96, 1920, 1080);
    // Measured from the primary monitor's 1920 pixels; the whole desktop of 3840 would have given
    // 3648.
    EXPECT_EQ(gLogSettings.ProgramWidth, 1920 - 2 * 96);
    EXPECT_EQ(gLogSettings.ProgramHeight, 1080 - 2 * 96);
    EXPECT_EQ(gLogSettings.CorscopeWidth, 1152);
}

TEST_F(SettingsTest, DefaultsFollowEarlierValues)
{
    // Only the window's size is given. The three values of 200 are defaults that depend on it, so
    // the size has to be read before they are worked out.
    open("[PROGRAM]\r\nWidth=1000\r\nHeight=800\r\n");
    EXPECT_EQ(gLogSettings.ProgramFileTreeWidth, 200);
    EXPECT_EQ(gLogSettings.CordraftHeaderHeight, 200);
    EXPECT_EQ(gLogSettings.CordraftBodyHeight, 200);
    // A default worked out this way is written to the file too, as a fixed number.
    EXPECT_EQ(fileValue("CORDRAFT", "Header Height"), "200");
}

TEST_F(SettingsTest, FilesThatExistAreKept)
{
    const QString design = dir.path() + "/my design.ldfx";
    WriteBytes(design, "x");
    // Without write permission for its owner the design file counts as read-only, and that decides
    // the default of "Format Read Only", a key this file does not have.
    QFile::setPermissions(design, QFile::ReadOwner | QFile::ReadGroup);
    const QString keys = dir.path() + "/words.key";
    WriteBytes(keys, "x");
    open(QStringLiteral("[FILES]\r\nFormat=%1\r\nKey Words=%2\r\nLast Folder=%3\r\n")
             .arg(design, keys, dir.path() + "/gone")
             .toUtf8());
    EXPECT_EQ(gLogSettings.FilesFormat, design);
    EXPECT_TRUE(gLogSettings.FilesFormatReadOnly); // default from the read-only design file
    EXPECT_EQ(gLogSettings.FilesKeyWords, keys);
    // The folder named in the file does not exist, so the samples folder takes its place; the two
    // files that do exist are kept.
    EXPECT_EQ(gLogSettings.FilesLastFolder, gSamplesFolder);
    EXPECT_EQ(fileValue("FILES", "Format Read Only"), "1");
}

TEST_F(SettingsTest, PageDefaultsComeFromThePrinter)
{
    // Installed before open(), because the page defaults are taken from the printer while the
    // settings load.
    plat::UseStandInPrinter("Wide", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0.5, 0.5, 0.5, 0.5),
                                                QPageLayout::Inch));
    open();
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(gLogSettings.PageOrientation, 1);
    // Landscape A4 is 297 mm wide, or 11.69 inches; two margins of half an inch leave 10.69. The
    // height is 8.27 - 1 = 7.27. The tolerance allows for a rounded paper size.
    EXPECT_NEAR(gLogSettings.PageWidth, 297.0 / 25.4 - 1.0, 0.01);
    EXPECT_NEAR(gLogSettings.PageHeight, 210.0 / 25.4 - 1.0, 0.01);
    // Values in the file win over the printer.
    CloseSettingsFile();
    open("[PAGE]\r\nOrientation=0\r\nHeight=11\r\n");
    EXPECT_EQ(gLogSettings.PageOrientation, 0);
    // Kept although it is more than the 7.27 inches this printer can print: the printer supplies
    // defaults and does not limit what the file says.
    EXPECT_DOUBLE_EQ(gLogSettings.PageHeight, 11.0);
}

// A page size beyond the bound in the PAGE section is refused with a message
// that names the settings file and the key; the printer's page stays, so
// the program starts.
TEST_F(SettingsTest, PageSizesBeyondTheBoundAreRefusedNamingFileAndKey)
{
    plat::UseStandInPrinter("Letter", QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                                  QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    // The rows close in on the limits from both sides. 200 is accepted and 200.5 refused; 1 is
    // accepted and 0.01 refused. Being positive is therefore not enough, as 1e-300 shows, and "-0"
    // is refused like "0".
    const struct {
        const char* width;
        const char* height;
        const char* refusedKey; // empty: both kept
    } cases[] = {
        {"1e12", "11", "Width"},       {"100000", "11", "Width"}, {"8", "-3", "Height"},
        {"8", "200.5", "Height"},      {"8", "0", "Height"},      {"0", "11", "Width"},
        {"-0", "11", "Width"},         {"8", "0.01", "Height"},   {"13.5", "7.25", ""},
        {"0.001", "11", "Width"},      {"1e-300", "11", "Width"}, {"1", "200", ""},
    };
    for (const auto& c : cases) {
        // The list belongs to the fixture and would otherwise grow from row to row, which would
        // break the count of one message below.
        responder.messages.clear();
        open(QByteArray("[PAGE]\r\nWidth=") + c.width + "\r\nHeight=" + c.height + "\r\n");
        const QString what = QStringLiteral("%1 x %2").arg(c.width, c.height);
        if (!*c.refusedKey) {
            EXPECT_TRUE(responder.messages.isEmpty()) << what.toStdString();
            EXPECT_DOUBLE_EQ(gLogSettings.PageWidth, QByteArray(c.width).toDouble()) << what.toStdString();
            EXPECT_DOUBLE_EQ(gLogSettings.PageHeight, QByteArray(c.height).toDouble()) << what.toStdString();
        } else {
            // Exactly one message: the good value beside the refused one is not complained about.
            ASSERT_EQ(responder.messages.size(), 1) << what.toStdString();
            const QString text = responder.messages[0].text;
            EXPECT_TRUE(text.contains(iniPath())) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("[PAGE]"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.refusedKey)))) << text.toStdString();
            // The refused size is the printer's printable size; the other kept.
            EXPECT_LE(gLogSettings.PageWidth, 8.5);
            // The limits fit both sides of the page. A refused value falls back to the printer's
            // size, 8.0 x 10.5 with these margins, and the value kept beside it is 8 or 11.
            EXPECT_LE(gLogSettings.PageHeight, 11.0);
            EXPECT_GT(gLogSettings.PageWidth, 0.0);
            EXPECT_GT(gLogSettings.PageHeight, 0.0);
        }
        CloseSettingsFile();
    }
}

TEST_F(SettingsTest, PrinterPageSizeWithoutAPrinter)
{
    TPrinterPageSize size;
    // The result is false, yet the structure is filled with a usable page, so a caller can go on
    // with it. No settings file is opened here; the function gives its warning without one.
    EXPECT_FALSE(GetPrinterPageSize(size));
    EXPECT_EQ(size.printerName, "No Printer Selected");
    EXPECT_DOUBLE_EQ(size.physicalWidth, 8.5);
    EXPECT_DOUBLE_EQ(size.physicalHeight, 11.0);
    EXPECT_DOUBLE_EQ(size.printableWidth, 8.0);
    EXPECT_DOUBLE_EQ(size.printableHeight, 10.5);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
}

TEST_F(SettingsTest, TemporaryFileNames)
{
    // The name is returned with an empty file already created under it, which keeps the second
    // call from giving the same name.
    const QString a = MakeTempFileName();
    const QString b = MakeTempFileName();
    EXPECT_NE(a, b);
    for (const QString& n : {a, b}) {
        // The folder is escaped because a path may hold characters with a meaning in a pattern,
        // such as a dot. After "~Qn" come exactly four upper-case hexadecimal digits.
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(gSystemFolder) + "~Qn[0-9A-F]{4}\\.TMP$").match(n).hasMatch()) << n.toStdString();
        EXPECT_TRUE(QFileInfo(n).isFile());
        EXPECT_EQ(QFileInfo(n).size(), 0);
        EXPECT_TRUE(n.toUpper().contains("~QN"));
    }

    // Takes at most the first four letters of the given name and adds the lowest number not in
    // use: "picture" gives pict1, and once pict1 and pict2 exist it gives pict3.
    EXPECT_EQ(UniqueTempFileName("picture"), gSystemFolder + "pict1.tmp");
    WriteBytes(gSystemFolder + "pict1.tmp", "");
    WriteBytes(gSystemFolder + "pict2.tmp", "");
    EXPECT_EQ(UniqueTempFileName("picture"), gSystemFolder + "pict3.tmp");
    // Unlike MakeTempFileName, this function only proposes a name. Until the caller creates the
    // file, another call can return the same one.
    EXPECT_FALSE(QFile::exists(gSystemFolder + "pict3.tmp"));
    EXPECT_EQ(UniqueTempFileName("ab"), gSystemFolder + "ab1.tmp");
}

TEST_F(SettingsTest, MakeTempFileNameFailsLoudlyWithoutItsFolder)
{
    gSystemFolder = dir.path() + "/missing/";
    // An exception and not an empty name, so a caller cannot carry on with a path that was never
    // created.
    EXPECT_THROW(MakeTempFileName(), std::runtime_error);
}
