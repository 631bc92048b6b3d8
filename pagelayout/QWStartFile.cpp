/*
 * Classifies a start path and acts on the page accordingly: the kind found decides between placing
 * a picture, loading a document, running a script and changing the current folder. A picture needs
 * an active layer before its object is created, because the object takes that layer's id. Kinds
 * that cannot be used end in a warning and false.
 */
#include "pagelayout/QWStartFile.h"

#include "pagelayout/QWPage.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"
#include "foundation/Messages.h"
#include "platform/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qw {

namespace {
void EnsureActiveLayer(TQWPage& page)
{
    if (page.Layers.ActiveId() >= 0)
        return;
    if (page.Layers.Count() == 0)
        page.Layers.Add(QStringLiteral("Layer 1"), NewLayerId(), true);
    else
        page.Layers.Selected = 0;
}
} // namespace

bool PlacePicture(TQWPage& page, const QString& pictureFile)
{
    // Why a picture is not placed is said: a name that is no regular file
    // (a pipe, a device, a folder) is refused as that before it is read.
    if (QString why; !plat::IsRegularFile(pictureFile, &why)) {
        ShowWarning(QStringLiteral("The picture [") + pictureFile + QStringLiteral("] cannot be placed on the page: ") +
                    why);
        return false;
    }
    EnsureActiveLayer(page);
    // The object carries the layer id from its creation, so EnsureActiveLayer has to come first.
    std::unique_ptr<TQWGObject> o = CreateStartFileObject(sfPicture, pictureFile, page.Layers.ActiveId());
    if (!o) {
        ShowWarning(QStringLiteral("The picture [") + pictureFile + QStringLiteral("] cannot be placed on the page."));
        return false;
    }
    o->Selected = true;
    // The selection gets the pointer before release(), after which o holds null and get() would
    // add nothing useful.
    page.Selection.Add(o.get());
    page.Objects.Add(o.release());
    return true;
}

bool OpenStartFile(TQWPage& page, const QString& path)
{
    switch (ClassifyStartFile(path)) {
    case sfPicture: return PlacePicture(page, path);
    case sfDocument: return page.LoadFromFile(path, false);
    case sfPlotFile:
        ShowWarning(QStringLiteral("The plot file [") + path +
                  QStringLiteral("] cannot be placed: plot files are not available yet."));
        return false;
    // A script result of 0 or more counts as success.
    case sfScript: return RunPageScript(page, path) >= 0;
    case sfFolder: return QDir::setCurrent(path);
    case sfMissing:
    default:
        ShowWarning(QStringLiteral("Error opening ") + path + QStringLiteral("\r\nThe file doesn't exist."));
        ShowWarning(path + QStringLiteral(" is not a valid command line parameter."));
        return false;
    }
}

} // namespace qw
