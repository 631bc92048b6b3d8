// The name a picture export writes under and the largest resolution that
// fits, shared by both programs' exports.
#include <gtest/gtest.h>

#include "platform/ExportNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using plat::PictureFileKind;

TEST(ExportNames, ANameThatTellsAnotherKindGetsTheKindsExtension)
{
    const struct {
        const char* name;
        PictureFileKind kind;
        bool rasterByName;
        const char* written;
    } cases[] = {
        {"x.bmp", PictureFileKind::Jpeg, false, "x.bmp.jpg"},   {"x.jpg", PictureFileKind::Jpeg, false, "x.jpg"},
        {"x.JPEG", PictureFileKind::Jpeg, false, "x.JPEG"},     {"p.jpg", PictureFileKind::Png, false, "p.jpg.png"},
        {"b.png", PictureFileKind::Bmp, false, "b.png.bmp"},    {"b.png", PictureFileKind::Bmp, true, "b.png"},
        {"b.tiff", PictureFileKind::Bmp, true, "b.tiff"},       {"b.wmf", PictureFileKind::Bmp, true, "b.wmf.bmp"},
        {"t.png", PictureFileKind::Tiff, false, "t.png.tif"},   {"t.Tif", PictureFileKind::Tiff, false, "t.Tif"},
        {"m.wmf", PictureFileKind::Emf, false, "m.wmf.emf"},    {"m", PictureFileKind::Wmf, false, "m.wmf"},
        {"dir.png/x", PictureFileKind::Png, false, "dir.png/x.png"}, {"", PictureFileKind::Png, false, ""},
        {"x.png", PictureFileKind::Jpeg, true, "x.png.jpg"}, // only the bitmap export follows the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::ExportFileName(QString::fromLatin1(c.name), c.kind, c.rasterByName), QString::fromLatin1(c.written));
    }
    EXPECT_EQ(plat::WrittenPictureKind(QStringLiteral("a.png"), PictureFileKind::Bmp, true), PictureFileKind::Png);
    EXPECT_EQ(plat::WrittenPictureKind(QStringLiteral("a.png"), PictureFileKind::Bmp, false), PictureFileKind::Bmp);
}

TEST(ExportNames, TheLargestFittingResolutionIsTheLastThatFits)
{
    for (int limit : {1, 2, 95, 96, 1234}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(plat::LargestFittingResolution(2400, [limit](int r) { return r <= limit; }), limit);
    }
    EXPECT_EQ(plat::LargestFittingResolution(2400, [](int) { return false; }), 0);
    EXPECT_EQ(plat::LargestFittingResolution(300, [](int) { return true; }), 299); // below the one asked for
    EXPECT_TRUE(plat::LargestResolutionSentence(150, QStringLiteral("this page")).contains(QStringLiteral("150 pixels per inch")));
    EXPECT_FALSE(plat::LargestResolutionSentence(0, QStringLiteral("this page")).contains(QStringLiteral("0 pixels")));
}

// A name given for an output that is there and is no file (a pipe, a folder,
// a device through a link) is the output's own name: no extension is added
// to it, so the writer refuses it by that name instead of writing beside it.
TEST(ExportNames, ANameThatIsNoFileGetsNoExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString device = dir.filePath(QStringLiteral("zero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const struct {
        QString name;
        QString written;
    } cases[] = {
        {pipe, pipe},
        {folder, folder},
        {device, device},
        {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero")},
        {file, file + QStringLiteral(".png")},
        {missing, missing + QStringLiteral(".png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(plat::ExportFileName(c.name, PictureFileKind::Png), c.written);
        EXPECT_EQ(plat::DerivedOutputName(c.name, c.name + QStringLiteral("_page_0001.jpg")),
                  c.written == c.name ? c.name : c.name + QStringLiteral("_page_0001.jpg"));
    }
}
