// The plot tool as a user starts it: the listing, the operations, the
// picture and the refusal of a damaged file.
#include <gtest/gtest.h>

#include "EveryRecord.h"
#include "PlotFixture.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace plotfixture;

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

ToolRun Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_plot"), args);
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(PlotTool, ListsEveryRecordWithEveryFieldAsWritten)
{
    QTemporaryDir dir;
    const EveryRecordFile every = MakeEveryRecordFile();
    const QString path = dir.filePath("every.gm6");
    ASSERT_TRUE(every.file.save(path));
    const ToolRun r = Tool({path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "version QW32F");
    EXPECT_EQ(lines[1], "dimensions xmin=0 xmax=50 ymin=0 ymax=40 zmin=0 zmax=1");
    for (const WrittenRecord& rec : every.records) {
        const QString tag = QStringLiteral(" type=%1 ").arg(rec.type);
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(tag); });
        ASSERT_NE(it, lines.end()) << rec.type;
        const QString line = *it + QLatin1Char(' ');
        for (const QString& field : rec.fields)
            EXPECT_TRUE(line.contains(QLatin1Char(' ') + field + QLatin1Char(' ')))
                << rec.type << " " << field.toStdString();
        for (const QString& item : rec.items)
            EXPECT_TRUE(line.contains(item)) << rec.type << " " << item.toStdString();
    }
}

TEST(PlotTool, OperationsPictureAndRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gm6");
    ASSERT_TRUE(PlotFile(0, 100, 0, 50).layer(0, 1).record(43, Line(0, 0, 0, 100, 50, 0, 1, 255)).save(path));
    const ToolRun ops = Tool({path, "--ops"});
    ASSERT_EQ(ops.code, 0) << ops.err.toStdString();
    EXPECT_EQ(ops.out.trimmed(), "line layer=0 pen=0/1/255 color=255 (0,0) (100,50)");

    const QString png = dir.filePath("two.png");
    const ToolRun pic = Tool({path, "--png", png, "--dpi", "50", "--scale", "50"});
    ASSERT_EQ(pic.code, 0) << pic.err.toStdString();
    const QImage img(png);
    ASSERT_EQ(img.size(), QSize(102, 52)); // 2 x 1 inches at 50 dpi, and a pixel each side
    EXPECT_EQ(img.pixel(1, 51) & 0xFFFFFF, 0xFF0000u);  // the line starts at the bottom-left (x 0 + 1, y last row)
    EXPECT_EQ(img.pixel(101, 1) & 0xFFFFFF, 0xFF0000u); // and ends at the top-right, both end pixels painted

    const QString bad = dir.filePath("bad.gm6");
    ASSERT_TRUE(PlotFile().record(44, Polyline(0, 1 << 30), Points({{0, 0}})).save(bad));
    for (const QStringList& args : {QStringList{bad}, QStringList{bad, "--ops"}, QStringList{bad, "--png", png}}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(bad)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("record 2 (type 44)")) << r.err.toStdString();
    }
    const QString old = dir.filePath("old.gm6");
    ASSERT_TRUE(PlotFile(0, 1, 0, 1, QByteArray("QW31\0\0\0\0", 8)).save(old));
    const ToolRun r = Tool({old});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("not a plot file")) << r.err.toStdString();
}
