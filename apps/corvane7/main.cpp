// The program block of Corvane7: the start-up routine, then the main window
// and the message loop until the main window closes.

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/LogEditFrm.h"
#include "designer/CordraftFrm.h"
#include "designer/EntitySetupDialogs.h"
#include "foundation/Messages.h"
#include "foundation/ui/ProgramApplication.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/TerminationSignals.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Status.h"
#include "foundation/ui/InteractiveResponder.h"
#include "shell/BatchRun.h"
#include "shell/Commands.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QTabWidget>
#include <cstdio>

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "7.0.0.0"
#endif

int main(int argc, char** argv)
{
    // A termination signal that comes during the start-up waits until the
    // program can end as File > Exit ends it.
    plat::CatchTerminationSignals();
    // A request for the usage, or an option the program does not know, is
    // answered before any window system is needed.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (ArgumentsWantUsage(rawArguments)) {
        std::fputs(qPrintable(CommandLineUsage()), stderr);
        return 2;
    }

    // Without a display the program runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TProgramApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    // SIGTERM and SIGINT end the program as File > Exit does, from the main
    // loop once every open dialog has been cancelled; one that comes during
    // the start-up is carried out once the main loop runs.
    programend::DeclareMainLoop();
    programend::InstallTerminationHandling();

    // Messages go to dialogs when there is a display, else to standard error
    // and the execution log.
    // A batch run never waits on a window: its messages go to standard
    // error from the start.
    const bool batchStart = !rawArguments.isEmpty() && rawArguments.front().startsWith(QLatin1String("BATCH="), Qt::CaseInsensitive);
    if (!batchStart)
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

    // The main window; the viewers and the data editor reach it through its
    // services. The keyword picker window is created here, hidden, once the
    // data editor is part of the program.
    int rc = 0;
    // The designer with the setup dialogs of the design entities
    // (TldBase::Edit), and the data editor.
    RegisterDesignerForms();
    RegisterDataEditorForms();
    {
        TQN2007MainFrm mainForm;
        SetMainWindowServices(&mainForm);
        mainForm.Start();
        rc = programend::RunMainLoop();
        SetMainWindowServices(nullptr);
    }
    DestroyStatusWindow();
    // A batch run's ending gives the status.
    return rc != 0 ? rc : gBatchExitStatus;
}
