// Pagenfold14: composes printed pages from objects on layers.
#include "designer/LibraryPickers.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTempFiles.h"
#include "plotfile/QWGeomira.h"

#include "foundation/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    qw::RegisterGeomiraKind();
    QStringList args = app.arguments();
    args.removeFirst();
    return qw::RunPagenfold(args);
}
