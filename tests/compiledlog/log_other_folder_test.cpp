// A compiled log drawn from another current folder, one holding a file of
// the name of the picture the log links: a picture named by a relative name
// is the one beside the log, and one that is not there is named as missing,
// never replaced by the current folder's file.
#include <gtest/gtest.h>

#include "CorvTestUtil.h"
#include "compiledlog/RecordingDevice.h"
#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using fixture::QntFixtureWriter;
using fixture::OnePageHeader;
using fixture::QntHeaderFields;

namespace {

const QRgb kOwn = qRgb(220, 20, 20);
const QRgb kStranger = qRgb(20, 20, 220);

bool WritePicture(const QString& file, QRgb colour)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(file, "PNG");
}

int PixelsOf(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST(LogOtherFolder, ARelativelyNamedPictureIsTheOneBesideTheLog)
{
    const struct {
        const char* name;
        bool besideTheLog;
    } cases[] = {{"beside the log", true}, {"only in the current folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir logDir, runDir, home;
        ASSERT_TRUE(logDir.isValid() && runDir.isValid() && home.isValid());
        ASSERT_TRUE(WritePicture(logDir.filePath(QStringLiteral("core.png")), kOwn));
        ASSERT_TRUE(WritePicture(runDir.filePath(QStringLiteral("core.png")), kStranger));
        const QString log = logDir.filePath(QStringLiteral("well.qnt"));
        {
            // The log is written in its own folder, where the picture is
            // read as the compile reads it; the log keeps the name given.
            struct Back {
                QString folder = QDir::currentPath();
                ~Back() { QDir::setCurrent(folder); }
            } back;
            QDir::setCurrent(logDir.path());
            test::ScopedRecordingResponder quiet;
            auto dev = std::make_unique<TRecordingDevice>();
            TDeviceSettings s = dev->settings();
            s.embedPictures = false;
            SetDeviceSettingsProvider([s] { return s; });
            dev->NewFile();
            SetDeviceSettingsProvider(nullptr);
            dev->WriteRasterImage(QStringLiteral("core.png"), 0, 1, -100, 3, -300, 1, -1, -1, 1);
            QntFixtureWriter w;
            w.header303(OnePageHeader()).rawBytes(dev->Stream().mid(401));
            ASSERT_TRUE(w.save(log));
        }
        if (!c.besideTheLog)
            ASSERT_TRUE(QFile::remove(logDir.filePath(QStringLiteral("core.png"))));
        const QString out = runDir.filePath(QStringLiteral("out"));
        const test::ToolRun run = test::RunTool(QStringLiteral("corvane_logrender"), {log, out},
                                                test::ToolEnvironment(home.filePath(QStringLiteral("h"))), 120000,
                                                runDir.path());
        ASSERT_TRUE(run.finished) << run.errors.toStdString();
        const QImage page(QDir(out).filePath(QStringLiteral("well page 1.png")));
        ASSERT_FALSE(page.isNull()) << run.errors.toStdString();
        EXPECT_EQ(PixelsOf(page, kStranger), 0);
        if (c.besideTheLog) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_GT(PixelsOf(page, kOwn), 1000);
        } else {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.errors.contains(logDir.filePath(QStringLiteral("core.png")))) << run.errors.toStdString();
        }
    }
}
