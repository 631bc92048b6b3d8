// Every kind of picture at 16384 x 16384, each step in its own process so
// that its processor time and peak memory (the child's from wait4) are its
// own. The kinds: PNG plain and Adam7 interlaced (grey, RGB, 16-bit with
// alpha); TIFF in strips, in tiles, in one strip, stored bottom up, CMYK,
// with associated alpha, in separate planes, LZW, deflate, G4; JPEG
// baseline and progressive (grey and colour); BMP (RLE8 and plain), GIF,
// PCX, TGA. The steps, for each:
//   place    the page program: the picture placed in a 6 x 6 inch box and
//            drawn on the screen at 96 dpi
//   draw48   the page drawn (exported) at 48 dpi
//   pdf      the page printed to PDF
//   compile  the log program: a data file's BITMAP row naming the picture
//            compiled with a one-column design (the picture embedded)
//   logdraw  the compiled log's first page drawn at 96 dpi
// Goal for each: at most 20 s of processor time and 600 MB, or the picture
// refused by name within 5 s. A step that misses its goal fails the run.
// Arguments: kind names (parts of them) to run only those; --steps=pdf,...
// to run only those steps (logdraw draws what compile made).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "BenchSteps.h"

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

namespace {

constexpr int kSide = 16384;

// ---- the pictures: blocks and checks of colour, in long runs (a scanned
// log compresses as well), written a row at a time.

int Red(int x, int y) { return ((x >> 8) * 37 + (y >> 8) * 11) & 255; }
int Green(int x, int y) { return ((x >> 6) ^ (y >> 6)) & 1 ? 220 : 40; }
int Blue(int x, int y) { return ((y >> 9) * 16 + 30) & 255; }
int Alpha(int x, int y) { return ((x >> 7) + (y >> 7)) & 1 ? 255 : 128; }
int Grey(int x, int y) { return (Red(x, y) + Green(x, y) * 2 + Blue(x, y)) / 4; }
int Index(int x, int y) { return (((x >> 6) + (y >> 6)) % 4) * 60 + ((x >> 8) * 3 + (y >> 8)) % 60; }
QRgb PaletteColour(int i) { return qRgb((i * 37) & 255, (i % 4) * 60 + 20, (i * 11) & 255); }

bool WritePngFile(const QString& file, int colourType, int depth, bool interlaced)
{
    FILE* fp = std::fopen(file.toLocal8Bit().constData(), "wb");
    if (!fp)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, kSide, kSide, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_GRAY ? 1 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const int bytes = depth / 8;
    std::vector<png_byte> row(std::size_t(kSide) * std::size_t(channels) * std::size_t(bytes));
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int v[4] = {channels == 1 ? Grey(x, y) : Red(x, y), Green(x, y), Blue(x, y), Alpha(x, y)};
                for (int c = 0; c < channels; ++c) {
                    png_byte* p = &row[(std::size_t(x) * std::size_t(channels) + std::size_t(c)) * std::size_t(bytes)];
                    p[0] = png_byte(v[c]);
                    if (bytes == 2)
                        p[1] = png_byte(v[c]);
                }
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

struct TiffKind {
    uint16_t photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    bool alpha = false; // associated
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_LZW;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint32_t rowsPerStrip = 0; // 0: the library's default (about 8 KB a strip)
    bool tiled = false;
};

bool WriteTiffFile(const QString& file, const TiffKind& k)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
    if (!tif)
        return false;
    const int colours = k.photometric == PHOTOMETRIC_SEPARATED ? 4 : k.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const int spp = colours + (k.alpha ? 1 : 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(k.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, k.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, k.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, k.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, k.orientation);
    if (k.alpha) {
        const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    // The samples of stored row y: one plane, or all together.
    const auto samples = [&](int y, int plane, std::vector<uint8_t>& out) {
        const int per = plane < 0 ? spp : 1;
        out.assign(k.bits == 1 ? std::size_t(kSide / 8) : std::size_t(kSide) * std::size_t(per), 0);
        for (int x = 0; x < kSide; ++x) {
            if (k.bits == 1) {
                if (Green(x, y) < 128)
                    out[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                continue;
            }
            const int a = Alpha(x, y);
            int v[5];
            if (colours == 4) {
                v[0] = 255 - Red(x, y);
                v[1] = 255 - Green(x, y);
                v[2] = 255 - Blue(x, y);
                v[3] = (x >> 10) * 4;
            } else if (colours == 3) {
                v[0] = Red(x, y);
                v[1] = Green(x, y);
                v[2] = Blue(x, y);
            } else {
                v[0] = Grey(x, y);
            }
            if (k.alpha) {
                for (int c = 0; c < colours; ++c)
                    v[c] = (v[c] * a + 127) / 255;
                v[colours] = a;
            }
            for (int c = 0; c < per; ++c)
                out[std::size_t(x) * std::size_t(per) + std::size_t(c)] = uint8_t(v[plane < 0 ? c : plane]);
        }
    };
    std::vector<uint8_t> row;
    bool ok = true;
    if (k.tiled) {
        const uint32_t t = 256;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, t);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, t);
        const std::size_t px = std::size_t(spp);
        std::vector<std::vector<uint8_t>> band(t);
        std::vector<uint8_t> tile(std::size_t(t) * t * px);
        for (uint32_t ty = 0; ok && ty < uint32_t(kSide); ty += t) {
            for (uint32_t r = 0; r < t; ++r)
                samples(int(ty + r), -1, band[r]);
            for (uint32_t tx = 0; ok && tx < uint32_t(kSide); tx += t) {
                for (uint32_t r = 0; r < t; ++r)
                    std::memcpy(&tile[r * t * px], &band[r][tx * px], t * px);
                ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, k.rowsPerStrip ? k.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
        const int planes = k.planar == PLANARCONFIG_SEPARATE ? spp : 1;
        for (int p = 0; ok && p < planes; ++p)
            for (int y = 0; ok && y < kSide; ++y) {
                samples(y, planes > 1 ? p : -1, row);
                ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(planes > 1 ? p : 0)) >= 0;
            }
    }
    TIFFClose(tif);
    return ok;
}

bool WriteJpegFile(const QString& file, bool grey, bool progressive)
{
    FILE* fp = std::fopen(file.toLocal8Bit().constData(), "wb");
    if (!fp)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = kSide;
    c.image_height = kSide;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(kSide) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < kSide; ++x) {
            if (grey) {
                row[std::size_t(x)] = uchar(Grey(x, y));
            } else {
                row[std::size_t(x) * 3] = uchar(Red(x, y));
                row[std::size_t(x) * 3 + 1] = uchar(Green(x, y));
                row[std::size_t(x) * 3 + 2] = uchar(Blue(x, y));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(fp) == 0;
}

void Le16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Le32(QByteArray& b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The 256 colours, three bytes each (red first), or four (blue first and
// a zero) as a bitmap stores them.
void AppendPalette(QByteArray& b, bool bitmap)
{
    for (int i = 0; i < 256; ++i) {
        const QRgb c = PaletteColour(i);
        const char rgb[3] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
        if (bitmap) {
            b.append(rgb[2]).append(rgb[1]).append(rgb[0]).append(char(0));
        } else {
            b.append(rgb, 3);
        }
    }
}

// The length of the run of like pixels from x on a row, at most `most`.
int RunFrom(int x, int most, const std::function<bool(int, int)>& same)
{
    int run = 1;
    while (x + run < kSide && run < most && same(x, x + run))
        ++run;
    return run;
}

// A file written by `body`; false when it could not be opened or written.
bool WriteFile(const QString& file, const std::function<void(QFile&)>& body)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    body(f);
    return f.error() == QFile::NoError;
}

// An 8-bit bitmap, plain or run-length coded, bottom row first.
bool WriteBmpFile(const QString& file, bool rle)
{
    return WriteFile(file, [&](QFile& f) {
        QByteArray head("BM");
        const qint64 offset = 14 + 40 + 1024;
        Le32(head, 0); // the file's size, set at the end
        Le32(head, 0);
        Le32(head, offset);
        Le32(head, 40);
        Le32(head, kSide);
        Le32(head, kSide);
        Le16(head, 1);
        Le16(head, 8);
        Le32(head, rle ? 1 : 0);
        Le32(head, 0);
        Le32(head, 2835);
        Le32(head, 2835);
        Le32(head, 256);
        Le32(head, 0);
        AppendPalette(head, true);
        f.write(head);
        QByteArray row;
        for (int y = kSide - 1; y >= 0; --y) {
            row.clear();
            if (!rle) {
                for (int x = 0; x < kSide; ++x)
                    row.append(char(Index(x, y)));
            } else {
                for (int x = 0; x < kSide;) {
                    const int run = RunFrom(x, 255, [y](int a, int b) { return Index(a, y) == Index(b, y); });
                    row.append(char(run));
                    row.append(char(Index(x, y)));
                    x += run;
                }
                row.append(char(0));
                row.append(char(y == 0 ? 1 : 0));
            }
            f.write(row);
        }
        const qint64 size = f.size();
        f.seek(2);
        QByteArray s;
        Le32(s, size);
        f.write(s);
    });
}

// A GIF of the 256 colours, LZW coded with a table reset when it fills.
void WriteGifData(QFile& f)
{
    QByteArray b("GIF89a");
    Le16(b, kSide);
    Le16(b, kSide);
    b.append(char(0xF7));
    b.append(char(0));
    b.append(char(0));
    AppendPalette(b, false);
    b.append(char(0x2C));
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, kSide);
    Le16(b, kSide);
    b.append(char(0));
    b.append(char(8));
    f.write(b);
    QByteArray block, out;
    quint32 bits = 0;
    int count = 0, codeSize = 9, next = 258;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += codeSize;
        while (count >= 8) {
            block.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
            if (block.size() == 255) {
                out.append(char(255));
                out.append(block);
                block.clear();
                if (out.size() > (1 << 20)) {
                    f.write(out);
                    out.clear();
                }
            }
        }
    };
    std::unordered_map<quint32, int> table;
    table.reserve(8192);
    put(256);
    int prefix = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int c = Index(x, y);
            if (prefix < 0) {
                prefix = c;
                continue;
            }
            const quint32 key = quint32(prefix) << 8 | quint32(c);
            const auto it = table.find(key);
            if (it != table.end()) {
                prefix = it->second;
                continue;
            }
            put(prefix);
            if (next < 4096) {
                table.emplace(key, next++);
                if (next > (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            } else {
                put(256);
                table.clear();
                next = 258;
                codeSize = 9;
            }
            prefix = c;
        }
    put(prefix);
    put(257);
    if (count > 0)
        block.append(char(bits & 0xFF));
    if (!block.isEmpty()) {
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    f.write(out);
}

bool WriteGifFile(const QString& file)
{
    return WriteFile(file, [](QFile& f) { WriteGifData(f); });
}

// A PCX of 256 colours, run-length coded, its palette at the end.
bool WritePcxFile(const QString& file)
{
    return WriteFile(file, [](QFile& f) {
        QByteArray b;
        b.append(char(0x0A));
        b.append(char(5));
        b.append(char(1));
        b.append(char(8));
        Le16(b, 0);
        Le16(b, 0);
        Le16(b, kSide - 1);
        Le16(b, kSide - 1);
        Le16(b, 300);
        Le16(b, 300);
        b.append(QByteArray(48, '\0'));
        b.append(char(0));
        b.append(char(1));
        Le16(b, kSide);
        b.append(QByteArray(128 - b.size(), '\0'));
        f.write(b);
        QByteArray line;
        for (int y = 0; y < kSide; ++y) {
            line.clear();
            for (int x = 0; x < kSide;) {
                const int run = RunFrom(x, 63, [y](int a, int c) { return Index(a, y) == Index(c, y); });
                line.append(char(0xC0 | run));
                line.append(char(Index(x, y)));
                x += run;
            }
            f.write(line);
        }
        b.clear();
        b.append(char(0x0C));
        AppendPalette(b, false);
        f.write(b);
    });
}

// A Targa picture of 24 bits, run-length coded, bottom row first.
bool WriteTgaFile(const QString& file)
{
    return WriteFile(file, [](QFile& f) {
        QByteArray b(12, '\0');
        b[2] = 10;
        Le16(b, kSide);
        Le16(b, kSide);
        b.append(char(24));
        b.append(char(0));
        f.write(b);
        QByteArray row;
        for (int y = kSide - 1; y >= 0; --y) {
            row.clear();
            for (int x = 0; x < kSide;) {
                const int run = RunFrom(x, 128, [y](int a, int c) {
                    return Red(a, y) == Red(c, y) && Green(a, y) == Green(c, y) && Blue(a, y) == Blue(c, y);
                });
                row.append(char(0x80 | (run - 1)));
                row.append(char(Blue(x, y)));
                row.append(char(Green(x, y)));
                row.append(char(Red(x, y)));
                x += run;
            }
            f.write(row);
        }
    });
}

struct Kind {
    const char* name;
    const char* file;
    std::function<bool(const QString&)> write;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"PNG grey", "grey.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_GRAY, 8, false); }},
        {"PNG RGB", "rgb.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB, 8, false); }},
        {"PNG 16-bit RGBA", "rgba16.png",
         [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB_ALPHA, 16, false); }},
        {"PNG Adam7 grey", "adam7-grey.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_GRAY, 8, true); }},
        {"PNG Adam7 RGB", "adam7-rgb.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB, 8, true); }},
        {"PNG Adam7 16-bit RGBA", "adam7-rgba16.png",
         [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB_ALPHA, 16, true); }},
        {"TIFF strips (LZW RGB)", "strips.tif", [](const QString& f) { return WriteTiffFile(f, {}); }},
        {"TIFF tiles (deflate RGB)", "tiles.tif",
         [](const QString& f) { return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true}); }},
        {"TIFF one strip (LZW RGB)", "onestrip.tif",
         [](const QString& f) { return WriteTiffFile(f, {.rowsPerStrip = uint32_t(kSide)}); }},
        {"TIFF bottom up (deflate)", "bottomup.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE, .orientation = ORIENTATION_BOTLEFT,
                                      .rowsPerStrip = 64});
         }},
        {"TIFF CMYK (LZW)", "cmyk.tif",
         [](const QString& f) { return WriteTiffFile(f, {.photometric = PHOTOMETRIC_SEPARATED}); }},
        {"TIFF associated alpha (LZW)", "assoc.tif", [](const QString& f) { return WriteTiffFile(f, {.alpha = true}); }},
        {"TIFF separate planes (deflate)", "planes.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.planar = PLANARCONFIG_SEPARATE, .compression = COMPRESSION_ADOBE_DEFLATE,
                                      .rowsPerStrip = uint32_t(kSide)});
         }},
        {"TIFF LZW grey", "lzw.tif",
         [](const QString& f) { return WriteTiffFile(f, {.photometric = PHOTOMETRIC_MINISBLACK}); }},
        {"TIFF deflate RGB", "deflate.tif",
         [](const QString& f) { return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE}); }},
        {"TIFF G4", "g4.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.photometric = PHOTOMETRIC_MINISWHITE, .bits = 1,
                                      .compression = COMPRESSION_CCITTFAX4});
         }},
        {"JPEG baseline grey", "base-grey.jpg", [](const QString& f) { return WriteJpegFile(f, true, false); }},
        {"JPEG baseline colour", "base-colour.jpg", [](const QString& f) { return WriteJpegFile(f, false, false); }},
        {"JPEG progressive grey", "prog-grey.jpg", [](const QString& f) { return WriteJpegFile(f, true, true); }},
        {"JPEG progressive colour", "prog-colour.jpg", [](const QString& f) { return WriteJpegFile(f, false, true); }},
        {"BMP plain 8-bit", "plain.bmp", [](const QString& f) { return WriteBmpFile(f, false); }},
        {"BMP RLE8", "rle8.bmp", [](const QString& f) { return WriteBmpFile(f, true); }},
        {"GIF", "scan.gif", [](const QString& f) { return WriteGifFile(f); }},
        {"PCX", "scan.pcx", [](const QString& f) { return WritePcxFile(f); }},
        {"TGA", "scan.tga", [](const QString& f) { return WriteTgaFile(f); }},
    };
    return kinds;
}

// ---- the steps, run in the child: print "drawn ..." or "refused: ..." or
// "error: ...".

QStringList g_messages;

QString Messages() { return g_messages.join(QStringLiteral(" | ")); }

qw::TQWRaster* PlacedRaster(const QString& picture)
{
    auto* r = new qw::TQWRaster(1);
    r->PictureName = r->WorkingFile = picture;
    r->Bounds = qw::TRect{100, 100, 700, 700};
    r->UpdateGeometry();
    return r;
}

int Outcome(bool drawn, const QString& what)
{
    if (drawn) {
        std::printf("drawn %s\n", qPrintable(what));
        return 0;
    }
    if (!Messages().isEmpty()) {
        std::printf("refused: %s\n", qPrintable(Messages()));
        return 0;
    }
    std::printf("error: nothing drawn and no word said\n");
    return 1;
}

int RunStep(const QString& step, const QString& picture, const QString& work)
{
    if (step == "gen") {
        for (const Kind& k : Kinds())
            if (picture.endsWith(QLatin1String(k.file))) {
                if (!k.write(picture)) {
                    std::printf("error: writing %s failed\n", k.file);
                    return 1;
                }
                std::printf("written %lld bytes\n", QFileInfo(picture).size());
                return 0;
            }
        std::printf("error: no such kind\n");
        return 1;
    }
    if (step == "place" || step == "draw48") {
        const int dpi = step == "place" ? 96 : 48;
        std::unique_ptr<qw::TQWRaster> raster(PlacedRaster(picture));
        plat::BitmapCanvas page(8 * dpi, 8 * dpi, dpi);
        if (step == "place") {
            qw::TDraw draw(&page);
            draw.SetScale(100, dpi, dpi);
            raster->Draw(draw);
        } else {
            qw::TExportDraw draw(&page);
            draw.SetScale(100, dpi, dpi);
            raster->Draw(draw);
        }
        if (step == "place")
            return Outcome(!raster->Cache.isNull(),
                           QStringLiteral("%1 x %2").arg(raster->Cache.width()).arg(raster->Cache.height()));
        // An export draws apart and leaves the screen's cache alone: the
        // picture's pixels must be on the page exported.
        const QImage& drawn = page.image();
        long inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                inked += (drawn.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return Outcome(inked > long(4 * dpi) * (4 * dpi), QStringLiteral("%1 pixels of the picture").arg(inked));
    }
    if (step == "pdf") {
        qw::TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto* raster = PlacedRaster(picture);
        page.Objects.Add(raster);
        QString error;
        const bool printed = qw::PrintPageToPdf(page, work + QStringLiteral(".pdf"), &error);
        if (!printed)
            g_messages << error;
        // Printing draws into the printer, not into the screen's cache: the
        // picture printed is a PDF of more than the empty page's few KB.
        const qint64 kb = QFileInfo(work + QStringLiteral(".pdf")).size() / 1024;
        return Outcome(printed && kb > 8 && g_messages.isEmpty(), QStringLiteral("%1 KB of PDF").arg(kb));
    }
    if (step == "compile") {
        const QString data = work + QStringLiteral(".dat"), design = work + QStringLiteral(".ldfx");
        {
            QFile f(data);
            f.open(QIODevice::WriteOnly);
            f.write("SETUP:\t0\t-20\r\nBITMAP:\tCORE\r\n0\t-20\t" + picture.toLocal8Bit() +
                    "\r\nEND-DATA:\r\nEND-LOG:\r\n");
        }
        {
            QFile f(design);
            f.open(QIODevice::WriteOnly);
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LDFX><LDFX_HEADER><PAGEHEIGHT>11</PAGEHEIGHT>"
                    "<PAGEWIDTH>8.5</PAGEWIDTH></LDFX_HEADER><BODY><RASTER>"
                    "<LOCATION LEFT=\"1\" TOP=\"0\" RIGHT=\"6\" BOTTOM=\"1\" LOCID=\"0\"/><ENTNAME>CORE</ENTNAME>"
                    "<Border>true</Border><STRETCH>true</STRETCH><FRAME>true</FRAME><IMBED>true</IMBED>"
                    "</RASTER></BODY></LDFX>\r\n");
        }
        const TCompileOutcome r = CompileDataFile(data, work + QStringLiteral(".qnt"), design);
        if (!r.ok)
            g_messages << r.message;
        if (!r.notes.isEmpty())
            g_messages << r.notes;
        return Outcome(r.ok && r.notes.isEmpty() && g_messages.isEmpty(),
                       QStringLiteral("%1 KB of compiled log").arg(QFileInfo(work + QStringLiteral(".qnt")).size() / 1024));
    }
    if (step == "logdraw") {
        if (!QFileInfo::exists(work + QStringLiteral(".qnt"))) {
            std::printf("refused: no compiled log (the compile refused the picture)\n");
            return 0;
        }
        corv_object r;
        r.FileName = work + QStringLiteral(".qnt");
        const QImage img = r.RenderPage(0, 96, false);
        if (!r.LastError().isEmpty())
            g_messages << r.LastError();
        // The picture's checks of colour must be on the page.
        long coloured = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = img.pixel(x, y);
                coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p) || (qRed(p) > 20 && qRed(p) < 235);
            }
        return Outcome(!img.isNull() && coloured > 2000 && g_messages.isEmpty(),
                       QStringLiteral("%1 pixels of the picture").arg(coloured * 4));
    }
    std::printf("error: unknown step\n");
    return 1;
}

// ---- the driver ------------------------------------------------------------

} // namespace

int main(int argc, char** argv)
{
    if (const int rc = benchsteps::RunChildStep(argc, argv, "--step",
                                                [](const std::vector<QString>& a) {
                                                    if (a.size() < 3)
                                                        return 2;
                                                    plat::SetMessageLogSink([](const QString& line) {
                                                        g_messages << line.simplified();
                                                    });
                                                    return RunStep(a[0], a[1], a[2]);
                                                });
        rc >= 0)
        return rc;
    // Kind names (parts of them) to run only those kinds; --steps=a,b to run
    // only those steps.
    std::vector<std::string> only;
    QStringList steps{"place", "draw48", "pdf", "compile", "logdraw"};
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--steps=", 8) == 0)
            steps = QString::fromLocal8Bit(argv[i] + 8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (argv[i][0] != '-')
            only.emplace_back(argv[i]);
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    const char* self = argv[0];
    const QString out = dir.filePath(QStringLiteral("step.out"));
    double load[3] = {};
    if (getloadavg(load, 3) > 0)
        std::printf("picture kinds at %d x %d (each step in its own process; load average %.1f on %ld processors "
                    "at the start)\n",
                    kSide, kSide, load[0], sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("goal: at most 20 s processor time and 600 MB peak, or refused by name within 5 s\n");
    std::printf("%-32s %-8s %8s %8s %9s  %s\n", "kind", "step", "cpu_s", "wall_s", "peak_mb", "outcome");
    int failures = 0;
    for (const Kind& k : Kinds()) {
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& s) {
                return std::strstr(k.name, s.c_str()) != nullptr;
            }))
            continue;
        const QString picture = dir.filePath(QLatin1String(k.file));
        const QString work = dir.filePath(QStringLiteral("work-") + QLatin1String(k.file));
        const benchsteps::ChildRun gen = benchsteps::Spawn(self, "--step", out, {"gen", picture, work});
        if (!gen.exitedWell) {
            std::printf("%-32s making the picture failed: %s\n", k.name, gen.text.c_str());
            ++failures;
            continue;
        }
        std::printf("%-32s %-8s %8.1f %8.1f %9.0f  %s\n", k.name, "(made)", gen.cpu, gen.wall, gen.peakMb,
                    gen.text.c_str());
        for (const QString& name : steps) {
            const QByteArray stepName = name.toLatin1();
            const char* step = stepName.constData();
            const benchsteps::ChildRun r = benchsteps::Spawn(self, "--step", out, {name, picture, work});
            const bool refused = r.text.rfind("refused", 0) == 0;
            const bool met = r.exitedWell && (refused ? r.cpu <= 5 : r.cpu <= 20 && r.peakMb <= 600);
            std::printf("%-32s %-8s %8.1f %8.1f %9.0f  %s%s\n", k.name, step, r.cpu, r.wall, r.peakMb,
                        r.text.substr(0, 160).c_str(), met ? "" : "   (MISSES THE GOAL)");
            std::fflush(stdout);
            failures += met ? 0 : 1;
        }
        QFile::remove(picture);
        for (const char* ext : {".qnt", ".pdf", ".dat", ".ldfx"})
            QFile::remove(work + QLatin1String(ext));
    }
    if (getloadavg(load, 3) > 0)
        std::printf("load average at the end: %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    return failures ? 1 : 0;
}
