#pragma once
// The data editor as a user meets it: the main window started on test
// settings in a temporary folder, with the sample borehole copied to
// SampleFolder() (writable) and opened in the editor by openEditor().
// Messages go to a recording responder. A fixture sets its own settings in
// ChooseSettings(), which runs before the window starts, and may keep the
// sample out (CopySample()) or put it in a folder of its own.

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/TabForm.h"
#include "platform/Responder.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace test {

class EditorInTheProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder; // the sample's folder, with a '/' at its end
    QString file;   // the sample borehole's copy
    test::RecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    virtual void ChooseSettings() {}
    virtual QString SampleFolder() const { return dir.path() + QLatin1Char('/'); }
    virtual bool CopySample() const { return true; }

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        QDir().mkpath(gSystemFolder);
        folder = SampleFolder();
        QDir().mkpath(folder);
        file = folder + QStringLiteral("Borehole 1.dat");
        if (CopySample()) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), file));
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        gLogSettings.ProgramShowTutorial = false;
        gLogSettings.FilesLastFolder = folder;
        ChooseSettings();
        gHasParameters = false;
        gProgramArguments.clear();
        plat::SetResponder(&responder);
        RegisterDataEditorForms();
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
    }
    void TearDown() override
    {
        if (CopySample())
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        SetDialogRunner({});
        responder.answer = plat::ansNo;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetMainWindowServices(nullptr);
        plat::SetResponder(nullptr);
        SetTabFormFactory(TTabKind::DataEditor, {});
        DataEditorDialogHooks() = {};
    }
    // Shows the window and opens the sample in the editor: its editor, or
    // null when none opened.
    TLogEditFrm* openEditor()
    {
        window->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->OpenDataFiles({file}, false);
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (QFileInfo(ed->FileName()) == QFileInfo(file))
                    return ed;
        return nullptr;
    }
    // Clicks the menu path and runs action on the dialog it opens; true
    // when the dialog opened and closed again.
    bool inDialog(const QStringList& menu, const std::function<void(QDialog*)>& action)
    {
        return test::InDialogOfMenu(window.get(), menu, action);
    }
};

} // namespace test
