// A page opened from another current folder, one that holds files of the
// pictures' names with other content: what the page embeds is drawn and
// saved from its own bytes, and a picture it links by a relative name is
// looked for beside the page, never in the current folder. Checked through
// the page tool run in that folder (the drawn picture, the saved document's
// bytes, the status and the message) and through the started program
// opened on the page there (the pixels it shows, and the picture it pastes).
#include "PageFixtures.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qw;

namespace {

const QRgb kOwn = qRgb(220, 20, 20);     // the page's own picture
const QRgb kStranger = qRgb(20, 20, 220); // the current folder's file of that name

QByteArray PngOf(QRgb colour)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

bool Write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int PixelsOf(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

struct Case {
    const char* name;
    bool embedded;      // the page embeds the picture, else links it as "pic.png"
    bool besideThePage; // a file pic.png with the page's picture lies beside the page
    bool drawn;         // the page's own picture is drawn, else it is named as missing
};

const Case kCases[] = {
    {"Embedded", true, false, true},
    {"LinkedBesideThePage", false, true, true},
    {"LinkedNowhereButTheCurrentFolder", false, false, false},
};

struct OtherFolder : ::testing::TestWithParam<Case> {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        ASSERT_TRUE(pageDir.isValid() && runDir.isValid() && home.isValid());
        const Case& c = GetParam();
        own = PngOf(kOwn);
        stranger = PngOf(kStranger);
        ASSERT_NE(own, stranger);
        const QString beside = pageDir.filePath(QStringLiteral("pic.png"));
        ASSERT_TRUE(Write(beside, own));
        ASSERT_TRUE(Write(runDir.filePath(QStringLiteral("pic.png")), stranger));
        doc = pageDir.filePath(QStringLiteral("page.qw6"));

        test::ScopedRecordingResponder quiet;
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        std::unique_ptr<TQWRaster> raster;
        if (c.embedded) {
            raster = CreateRasterObject(beside, 1, 100, 100, 300, 300, true);
            ASSERT_TRUE(raster);
        } else {
            raster = std::make_unique<TQWRaster>(1);
            raster->PictureName = raster->WorkingFile = QStringLiteral("pic.png");
            raster->SetBounds(TRect{100, 100, 300, 300});
        }
        raster->EqualScale = false;
        page.Objects.Add(raster.release());
        ASSERT_TRUE(page.SaveToFile(doc)) << quiet.All().toStdString();
        if (!c.besideThePage)
            ASSERT_TRUE(QFile::remove(beside));
    }

    QTemporaryDir pageDir, runDir, home;
    QByteArray own, stranger;
    QString doc;
};

TEST_P(OtherFolder, ThePageToolDrawsAndSavesThePagesOwnPicture)
{
    const Case& c = GetParam();
    const QString png = runDir.filePath(QStringLiteral("out.png"));
    const QString copy = runDir.filePath(QStringLiteral("copy.qw6"));
    const test::ToolRun run =
        test::RunTool(QStringLiteral("pagenfold_doc"), {doc, QStringLiteral("--png"), png, QStringLiteral("--save"), copy},
                      test::ToolEnvironment(home.filePath(QStringLiteral("h"))), 120000, runDir.path());
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    const QImage drawn(png);
    if (c.drawn) {
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_FALSE(drawn.isNull()) << run.errors.toStdString();
        EXPECT_GT(PixelsOf(drawn, kOwn), 1000);
        EXPECT_EQ(PixelsOf(drawn, kStranger), 0);
    } else {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("pic.png"))) << run.errors.toStdString();
        if (!drawn.isNull())
            EXPECT_EQ(PixelsOf(drawn, kStranger), 0);
    }
    // The saved document holds the page's picture, never the current
    // folder's file of its name.
    const QByteArray saved = Read(copy);
    ASSERT_FALSE(saved.isEmpty()) << run.errors.toStdString();
    EXPECT_FALSE(saved.contains(stranger));
    EXPECT_EQ(saved.contains(own), c.embedded);
}

TEST_P(OtherFolder, TheStartedProgramShowsThePagesOwnPicture)
{
    const Case& c = GetParam();
    pagetest::UseBuildLibraries();
    test::RecordingResponder user;
    user.answer = plat::ansNo; // no search for a file that cannot be found
    plat::SetResponder(&user);
    const QString keep = QDir::currentPath();
    QDir::setCurrent(runDir.path());
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::processEvents();
    const QImage shown = window->PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (c.drawn) {
        EXPECT_GT(PixelsOf(shown, kOwn), 100) << user.All().toStdString();
    } else {
        EXPECT_FALSE(user.Naming(QStringLiteral("pic.png")).isEmpty()) << user.All().toStdString();
    }
    EXPECT_EQ(PixelsOf(shown, kStranger), 0);

    // Edit > Select All, Copy and Paste by their keys: the pasted object
    // holds the page's picture too, not the current folder's file.
    QWidget* box = window->PaintBox();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_C, Qt::Key_V}) {
        QTest::keyClick(box, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    ASSERT_EQ(window->Page().Objects.Count(), 2) << user.All().toStdString();
    for (TQWGObject* o : window->Page().Objects.Items()) {
        auto* raster = dynamic_cast<TQWRaster*>(o);
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->Embedded, c.embedded);
        if (c.embedded)
            EXPECT_TRUE(Read(raster->WorkingFile) == own) << "the pasted picture is not the page's own";
        else
            EXPECT_EQ(raster->PictureName, pageDir.filePath(QStringLiteral("pic.png")));
    }
    window->close();
    window.reset();
    plat::SetResponder(nullptr);
    QDir::setCurrent(keep);
}

INSTANTIATE_TEST_SUITE_P(Pictures, OtherFolder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
