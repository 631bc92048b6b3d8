// The page program's own files, found to be what it cannot read or write (a
// pipe, a link to a file without end, a folder, a read-only file, a file the
// user may not read): its settings file (read as the window starts, saved as
// it closes), Qt's own settings (kept by the file dialog of File > Open) and
// the custom colours (kept by the colour dialog of a shape's options). Each
// is named once, nothing waits on it, and it stays as it was: never
// replaced by the defaults the run took instead.
#include "PageFixtures.h"
#include "foundation/Messages.h"
#include "foundation/ui/QtSettingsLoan.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTricks.h"
#include "support/HangGuard.h"
#include "support/ModalDriver.h"
#include "support/OwnFileKinds.h"
#include "support/PaintBoxInput.h"
#include "support/PermissionsApply.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

using namespace qw;

namespace {

enum class Use { StartAndClose, OpenAFile, PickAColour };

struct OwnFile {
    const char* name;
    std::function<QString()> path;
    Use use;
};

struct OwnFilesWindowTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        keepFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ForgetToldAbout();
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        closeWindow();
        QDir::setCurrent(keepFolder);
        ForgetToldAbout();
    }
    void closeWindow()
    {
        if (!window)
            return;
        user.answer = plat::ansNo; // no page to save
        window->close();
        window.reset();
        QApplication::processEvents();
    }
    int L(int p) const { return window->ScreenDraw().ToLogical(p); }
    void click(int x, int y, int times)
    {
        test::PaintBoxPause();
        for (int k = 0; k < times; ++k) {
            test::PaintBoxMouse(*window, QEvent::MouseButtonPress, x, y);
            test::PaintBoxMouse(*window, QEvent::MouseButtonRelease, x, y);
        }
        QApplication::processEvents();
    }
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
    // A rectangle's options, the colour button of its line: a custom colour
    // added and OK in the colour dialog, then Close.
    void pickAColour()
    {
        const int layer = window->Page().Layers.Nodes[0].Id;
        pagetest::AddRect(window->Page(), layer, TRect{L(40), L(40), L(140), L(120)});
        window->RedrawPage();
        bool colourShown = false;
        bool optionsShown = false;
        test::WhenModalOpens<TRectOptnsDlg>([&](TRectOptnsDlg* d) {
            optionsShown = true;
            test::WhenModalOpens<QColorDialog>([&](QColorDialog* c) {
                colourShown = true;
                c->setCurrentColor(QColor(10, 120, 200));
                for (QPushButton* b : c->findChildren<QPushButton*>())
                    if (b->text().contains(QStringLiteral("Custom")))
                        test::ClickButton(b);
                auto* box = c->findChild<QDialogButtonBox*>();
                ASSERT_TRUE(box);
                test::ClickButton(box->button(QDialogButtonBox::Ok));
            });
            test::ClickButton(d->Pen->ColorBtn);
            test::ClickButton(d->CloseBtn);
        });
        click(90, 40, 1);
        click(90, 40, 2);
        ASSERT_TRUE(test::RunUntil([&] { return optionsShown && !QApplication::activeModalWidget(); }, 20000));
        EXPECT_TRUE(colourShown);
    }
    QStringList naming(const QString& file) const { return user.Naming(file); }
    QString all() const { return user.All(); }

    QTemporaryDir dir;
    QString keepFolder;
    test::ScopedInteractiveResponder user;
    std::unique_ptr<TQWReportFrm> window;
};

} // namespace

TEST_F(OwnFilesWindowTest, AnOwnFileThatCannotBeReadOrWrittenIsNamedOnceAndKept)
{
    const std::vector<OwnFile> files = {
        {"the settings file", [] { return DrawDefaultsFile(); }, Use::StartAndClose},
        {"Qt's settings", [] { return QtSettingsFile(); }, Use::OpenAFile},
        {"the custom colours", [] { return CustomColorsFile(); }, Use::PickAColour},
    };
    for (const OwnFile& f : files) {
        for (const test::OwnFileKind kind : test::OwnFileKinds()) {
            SCOPED_TRACE(std::string(f.name) + " as " + test::OwnFileKindName(kind));
            pagetest::ResetDefaults();
            pagetest::UseBuildLibraries();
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
                const test::HangGuard guard(120, "the page program on one of its own files");
                // Without its settings the program asks for its libraries:
                // the user closes that dialog with Escape.
                if (f.use == Use::StartAndClose)
                    test::WhenModalOpens<TQWPgmFilesFrm>([](TQWPgmFilesFrm* d) { QTest::keyClick(d, Qt::Key_Escape); });
                window = StartPagenfold({});
                ASSERT_TRUE(window);
                window->activateWindow();
                QApplication::processEvents();
                if (f.use == Use::OpenAFile)
                    openAFile();
                else if (f.use == Use::PickAColour)
                    pickAColour();
                closeWindow();
                test::DropPendingModalActions();
            }
            EXPECT_EQ(naming(path).size(), 1) << all().toStdString();
            EXPECT_TRUE(test::StillOwnFileKind(kind, path)) << path.toStdString();
            test::RemoveOwnFileKind(path);
        }
    }
}
