// A picture embedded in a page is first copied into the program's temporary
// folder. A picture file that reads on without end (a link to a file of the
// system that states no size) or that states 10 GB is refused by name before
// the copy grows, and neither the copy nor the object is left behind.
#include "PageFixtures.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWTempFiles.h"
#include "support/EndlessFiles.h"
#include "support/HangGuard.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qw;

TEST(EndlessPictureCopy, AnEndlessOrHugePictureIsRefusedByNameAndNothingIsLeftInTheTemporaryFolder)
{
    if (!testsupport::HasEndlessFile())
        GTEST_SKIP() << "this system has no /proc/self/pagemap";
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless.png"));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(testsupport::MakeEndlessLink(endless));
    ASSERT_TRUE(testsupport::MakeHugeFile(huge));
    const QStringList before = testsupport::FilesUnder(TempFolder());
    for (const QString& file : {endless, huge}) {
        SCOPED_TRACE(file.toStdString());
        const std::string step = "copying " + file.toStdString() + " into the temporary folder";
        test::HangGuard guard(20, step.c_str());
        QString why;
        EXPECT_TRUE(CopyToTempFile(file, &why).isEmpty());
        EXPECT_TRUE(why.contains(file)) << why.toStdString();
        EXPECT_EQ(testsupport::FilesUnder(TempFolder()), before);
        // Placed as an embedded picture: no object, and the user is told
        // why, naming the file.
        test::ScopedRecordingResponder rec;
        EXPECT_EQ(CreateRasterObject(file, 1, 100, 100, 400, 400, true), nullptr);
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_TRUE(rec.messages.front().text.contains(file)) << rec.messages.front().text.toStdString();
        EXPECT_EQ(testsupport::FilesUnder(TempFolder()), before);
    }
}
