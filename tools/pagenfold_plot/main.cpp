// pagenfold_plot: lists, plays or renders a plot file (see
// plotfile/PlotTool.h). Not shipped.
#include "pagelayout/QWDefaults.h"
#include "plotfile/PlotTool.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    qw::LoadDrawDefaults();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return pfw::RunPlotTool(args, out, err);
}
