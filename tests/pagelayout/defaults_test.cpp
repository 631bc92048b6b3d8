// Registry defaults and the library lookup.
#include "PageFixtures.h"
#include "pagelayout/QWDefaults.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Printers.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qw;

namespace {
// Checks how the draw defaults travel between memory and the registry's settings file, and how the
// pattern and symbol libraries are found. The tests share the one object DrawDefaults() returns:
// they put values into it or into the file, call SaveDrawDefaults or LoadDrawDefaults, and compare
// the other side. ResetDefaults between a save and a load clears the memory, so that what is read
// back can only come from the file. Every test starts with no printer and no settings file, and
// removes its file afterwards.
struct DefaultsTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        plat::UseNoPrinter();
        QFile::remove(file());
    }
    void TearDown() override
    {
        plat::ResetPrinters();
        QFile::remove(file());
        pagetest::ResetDefaults();
    }
    static QString file() { return plat::RegistryFileName(QString::fromLatin1(kRegistryKey)); }
    plat::RegistryIniFile reg{plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey)};
};
} // namespace

TEST_F(DefaultsTest, NoPrinterNoValues)
{
    LoadDrawDefaults();
    const TPageSettings& p = DrawDefaults().Page;
    EXPECT_EQ(p.XDpi, 300);
    // Letter paper at 300 dots per inch: 8.5 x 300 = 2550 and 11 x 300 = 3300. The margins are a
    // quarter inch, 75 dots, so Right is 2550 - 75 = 2475 and Bottom 3300 - 75 = 3225.
    EXPECT_EQ(p.Width, 2550);
    EXPECT_EQ(p.Height, 3300);
    EXPECT_EQ(p.Left, 75);
    EXPECT_EQ(p.Right, 2475);
    EXPECT_EQ(p.Bottom, 3225);
    EXPECT_EQ(DrawDefaults().HandleSize, 5);
    EXPECT_EQ(DrawDefaults().UndoLevels, 10);
    EXPECT_EQ(DrawDefaults().RectLineColor, 0x800000u);
    EXPECT_TRUE(file().endsWith(QStringLiteral("/Kelvane/Pagenfold14.ini")));
}

TEST_F(DefaultsTest, ScaledAndBadValues)
{
    // The density is stored in hundredths, so 250 loads as 2.5; the scaler is stored in
    // millionths, so 2500000 loads as 2.5 too. The handle size "abc" is no number and leaves the
    // default 5.
    reg.WriteString(QStringLiteral("Default Draw"), QStringLiteral("Rect Pat Density"), QStringLiteral("250"));
    reg.WriteString(QStringLiteral("Handles"), QStringLiteral("Handle Size"), QStringLiteral("abc"));
    reg.WriteString(QStringLiteral("Default Draw"), QStringLiteral("Scalebar Scaler"), QStringLiteral("2500000"));
    reg.WriteString(QStringLiteral("Undo"), QStringLiteral("Enabled"), QStringLiteral("0"));
    LoadDrawDefaults();
    EXPECT_DOUBLE_EQ(DrawDefaults().RectPattern.Density, 2.5);
    EXPECT_EQ(DrawDefaults().HandleSize, 5);
    EXPECT_DOUBLE_EQ(DrawDefaults().ScalebarScaler, 2.5);
    EXPECT_FALSE(DrawDefaults().UndoEnabled);

    // 2.345 x 100 is about 234.5 but the file holds a whole number, 234: a third decimal place is
    // lost on saving.
    DrawDefaults().RectPattern.Density = 2.345;
    ASSERT_TRUE(SaveDrawDefaults());
    plat::IniFile ini(file());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default Draw"), QStringLiteral("Rect Pat Density"), QString()),
              QStringLiteral("234"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Undo"), QStringLiteral("Enabled"), QString()), QStringLiteral("0"));
}

// Values held as doubles and stored times 1,000,000 or 100 survive a restart
// when the stored whole number leaves 32 bits (a scaler of 24000 once came
// back as 0).
TEST_F(DefaultsTest, ScaledValuesBeyondThirtyTwoBitsSurviveARestart)
{
    TDrawDefaults& d = DrawDefaults();
    // Each row gives the key, the field, the value put in and the text expected in the file. 24000
    // x 1,000,000 is 24000000000, far above 2147483647, while 0.000001 becomes 1, the smallest
    // step that can be kept. The field pointers stay good across ResetDefaults because it refills
    // the same object.
    const struct {
        const char* key;
        double* field;
        double value;
        const char* stored;
    } cases[] = {
        {"Scalebar Scaler", &d.ScalebarScaler, 24000, "24000000000"},
        {"Scalebar Major Interval", &d.ScalebarMajorInterval, 2500.5, "2500500000"},
        {"Scalebar Minor Interval", &d.ScalebarMinorInterval, 0.000001, "1"},
        {"Scalebar Start", &d.ScalebarStart, -5000, "-5000000000"},
        {"Raster Horz Mrgn", &d.RasterHorzMargin, 30000000, "3000000000"},
        {"Horizontal Pattern Factor", &d.HorizontalPatternFactor, 0.12, "12"},
    };
    for (const auto& c : cases)
        *c.field = c.value;
    ASSERT_TRUE(SaveDrawDefaults());
    plat::IniFile ini(file());
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(QStringLiteral("Default Draw"), QLatin1String(c.key), QString()),
                  QLatin1String(c.stored))
            << c.key;
    pagetest::ResetDefaults();
    // Without this a reset that did nothing would let the comparison after the load pass on values
    // still in memory.
    for (const auto& c : cases)
        ASSERT_NE(*c.field, c.value) << c.key;
    LoadDrawDefaults();
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(*c.field, c.value) << c.key;

    // A stored value that is no decimal number keeps the default.
    pagetest::ResetDefaults();
    const double fallback = d.ScalebarScaler;
    // Read as a floating-point number this would load as 24000; only plain digits count, so the
    // default stays.
    reg.WriteString(QStringLiteral("Default Draw"), QStringLiteral("Scalebar Scaler"), QStringLiteral("24e9"));
    LoadDrawDefaults();
    EXPECT_EQ(d.ScalebarScaler, fallback);
}

TEST_F(DefaultsTest, SaveAndLoadRoundTrip)
{
    TDrawDefaults& d = DrawDefaults();
    d.PfwPenStyle = 3;
    d.PfwPenColor = 0x00FF00;
    d.FontName = QStringLiteral("Courier New");
    // The top bit is set, so the value comes back whole only if it is handled as unsigned.
    d.TextBounds = 0x80000005;
    d.WindowWidth = 1234;
    d.Units = 1;
    ASSERT_TRUE(SaveDrawDefaults());
    pagetest::ResetDefaults();
    LoadDrawDefaults();
    EXPECT_EQ(d.PfwPenStyle, 3);
    EXPECT_EQ(d.PfwPenColor, 0x00FF00u);
    EXPECT_EQ(d.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(d.TextBounds, 0x80000005u);
    EXPECT_EQ(d.WindowWidth, 1234);
    EXPECT_EQ(d.Units, 1);

    // The plot object's pen style and colour are stored apart.
    d.PfwPenColor = 0x0000FF;
    ASSERT_TRUE(SaveDrawDefaults());
    pagetest::ResetDefaults();
    LoadDrawDefaults();
    EXPECT_EQ(d.PfwPenStyle, 3);
    EXPECT_EQ(d.PfwPenColor, 0x0000FFu);
}

TEST_F(DefaultsTest, LibraryLookup)
{
    QTemporaryDir prog;
    plat::SetProgramFolder(prog.path());
    const QString docs = plat::DocumentsFolder();
    const QString ini = docs + QStringLiteral("Terravex14/System/MenuSettings.ini");
    QDir().mkpath(docs + QStringLiteral("Terravex14/System"));
    {
        plat::IniFile settings(ini);
        // This file is never created, so the lookup passes over the entry and falls back to
        // QW_Pat.pat in the program folder, a name returned although that file does not exist
        // either.
        settings.WriteString(QStringLiteral("tables"), QStringLiteral("PATTERN_TABLE"), prog.filePath(QStringLiteral("missing.pat")));
        settings.WriteString(QStringLiteral("tables"), QStringLiteral("SYMBOL_TABLE"), prog.filePath(QStringLiteral("mine.sym")));
    }
    QFile f(prog.filePath(QStringLiteral("mine.sym")));
    // An empty file is enough, as the lookup needs it only to exist.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(LoadDefaultPatternFile(), plat::WithSlash(prog.path()) + QStringLiteral("QW_Pat.pat"));
    EXPECT_EQ(LoadDefaultSymbolFile(), prog.filePath(QStringLiteral("mine.sym")));
    // A library stored in the registry takes precedence.
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"), QStringLiteral("/x/y.sym"));
    LoadDrawDefaults();
    EXPECT_EQ(DrawDefaults().SymbolFile, QStringLiteral("/x/y.sym"));
    // This file lies in the documents folder, outside the temporary one, and TearDown does not
    // remove it; the program folder is likewise a global setting that would carry over into later
    // tests.
    QFile::remove(ini);
    plat::SetProgramFolder(QString());
}
