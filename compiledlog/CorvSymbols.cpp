// The renderer's symbol and picture records: vector symbols, raster symbols,
// markers, tadpoles, linked and embedded pictures, section pictures.
//
// Pictures are decoded only when their record can reach the page, and each
// decoded picture is kept for the life of the renderer (files by name, size
// and time; bytes from the log by their content). A large picture of any
// kind the row readers take is read a few rows at a time straight into the
// size it is drawn at, at most its own size each way (stretched the rest of
// the way), and only the part that can be seen when that is large; the last
// size drawn is kept.
#include "compiledlog/CorvObject.h"

#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/StyledLines.h"
#include "foundation/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/MetafilePlayer.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"
#include "platform/Resample.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

plat::Rect Intersect(const plat::Rect& a, const plat::Rect& b)
{
    return plat::Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

// A drawn size of a picture read row by row is kept for the next drawing
// up to this many pixels.
constexpr qint64 kKeptDrawnPixels = qint64(4096) * 4096;

QString FileKey(const QString& fileName)
{
    const QFileInfo info(fileName);
    return QStringLiteral("file:") + info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) +
           QLatin1Char('|') + QString::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0);
}

QString BytesKey(const QByteArray& bytes, bool bitmap32)
{
    return QString::fromLatin1(bitmap32 ? "bmp32:" : "bytes:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) + QLatin1Char(':') +
           QString::number(bytes.size());
}

bool Streamed(QSize full) { return full.isValid() && qint64(full.width()) * full.height() > plat::kRowReadPixels; }

bool IsDrawing(const QByteArray& bytes) { return plat::DetectMetafileKind(bytes) != plat::MetafileKind::Unknown; }

// A picture's own size from its header; a metafile's (a drawing, drawn at
// whatever size it is drawn) is its frame at 96 pixels an inch.
QSize PictureSize(const QByteArray& bytes, const QString& source, bool& drawing)
{
    drawing = IsDrawing(bytes);
    if (!drawing)
        return plat::PictureHeaderSize(bytes);
    plat::MetafilePlayer player;
    if (!player.load(bytes, source)) {
        drawing = false; // the loader names what is wrong with it
        return {};
    }
    const plat::Size own = player.sizeAt(96);
    if (own.cx <= 0 || own.cy <= 0) {
        drawing = false;
        return {};
    }
    return QSize(own.cx, own.cy);
}

QRgb ToRgb(plat::COLORREF c)
{
    c = plat::ResolveColor(c);
    return qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

} // namespace

// ---- picture cache and drawing ------------------------------------------------------

bool corv_object::reachesPage(const plat::Rect& r, const plat::Region& clip) const
{
    const plat::Rect box = clip.boundingBox();
    const plat::Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) + 1,
                       std::max(r.top, r.bottom) + 1};
    return !Intersect(n, box).isEmpty();
}

void corv_object::pictureFailed(const QString& key, const QString& text)
{
    m_failedPictures.insert(key, text);
    if (!m_pictureFailures.contains(text))
        m_pictureFailures << text;
}

void corv_object::pictureFailedBefore(const QString& key)
{
    if (const auto it = m_failedPictures.constFind(key); it != m_failedPictures.constEnd())
        pictureFailed(key, *it);
}

QImage corv_object::cachedFile(const QString& fileName)
{
    const QString key = FileKey(fileName);
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd()) {
        if (it->isNull())
            pictureFailedBefore(key);
        return *it;
    }
    QString why;
    QImage img = LoadPictureQuietly(fileName, &why);
    if (img.isNull()) {
        // A file that is gone says so through the reader that opens it.
        if (plat::PictureFile f; why.isEmpty() && !f.open(fileName, &why) && why.isEmpty())
            why = QStringLiteral("The picture file cannot be opened");
        if (why.isEmpty())
            why = QStringLiteral("The file holds no picture");
        pictureFailed(key, why + QStringLiteral(": loading [") + fileName + QStringLiteral("]."));
    }
    m_pictures.insert(key, img);
    return img;
}

QImage corv_object::cachedBytes(const QByteArray& bytes, bool bitmap32)
{
    const QString key = BytesKey(bytes, bitmap32);
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd()) {
        if (it->isNull())
            pictureFailedBefore(key);
        return *it;
    }
    QString why;
    QImage img = PictureFromStreamQuietly(bytes, &why);
    if (bitmap32 && !img.isNull())
        img = img.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull() && !bytes.isEmpty())
        pictureFailed(key, (why.isEmpty() ? QStringLiteral("The bytes hold no picture") : why) +
                               QStringLiteral(": loading the picture embedded in [") + FileName +
                               QStringLiteral("]."));
    m_pictures.insert(key, img);
    return img;
}

qint64 corv_object::CachedPicturePixels() const
{
    qint64 pixels = 0;
    for (const QImage& img : m_pictures)
        pixels += qint64(img.width()) * img.height();
    return pixels;
}

bool corv_object::TLogPicture::cutRows(int from, int to)
{
    const int h = height();
    from = std::clamp(from, 0, h);
    to = std::clamp(to, from, h);
    if (to <= from)
        return false;
    if (!image.isNull()) {
        if (from > 0 || to < h)
            image = image.copy(0, from, image.width(), to - from);
    } else {
        firstRow += from;
        rows = to - from;
    }
    return true;
}

plat::Rect corv_object::visibleOnPage(const plat::Rect& r) const
{
    plat::Rect view{0, 0, PageWidthPx, PageHeightPx};
    if (Canvas->hasClipRegion())
        view = Intersect(view, Canvas->clipBox());
    return Intersect(r, view);
}

corv_object::TLogPicture corv_object::pictureOfFile(const QString& named)
{
    // A picture the log names by a relative name lies beside the log, never
    // in the working folder.
    const QString fileName = plat::NamedFileIn(named, QFileInfo(FileName).absolutePath());
    TLogPicture pic;
    const QString key = FileKey(fileName);
    const auto decoded = m_pictures.constFind(key);
    if (decoded != m_pictures.constEnd()) {
        pic.image = *decoded;
        if (pic.image.isNull())
            pictureFailedBefore(key);
        return pic;
    }
    auto held = m_pictureBytes.constFind(key);
    if (held == m_pictureBytes.constEnd()) {
        // Only the header is read here; the rows are read from the file
        // where they are drawn, never the whole file into memory. A device
        // or a pipe is no picture: it is left to the loader, which refuses
        // it by name once.
        QSize full;
        bool drawing = false;
        if (plat::PictureFile f; f.open(fileName)) {
            full = PictureSize(f.bytes(), fileName, drawing);
            if (f.changed())
                full = QSize();
        }
        if (!drawing && !Streamed(full)) {
            pic.image = cachedFile(fileName);
            return pic;
        }
        held = m_pictureBytes.insert(key, {QByteArray(), full});
    }
    pic.file = fileName;
    pic.key = key;
    pic.name = QLatin1Char('[') + fileName + QLatin1Char(']');
    pic.full = held->second;
    pic.rows = pic.full.height();
    return pic;
}

corv_object::TLogPicture corv_object::pictureOfBytes(const QByteArray& bytes, bool mapped, std::int64_t at)
{
    TLogPicture pic;
    // A large picture or a drawing is known by its place in the log as it
    // is loaded (its content would have to be read whole to be hashed); a
    // small one by its content, so that one stored many times is decoded
    // once.
    const bool large = IsDrawing(bytes) || Streamed(plat::PictureHeaderSize(bytes));
    const QString key = large ? QStringLiteral("log:%1:%2+%3").arg(StreamGeneration()).arg(at).arg(bytes.size())
                              : BytesKey(bytes, false);
    const auto decoded = m_pictures.constFind(key);
    if (decoded != m_pictures.constEnd()) {
        pic.image = *decoded;
        if (pic.image.isNull())
            pictureFailedBefore(key);
        return pic;
    }
    bool drawing = false;
    const QSize full = PictureSize(bytes, FileName, drawing);
    if (!drawing && !Streamed(full)) {
        pic.image = cachedBytes(bytes, false);
        return pic;
    }
    pic.bytes = bytes;
    pic.mapped = mapped;
    pic.key = key;
    pic.name = QStringLiteral("the picture of %1 x %2 pixels embedded in [%3]").arg(full.width()).arg(full.height()).arg(FileName);
    pic.full = full;
    pic.rows = full.height();
    return pic;
}

void corv_object::drawResized(TLogPicture pic, const plat::Rect& dest)
{
    if (!pic.readByRows()) {
        drawResized(pic.image, dest);
        return;
    }
    const qint64 W = qint64(dest.right) - dest.left, H = qint64(dest.bottom) - dest.top;
    if (W <= 0 || H <= 0)
        return;
    const plat::Rect vis = visibleOnPage(dest);
    if (vis.isEmpty())
        return;
    // Read at the drawn size, at most the picture's own each way: a
    // picture drawn larger than it is is read at its own size and
    // stretched the rest of the way, never made at the page's size.
    const int tw = int(std::min<qint64>(W, pic.full.width())), th = int(std::min<qint64>(H, pic.rows));
    const double sx = double(W) / tw, sy = double(H) / th; // page pixels of a pixel read
    // The visible part in the pixels read, and where it lands.
    const int x0 = std::clamp(int(std::floor((vis.left - dest.left) / sx)), 0, tw - 1);
    const int x1 = std::clamp(int(std::ceil((vis.right - dest.left) / sx)), x0 + 1, tw);
    const int y0 = std::clamp(int(std::floor((vis.top - dest.top) / sy)), 0, th - 1);
    const int y1 = std::clamp(int(std::ceil((vis.bottom - dest.top) / sy)), y0 + 1, th);
    const QRect part(x0, y0, x1 - x0, y1 - y0);
    plat::Rect target{dest.left + plat::RoundHalfEven(x0 * sx), dest.top + plat::RoundHalfEven(y0 * sy),
                            dest.left + plat::RoundHalfEven(x1 * sx), dest.top + plat::RoundHalfEven(y1 * sy)};
    const plat::SourceRows rows{pic.firstRow, pic.rows};
    QImage drawn;
    try {
        // A picture of a file is read from it now, a few rows at a time.
        plat::PictureFile file;
        if (!pic.file.isEmpty()) {
            if (QString why; !file.open(pic.file, &why))
                plat::FailPicture(QString(), why);
            pic.bytes = file.bytes();
        } else if (pic.mapped) {
            // Embedded in the mapped log: its pages are let go as they are
            // read, as a picture file's are.
            file.openPart(pic.bytes, pic.name);
        }
        if (IsDrawing(pic.bytes)) {
            // A drawing is played at the size it is drawn, only the part
            // that can be seen: the rows drawn of its frame stretched over
            // dest.
            plat::MetafilePlayer player;
            QString why;
            if (!player.load(pic.bytes, pic.name, &why))
                plat::FailPicture(QString(), why);
            const double k = double(H) / pic.rows; // page pixels of a row of the frame
            const qint64 wholeH = std::llround(pic.full.height() * k), top = std::llround(pic.firstRow * k);
            if (W > 0x7FFFFFFF || wholeH <= 0 || wholeH > 0x7FFFFFFF)
                plat::FailPicture(QString(), QStringLiteral("The picture is too large to draw"));
            const QRect seen(vis.left - dest.left, int(vis.top - dest.top + top), vis.right - vis.left, vis.bottom - vis.top);
            drawn = plat::RenderMetafilePart(player, plat::Size{int(W), int(wholeH)}, seen, &why);
            if (drawn.isNull())
                plat::FailPicture(QString(), why);
            target = vis;
        } else if (qint64(tw) * th <= kKeptDrawnPixels) {
            // The whole size read, kept for the next drawing (one size a
            // picture).
            const QString sized = pic.key + QStringLiteral("@%1x%2/%3+%4").arg(tw).arg(th).arg(pic.firstRow).arg(pic.rows);
            auto it = m_pictures.constFind(sized);
            if (it == m_pictures.constEnd()) {
                const QImage img = plat::ReadResampled(pic.bytes, tw, th, QString(), QRect(), rows);
                if (img.isNull())
                    plat::FailPicture(QString(), QStringLiteral("The picture's kind cannot be read a few rows at a time"));
                m_pictures.remove(m_drawnSize.value(pic.key));
                m_drawnSize.insert(pic.key, sized);
                it = m_pictures.insert(sized, img);
            }
            drawn = it->copy(part);
        } else {
            drawn = plat::ReadResampled(pic.bytes, tw, th, QString(), part, rows);
            if (drawn.isNull())
                plat::FailPicture(QString(), QStringLiteral("The picture's kind cannot be read a few rows at a time"));
        }
        if (file.isOpen()) {
            pic.bytes = QByteArray();
            if (file.changed())
                plat::FailPicture(QString(), QStringLiteral("The picture file changed on disk while it was read"));
        }
    } catch (const std::exception& e) {
        // A damaged picture, or one beyond the program's bounds (memory
        // included), is named with the page's picture failures, and not
        // read again (nor whole) while the log is shown: its place stays
        // empty, but not without a word.
        const auto* format = dynamic_cast<const plat::FormatError*>(&e);
        const QString why = format ? format->message()
                            : dynamic_cast<const std::bad_alloc*>(&e)
                                ? QStringLiteral("Not enough memory to draw the picture at %1 x %2 pixels").arg(tw).arg(th)
                                : ExceptionMessage(e);
        m_pictureBytes.remove(pic.key);
        m_pictures.insert(pic.key, QImage());
        pictureFailed(pic.key, why + QStringLiteral(": loading ") + pic.name + QLatin1Char('.'));
        return;
    }
    Canvas->stretchDraw(target, drawn);
}

void corv_object::drawResized(const QImage& picture, const plat::Rect& dest)
{
    // Sizes as doubles: a rectangle may span more than an int.
    const double destW = double(dest.right) - dest.left, destH = double(dest.bottom) - dest.top;
    if (picture.isNull() || destW <= 0 || destH <= 0)
        return;
    const plat::Rect view = visibleOnPage({0, 0, PageWidthPx, PageHeightPx});
    const plat::Rect vis = Intersect(dest, view);
    if (vis.isEmpty())
        return;
    // The source pixels behind the visible part, and where they land.
    const double sx = double(picture.width()) / destW;
    const double sy = double(picture.height()) / destH;
    const int s0x = std::clamp(int(std::floor((vis.left - dest.left) * sx)), 0, picture.width() - 1);
    const int s1x = std::clamp(int(std::ceil((vis.right - dest.left) * sx)), s0x + 1, picture.width());
    const int s0y = std::clamp(int(std::floor((vis.top - dest.top) * sy)), 0, picture.height() - 1);
    const int s1y = std::clamp(int(std::ceil((vis.bottom - dest.top) * sy)), s0y + 1, picture.height());
    const plat::Rect target{plat::RoundHalfEven(dest.left + s0x / sx), plat::RoundHalfEven(dest.top + s0y / sy),
                            plat::RoundHalfEven(dest.left + s1x / sx), plat::RoundHalfEven(dest.top + s1y / sy)};
    if (target.isEmpty())
        return;
    const QImage part = (s0x == 0 && s0y == 0 && s1x == picture.width() && s1y == picture.height())
                            ? picture
                            : picture.copy(s0x, s0y, s1x - s0x, s1y - s0y);
    // A few source pixels blown up over far more than the page are filtered
    // at no more than a few page sizes and stretched the rest of the way:
    // the filter's target stays bounded by the device, not by the picture.
    const double most = 4.0 * std::max(view.width(), view.height()) + 64;
    const int w = int(std::min<double>(double(target.right) - target.left, std::max<double>(most, part.width())));
    const int h = int(std::min<double>(double(target.bottom) - target.top, std::max<double>(most, part.height())));
    const QImage scaled = plat::Resample(part, w, h, plat::ResampleFilter::Mitchell);
    Canvas->stretchDraw(target, scaled);
}

void corv_object::drawPictureFrame(const plat::Rect& r)
{
    clipTo(BodyClip);
    plat::Pen p = Canvas->pen();
    p.style = plat::psSolid;
    p.width = 0;
    Canvas->setPen(p);
    setBrushColor(p.color);
    Canvas->moveTo(r.left, r.top);
    Canvas->lineTo(r.right, r.top);
    Canvas->lineTo(r.right, r.bottom);
    Canvas->lineTo(r.left, r.bottom);
    Canvas->lineTo(r.left, r.top);
    clipNone();
}

void corv_object::drawBodyPicture(const TLogPicture& picture, plat::Rect rect, bool stretch, bool keepWidth,
                                  bool frame)
{
    if (!picture.isNull() && rect.height() > 0 && rect.width() > 0) {
        int drawnWidth = rect.width();
        plat::Region clip = BodyClip;
        if (!stretch) {
            drawnWidth = plat::RoundHalfEven(rect.height() / (double(picture.height()) / picture.width()));
            if (rect.width() < drawnWidth && !keepWidth)
                rect.right = rect.left + drawnWidth + 1;
            clip = plat::Region::fromRect(rect);
            clip.combine(BodyClip, plat::RegionOp::And);
        }
        clipTo(clip);
        drawResized(picture, plat::Rect{rect.left, rect.top, rect.left + drawnWidth, rect.bottom});
        clipNone();
    }
    if (frame)
        drawPictureFrame(rect);
}

// slot 28
void corv_object::DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                  double y2, std::uint8_t stretch)
{
    plat::Rect rect{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    if (!reachesPage(rect, BodyClip))
        return;
    const TLogPicture picture = pictureOfFile(fileName);
    if (!picture.isNull() && rect.height() > 0) {
        if (stretch) {
            clipTo(BodyClip);
            drawResized(picture, rect);
        } else {
            if (rect.width() < picture.width())
                rect.right = rect.left + picture.width() + 1;
            plat::Region clip = plat::Region::fromRect(rect);
            clip.combine(BodyClip, plat::RegionOp::And);
            clipTo(clip);
            drawResized(picture, plat::Rect{rect.left, rect.top, rect.left + picture.width(), rect.bottom});
        }
        clipNone();
    }
    if (frame)
        drawPictureFrame(rect);
}

// slot 29
void corv_object::DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                  double y2, std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                                  std::int32_t rowLimit)
{
    const plat::Rect rect{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    if (!reachesPage(rect, BodyClip))
        return;
    TLogPicture picture = pictureOfFile(fileName);
    if (picture.isNull())
        return;
    // A negative row limit (a picture given without clips) is the picture's
    // last row, as where the strip is embedded.
    const int limit = rowLimit < 0 ? picture.height() : rowLimit;
    if ((firstRow > 0 || limit < picture.height()) && !picture.cutRows(firstRow, limit))
        return;
    drawBodyPicture(picture, rect, stretch, keepWidth, frame);
}

// slot 30
void corv_object::DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                  double y2, std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                                  std::uint8_t keepWidth)
{
    QByteArray bytes;
    bool mapped = false;
    const std::int64_t at = Position();
    if (embedded)
        bytes = ReadEmbeddedPicture(byteCount, &mapped);
    const plat::Rect rect{MapX(x1), MapY(y1), MapX(x2), MapY(y2)};
    if (!reachesPage(rect, BodyClip))
        return;
    drawBodyPicture(embedded ? pictureOfBytes(bytes, mapped, at) : pictureOfFile(fileName), rect, stretch, keepWidth,
                    frame);
}

namespace {
// A header or footer picture drawn into r: one larger than r is read
// through the row readers straight into r's size (kept by its bytes and
// that size), never decoded whole; any other as `whole` keeps it.
QImage SectionPictureFor(QHash<QString, QImage>& kept, const QByteArray& bytes, bool bitmap32, const plat::Rect& r,
                         const std::function<QImage()>& whole)
{
    const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    const QSize full = plat::PictureHeaderSize(bytes);
    if (!full.isValid() || w <= 0 || h <= 0 || qint64(w) * h >= qint64(full.width()) * full.height())
        return whole();
    const QString key = BytesKey(bytes, bitmap32) + QStringLiteral("@%1x%2").arg(w).arg(h);
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    QImage img;
    try {
        img = plat::ReadResampled(bytes, w, h);
    } catch (const std::exception&) {
        return whole(); // the whole reader says what is wrong with it
    }
    if (img.isNull())
        return whole();
    if (bitmap32)
        img = img.convertToFormat(QImage::Format_ARGB32);
    kept.insert(key, img);
    return img;
}
} // namespace

// slot 43
void corv_object::DrawSectionPicture(std::int32_t, const QByteArray& bytes, double x1, double y1, double x2,
                                     double y2, std::uint8_t kind, std::uint8_t section)
{
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, y1, y2, top, bottom))
        return;
    const int left = MapX(x1), right = MapX(x2);
    clipNone();
    const plat::Rect rect{left, top, right, bottom};
    if (kind == 1) {
        const QImage picture = SectionPictureFor(m_pictures, bytes, false, rect, [&] { return cachedBytes(bytes, false); });
        StretchBitmapToDC(*Canvas, picture, left, top, right - left, bottom - top);
        return;
    }
    // A metafile: played as a vector picture into the rectangle.
    QByteArray data = bytes;
    const QString key = BytesKey(bytes, false) + QStringLiteral(":drawing");
    const auto refused = [&](const QString& why) {
        pictureFailed(key, why + QStringLiteral(": loading the section picture embedded in [") + FileName +
                               QStringLiteral("]."));
    };
    if (data.isEmpty())
        return;
    if (plat::DetectMetafileKind(data) == plat::MetafileKind::Unknown)
        return refused(QStringLiteral("The bytes hold no metafile"));
    plat::MetafilePlayer player;
    QString error;
    if (!player.load(data, FileName, &error))
        return refused(error.isEmpty() ? QStringLiteral("Unable to read the metafile") : error);
    const plat::Pen pen = Canvas->pen();
    const plat::Brush brush = Canvas->brush();
    player.play(*Canvas, rect, &error);
    Canvas->setPen(pen);
    Canvas->setBrush(brush);
}

// slot 44
void corv_object::DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                                    double y2)
{
    int top = 0, bottom = 0;
    if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
        return;
    if (footerBelowPage(section, top))
        return;
    const plat::Rect rect{MapX(x1), top, MapX(x2), bottom};
    const QImage picture = SectionPictureFor(m_pictures, bmp, true, rect, [&] { return cachedBytes(bmp, true); });
    clipNone();
    if (!picture.isNull())
        Canvas->stretchDraw(rect, picture);
}

// ---- raster symbols ---------------------------------------------------------------------

QImage corv_object::rasterSymbolImage(const TSymbolImage& image, plat::COLORREF colour,
                                      plat::COLORREF background) const
{
    QImage out(64, 64, QImage::Format_RGB32);
    const QRgb ink = ToRgb(colour), paper = ToRgb(background);
    for (int y = 0; y < 64; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < 64; ++x) {
            const bool bit = (image[std::size_t(y * 8 + x / 8)] >> (7 - x % 8)) & 1;
            row[x] = bit ? paper : ink;
        }
    }
    return out;
}

// slot 68
void corv_object::DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY,
                                   double bottomY, double size, plat::COLORREF background, std::uint8_t frame)
{
    if (BlackAndWhite) {
        colour = plat::clBlack;
        background = plat::clWhite;
    }
    setPenColor(colour);
    setBrushColor(colour);
    const int h = plat::RoundHalfEven(PixelsPerInch * size / 2);
    int top = MapY(topY), bottom = MapY(bottomY);
    if (top == bottom) {
        const int y = top;
        top = y - h;
        bottom = y + h;
    }
    if (!(top < FooterTop && bottom > HeaderBottom))
        return;
    const int cx = MapX(x);
    const plat::Rect r{cx - h, top, cx + h, bottom};
    clipTo(BandClip);
    if (r.width() > 0 && r.height() > 0 && reachesPage(r, BandClip)) {
        // Resampled at twice the size and halved again: smooth edges.
        const QImage big = plat::Resample(rasterSymbolImage(image, colour, background), 2 * r.width(),
                                          2 * r.height(), plat::ResampleFilter::Mitchell);
        Canvas->stretchDraw(r, plat::Resample(big, r.width(), r.height(), plat::ResampleFilter::Mitchell)
                                   .convertToFormat(QImage::Format_RGB32));
    }
    if (frame) {
        setBrushClear();
        Canvas->setPen(plat::Pen{plat::psSolid, 0, Canvas->pen().color});
        Canvas->rectangle(r);
    }
    clipNone();
}

// slot 45
void corv_object::DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1,
                                          double x2, double y2, plat::COLORREF background, std::uint8_t section)
{
    int top = 0, bottom = 0;
    if (!MapSectionY(section, y1, top) || !MapSectionY(section, y2, bottom))
        return;
    if (footerBelowPage(section, top))
        return;
    if (BlackAndWhite) {
        colour = plat::clBlack;
        background = plat::clWhite;
    }
    const plat::Rect r{MapX(x1), top, MapX(x2), bottom};
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QImage scaled =
        rasterSymbolImage(image, colour, background).scaled(r.width(), r.height(), Qt::IgnoreAspectRatio,
                                                            Qt::FastTransformation);
    Canvas->stretchDraw(r, scaled);
}

// ---- markers and tadpoles ---------------------------------------------------------------

// slot 46
void corv_object::DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size)
{
    const int py = MapY(y), px = MapX(x);
    const int s = plat::RoundHalfEven(PixelsPerInch * size);
    clipTo(BodyClip);
    DrawMarkerShape(*Canvas, kind, px, py, s, bwColor(colour));
    clipNone();
}

// slot 48
void corv_object::DrawSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                                    plat::COLORREF colour)
{
    int py = 0;
    if (!MapSectionY(section, y, py))
        return;
    const int px = MapX(x);
    DrawMarkerShape(*Canvas, kind, px, py, plat::RoundHalfEven(PixelsPerInch * size), bwColor(colour));
}

// slot 47
void corv_object::DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                              double azimuth)
{
    const int py = MapY(y);
    if (!(BodyTop <= py && py <= BodyBottom))
        return;
    const int px = MapX(x);
    int r = plat::RoundHalfEven(PixelsPerInch * diameter / 2);
    if (r == 0 || r == 1)
        r = 1;
    Canvas->setPen(plat::Pen{plat::psSolid, plat::MulDiv(r, 2, 5), colour});
    Canvas->setBrush(style == 0 ? plat::Brush::solid(colour) : plat::Brush::clear());
    clipTo(BandClip);
    Canvas->ellipse(px - r, py - r, px + r, py + r);
    if (style == 2) {
        const int k = plat::Trunc(r * 0.707);
        Canvas->moveTo(px - k, py - k);
        Canvas->lineTo(px + k, py + k);
        Canvas->moveTo(px - k, py + k);
        Canvas->lineTo(px + k, py - k);
    }
    const double a = azimuth * kPi / 180.0;
    const int dx = plat::RoundHalfEven(r * std::sin(a));
    const int dy = plat::RoundHalfEven(r * std::cos(a));
    Canvas->moveTo(px + 2 * dx, py - 2 * dy);
    Canvas->lineTo(px + dx, py - dy);
    clipNone();
}

// ---- vector symbols -------------------------------------------------------------------------

// slot 67
void corv_object::DrawVectorSymbol(std::uint16_t symbol, double x, double y, double, double width, double, double)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    // A number outside the library draws nothing.
    const auto segs = libraries().readSymbol(symbol);
    if (!segs)
        return;
    const int cx = MapX(x), cy = MapY(y);
    const double h = PixelsPerInch * width / 2;
    clipTo(BandClip);
    for (const TLibrarySegment& s : *segs) {
        Canvas->moveTo(plat::RoundHalfEven(cx + h * s.x1 / 10), plat::RoundHalfEven(cy - h * s.y1 / 10));
        Canvas->lineTo(plat::RoundHalfEven(cx + h * s.x2 / 10), plat::RoundHalfEven(cy - h * s.y2 / 10));
    }
    clipNone();
}

// slot 69
void corv_object::DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double, double bottomY,
                                       double width)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    const int top = MapY(topY);
    if (top >= FooterTop)
        return;
    const int bottom = MapY(bottomY);
    if (bottom <= HeaderBottom)
        return;
    const auto segs = libraries().readSymbol(symbol);
    if (!segs || segs->empty())
        return;
    double ymin = segs->front().y1, ymax = ymin;
    for (const TLibrarySegment& s : *segs) {
        ymin = std::min({ymin, double(s.y1), double(s.y2)});
        ymax = std::max({ymax, double(s.y1), double(s.y2)});
    }
    if (ymin == ymax)
        return;
    clipTo(BodyClip);
    const int cx = MapX(x);
    const double h = PixelsPerInch * width / 2;
    const double v = (double(bottom) - top) / (ymax - ymin);
    const double mid = (ymin + ymax) / 2;
    const int c = int((std::int64_t(top) + bottom) / 2);
    const plat::COLORREF colour = Canvas->pen().color;
    for (const TLibrarySegment& s : *segs) {
        const int X1 = cx + plat::RoundHalfEven(h * s.x1 / 10), Y1 = c - plat::RoundHalfEven(v * (s.y1 - mid));
        const int X2 = cx + plat::RoundHalfEven(h * s.x2 / 10), Y2 = c - plat::RoundHalfEven(v * (s.y2 - mid));
        if (X1 == X2 && Y1 == Y2) {
            Canvas->setPixel(X1, Y1, colour);
        } else {
            Canvas->moveTo(X1, Y1);
            Canvas->lineTo(X2, Y2);
        }
    }
    clipNone();
}

// slot 70
void corv_object::DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double,
                                    double width, double height, double)
{
    int py = 0;
    if (!MapSectionY(section, y, py) || footerBelowPage(section, py))
        return;
    const int px = MapX(x);
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    const auto segs = libraries().readSymbol(symbol);
    clipNone();
    if (!segs)
        return;
    const double scale = std::max(width, height) * PixelsPerInch / 20;
    for (const TLibrarySegment& s : *segs) {
        Canvas->moveTo(px + plat::RoundHalfEven(scale * s.x1), py - plat::RoundHalfEven(scale * s.y1));
        Canvas->lineTo(px + plat::RoundHalfEven(scale * s.x2), py - plat::RoundHalfEven(scale * s.y2));
    }
}
