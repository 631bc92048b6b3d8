// The compiled logs of the shipped sample and of a set of data files that
// reach every parser path (number forms, separators, reversed curves, long
// descriptions, Windows-1252 and UTF-8 text) compared byte for byte, through
// their SHA-256, with the logs the compiler wrote when these were taken. A
// change to the data path that alters one byte of a log fails here.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "compiledlog/CorvObject.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "support/TestSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace {

struct ChecksumFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.CompileEmbedPictures = false;
    }
    void TearDown() override { gLogSettings.CompileEmbedPictures = false; }
    QString write(const QString& name, const QByteArray& text)
    {
        QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }
    // The SHA-256 of the log compiled from `data` with `design` (empty: the
    // sample design), or the failure's message.
    std::string compileSum(const QString& data, const QString& design = {})
    {
        const QString out = dir.filePath("out.qnt");
        QFile::remove(out);
        const TCompileOutcome r = CompileDataFile(data, out, design);
        if (!r.ok)
            return "failed: " + r.message.toStdString();
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return "no log";
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    }
    QTemporaryDir dir;
};

const QString kSample = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat");

const char* kSmallData = "SETUP:\t0\t-100\n"
                         "LITH:\tLITHOLOGY\n0\t-40\tsand^\n-40\t-100\tshale^\nEND-DATA:\n"
                         "CURVE:\tGAMMA\n0\t10\n-50\t80\n-100\t40\nEND-DATA:\n"
                         "CURVE:\tRESISTIVITY\n0\t5\n-100\t50\nEND-DATA:\nEND-LOG:\n";

// Curves in every number form the parser meets: signs, exponents, leading
// and trailing points, blanks for separators, missing values, CR LF and LF
// line ends, comment and blank lines, and an ascending curve that is turned.
QByteArray NumberForms()
{
    QByteArray d = "SETUP:\t0\t-100\n";
    d += "CURVE:\tGAMMA\r\n";
    for (int i = 0; i <= 400; ++i) {
        const double depth = -i * 0.25;
        const double v = 50 + 45 * std::sin(i * 0.05);
        switch (i % 8) {
        case 0: d += QByteArray::number(depth, 'f', 2) + '\t' + QByteArray::number(v, 'f', 3) + "\r\n"; break;
        case 1: d += QByteArray::number(depth, 'e', 6) + '\t' + QByteArray::number(v, 'E', 4) + "\n"; break;
        case 2: d += QByteArray::number(depth, 'g', 9) + "   " + QByteArray::number(v, 'g', 12) + "\r\n"; break;
        case 3: d += QByteArray::number(depth, 'f', 3) + "\t+" + QByteArray::number(v, 'f', 1) + "\t\r\n"; break;
        case 4: d += QByteArray::number(depth, 'f', 2) + "\t\r\n"; break; // missing value
        case 5: d += " " + QByteArray::number(depth, 'f', 2) + "\t " + QByteArray::number(v / 100, 'f', 4).mid(1) + "\r\n"; break;
        case 6: d += QByteArray::number(depth, 'f', 2) + "\t" + QByteArray::number(std::floor(v)) + ".\r\n"; break;
        default: d += "\t\t\r\n:comment\r\n<tag>\r\n" + QByteArray::number(depth, 'f', 2) + "\t1e-3\r\n"; break;
        }
    }
    d += "END-DATA:\r\n";
    d += "CURVE:\tRESISTIVITY\n";
    for (int i = 0; i <= 300; ++i)
        d += QByteArray::number(-100 + i / 3.0, 'f', 6) + "\t" + QByteArray::number(1 + i * 0.7, 'f', 5) + "\n";
    d += "END-DATA:\n";
    d += "MULTICURVE:\n\"SP\"  \"GAMMA2\"\n";
    for (int i = 0; i <= 200; ++i)
        d += QByteArray::number(-i * 0.5, 'f', 1) + "\t" + QByteArray::number(-20 + i * 0.1, 'f', 2) +
             (i % 5 ? "\t" + QByteArray::number(i, 'f', 0) : QByteArray()) + "\n";
    d += "END-DATA:\nEND-LOG:\n";
    return d;
}

// Text sections with Windows-1252 characters, long and multi-line
// descriptions and contact lines.
QByteArray Texts1252()
{
    QByteArray d = "SETUP:\t0\t-100\n"
                   "EDIT-TEXT:\tBOREHOLE\nSondage \xE9t\xE9 \xB0""C\n"
                   "NOTE-TEXT:\tDRILLER\nNotes \xA7 1\nsecond line\nthird^\n"
                   "LITH:\tLITHOLOGY\n"
                   "0\t-10\tsand\nFine \xE9paisse sand,\n  well sorted.^2/3/255\n"
                   "-10\t-35.5\tshale^\n"
                   "-35.5\t-60\tlimestone\nGrey, ";
    for (int i = 0; i < 40; ++i)
        d += "fossiliferous with shell fragments ";
    d += "^\n-60\t-100\tclay^0/1/0\nEND-DATA:\n"
         "TEXT-COLUMN:\tCOMMENTS\n-10\tWater strike \xE0 10 m^\n-50\tLost\ncirculation^\nEND-DATA:\n"
         "VERT-TEXT:\tUNITS\n0\t-50\tGlacial d\xE9p\xF4ts\nEND-DATA:\n"
         "END-LOG:\n";
    return d;
}

// Curves longer than any read block or row window, one given bottom up, with
// gaps.
QByteArray LongCurves()
{
    QByteArray d = "SETUP:\t0\t-1000\nCURVE:\tGAMMA\n";
    for (int i = 0; i <= 100000; ++i)
        d += QByteArray::number(-i * 0.01, 'f', 2) + '\t' + QByteArray::number(50 + 45 * std::sin(i * 0.003), 'f', 3) + "\r\n";
    d += "END-DATA:\nCURVE:\tRESISTIVITY\n";
    for (int i = 60000; i >= 0; --i)
        d += QByteArray::number(-i / 60.0, 'f', 4) + '\t' +
             (i % 997 == 0 ? QByteArray() : QByteArray::number(2 + 100 * std::fabs(std::cos(i * 0.001)), 'f', 2)) + "\n";
    d += "END-DATA:\nEND-LOG:\n";
    return d;
}

} // namespace

TEST_F(ChecksumFixture, CompiledLogsKeepTheirBytes)
{
    QString grid;
    ASSERT_TRUE(plat::ReadTextFile(gLogSettings.FilesFormat, grid, plat::kTextRead));
    grid.replace("<INTERVAL>50</INTERVAL>", "<INTERVAL>25</INTERVAL>");
    const QString gridDesign = write("grid.ldfx", grid.toUtf8());
    QByteArray utf8 = plat::FromWindows1252(Texts1252()).toUtf8();

    struct Case {
        const char* name;
        QString data;
        QString design;
        bool embed;
        const char* sum;
    };
    const Case cases[] = {
        {"sample", kSample, {}, false,
         "3582db1f29a11b4c398d595b0f58dddc726ecdb66b32b6dbe3f51354e4949d1b"},
        {"sample embedded", kSample, {}, true,
         "9013cf3e0f6fbe72abea4c4fd00bae8684fc8089f0bcd9fc11a5b68bf79790b3"},
        {"small", write("small.dat", kSmallData), {}, false,
         "956c0657944ff8b4cc0f791ba66c3582c974ceed9fdb93cd3b3bdc825ae26248"},
        {"small, grid every 25", write("small.dat", kSmallData), gridDesign, false,
         "bb5d16b2a15e047944c902c06703c02e2a48fb80501feacbd3488b638658d5df"},
        {"every section", write("all.dat", compilertest::EverySectionData()), {}, false,
         "41368d767305436cafa9b212429d85567cdddbf5bfed6f7ec03890dbfa63d8dd"},
        {"number forms", write("numbers.dat", NumberForms()), {}, false,
         "9456f77088c7b71e79dd58db2cb0481b92720c40cfe18fd71bd0a18aaa0b29ad"},
        {"Windows-1252 texts", write("texts.dat", Texts1252()), {}, false,
         "b3872d00dfc08825ce58107a572781496dba1277af69c757f90446e50dd6ad8f"},
        {"UTF-8 texts", write("texts8.dat", "\xEF\xBB\xBF" + utf8), {}, false,
         "b3872d00dfc08825ce58107a572781496dba1277af69c757f90446e50dd6ad8f"},
        {"UTF-8 texts without a mark", write("texts8b.dat", utf8), {}, false,
         "b3872d00dfc08825ce58107a572781496dba1277af69c757f90446e50dd6ad8f"},
        {"long curves", write("long.dat", LongCurves()), {}, false,
         "8dc13a747739803f7f33d287dbf111e393d6767abb8b3fdaf39ce009caee3a0b"},
        // Refused files keep their error, line and column.
        {"bad depth", write("bad1.dat", "SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t1\n\n-1\t2\n-2x\t3\nEND-DATA:\n"), {}, false,
         "failed: Compile Error# 32:Invalid number in the depth column. Borehole=bad1 Section=CURVE:\tGAMMA Line #=5 Column=0 Row #=3"},
        {"swapped interval", write("bad2.dat", "SETUP:\t0\t-100\nLITH:\tLITHOLOGY\n0\t-10\tsand^\n-20\t-10\tclay^\nEND-DATA:\n"), {}, false,
         "failed: Compile Error# 32:Invalid number in the depth column. Borehole=bad2 Section=LITH:\tLITHOLOGY Line #=3 Column=0 Row #=2"},
        {"text too long", write("bad3.dat", "SETUP:\t0\t-100\nTEXT-COLUMN:\tCOMMENTS\n-10\t" + QByteArray(2100, 'x') + "\n^\nEND-DATA:\n"), {}, false,
         "failed: Compile Error# 21:Missing description terminatoion character \r     or more than 20 lines of text. Borehole=bad3 Section=TEXT-COLUMN:\tCOMMENTS Line #=2 Column=2 Row #=1"},
        {"bad value", write("bad4.dat", "SETUP:\t0\t-100\nORIENTATION:\tDEPTH\n0\t0\t90\n-1\t1\tq\nEND-DATA:\n"), {}, false,
         "failed: Compile Error# 15:Improper number entry or format. Borehole=bad4 Section=ORIENTATION:\tDEPTH Line #=3 Column=2 Row #=2"},
        {"no setup", write("bad5.dat", "CURVE:\tGAMMA\n0\t1\nEND-DATA:\n"), {}, false,
         "failed: Compile Error# 41:The SETUP command is missing. Borehole=bad5 Section=CURVE:\tGAMMA Line #=2 Column=0"},
    };
    // The same logs with the columns in memory, moved to files midway and
    // in files from the start.
    const struct {
        const char* name;
        qint64 perColumn, total;
    } keepings[] = {
        {"as the program keeps them", TBinaryData::kColumnMemoryBound, TBinaryData::kStoreMemoryBound},
        {"moved midway", 2000, qint64(64) << 20},
        {"in files", 0, 0},
    };
    for (const auto& keeping : keepings) {
        SCOPED_TRACE(keeping.name);
        TBinaryData::SetMemoryBounds(keeping.perColumn, keeping.total);
        for (const Case& c : cases) {
            gLogSettings.CompileEmbedPictures = c.embed;
            EXPECT_EQ(compileSum(c.data, c.design), std::string(c.sum)) << c.name;
        }
    }
    TBinaryData::ResetMemoryBounds();
}

// Every page drawn with the line index (built by a first play of another
// page) is the page a full play draws, pixel for pixel, for the sample and
// the data files above; the long curves are passed over in part.
TEST_F(ChecksumFixture, PagesDrawnWithTheLineIndexMatchAFullPlay)
{
    struct Case {
        const char* name;
        QString data;
        bool passesOver; // some stretch lies off some page
    };
    const Case cases[] = {
        {"sample", kSample, false},
        {"small", write("small.dat", kSmallData), false},
        {"every section", write("all.dat", compilertest::EverySectionData()), false},
        {"number forms", write("numbers.dat", NumberForms()), false},
        {"Windows-1252 texts", write("texts.dat", Texts1252()), false},
        {"long curves", write("long.dat", LongCurves()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("%1.qnt").arg(c.name));
        const TCompileOutcome r = CompileDataFile(c.data, out, {});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        constexpr int kDpi = 40;
        corv_object full, indexed;
        full.UseLineIndex = false;
        full.FileName = indexed.FileName = out;
        full.RenderPage(0, kDpi, false);
        const int pages = full.PageCount();
        ASSERT_GT(pages, 0);
        indexed.RenderPage(pages - 1, kDpi, false); // builds the index
        ASSERT_TRUE(indexed.LineIndexReady());
        std::size_t passedOver = 0;
        for (int page = 0; page < pages; ++page) {
            const QImage expected = full.RenderPage(page, kDpi, false);
            const QImage got = indexed.RenderPage(page, kDpi, false);
            EXPECT_EQ(full.LineStretchesPassedOver(), 0u);
            passedOver += indexed.LineStretchesPassedOver();
            ASSERT_FALSE(expected.isNull());
            EXPECT_TRUE(got == expected) << "page " << page + 1 << " of " << pages;
            EXPECT_TRUE(indexed.LastError() == full.LastError());
        }
        if (c.passesOver) {
            EXPECT_GT(pages, 1);
            EXPECT_GT(passedOver, 0u);
        }
    }
}

// What the sums stand for, checked against the data files themselves: the
// texts of each file reach the log decoded (the three encodings alike), the
// lithology intervals lie at the depths of their rows, and the depth scale
// labels every 10 units of the SETUP interval.
TEST_F(ChecksumFixture, CompiledLogsHoldWhatTheirDataSay)
{
    auto calls = [&](const QString& data) {
        const QString out = dir.filePath("held.qnt");
        QFile::remove(out);
        const TCompileOutcome r = CompileDataFile(data, out, {});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.ok ? compilertest::PlayFile(out)->callTexts() : QStringList();
    };
    auto has = [](const QStringList& c, const QString& start) {
        for (const QString& t : c)
            if (t.startsWith(start))
                return true;
        return false;
    };

    const QStringList small = calls(write("small.dat", kSmallData));
    EXPECT_TRUE(has(small, QStringLiteral("DrawTextBox(\"sand\", 10, 1.6875, 0, 3.5125, -40,")));
    EXPECT_TRUE(has(small, QStringLiteral("DrawTextBox(\"shale\", 10, 1.6875, -40, 3.5125, -100,")));
    for (int d = 0; d <= 100; d += 10)
        EXPECT_TRUE(has(small, QStringLiteral("DrawClampedText(0, 0, 0.35, %1, \"%2\"").arg(-d).arg(d))) << d;
    EXPECT_FALSE(has(small, QStringLiteral("DrawClampedText(0, 0, 0.35, -110,")));

    const QByteArray utf8 = plat::FromWindows1252(Texts1252()).toUtf8();
    const QString files[] = {write("texts.dat", Texts1252()), write("texts8.dat", "\xEF\xBB\xBF" + utf8),
                             write("texts8b.dat", utf8)};
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const QStringList t = calls(f);
        EXPECT_TRUE(has(t, QStringLiteral("DrawSectionStaticText(0, 10, 1.6, 0.45, 0, 0, 65535, \"Sondage \u00e9t\u00e9 \u00b0C\"")));
        EXPECT_TRUE(has(t, QStringLiteral("DrawSectionTextBox(1, 0, 0.4, 0.99, 8.2, 1.31, 1, 0, 16777215, 29, \"Notes \u00a7 1\r\nsecond line\r\nthird\"")))
            << t.filter("Notes").join("|").toStdString();
        // The description's lines as the editor joins them, the blanks that
        // start its second line kept.
        EXPECT_TRUE(has(t, QStringLiteral("DrawTextBox(\"sand: Fine \u00e9paisse sand,   well sorted.\"")));
        EXPECT_TRUE(has(t, QStringLiteral("DrawTextBox(\"Water strike \u00e0 10 m\", 8, 7.8, -10,")));
        EXPECT_TRUE(has(t, QStringLiteral("DrawTextBox(\"Lost circulation\", 8, 7.8, -50,")));
    }

    const QStringList sample = calls(kSample);
    for (const char* text : {"BH-1 Kestrel Flats", "Northfield Water Board", "2026-03-14", "R. Aldous"}) {
        bool found = false;
        for (const QString& c : sample)
            found = found || (c.startsWith(QStringLiteral("DrawSection")) && c.contains(QStringLiteral("\"%1\"").arg(QLatin1String(text))));
        EXPECT_TRUE(found) << text;
    }
}
