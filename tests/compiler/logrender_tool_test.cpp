// The compile tool run as the README's run command runs it: a compile whose
// log cannot be saved (the output folder is a full disk) ends with a failure
// naming the log, draws no pages and leaves the older log of that name
// whole; so does one whose design's header picture cannot be read.
#include <gtest/gtest.h>

#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "support/FileBytes.h"
#include "support/FullTmpfs.h"
#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

TEST(LogRenderTool, ACompileWhoseLogCannotBeSavedFailsNamingIt)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Out"));
    const test::FullTmpfs tmpfs(out);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << tmpfs.why().toStdString();
    const QString data = dir.filePath(QStringLiteral("Well.dat"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), data));
    const QString older = out + QStringLiteral("/Well.qnt");
    const QByteArray olderBytes(2000, 'o');
    WriteBytes(older, olderBytes);
    tmpfs.Fill();

    const test::ToolRun run = test::RunTool(QStringLiteral("corvane_logrender"), {data, out, QString(), QStringLiteral("40")},
                                            test::ToolEnvironment(dir.filePath(QStringLiteral("home"))), 180000);
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    const QByteArray errors = run.errors.toLocal8Bit();
    EXPECT_EQ(run.exitCode, 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(older.toLocal8Bit())) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Unable to save the compiled log")) << errors.toStdString();
    EXPECT_EQ(ReadBytes(older), olderBytes);
    EXPECT_TRUE(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
}

// A compile that fails, however it fails, leaves an older log of the same
// name in the output folder as it was: the run writes no log, and never
// deletes the one it was to replace.
TEST(LogRenderTool, AFailedCompileKeepsTheOlderLogOfItsName)
{
    struct Case {
        const char* what;
        QByteArray data;    // the data file compiled
        QByteArray design;  // the design named (empty: the settings' own)
    };
    const QByteArray sample = ReadBytes(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"));
    ASSERT_FALSE(sample.isEmpty());
    const std::vector<Case> cases = {
        {"a data line the reader refuses", QByteArray("SETUP:\t0\t-100\t0\t0\t0\r\nLITH:\tLITHOLOGY\r\nten\televen\tsoil\r\n"), {}},
        {"depths beyond the deepest log", QByteArray("SETUP:\t0\t-5000000\t0\t0\t0\r\n"), {}},
        {"a design that is no design", sample, QByteArray(3000, '\x7f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("Out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString data = dir.filePath(QStringLiteral("Well.dat"));
        WriteBytes(data, c.data);
        QString design;
        if (!c.design.isEmpty()) {
            design = dir.filePath(QStringLiteral("Broken.ldfx"));
            WriteBytes(design, c.design);
        }
        const QString older = out + QStringLiteral("/Well.qnt");
        const QByteArray olderBytes(2000, 'o');
        WriteBytes(older, olderBytes);

        const test::ToolRun run = test::RunTool(QStringLiteral("corvane_logrender"), {data, out, design, QStringLiteral("40")},
                                                test::ToolEnvironment(dir.filePath(QStringLiteral("home"))), 180000);
        if (!run.finished) {
            ADD_FAILURE() << "gave up waiting 180 s for the compile to end";
            continue;
        }
        const QByteArray errors = run.errors.toLocal8Bit();
        EXPECT_EQ(run.exitCode, 1) << errors.toStdString();
        EXPECT_EQ(ReadBytes(older), olderBytes) << errors.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Well.qnt")});
    }
}

// A design whose header picture is stored damaged: the tool names the
// picture and the design as it reads the design, and the compile fails by
// name (status 1, the older log of that name kept, no pages drawn). Saved
// again, the design keeps the picture's bytes as they were.
TEST(LogRenderTool, ADesignsDamagedHeaderPictureIsNamedAndFailsTheCompile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString sampleDesign = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx");
    std::unique_ptr<TBaseList> list = LoadDesignList(sampleDesign);
    ASSERT_TRUE(list);
    TXLDFHeader header;
    ASSERT_TRUE(ReadDesignHeader(sampleDesign, header));
    auto picture = std::make_unique<TldPicture>(dsHeader1);
    QImage small(4, 2, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    picture->SetPicture(small);
    picture->SetBoundsFromRect(TldBase::InchesToPixels(TInchRect{0.5, 0.25, 1.5, 0.75}));
    list->add(std::move(picture));
    const QString design = dir.filePath(QStringLiteral("Damaged Picture.ldfx"));
    QString error;
    ASSERT_TRUE(SaveDesignDocument(design, BuildDesignDocument(header, *list), &error)) << error.toStdString();
    // The picture's BMP bytes cut short after its file header.
    QString text = QString::fromUtf8(ReadBytes(design));
    const QRegularExpression element(QStringLiteral("(<PICTURE[^>]*>)[^<]*(</PICTURE>)"));
    ASSERT_TRUE(element.match(text).hasMatch()) << "the design holds no picture element";
    const QString damaged = QString::fromLatin1((QByteArray("BM") + QByteArray(12, '\x01')).toBase64());
    text.replace(element, QStringLiteral("\\1") + damaged + QStringLiteral("\\2"));
    WriteBytes(design, text.toUtf8());

    const QString out = dir.filePath(QStringLiteral("Out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString data = dir.filePath(QStringLiteral("Well.dat"));
    WriteBytes(data, ReadBytes(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat")));
    const QString older = out + QStringLiteral("/Well.qnt");
    const QByteArray olderBytes(2000, 'o');
    WriteBytes(older, olderBytes);
    const test::ToolRun run = test::RunTool(QStringLiteral("corvane_logrender"), {data, out, design, QStringLiteral("40")},
                                            test::ToolEnvironment(dir.filePath(QStringLiteral("home"))), 180000);
    ASSERT_TRUE(run.finished) << "gave up waiting 180 s for the compile to end";
    const QString errors = run.errors;
    EXPECT_EQ(run.exitCode, 1) << errors.toStdString();
    // Named as the design is read: the picture, the design's file and why.
    EXPECT_TRUE(errors.contains(QStringLiteral("The header picture Picture [")) &&
                errors.contains(QStringLiteral("of the design [") + QDir::toNativeSeparators(design) +
                                QStringLiteral("] cannot be read")))
        << errors.toStdString();
    // And the compile fails naming both.
    EXPECT_TRUE(errors.contains(QStringLiteral("Unable to compile with the log design [") + design +
                                QStringLiteral("]: its header picture Picture [")))
        << errors.toStdString();
    EXPECT_EQ(ReadBytes(older), olderBytes) << errors.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Well.qnt")});

    // Read and saved again, the design holds the picture's bytes as stored.
    test::ScopedRecordingResponder messages;
    std::unique_ptr<TBaseList> again = LoadDesignList(design);
    ASSERT_TRUE(again);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("cannot be read")))
        << messages.messages[0].text.toStdString();
    const QString resaved = dir.filePath(QStringLiteral("Resaved.ldfx"));
    ASSERT_TRUE(SaveDesignDocument(resaved, BuildDesignDocument(header, *again), &error)) << error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(resaved)).contains(QStringLiteral(">") + damaged + QStringLiteral("<")));
}
