#pragma once
// The metafile tests' drawing and picture comparison.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Canvas.h"

namespace mftest {

using namespace plat;

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 360;

inline std::shared_ptr<const QImage> brickPattern()
{
    static const unsigned char rows[8] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
    auto img = std::make_shared<QImage>(8, 8, QImage::Format_Mono);
    img->setColorCount(2);
    img->setColor(0, qRgb(0, 0, 0));
    img->setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img->setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? 0 : 1);
    return img;
}

inline QImage gradientPicture()
{
    QImage img(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 8, y * 10, 255 - x * 4));
    return img;
}

// The test drawing: lines of each style, filled polygons, hatched and
// pattern-filled rectangles, rotated text, a stretched bitmap.
inline void DrawTestPicture(Canvas& c)
{
    c.fillRect(Rect{0, 0, kPictureWidth, kPictureHeight}, Brush::solid(clWhite));
    // Lines of every style, cosmetic and wide.
    const int styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 128, 0), RGB(0, 0, 200), RGB(128, 0, 128)};
    c.setBkMode(bkTransparent);
    for (int i = 0; i < 5; ++i) {
        c.setPen(Pen{styles[i], 1, colours[i]});
        c.moveTo(20, 20 + 10 * i);
        c.lineTo(220, 20 + 10 * i);
    }
    c.setPen(Pen{psSolid, 5, RGB(0, 96, 160)});
    c.moveTo(20, 80);
    c.lineTo(220, 95);
    c.setPen(Pen{psSolid, 2, RGB(160, 80, 0)});
    c.polyline({Point{240, 20}, Point{280, 80}, Point{320, 30}, Point{360, 90}, Point{400, 25}, Point{460, 70}});

    // Filled polygons: a triangle and a star in both fill modes.
    c.setPen(Pen{psSolid, 1, clBlack});
    c.setBrush(Brush::solid(RGB(60, 170, 60)));
    c.polygon({Point{30, 190}, Point{90, 110}, Point{150, 190}});
    const std::vector<Point> star{Point{210, 110}, Point{232, 180}, Point{172, 136}, Point{248, 136}, Point{188, 180}};
    c.setBrush(Brush::solid(RGB(230, 170, 40)));
    c.setPolyFillMode(pfAlternate);
    c.polygon(star);
    std::vector<Point> star2 = star;
    for (Point& p : star2)
        p.x += 90;
    c.setPolyFillMode(pfWinding);
    c.polygon(star2);
    c.setPolyFillMode(pfAlternate);
    c.setBrush(Brush::solid(RGB(200, 220, 255)));
    c.ellipse(390, 110, 466, 186);

    // Hatched rectangles, opaque and transparent background.
    c.setBkColor(RGB(255, 255, 200));
    for (int h = 0; h < 6; ++h) {
        c.setBkMode(h % 2 ? bkTransparent : bkOpaque);
        c.setBrush(Brush::hatched(h, RGB(0, 0, 160)));
        c.rectangle(20 + 55 * h, 205, 70 + 55 * h, 255);
    }
    // Pattern-filled rectangle: text colour for 0 bits, background for 1 bits.
    c.setTextColor(RGB(150, 40, 40));
    c.setBkColor(RGB(250, 230, 200));
    c.setBkMode(bkOpaque);
    c.setBrush(Brush::patterned(brickPattern()));
    c.rectangle(360, 205, 460, 255);
    c.fillRect(Rect{360, 260, 460, 280}, Brush::patterned(brickPattern()));

    // Text, plain and rotated.
    c.setBkMode(bkTransparent);
    c.setTextColor(RGB(20, 20, 20));
    Font f;
    f.face = QStringLiteral("Arial");
    f.height = -18;
    c.setFont(f);
    c.setTextAlign(TA_LEFT | TA_BASELINE);
    c.textOut(20, 300, QStringLiteral("Corvane 7 metafile"));
    f.escapement = 450;
    f.weight = 700;
    c.setFont(f);
    c.textOut(240, 340, QStringLiteral("Rotated"));
    f.escapement = 900;
    f.weight = 400;
    f.height = -16;
    c.setFont(f);
    c.textOut(340, 345, QStringLiteral("Upward"));

    // A bitmap stretched three times.
    c.stretchDraw(Rect{370, 285, 466, 357}, gradientPicture());
}

struct Difference {
    double mean = 0;   // mean absolute channel difference of the blocks (0..255)
    double bad = 0;    // share of blocks differing by more than the block limit
    double worst = 0;  // largest block difference
};

// Compares two pictures of the same size block by block: each block's mean
// colour is compared, so that one-pixel shifts of edges, dash phases and
// hatch or pattern alignment average out.
inline Difference ComparePictures(const QImage& a0, const QImage& b0, int block = 8, int blockLimit = 40)
{
    QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    Difference d;
    if (a.size() != b.size()) {
        d.mean = d.bad = d.worst = 1e9;
        return d;
    }
    int blocks = 0, bad = 0;
    double sum = 0;
    for (int by = 0; by < a.height(); by += block)
        for (int bx = 0; bx < a.width(); bx += block) {
            double s[2][3] = {{0, 0, 0}, {0, 0, 0}};
            int n = 0;
            for (int y = by; y < std::min(by + block, a.height()); ++y)
                for (int x = bx; x < std::min(bx + block, a.width()); ++x) {
                    QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    s[0][0] += qRed(p);
                    s[0][1] += qGreen(p);
                    s[0][2] += qBlue(p);
                    s[1][0] += qRed(q);
                    s[1][1] += qGreen(q);
                    s[1][2] += qBlue(q);
                    ++n;
                }
            double diff = 0;
            for (int k = 0; k < 3; ++k)
                diff = std::max(diff, std::abs(s[0][k] - s[1][k]) / n);
            sum += diff;
            d.worst = std::max(d.worst, diff);
            if (diff > blockLimit)
                ++bad;
            ++blocks;
        }
    d.mean = blocks ? sum / blocks : 0;
    d.bad = blocks ? double(bad) / blocks : 0;
    return d;
}

// Finds `picture` inside a larger page picture (a converter may put it on a
// page): the offset, near the centre, where it matches best.
inline QImage CropBestMatch(const QImage& page, const QImage& picture, int search = 6)
{
    if (page.size() == picture.size())
        return page;
    int cx = (page.width() - picture.width()) / 2, cy = (page.height() - picture.height()) / 2;
    QImage best;
    double bestMean = 1e18;
    for (int dy = -search; dy <= search; ++dy)
        for (int dx = -search; dx <= search; ++dx) {
            QImage crop = page.copy(cx + dx, cy + dy, picture.width(), picture.height());
            double m = ComparePictures(crop, picture, 4).mean;
            if (m < bestMean) {
                bestMean = m;
                best = crop;
            }
        }
    return best;
}

// Converts a picture file to PNG with LibreOffice (headless, with its own
// profile under workDir) and returns the page it made; a null image and the
// program's output in `log` when it fails.
inline QImage ConvertWithOffice(const QString& soffice, const QString& file, const QString& workDir, QString& log)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString outDir = workDir + QStringLiteral("/png");
    QDir().mkpath(outDir);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + workDir + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                      QStringLiteral("--outdir"), outDir, file});
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        log = QStringLiteral("conversion did not finish");
        return QImage();
    }
    log = QString::fromLocal8Bit(p.readAll());
    return QImage(outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".png"));
}

} // namespace mftest
