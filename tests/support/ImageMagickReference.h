#pragma once
// A picture file decoded by ImageMagick, the reference drawn pixels are
// compared with: a decoder that is not ours, so a fault in our readers
// cannot hide behind the same fault in the reference. The picture is
// turned as its header states, its colours taken to 8-bit sRGB with alpha.
// Free of the test framework: the tests (ImageMagickDecode.h) and the
// benchmark share it.
//
// Decode reads a whole picture through convert, up to kWholePixels.
// DecodeRegion reads a region of a picture of any size, convert's memory
// held to a bound (the rest of the picture in its disk cache): a 16384 x
// 16384 picture is compared a part at a time in bounded memory.

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace imagemagick {

// The most pixels Decode reads whole.
constexpr qint64 kWholePixels = qint64(1) << 26;

// The path of convert, or an empty text when it is not installed.
inline QString ConvertProgram() { return QStandardPaths::findExecutable(QStringLiteral("convert")); }

// Runs `program` with args and waits at most `waitMs` for it; its standard
// output, or why there is none.
inline QByteArray Run(const QString& program, const QStringList& args, QString* why, int waitMs = 60000)
{
    const QString name = QFileInfo(program).fileName();
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *why = name + QStringLiteral(" did not start");
        return {};
    }
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(5000);
        *why = name + QStringLiteral(" did not finish within %1 s").arg(waitMs / 1000);
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = name + QStringLiteral(" ended with %1: %2")
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(p.readAllStandardError()).simplified());
        return {};
    }
    return out;
}

inline QByteArray RunConvert(const QStringList& args, QString* why) { return Run(ConvertProgram(), args, why); }

// The picture's size as stored and how its header turns it (1 as stored,
// 2 .. 8 as the TIFF and Exif orientations), read without decoding it.
struct Header {
    QSize stored;
    int orientation = 1;
    QSize shown() const { return orientation >= 5 ? stored.transposed() : stored; }
};

inline Header HeaderOf(const QString& file, QString* why)
{
    Header h;
    const QByteArray out = RunConvert({QStringLiteral("-ping"), file + QStringLiteral("[0]"), QStringLiteral("-format"),
                                       QStringLiteral("%w %h %[orientation]"), QStringLiteral("info:-")},
                                      why);
    const QList<QByteArray> f = out.trimmed().split(' ');
    bool okW = false, okH = false;
    const int w = f.size() >= 2 ? f[0].toInt(&okW) : 0, h2 = f.size() >= 2 ? f[1].toInt(&okH) : 0;
    if (!okW || !okH || w <= 0 || h2 <= 0) {
        if (why->isEmpty())
            *why = QStringLiteral("convert gave no size: ") + QString::fromLatin1(out.left(200));
        return {};
    }
    h.stored = QSize(w, h2);
    static const char* const names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                        "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    const QByteArray turn = f.size() >= 3 ? f[2] : QByteArray();
    for (int i = 0; i < 8; ++i)
        if (turn == names[i])
            h.orientation = i + 1;
    return h;
}

// 8-bit RGBA samples as an ARGB32 picture of w x h; null when they do
// not fill it.
inline QImage FromRgba(const QByteArray& rgba, int w, int h)
{
    if (w <= 0 || h <= 0 || rgba.size() != qint64(w) * h * 4)
        return {};
    QImage img(w, h, QImage::Format_ARGB32);
    const auto* p = reinterpret_cast<const uchar*>(rgba.constData());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x, p += 4)
            line[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
    return img;
}

// The region `shown` (in the picture as its header turns it) of the first
// picture of `file` as ImageMagick decodes it, as ARGB32 (not
// premultiplied), read in bounded memory: convert's pixel cache is held to
// kRegionMemory of memory and maps, the rest of a large picture going to
// its disk cache, and only the region is handed on. A null image and the
// reason when it cannot.
constexpr const char* kRegionMemory = "256MiB";

inline QImage DecodeRegion(const QString& file, const QRect& shown, QString* why)
{
    QString ignored;
    QString& reason = why ? *why : ignored;
    if (ConvertProgram().isEmpty()) {
        reason = QStringLiteral("ImageMagick's convert is not installed");
        return {};
    }
    const Header h = HeaderOf(file, &reason);
    if (h.stored.isEmpty())
        return {};
    if (shown.isEmpty() || (shown & QRect(QPoint(0, 0), h.shown())) != shown) {
        reason = QStringLiteral("the region lies outside the picture");
        return {};
    }
    const QString limit = QString::fromLatin1(kRegionMemory);
    const QByteArray rgba = Run(ConvertProgram(),
                                {QStringLiteral("-limit"), QStringLiteral("memory"), limit, QStringLiteral("-limit"),
                                 QStringLiteral("map"), limit, file + QStringLiteral("[0]"),
                                 QStringLiteral("-auto-orient"), QStringLiteral("-crop"),
                                 QStringLiteral("%1x%2+%3+%4")
                                     .arg(shown.width())
                                     .arg(shown.height())
                                     .arg(shown.x())
                                     .arg(shown.y()),
                                 QStringLiteral("+repage"), QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
                                 QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:-")},
                                &reason, 600000);
    const QImage img = FromRgba(rgba, shown.width(), shown.height());
    if (img.isNull() && reason.isEmpty())
        reason = QStringLiteral("convert gave %1 bytes for %2 x %3 pixels")
                     .arg(rgba.size())
                     .arg(shown.width())
                     .arg(shown.height());
    return img;
}

// The first picture of `file` as ImageMagick decodes it, whole, as ARGB32
// (not premultiplied); a null image and the reason when it cannot (a
// picture of more than kWholePixels is read a region at a time).
inline QImage Decode(const QString& file, QString* why)
{
    QString ignored;
    QString& reason = why ? *why : ignored;
    if (ConvertProgram().isEmpty()) {
        reason = QStringLiteral("ImageMagick's convert is not installed");
        return {};
    }
    const QString first = file + QStringLiteral("[0]");
    const QByteArray size =
        RunConvert({first, QStringLiteral("-auto-orient"), QStringLiteral("-format"), QStringLiteral("%w %h"),
                    QStringLiteral("info:-")},
                   &reason);
    const QList<QByteArray> wh = size.trimmed().split(' ');
    bool okW = false, okH = false;
    const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0, h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
    if (!okW || !okH || w <= 0 || h <= 0 || qint64(w) * h > kWholePixels) {
        if (reason.isEmpty())
            reason = okW && okH ? QStringLiteral("%1 x %2 pixels: read it a region at a time").arg(w).arg(h)
                                : QStringLiteral("convert gave no size: ") + QString::fromLatin1(size.left(200));
        return {};
    }
    const QByteArray rgba = RunConvert({first, QStringLiteral("-auto-orient"), QStringLiteral("-colorspace"),
                                        QStringLiteral("sRGB"), QStringLiteral("-depth"), QStringLiteral("8"),
                                        QStringLiteral("rgba:-")},
                                       &reason);
    const QImage img = FromRgba(rgba, w, h);
    if (img.isNull() && reason.isEmpty())
        reason = QStringLiteral("convert gave %1 bytes for %2 x %3 pixels").arg(rgba.size()).arg(w).arg(h);
    return img;
}

// The largest difference of one colour sample between two pictures of one
// size seen over white (alpha blended as paper shows it), and where it is;
// -1 when their sizes differ.
struct Difference {
    int most = -1;
    int x = -1, y = -1;
    QRgb a = 0, b = 0;
};

inline QRgb OnWhite(QRgb c)
{
    const int a = qAlpha(c);
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

inline Difference Compare(const QImage& one, const QImage& other)
{
    Difference d;
    if (one.size() != other.size() || one.isNull())
        return d;
    const QImage a = one.convertToFormat(QImage::Format_ARGB32), b = other.convertToFormat(QImage::Format_ARGB32);
    d.most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = OnWhite(a.pixel(x, y)), q = OnWhite(b.pixel(x, y));
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > d.most) {
                d.most = most;
                d.x = x;
                d.y = y;
                d.a = p;
                d.b = q;
            }
        }
    return d;
}

} // namespace imagemagick
