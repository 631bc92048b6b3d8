#pragma once
// The log program as a user starts it, for tests that drive its main window:
// a site folder with copies of the shipped libraries, keywords and format,
// a settings file naming them, then what the program's main does before
// its main window shows; and the undoing of all that in a tear-down.
// Only for test binaries that link the shell library.

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/LogEditFrm.h"
#include "designer/CordraftFrm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/ui/TabForm.h"
#include "shell/QN2007MainFrm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace test {

// Makes `site` (a folder path ending in '/') with copies of the shipped
// libraries, keywords and format and of `otherFiles` (resources paths such
// as "Samples/Borehole 1.dat"), and writes the settings file: FILES naming
// the copies, the site as the last folder, then `sections`.
inline void WriteSiteSettings(const QString& site, const QByteArray& sections, const QStringList& otherFiles = {})
{
    const QString resources = QStringLiteral(CORVANE_SOURCE_DIR "/resources/");
    // A settings file an earlier test left open is not read again: the
    // start reads the file written here.
    CloseSettingsFile();
    InitProgramFolders();
    QDir().mkpath(site);
    QDir().mkpath(UserFolder() + QStringLiteral("/Samples"));
    QDir().mkpath(gSystemFolder);
    const auto copy = [&](const QString& file) {
        const QString to = site + QFileInfo(file).fileName();
        ASSERT_TRUE(QFile::copy(resources + file, to)) << file.toStdString();
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    };
    const struct {
        const char* file;
        const char* key;
    } files[] = {{"System/Tarnwick.Pat", "Vector Patterns"},
                 {"System/Tarnwick.Sym", "Vector Symbols"},
                 {"System/Tarnwick.Rsf", "Raster Symbols"},
                 {"System/Corvane.Key", "Key Words"},
                 {"Samples/lithology1.ldfx", "Format"}};
    QByteArray ini = "[FILES]\r\n";
    for (const auto& f : files) {
        const QString file = QString::fromLatin1(f.file);
        ASSERT_NO_FATAL_FAILURE(copy(file));
        ini += QByteArray(f.key) + "=" + (site + QFileInfo(file).fileName()).toLocal8Bit() + "\r\n";
    }
    for (const QString& file : otherFiles)
        ASSERT_NO_FATAL_FAILURE(copy(file));
    ini += "Last Folder=" + site.left(site.size() - 1).toLocal8Bit() + "\r\n";
    ini += sections;
    QFile settings(SettingsFileName());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(ini);
}

// What the program's main does after its start-up routine: the designer's
// and the data editor's forms, then the main window, started and shown at
// 1200 x 900.
inline std::unique_ptr<TQN2007MainFrm> OpenMainWindow()
{
    RegisterDesignerForms();
    RegisterDataEditorForms();
    auto window = std::make_unique<TQN2007MainFrm>();
    SetMainWindowServices(window.get());
    window->Start();
    window->resize(1200, 900);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// The main window goes, with the forms it left for deletion, its services
// and the tab factories the start installed.
inline void CloseMainWindow(std::unique_ptr<TQN2007MainFrm>& window)
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetMainWindowServices(nullptr);
    SetTabFormFactory(TTabKind::DataEditor, {});
    SetTabFormFactory(TTabKind::Designer, {});
}

// The settings file closed, the status window gone and the user's folder
// removed, as before WriteSiteSettings.
inline void ForgetSiteSettings()
{
    CloseSettingsFile();
    DestroyStatusWindow();
    QDir(UserFolder()).removeRecursively();
}

} // namespace test
