/*
 * Matches the extension of an export's name with the kind of picture written, and finds how fine a
 * picture can be made before it stops fitting. ExportFileName compares the kind the name tells
 * with the kind WrittenPictureKind settles on, and passes a mismatched name through
 * DerivedOutputName with the extension appended. The resolution search is separate and knows the
 * picture only through its callback.
 */
#include "platform/ExportNames.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <sys/stat.h>

namespace plat {

PictureFileKind PictureFileKindOfName(const QString& name)
{
    // Only what follows the last dot counts, so "x.bmp.JPG" is a JPEG; a name without a dot gives
    // an empty suffix and ends as None.
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return PictureFileKind::Bmp;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return PictureFileKind::Jpeg;
    if (ext == QLatin1String("png"))
        return PictureFileKind::Png;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return PictureFileKind::Tiff;
    if (ext == QLatin1String("wmf"))
        return PictureFileKind::Wmf;
    if (ext == QLatin1String("emf"))
        return PictureFileKind::Emf;
    return PictureFileKind::None;
}

QString PictureFileExtension(PictureFileKind kind)
{
    switch (kind) {
    case PictureFileKind::Bmp: return QStringLiteral("bmp");
    case PictureFileKind::Jpeg: return QStringLiteral("jpg");
    case PictureFileKind::Png: return QStringLiteral("png");
    case PictureFileKind::Tiff: return QStringLiteral("tif");
    case PictureFileKind::Wmf: return QStringLiteral("wmf");
    case PictureFileKind::Emf: return QStringLiteral("emf");
    case PictureFileKind::None: break;
    }
    return QString();
}

namespace {
bool IsRaster(PictureFileKind k)
{
    return k == PictureFileKind::Bmp || k == PictureFileKind::Jpeg || k == PictureFileKind::Png ||
           k == PictureFileKind::Tiff;
}
} // namespace

PictureFileKind WrittenPictureKind(const QString& name, PictureFileKind kind, bool rasterByName)
{
    const PictureFileKind named = PictureFileKindOfName(name);
    // "x.png" turns a bitmap export into PNG, while "x.emf" leaves it BMP and ExportFileName then
    // makes "x.emf.bmp".
    if (rasterByName && kind == PictureFileKind::Bmp && IsRaster(named))
        return named;
    return kind;
}

QString DerivedOutputName(const QString& given, const QString& derived)
{
    if (given.isEmpty() || given == derived)
        return derived;
    // When stat fails, as for a name not there yet, the derived name is used.
    struct stat st{};
    // stat follows links: a link to a device is the device.
    if (::stat(QFile::encodeName(given).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return given;
    return derived;
}

QString ExportFileName(const QString& name, PictureFileKind kind, bool rasterByName)
{
    if (kind == PictureFileKind::None || name.isEmpty())
        return name;
    if (PictureFileKindOfName(name) == WrittenPictureKind(name, kind, rasterByName))
        return name;
    return DerivedOutputName(name, name + QLatin1Char('.') + PictureFileExtension(kind));
}

int LargestFittingResolution(int below, const std::function<bool(int)>& fits)
{
    // lo is 0 or a resolution that fitted; hi is the exclusive bound or one that did not. With
    // below 10 and fits true up to 6, the probes 5, 7 and 6 leave lo at 6. A bound of 1 or less
    // returns 0 without calling fits.
    int lo = 0, hi = std::max(1, below);
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

QString LargestResolutionSentence(int largest, const QString& what)
{
    if (largest > 0)
        return QStringLiteral("The largest resolution that works for %1 is %2 pixels per inch.").arg(what).arg(largest);
    return QStringLiteral("No resolution makes a picture of %1 small enough.").arg(what);
}

} // namespace plat
