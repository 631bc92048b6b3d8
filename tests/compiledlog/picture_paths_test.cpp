// A picture named by a BITMAP row reaches the page whatever its kind and
// however the log holds it: every kind the readers take, embedded and linked
// (the compile's embed setting on and off), as a picture or as a strip of
// its rows, clipped to some of its rows and not, is drawn with its own
// pixels, as ImageMagick decodes its file; a picture that cannot be drawn
// fails the writing, naming it.
#include <gtest/gtest.h>

#include "CorvTestUtil.h"
#include "compiledlog/LogExport.h"
#include "compiledlog/RecordingDevice.h"
#include "foundation/Pictures.h"
#include "platform/MetafilePlayer.h"
#include "support/HeldPages.h"
#include "support/ImageMagickDecode.h"
#include "support/PictureKinds.h"
#include "support/RecordingResponder.h"

#include <QDir>
#include <QProcess>

#include <sys/stat.h>

using namespace corvtest;
using fixture::QntFixtureWriter;
using fixture::OnePageHeader;
using fixture::QntHeaderFields;

namespace {

int BodyY(double depth, int ppi) { return Px(1.25, ppi) + Px(-depth / 100.0, ppi); }

std::unique_ptr<TRecordingDevice> Device(bool embed)
{
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = embed;
    SetDeviceSettingsProvider([s] { return s; });
    dev->NewFile();
    SetDeviceSettingsProvider(nullptr);
    return dev;
}

// How a BITMAP row reaches the log.
struct Path {
    bool embed;   // the compile's "Embed" setting
    bool picture; // a picture record (the column's own option), else a strip
    bool clipped; // the row names some of the picture's rows
};

// The first page of a log whose BITMAP row names `file` (its rows first ..
// limit when clipped) at 1 .. 3 inches across and depths 100 .. 300, drawn
// at ppi; a null image when it could not be drawn, and a failure for every
// word said.
QImage DrawnOnPage(const QTemporaryDir& dir, const QString& file, Path path, int first, int limit, int ppi)
{
    test::ScopedRecordingResponder messages;
    auto dev = Device(path.embed);
    const int from = path.clipped ? first : -1, to = path.clipped ? limit : -1;
    if (path.picture)
        dev->WriteRasterImage(file, 0, 1, -100, 3, -300, 1, from, to, 1);
    else
        dev->WriteRasterStrip(file, 0, 1, -100, 3, -300, 1, 1, from, to);
    QntFixtureWriter w;
    w.header303(OnePageHeader()).rawBytes(dev->Stream().mid(401));
    QString error;
    const QImage page = RenderFixture(dir, w, QStringLiteral("log"), 0, ppi, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const auto& m : messages.messages)
        ADD_FAILURE() << m.text.toStdString();
    return page;
}

} // namespace

TEST(PicturePaths, EveryKindIsDrawnOnEveryPathOfTheLog)
{
    QTemporaryDir dir;
    const QImage src = picturekinds::Blocks();
    const int ppi = 60;
    const QRect place(PxX(1, ppi), BodyY(-100, ppi), PxX(3, ppi) - PxX(1, ppi), BodyY(-300, ppi) - BodyY(-100, ppi));
    if (!imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the pictures have no reference";
    for (const picturekinds::PictureKind& kind : picturekinds::EveryKind(src, dir.path())) {
        // The picture as ImageMagick decodes its file; a drawing (WMF, EMF),
        // which ImageMagick cannot read here, is played by our own player.
        const bool drawing =
            plat::DetectMetafileKind(picturekinds::ReadAll(kind.file)) != plat::MetafileKind::Unknown;
        QString why;
        const QImage own = drawing ? LoadPictureQuietly(kind.file, &why) : imagemagick::Decode(kind.file, &why);
        ASSERT_FALSE(own.isNull()) << kind.name.toStdString() << ": " << why.toStdString();
        const int h = own.height(), first = h / 3, limit = 2 * h / 3;
        for (const Path path : {Path{true, true, false}, Path{true, true, true}, Path{true, false, false},
                                Path{true, false, true}, Path{false, true, false}, Path{false, false, false},
                                Path{false, false, true}}) {
            SCOPED_TRACE(kind.name.toStdString() + (path.embed ? ", embedded" : ", linked") +
                         (path.picture ? ", picture" : ", strip") + (path.clipped ? ", clipped" : ""));
            const QImage page = DrawnOnPage(dir, kind.file, path, first, limit, ppi);
            ASSERT_FALSE(page.isNull());
            QImage shown = path.clipped ? own.copy(0, first, own.width(), limit - first) : own;
            if (drawing && !(path.embed && path.clipped)) {
                // A drawing is played at the size it is drawn: its rows
                // drawn over the place (embedded and clipped, its rows are
                // stored as a picture of them).
                const int rows = path.clipped ? limit - first : h;
                const double k = double(place.height()) / rows;
                const QImage whole = plat::RenderMetafileFileToImage(
                    kind.file, plat::Size{place.width(), int(std::lround(h * k))});
                shown = whole.copy(0, int(std::lround(path.clipped ? first * k : 0)), place.width(), place.height());
            }
            EXPECT_TRUE(picturekinds::DrawnAs(page.copy(place), shown));
        }
    }
}

// A large picture embedded in the log is read from the log's own pages a
// few rows at a time, and the pages it has passed are let go as it goes: the
// log's copy of the picture is never copied whole into memory to be drawn.
TEST(PicturePaths, ALargeEmbeddedPictureIsReadFromTheLogsPages)
{
    QTemporaryDir dir;
    const QByteArray bmp = picturekinds::LargeUncompressedBmp(4200, 4100, qRgb(0, 0, 255), qRgb(0, 160, 0));
    const QString file = dir.filePath(QStringLiteral("large core.bmp"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bmp), bmp.size());
    }
    const int ppi = 60;
    heldpages::HeldCounter held(QStringLiteral("embedded in"));
    const QImage page = DrawnOnPage(dir, file, Path{true, true, false}, 0, 0, ppi);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(held.calls, 8) << "the log's pages behind the picture were never let go";
    EXPECT_LT(held.most, bmp.size() / 4) << "held " << held.most << " bytes of " << bmp.size();
    const int x = (PxX(1, ppi) + PxX(3, ppi)) / 2;
    EXPECT_EQ(page.pixel(x, BodyY(-150, ppi)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page.pixel(x, BodyY(-250, ppi)) & 0xFFFFFF, 0x00A000u);
}

// A drawing named by a BITMAP row is played at the size it is drawn,
// whatever its frame: a metafile whose frame would be a picture of 3.6 GB
// is compiled and fills its place on every path, clipped to some of its
// rows and not.
TEST(PicturePaths, ADrawingIsPlayedAtItsDrawnSizeNotItsFrames)
{
    QTemporaryDir dir;
    const int ppi = 60;
    const QRect place(PxX(1, ppi), BodyY(-100, ppi), PxX(3, ppi) - PxX(1, ppi), BodyY(-300, ppi) - BodyY(-100, ppi));
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    for (const bool enhanced : {false, true}) {
        const QString file = dir.filePath(enhanced ? QStringLiteral("large.emf") : QStringLiteral("large.wmf"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(picturekinds::LargeFrameMetafile(enhanced));
        }
        for (const Path path : {Path{true, true, false}, Path{true, true, true}, Path{true, false, false},
                                Path{true, false, true}, Path{false, true, false}, Path{false, false, false},
                                Path{false, false, true}}) {
            SCOPED_TRACE(std::string(enhanced ? "EMF" : "WMF") + (path.embed ? ", embedded" : ", linked") +
                         (path.picture ? ", picture" : ", strip") + (path.clipped ? ", clipped" : ""));
            const QImage page = DrawnOnPage(dir, file, path, 10000, 10200, ppi);
            ASSERT_FALSE(page.isNull());
            EXPECT_TRUE(picturekinds::DrawnAs(page.copy(place), red));
        }
    }
}

// A picture that cannot be drawn fails the writing of its record, naming
// it and why, whether the log embeds it or links it: a device or a pipe, a
// file that is gone, an empty file, bytes of no picture.
TEST(PicturePaths, APictureThatCannotBeDrawnFailsTheWritingByName)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("core.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("scan.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    const QString junk = dir.filePath(QStringLiteral("junk.tif"));
    {
        QFile e(empty), j(junk);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly) && j.open(QIODevice::WriteOnly));
        j.write("MM\0*not a picture at all", 24);
    }
    const struct {
        QString file;
        const char* why;
    } cases[] = {{fifo, "not a regular file"},
                 {zero, "not a regular file"},
                 {dir.filePath(QStringLiteral("gone.png")), "gone.png"},
                 {empty, "empty"},
                 {junk, "TIFF"}};
    for (const auto& c : cases)
        for (bool embed : {true, false})
            for (bool picture : {true, false}) {
                SCOPED_TRACE(c.file.toStdString() + (embed ? " embedded" : " linked") +
                             (picture ? " picture" : " strip"));
                test::ScopedRecordingResponder messages;
                auto dev = Device(embed);
                const qint64 before = dev->Stream().size();
                EXPECT_THROW(picture ? dev->WriteRasterImage(c.file, 0, 1, -100, 3, -300, 1, -1, -1, 1)
                                     : dev->WriteRasterStrip(c.file, 0, 1, -100, 3, -300, 1, 1, -1, -1),
                             std::exception);
                EXPECT_EQ(dev->Stream().size(), before) << "a record was written";
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_TRUE(messages.messages[0].text.contains(c.file)) << messages.messages[0].text.toStdString();
                EXPECT_TRUE(messages.messages[0].text.contains(QLatin1String(c.why), Qt::CaseInsensitive))
                    << messages.messages[0].text.toStdString();
            }
}

// A log whose linked picture is gone, damaged or a pipe by the time the log
// is drawn: the page and every export name the picture and why; no export is
// written as if the page were whole. The tools' runs are in the table of
// missing_picture_tools_test.
TEST(PicturePaths, ALinkedPictureThatCannotBeDrawnFailsEveryOutputByName)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("core 7.png"));
    const QByteArray png = plat::WritePng(picturekinds::Blocks(40), plat::PngOptions{});
    const auto writePicture = [&](const QByteArray& bytes) {
        QFile::remove(picture);
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    ASSERT_NO_FATAL_FAILURE(writePicture(png));
    const QString log = dir.filePath(QStringLiteral("well.qnt"));
    {
        test::ScopedRecordingResponder messages;
        auto dev = Device(false);
        dev->WriteRasterImage(picture, 0, 1, -100, 3, -300, 1, -1, -1, 1);
        QntFixtureWriter w;
        w.header303(OnePageHeader()).rawBytes(dev->Stream().mid(401));
        w.save(log);
    }
    {
        // Drawn whole while the picture is there.
        test::ScopedRecordingResponder messages;
        corv_object r(StandardLibraries());
        r.FileName = log;
        ASSERT_FALSE(r.RenderPage(0, 60, false).isNull());
        ASSERT_TRUE(r.PictureFailures().isEmpty()) << r.PictureFailures().join(' ').toStdString();
    }
    const struct {
        const char* name;
        std::function<void()> make;
    } states[] = {
        {"gone", [&] { ASSERT_TRUE(QFile::remove(picture)); }},
        {"damaged", [&] { writePicture(png.left(png.size() / 2)); }},
        {"a pipe", [&] {
             QFile::remove(picture);
             ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
         }},
    };
    // Every export format the log offers (the tools' runs over them are in
    // the missing-picture table of the tools).
    const QStringList exports = PictureFormatNames();
    ASSERT_FALSE(exports.isEmpty());
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(state.make());
        const QString out = dir.filePath(QStringLiteral("out ") + QLatin1String(state.name));
        QDir().mkpath(out);
        {
            // The page: drawn without the picture, which is named once.
            test::ScopedRecordingResponder messages;
            corv_object r(StandardLibraries());
            r.FileName = log;
            ASSERT_FALSE(r.RenderPage(0, 60, false).isNull());
            EXPECT_TRUE(r.LastError().contains(picture)) << r.LastError().toStdString();
            ASSERT_EQ(r.PictureFailures().size(), 1);
            r.RenderPage(0, 60, false);
            EXPECT_TRUE(r.LastError().contains(picture)) << "a second drawing leaves it out without a word";
            int naming = 0;
            for (const auto& m : messages.messages)
                naming += m.text.contains(picture);
            EXPECT_EQ(naming, 1);
        }
        for (const QString& e : exports) {
            SCOPED_TRACE(e.toStdString());
            test::ScopedRecordingResponder messages;
            corv_object r(StandardLibraries());
            r.FileName = log;
            ASSERT_TRUE(r.OpenCompiledLog());
            TLogExportOptions o;
            ASSERT_TRUE(PictureFormatFromName(e, o.format));
            o.fileName = QDir(out).filePath(QStringLiteral("export.") + e);
            o.resolution = 60;
            o.quiet = true;
            const TExportOutcome done = ExportLogPicture(r, o);
            EXPECT_FALSE(done.ok);
            EXPECT_TRUE(done.message.contains(picture)) << done.message.toStdString();
            EXPECT_FALSE(QFile::exists(o.fileName));
        }
        const QStringList written = QDir(out).entryList(QDir::Files);
        EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    }
}
