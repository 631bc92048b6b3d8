// The log program's own files, found to be what it cannot read or write (a
// pipe, a link to a file without end, a folder, a read-only file, a file the
// user may not read): the start-up lock, its settings file and the registry
// file (read as it starts), Qt's own settings (kept by the file dialog of
// File > Open) and the batch log (written after a batch compile). Each is
// named once, nothing waits on it, and it stays as it was: never replaced by
// the defaults the run took instead, never taken for this run's.
#include "dataeditor/BatchCompile.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/QtSettingsLoan.h"
#include "platform/Registry.h"
#include "support/HangGuard.h"
#include "support/ModalDriver.h"
#include "support/OwnFileKinds.h"
#include "support/PermissionsApply.h"
#include "support/ProgramAtASite.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <functional>
#include <optional>

namespace {

enum class Use { Start, OpenAFile, BatchCompile };

struct OwnFile {
    const char* name;
    std::function<QString()> path;
    Use use;
    // A read-only file the run reads and never writes is no refusal: it is
    // named at most once.
    bool readOnlyIsRead = false;
};

struct UserAtTheWindow : test::RecordingResponder {
    bool interactive() const override { return true; }
};

class OwnFilesTest : public test::ProgramAtASite {
protected:
    void SetUp() override
    {
        test::ProgramAtASite::SetUp();
        plat::SetResponder(&user);
        ForgetToldAbout();
    }
    void TearDown() override
    {
        ForgetToldAbout();
        test::ProgramAtASite::TearDown();
    }
    QStringList naming(const QString& file) const { return user.Naming(file); }
    QString all() const { return user.All(); }
    // File > Open, its dialog closed with Escape.
    void openAFile()
    {
        bool shown = false;
        test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
            shown = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Open1")));
        ASSERT_TRUE(test::RunUntil([&] { return shown && !QApplication::activeModalWidget(); }, 20000));
    }

    UserAtTheWindow user;
};

} // namespace

TEST_F(OwnFilesTest, AnOwnFileThatCannotBeReadOrWrittenIsNamedOnceAndKept)
{
    const std::vector<OwnFile> files = {
        {"the start-up lock", [] { return UserFolder() + QStringLiteral("/.startup.lock"); }, Use::Start},
        {"the settings file", [] { return SettingsFileName(); }, Use::Start, true},
        {"the registry file", [] { return plat::RegistryFileName(QStringLiteral("\\Software\\Kelvane")); }, Use::Start, true},
        {"Qt's settings", [] { return QtSettingsFile(); }, Use::OpenAFile},
        {"the batch log", [] { return gSystemFolder + QStringLiteral("Batchlog.txt"); }, Use::BatchCompile},
    };
    for (const OwnFile& f : files) {
        for (const test::OwnFileKind kind : test::OwnFileKinds()) {
            SCOPED_TRACE(std::string(f.name) + " as " + test::OwnFileKindName(kind));
            QDir(site).removeRecursively();
            ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site,
                                                            "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"
                                                            "File Tree=1\r\n",
                                                            {QStringLiteral("Samples/Borehole 1.dat")}));
            const QString path = f.path();
            if (!test::MakeOwnFileKind(kind, path)) {
                ADD_FAILURE() << "cannot make " << path.toStdString();
                continue;
            }
            user.messages.clear();
            ForgetToldAbout();
            {
                std::optional<test::PermissionsApply> asAUser;
                if (kind == test::OwnFileKind::Unreadable)
                    asAUser.emplace();
                const test::HangGuard guard(120, "the log program on one of its own files");
                ASSERT_NO_FATAL_FAILURE(start());
                ASSERT_TRUE(window);
                if (f.use == Use::OpenAFile)
                    openAFile();
                else if (f.use == Use::BatchCompile)
                    RunBatchCompile({}, true);
                user.answer = plat::ansNo;
                test::CloseMainWindow(window);
                CloseSettingsFile();
            }
            if (kind == test::OwnFileKind::ReadOnly && f.readOnlyIsRead)
                EXPECT_LE(naming(path).size(), 1) << all().toStdString();
            else
                EXPECT_EQ(naming(path).size(), 1) << all().toStdString();
            EXPECT_TRUE(test::StillOwnFileKind(kind, path)) << path.toStdString();
            test::RemoveOwnFileKind(path);
            test::ForgetSiteSettings();
        }
    }
}
