// The program block of Corvane7: the start-up routine, then the main window
// and the message loop until the main window closes.

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Status.h"
#include "foundation/ui/InteractiveResponder.h"
#include "platform/TerminationSignals.h"
#include "shell/Startup.h"
#include "shell/StartupMainFrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>


int main(int argc, char** argv)
{
    // Without a display the program runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    QCoreApplication::setApplicationVersion(QStringLiteral("7.0.0.0"));

    // SIGTERM and SIGINT close the main window as the user would; one that
    // comes during start-up is handled once the message loop runs.
    QPointer<TStartupMainFrm> mainWindow;
    plat::OnTerminationSignal([&mainWindow](int) {
        if (mainWindow)
            mainWindow->close();
    });

    // Messages go to dialogs when there is a display, else to standard error
    // and the execution log.
    InstallInteractiveResponder();

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    try {
        if (!RunStartupRoutine(arguments)) {
            DestroyStatusWindow();
            return 1;
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        DestroyStatusWindow();
        return 1;
    }

    // The main window; the keyword picker window is created here, hidden,
    // once the data editor is part of the program.
    RegisterDataEditorForms();
    TStartupMainFrm mainForm;
    mainWindow = &mainForm;
    mainForm.showFromSettings();

    // Viewers of compiled logs belong to the main window; a ".qnt" argument
    // opens in one.
    TDefaultMainWindowServices viewerServices(&mainForm);
    SetMainWindowServices(&viewerServices);
    gOpenCompiledLogArgument = [](const QString& file) { OpenLogFiles({file}); };

    if (gHasParameters) {
        const QString first = gProgramArguments.front();
        if (QFileInfo(first).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0) {
            if (gOpenCompiledLogArgument)
                gOpenCompiledLogArgument(first);
            else
                LogLine(QStringLiteral("Opening compiled logs is not available yet: ") + first);
        }
    }

    const int rc = app.exec();
    SetMainWindowServices(nullptr);
    DestroyStatusWindow();
    return rc;
}
