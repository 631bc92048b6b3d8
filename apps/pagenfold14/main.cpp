// Pagenfold14: composes printed pages from objects on layers. The page
// window comes later; for now the program prepares what the window stands on
// (temporary folder, defaults, version text) and ends cleanly.
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTricks.h"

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
    qw::InitVersionText();
    qw::LoadDrawDefaults();
    // The log-plotting program hands over one picture as the only argument;
    // the page window that places it comes later.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        const QString picture = args[1];
        if (QFileInfo(picture).isFile())
            ShowInfo(QStringLiteral("Placing the picture ") + picture + QStringLiteral(" on a page is not available yet."));
        else
            ShowError(QStringLiteral("Unable to find ") + picture);
    }
    qw::DeleteTempFiles();
    return 0;
}
