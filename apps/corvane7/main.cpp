// The program block of Corvane7: the start-up routine, then the main window
// and the message loop until the main window closes.

#include "foundation/ProgramFolders.h"
#include "platform/TerminationSignals.h"
#include "shell/Startup.h"
#include "shell/StartupMainFrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <functional>

// Opens a compiled log (".qnt") named on the command line in a viewer window;
// installed by the viewer's module when it is part of the program.
std::function<void(const QString& file)> gOpenCompiledLogArgument;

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

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!RunStartupRoutine(arguments))
        return 1;

    TStartupMainFrm mainForm;
    mainWindow = &mainForm;
    mainForm.showFromSettings();

    if (gHasParameters) {
        const QString first = gProgramArguments.front();
        if (QFileInfo(first).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0) {
            if (gOpenCompiledLogArgument)
                gOpenCompiledLogArgument(first);
            else
                LogLine(QStringLiteral("Opening compiled logs is not available yet: ") + first);
        }
    }

    return app.exec();
}
