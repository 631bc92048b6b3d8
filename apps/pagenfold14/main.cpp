// Pagenfold14: composes printed pages from objects on layers. The page
// window comes later; for now the program prepares what the window stands on
// (temporary folder, defaults, version text) and ends cleanly.
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTricks.h"
#include "plotfile/QWGeomira.h"

#include <QApplication>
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
    qw::InitVersionText();
    qw::LoadDrawDefaults();
    qw::RegisterGeomiraKind();
    qw::DeleteTempFiles();
    return 0;
}
