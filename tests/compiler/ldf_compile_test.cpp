// A log compiled with an older binary design (.ldf) draws its columns.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "compiler/CompileDataFile.h"
#include "design/LdfFile.h"
#include "foundation/Settings.h"
#include "platform/Bytes.h"
#include "platform/SafeFile.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a design in memory as header, extension and one component record. The setters take byte
// offsets into the record, so a wrong offset silently fills another field. The header's count has
// to match the number of records appended.
QByteArray CurveDesign()
{
    TLdfHeader h;
    h.version = QStringLiteral("LDF2005");
    h.count = 1;
    h.pageHeight = 11.0;
    h.pageWidth = 8.5;
    h.header1Height = 1.0;
    h.gridSize = 10;
    h.unitsInches = true;
    TLDComp c;
    c.setType(etCurve);
    c.setU8(113, dsBody);
    c.setLocation(TInchRect{3.6, 0.0, 5.0, 1.0});
    c.setStr(48, 64, QStringLiteral("GAMMA"));
    c.setI32(0, 0x0000FF);
    c.setF32(120, 0.0f);
    c.setF32(124, 100.0f);
    c.setFlag(128, true);
    c.setReal6(184, 10.0); // depth grid: minor every 10, major every 50
    c.setReal6(190, 50.0);
    c.setFlag(210, true);  // plotted
    c.setFlag(328, true);
    return PackLdfHeader(h) + PackLdfExtension(h) + c.record;
}

} // namespace

TEST(LdfCompile, ACurveOfAnLdfDesignIsDrawnWithItsDepthGrid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    // Set after the load, so that the loaded values do not replace them.
    gLogSettings.CompileScale = 50;
    gLogSettings.CompilePositiveDepth = false;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString p = dir.filePath(QString::fromLatin1(name));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    };
    const QString design = write("old.ldf", CurveDesign());
    // The curve carries the name GAMMA, the same as the design's component, and the log runs from
    // 0 down to -100.
    const QString data = write("small.dat", "SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t10\n-50\t80\n-100\t40\nEND-DATA:\nEND-LOG:\n");
    const QString out = dir.filePath("small.qnt");
    const TCompileOutcome r = CompileDataFile(data, out, design);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList calls = compilertest::PlayFile(out)->callTexts();
    // -10 and -90 are minor grid lines and -50 is a major one; each spans the column from 3.6 to
    // 5.
    for (int d : {-10, -50, -90})
        EXPECT_TRUE(calls.contains(QStringLiteral("DrawLine(3.6, %1, 5, %1)").arg(d))) << d;
}

namespace {

// A design from before 2001: one vertical body line at 3 inches.
QByteArray Pre2001Design()
{
    // The header takes 14 bytes: a 16-bit count of one record and two 6-byte reals.
    plat::ByteWriter w;
    w.u16(1);
    w.real48(1.0);
    w.real48(-1.0);
    plat::ByteWriter rec;
    rec.u8(14);
    for (double v : {3.0, 0.0, 3.0, 1.0})
        rec.real48(v);
    rec.real48(3.0); // position
    rec.i16(0);      // pen width
    rec.i32(0);      // pen colour
    rec.u8(0);       // pen style
    QByteArray r = rec.data();
    // The fields above fill 38 bytes (1 + 24 + 6 + 2 + 4 + 1), so 123 zero bytes bring the record
    // to its fixed 161.
    r.append(QByteArray(161 - r.size(), '\0'));
    return w.data() + r;
}

// Lists what a compile left behind, in the folder of this process and under a fixed name in the
// shared one. The second entry is worded differently so that a failure tells which place it was.
QStringList ConvertedCopies()
{
    QStringList found = QDir(plat::ProcessTempFolder()).entryList({QStringLiteral("*.LDF")}, QDir::Files);
    if (QFile::exists(QDir(QDir::tempPath()).filePath(QStringLiteral("UNTITLED.LDF"))))
        found << QStringLiteral("UNTITLED.LDF in the shared temporary folder");
    return found;
}

} // namespace

// A design from before 2001 compiles through a converted copy of this
// process's own, which is gone when the compile ends; the design file itself
// is left as it was.
TEST(LdfCompile, APre2001DesignCompilesThroughACopyThatIsRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    gLogSettings.CompileScale = 50;
    gLogSettings.CompilePositiveDepth = false;
    // A copy left in the shared folder by something else would otherwise be counted against this
    // test.
    QFile::remove(QDir(QDir::tempPath()).filePath(QStringLiteral("UNTITLED.LDF")));
    const QString design = dir.filePath("ancient.ldf");
    {
        // The scope closes the file, so its bytes are on disk before the compile opens it.
        QFile f(design);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pre2001Design());
    }
    const QString data = dir.filePath("small.dat");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // There is a depth range but no data, so the line looked for below can come only from the
        // design.
        f.write("SETUP:\t0\t-100\nEND-LOG:\n");
    }
    // The second run shows that the first one's conversion and clean-up do not stand in the way of
    // another compile of the same design.
    for (int run = 0; run < 2; ++run) {
        const QString out = dir.filePath(QStringLiteral("small%1.qnt").arg(run));
        const TCompileOutcome r = CompileDataFile(data, out, design);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const QStringList calls = compilertest::PlayFile(out)->callTexts();
        bool line = false;
        // The x is matched by its leading digits only, which lets a slight shift from the
        // conversion pass. The end at -100 shows that the body line is stretched to the base of
        // the log.
        for (const QString& c : calls)
            line = line || (c.startsWith(QStringLiteral("DrawLine(3.0")) && c.endsWith(QStringLiteral(", -100)")));
        EXPECT_TRUE(line) << calls.join("\n").toStdString();
        EXPECT_EQ(ConvertedCopies(), QStringList()) << run;
    }
    QFile f(design);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The builder gives the same bytes each time, so this compares the whole file.
    EXPECT_EQ(f.readAll(), Pre2001Design());
}
