// A compiled log that another program shortens while it is drawn: the page
// is not drawn from what is no longer there, the program says the log
// changed on disk (naming it) and goes on; never SIGBUS. In the program's
// renderer and through corvane_logrender as a user runs it.
#include <gtest/gtest.h>

#include "CorvTestUtil.h"
#include "platform/Status.h"
#include "support/ChangingFile.h"
#include "support/QntFixtureWriter.h"
#include "support/RecordingResponder.h"

#include <QDir>
#include <QTemporaryDir>

using fixture::QntFixtureWriter;
using fixture::OnePageHeader;
using fixture::QntHeaderFields;

namespace {

// A one-page log of many short lines (about 52 bytes a line).
QntFixtureWriter ManyLines(int lines)
{
    QntFixtureWriter w;
    w.header303(OnePageHeader()).color(0).penWidth(1).penStyle(0);
    for (int i = 0; i < lines; ++i)
        w.line(1 + (i % 500) * 0.01, -(i % 800), 1.5 + (i % 500) * 0.01, -(i % 800));
    return w;
}

// Shortens the log once the drawing has gone a part of its way.
class ShorteningStatus : public plat::StatusSink {
public:
    ShorteningStatus(QString path, qint64 size) : m_path(std::move(path)), m_size(size) { plat::SetStatusSink(this); }
    ~ShorteningStatus() override { plat::SetStatusSink(nullptr); }
    void statusMessage(const QString&) override {}
    void showProgress(double fraction) override
    {
        if (!done && fraction > 0.05) {
            done = true;
            testsupport::ShortenFile(m_path, m_size);
        }
    }
    bool cancelRequested() override { return false; }
    void hideStatus() override {}
    bool done = false;

private:
    QString m_path;
    qint64 m_size;
};

} // namespace

TEST(LogChangedWhileRead, APageOfALogShortenedWhileDrawnIsNotDrawnAndTheLogIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.qnt"));
    ManyLines(40000).save(path);
    test::ScopedRecordingResponder messages;
    corv_object r(corvtest::StandardLibraries());
    r.FileName = path;
    QImage page;
    {
        ShorteningStatus status(path, 4096);
        page = r.RenderPage(0, 96, false);
        EXPECT_TRUE(status.done);
    }
    EXPECT_TRUE(page.isNull()) << "a page drawn from a log that changed on disk";
    EXPECT_TRUE(r.LastError().contains(path)) << r.LastError().toStdString();
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("changed on disk"))) << r.LastError().toStdString();
    bool named = false;
    for (const plat::Message& m : messages.messages)
        named = named || (m.text.contains(path) && m.text.contains(QStringLiteral("changed on disk")));
    EXPECT_TRUE(named);
    // The log as it now is: read again, its cut named as damage, no fault.
    corv_object again(corvtest::StandardLibraries());
    again.FileName = path;
    again.RenderPage(0, 96, false);
    EXPECT_TRUE(again.LastError().isEmpty() || again.LastError().contains(path)) << again.LastError().toStdString();
}

TEST(LogChangedWhileRead, CorvaneLogrenderOfALogShortenedWhileDrawn)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_logrender");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "corvane_logrender is not built";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.qnt"));
    ManyLines(400000).save(path);
    const QString out = dir.filePath(QStringLiteral("pages"));
    QDir().mkpath(out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    const auto run = testsupport::RunWhileFileChanges(
        tool, {path, out}, path, [&] { testsupport::ShortenFile(path, 8192); }, 300000, env);
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    EXPECT_TRUE(run.changed) << "the tool ended before the log was changed";
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    // The change is named, whether it was met while the page was drawn or
    // when the log was read again.
    EXPECT_TRUE(run.errors.contains(path)) << run.errors.toStdString();
}
