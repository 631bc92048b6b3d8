#include "pagelayout/QWStartFile.h"

#include "pagelayout/QWPage.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"
#include "foundation/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qw {

namespace {
QString UpperExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool HasCurrentHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(kHeaderSize);
    return header.size() == kHeaderSize && HeaderIdentifier(header) == QLatin1String(kCurrentIdentifier);
}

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

TStartFileKind ClassifyStartFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return sfFolder;
    if (!info.exists())
        return sfMissing;
    static const QStringList pictures = {"JPG", "JPEG", "BMP", "WMF", "EMF", "PCX", "PNG", "TGA", "TIF", "TIFF"};
    const QString ext = UpperExtension(path);
    if (pictures.contains(ext))
        return sfPicture;
    if (ext == QLatin1String("GM6"))
        return sfPlotFile;
    if ((ext == QLatin1String("QWR") || ext == QLatin1String("QW6")) && HasCurrentHeader(path))
        return sfDocument;
    return sfScript;
}

bool PlacePicture(TQWPage& page, const QString& pictureFile)
{
    EnsureActiveLayer(page);
    std::unique_ptr<TQWRaster> o =
        CreateRasterObject(pictureFile, page.Layers.ActiveId(), 100, 100, 700, 700, true);
    if (!o) {
        ShowError(QStringLiteral("The picture [") + pictureFile + QStringLiteral("] cannot be placed on the page."));
        return false;
    }
    o->Selected = true;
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
        ShowError(QStringLiteral("The plot file [") + path +
                  QStringLiteral("] cannot be placed: plot files are not available yet."));
        return false;
    case sfScript: return RunPageScript(page, path) >= 0;
    case sfFolder: return QDir::setCurrent(path);
    case sfMissing:
    default:
        ShowError(QStringLiteral("Error opening ") + path + QStringLiteral("\r\nThe file doesn't exist."));
        ShowError(path + QStringLiteral(" is not a valid command line parameter."));
        return false;
    }
}

} // namespace qw
