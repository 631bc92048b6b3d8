#include "pagelayout/QWRaster.h"

#include "platform/MetafilePlayer.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/RasterTools.h"
#include "foundation/Messages.h"
#include "platform/Canvas.h"
#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/UserLocale.h"

#include <QFile>
#include <QPainter>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qw {

const char* const kRasterFilter =
    "All Raster Images|*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.png;*.emf;*.wmf;*.tga;*.pcx|Bitmap (*.bmp)|*.bmp|"
    "JPEG (*.jpeg,*.jpg)|*.jpeg;*.jpg|Metafiles (*.wmf,*.emf)|*.wmf;*.emf|ZSoft PCX (*.pcx)|*.pcx|"
    "PNG (*.png)|*.png|Targa (*.tga)|*.tga|Tiff (*.tiff,*.tif)|*.tiff;*.tif|All Files (*.*)|*.*";
const char* const kWorldFilter =
    "World File|*.tfw;*.jfw;*.jgw;*.bpw|TIFF (*.tfw)|*.tfw|JPG (*.jfw,*.jgw)|*.jfw;*.jgw|BMP (*.bpw)|*.bpw|"
    "All Files (*.*)|*.*";

namespace {

TPictureSearch& PictureSearch()
{
    static TPictureSearch search;
    return search;
}

bool Exists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString NotFound(const QString& name)
{
    return QStringLiteral("Error: The file \"") + name + QStringLiteral("\" cannot be found.");
}

// Why a picture's file cannot be read, empty when it can: a file that is
// there but is a device, a pipe or a socket is named as such, not as missing.
QString FileProblem(const QString& file, const QString& shownName)
{
    if (Exists(file))
        return {};
    QString why;
    if (!file.isEmpty() && QFileInfo::exists(file) && !plat::IsRegularFile(file, &why))
        return QStringLiteral("Error: ") + why;
    return NotFound(shownName);
}

bool IsPrinter(const TDraw& draw) { return dynamic_cast<const TPrinterDraw*>(&draw) != nullptr; }

// A printout or an export: drawn apart from the screen, and stopped within
// a picture when it is to stop.
bool IsOutput(const TDraw& draw) { return IsPrinter(draw) || dynamic_cast<const TExportDraw*>(&draw) != nullptr; }

// What a reading of a picture for `draw` asks between two rows of the
// file: the stop of a printout or an export (which throws EDrawStopped);
// the screen's drawing is never stopped inside a picture.
std::function<void()> StopBetweenRows(const TDraw& draw)
{
    if (!IsOutput(draw))
        return {};
    return [&draw] { draw.StopIfAsked(); };
}

// The picture's size inside the margins (innerW x innerH), at its own
// proportions (full) with equal scale.
void FitInside(long long innerW, long long innerH, QSize full, bool equalScale, long long& W, long long& H)
{
    W = innerW;
    H = innerH;
    if (W > 0 && H > 0 && equalScale) {
        const double p = double(full.width()) / full.height();
        if (p > double(W) / double(H))
            H = plat::RoundHalfEven64(double(W) / p);
        else
            W = plat::RoundHalfEven64(double(H) * p);
    }
    W = std::min(W, 2147483647LL);
    H = std::min(H, 2147483647LL);
}

// A length in inches on the device of a context: the printer divides by its
// print percentage, the screen and export multiply by the zoom.
int InchesToDevice(const TDraw& draw, double inches, int resolution)
{
    const double v = IsPrinter(draw) ? inches * 100.0 * resolution / std::max(1, draw.Zoom)
                                     : double(draw.Zoom) * inches * resolution / 100.0;
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0)
        throw ERasterError(QStringLiteral("The picture is too large for the page"));
    return plat::RoundHalfEven(v);
}

QString ExtensionOf(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

void RemoveTemp(const QString& name)
{
    if (!name.isEmpty() && QFileInfo(name).absolutePath() == QFileInfo(TempFolder()).absolutePath())
        QFile::remove(name);
}

QStringList WorldLines(const QString& fileName, bool& ok)
{
    // A world file is six short lines: a device or a pipe named as one is
    // refused unread, a file of a megabyte or more is none.
    QByteArray bytes;
    ok = plat::ReadRegularFile(fileName, bytes, (qint64(1) << 20) - 1);
    QStringList lines;
    if (!ok)
        return lines;
    for (const QByteArray& l : bytes.split('\n'))
        lines << QString::fromLatin1(l).trimmed();
    return lines;
}

} // namespace

void SetPictureSearch(TPictureSearch search) { PictureSearch() = std::move(search); }

// ---------------------------------------------------------------------------
// Raster

TQWRaster::TQWRaster(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    const TDrawDefaults& d = DrawDefaults();
    BrushStyle = 1;
    FillType = 0;
    EqualScale = d.RasterEqualScale;
    HMargin = d.RasterHorzMargin;
    VMargin = d.RasterVertMargin;
    Changed = true;
}

TQWRaster::~TQWRaster()
{
    if (Embedded)
        RemoveTemp(WorkingFile);
}

int TQWRaster::MarginX(const TDraw& draw) const { return InchesToDevice(draw, HMargin, draw.XResolution); }
int TQWRaster::MarginY(const TDraw& draw) const { return InchesToDevice(draw, VMargin, draw.YResolution); }

TPoint TQWRaster::PicturePoint(const TDraw& draw) const
{
    const int x = plat::RoundHalfEven(std::clamp(double(Bounds.left) + HMargin * 100.0, -2e9, 2e9));
    const int y = plat::RoundHalfEven(std::clamp(double(Bounds.top) + VMargin * 100.0, -2e9, 2e9));
    return draw.PointToDevice(TPoint{x, y});
}

bool TQWRaster::CacheShows(const TDraw& draw, const TRect& shown) const
{
    if (!CacheIsPart)
        return true;
    if (!draw.ShownArea)
        return false;
    // What is shown of the picture must lie inside the part kept.
    const TPoint at = PicturePoint(draw);
    const QRect view(shown.left - at.x, shown.top - at.y, shown.right - shown.left, shown.bottom - shown.top);
    const QRect seen = view & QRect(QPoint(0, 0), CacheFullSize);
    return seen.isEmpty() || CachePart.contains(seen);
}

namespace {
void DrawInStrips(TDraw& draw, int left, int right, const QImage& picture, const std::function<int(int)>& edge);
} // namespace

void TQWRaster::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    c.setBrush(plat::Brush::clear());
    c.setPen(Pen);
    c.rectangle(dr);
    if (const QString problem = Cache.isNull() ? FileProblem(WorkingFile, Embedded ? PictureName : WorkingFile) : QString();
        !problem.isEmpty()) {
        // A picture that cannot be read and was never drawn keeps its place
        // with a red frame, and the reason once, after the drawing.
        DrawMissing(draw);
        ReportDrawFailure(problem);
        DrawHandlesIfSelected(draw);
        return;
    }
    if (IsOutput(draw) &&
        ((HMargin > 0 && std::abs(double(Bounds.right) - Bounds.left) - 200.0 * HMargin <= 0) ||
         (VMargin > 0 && std::abs(double(Bounds.bottom) - Bounds.top) - 200.0 * VMargin <= 0))) {
        // Margins that leave no room for the picture: the window shows its
        // frame alone, while it is made that small; a printout or an export
        // without the picture fails naming it.
        ReportDrawFailure(QStringLiteral("The picture \"%1\" cannot be drawn: its margins leave no room for it "
                                         "in its frame.")
                              .arg(PictureName.isEmpty() ? WorkingFile : PictureName));
        DrawHandlesIfSelected(draw);
        return;
    }
    const auto copyToDevice = [&](const QImage& picture, QSize drawn = QSize()) {
        if (picture.isNull())
            return;
        // A picture with transparent pixels is blended: the page shows
        // through where the picture is transparent.
        const TPoint at = PicturePoint(draw);
        if (!drawn.isValid())
            drawn = picture.size();
        c.stretchDraw(TRect{at.x, at.y, at.x + drawn.width(), at.y + drawn.height()}, picture);
    };
    if (IsOutput(draw)) {
        // A printout or an export renders apart at its own size and never
        // touches the screen's cache: a change not yet drawn on screen
        // stays to be drawn there.
        // A printer takes the picture at no more than its own pixels and
        // scales it itself.
        const bool changed = Changed;
        QImage picture;
        QSize drawn;
        try {
            // A metafile is drawn as the drawing it is, at the device's
            // own resolution; a raster picture is made for the device.
            const bool played = PlayMetafile(draw) || DrawInBands(draw);
            if (!played && RenderBitmap(draw, picture, IsPrinter(draw) ? &drawn : nullptr)) {
                if (IsPrinter(draw) && draw.PictureBandPixels > 0 && !picture.isNull()) {
                    // Handed over in strips as a large picture's bands are,
                    // the stop asked between them.
                    const TPoint at = PicturePoint(draw);
                    const QSize to = drawn.isValid() ? drawn : picture.size();
                    DrawInStrips(draw, at.x, at.x + to.width(), picture, [&](int row) {
                        return at.y + int(std::llround(double(row) * to.height() / picture.height()));
                    });
                } else {
                    copyToDevice(picture, drawn);
                }
            } else if (!played) {
                // Refused now with a warning giving the reason, or refused
                // before: the output still names what it leaves out.
                ReportDrawFailure(QStringLiteral("Error: The picture \"%1\" cannot be drawn.")
                                      .arg(PictureName.isEmpty() ? WorkingFile : PictureName));
            }
        } catch (const ERasterError& e) {
            ReportDrawFailure(e.message());
        } catch (const EDrawStopped&) {
            Changed = changed;
            throw;
        }
        Changed = changed;
    } else {
        try {
            // The screen shows the part of a large picture it needs; a
            // picture too large to make whole is no fault of the user's.
            const TRect shown = draw.ShownArea ? *draw.ShownArea : TRect{0, 0, 0, 0};
            const QSize box = InnerBox(draw);
            if (CacheZoom != draw.Zoom || Changed || CacheBox != box || !CacheShows(draw, shown)) {
                QImage made;
                QRect part;
                QSize full;
                bool isPart = false;
                if (draw.ShownArea ? RenderShownBitmap(draw, shown, made, part, isPart, full)
                                   : RenderBitmap(draw, made)) {
                    Cache = made;
                    CachePart = part;
                    CacheIsPart = isPart;
                    CacheFullSize = full;
                    CacheZoom = draw.Zoom;
                    CacheBox = box;
                } else if (CacheZoom != draw.Zoom || CacheBox != box) {
                    // The previous picture is of another size: nothing is
                    // shown rather than a picture at the wrong size.
                    Cache = QImage();
                    CacheIsPart = false;
                }
            }
        } catch (const ERasterError& e) {
            ReportDrawFailure(e.message());
        }
        // A failed rendering shows the previous picture.
        if (CacheIsPart) {
            if (!Cache.isNull()) {
                const TPoint at = PicturePoint(draw);
                // The part kept may hold the picture's own pixels under a
                // part drawn larger: stretched over it.
                c.stretchDraw(TRect{at.x + CachePart.x(), at.y + CachePart.y(),
                                    at.x + CachePart.x() + CachePart.width(), at.y + CachePart.y() + CachePart.height()},
                              Cache);
            }
        } else {
            copyToDevice(Cache);
        }
    }
    DrawHandlesIfSelected(draw);
}

QSize TQWRaster::InnerBox(const TDraw& draw) const
{
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    const auto clamp = [](long long v) { return int(std::clamp(v, -2147483647LL, 2147483647LL)); };
    return QSize(clamp((long long)dr.right - dr.left - 2LL * MarginX(draw)),
                 clamp((long long)dr.bottom - dr.top - 2LL * MarginY(draw)));
}

void TQWRaster::FittedSize(const TDraw& draw, QSize own, long long& width, long long& height) const
{
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    FitInside((long long)dr.right - dr.left - 2LL * MarginX(draw), (long long)dr.bottom - dr.top - 2LL * MarginY(draw),
              own, EqualScale, width, height);
}

bool TQWRaster::PlayMetafile(TDraw& draw)
{
    if (!IsMetafileFile(WorkingFile) || !draw.Canvas)
        return false;
    if (const QString problem = FileProblem(WorkingFile, Embedded ? PictureName : WorkingFile); !problem.isEmpty())
        throw ERasterError(problem);
    plat::MetafilePlayer player;
    const QSize own = LoadMetafileFile(WorkingFile, player);
    long long W = 0, H = 0;
    FittedSize(draw, own, W, H);
    if (W <= 0 || H <= 0)
        return true;
    const TPoint at = PicturePoint(draw);
    const auto end = [](int from, long long length) { return int(std::clamp(from + length, -2147483647LL, 2147483647LL)); };
    const TRect dest{at.x, at.y, end(at.x, W), end(at.y, H)};
    // Over white, as a picture made of it is, and kept inside its place.
    plat::Canvas& c = *draw.Canvas;
    const int saved = c.saveDC();
    c.intersectClipRect(dest);
    c.fillRect(dest, plat::Brush::solid(plat::clWhite));
    QString error;
    const bool played = player.play(c, dest, &error);
    c.restoreDC(saved);
    if (!played)
        throw ERasterError(error);
    return true;
}

void TQWRaster::DrawMissing(TDraw& draw) const
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    c.setBrush(plat::Brush::clear());
    c.setPen(plat::Pen{plat::psSolid, 2, 0x0000FF});
    c.rectangle(dr.left + 1, dr.top + 1, dr.right - 1, dr.bottom - 1);
}

namespace {
// The size and time of a file, which tell whether it changed.
void FileStamp(const QString& file, qint64& size, qint64& time)
{
    const QFileInfo info(file);
    size = info.exists() ? info.size() : -1;
    time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

// Every alpha of a 32-bit picture with alpha is 255.
bool Opaque(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// Opaque pictures are kept as RGB32; one with transparent pixels keeps its
// alpha, so that it is blended where it is drawn: premultiplied for a
// picture drawn on a bitmap, straight for a printer (the printer takes the
// alpha as it is and would otherwise unmultiply a second copy). A picture
// that holds its only copy is settled in place: a picture printed at the
// printer's resolution is held once, not twice.
QImage Settled(QImage picture, bool forPrinter = false)
{
    if (picture.isNull() || picture.format() == QImage::Format_RGB32)
        return picture;
    if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = std::move(picture).convertToFormat(QImage::Format_ARGB32);
    if (Opaque(picture)) {
        // Every alpha is 255: the same bytes are RGB32.
        if (picture.reinterpretAsFormat(QImage::Format_RGB32))
            return picture;
        return std::move(picture).convertToFormat(QImage::Format_RGB32);
    }
    return std::move(picture).convertToFormat(forPrinter ? QImage::Format_ARGB32
                                                         : QImage::Format_ARGB32_Premultiplied);
}

// A band a reader hands on, settled for its device (a printer, unless
// told): an opaque one is the RGB32 its bytes already are, shown through a
// view of them (valid while the band is) rather than a copy of every band;
// any other is settled.
QImage SettledBand(const QImage& band, bool forPrinter = true)
{
    if ((band.format() == QImage::Format_ARGB32 || band.format() == QImage::Format_ARGB32_Premultiplied) &&
        Opaque(band))
        return QImage(band.constBits(), band.width(), band.height(), band.bytesPerLine(), QImage::Format_RGB32);
    return Settled(band, forPrinter);
}

// The device pixels a drawing reaches: the device, inside its clip.
QRect OnDevice(const plat::Canvas& c)
{
    const plat::Size device = c.deviceSize();
    QRect onDevice(0, 0, device.cx, device.cy);
    if (c.hasClipRegion()) {
        const plat::Rect clip = c.clipBox();
        onDevice &= QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    }
    return onDevice;
}

// The part of a picture drawn at `width` x `height` from `at` that lies on
// the device, in pixels from the picture's top-left.
QRect PartOnDevice(const plat::Canvas& c, TPoint at, long long width, long long height)
{
    return OnDevice(c).translated(-at.x, -at.y) &
           QRect(0, 0, int(std::min<long long>(width, 2147483647LL)), int(std::min<long long>(height, 2147483647LL)));
}

// A band of a large picture is handed to the printer in this many strips:
// a device takes a long while over a large piece (a PDF file compresses it
// whole), and a print that is to stop stops between two strips.
constexpr qint64 kStripsPerBand = 8;

// Draws `picture` (a band settled for the printer) in strips of rows, the
// top of its row r at edge(r) and its bottom row ending at edge(height),
// from `left` to `right`; the stop is asked before each strip. A strip is
// a view of the picture's rows, not a copy.
void DrawInStrips(TDraw& draw, int left, int right, const QImage& picture, const std::function<int(int)>& edge)
{
    if (picture.isNull())
        return;
    const qint64 stripPixels = std::max<qint64>(1, draw.PictureBandPixels / kStripsPerBand);
    const int rows = int(std::clamp<qint64>(stripPixels / std::max(1, picture.width()), 1, picture.height()));
    for (int r = 0; r < picture.height(); r += rows) {
        draw.StopIfAsked();
        const int n = std::min(rows, picture.height() - r);
        const uchar* firstRow = picture.constScanLine(r);
        const QImage strip(firstRow, picture.width(), n, picture.bytesPerLine(), picture.format());
        draw.Canvas->stretchDraw(TRect{left, edge(r), right, edge(r + n)}, strip);
    }
}
} // namespace

bool TQWRaster::FailedBefore(const QString& file) const
{
    if (m_failedFile.isEmpty() || m_failedFile != file)
        return false;
    qint64 size = 0, time = 0;
    FileStamp(file, size, time);
    return size == m_failedSize && time == m_failedTime;
}

void TQWRaster::NoteLoad(const QString& file, bool loaded)
{
    if (loaded) {
        m_failedFile.clear();
        return;
    }
    m_failedFile = file;
    FileStamp(file, m_failedSize, m_failedTime);
}

bool TQWRaster::LoadForDevice(TDraw& draw, QImage& picture, long long& width, long long& height, bool& atSize,
                              TShownPart* shown)
{
    atSize = false;
    if (shown)
        shown->made = shown->covered = QRect();
    if (const QString problem = FileProblem(WorkingFile, Embedded ? PictureName : WorkingFile); !problem.isEmpty())
        throw ERasterError(problem);
    if (FailedBefore(WorkingFile))
        return false;
    const int mx = MarginX(draw), my = MarginY(draw);
    TRect dr;
    NormalizeRect(draw.RectToDevice(Bounds), dr);
    const long long innerW = (long long)dr.right - dr.left - 2LL * mx;
    const long long innerH = (long long)dr.bottom - dr.top - 2LL * my;
    long long W = innerW, H = innerH;
    const auto fit = [&](QSize full) { FitInside(innerW, innerH, full, EqualScale, W, H); };
    const QString shownName = PictureName.isEmpty() ? WorkingFile : PictureName;
    QSize full;
    // Until it is read the picture counts as failed: a drawing made while
    // its message is up neither reads it nor names it again.
    NoteLoad(WorkingFile, false);
    // A picture drawn smaller than it is goes straight to its drawn size;
    // a printout or an export that is to stop stops between two of its rows.
    int direct = -1;
    try {
        direct = LoadBitmap32Resampled(
            WorkingFile,
            [&](QSize own) {
                fit(own);
                return W > 0 && H > 0 ? QSize(int(W), int(H)) : QSize();
            },
            picture, full, shownName,
            [&](QSize) {
                if (shown && shown->partOf)
                    shown->made = shown->partOf(W, H);
                return shown ? shown->made : QRect();
            },
            shown ? &shown->covered : nullptr, StopBetweenRows(draw));
    } catch (const EDrawStopped&) {
        NoteLoad(WorkingFile, true); // stopped, not unreadable: drawn again next time
        throw;
    }
    if (direct < 0) {
        NoteLoad(WorkingFile, false);
        return false;
    }
    if (direct > 0) {
        atSize = true;
    } else {
        if (shown)
            shown->made = shown->covered = QRect();
        picture = LoadBitmap32ForSize(
            WorkingFile, QSize(int(std::clamp(innerW, 1LL, 65536LL)), int(std::clamp(innerH, 1LL, 65536LL))), full,
            shownName);
    }
    NoteLoad(WorkingFile, !picture.isNull() && !full.isEmpty());
    if (picture.isNull() || full.isEmpty())
        return false;
    // The proportions of the picture itself, not of a reduced decoding.
    fit(full);
    width = W;
    height = H;
    Changed = false;
    return true;
}

bool TQWRaster::DrawInBands(TDraw& draw)
{
    if (draw.PictureBandPixels <= 0 || !draw.Canvas || IsMetafileFile(WorkingFile))
        return false;
    if (const QString problem = FileProblem(WorkingFile, Embedded ? PictureName : WorkingFile); !problem.isEmpty())
        throw ERasterError(problem);
    if (FailedBefore(WorkingFile))
        return false;
    QSize own;
    try {
        own = PictureFileSize(WorkingFile);
    } catch (const ERasterError&) {
        return false; // the whole reader says why
    }
    long long W = 0, H = 0;
    FittedSize(draw, own, W, H);
    if (W <= 0 || H <= 0)
        return false;
    if (!IsPrinter(draw))
        return DrawPartOnDevice(draw, own, W, H);
    const QSize read(int(std::min<long long>(W, own.width())), int(std::min<long long>(H, own.height())));
    if (qint64(read.width()) * read.height() <= draw.PictureBandPixels)
        return false;
    const int rows = int(std::clamp<qint64>(draw.PictureBandPixels / read.width(), 1, read.height()));
    const TPoint at = PicturePoint(draw);
    const auto edge = [&](int row) { return at.y + int(std::llround(double(row) * double(H) / read.height())); };
    QSize full;
    NoteLoad(WorkingFile, false); // failed until read, as the whole reading
    int made = -1;
    try {
        made = LoadPictureBands(
            WorkingFile, read, rows,
            [&](const QImage& band, int first) {
                DrawInStrips(draw, at.x, at.x + int(W), SettledBand(band), [&](int row) { return edge(first + row); });
            },
            full, PictureName.isEmpty() ? WorkingFile : PictureName,
            // Making a band of a large picture takes a while of its own.
            [&] { draw.StopIfAsked(); });
    } catch (const EDrawStopped&) {
        NoteLoad(WorkingFile, true); // stopped, not unreadable: drawn again next time
        throw;
    }
    NoteLoad(WorkingFile, made >= 0);
    return made > 0;
}

bool TQWRaster::DrawPartOnDevice(TDraw& draw, QSize own, long long W, long long H)
{
    // A picture drawn smaller than it is, wholly on the device, is read
    // straight into its drawn size (RenderBitmap): it is never held whole.
    const TPoint at = PicturePoint(draw);
    const QRect part = PartOnDevice(*draw.Canvas, at, W, H);
    const bool larger = W * H >= qint64(own.width()) * own.height();
    if (!larger && part == QRect(0, 0, int(W), int(H)))
        return false;
    if (part.isEmpty())
        return true; // none of it is on the device
    // Drawn larger than it is, or partly off the device: only the part on
    // the device is made, at the drawn size as the whole reading makes it,
    // a band of rows at a time; the picture's rows under none of it are
    // passed over.
    const int rows = int(std::clamp<qint64>(draw.PictureBandPixels / part.width(), 1, part.height()));
    QSize full;
    NoteLoad(WorkingFile, false); // failed until read, as the whole reading
    int made = -1;
    try {
        made = LoadDrawnPartBands(
            WorkingFile, QSize(int(W), int(H)), part, rows,
            [&](const QImage& band, int first) {
                draw.Canvas->stretchDraw(TRect{at.x + part.left(), at.y + part.top() + first,
                                               at.x + part.left() + band.width(),
                                               at.y + part.top() + first + band.height()},
                                         SettledBand(band, false));
            },
            full, PictureName.isEmpty() ? WorkingFile : PictureName, [&] { draw.StopIfAsked(); });
    } catch (const EDrawStopped&) {
        NoteLoad(WorkingFile, true); // stopped, not unreadable: drawn again next time
        throw;
    }
    NoteLoad(WorkingFile, made >= 0);
    return made > 0;
}

bool TQWRaster::RenderBitmap(TDraw& draw, QImage& target, QSize* drawnSize)
{
    QImage picture;
    long long W = 0, H = 0;
    bool atSize = false;
    if (!LoadForDevice(draw, picture, W, H, atSize))
        return false;
    // An object no larger than its margins shows no picture.
    if (W <= 0 || H <= 0) {
        target = QImage();
        return true;
    }
    int w = int(W), h = int(H);
    if (drawnSize) {
        *drawnSize = QSize(w, h);
        if (!atSize) {
            w = std::min(w, picture.width());
            h = std::min(h, picture.height());
        }
    }
    const bool asItIs = atSize || (w == picture.width() && h == picture.height());
    target = Settled(asItIs ? std::move(picture) : ResampleBitmap32(picture, w, h, sfMitchell), IsPrinter(draw));
    return true;
}

namespace {
// The largest picture the screen cache keeps whole (pixels); a larger one
// keeps the part around what is shown.
constexpr long long kScreenWholePixels = 4096LL * 4096LL;
} // namespace

long long TQWRaster::ScreenWholePixels() const { return kScreenWholePixels; }
long long TQWWorldRaster::ScreenWholePixels() const { return kScreenWholePixels / 4; }

bool TQWRaster::RenderShownBitmap(TDraw& draw, const TRect& shown, QImage& target, QRect& part, bool& isPart,
                                  QSize& full)
{
    // What is shown, and half a window more each way for scrolling, in
    // pixels from the picture's top-left: the part kept of a picture larger
    // than the screen cache holds whole (none for a picture kept whole; an
    // empty part when none of it is shown, as between a zoom and the scroll
    // that follows it, or beside the picture).
    const TPoint at = PicturePoint(draw);
    const auto shownPart = [&](long long W, long long H) -> std::optional<QRect> {
        if (W <= 0 || H <= 0 || W * H <= ScreenWholePixels())
            return std::nullopt;
        const long long sw = std::max(1, shown.right - shown.left), sh = std::max(1, shown.bottom - shown.top);
        const long long left = std::clamp((long long)shown.left - at.x - sw / 2, 0LL, W);
        const long long top = std::clamp((long long)shown.top - at.y - sh / 2, 0LL, H);
        const long long right = std::clamp((long long)shown.right - at.x + sw / 2, 0LL, W);
        const long long bottom = std::clamp((long long)shown.bottom - at.y + sh / 2, 0LL, H);
        if (right <= left || bottom <= top)
            return QRect();
        return QRect(int(left), int(top), int(right - left), int(bottom - top));
    };
    QImage picture;
    long long W = 0, H = 0;
    bool atSize = false;
    // A picture read straight into its drawn size is read as the part shown.
    TShownPart read;
    read.partOf = [&](long long w, long long h) {
        const std::optional<QRect> p = shownPart(w, h);
        if (!p)
            return QRect(); // the whole picture
        // Nothing shown: a pixel, never the whole picture.
        return p->isEmpty() ? QRect(0, 0, 1, 1) : *p;
    };
    if (!LoadForDevice(draw, picture, W, H, atSize, &read))
        return false;
    part = QRect();
    isPart = false;
    full = QSize(int(std::max(W, 0LL)), int(std::max(H, 0LL)));
    if (W <= 0 || H <= 0) {
        target = QImage();
        return true;
    }
    if (W * H <= ScreenWholePixels()) {
        target = Settled(atSize ? std::move(picture) : ResampleBitmap32(picture, int(W), int(H), sfMitchell));
        return true;
    }
    isPart = true;
    target = QImage();
    if (atSize && !read.covered.isNull()) {
        // Zoomed in: the picture's own pixels under what is shown, which
        // the drawing stretches over the part they span.
        part = read.covered;
        target = Settled(std::move(picture));
        if (target.isNull())
            part = QRect();
        return true;
    }
    part = shownPart(W, H).value_or(QRect());
    if (part.isEmpty()) {
        part = QRect();
        return true; // nothing of the picture is shown
    }
    try {
        if (atSize && !read.made.isNull())
            target = Settled(read.made == part ? std::move(picture) : QImage());
        else
            target = Settled(atSize ? picture.copy(part)
                                    : plat::ResamplePart(picture, int(W), int(H), part, plat::ResampleFilter::Mitchell));
    } catch (const std::bad_alloc&) {
        target = QImage();
    }
    if (target.isNull())
        part = QRect();
    return true;
}

void TQWRaster::EndHandleDrag(TDraw& draw)
{
    TQWRectangle::EndHandleDrag(draw);
    Changed = true;
}

void TQWRaster::WriteRasterKeys(TQWWriter& w, bool fullName)
{
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("EQUALSCALE"));
    w.WriteBoolean(EqualScale);
    w.WriteString(QStringLiteral("NAME"));
    w.WriteString(fullName ? PictureName : QFileInfo(PictureName).fileName());
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteFloat(HMargin);
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteFloat(VMargin);
}

void TQWRaster::WriteData(TQWWriter& w)
{
    WriteRasterKeys(w, !Embedded);
    // Bytes still pending are named by their place-holder: only a sink that
    // keeps files apart takes them (a stream of them whole waits for the file).
    if (Embedded && (Exists(WorkingFile) || (m_hasPending && w.Sink)))
        WriteEmbeddedFile(w, WorkingFile);
}

bool TQWRaster::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("BRUSH")) {
        plat::COLORREF color = 0;
        std::uint8_t style = 0;
        ReadBrushValue(r, color, style); // the brush stays clear
    } else if (key == QLatin1String("EQUALSCALE")) {
        EqualScale = r.ReadBoolean();
    } else if (key == QLatin1String("NAME")) {
        m_readName = r.ReadString();
        m_readFolder = r.Folder;
    } else if (key == QLatin1String("HMARGIN")) {
        HMargin = r.ReadFloat();
    } else if (key == QLatin1String("VMARGIN")) {
        VMargin = r.ReadFloat();
    } else if (key == QLatin1String("EMBEDDED")) {
        m_readPictureFile.Take(r, ExtensionOf(m_readName));
        m_readEmbedded = true;
    } else {
        return TQWRectangle::ReadKey(r, key);
    }
    return true;
}

namespace {
int g_deferEmbedded = 0;
int g_pendingNames = 0;
} // namespace

TDeferEmbeddedPictures::TDeferEmbeddedPictures() { ++g_deferEmbedded; }
TDeferEmbeddedPictures::~TDeferEmbeddedPictures() { --g_deferEmbedded; }
bool TDeferEmbeddedPictures::Active() { return g_deferEmbedded > 0; }

TQWRaster::TReadEmbedded::~TReadEmbedded() { RemoveTemp(Written); }

void TQWRaster::TReadEmbedded::Clear()
{
    RemoveTemp(Written);
    Written.clear();
    Bytes = QByteArray();
    Source.clear();
    SourceAt = Size = 0;
    SourceWhole = false;
    Failed = false;
}

void TQWRaster::TReadEmbedded::TakeFrom(TReadEmbedded& other)
{
    Clear();
    std::swap(Bytes, other.Bytes);
    std::swap(Source, other.Source);
    std::swap(SourceAt, other.SourceAt);
    std::swap(SourceWhole, other.SourceWhole);
    std::swap(Size, other.Size);
    std::swap(Written, other.Written);
    std::swap(Failed, other.Failed);
}

void TQWRaster::TReadEmbedded::Take(TQWReader& r, const QString& extension)
{
    const TEmbeddedRange range = SkipEmbeddedBytes(r);
    Clear();
    Size = range.Size;
    if (!TDeferEmbeddedPictures::Active()) {
        // The working file: a second name of a file that holds the bytes (a
        // copy on the clipboard), never a copy of them, or written from the
        // stream.
        Written = EmbeddedWorkingFile(r.Data(), range, extension);
        Failed = Written.isEmpty();
        return;
    }
    // The undo may find the bytes in a file the page holds already: they
    // stay where they are until it knows (in a file that holds them whole,
    // an undo payload, or in the document file being read).
    if (!range.File.isEmpty()) {
        Source = range.File;
        SourceWhole = true;
    } else if (!r.SourceFile.isEmpty()) {
        Source = r.SourceFile;
        SourceAt = range.At;
    } else {
        Bytes = r.Data().mid(range.At, qsizetype(range.Size));
    }
}

QString TQWRaster::TReadEmbedded::WorkingFile(const QString& extension)
{
    QString name;
    if (!Written.isEmpty()) {
        name = Written;
        Written.clear();
        // The key naming the picture may follow its bytes: the working file
        // takes the name's extension, by which the kind is known.
        if (ExtensionOf(name).compare(extension, Qt::CaseInsensitive) != 0) {
            const QString renamed = UniqueTempName(QStringLiteral("~QWK"), extension);
            if (QFile::rename(name, renamed))
                name = renamed;
        }
    } else if (!Source.isEmpty() && SourceWhole) {
        name = EmbeddedWorkingFile(QByteArray(), TEmbeddedRange{0, Size, Source}, extension);
    } else if (!Source.isEmpty()) {
        name = CopyRangeToTempFile(Source, SourceAt, Size, extension);
    } else if (!Failed) {
        name = SaveStreamToTempFile(Bytes, extension);
    }
    Clear();
    return name;
}

bool TQWRaster::WritePendingPicture()
{
    if (!m_hasPending)
        return true;
    WorkingFile = m_pending.WorkingFile(m_pendingExtension);
    DropPendingPicture();
    return !WorkingFile.isEmpty();
}

void TQWRaster::DropPendingPicture()
{
    m_pending.Clear();
    m_pendingExtension.clear();
    m_hasPending = false;
}

void TQWRaster::EndOfRead()
{
    if (m_readEmbedded) {
        if (TDeferEmbeddedPictures::Active()) {
            m_pending.TakeFrom(m_readPictureFile);
            m_pendingExtension = ExtensionOf(m_readName);
            m_hasPending = true;
            // A name of its own that no file has, so that the objects read
            // can be told apart by their working file until it is written.
            WorkingFile = QStringLiteral("<pending embedded picture %1>").arg(++g_pendingNames);
        } else {
            WorkingFile = m_readPictureFile.WorkingFile(ExtensionOf(m_readName));
        }
        Embedded = true;
    }
    // An embedded picture is the document's own bytes: its name only names
    // them, and no file of that name is looked at.
    if (Embedded)
        PictureName = m_readName;
    else
        SetPictureFile(LinkedReadName(m_readName));
    if (!Embedded)
        WorkingFile = PictureName;
    UpdateGeometry();
    Changed = true;
}

QString TQWRaster::LinkedReadName(const QString& name) const { return LinkedFileName(name, m_readFolder); }

bool TQWRaster::ReadKeys(TQWReader& r)
{
    return TQWGObject::ReadData(r);
}

bool TQWRaster::ReadData(TQWReader& r)
{
    if (!ReadKeys(r))
        return false;
    // A linked picture that cannot be found keeps its object, name, place
    // and settings: it draws a frame, and the next save keeps it, so that
    // the picture is back once its file is.
    return Embedded ? m_hasPending || Exists(WorkingFile) : !PictureName.isEmpty();
}

QString TQWRaster::FindFile(const QString& name, bool worldFile, bool* chosen)
{
    // A name that is there but is no regular file (a pipe, a device) is not
    // searched for: it is refused by name where it is read.
    if (name.isEmpty() || Exists(name) || QFileInfo::exists(name))
        return name;
    if (!ShowNotifier(nkConfirmation, QStringLiteral("The file [") + name +
                                          QStringLiteral("] can't be found.\r\nDo you want to search?")))
        return name;
    const TPictureSearch& search = PictureSearch();
    if (!search)
        return name;
    const QString found = search(name, worldFile);
    if (found.isEmpty())
        return name;
    if (chosen)
        *chosen = !SameName(found, name);
    return found;
}

bool TQWRaster::TakeLinkedName(QString& current, const QString& name, bool worldFile)
{
    bool chosen = false;
    const QString file = FindFile(name, worldFile, &chosen);
    bool taken = false;
    if (Exists(file) && !SameName(file, current)) {
        current = file;
        taken = true;
        LinkReplaced = LinkReplaced || chosen;
    }
    if (current.isEmpty())
        current = file;
    return taken;
}

void TQWRaster::SetPictureFile(const QString& name)
{
    if (Embedded) {
        if (name == PictureName)
            return;
        // Another picture chosen for an embedded one is embedded in its
        // place: the old bytes go once the new ones are copied. A name that
        // is no file only changes the name shown.
        QString why;
        const QString copy = QFileInfo(name).isFile() ? CopyToTempFile(name, &why) : QString();
        if (!why.isEmpty())
            ShowWarning(QStringLiteral("The picture [") + name + QStringLiteral("] cannot be embedded: ") + why);
        if (!copy.isEmpty()) {
            RemoveTemp(WorkingFile);
            WorkingFile = copy;
        }
        PictureName = name;
        Changed = true;
        return;
    }
    if (TakeLinkedName(PictureName, name, false))
        Changed = true;
}

void TQWRaster::SetEmbedded(bool embedded)
{
    if (WorkingFile.isEmpty())
        WorkingFile = PictureName;
    if (embedded == Embedded)
        return;
    if (embedded) {
        QString why;
        const QString copy = CopyToTempFile(PictureName, &why);
        if (copy.isEmpty()) {
            if (!why.isEmpty())
                ShowWarning(QStringLiteral("The picture [") + PictureName + QStringLiteral("] cannot be embedded: ") +
                            why);
            return;
        }
        WorkingFile = copy;
    } else {
        RemoveTemp(WorkingFile);
        WorkingFile = PictureName;
    }
    Embedded = embedded;
    Changed = true;
}

bool TQWRaster::HasFile() const { return Embedded ? Exists(WorkingFile) : Exists(PictureName); }

bool TQWRaster::EditOptions(const TPoint& screenPoint)
{
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    if (TypeId == qwRaster)
        d.RasterEqualScale = EqualScale;
    d.RasterHorzMargin = HMargin;
    d.RasterVertMargin = VMargin;
    d.RectLineColor = Pen.color;
    d.RectLineStyle = std::uint8_t(Pen.style);
    d.RectLineWidth = Pen.width;
    d.RectFillColor = BrushColor;
    d.RectFillStyle = BrushStyle;
    return true;
}

std::unique_ptr<TQWRaster> CreateRasterObject(const QString& pictureFile, int layerId, int left, int top, int right,
                                              int bottom, bool embedded)
{
    if (!Exists(pictureFile))
        return nullptr;
    auto o = std::make_unique<TQWRaster>(layerId, qwRaster);
    o->PictureName = pictureFile;
    o->WorkingFile = pictureFile;
    if (embedded) {
        o->SetEmbedded(true);
        if (!o->Embedded)
            return nullptr;
    }
    o->SetBounds(TRect{left, top, right, bottom});
    o->Selected = false;
    o->Changed = true;
    return o;
}

// ---------------------------------------------------------------------------
// World files

bool ReadWorldFile(const QString& fileName, TWorldParams& params)
{
    params = TWorldParams{};
    bool ok = false;
    const QStringList lines = WorldLines(fileName, ok);
    if (!ok || lines.size() < 6)
        return false;
    double v[6];
    for (int i = 0; i < 6; ++i)
        if (!(plat::TextToFloat(lines[i], v[i]) || plat::UserLocale::current().parse(lines[i], v[i])) ||
            !std::isfinite(v[i]))
            return false;
    if (v[0] == 0 || v[3] == 0)
        return false;
    params = TWorldParams{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool ReadWorldExtent(const QString& pictureFile, const QString& worldFile, double& left, double& top, double& right,
                     double& bottom)
{
    if (!Exists(pictureFile) || !Exists(worldFile))
        return false;
    // The picture's size from its header: the picture is not decoded.
    QSize size;
    try {
        size = PictureFileSize(pictureFile);
    } catch (const ERasterError& e) {
        throw ERasterError(e.message() + QStringLiteral(" - Opening Image File [") + pictureFile +
                           QStringLiteral("]"));
    }
    const double w = size.width(), h = size.height();
    bool ok = false;
    const QStringList lines = WorldLines(worldFile, ok);
    double v[6];
    for (int i = 0; i < 6; ++i) {
        // Locale-independent: '.' is the decimal separator whatever the user's.
        if (!ok || i >= lines.size() || !plat::TextToFloat(lines[i], v[i]) || !std::isfinite(v[i]) ||
            ((i == 0 || i == 3) && v[i] == 0))
            throw ERasterError(QStringLiteral("Error line %1 : invalid World File [").arg(i + 1) + worldFile +
                               QStringLiteral("]"));
    }
    const double A = v[0], E = v[3], C = v[4], F = v[5];
    left = C;
    top = F;
    right = C + w * A;
    bottom = F + h * E;
    if (left > right)
        std::swap(left, right);
    if (bottom > top)
        std::swap(bottom, top);
    return true;
}

double WorldAutoScale(double left, double top, double right, double bottom, double widthInches,
                      double heightInches, double hMarginInches, double vMarginInches)
{
    const double iw = widthInches - 2 * hMarginInches, ih = heightInches - 2 * vMarginInches;
    if (!(iw > 0) || !(ih > 0))
        return 0;
    const double sx = std::fabs(right - left) / iw;
    const double sy = std::fabs(top - bottom) / ih;
    return sy >= sx ? sy : sx;
}

// ---------------------------------------------------------------------------
// World bitmap

TWorldBitmap::TWorldBitmap(const QString& pictureFile, const QString& worldFile, plat::COLORREF outerColor,
                           const QString& shownName)
    : OuterColor(outerColor)
{
    WorldFileRead = ReadWorldFile(worldFile, Params);
    const QImage picture = qw::LoadBitmap32(pictureFile, shownName);
    if (picture.isNull())
        return;
    Bitmap = Shear(picture, Params.D, Params.B, outerColor, OffsetX, OffsetY);
}

QSize TWorldBitmap::ShearedSize(QSize picture, double d, double b)
{
    if (std::fabs(d) <= 1e-19 && std::fabs(b) <= 1e-19)
        return picture;
    const double w = picture.width(), h = picture.height();
    double minX = 0, minY = 0, maxX = w, maxY = h;
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& c : corners) {
        const double x = std::round(c[0] + c[1] * d), y = std::round(c[1] - c[0] * b);
        if (!(std::fabs(x) < 2147483647.0) || !(std::fabs(y) < 2147483647.0))
            throw ERasterError(QStringLiteral("Range check error"));
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    if (maxX - minX > 2147483647.0 || maxY - minY > 2147483647.0)
        throw ERasterError(QStringLiteral("Range check error"));
    return QSize(int(maxX - minX), int(maxY - minY));
}

QImage TWorldBitmap::Shear(const QImage& picture, double d, double b, plat::COLORREF outer, int& offsetX,
                           int& offsetY)
{
    offsetX = offsetY = 0;
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    if (std::fabs(d) <= 1e-19 && std::fabs(b) <= 1e-19)
        return src;
    const int w = src.width(), h = src.height();
    double minX = 0, minY = 0, maxX = w, maxY = h;
    const double corners[4][2] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
    for (const auto& c : corners) {
        const double x = std::round(c[0] + c[1] * d), y = std::round(c[1] - c[0] * b);
        if (!(std::fabs(x) < 2147483647.0) || !(std::fabs(y) < 2147483647.0))
            throw ERasterError(QStringLiteral("Range check error"));
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    const double bw = maxX - minX, bh = maxY - minY;
    // The shear keeps four running sums a pixel besides the picture, so the
    // sheared picture is held to a quarter of the picture limit, and to what
    // a real rotation makes of the picture (a world file's rotation terms
    // are small beside its pixel size): sixteen times its pixels, at least
    // 4M pixels. Larger terms would clear gigabytes for a few pixels.
    const double limit = std::min(double(plat::kMaxPicturePixels) / 4.0,
                                  std::max(16.0 * double(w) * double(h), double(1 << 22)));
    if (bw * bh > limit)
        throw ERasterError(QStringLiteral("The sheared picture is too large - output width=%1 height=%2")
                               .arg(qint64(bw))
                               .arg(qint64(bh)));
    offsetX = int(-minX);
    offsetY = int(-minY);
    QImage out(int(bw), int(bh), QImage::Format_ARGB32);
    if (out.isNull())
        throw ERasterError(QStringLiteral("Out of memory - output width=%1 height=%2").arg(int(bw)).arg(int(bh)));
    const double outerRgb[3] = {double(plat::GetRValue(outer)), double(plat::GetGValue(outer)),
                                double(plat::GetBValue(outer))};
    const int ow = out.width(), oh = out.height();
    // Each source pixel is spread over the four target pixels it overlaps,
    // weighted by the overlap; what a target pixel is not covered by keeps
    // the outer colour.
    std::vector<float> acc(std::size_t(ow) * std::size_t(oh) * 4, 0.0f);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fx = offsetX + x + y * d, fy = offsetY + y - x * b;
            const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            const double ax = fx - ix, ay = fy - iy;
            const double wts[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
            const int px[4] = {ix, ix + 1, ix, ix + 1}, py[4] = {iy, iy, iy + 1, iy + 1};
            const QRgb s = row[x];
            for (int k = 0; k < 4; ++k) {
                if (wts[k] <= 0 || px[k] < 0 || py[k] < 0 || px[k] >= ow || py[k] >= oh)
                    continue;
                float* a = &acc[(std::size_t(py[k]) * std::size_t(ow) + std::size_t(px[k])) * 4];
                const float wk = float(wts[k]);
                a[0] += wk * float(qRed(s));
                a[1] += wk * float(qGreen(s));
                a[2] += wk * float(qBlue(s));
                a[3] += wk;
            }
        }
    }
    for (int y = 0; y < oh; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < ow; ++x) {
            const float* a = &acc[(std::size_t(y) * std::size_t(ow) + std::size_t(x)) * 4];
            int ch[3];
            for (int k = 0; k < 3; ++k) {
                // Covered more than once: the weighted mean; less: the rest
                // is the outer colour.
                const double v = a[3] >= 1 ? a[k] / a[3] : a[k] + (1 - a[3]) * outerRgb[k];
                ch[k] = std::clamp(int(std::lround(v)), 0, 255);
            }
            line[x] = qRgb(ch[0], ch[1], ch[2]);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// World raster

TQWWorldRaster::TQWWorldRaster(int layerId, int typeId) : TQWRaster(layerId, typeId)
{
    Units = DrawDefaults().Units;
}

TQWWorldRaster::~TQWWorldRaster()
{
    if (WorldEmbedded) {
        RemoveTemp(WorkingFile);
        RemoveTemp(WorkingWorld);
    }
}

void TQWWorldRaster::WriteData(TQWWriter& w)
{
    WriteRasterKeys(w, true);
    w.WriteString(QStringLiteral("WORLDNAME"));
    w.WriteString(WorldEmbedded ? QFileInfo(WorldName).fileName() : WorldName);
    w.WriteString(QStringLiteral("SCALER"));
    w.WriteFloat(Scale);
    w.WriteString(QStringLiteral("UNITS"));
    w.WriteInteger(Units);
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteFloat(HMargin);
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteFloat(VMargin);
    // Both copies or none, so that a reader always finds the pair.
    if (WorldEmbedded && Exists(WorkingFile) && Exists(WorkingWorld)) {
        WriteEmbeddedFile(w, WorkingFile);
        WriteEmbeddedFile(w, WorkingWorld);
    }
}

bool TQWWorldRaster::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("WORLDNAME")) {
        m_readWorldName = r.ReadString();
    } else if (key == QLatin1String("SCALER")) {
        Scale = r.ReadFloat();
    } else if (key == QLatin1String("UNITS")) {
        Units = std::uint8_t(std::clamp(r.ReadInteger(), 0, 1));
    } else if (key == QLatin1String("EMBEDDED")) {
        m_readPictureFile.Take(r, ExtensionOf(m_readName));
        r.ReadString(); // the key before the world file's bytes
        m_readWorldFile.Take(r, ExtensionOf(m_readWorldName));
        m_readEmbedded = true;
    } else {
        return TQWRaster::ReadKey(r, key);
    }
    return true;
}

void TQWWorldRaster::EndOfRead()
{
    Embedded = false;
    if (m_readEmbedded) {
        WorkingFile = m_readPictureFile.WorkingFile(ExtensionOf(m_readName));
        WorkingWorld = m_readWorldFile.WorkingFile(ExtensionOf(m_readWorldName));
        WorldEmbedded = true;
    }
    if (WorldEmbedded) {
        PictureName = m_readName;
        WorldName = m_readWorldName;
    } else {
        SetPictureFile(LinkedReadName(m_readName));
        SetWorldFile(LinkedReadName(m_readWorldName));
    }
    if (!WorldEmbedded) {
        WorkingFile = PictureName;
        WorkingWorld = WorldName;
    }
    UpdateGeometry();
    Changed = true;
}

bool TQWWorldRaster::ReadData(TQWReader& r)
{
    if (!ReadKeys(r))
        return false;
    // Linked files that cannot be found keep the object, as for a raster.
    if (WorldEmbedded)
        return Exists(WorkingFile) && Exists(WorkingWorld);
    return !PictureName.isEmpty();
}

void TQWWorldRaster::SetPictureFile(const QString& name)
{
    if (WorldEmbedded)
        PictureName = name;
    else if (TakeLinkedName(PictureName, name, false))
        Changed = true;
}

void TQWWorldRaster::SetWorldFile(const QString& name)
{
    if (WorldEmbedded)
        WorldName = name;
    else if (TakeLinkedName(WorldName, name, true))
        Changed = true;
}

void TQWWorldRaster::SetEmbedded(bool embedded)
{
    if (WorkingFile.isEmpty())
        WorkingFile = PictureName;
    if (WorkingWorld.isEmpty())
        WorkingWorld = WorldName;
    if (embedded == WorldEmbedded)
        return;
    if (embedded) {
        QString why;
        const QString picture = CopyToTempFile(PictureName, &why);
        const QString world = picture.isEmpty() ? QString() : CopyToTempFile(WorldName, &why);
        if (picture.isEmpty() || world.isEmpty()) {
            RemoveTemp(picture);
            RemoveTemp(world);
            if (!why.isEmpty())
                ShowWarning(QStringLiteral("The picture [") + PictureName + QStringLiteral("] cannot be embedded: ") +
                            why);
            return;
        }
        WorkingFile = picture;
        WorkingWorld = world;
    } else {
        RemoveTemp(WorkingFile);
        RemoveTemp(WorkingWorld);
        WorkingFile = PictureName;
        WorkingWorld = WorldName;
    }
    WorldEmbedded = embedded;
    Changed = true;
}

bool TQWWorldRaster::HasFiles() const
{
    if (WorldEmbedded)
        return Exists(WorkingFile) && Exists(WorkingWorld);
    return Exists(WorldName) && Exists(WorkingWorld) && Exists(PictureName);
}

bool TQWWorldRaster::GetWorldExtent(const QString& picture, const QString& world, double& left, double& top,
                                    double& right, double& bottom) const
{
    return ReadWorldExtent(picture, world, left, top, right, bottom);
}

bool TQWWorldRaster::Geometry(TDraw& draw, TWorldParams& p, QSize& own, QSize& read, long long& width,
                              long long& height)
{
    if (const QString problem = FileProblem(WorkingFile, WorldEmbedded ? PictureName : WorkingFile); !problem.isEmpty())
        throw ERasterError(problem);
    if (FailedBefore(WorkingFile))
        return false;
    if (!ReadWorldFile(WorkingWorld, p)) {
        // Why a device or a pipe was not read, naming it.
        QString why;
        if (!plat::IsRegularFile(WorkingWorld, &why) && QFileInfo::exists(WorkingWorld))
            throw ERasterError(why);
        throw ERasterError(QStringLiteral("Error reading the world file : invalid World File [") + WorldName +
                           QStringLiteral("]"));
    }
    Changed = false;
    const QString shownName = PictureName.isEmpty() ? WorkingFile : PictureName;
    if (!(Scale > 0))
        return false;
    // The picture's own size from its header; the sheared picture's size
    // from that, and from it the size drawn: the picture is read straight
    // into the size that makes the sheared picture as large as it is drawn.
    try {
        own = PictureFileSize(WorkingFile);
    } catch (const ERasterError& e) {
        ReportDrawFailure(e.message() + QStringLiteral(": loading [") + shownName + QStringLiteral("]."), true);
        NoteLoad(WorkingFile, false);
        return false;
    }
    const QSize box = TWorldBitmap::ShearedSize(own, p.D, p.B);
    if (box.isEmpty())
        return false;
    width = InchesToDevice(draw, p.A * box.width() / Scale, draw.XResolution);
    height = InchesToDevice(draw, -p.E * box.height() / Scale, draw.YResolution);
    if (width <= 0 || height <= 0)
        return false;
    const double sx = double(width) / box.width(), sy = double(height) / box.height();
    read = QSize(int(std::clamp(std::llround(own.width() * sx), 1LL, 2147483647LL)),
                 int(std::clamp(std::llround(own.height() * sy), 1LL, 2147483647LL)));
    return true;
}

bool TQWWorldRaster::LoadForDevice(TDraw& draw, QImage& picture, long long& width, long long& height, bool& atSize,
                                   TShownPart* shown)
{
    atSize = false;
    if (shown)
        shown->made = shown->covered = QRect();
    TWorldParams p;
    QSize own, read;
    if (!Geometry(draw, p, own, read, width, height))
        return false;
    const QString shownName = PictureName.isEmpty() ? WorkingFile : PictureName;
    QImage source;
    QSize full;
    NoteLoad(WorkingFile, false); // failed until read, as above
    if (const QRect part = shown && shown->partOf ? shown->partOf(width, height) : QRect(); !part.isNull()) {
        // On screen, a sheared picture larger than the screen keeps whole is
        // made only where it is shown.
        const int made = ShearShownPart(p, own, read, QSize(int(width), int(height)), part, picture, shown->covered,
                                        shownName);
        if (made != 0) {
            NoteLoad(WorkingFile, made > 0);
            atSize = made > 0;
            return made > 0;
        }
    }
    // A printout or an export that is to stop stops between two rows.
    int direct = -1;
    try {
        direct = LoadBitmap32Resampled(
            WorkingFile, [&](QSize) { return read; }, source, full, shownName, {}, nullptr, StopBetweenRows(draw));
    } catch (const EDrawStopped&) {
        NoteLoad(WorkingFile, true); // stopped, not unreadable: drawn again next time
        throw;
    }
    if (direct < 0) {
        NoteLoad(WorkingFile, false);
        return false;
    }
    if (direct == 0) // drawn at or above its own size, or a kind read whole
        source = LoadBitmap32ForSize(WorkingFile, read, full, shownName);
    NoteLoad(WorkingFile, !source.isNull());
    if (source.isNull())
        return false;
    // The rotation terms in the pixels of the picture as it was read.
    const double fx = double(source.width()) / own.width(), fy = double(source.height()) / own.height();
    int ox = 0, oy = 0;
    picture = TWorldBitmap::Shear(source, p.D * fx / fy, p.B * fy / fx, plat::clWhite, ox, oy);
    atSize = picture.width() == width && picture.height() == height;
    return true;
}

bool TQWWorldRaster::DrawInBands(TDraw& draw)
{
    if (draw.PictureBandPixels <= 0 || !draw.Canvas)
        return false;
    TWorldParams p;
    QSize own, read;
    long long W = 0, H = 0;
    if (!Geometry(draw, p, own, read, W, H))
        return false;
    const QSize rd(std::clamp(read.width(), 1, own.width()), std::clamp(read.height(), 1, own.height()));
    if (qint64(rd.width()) * rd.height() <= draw.PictureBandPixels)
        return false; // sheared whole, as a small picture is
    // Only what falls on the device (inside its clip) is sheared, a band
    // of rows at a time, each at most the picture's own pixels.
    const TPoint at = PicturePoint(draw);
    const QRect seen = PartOnDevice(*draw.Canvas, at, W, H);
    if (seen.isEmpty())
        return true; // none of it is on the device
    // Pixels of the picture read a drawn pixel, at most one.
    const double k = std::min(1.0, double(rd.width()) * rd.height() / (double(W) * double(H)));
    const int rows = int(std::clamp<double>(double(draw.PictureBandPixels) / (seen.width() * k), 1.0, seen.height()));
    const QString shownName = PictureName.isEmpty() ? WorkingFile : PictureName;
    NoteLoad(WorkingFile, false); // failed until read, as the whole reading
    try {
        for (int y = seen.top(); y <= seen.bottom(); y += rows) {
            draw.StopIfAsked();
            const QRect band(seen.left(), y, seen.width(), std::min(rows, seen.bottom() + 1 - y));
            QImage picture;
            QRect covered;
            // The stop is asked between the rows each band reads too.
            const int made = ShearShownPart(p, own, read, QSize(int(W), int(H)), band, picture, covered, shownName,
                                            [&] { draw.StopIfAsked(); });
            if (made <= 0) {
                // Left to the whole reader (a small picture), or not read
                // (said, and the print fails naming it).
                NoteLoad(WorkingFile, made == 0);
                return false;
            }
            const QImage settled = Settled(std::move(picture), true);
            const int top = at.y + covered.top(), height = covered.height(), pictureRows = std::max(1, settled.height());
            DrawInStrips(draw, at.x + covered.left(), at.x + covered.right() + 1, settled, [&](int row) {
                return top + int(std::llround(double(row) * height / pictureRows));
            });
        }
    } catch (const EDrawStopped&) {
        NoteLoad(WorkingFile, true); // stopped, not unreadable: drawn again next time
        throw;
    }
    NoteLoad(WorkingFile, true);
    return true;
}

int TQWWorldRaster::ShearShownPart(const TWorldParams& p, QSize own, QSize read, QSize drawn, const QRect& part,
                                   QImage& picture, QRect& covered, const QString& shownName,
                                   const std::function<void()>& between)
{
    // The picture is read at the drawn size, at most its own each way, and
    // the rotation terms taken to the pixels read; the whole sheared
    // picture (never made) has the size and offsets Shear would give it.
    const QSize rd(std::clamp(read.width(), 1, own.width()), std::clamp(read.height(), 1, own.height()));
    const double kx = double(rd.width()) / own.width(), ky = double(rd.height()) / own.height();
    const double d = p.D * kx / ky, b = p.B * ky / kx;
    const double det = 1 + b * d;
    if (!(std::fabs(det) > 1e-9))
        return 0;
    const QSize box = TWorldBitmap::ShearedSize(rd, d, b);
    if (box.isEmpty())
        return 0;
    double minX = 0, minY = 0;
    const double corners[4][2] = {{0, 0}, {double(rd.width()), 0}, {double(rd.width()), double(rd.height())},
                                  {0, double(rd.height())}};
    for (const auto& c : corners) {
        minX = std::min(minX, std::round(c[0] + c[1] * d));
        minY = std::min(minY, std::round(c[1] - c[0] * b));
    }
    const int offX = int(-minX), offY = int(-minY);
    // The part shown, in whole pixels of the sheared picture.
    const double gx = double(drawn.width()) / box.width(), gy = double(drawn.height()) / box.height();
    const int qx0 = std::clamp(int(std::floor(part.left() / gx)), 0, box.width() - 1);
    const int qy0 = std::clamp(int(std::floor(part.top() / gy)), 0, box.height() - 1);
    const int qx1 = std::clamp(int(std::ceil((part.right() + 1) / gx)), qx0 + 1, box.width());
    const int qy1 = std::clamp(int(std::ceil((part.bottom() + 1) / gy)), qy0 + 1, box.height());
    // The picture's pixels that land there, and two more each way for the
    // pixels that spread into it.
    double sx0 = 1e300, sy0 = 1e300, sx1 = -1e300, sy1 = -1e300;
    for (const double qx : {double(qx0), double(qx1)})
        for (const double qy : {double(qy0), double(qy1)}) {
            const double u = qx - offX, v = qy - offY;
            const double x = (u - v * d) / det, y = (v + u * b) / det;
            sx0 = std::min(sx0, x);
            sy0 = std::min(sy0, y);
            sx1 = std::max(sx1, x);
            sy1 = std::max(sy1, y);
        }
    const int x0 = int(std::clamp(std::floor(sx0) - 2, 0.0, double(rd.width() - 1)));
    const int y0 = int(std::clamp(std::floor(sy0) - 2, 0.0, double(rd.height() - 1)));
    const int x1 = int(std::clamp(std::ceil(sx1) + 2, double(x0 + 1), double(rd.width())));
    const int y1 = int(std::clamp(std::ceil(sy1) + 2, double(y0 + 1), double(rd.height())));
    const QRect pixels(x0, y0, x1 - x0, y1 - y0);
    QImage source;
    QSize full;
    const int r = LoadPicturePart(WorkingFile, rd, pixels, source, full, shownName, between);
    if (r <= 0)
        return r; // a kind the whole reader reads: made whole, as a small picture is
    int ox = 0, oy = 0;
    const QImage sheared = TWorldBitmap::Shear(source, d, b, plat::clWhite, ox, oy);
    // Where the part's first pixel lands in the whole sheared picture.
    const int tx = int(std::lround(offX + x0 + y0 * d - ox)), ty = int(std::lround(offY + y0 - x0 * b - oy));
    QImage view(qx1 - qx0, qy1 - qy0, QImage::Format_RGB32);
    if (view.isNull())
        throw ERasterError(QStringLiteral("Out of memory - output width=%1 height=%2").arg(view.width()).arg(view.height()));
    view.fill(Qt::white);
    {
        QPainter painter(&view);
        painter.drawImage(QPoint(tx - qx0, ty - qy0), sheared);
    }
    picture = std::move(view);
    const auto atX = [&](int x) { return int(std::llround(x * gx)); };
    const auto atY = [&](int y) { return int(std::llround(y * gy)); };
    covered = QRect(QPoint(atX(qx0), atY(qy0)), QPoint(atX(qx1) - 1, atY(qy1) - 1));
    return 1;
}

bool TQWWorldRaster::EditOptions(const TPoint& screenPoint) { return TQWRaster::EditOptions(screenPoint); }

} // namespace qw
