// Pictures named by a compiled log or by a data file's BITMAP row, met by the
// tool a user runs: a picture that is a pipe nobody writes to, or a link to a
// device that never ends (/dev/zero), is refused in a message naming it,
// within seconds: a compiled log's pages are drawn without it, a data file's
// compile fails on it. A picture of any kind the readers take is drawn.
#include <gtest/gtest.h>

#include "support/ToolRun.h"

#include "support/DeclaredSizeJpeg.h"
#include "support/PictureKinds.h"
#include "support/QntFixtureWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// corvane_logrender with the arguments, in a home of its own.
test::ToolRun RunLogRender(const QTemporaryDir& dir, const QStringList& args)
{
    return test::RunTool(QStringLiteral("corvane_logrender"), args, test::ToolEnvironment(dir.filePath(QStringLiteral("home"))), 60000);
}

QStringList Pages(const QString& folder) { return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files); }

} // namespace

TEST(SpecialPictures, ACompiledLogsPictureThatIsAPipeOrADeviceIsNamedAndThePagesDrawn)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("core.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("scan.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case {
        const char* record;
        QString picture;
    };
    const Case cases[] = {{"picture file", fifo}, {"linked raster image", zero}, {"picture file", zero}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.picture.toStdString());
        const QString log = dir.filePath(QStringLiteral("log%1.qnt").arg(++n));
        fixture::QntFixtureWriter w;
        w.header303().color(0xFF).line(1, -120, 5, -120);
        if (QByteArray(c.record) == "picture file")
            w.pictureFile(1, -150, 3, -250, c.picture, 1, 0);
        else
            w.rasterImageLinked(1, -150, 3, -250, c.picture, 1, 1, 0);
        w.line(1, -300, 5, -300);
        ASSERT_TRUE(w.save(log));
        const QString out = dir.filePath(QStringLiteral("out%1").arg(n));
        QDir().mkpath(out);
        const test::ToolRun run = RunLogRender(dir, {log, out, QStringLiteral("40")});
        ASSERT_TRUE(run.finished) << "still drawing after a minute: " << run.errors.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_TRUE(run.errors.contains(c.picture)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("not a regular file"))) << run.errors.toStdString();
        EXPECT_FALSE(Pages(out).isEmpty()) << run.errors.toStdString();
    }
}

// The same pictures named by a BITMAP row of a data file: not a regular
// file, the compile fails naming it, and no page is drawn.
TEST(SpecialPictures, ADataFilesBitmapRowNamingADeviceOrAPipeFailsTheCompileByName)
{
    QTemporaryDir dir;
    const QString zero = dir.filePath(QStringLiteral("core.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = dir.filePath(QStringLiteral("scan.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A design with a picture column named CORE.
    const QString design = QStringLiteral(CORVANE_SOURCE_DIR "/tests/design/data/body_columns.ldfx");
    int n = 0;
    for (const QString& picture : {zero, fifo}) {
        SCOPED_TRACE(picture.toStdString());
        const QString data = dir.filePath(QStringLiteral("well%1.dat").arg(++n));
        {
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("SETUP:\t0\t-100\nBITMAP:\tCORE\n0\t-10\t" + picture.toUtf8() + "\nEND-DATA:\nEND-LOG:\n");
        }
        const QString out = dir.filePath(QStringLiteral("out%1").arg(n));
        QDir().mkpath(out);
        const test::ToolRun run = RunLogRender(dir, {data, out, design, QStringLiteral("40")});
        ASSERT_TRUE(run.finished) << "still compiling after a minute: " << run.errors.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(picture)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("not a regular file"))) << run.errors.toStdString();
        EXPECT_TRUE(Pages(out).isEmpty()) << run.errors.toStdString();
    }
}

// A linked progressive JPEG beyond the decoder's coefficient bound, met by
// the tool a user runs to draw a log: named by a compiled log, and by a data
// file's BITMAP row (compiled with a design whose picture column links it).
// The picture is refused in a message naming it and the reason: drawing a
// compiled log, its pages are drawn without it; a data file's compile fails
// on it, as on any picture that cannot be stored.
TEST(SpecialPictures, AProgressiveJpegBeyondTheBoundIsNamedWhereTheLogIsDrawn)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("progressive core.jpg"));
    {
        const QByteArray jpeg = test::ProgressiveJpegDeclaring(16384, 16384);
        ASSERT_FALSE(jpeg.isEmpty());
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    const QString log = dir.filePath(QStringLiteral("log.qnt"));
    {
        fixture::QntFixtureWriter w;
        w.header303().color(0xFF).line(1, -120, 5, -120);
        w.rasterImageLinked(1, -150, 3, -250, picture, 1, 1, 0);
        w.line(1, -300, 5, -300);
        ASSERT_TRUE(w.save(log));
    }
    const QString data = dir.filePath(QStringLiteral("well.dat"));
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SETUP:\t0\t-100\nBITMAP:\tCORE\n0\t-10\t" + picture.toUtf8() + "\nEND-DATA:\nEND-LOG:\n");
    }
    const QString design = QStringLiteral(CORVANE_SOURCE_DIR "/tests/design/data/body_columns.ldfx");
    const struct {
        const char* what;
        QString input;
        bool compiled; // a data file is compiled with the design first
    } cases[] = {{"compiled log", log, false}, {"data file", data, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir.filePath(QStringLiteral("out%1").arg(++n));
        QDir().mkpath(out);
        QStringList args{c.input, out};
        if (c.compiled)
            args << design;
        args << QStringLiteral("40");
        const test::ToolRun run = RunLogRender(dir, args);
        ASSERT_TRUE(run.finished) << "still drawing after a minute: " << run.errors.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_TRUE(run.errors.contains(picture)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Progressive JPEG picture too large"))) << run.errors.toStdString();
        if (c.compiled)
            EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot be stored in the compiled log"))) << run.errors.toStdString();
        else
            EXPECT_FALSE(Pages(out).isEmpty()) << run.errors.toStdString();
    }
}

// A BITMAP row naming a kind the log used to leave linked (a GIF, a
// run-length Targa, a four-colour JPEG without JFIF, a big-endian TIFF) is
// drawn by the tool a user runs: its picture's colour fills the column.
TEST(SpecialPictures, ADataFilesBitmapRowOfEveryKindIsDrawnByTheTool)
{
    QTemporaryDir dir;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QString design = QStringLiteral(CORVANE_SOURCE_DIR "/tests/design/data/body_columns.ldfx");
    const struct {
        const char* name;
        QByteArray bytes;
    } kinds[] = {{"core.gif", picturekinds::GifOf(red, false, -1)},
                 {"core.tga", picturekinds::TgaOf(red, 10, 24, false, false)},
                 {"core.jpg", picturekinds::JpegCmykOf(red)},
                 {"core.tif", picturekinds::TiffOf(dir.filePath(QStringLiteral("scratch.tif")), red, {.bigEndian = true})}};
    int n = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString picture = dir.filePath(QString::fromLatin1(k.name));
        const QString data = dir.filePath(QStringLiteral("well%1.dat").arg(++n));
        {
            QFile p(picture), f(data);
            ASSERT_TRUE(p.open(QIODevice::WriteOnly) && f.open(QIODevice::WriteOnly));
            p.write(k.bytes);
            f.write("SETUP:\t0\t-100\nBITMAP:\tCORE\n0\t-100\t" + picture.toUtf8() + "\nEND-DATA:\nEND-LOG:\n");
        }
        const QString out = dir.filePath(QStringLiteral("out%1").arg(n));
        QDir().mkpath(out);
        const test::ToolRun run = RunLogRender(dir, {data, out, design, QStringLiteral("40")});
        ASSERT_TRUE(run.finished) << "still compiling after a minute: " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList pages = Pages(out);
        ASSERT_FALSE(pages.isEmpty()) << run.errors.toStdString();
        // The column CORE lies 5.875 to 6.5 inches from the page's left.
        const QImage page(QDir(out).filePath(pages.first()));
        int redPixels = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 5 * 40 + 36; x < 6 * 40 + 19; ++x) {
                const QRgb p = page.pixel(x, y);
                redPixels += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        EXPECT_GT(redPixels, 40) << "the column is empty";
    }
}
