// Pagenfold14: composes printed pages from objects on layers.
#include "designer/LibraryPickers.h"
#include "platform/Numeric.h"
#include "foundation/ui/InteractiveResponder.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/SymbolFrm.h"
#include "pagelayout/QWTempFiles.h"
#include "plotfile/QWGeomira.h"

#include "foundation/Messages.h"
#include "foundation/ui/ProgramApplication.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/TerminationSignals.h"
#include "platform/ToolHelp.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // A termination signal that comes during the start-up waits until the
    // program can end as File > Exit ends it.
    plat::CatchTerminationSignals();
    // A request for the help is answered before any window system is needed.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (plat::ArgumentsAskForHelp(rawArguments)) {
        std::fputs(qPrintable(plat::ToolHelpText(
                       QStringLiteral("Pagenfold14"),
                       {plat::ToolForm{{plat::FileReadArg(QStringLiteral("FILE"),
                                                          QStringLiteral("page document (.qw6), opened in the window"), true)}}},
                       QStringLiteral("Without a file the program starts with a new page."))),
                   stdout);
        return 0;
    }
    TProgramApplication app(argc, argv);
    // SIGTERM and SIGINT end the program as File > Exit does, from the main
    // loop once every open dialog has been cancelled.
    programend::DeclareMainLoop();
    programend::InstallTerminationHandling();
    try {
        qw::InitTempFolder();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The fill frame's "Select" opens the log designer's pattern picker.
    qw::SetPatternPicker([](QString& file, TPatternFill& fill) {
        return SelectPattern(file, fill, nullptr, 0, 0, 0, 0);
    });
    // The symbol dialog's "Table" opens the log designer's symbol picker.
    qw::SetSymbolPicker([](QString& file, int& index, plat::COLORREF& color) {
        QString reference = QStringLiteral("%1\\%2").arg(index).arg(qint32(color));
        if (!SelectSymbol(file, reference, true, false))
            return false;
        const QStringList parts = reference.split(QLatin1Char('\\'));
        int i = 0;
        qint32 c = 0;
        const bool indexOk = plat::TextToInt(parts.value(0), i);
        const bool colorOk = plat::TextToInt(parts.value(1), c);
        if (parts.size() != 2 || !indexOk || !colorOk)
            return false; // a raster symbol has no place in a symbol object
        index = i;
        color = plat::COLORREF(c);
        return true;
    });
    // A linked plot file that is missing can be searched for.
    qw::SetPlotFileSearch([](const QString& missing) {
        return AskOpenFileName(nullptr, QString(), QString(), QStringLiteral("Geomira (*.gm6);;All Files (*)"),
                               [missing](QFileDialog& dialog) {
                                   dialog.setDefaultSuffix(QStringLiteral("gm6"));
                                   dialog.selectFile(missing);
                               });
    });
    qw::RegisterGeomiraKind();
    QStringList args = app.arguments();
    args.removeFirst();
    return qw::RunPagenfold(args);
}
