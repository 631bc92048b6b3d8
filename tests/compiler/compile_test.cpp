/*
 * Compiles text borehole data into binary logs with CompileDataFile and checks the results from
 * several sides. Each compile reads a data file, a design and the global settings and returns an
 * outcome with a flag, an error code and a message. The log it writes is then examined as raw
 * header bytes, walked record by record, or played back into a list of drawing calls written as
 * text. The failure cases check that an older log keeps its bytes or that no new one appears. The
 * tests share process-wide state (gLogSettings, gRasterSymbols and the working folder), so what a
 * test changes there can reach later code unless it is put back.
 */
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "compiledlog/RecordingDevice.h"
#include "compiler/CompileDataFile.h"
#include "foundation/Settings.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "support/QntFormatWalker.h"
#include "support/TestSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Gives each test its own temporary folder for settings, inputs and logs. The expected inches and
// depths in the tests rest on the two values set in SetUp: depths run negative downwards, and 50
// depth units make one inch, so a log from 0 to -100 is 2 inches long.
struct CompileFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
    }
    // Replaces a file of the same name, which the loops rely on when they reuse one name for
    // several cases. The local QFile closes as the function returns, so the bytes are on disk
    // before the caller hands the path to the compiler.
    QString write(const QString& name, const QByteArray& text)
    {
        QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }
    // Looks in the process's temp folder, not in the test's own one, because that is where the
    // compiler's column files would be left. An empty list after a compile, good or failed, means
    // that it removed them.
    QStringList tempColumnFiles() const
    {
        return QDir(plat::ProcessTempFolder()).entryList({"QND*", "QNT*"}, QDir::Files);
    }
    QStringList play(const QString& log)
    {
        return compilertest::PlayFile(log)->callTexts();
    }
    QTemporaryDir dir;
};

// A file that cannot be opened gives the same empty array as an empty file. Comparing with the
// text "old log" therefore catches a deleted log as well as an emptied or overwritten one.
QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tabs separate the fields and a caret ends a bed's description. The curve names must match those
// in the sample design, because the grid tests look for GAMMA and RESISTIVITY at the places that
// design gives them.
const char* kSmallData = "SETUP:\t0\t-100\n"
                         "LITH:\tLITHOLOGY\n0\t-40\tsand^\n-40\t-100\tshale^\nEND-DATA:\n"
                         "CURVE:\tGAMMA\n0\t10\n-50\t80\n-100\t40\nEND-DATA:\n"
                         "CURVE:\tRESISTIVITY\n0\t5\n-100\t50\nEND-DATA:\nEND-LOG:\n";

} // namespace

TEST_F(CompileFixture, SampleCompilesIntoALogWithItsHeader)
{
    const QString out = dir.filePath("Borehole 1.qnt");
    const QString data = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat");
    TCompileOutcome r = CompileDataFile(data, out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(tempColumnFiles().isEmpty());

    // The header record as the format lays it out: tag 303, 397 bytes.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // 401 bytes are the 2-byte tag, the 2-byte length and the 397-byte body. The reads below index
    // straight into the array, so a shorter file has to stop the test here.
    ASSERT_GE(b.size(), 401);
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData()), 303);
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData() + 2), 397);
    // Past the tag and length, so the offsets below count from the start of the record's body.
    // Some are odd, such as 33, so the doubles are read through qFromLittleEndian, which accepts
    // unaligned bytes, and not through a cast pointer.
    const char* h = b.constData() + 4;
    // At 50 units per inch the descriptions need more room than the beds
    // give them: the log reaches below the data's bottom of -100.
    EXPECT_LT(qFromLittleEndian<double>(h + 16), -100.0); // bottom
    EXPECT_EQ(qFromLittleEndian<double>(h + 24), 0.0);    // top
    EXPECT_EQ(qFromLittleEndian<double>(h + 33), 2.0);    // header 1 height
    EXPECT_EQ(qFromLittleEndian<double>(h + 88), 11.0);   // page height
    EXPECT_EQ(qFromLittleEndian<double>(h + 96), 8.5);    // page width
    EXPECT_EQ(qFromLittleEndian<double>(h + 104), 1.0);
    EXPECT_EQ(qFromLittleEndian<double>(h + 112), 50.0);
    // 213.4 has no exact binary form, so this check allows a few last-place steps. The values
    // compared with EXPECT_EQ, such as 8.5 and 50, are exact in a double.
    EXPECT_DOUBLE_EQ(qFromLittleEndian<double>(h + 120), 213.4);
    EXPECT_GT(play(out).size(), 50);

    // Every record is one the format lists, with its length and followers.
    const fixture::QntWalk walk = fixture::WalkQnt(b);
    EXPECT_TRUE(walk.ok) << walk.error;
    EXPECT_EQ(walk.headerTag, 303);
    EXPECT_EQ(walk.unlistedTags, 0);
    EXPECT_GT(walk.records, 50);
    // Dropping a single byte must turn the result to a failure. This shows that the walker checks
    // the last record's length against the real end of the data, which gives the earlier ok its
    // meaning.
    EXPECT_FALSE(fixture::WalkQnt(b.left(b.size() - 1)).ok) << "a cut-off last record is noticed";
}

TEST_F(CompileFixture, EmbeddedSampleKeepsTheRecordLayout)
{
    // With pictures, symbols and patterns embedded, the data behind the
    // records must still sit where the format puts it.
    gLogSettings.CompileEmbedPictures = true;
    const QString out = dir.filePath("Embedded.qnt");
    const QString data = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat");
    TCompileOutcome r = CompileDataFile(data, out);
    // Switched off before the first check, because a failing ASSERT returns from the test at once
    // and would leave embedding on.
    gLogSettings.CompileEmbedPictures = false;
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const fixture::QntWalk walk = fixture::WalkQntFile(out);
    EXPECT_TRUE(walk.ok) << walk.error;
    EXPECT_EQ(walk.unlistedTags, 0);
    EXPECT_GT(walk.count(229), 0) << "coloured patterns carry their pattern records";
    // One sum covers the three tags, as counts cannot be negative and a total of 0 means that each
    // is 0.
    EXPECT_EQ(walk.count(20) + walk.count(221) + walk.count(104), 0) << "symbols become lines";
}

TEST_F(CompileFixture, GridsAndRepeatLinesComeOutExactly)
{
    // The sample design with repeat lines every 25.
    QString design;
    ASSERT_TRUE(plat::ReadTextFile(gLogSettings.FilesFormat, design, plat::kTextRead));
    // With 25 instead of 50, repeat lines must also appear at -25 and -75. Those depths would have
    // none at the old interval, so the last loop of this test also proves that the edited design
    // was the one used.
    design.replace("<INTERVAL>50</INTERVAL>", "<INTERVAL>25</INTERVAL>");
    const QString designFile = write("grid.ldfx", design.toUtf8());
    const QString out = dir.filePath("small.qnt");
    TCompileOutcome r = CompileDataFile(write("small.dat", kSmallData), out, designFile);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList calls = play(out);
    auto has = [&](const QString& c) { return calls.contains(c); };
    // GAMMA: depth grid MIN 10, MAJ 50 between x 3.6 and 5.
    for (int d : {-10, -20, -30, -40, -60, -70, -80, -90, 0, -50, -100})
        EXPECT_TRUE(has(QString("DrawLine(3.6, %1, 5, %1)").arg(d))) << d;
    // GAMMA: linear division grid, 10 minor and 5 major divisions over 1.4 in.
    auto hasVertical = [&](double x) {
        for (const QString& c : calls)
            if (c.startsWith("DrawLine(") && c.endsWith(", 0, -100)") == false && c.endsWith(", -100)") &&
                std::abs(c.mid(9).section(',', 0, 0).toDouble() - x) < 1e-5)
                return true;
        return false;
    };
    // Ten divisions of 1.4 in are 0.14 in each, so the inner lines stand at 3.74, 3.88 and so on
    // to 4.86. The major step of 0.28 in falls on every second of these, so the nine positions
    // cover both kinds.
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(hasVertical(3.6 + 0.14 * i)) << i;
    // RESISTIVITY: logarithmic grid 1 to 1000, a major line at each third.
    int majors = 0;
    for (const QString& c : calls)
        if (c.startsWith("DrawLine(") && c.endsWith(", -100)")) {
            const double x = c.mid(9).section(',', 0, 0).toDouble();
            for (double m : {5.0, 5.0 + 1.4 / 3, 5.0 + 2.8 / 3, 6.4})
                majors += std::abs(x - m) < 1e-5;
        }
    EXPECT_GE(majors, 4);
    // Repeat lines every 25 across the page.
    for (int d : {0, -25, -50, -75, -100})
        EXPECT_TRUE(has(QString("DrawLine(0.25, %1, 8.25, %1)").arg(d))) << d;
}

TEST_F(CompileFixture, BadDataFilesStopWithTheirErrorAndLeaveTheOlderLogAsItWas)
{
    struct Case { const char* data; int code; const char* begins; };
    const Case cases[] = {
        {"SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t1\nabc\t2\nEND-DATA:\n", 32,
         "Compile Error# 32:Invalid number in the depth column. Borehole=bad Section=CURVE:\tGAMMA Line #=3 Column=0"},
        {"CURVE:\tGAMMA\n0\t1\nEND-DATA:\n", 41, "Compile Error# 41:The SETUP command is missing."},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath("bad.qnt");
        // Written anew for each case, so the comparison below does not depend on what the case
        // before left behind.
        write("bad.qnt", "old log");
        TCompileOutcome r = CompileDataFile(write("bad.dat", c.data), out);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_TRUE(r.message.startsWith(c.begins)) << r.message.toStdString();
        EXPECT_EQ(fileBytes(out), QByteArray("old log"));
        EXPECT_TRUE(tempColumnFiles().isEmpty());
    }
}

TEST_F(CompileFixture, MissingKeywordFileOrDesignFailsTheCompile)
{
    const QString data = write("small.dat", kSmallData);
    // The third argument names the design and the fourth the keyword file. Only the keyword file
    // is missing here, so error 10 belongs to it alone.
    TCompileOutcome noKeys = CompileDataFile(data, dir.filePath("a.qnt"), QString(), dir.filePath("none.key"));
    EXPECT_FALSE(noKeys.ok);
    EXPECT_EQ(noKeys.errorCode, 10);
    TCompileOutcome noDesign = CompileDataFile(data, dir.filePath("b.qnt"), dir.filePath("none.ldfx"));
    EXPECT_FALSE(noDesign.ok);
    EXPECT_FALSE(QFile::exists(dir.filePath("b.qnt")));
    EXPECT_TRUE(tempColumnFiles().isEmpty());
}

#include "support/RecordingResponder.h"

TEST_F(CompileFixture, EverySectionKindCompiles)
{
    // The picture has to exist before the compile, as the BITMAP row names it by its full path.
    // The other sections come from EverySectionData, which is given this one as text.
    QFile bmp(dir.filePath("core.bmp"));
    QImage(4, 4, QImage::Format_RGB32).save(&bmp, "BMP");
    const QByteArray data =
        compilertest::EverySectionData("BITMAP:\tCORE\n0\t-10\t" + dir.filePath("core.bmp").toUtf8() + "\nEND-DATA:\n");
    const QString out = dir.filePath("all.qnt");
    TCompileOutcome r = CompileDataFile(write("all.dat", data), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(tempColumnFiles().isEmpty());
    EXPECT_GT(play(out).size(), 20);
    const fixture::QntWalk walk = fixture::WalkQntFile(out);
    EXPECT_TRUE(walk.ok) << walk.error;
    EXPECT_EQ(walk.unlistedTags, 0);
}

TEST_F(CompileFixture, ALogGridOverNonPositiveValuesFailsTheCompile)
{
    QString design;
    ASSERT_TRUE(plat::ReadTextFile(gLogSettings.FilesFormat, design, plat::kTextRead));
    // RESISTIVITY is the logarithmic curve of the sample design.
    const int at = design.indexOf("<ENTNAME>RESISTIVITY</ENTNAME>");
    // The tag searches that follow start at this position, so they pass over the same tags in
    // entities that stand earlier in the design.
    ASSERT_GT(at, 0);
    design.replace(design.indexOf("<MIN>1</MIN>", at), 12, "<MIN>0</MIN>");
    const int end = design.indexOf("</CURVE>", at);
    const int onTop = design.indexOf("<ONTOP>false</ONTOP>", at);
    // The flag must lie before the curve's closing tag. Otherwise the search has run on into a
    // later entity, and the edit below would change the wrong one.
    ASSERT_TRUE(onTop > 0 && onTop < end);
    // Grids drawn in the format pass: error 47; on top, in the data pass: 46.
    struct Case {
        bool onTop;
        int code;
    } cases[] = {{false, 47}, {true, 46}};
    for (const Case& c : cases) {
        QString d = design;
        // Both texts are 20 characters long, the trailing space making up for "true" being one
        // shorter than "false". The edit works on a copy, so the position found in the untouched
        // design fits each turn of the loop.
        if (c.onTop)
            d.replace(onTop, 20, "<ONTOP>true</ONTOP> ");
        const QString out = dir.filePath("g.qnt");
        write("g.qnt", "old log");
        test::ScopedRecordingResponder messages;
        TCompileOutcome r = CompileDataFile(write("small.dat", kSmallData), out, write("log0.ldfx", d.toUtf8()));
        EXPECT_FALSE(r.ok) << c.code;
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Compile Error# %1:").arg(c.code))) << r.message.toStdString();
        EXPECT_EQ(fileBytes(out), QByteArray("old log")) << "the older log is left as it was";
        EXPECT_TRUE(tempColumnFiles().isEmpty());
    }
}

namespace {
// Reads one double from the header record; the offset counts from the body, after the 4 bytes of
// tag and length. A missing or short file gives 0, which a caller expecting 0 cannot tell from a
// real value, so such a check belongs beside one that wants another number, as with offsets 24 and
// 16 below.
double HeaderDouble(const QString& log, int offset)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.read(4 + 397);
    return b.size() == 4 + 397 ? qFromLittleEndian<double>(b.constData() + 4 + offset) : 0;
}
} // namespace

TEST_F(CompileFixture, DescriptionBelowTheLogsBottomLengthensTheCompiledLog)
{
    // The sample design's description column is 2 in wide; at 50 units per
    // inch the last bed (0.2 in tall) cannot hold this text.
    const QByteArray data = "SETUP:\t0\t-100\n"
                            "LITH:\tLITHOLOGY\n0\t-90\tsand^\n-90\t-100\tshale\n"
                            "Grey shale, fissile and hard, with thin beds of siltstone, scattered pyrite nodules, "
                            "plant remains along the bedding planes and a few calcite veins near the base of the "
                            "bed, passing down into a dark mudstone with shell fragments.^\n"
                            "END-DATA:\nEND-LOG:\n";
    const QString out = dir.filePath("long.qnt");
    TCompileOutcome r = CompileDataFile(write("long.dat", data), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_LT(HeaderDouble(out, 16), -100.0) << "the bottom reaches down to the text";
    EXPECT_EQ(HeaderDouble(out, 24), 0.0);

    // Without the long text the bottom is the data's.
    const QByteArray shortData = "SETUP:\t0\t-100\nLITH:\tLITHOLOGY\n0\t-50\tsand^\n-50\t-100\tshale^\nEND-DATA:\nEND-LOG:\n";
    // Each bed is now 50 units or 1 in tall, ample room for one word. Nothing pushes the bottom
    // down, so it must equal the -100 of the SETUP line exactly.
    r = CompileDataFile(write("short.dat", shortData), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(HeaderDouble(out, 16), -100.0);
}

#include "foundation/RasterSymbols.h"

TEST_F(CompileFixture, RasterSymbolsOfTheProgramsLibraryCompileIntoTheLog)
{
    TBMPList rasters;
    rasters.LoadFromFile(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Rsf"));
    // Makes sure that the library holds the name, so that a failed compile below points to the
    // compiler and not to a missing symbol.
    ASSERT_GE(rasters.IndexOf("Pyrite"), 0);
    // The global only borrows this local list, so it must not go on pointing there once the test
    // has ended.
    gRasterSymbols = &rasters;
    // The second row spells the prefix and the name in lower case, and it must still find the
    // library's "Pyrite". The third row has a plain number, which is a vector symbol, so three
    // rows give only two raster records.
    const QByteArray data = "SETUP:\t0\t-100\n"
                            "SYMBOL-COLUMN:\tSAMPLES\n-12\tB\\Pyrite\\255\\16777215\\B\t0.15\n"
                            "-40\tb\\pyrite\\0\\65535\\N\t0.2\t-50\n-71\t1\t0.15\nEND-DATA:\nEND-LOG:\n";
    const QString out = dir.filePath("rasters.qnt");
    TCompileOutcome r = CompileDataFile(write("rasters.dat", data), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const fixture::QntWalk walk = fixture::WalkQntFile(out);
    EXPECT_TRUE(walk.ok) << walk.error;
    EXPECT_EQ(walk.count(227), 2) << "two raster symbols";
    int raster = 0;
    for (const QString& c : play(out))
        raster += c.startsWith("DrawRasterSymbol(");
    EXPECT_EQ(raster, 2);

    // A name the library lacks is a bad symbol (error 25, column 1).
    r = CompileDataFile(write("unknown.dat", "SETUP:\t0\t-100\nSYMBOL-COLUMN:\tSAMPLES\n-12\tB\\Nothing\\0\\0\\N\t0.15\n"
                                             "END-DATA:\nEND-LOG:\n"),
                        dir.filePath("unknown.qnt"));
    // No compile after this one looks up a raster name: the remaining rows use numbers, which need
    // no library.
    gRasterSymbols = nullptr;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 25);
    EXPECT_EQ(r.column, 1);

    // A vector symbol is numbered from 1, as the editor's page compiles it.
    for (const char* symbol : {"0", "-3\\255"}) {
        // Adds the symbol text to a failure report, since both turns run the same checks.
        SCOPED_TRACE(symbol);
        r = CompileDataFile(write("zero.dat", QByteArray("SETUP:\t0\t-100\nSYMBOL-COLUMN:\tSAMPLES\n-12\t") + symbol +
                                                  "\t0.15\nEND-DATA:\nEND-LOG:\n"),
                            dir.filePath("zero.qnt"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, 25);
        EXPECT_EQ(r.column, 1);
    }
}

// The fixture of a borehole whose data file names raster symbols, a picture
// beside it by a relative name and a description that runs below the log's
// bottom, compiled from another working folder.
TEST_F(CompileFixture, RasterSymbolsRelativePictureAndHangingDescriptionFromAnotherFolder)
{
    TBMPList rasters;
    rasters.LoadFromFile(gLogSettings.FilesRasterSymbols);
    gRasterSymbols = &rasters;
    // At 10 units per inch the data's 50 units take 5 inches. The value replaces the 50 set by the
    // fixture and holds for both compiles.
    gLogSettings.CompileScale = 10;
    const QString fixtureDir = QStringLiteral(CORVANE_TEST_DATA "/hanging");
    const QString keep = QDir::currentPath();
    // The data file names its picture by a relative path. Working from a folder without that
    // picture shows that the path is resolved from the data file's own folder and not from the
    // current one.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString out = dir.filePath("hanging.qnt");
    TCompileOutcome r = CompileDataFile(fixtureDir + "/hanging.dat", out, fixtureDir + "/hanging.ldfx");
    // Linked instead of embedded, the picture is named by its full path.
    gLogSettings.CompileEmbedPictures = false;
    const QString linked = dir.filePath("linked.qnt");
    TCompileOutcome l = CompileDataFile(fixtureDir + "/hanging.dat", linked, fixtureDir + "/hanging.ldfx");
    gLogSettings.CompileEmbedPictures = true;
    // The folder and the symbol pointer go back before the outcomes are checked, so a failed
    // compile cannot leave them changed for later tests.
    QDir::setCurrent(keep);
    gRasterSymbols = nullptr;
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(l.ok) << l.message.toStdString();

    const fixture::QntWalk walk = fixture::WalkQntFile(out);
    EXPECT_TRUE(walk.ok) << walk.error;
    EXPECT_EQ(walk.count(227), 2) << "the two raster symbols of the symbol column";
    EXPECT_EQ(walk.count(220), 1) << "the core picture";
    EXPECT_LT(HeaderDouble(out, 16), -50.0) << "the last description hangs below the data's bottom of -50";
    // An embedded picture plays back with an empty file name and a byte count, while a linked one
    // carries its path. Both parts of the text are tested so that a linked picture does not count.
    int embedded = 0;
    for (const QString& c : play(out))
        embedded += c.startsWith("DrawRasterImage(\"\", 1, ") && c.contains(", bytes:");
    EXPECT_EQ(embedded, 1);
    const QString picture = QFileInfo(fixtureDir + "/pictures/core.png").absoluteFilePath();
    // If no picture was drawn, value(0) gives an empty string, and the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(play(linked).filter("DrawRasterImage(").value(0).startsWith("DrawRasterImage(\"" + picture + "\""));
}

// Calls the range check directly, without files or the fixture. An empty message means that the
// range is accepted.
TEST(CompileLimits, DepthRangesBeyondAnyBoreholeAreRefusedWithTheLimit)
{
    struct Case {
        double top, bottom, unitsPerInch;
        const char* wanted; // in the message; nullptr: accepted
    };
    // There are two limits. Exactly 1,000,000 units is still accepted, so that one is inclusive.
    // The last case stays under it with 999,999 units, but at 1 unit per inch that makes 999,999
    // inches, beyond the 100,000 allowed. NaN compares false with every number, so the check must
    // be built to refuse it rather than let it fall through.
    const Case cases[] = {
        {0, -100, 50, nullptr},
        {0, -1e6, 50, nullptr},             // 20,000 inches: accepted
        {0, -1e7, 50, "1000000 depth units"}, // a 21-byte file once wrote 365 MB
        {0, -1e10, 50, "1000000 depth units"},
        {0, 1e308, 50, "1000000 depth units"}, // LogBottom - 10 == LogBottom
        {0, std::nan(""), 50, "1000000 depth units"},
        {0, -999999, 1, "100000 inches"},
    };
    for (const Case& c : cases) {
        const QString message = CheckLogDepthRange(c.top, c.bottom, c.unitsPerInch);
        if (!c.wanted) {
            EXPECT_TRUE(message.isEmpty()) << c.bottom << ": " << message.toStdString();
        } else {
            EXPECT_TRUE(message.contains(QLatin1String(c.wanted))) << c.bottom << ": " << message.toStdString();
        }
    }
}

// The same limit met through a whole compile: it must come back as error 42 with the limit in the
// text, before a log file is created.
TEST_F(CompileFixture, ALogTooDeepToCompileIsRefusedWritingNothing)
{
    const QString out = dir.filePath("long.qnt");
    TCompileOutcome r = CompileDataFile(write("long.dat", "SETUP:\t0\t-10000000\n"), out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 42);
    EXPECT_TRUE(r.message.startsWith(QLatin1String("Compile Error# 42:"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QLatin1String("1000000 depth units"))) << r.message.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// A BITMAP row whose picture cannot be stored (a damaged picture larger than
// the renderer decodes whole, with its two clip values) fails the compile,
// naming the picture, instead of leaving it out of the log without a word.
TEST_F(CompileFixture, ABitmapRowPictureThatCannotBeStoredFailsTheCompile)
{
    QImage picture(4100, 4100, QImage::Format_RGB32);
    picture.fill(qRgb(90, 60, 30));
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buf, "PNG"));
    }
    // Frees about 67 MB (4100 x 4100 pixels of 4 bytes) before the compiles start; the PNG bytes
    // are enough from here on.
    picture = QImage();
    // The first half keeps the PNG's header, so the file still states its full size while its
    // pixel data breaks off.
    const QString cut = write("cut core.png", png.left(png.size() / 2));
    // The design of a bitmap column that embeds its pictures, clipped.
    const QString design = QStringLiteral(CORVANE_TEST_DATA "/hanging/hanging.ldfx");
    const QByteArray data = "SETUP:\t0\t-50\t0\t0\t120\nBITMAP:\tCORE\n-10\t-30\t" + cut.toUtf8() +
                            "\t100\t4000\nEND-DATA:\nEND-LOG:\n";
    const QString out = dir.filePath("cut.qnt");
    test::ScopedRecordingResponder rec;
    TCompileOutcome r = CompileDataFile(write("cut.dat", data), out, design);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(out));
    // The path in brackets must turn up in exactly one message: none would hide the cause, and two
    // would report it twice.
    int named = 0;
    for (const auto& m : rec.messages)
        named += m.text.contains("[" + cut + "]");
    EXPECT_EQ(named, 1) << r.message.toStdString();
    // The whole picture compiles, its clipped rows stored.
    const QString whole = write("whole core.png", png);
    // replace works in place, so it is given a copy of the constant data. Only the path differs,
    // so the damaged file is the one thing that separates the failing compile from the good one.
    const QByteArray good = QByteArray(data).replace(cut.toUtf8(), whole.toUtf8());
    TCompileOutcome w = CompileDataFile(write("whole.dat", good), out, design);
    EXPECT_TRUE(w.ok) << w.message.toStdString();
    int embedded = 0;
    for (const QString& c : play(out))
        embedded += c.startsWith("DrawRasterImage(\"\", 1, ") && c.contains(", bytes:");
    EXPECT_EQ(embedded, 1);
}
