// A log compiled with an older binary design (.ldf) draws its columns.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "compiler/CompileDataFile.h"
#include "design/LdfFile.h"
#include "foundation/Settings.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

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
    const QString data = write("small.dat", "SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t10\n-50\t80\n-100\t40\nEND-DATA:\nEND-LOG:\n");
    const QString out = dir.filePath("small.qnt");
    const TCompileOutcome r = CompileDataFile(data, out, design);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList calls = compilertest::PlayFile(out)->callTexts();
    for (int d : {-10, -50, -90})
        EXPECT_TRUE(calls.contains(QStringLiteral("DrawLine(3.6, %1, 5, %1)").arg(d))) << d;
}
