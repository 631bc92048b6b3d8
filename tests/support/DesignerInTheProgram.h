#pragma once
// The fixture of the tests that use the design program as a user does: a
// site folder of their own (undo on, snap off, no tutorial, no update
// check), a user at the window, the program's start-up and its main window
// with the designer's tab in front. Only for test binaries that link the
// designer and the shell.

#include "designer/CordraftFrm.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

namespace test {

class DesignerInTheProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    std::unique_ptr<ScopedInteractiveResponder> user;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(WriteSiteSettings(site, "[CORDRAFT]\r\nAllow Undo=1\r\nSnap On=0\r\n"
                                                        "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"));
        user = std::make_unique<ScopedInteractiveResponder>();
        ASSERT_TRUE(RunStartupRoutine({}));
        window = OpenMainWindow();
        ASSERT_NE(gCordraftFrm, nullptr);
        window->PageCtrl()->setCurrentWidget(gCordraftFrm);
        QCoreApplication::processEvents();
    }
    // Nothing asks any more while the window goes.
    void TearDown() override
    {
        DropPendingModalActions();
        user->answer = plat::ansNo;
        CloseMainWindow(window);
        user.reset();
        ForgetSiteSettings();
    }
};

} // namespace test
