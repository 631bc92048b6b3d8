// Raster objects on the page: a 10,000 x 10,000 picture (a JPEG, as a
// scanned core photo is) loaded and resampled to its 7 x 7 inch page
// rectangle at 96 dpi, and a redraw of the same object from its cache.
// Memory: tiny files whose headers claim a 16384 x 16384 picture (refused
// before their pixels are allocated), and a tall log strip of 800 x 40000
// pixels stretched into a 6 x 6 inch box and exported at 600 dpi. The
// counters give the peak resident memory above what the process held before
// (peak_mb) against a goal. A 16384 x 16384 grey PNG and LZW TIFF drawn at
// 48 and 300 dpi and printed to PDF give their processor time (cpu_s) too.
#include <benchmark/benchmark.h>

#include "BenchSteps.h"

#include "pagelayout/QWDraw.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <vector>

#include <tiffio.h>

namespace {

constexpr int kSide = 10000;

const QString& PictureFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        QImage img(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kSide; ++x)
                row[x] = qRgb((x / 40) % 256, (y / 40) % 256, ((x + y) / 97) % 256);
        }
        const QString f = dir.filePath(QStringLiteral("core.jpg"));
        plat::WriteFileSafely(f, plat::WriteJpeg(img, 85));
        return f;
    }();
    return file;
}

std::unique_ptr<qw::TQWRaster> MakeRaster()
{
    auto r = std::make_unique<qw::TQWRaster>(1);
    r->PictureName = r->WorkingFile = PictureFile();
    r->Bounds = qw::TRect{100, 100, 800, 800};
    r->UpdateGeometry();
    r->EqualScale = true;
    return r;
}

void BM_LoadAndResampleToPage(benchmark::State& state)
{
    const auto raster = MakeRaster();
    plat::BitmapCanvas screen(900, 900, 96);
    qw::TDraw draw(&screen);
    draw.SetScale(100, 96, 96);
    for (auto _ : state) {
        raster->Changed = true; // render again
        raster->Draw(draw);
    }
    if (raster->Cache.width() < 600)
        state.SkipWithError("the picture was not rendered");
    state.counters["goal_seconds"] = 1.0;
}
BENCHMARK(BM_LoadAndResampleToPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The resampler alone on a 10,000 x 10,000 bitmap already in memory (what a
// picture kind without a reduced decoding, such as PNG, costs on top of its
// decoding).
void BM_ResampleWholeBitmap(benchmark::State& state)
{
    state.SetLabel("no goal of its own: part of BM_LoadAndResampleToPage (goal 1 s)");
    QImage img(kSide, kSide, QImage::Format_ARGB32);
    img.fill(qRgb(120, 60, 30));
    for (auto _ : state) {
        const QImage out = qw::ResampleBitmap32(img, 650, 650, qw::sfMitchell);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_ResampleWholeBitmap)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RedrawFromCache(benchmark::State& state)
{
    const auto raster = MakeRaster();
    plat::BitmapCanvas screen(900, 900, 96);
    qw::TDraw draw(&screen);
    draw.SetScale(100, 96, 96);
    raster->Draw(draw);
    for (auto _ : state)
        raster->Draw(draw);
    if (raster->Cache.isNull())
        state.SkipWithError("no cache");
    state.counters["goal_milliseconds"] = 50;
}
BENCHMARK(BM_RedrawFromCache)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

QByteArray TinyClaim(int kind)
{
    const int side = 16384;
    QByteArray b;
    const auto u16 = [&](int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    if (kind == 0) { // Targa, 48 bytes
        b = QByteArray(12, '\0');
        b[2] = 2;
        u16(side);
        u16(side);
        b.append(char(24));
        b.append(char(0x20));
        b.append(QByteArray(30, '\x7F'));
    } else if (kind == 1) { // TIFF, 216 bytes: one strip claiming the picture
        b = QByteArray("II*\0\x08\0\0\0", 8);
        const int tags[9][2] = {{256, side}, {257, side}, {258, 8}, {259, 1}, {262, 1},
                                {273, 122},  {277, 1},    {278, side}, {279, 0}};
        u16(9);
        for (const auto& t : tags) {
            u16(t[0]);
            u16(t[0] == 258 || t[0] == 259 || t[0] == 262 || t[0] == 277 ? 3 : 4);
            u32(1);
            u32(t[0] == 279 ? quint32(side) * side : quint32(t[1]));
        }
        u32(0);
        b.append(QByteArray(216 - b.size(), '\x40'));
    } else { // run-length coded BMP, 1,080 bytes: header, palette, end code
        b = QByteArray("BM", 2);
        u32(1080);
        u32(0);
        u32(1078);
        u32(40);
        u32(side);
        u32(side);
        u16(1);
        u16(8);
        u32(1);
        u32(2);
        u32(0);
        u32(0);
        u32(256);
        u32(0);
        for (int i = 0; i < 256; ++i)
            u32(quint32(i) * 0x010101u);
        b.append(QByteArray("\x00\x01", 2));
    }
    return b;
}

void BM_TinyFileClaimingAHugePicture(benchmark::State& state)
{
    static QTemporaryDir dir;
    const char* names[] = {"huge.tga", "huge.tif", "huge.bmp"};
    const QString file = dir.filePath(QLatin1String(names[state.range(0)]));
    plat::WriteFileSafely(file, TinyClaim(int(state.range(0))));
    double peak = 0;
    bool loaded = false;
    for (auto _ : state) {
        benchmem::PeakMeter meter;
        QImage img;
        try {
            img = qw::ReadPictureFile(file);
        } catch (const std::exception&) {
        }
        loaded = !img.isNull();
        peak = std::max(peak, meter.peakAbove());
    }
    if (loaded)
        state.SkipWithError("the picture was accepted");
    state.SetLabel(names[state.range(0)]);
    state.counters["bytes"] = double(QFileInfo(file).size());
    state.counters["peak_mb"] = peak;
    state.counters["goal_peak_mb"] = 16;
}
BENCHMARK(BM_TinyFileClaimingAHugePicture)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A log strip of 800 x 40000 pixels (a PNG of a few hundred KB) stretched
// into a 6 x 6 inch box and exported at 600 dpi: 3456 x 3456 pixels inside
// the margins. Source and target are 128 MB and 48 MB; the goal is a small
// multiple of both.
void BM_TallStripStretchedIntoABoxAt600Dpi(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strip.png"));
    {
        QImage strip(800, 40000, QImage::Format_RGB32);
        for (int y = 0; y < strip.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                row[x] = (y / 500) % 2 ? qRgb(200, 180, 60) : x < 300 ? qRgb(40, 40, 40) : qRgb(250, 250, 250);
        }
        plat::WriteFileSafely(file, plat::WritePng(strip, plat::PngOptions{}));
    }
    qw::TQWRaster raster(1);
    raster.PictureName = raster.WorkingFile = file;
    raster.Bounds = qw::TRect{100, 100, 700, 700};
    raster.UpdateGeometry();
    raster.EqualScale = false;
    raster.HMargin = raster.VMargin = 0.12;
    double peak = 0;
    bool drawn = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The box and an inch before it: 7 x 7 inches at 600 dpi.
        plat::BitmapCanvas page(4400, 4400, 600);
        qw::TExportDraw draw(&page);
        draw.SetScale(100, 600, 600);
        benchmem::PeakMeter meter;
        state.ResumeTiming();
        raster.Changed = true;
        raster.Draw(draw);
        peak = std::max(peak, meter.peakAbove());
        // The box's inner corners (72 pixels of margin, 3456 inside), where
        // the box lies on the page (an inch from its corner).
        const QImage& out = page.image();
        const qw::TPoint at = draw.PointToDevice(qw::TPoint{raster.Bounds.left, raster.Bounds.top});
        const int x = at.x + 72, y = at.y + 72;
        drawn = out.pixel(x + 8, y + 8) != qRgb(255, 255, 255) && out.pixel(x + 3450, y + 3450) != qRgb(255, 255, 255) &&
                out.pixel(x + 3460, y + 3460) == qRgb(255, 255, 255);
    }
    if (!drawn)
        state.SkipWithError("the strip was not rendered at export size");
    state.counters["peak_mb"] = peak;
    state.counters["goal_peak_mb"] = 3 * (128 + 48);
}
BENCHMARK(BM_TallStripStretchedIntoABoxAt600Dpi)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A 16384 x 16384 grey picture of a few hundred KB (a scanned log), as a
// PNG and as an LZW TIFF in strips, placed in a 6 x 6 inch box and drawn at
// 48 and 300 dpi, and printed to PDF: the picture is read a few rows at a
// time straight into its drawn size, never held whole. Goal: under 20 s of
// processor time and 600 MB each.
enum HugeKind { kPng = 0, kLzwTiff = 1 };

uchar HugeGrey(int x, int y) { return uchar(((x / 64) + (y / 64)) % 2 ? 230 : 40); }

const QString& HugeGreyPicture(int kind)
{
    static QTemporaryDir dir;
    static const QString png = [] {
        const QString f = dir.filePath(QStringLiteral("scan.png"));
        QImage img(16384, 16384, QImage::Format_Grayscale8);
        for (int y = 0; y < img.height(); ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x)
                row[x] = HugeGrey(x, y);
        }
        img.save(f, "PNG");
        return f;
    }();
    static const QString tiff = [] {
        const QString f = dir.filePath(QStringLiteral("scan.tif"));
        TIFF* tif = TIFFOpen(f.toLocal8Bit().constData(), "w");
        if (!tif)
            return QString();
        const uint32_t side = 16384;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        std::vector<uchar> row(side);
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x)
                row[x] = HugeGrey(int(x), int(y));
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFClose(tif);
        return f;
    }();
    return kind == kLzwTiff ? tiff : png;
}

const char* HugeKindName(int kind) { return kind == kLzwTiff ? "LZW TIFF" : "PNG"; }

void BM_HugeGreyPictureDrawn(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int dpi = int(state.range(1));
    state.SetLabel(HugeKindName(kind));
    qw::TQWRaster raster(1);
    raster.PictureName = raster.WorkingFile = HugeGreyPicture(kind);
    raster.Bounds = qw::TRect{100, 100, 700, 700};
    raster.UpdateGeometry();
    benchsteps::StepCost cost;
    bool drawn = false;
    for (auto _ : state) {
        state.PauseTiming();
        plat::BitmapCanvas page(8 * dpi, 8 * dpi, dpi);
        qw::TExportDraw draw(&page);
        draw.SetScale(100, dpi, dpi);
        state.ResumeTiming();
        cost.keepLarger(benchsteps::Measure([&] {
            raster.Changed = true;
            raster.Draw(draw);
        }));
        drawn = page.image().pixel(4 * dpi, 4 * dpi) != qRgb(255, 255, 255);
    }
    if (!drawn)
        state.SkipWithError("the picture was not drawn");
    benchsteps::ReportAgainstGoals(state, cost);
}
BENCHMARK(BM_HugeGreyPictureDrawn)
    ->Args({kPng, 48})
    ->Args({kPng, 300})
    ->Args({kLzwTiff, 48})
    ->Args({kLzwTiff, 300})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_HugeGreyPicturePrintedToPdf(benchmark::State& state)
{
    const int kind = int(state.range(0));
    state.SetLabel(HugeKindName(kind));
    auto* raster = new qw::TQWRaster(1);
    raster->PictureName = raster->WorkingFile = HugeGreyPicture(kind);
    raster->Bounds = qw::TRect{100, 100, 700, 700};
    raster->UpdateGeometry();
    benchsteps::PrintOnePictureToPdf(state, raster);
}
BENCHMARK(BM_HugeGreyPicturePrintedToPdf)
    ->Arg(kPng)
    ->Arg(kLzwTiff)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsteps::RunDrawingBenchmarks(argc, argv, [] { PictureFile(); });
}
