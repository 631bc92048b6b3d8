// Pipes and devices met in the started log program, as a user meets them:
// a pipe opened as a compiled log (the way the file tree and File > Open
// open logs) is refused in one message naming it, within seconds, and the
// viewer already showing a log keeps it and every command; the file tree lists no pipe beside the data files, and a
// pipe handed to the tree's compile is refused by name instead of blocking
// the window for good.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiler/CompileDataFile.h"
#include "foundation/NotifierForm.h"
#include "foundation/Settings.h"
#include "platform/Responder.h"
#include "shell/FileList.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "shell/TreeCompile.h"
#include "support/HangGuard.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

class SpecialFilesAsUser : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder recorder;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site,
                                                        "[PAGE]\r\nWidth=8.5\r\nHeight=11\r\nOrientation=0\r\n"
                                                        "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n",
                                                        {QStringLiteral("Samples/Borehole 1.dat")}));
        plat::SetResponder(&recorder);
        ASSERT_TRUE(RunStartupRoutine({}));
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        plat::SetResponder(&recorder);
        recorder.answer = plat::ansNo;
        test::CloseMainWindow(window);
        plat::SetResponder(nullptr);
        test::ForgetSiteSettings();
    }
    bool listed(TFileCategory category, const QString& name) const
    {
        return window->FileNode(int(category), name) != nullptr;
    }
};

} // namespace

TEST_F(SpecialFilesAsUser, OpeningAPipeAsALogIsRefusedNamingItAndTheShownLogStays)
{
    window = test::OpenMainWindow();
    const QString log = site + QStringLiteral("well.qnt");
    const TCompileOutcome r = CompileDataFile(site + QStringLiteral("Borehole 1.dat"), log);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QList<TCorscopeFrm*> viewers = OpenLogFiles({log});
    ASSERT_EQ(viewers.size(), 1);
    TCorscopeFrm* v = viewers.front();
    v->BringToView();
    test::RunUntil([v] { return v->isVisible() && v->windowHandle() && v->windowHandle()->isExposed(); });
    ASSERT_FALSE(v->NoPages);
    QPointer<TCorscopeFrm> viewer(v);
    const QString fifo = site + QStringLiteral("pipe.qnt");
    ASSERT_TRUE(MakeFifo(fifo));

    // The pipe opened as the file tree and the main window's File > Open
    // open logs.
    recorder.messages.clear();
    QList<TCorscopeFrm*> opened;
    {
        const test::HangGuard guard(60, "opening a pipe named as a compiled log");
        opened = OpenLogFiles({fifo});
        test::RunUntil([] { return false; }, 300);
    }
    QStringList said;
    for (const auto& m : recorder.messages)
        said << m.text;
    ASSERT_EQ(said.size(), 1) << said.join("\n---\n").toStdString();
    EXPECT_TRUE(said.front().contains(fifo)) << said.front().toStdString();
    EXPECT_TRUE(said.front().contains(QStringLiteral("not a regular file"))) << said.front().toStdString();
    for (TCorscopeFrm* o : opened)
        EXPECT_TRUE(o->NoPages);
    // The viewer keeps its log, its pages and its commands.
    ASSERT_TRUE(viewer);
    EXPECT_EQ(v->FileName, log);
    EXPECT_FALSE(v->NoPages);
    const TCorscopeFrm::CommandState c = v->Commands();
    EXPECT_TRUE(c.print);
    EXPECT_TRUE(c.saveAs);
    EXPECT_TRUE(c.pageLength);
}

TEST_F(SpecialFilesAsUser, TheFileTreeListsNoPipeAndTheCompileRefusesOneByName)
{
    const QString fifo = site + QStringLiteral("pipe.dat");
    ASSERT_TRUE(MakeFifo(fifo));
    ASSERT_TRUE(MakeFifo(site + QStringLiteral("pipe.qnt")));
    window = test::OpenMainWindow();
    window->SetFolder(site);
    ASSERT_TRUE(test::RunUntil([this] { return listed(TFileCategory::Data, QStringLiteral("Borehole 1.dat")); }, 2000));
    EXPECT_FALSE(listed(TFileCategory::Data, QStringLiteral("pipe.dat")));
    EXPECT_FALSE(listed(TFileCategory::Logs, QStringLiteral("pipe.qnt")));

    // The tree's compile, handed the pipe (as a tree listed before the pipe
    // replaced a data file would hand it), refuses it by name at once.
    QStringList errors;
    QString output;
    recorder.messages.clear();
    bool compiled = true;
    {
        const test::HangGuard guard(60, "compiling a pipe named as a data file");
        compiled = CompileTreeDataFile(fifo, errors, true, output);
    }
    EXPECT_FALSE(compiled);
    QStringList said = errors;
    for (const auto& m : recorder.messages)
        said << m.text;
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.join('\n').contains(fifo)) << said.join('\n').toStdString();
    EXPECT_TRUE(said.join('\n').contains(QStringLiteral("not a regular file"))) << said.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("pipe.qnt")) && QFileInfo(site + QStringLiteral("pipe.qnt")).isFile());

    // The window still compiles the real data file.
    errors.clear();
    EXPECT_TRUE(CompileTreeDataFile(site + QStringLiteral("Borehole 1.dat"), errors, true, output))
        << errors.join('\n').toStdString();
}
