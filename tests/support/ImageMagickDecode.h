#pragma once
// A picture file decoded by ImageMagick's convert, the reference the pixel
// tables compare the drawn pixels with: a decoder that is not ours, so a
// fault in our readers cannot hide behind the same fault in the reference.
// The picture is turned as its header states (-auto-orient), its colours
// taken to 8-bit sRGB with alpha. The set-up script installs ImageMagick;
// where it is missing a test skips, except in CI (CI set), where that is a
// failure.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imagemagick {

// The path of convert, or an empty text when it is not installed.
inline QString ConvertProgram() { return QStandardPaths::findExecutable(QStringLiteral("convert")); }

// Whether a missing convert must fail the test (CI, where the set-up
// script has installed it) rather than skip it.
inline bool Required() { return qEnvironmentVariableIsSet("CI"); }

// Whether convert is there to decode with; where it is not, a failure in
// CI (the caller then skips its test elsewhere).
inline bool Available()
{
    if (!ConvertProgram().isEmpty())
        return true;
    if (Required())
        ADD_FAILURE() << "ImageMagick's convert is not installed (tools/setup.sh installs it)";
    return false;
}

// Runs convert with args and waits at most a minute for it; its standard
// output, or why there is none.
inline QByteArray RunConvert(const QStringList& args, QString* why)
{
    QProcess p;
    p.start(ConvertProgram(), args);
    if (!p.waitForStarted(10000)) {
        *why = QStringLiteral("convert did not start");
        return {};
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        *why = QStringLiteral("convert did not finish within a minute");
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("convert ended with %1: %2")
                   .arg(p.exitCode())
                   .arg(QString::fromLocal8Bit(p.readAllStandardError()).simplified());
        return {};
    }
    return out;
}

// The first picture of `file` as ImageMagick decodes it, as ARGB32 (not
// premultiplied); a null image and the reason when it cannot.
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
    if (!okW || !okH || w <= 0 || h <= 0 || qint64(w) * h > (qint64(1) << 26)) {
        if (reason.isEmpty())
            reason = QStringLiteral("convert gave no size: ") + QString::fromLatin1(size.left(200));
        return {};
    }
    const QByteArray rgba = RunConvert({first, QStringLiteral("-auto-orient"), QStringLiteral("-colorspace"),
                                        QStringLiteral("sRGB"), QStringLiteral("-depth"), QStringLiteral("8"),
                                        QStringLiteral("rgba:-")},
                                       &reason);
    if (rgba.size() != qint64(w) * h * 4) {
        if (reason.isEmpty())
            reason = QStringLiteral("convert gave %1 bytes for %2 x %3 pixels").arg(rgba.size()).arg(w).arg(h);
        return {};
    }
    QImage img(w, h, QImage::Format_ARGB32);
    const auto* p = reinterpret_cast<const uchar*>(rgba.constData());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x, p += 4)
            line[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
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

inline ::testing::AssertionResult Within(const QImage& drawn, const QImage& reference, int tolerance)
{
    const Difference d = Compare(drawn, reference);
    if (d.most < 0)
        return ::testing::AssertionFailure() << "drawn " << drawn.width() << " x " << drawn.height()
                                             << ", ImageMagick's " << reference.width() << " x "
                                             << reference.height();
    if (d.most > tolerance)
        return ::testing::AssertionFailure() << "pixel " << d.x << "," << d.y << " drawn " << std::hex
                                             << (d.a & 0xFFFFFF) << ", ImageMagick's " << (d.b & 0xFFFFFF) << std::dec
                                             << " (" << d.most << " apart, " << tolerance << " allowed)";
    return ::testing::AssertionSuccess();
}

} // namespace imagemagick
