// pagenfold_doc: dumps, resaves or renders a page document (see
// pagelayout/QWDocTool.h). Not shipped.
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWDocTool.h"
#include "plotfile/QWGeomira.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    qw::LoadDrawDefaults();
    qw::RegisterGeomiraKind();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qw::RunPageDocTool(args, out, err);
}
