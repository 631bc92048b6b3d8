// Every kind of picture the readers take at 16384 x 16384, through every
// path a picture goes, each step in its own process so that its processor
// time and peak memory (the child's, from wait4) are its own. The kinds:
// PNG plain, interlaced, 16-bit, palette, alpha; JPEG baseline, four-colour
// without JFIF, progressive; TIFF in strips, tiles, one strip, bottom up,
// planes apart, CMYK, big-endian, uncompressed (805 MB); BMP plain, RLE,
// uncompressed 24-bit (805 MB); GIF; PCX; Targa true colour, run-length,
// colour-mapped, grey; WMF and EMF whose frame is 16384 pixels a side; WMF
// of 30 bitmap records and of one, each an 8192 x 8192 run-length picture
// (--further adds more layouts: grey and Adam7 PNG, associated alpha, LZW
// grey, deflate and G4 TIFF, grey JPEG). The pictures are made once into a
// cache folder (--cache=DIR, else ~/.cache/corvane-bench-pictures), never
// into the source tree. The steps, for each:
//   place        the page program: placed in a 6 x 6 inch box, drawn on the
//                screen at 96 dpi
//   zoom         the same in the started page window (1920 x 1080), the
//                zoom tool dragged over the picture's middle to 4000 %
//                and then to 40000 %, every drawing between made
//   draw48       the page drawn (exported) at 48 dpi
//   pdf6         the page printed to PDF, the picture 6 inches a side
//                (drawn when the PDF's page places pictures or fills the
//                drawing's paths)
//   pdf18        printed to PDF at 18 inches on a 24-inch page
//   export       the page exported as a PNG at 300 dpi
//   compile-*    the log program: a data file's BITMAP row naming the
//                picture compiled with a one-column design: embedded,
//                linked (the column set to link its pictures), embedded
//                and clipped to rows 4096 .. 12288
//   logdraw-*    each compiled log's first page drawn at 96 dpi
//   header       the picture chosen for a header picture item, as the
//                design's item reads it
//   symbol       the picture added as a raster symbol
//   plotfile     a plot file holding the picture in a raster record drawn
//                onto 50 x 50 pixels
//   calibrator   the picture opened in the calibrator and painted
//   save         the page program: the picture placed embedded in a 6 x 6
//                inch box and the page saved
//   open         the page saved so opened (after the other steps) and the
//                picture drawn on the screen at 96 dpi from what the page
//                holds
//   win-open     the page program started empty (1920 x 1080), File > Open
//                clicked, the saved page's name typed into the file dialog
//                and Return pressed; the window then shows the picture
//   win-save     the saved page started in the program, the picture dragged
//                aside with the select tool, File > Save As clicked and a
//                new name typed into the file dialog
//   win-undo     the saved page started in the program; three times the
//                picture dragged aside and Edit > Undo clicked, each undo
//                putting it back
// and beside the pictures, a legend table of 11.4 MB (400 entries and lines
// of notes) embedded in a pattern legend: saved in a page (save), and that
// page started in the program, the legend dragged aside eight times and
// Edit > Undo clicked eight times (win-undo), the page then holding the
// legend where it was with its table byte for byte; the outcome gives the
// most copies of the table the program held on disk meanwhile (its working
// copy and the undo's payload are one file, a file removed but still open
// counts)
//   win-copy     the saved page started in the program; the picture
//                clicked with the select tool, Edit > Copy and Edit > Paste
//                clicked: the page then holds the picture twice, the pasted
//                one holding the page's bytes
//   win-cut-undo the saved page started in the program; the picture
//                clicked with the select tool, Edit > Cut clicked (the page
//                then empty) and Edit > Undo clicked: the picture is back
//                where it was, embedded, holding the page's bytes, and the
//                window shows it
//   win-paste-undo
//                the saved page started in the program; the picture
//                clicked, Edit > Copy and Edit > Paste clicked (the page
//                then holds it twice), then Edit > Undo: the page holds the
//                one picture again, holding the page's bytes, and the
//                window shows it
//   other-folder the saved page started in the program from another current
//                folder that holds a different picture under the picture's
//                file name: the window shows the page's own picture
//   logdraw-gone, logdraw-damaged, logdraw-fifo
//                the linked log drawn again (one after the other, after
//                the others) with its picture moved away, then cut short,
//                then replaced by a FIFO: refused, naming the picture
// The zoom's window pixels are compared, after its step and outside its
// processor time, with the picture's region under them as ImageMagick
// decodes it (tests/support/ImageMagickReference.h: the region read with
// ImageMagick's memory bounded, whatever the picture's size); a row whose
// pixels differ misses its goal and says where, and a kind ImageMagick
// does not read says so in its row.
// Goal for each: at most 20 s of processor time and 600 MB, or the picture
// refused by name within 5 s (the three linked-picture faults must be
// refused, naming the picture's file). A step that misses its goal fails the run.
// Each row: kind | path | cpu s | peak MB | outcome. Arguments: kind names
// (parts of them) to run only those; --steps=pdf6,... to run only those
// steps (a logdraw draws what its compile made); --jobs=N steps at once
// (3); --cpu-limit=S a step's processor time at most (60 s). An open opens
// what its save wrote.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "BenchSteps.h"

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "dataeditor/LogCalForm.h"
#include "design/HeaderItems.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolDialog.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWTempFiles.h"
#include "foundation/ui/Rulers.h"
#include "platform/EmfCanvas.h"
#include "platform/QPainterCanvas.h"
#include "platform/Registry.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "platform/WmfCanvas.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotRecords.h"
#include "tests/support/BitmapRecordMetafile.h"
#include "tests/support/ImageMagickReference.h"
#include "tests/support/PaintBoxInput.h"
#include "tests/support/RealInput.h"
#include "tests/support/RecordingResponder.h"
#include "tests/support/TgaHeader.h"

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
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    std::vector<png_color> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = {png_byte(qRed(PaletteColour(i))), png_byte(qGreen(PaletteColour(i))),
                                   png_byte(qBlue(PaletteColour(i)))};
    if (palette)
        png_set_PLTE(png, info, colours.data(), 256);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_GRAY || palette ? 1 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const int bytes = depth / 8;
    std::vector<png_byte> row(std::size_t(kSide) * std::size_t(channels) * std::size_t(bytes));
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int v[4] = {palette ? Index(x, y) : channels == 1 ? Grey(x, y) : Red(x, y), Green(x, y), Blue(x, y),
                                  Alpha(x, y)};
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
    bool bigEndian = false;
};

bool WriteTiffFile(const QString& file, const TiffKind& k)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), k.bigEndian ? "wb" : "wl");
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

// Grey, colour, or four-colour as a page layout program writes it (an
// Adobe mark and no JFIF, the inks stored inverted).
enum class JpegColours { Grey, Colour, Cmyk };

bool WriteJpegFile(const QString& file, JpegColours colours, bool progressive)
{
    const bool grey = colours == JpegColours::Grey, cmyk = colours == JpegColours::Cmyk;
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
    c.input_components = grey ? 1 : cmyk ? 4 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (cmyk) {
        c.write_JFIF_header = FALSE;
        c.write_Adobe_marker = TRUE;
    }
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(kSide) * 4);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < kSide; ++x) {
            if (grey) {
                row[std::size_t(x)] = uchar(Grey(x, y));
            } else if (cmyk) {
                // Adobe's inverted inks: 255 is no ink.
                row[std::size_t(x) * 4] = uchar(Red(x, y));
                row[std::size_t(x) * 4 + 1] = uchar(Green(x, y));
                row[std::size_t(x) * 4 + 2] = uchar(Blue(x, y));
                row[std::size_t(x) * 4 + 3] = uchar(255 - (x >> 10) * 4);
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

// A bitmap, bottom row first: 8 bits plain or run-length coded, or 24
// bits uncompressed.
enum class BmpLayout { Plain8, Rle8, Plain24 };

bool WriteBmpFile(const QString& file, BmpLayout layout)
{
    const bool rle = layout == BmpLayout::Rle8, deep = layout == BmpLayout::Plain24;
    return WriteFile(file, [&](QFile& f) {
        QByteArray head("BM");
        const qint64 offset = 14 + 40 + (deep ? 0 : 1024);
        Le32(head, 0); // the file's size, set at the end
        Le32(head, 0);
        Le32(head, offset);
        Le32(head, 40);
        Le32(head, kSide);
        Le32(head, kSide);
        Le16(head, 1);
        Le16(head, deep ? 24 : 8);
        Le32(head, rle ? 1 : 0);
        Le32(head, 0);
        Le32(head, 2835);
        Le32(head, 2835);
        Le32(head, deep ? 0 : 256);
        Le32(head, 0);
        if (!deep)
            AppendPalette(head, true);
        f.write(head);
        QByteArray row;
        for (int y = kSide - 1; y >= 0; --y) {
            row.clear();
            if (deep) {
                for (int x = 0; x < kSide; ++x)
                    row.append(char(Blue(x, y))).append(char(Green(x, y))).append(char(Red(x, y)));
            } else if (!rle) {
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

// A Targa picture, bottom row first: true colour (24 bits) plain (type 2)
// or run-length coded (10), colour-mapped (1, 256 colours of 24 bits) or
// grey (3).
bool WriteTgaFile(const QString& file, int type)
{
    return WriteFile(file, [type](QFile& f) {
        const bool mapped = type == 1, grey = type == 3;
        QByteArray b = picturekinds::TgaHeader(type, kSide, kSide, mapped || grey ? 8 : 24, 0);
        if (mapped)
            for (int i = 0; i < 256; ++i)
                b.append(char(qBlue(PaletteColour(i)))).append(char(qGreen(PaletteColour(i)))).append(char(qRed(PaletteColour(i))));
        f.write(b);
        QByteArray row;
        for (int y = kSide - 1; y >= 0; --y) {
            row.clear();
            if (type == 10) {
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
            } else {
                for (int x = 0; x < kSide; ++x) {
                    if (mapped)
                        row.append(char(Index(x, y)));
                    else if (grey)
                        row.append(char(Grey(x, y)));
                    else
                        row.append(char(Blue(x, y))).append(char(Green(x, y))).append(char(Red(x, y)));
                }
            }
            f.write(row);
        }
    });
}

// A metafile whose frame is kSide pixels a side at 96 per inch: the
// picture's blocks of colour as 256 filled rectangles and a ring.
bool WriteMetafileFile(const QString& file, bool enhanced)
{
    const auto draw = [](plat::Canvas& c) {
        c.setPen(plat::Pen{plat::psClear, 0, 0});
        const int cell = kSide / 16;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                const QRgb colour = PaletteColour(j * 16 + i);
                c.fillRect(plat::Rect{i * cell, j * cell, (i + 1) * cell, (j + 1) * cell},
                           plat::Brush::solid(plat::RGB(qRed(colour), qGreen(colour), qBlue(colour))));
            }
        c.setPen(plat::Pen{plat::psSolid, 40, plat::RGB(0, 0, 128)});
        c.setBrush(plat::Brush::clear());
        c.ellipse(kSide / 8, kSide / 8, kSide * 7 / 8, kSide * 7 / 8);
    };
    QByteArray bytes;
    if (enhanced) {
        plat::EmfCanvas emf(plat::Size{kSide, kSide}, 96);
        draw(emf);
        bytes = emf.finish();
    } else {
        plat::WmfCanvas wmf(plat::Size{kSide, kSide}, 96, true);
        draw(wmf);
        bytes = wmf.finish();
    }
    return !bytes.isEmpty() && WriteFile(file, [&](QFile& f) { f.write(bytes); });
}

// A metafile of `records` StretchDIB records, each an 8192 x 8192 run-length
// 8-bit picture over the whole frame (8192 units a side at 96 per inch), as
// a drawing program writes a large scan.
bool WriteBitmapRecordsFile(const QString& file, int records)
{
    const QByteArray bytes =
        bitmaprecords::BitmapRecordMetafile(8192, records, 512, bitmaprecords::Rows::RunLengthBottomUp);
    return WriteFile(file, [&](QFile& f) { f.write(bytes); });
}

struct Kind {
    const char* name;
    const char* file;
    std::function<bool(const QString&)> write;
    bool further = false; // a layout beyond the main list (--further)
    bool legend = false;  // a legend table, not a picture: save and win-undo only
    // The share of its box a whole drawing of the picture inks at least (the
    // window's steps): most pictures ink nearly all of it, a one-bit picture
    // of the test's pattern about half.
    double inked = 0.9;
};

// A pattern legend table of 11.4 MB: 400 entries, then notes (lines without
// a tab, which are no entries).
bool WriteLegendTable(const QString& file)
{
    return WriteFile(file, [](QFile& f) {
        QByteArray block;
        for (int i = 0; i < 400; ++i)
            block += "Bed " + QByteArray::number(i + 1) + ", grey sandstone\t" + QByteArray::number(1 + i % 12) +
                     "/3/16777215/0/0\r\n";
        qint64 written = f.write(block);
        const qint64 goal = qint64(11.4 * 1048576);
        for (int n = 1; written < goal; ++n) {
            block = "Note " + QByteArray::number(n) +
                    ": described from the core, fine to medium grained, well sorted, calcite cement\r\n";
            written += f.write(block);
        }
    });
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"PNG plain", "rgb.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB, 8, false); }},
        {"PNG interlaced", "adam7-rgb.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB, 8, true); }},
        {"PNG 16-bit", "rgba16.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB_ALPHA, 16, false); }},
        {"PNG palette", "palette.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_PALETTE, 8, false); }},
        {"PNG alpha", "rgba.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB_ALPHA, 8, false); }},
        {"JPEG baseline", "base-colour.jpg", [](const QString& f) { return WriteJpegFile(f, JpegColours::Colour, false); }},
        {"JPEG CMYK no JFIF", "cmyk.jpg", [](const QString& f) { return WriteJpegFile(f, JpegColours::Cmyk, false); }},
        {"JPEG progressive", "prog-colour.jpg", [](const QString& f) { return WriteJpegFile(f, JpegColours::Colour, true); }},
        {"TIFF strips", "strips.tif", [](const QString& f) { return WriteTiffFile(f, {}); }},
        {"TIFF tiles", "tiles.tif",
         [](const QString& f) { return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true}); }},
        {"TIFF one strip", "onestrip.tif", [](const QString& f) { return WriteTiffFile(f, {.rowsPerStrip = uint32_t(kSide)}); }},
        {"TIFF bottom-up", "bottomup.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE, .orientation = ORIENTATION_BOTLEFT,
                                      .rowsPerStrip = 64});
         }},
        {"TIFF planar", "planes.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.planar = PLANARCONFIG_SEPARATE, .compression = COMPRESSION_ADOBE_DEFLATE,
                                      .rowsPerStrip = uint32_t(kSide)});
         }},
        {"TIFF CMYK", "cmyk.tif", [](const QString& f) { return WriteTiffFile(f, {.photometric = PHOTOMETRIC_SEPARATED}); }},
        {"TIFF big-endian", "bigendian.tif", [](const QString& f) { return WriteTiffFile(f, {.bigEndian = true}); }},
        {"TIFF uncompressed", "plain.tif", [](const QString& f) { return WriteTiffFile(f, {.compression = COMPRESSION_NONE}); }},
        {"BMP plain", "plain.bmp", [](const QString& f) { return WriteBmpFile(f, BmpLayout::Plain8); }},
        {"BMP RLE", "rle8.bmp", [](const QString& f) { return WriteBmpFile(f, BmpLayout::Rle8); }},
        {"BMP uncompressed 24", "plain24.bmp", [](const QString& f) { return WriteBmpFile(f, BmpLayout::Plain24); }},
        {"GIF", "scan.gif", [](const QString& f) { return WriteGifFile(f); }},
        {"PCX", "scan.pcx", [](const QString& f) { return WritePcxFile(f); }},
        {"Targa true colour", "true.tga", [](const QString& f) { return WriteTgaFile(f, 2); }},
        {"Targa RLE", "rle.tga", [](const QString& f) { return WriteTgaFile(f, 10); }},
        {"Targa colour-mapped", "mapped.tga", [](const QString& f) { return WriteTgaFile(f, 1); }},
        {"Targa grey", "grey.tga", [](const QString& f) { return WriteTgaFile(f, 3); }},
        {"WMF", "frame.wmf", [](const QString& f) { return WriteMetafileFile(f, false); }},
        {"EMF", "frame.emf", [](const QString& f) { return WriteMetafileFile(f, true); }},
        {"WMF bitmap records", "bitmaps.wmf", [](const QString& f) { return WriteBitmapRecordsFile(f, 30); }},
        {"WMF one bitmap record", "bitmap.wmf", [](const QString& f) { return WriteBitmapRecordsFile(f, 1); }},
        {"legend table", "strata.tab", [](const QString& f) { return WriteLegendTable(f); }, false, true},
        // Further layouts.
        {"PNG grey", "grey.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_GRAY, 8, false); }, true},
        {"PNG Adam7 grey", "adam7-grey.png", [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_GRAY, 8, true); },
         true},
        {"PNG Adam7 16-bit RGBA", "adam7-rgba16.png",
         [](const QString& f) { return WritePngFile(f, PNG_COLOR_TYPE_RGB_ALPHA, 16, true); }, true},
        {"TIFF associated alpha", "assoc.tif", [](const QString& f) { return WriteTiffFile(f, {.alpha = true}); }, true},
        {"TIFF LZW grey", "lzw.tif", [](const QString& f) { return WriteTiffFile(f, {.photometric = PHOTOMETRIC_MINISBLACK}); },
         true},
        {"TIFF deflate RGB", "deflate.tif",
         [](const QString& f) { return WriteTiffFile(f, {.compression = COMPRESSION_ADOBE_DEFLATE}); }, true},
        {"TIFF G4", "g4.tif",
         [](const QString& f) {
             return WriteTiffFile(f, {.photometric = PHOTOMETRIC_MINISWHITE, .bits = 1, .compression = COMPRESSION_CCITTFAX4});
         },
         true, false, 0.4},
        {"JPEG baseline grey", "base-grey.jpg", [](const QString& f) { return WriteJpegFile(f, JpegColours::Grey, false); },
         true},
        {"JPEG progressive grey", "prog-grey.jpg", [](const QString& f) { return WriteJpegFile(f, JpegColours::Grey, true); },
         true},
    };
    return kinds;
}

// ---- the steps, run in the child: print "drawn ..." or "refused: ..." or
// "error: ...".

QStringList g_messages;

QString Messages() { return g_messages.join(QStringLiteral(" | ")); }

// A picture placed in a box of `inches` a side, an inch from the page's
// corner (a page's units are hundredths of an inch).
qw::TQWRaster* PlacedRaster(const QString& picture, int inches = 6)
{
    auto* r = new qw::TQWRaster(1);
    r->PictureName = r->WorkingFile = picture;
    r->Bounds = qw::TRect{100, 100, 100 + inches * 100, 100 + inches * 100};
    r->UpdateGeometry();
    return r;
}

int Outcome(bool drawn, const QString& what)
{
    if (drawn && g_messages.isEmpty()) {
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

// Pixels of an image that are not white, every second one each way.
long Inked(const QImage& img)
{
    long inked = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            inked += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return inked * 4;
}

// What a PDF draws: the pictures its pages place (image objects drawn with
// Do) and the filled paths of their content streams (a drawing played onto
// the page as vectors). Each stream's dictionary says whether it is an
// image; the others are inflated when compressed and their operators
// counted.
struct PdfDrawing {
    int images = 0, placed = 0, fills = 0;
};

QByteArray Inflated(const QByteArray& in)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    char buf[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, int(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

PdfDrawing DrawingOf(const QString& pdf)
{
    PdfDrawing d;
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    const QByteArray b = f.readAll();
    for (qsizetype at = b.indexOf("stream"); at >= 0; at = b.indexOf("stream", at + 6)) {
        if (at >= 3 && b.mid(at - 3, 3) == "end")
            continue;
        const qsizetype dict = b.lastIndexOf("<<", at);
        const QByteArray head = b.mid(dict, at - dict);
        qsizetype from = at + 6;
        if (b[from] == '\r')
            ++from;
        if (b[from] == '\n')
            ++from;
        const qsizetype end = b.indexOf("endstream", from);
        if (end < 0)
            break;
        if (head.contains("/Subtype /Image") || head.contains("/Subtype/Image")) {
            ++d.images;
        } else {
            const QByteArray body = head.contains("/FlateDecode") ? Inflated(b.mid(from, end - from)) : b.mid(from, end - from);
            for (const QByteArray& op : body.simplified().split(' ')) {
                if (op == "Do")
                    ++d.placed;
                else if (op == "f" || op == "f*" || op == "B" || op == "B*" || op == "b" || op == "b*")
                    ++d.fills;
            }
        }
        at = end;
    }
    return d;
}

// A page of one picture placed `inches` a side on a sheet `sheet` inches a
// side (0: the page's own sheet), printed to PDF.
int PrintStep(const QString& picture, const QString& work, int inches, int sheet)
{
    qw::TQWPage page;
    if (sheet > 0) {
        page.Sheet = qw::TRect{0, 0, sheet * page.PageXResolution, sheet * page.PageYResolution};
        page.Printable = page.Sheet;
    }
    page.Layers.Add(QStringLiteral("L"), 1, true);
    page.Objects.Add(PlacedRaster(picture, inches));
    QString error;
    const bool printed = qw::PrintPageToPdf(page, work + QStringLiteral(".pdf"), &error);
    if (!printed)
        g_messages << error;
    // Printing draws into the printer, not into the screen's cache: the
    // picture printed is on the PDF's page, as pictures placed on it or as
    // the drawing's filled paths (a metafile's 256 blocks).
    const qint64 kb = QFileInfo(work + QStringLiteral(".pdf")).size() / 1024;
    const PdfDrawing d = DrawingOf(work + QStringLiteral(".pdf"));
    const bool drawn = (d.images > 0 && d.placed > 0) || d.fills >= 256;
    return Outcome(printed && drawn, QStringLiteral("%1 KB of PDF, %2 pictures placed, %3 filled paths")
                                         .arg(kb)
                                         .arg(d.placed)
                                         .arg(d.fills));
}

// The log: a data file's BITMAP row naming the picture (rows 4096 .. 12288
// when clipped), compiled with a one-column design, embedded or linked.
// The name a linked log links its picture by: a name of the work folder
// for the picture (a symbolic link to it), so that the picture can be moved
// away, damaged or replaced without touching the picture made once.
QString LinkedName(const QString& picture, const QString& work)
{
    return work + QStringLiteral("-linked.") + QFileInfo(picture).suffix();
}

int CompileStep(const QString& picture, const QString& work, bool embed, bool clipped)
{
    const QString data = work + QStringLiteral(".dat"), design = work + QStringLiteral(".ldfx");
    QString named = picture;
    if (!embed) {
        named = LinkedName(picture, work);
        QFile::remove(named);
        // A second name of the same file where the folders share a file
        // system, else a symbolic link.
        if (::link(picture.toLocal8Bit().constData(), named.toLocal8Bit().constData()) != 0 &&
            ::symlink(picture.toLocal8Bit().constData(), named.toLocal8Bit().constData()) != 0) {
            std::printf("error: the picture's link %s could not be made\n", qPrintable(named));
            return 1;
        }
    }
    {
        QFile f(data);
        f.open(QIODevice::WriteOnly);
        f.write("SETUP:\t0\t-20\r\nBITMAP:\tCORE\r\n0\t-20\t" + named.toLocal8Bit() +
                (clipped ? QByteArray("\t4096\t12288") : QByteArray()) + "\r\nEND-DATA:\r\nEND-LOG:\r\n");
    }
    {
        QFile f(design);
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LDFX><LDFX_HEADER><PAGEHEIGHT>11</PAGEHEIGHT>"
                "<PAGEWIDTH>8.5</PAGEWIDTH></LDFX_HEADER><BODY><RASTER>"
                "<LOCATION LEFT=\"1\" TOP=\"0\" RIGHT=\"6\" BOTTOM=\"1\" LOCID=\"0\"/><ENTNAME>CORE</ENTNAME>"
                "<Border>true</Border><STRETCH>true</STRETCH><FRAME>true</FRAME><IMBED>" +
                QByteArray(embed ? "true" : "false") + "</IMBED></RASTER></BODY></LDFX>\r\n");
    }
    const TCompileOutcome r = CompileDataFile(data, work + QStringLiteral(".qnt"), design);
    if (!r.ok)
        g_messages << r.message;
    if (!r.notes.isEmpty())
        g_messages << r.notes;
    return Outcome(r.ok, QStringLiteral("%1 KB of compiled log").arg(QFileInfo(work + QStringLiteral(".qnt")).size() / 1024));
}

int LogDrawStep(const QString& work)
{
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
    return Outcome(!img.isNull() && coloured > 2000, QStringLiteral("%1 pixels of the picture").arg(coloured * 4));
}

void Put16(QByteArray& b, int v) { Le16(b, v); }

// A plot file of one raster record holding the picture's bytes, drawn into
// a rectangle of 50 x 50 pixels.
int PlotFileStep(const QString& picture, const QString& work)
{
    const QString plot = work + QStringLiteral(".gm6");
    {
        QFile in(picture), out(plot);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            std::printf("error: the plot file could not be made\n");
            return 1;
        }
        QByteArray head;
        Put16(head, 0);
        Put16(head, 8);
        head.append("QW32F\0\0\0", 8);
        pfw::TDimensionsRecord dims;
        dims.XMin = 0;
        dims.XMax = 100;
        dims.YMin = 0;
        dims.YMax = 100;
        const QByteArray d = pfw::EncodeRecord(dims);
        Put16(head, 11);
        Put16(head, int(d.size()));
        head.append(d);
        pfw::TRasterRecord r;
        r.Name = QFileInfo(picture).fileName();
        r.X1 = 0;
        r.Y1 = 0;
        r.X2 = 50;
        r.Y2 = 50;
        r.PictureBytes = in.size();
        r.Visible = 1;
        const QByteArray rec = pfw::EncodeRecord(r);
        Put16(head, 42);
        Put16(head, int(rec.size()));
        head.append(rec);
        out.write(head);
        while (!in.atEnd())
            out.write(in.read(1 << 20));
    }
    plat::BitmapCanvas canvas(100, 100, 100);
    pfw::pfw2can_object plotter{QString(), QString()};
    plotter.Canvas = &canvas;
    plotter.PlotFileName = plot;
    plotter.PixelsPerInchX = plotter.PixelsPerInchY = 100;
    plotter.ScaleX = plotter.ScaleY = 100;
    plotter.ClipRect = plat::Rect{0, 0, 100, 100};
    const bool played = plotter.Play();
    QFile::remove(plot);
    if (!played)
        g_messages << QStringLiteral("the plot file was not played");
    g_messages << plotter.PictureFailures;
    const long inked = Inked(canvas.image());
    return Outcome(played && inked > 1000, QStringLiteral("%1 pixels of the picture").arg(inked));
}

// The zoom as the user makes it: the page holding the picture opened in the
// started page window (1920 x 1080), the zoom tool chosen with its button
// and dragged over the picture's middle, twice: a box of 48 pixels, then one
// that takes the window to 40000 %. Every drawing the window makes between
// (the scroll bars moved to the box, the page drawn at each scroll) is made
// as it makes it; the window then shows the picture's pixels.
void MouseOn(QWidget* box, QEvent::Type type, QPoint at)
{
    const QPointF local(at);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, box->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(box, &e);
}

// The program's libraries where an installation names them, so that it
// starts without asking for them.
void NameLibraries()
{
    const QString home = QDir::homePath();
    plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(qw::kRegistryKey));
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), home + QStringLiteral("/Tarnwick.Pat"));
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"), home + QStringLiteral("/Tarnwick.Sym"));
}

int WindowZoomStep(const QString& picture, const QString& work)
{
    const QString doc = work + QStringLiteral("-zoom.qw6");
    {
        qw::TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("L"), 1, true);
        qw::TQWRaster* raster = PlacedRaster(picture);
        raster->HMargin = raster->VMargin = 0; // the picture fills its box
        page.Objects.Add(raster);
        if (!page.SaveToFile(doc)) {
            std::printf("error: the page could not be saved\n");
            return 1;
        }
    }
    NameLibraries();
    std::unique_ptr<qw::TQWReportFrm> window = qw::StartPagenfold({doc});
    window->resize(1920, 1080);
    QApplication::processEvents();
    window->RedrawPage();
    QApplication::processEvents();
    QWidget* box = window->PaintBox();
    for (int round = 0; round < 2; ++round) {
        qw::TDraw map(nullptr);
        map.SetScale(window->Page().Zoom, window->Page().ScreenXResolution, window->Page().ScreenYResolution);
        const qw::TPoint mid = map.PointToDevice(qw::TPoint{400, 400}); // the picture's middle
        const int view = window->Scroller()->viewport()->width();
        const int side = round == 0 ? 48 : std::max(2, view * window->Page().Zoom / 40000);
        QToolButton* tool = window->ToolButton(qw::taZoom);
        const QPoint centre = tool->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), tool->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tool, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), tool->mapToGlobal(QPointF(centre)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tool, &release);
        const QPoint from(mid.x - side / 2, mid.y - side / 2), to(from.x() + side, from.y() + side);
        MouseOn(box, QEvent::MouseButtonPress, from);
        for (int k = 1; k <= 4; ++k)
            MouseOn(box, QEvent::MouseMove, from + (to - from) * k / 4);
        MouseOn(box, QEvent::MouseButtonRelease, to);
        QApplication::processEvents();
    }
    const QSize view = window->Scroller()->viewport()->size();
    const QImage shown = box->grab(QRect(window->Scroller()->HorizPos(), window->Scroller()->VertPos(), view.width(),
                                         view.height()))
                             .toImage();
    const int zoom = window->Page().Zoom;
    {
        // What the window shows and where the picture's box lies in its
        // paint box, for the driver to compare with ImageMagick's decoding
        // (out of this step's processor time).
        qw::TDraw map(nullptr);
        map.SetScale(zoom, window->Page().ScreenXResolution, window->Page().ScreenYResolution);
        const qw::TRect b = window->Page().Objects.GetItem(0)->Bounds;
        const qw::TPoint tl = map.PointToDevice(qw::TPoint{b.left, b.top});
        const qw::TPoint br = map.PointToDevice(qw::TPoint{b.right, b.bottom});
        shown.save(work + QStringLiteral("-zoom-shown.png"));
        QFile f(work + QStringLiteral("-zoom-shown.txt"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                        .arg(tl.x)
                        .arg(tl.y)
                        .arg(br.x)
                        .arg(br.y)
                        .arg(window->Scroller()->HorizPos())
                        .arg(window->Scroller()->VertPos())
                        .toLatin1());
    }
    window->close();
    window.reset();
    QFile::remove(doc);
    const long inked = Inked(shown);
    return Outcome(zoom >= 10000 && inked > long(view.width() / 2) * (view.height() / 2) / 2,
                   QStringLiteral("at %1 %: %2 pixels of the picture shown").arg(zoom).arg(inked));
}

// ---- the window's own paths: the page program started as a user starts it
// (on a page, or empty), driven with the clicks and keys a user gives.

// Answers the next file dialog as a user does: the name typed into its name
// field and Return pressed. It looks for the dialog for at most a minute;
// `answered` is set when it has answered or given up.
void AnswerFileDialog(const QString& file, std::shared_ptr<bool> answered)
{
    auto* timer = new QTimer;
    timer->setInterval(50);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, file, tries, answered] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d && ++*tries < 1200)
            return;
        timer->stop();
        timer->deleteLater();
        *answered = true;
        if (!d)
            return;
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            d->reject();
            return;
        }
        edit->setFocus();
        edit->setText(file);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    timer->start();
}

// What the window shows of the page (its viewport).
QImage Shown(qw::TQWReportFrm& window)
{
    QApplication::processEvents();
    const QSize view = window.Scroller()->viewport()->size();
    return window.PaintBox()
        ->grab(QRect(window.Scroller()->HorizPos(), window.Scroller()->VertPos(), view.width(), view.height()))
        .toImage();
}

// The page's one picture, or none.
qw::TQWRaster* OnePicture(qw::TQWReportFrm& window)
{
    qw::TQWPage& page = window.Page();
    return page.Objects.Count() == 1 ? dynamic_cast<qw::TQWRaster*>(page.Objects.GetItem(0)) : nullptr;
}

// The picture's middle on the paint box (it is placed 1 .. 7 inches).
QPoint PictureMiddle(qw::TQWReportFrm& window)
{
    qw::TDraw map(nullptr);
    map.SetScale(window.Page().Zoom, window.Page().ScreenXResolution, window.Page().ScreenYResolution);
    const qw::TPoint mid = map.PointToDevice(qw::TPoint{400, 400});
    return QPoint(mid.x, mid.y);
}

// Clicks a tool's button with the mouse.
void ChooseTool(qw::TQWReportFrm& window, int tool)
{
    QToolButton* button = window.ToolButton(tool);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The picture dragged `by` pixels right and down with the select tool.
void DragPicture(qw::TQWReportFrm& window, int by)
{
    ChooseTool(window, qw::taSelect);
    const QPoint mid = PictureMiddle(window);
    QThread::msleep(600); // past the double-click time of an earlier click
    test::PaintBoxDrag(window, mid.x(), mid.y(), mid.x() + by, mid.y() + by);
    QApplication::processEvents();
}

// The share of its box the picture of this file name inks when drawn whole.
double InkedShare(const QString& picture)
{
    for (const Kind& k : Kinds())
        if (QFileInfo(picture).fileName() == QLatin1String(k.file))
            return k.inked;
    return 0.9;
}

// The shown window's outcome: the page's picture drawn where it is placed,
// its box inked at least as much as the picture inks it (InkedShare).
int ShownOutcome(qw::TQWReportFrm& window, const QString& what)
{
    const QImage shown = Shown(window);
    const qw::TQWRaster* raster = OnePicture(window);
    if (!raster || !raster->Embedded)
        return Outcome(false, {});
    qw::TDraw map(nullptr);
    map.SetScale(window.Page().Zoom, window.Page().ScreenXResolution, window.Page().ScreenYResolution);
    const qw::TPoint a = map.PointToDevice(qw::TPoint{raster->Bounds.left, raster->Bounds.top});
    const qw::TPoint b = map.PointToDevice(qw::TPoint{raster->Bounds.right, raster->Bounds.bottom});
    const QRect box = QRect(QPoint(a.x, a.y), QPoint(b.x - 1, b.y - 1))
                          .normalized()
                          .adjusted(2, 2, -2, -2)
                          .translated(-window.Scroller()->HorizPos(), -window.Scroller()->VertPos())
                          .intersected(shown.rect());
    const long inked = Inked(shown.copy(box));
    const long area = long(box.width()) * box.height();
    const double share = InkedShare(raster->PictureName);
    return Outcome(area > 10000 && double(inked) >= double(area) * share,
                   QStringLiteral("%1, %2 of %3 pixels of its box inked").arg(what).arg(inked).arg(area));
}

bool IsLegendTable(const QString& file) { return file.endsWith(QLatin1String(".tab")); }

// The last 4096 bytes of a file (what a picture's copy must end with too).
QByteArray FileTail(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.seek(std::max<qint64>(0, f.size() - 4096)) ? f.read(4096) : QByteArray();
}

// The page's picture clicked with the select tool: false, said, when the
// click did not select it.
bool SelectPicture(qw::TQWReportFrm& window)
{
    ChooseTool(window, qw::taSelect);
    const QPoint mid = PictureMiddle(window);
    QThread::msleep(600); // past the double-click time of an earlier click
    test::PaintBoxMouse(window, QEvent::MouseButtonPress, mid.x(), mid.y());
    test::PaintBoxMouse(window, QEvent::MouseButtonRelease, mid.x(), mid.y());
    QApplication::processEvents();
    if (window.Page().Selection.Count() != 1) {
        std::printf("error: the click did not select the picture\n");
        return false;
    }
    return true;
}

// The Edit menu's items clicked in turn with the mouse: false, said, when
// one could not be.
bool ClickEdit(qw::TQWReportFrm& window, const std::vector<const char*>& items)
{
    for (const char* item : items) {
        if (!test::ClickMenuItem(&window, QStringLiteral("Edit"), QString::fromLatin1(item))) {
            std::printf("error: Edit > %s could not be clicked\n", item);
            return false;
        }
        QApplication::processEvents();
    }
    return true;
}

// The most copies of the table's bytes (files of its size, told apart by
// their inodes) the program holds: in its temporary folder and its undo
// folder, and those it keeps open.
int TableCopies(qint64 size)
{
    std::set<std::pair<quint64, quint64>> inodes;
    const auto note = [&](const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size)
            inodes.insert({quint64(st.st_dev), quint64(st.st_ino)});
    };
    const QString undo = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Kelvane/Pagenfold14");
    for (const QString& folder : {qw::TempFolder(), undo})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            note(QDir(folder).filePath(name));
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System))
        note(QStringLiteral("/proc/self/fd/") + fd);
    return int(inodes.size());
}

// Eight drags of the page's legend with the select tool, then eight clicks
// on Edit > Undo: the legend is back where it was, its table byte for byte.
int LegendUndo(qw::TQWReportFrm& window, const QString& table, const std::function<void()>& noteMessages)
{
    const auto legendOf = [&]() -> qw::TQWLegend* {
        qw::TQWPage& page = window.Page();
        return page.Objects.Count() == 1 ? dynamic_cast<qw::TQWLegend*>(page.Objects.GetItem(0)) : nullptr;
    };
    QByteArray bytes;
    {
        QFile f(table);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    const qw::TQWLegend* legend = legendOf();
    if (!legend || !legend->Embedded || legend->EmbeddedBytes != bytes) {
        std::printf("error: the page shows no one legend embedding the table\n");
        return 1;
    }
    const qw::TRect before = legend->Bounds;
    int copies = TableCopies(bytes.size());
    for (int round = 0; round < 8; ++round) {
        DragPicture(window, 8);
        copies = std::max(copies, TableCopies(bytes.size()));
    }
    legend = legendOf();
    const bool moved = legend && legend->Bounds.left != before.left;
    for (int round = 0; round < 8; ++round) {
        if (!test::ClickMenuItem(&window, QStringLiteral("Edit"), QStringLiteral("Undo1"))) {
            std::printf("error: Edit > Undo could not be clicked\n");
            return 1;
        }
        QApplication::processEvents();
        copies = std::max(copies, TableCopies(bytes.size()));
    }
    legend = legendOf();
    const bool back = legend && legend->Embedded && legend->Bounds.left == before.left &&
                      legend->Bounds.top == before.top && legend->EmbeddedBytes == bytes;
    if (!moved || !back) {
        std::printf("error: the drags %s the legend, the undos %s\n", moved ? "moved" : "did not move",
                    back ? "put it back" : "did not put it back with its table");
        return 1;
    }
    noteMessages();
    return Outcome(true, QStringLiteral("8 drags undone, at most %1 cop%2 of the table on disk")
                             .arg(copies)
                             .arg(copies == 1 ? "y" : "ies"));
}

// Whether the file `name` in the folder a watch (inotify) looks at was
// opened or read since the watch began.
bool WatchedFileOpened(int watch, const QString& name)
{
    if (watch < 0)
        return false;
    alignas(inotify_event) char buffer[16384];
    bool opened = false;
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && QString::fromLocal8Bit(e->name) == name)
                opened = true;
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    return opened;
}

int WindowPathStep(const QString& step, const QString& picture, const QString& work)
{
    const QString doc = work + QStringLiteral(".qw6");
    if (!QFileInfo::exists(doc)) {
        std::printf("refused: no saved page (the save refused the picture)\n");
        return 0;
    }
    NameLibraries();
    // A user at the window: the file dialogs are shown; every message is
    // noted and answered with its default, never left waiting.
    struct AtTheWindow : test::ScopedRecordingResponder {
        bool interactive() const override { return true; }
    } user;
    const auto noteMessages = [&] {
        for (const QString& m : user.Texts())
            g_messages << m.simplified();
        user.messages.clear();
    };
    // The other folder is watched: the program must never open the file
    // there of the picture's name.
    int watch = -1;
    if (step == QLatin1String("other-folder")) {
        // Another folder, current when the program starts, holding a
        // magenta picture under the picture's file name.
        const QString elsewhere = work + QStringLiteral("-elsewhere");
        QDir().mkpath(elsewhere);
        QImage decoy(64, 64, QImage::Format_RGB32);
        decoy.fill(qRgb(255, 0, 255));
        const QString name = elsewhere + QLatin1Char('/') + QFileInfo(picture).fileName();
        if (!decoy.save(name, "PNG") || !QDir::setCurrent(elsewhere)) {
            std::printf("error: the other folder could not be made\n");
            return 1;
        }
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(elsewhere).constData(), IN_OPEN | IN_ACCESS) < 0) {
            std::printf("error: the other folder could not be watched\n");
            return 1;
        }
    }
    std::unique_ptr<qw::TQWReportFrm> window =
        qw::StartPagenfold(step == QLatin1String("win-open") ? QStringList() : QStringList{doc});
    window->resize(1920, 1080);
    window->show();
    QApplication::processEvents();
    int rc = 0;
    if (step == QLatin1String("win-open")) {
        auto answered = std::make_shared<bool>(false);
        AnswerFileDialog(doc, answered);
        if (!test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Open1"))) {
            std::printf("error: File > Open could not be clicked\n");
            return 1;
        }
        test::RunUntil([&] { return *answered && !QApplication::activeModalWidget(); }, 70000);
        noteMessages();
        rc = ShownOutcome(*window, QStringLiteral("opened"));
    } else if (step == QLatin1String("win-save")) {
        DragPicture(*window, 40);
        const QString saved = work + QStringLiteral("-window.qw6");
        QFile::remove(saved);
        auto answered = std::make_shared<bool>(false);
        AnswerFileDialog(saved, answered);
        if (!test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("SaveAs1"))) {
            std::printf("error: File > Save As could not be clicked\n");
            return 1;
        }
        test::RunUntil([&] { return *answered && !QApplication::activeModalWidget(); }, 70000);
        const bool written = QFileInfo::exists(saved) && !window->Modified();
        const double mb = double(QFileInfo(saved).size()) / 1048576.0;
        QFile::remove(saved);
        noteMessages();
        rc = Outcome(written && OnePicture(*window), QStringLiteral("saved, %1 MB").arg(mb, 0, 'f', 0));
    } else if (step == QLatin1String("win-copy")) {
        // Clicked with the select tool, copied and pasted by the Edit menu.
        if (!SelectPicture(*window) || !ClickEdit(*window, {"Copy1", "Paste1"}))
            return 1;
        qw::TQWPage& page = window->Page();
        const auto* first = page.Objects.Count() == 2 ? dynamic_cast<qw::TQWRaster*>(page.Objects.GetItem(0)) : nullptr;
        const auto* pasted = page.Objects.Count() == 2 ? dynamic_cast<qw::TQWRaster*>(page.Objects.GetItem(1)) : nullptr;
        // The pasted picture holds the page's bytes: its working file is as
        // large as the first one's, and both read the same at their ends.
        const auto tail = FileTail;
        const bool same = first && pasted && pasted->Embedded && first->WorkingFile != pasted->WorkingFile &&
                          QFileInfo(first->WorkingFile).size() == QFileInfo(pasted->WorkingFile).size() &&
                          QFileInfo(pasted->WorkingFile).size() == QFileInfo(picture).size() &&
                          tail(first->WorkingFile) == tail(pasted->WorkingFile) && !tail(picture).isEmpty() &&
                          tail(picture) == tail(pasted->WorkingFile);
        noteMessages();
        rc = Outcome(same, QStringLiteral("copied and pasted, %1 MB each")
                               .arg(double(QFileInfo(picture).size()) / 1048576.0, 0, 'f', 0));
    } else if (step == QLatin1String("win-cut-undo") || step == QLatin1String("win-paste-undo")) {
        // Cut and undone, or copied, pasted and the paste undone, by the
        // Edit menu: the page's one picture is back where it was, holding
        // the page's bytes (as the picture file ends), and shown.
        const bool cut = step == QLatin1String("win-cut-undo");
        qw::TQWRaster* raster = OnePicture(*window);
        if (!raster) {
            std::printf("error: the page shows no one picture\n");
            return 1;
        }
        const qw::TRect before = raster->Bounds;
        if (!SelectPicture(*window) || !ClickEdit(*window, cut ? std::vector<const char*>{"Cut1"}
                                                               : std::vector<const char*>{"Copy1", "Paste1"}))
            return 1;
        const int between = window->Page().Objects.Count();
        if (between != (cut ? 0 : 2)) {
            std::printf("error: Edit > %s left %d objects on the page\n", cut ? "Cut" : "Paste", between);
            return 1;
        }
        if (!ClickEdit(*window, {"Undo1"}))
            return 1;
        raster = OnePicture(*window);
        const bool back = raster && raster->Embedded && raster->Bounds.left == before.left &&
                          raster->Bounds.top == before.top && QFileInfo(raster->WorkingFile).size() == QFileInfo(picture).size() &&
                          FileTail(raster->WorkingFile) == FileTail(picture) && !FileTail(picture).isEmpty();
        if (!back) {
            std::printf("error: Edit > Undo did not put the page's one picture back with its bytes\n");
            return 1;
        }
        noteMessages();
        rc = ShownOutcome(*window, cut ? QStringLiteral("cut and undone") : QStringLiteral("pasted and undone"));
    } else if (step == QLatin1String("win-undo") && IsLegendTable(picture)) {
        rc = LegendUndo(*window, picture, noteMessages);
    } else if (step == QLatin1String("win-undo")) {
        qw::TQWRaster* raster = OnePicture(*window);
        if (!raster) {
            std::printf("error: the page shows no one picture\n");
            return 1;
        }
        const qw::TRect before = raster->Bounds;
        int moved = 0, undone = 0;
        for (int round = 0; round < 3; ++round) {
            DragPicture(*window, 30);
            raster = OnePicture(*window);
            moved += raster && raster->Bounds.left != before.left ? 1 : 0;
            if (!test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1"))) {
                std::printf("error: Edit > Undo could not be clicked\n");
                return 1;
            }
            QApplication::processEvents();
            raster = OnePicture(*window);
            undone += raster && raster->Bounds.left == before.left && raster->Bounds.top == before.top ? 1 : 0;
        }
        if (moved != 3 || undone != 3) {
            std::printf("error: %d of 3 drags moved the picture, %d of 3 undos put it back\n", moved, undone);
            return 1;
        }
        noteMessages();
        rc = ShownOutcome(*window, QStringLiteral("3 drags undone"));
    } else {
        // The page's own picture, not the file of its name in the current
        // folder: no magenta block, and that file never opened. A picture
        // the program cannot draw within its bounds is refused, naming it.
        const QImage shown = Shown(*window);
        long magenta = 0;
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                magenta += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
        noteMessages();
        const bool opened = WatchedFileOpened(watch, QFileInfo(picture).fileName());
        close(watch);
        if (magenta > 1000) {
            std::printf("error: the window shows the current folder's %s, not the page's own picture\n",
                        qPrintable(QFileInfo(picture).fileName()));
            rc = 1;
        } else if (opened) {
            std::printf("error: the current folder's %s was opened in place of the page's own picture%s%s\n",
                        qPrintable(QFileInfo(picture).fileName()), g_messages.isEmpty() ? "" : ": ",
                        qPrintable(Messages()));
            rc = 1;
        } else if (!g_messages.isEmpty()) {
            rc = Outcome(false, {}); // refused, naming the picture
        } else {
            noteMessages();
        rc = ShownOutcome(*window, QStringLiteral("the page's own picture"));
        }
    }
    window->SetModified(false); // what was measured is done: no question on closing
    window->close();
    window.reset();
    return rc;
}

// The linked log drawn with its picture moved away, cut short or replaced
// by a FIFO: it must refuse the picture, naming its file.
int LinkFaultStep(const QString& step, const QString& picture, const QString& work)
{
    const QString log = work + QStringLiteral("-link");
    const QString named = LinkedName(picture, log);
    if (!QFileInfo::exists(log + QStringLiteral(".qnt"))) {
        std::printf("refused: no compiled log (the compile refused the picture)\n");
        return 0;
    }
    QFile::remove(named);
    if (step == QLatin1String("logdraw-damaged")) {
        // The picture's first bytes, a sixteenth of it at most 4 MB.
        QFile in(picture), out(named);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            std::printf("error: the damaged picture could not be made\n");
            return 1;
        }
        out.write(in.read(std::min<qint64>(in.size() / 16, 4 << 20)));
    } else if (step == QLatin1String("logdraw-fifo")) {
        if (::mkfifo(named.toLocal8Bit().constData(), 0600) != 0) {
            std::printf("error: the FIFO could not be made\n");
            return 1;
        }
        // A FIFO opened for reading waits for a writer: the step is ended
        // if the drawing waits on it.
        ::alarm(120);
    }
    corv_object r;
    r.FileName = log + QStringLiteral(".qnt");
    const QImage img = r.RenderPage(0, 96, false);
    if (!r.LastError().isEmpty())
        g_messages << r.LastError();
    const QString file = QFileInfo(named).fileName();
    if (g_messages.isEmpty()) {
        std::printf("error: drawn with no word about %s\n", qPrintable(file));
        return 1;
    }
    if (!Messages().contains(file)) {
        std::printf("error: refused without naming %s: %s\n", qPrintable(file), qPrintable(Messages()));
        return 1;
    }
    std::printf("refused: %s\n", qPrintable(Messages()));
    return 0;
}

int RunStep(const QString& step, const QString& picture, const QString& work)
{
    if (step == "gen") {
        for (const Kind& k : Kinds())
            if (QFileInfo(picture).fileName() == QLatin1String(k.file)) {
                const QString part = picture + QStringLiteral(".part");
                if (!k.write(part) || !QFile::rename(part, picture)) {
                    QFile::remove(part);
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
            return Outcome(!raster->Cache.isNull(),
                           QStringLiteral("%1 x %2").arg(raster->Cache.width()).arg(raster->Cache.height()));
        }
        // An export draws apart and leaves the screen's cache alone: the
        // picture's pixels must be on the page exported.
        qw::TExportDraw draw(&page);
        draw.SetScale(100, dpi, dpi);
        raster->Draw(draw);
        const long inked = Inked(page.image());
        return Outcome(inked > long(4 * dpi) * (4 * dpi), QStringLiteral("%1 pixels of the picture").arg(inked));
    }
    if (step == "zoom")
        return WindowZoomStep(picture, work);
    if (step.startsWith(QLatin1String("win-")) || step == QLatin1String("other-folder"))
        return WindowPathStep(step, picture, work);
    if (step == "logdraw-gone" || step == "logdraw-damaged" || step == "logdraw-fifo")
        return LinkFaultStep(step, picture, work);
    if (step == "pdf6")
        return PrintStep(picture, work, 6, 0);
    if (step == "pdf18")
        return PrintStep(picture, work + QStringLiteral("-18"), 18, 24);
    if (step == "export") {
        qw::TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        page.Objects.Add(PlacedRaster(picture));
        qw::TExportOptions options;
        options.Resolution = 300;
        QString error;
        const QString out = work + QStringLiteral(".png");
        const bool written = qw::ExportPage(page, out, qw::TExportKind::Png, options, &error);
        if (!written)
            g_messages << error;
        const QImage img(out);
        QFile::remove(out);
        const long inked = Inked(img);
        return Outcome(written && inked > 1000000, QStringLiteral("%1 pixels of the picture").arg(inked));
    }
    if (step.startsWith(QLatin1String("compile-")))
        return CompileStep(picture, work + step.mid(7), step != QLatin1String("compile-link"),
                           step == QLatin1String("compile-clip"));
    if (step.startsWith(QLatin1String("logdraw-")))
        return LogDrawStep(work + step.mid(7));
    if (step == "header") {
        // A header picture item 8 x 2 inches: the picture as the item
        // takes it, drawn in its box at 96 dpi.
        QString why;
        TldPicture item(dsHeader1);
        const QImage image = LoadHeaderPicture(picture, &why);
        if (image.isNull())
            g_messages << why;
        item.SetPicture(image);
        plat::BitmapCanvas canvas(8 * 96, 2 * 96, 96);
        item.Draw(canvas, plat::Rect{0, 0, 8 * 96, 2 * 96});
        const long inked = Inked(canvas.image());
        return Outcome(!image.isNull() && inked > 1000,
                       QStringLiteral("kept at %1 x %2").arg(image.width()).arg(image.height()));
    }
    if (step == "symbol") {
        gRasterSymbols = new TBMPList;
        TSymbolDialog dialog(gLogSettings.FilesVectorSymbols, QString(), false, false);
        const bool added = dialog.AddSymbols({picture});
        return Outcome(added && gRasterSymbols->Count() == 1, QStringLiteral("as a raster symbol"));
    }
    if (step == "plotfile")
        return PlotFileStep(picture, work);
    if (step == "save" && IsLegendTable(picture)) {
        // A pattern legend embedding the table, in a 6 x 6 inch box.
        NameLibraries();
        qw::TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto legend = std::make_unique<qw::TQWPatternLegend>(1);
        legend->SetBounds(qw::TRect{100, 100, 700, 700});
        legend->SetFileName(picture);
        legend->SetEmbedded(true);
        if (!legend->Embedded || legend->EmbeddedBytes.size() != QFileInfo(picture).size()) {
            g_messages << QStringLiteral("the table was not embedded");
            return Outcome(false, {});
        }
        page.Objects.Add(legend.release());
        const QString doc = work + QStringLiteral(".qw6");
        const bool saved = page.SaveToFile(doc);
        return Outcome(saved, QStringLiteral("saved, %1 MB").arg(double(QFileInfo(doc).size()) / 1048576.0, 0, 'f', 1));
    }
    if (step == "save") {
        qw::TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        std::unique_ptr<qw::TQWRaster> raster = qw::CreateRasterObject(picture, 1, 100, 100, 700, 700, true);
        if (!raster || !raster->Embedded) {
            if (g_messages.isEmpty())
                g_messages << QStringLiteral("the picture was not embedded");
            return Outcome(false, {});
        }
        page.Objects.Add(raster.release());
        const QString doc = work + QStringLiteral(".qw6");
        const bool saved = page.SaveToFile(doc);
        return Outcome(saved, QStringLiteral("saved, %1 MB").arg(double(QFileInfo(doc).size()) / 1048576.0, 0, 'f', 0));
    }
    if (step == "open") {
        qw::TQWPage page;
        const QString doc = work + QStringLiteral(".qw6");
        const bool read = page.LoadFromFile(doc, false);
        auto* raster = read && page.Objects.Count() == 1 ? dynamic_cast<qw::TQWRaster*>(page.Objects.GetItem(0)) : nullptr;
        if (!raster || !raster->Embedded) {
            if (g_messages.isEmpty())
                g_messages << QStringLiteral("the page holds no embedded picture");
            return Outcome(false, {});
        }
        plat::BitmapCanvas screen(8 * 96, 8 * 96, 96);
        qw::TDraw draw(&screen);
        draw.SetScale(100, 96, 96);
        raster->Draw(draw);
        return Outcome(!raster->Cache.isNull(), QStringLiteral("opened, drawn %1 x %2")
                                                     .arg(raster->Cache.width())
                                                     .arg(raster->Cache.height()));
    }
    if (step == "calibrator") {
        TLogCalForm form;
        const bool loaded = form.LoadPictureFile(picture);
        form.show();
        QApplication::processEvents();
        const QImage shown = form.grab().toImage();
        const long inked = Inked(shown);
        return Outcome(loaded && inked > 1000, QStringLiteral("%1 pixels shown").arg(inked));
    }
    std::printf("error: unknown step\n");
    return 1;
}

// ---- the driver ------------------------------------------------------------

// The folder the pictures are made in once: --cache=DIR, else the user's
// cache folder (never the source tree).
QString CacheFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--cache=", 8) == 0)
            return QString::fromLocal8Bit(argv[i] + 8);
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : QString::fromLocal8Bit(xdg);
    return base + QStringLiteral("/corvane-bench-pictures");
}

// The zoom step's window pixels against the picture's region under them as
// ImageMagick decodes it (a region at a time, ImageMagick's memory
// bounded): a window pixel at the middle of its picture pixel, every
// third each way, within kZoomTolerance of the reference over white (the
// window smooths a picture it enlarges, as the pixel table says). Empty
// when the step left nothing to compare; else what was compared, or why
// nothing was. `wrong` receives the pixels that differ.
constexpr int kZoomTolerance = 16;

QString CompareZoomWithImageMagick(const QString& picture, const QString& work, int* wrong)
{
    *wrong = 0;
    const QString shownFile = work + QStringLiteral("-zoom-shown.png"), mapFile = work + QStringLiteral("-zoom-shown.txt");
    if (!QFileInfo::exists(shownFile))
        return {};
    const QImage shown = QImage(shownFile).convertToFormat(QImage::Format_RGB32);
    QFile f(mapFile);
    const QList<QByteArray> n = f.open(QIODevice::ReadOnly) ? f.readAll().simplified().split(' ') : QList<QByteArray>();
    f.close();
    QFile::remove(shownFile);
    QFile::remove(mapFile);
    if (shown.isNull() || n.size() != 6)
        return QStringLiteral("not compared: the window's pixels were not kept");
    const double left = n[0].toDouble(), top = n[1].toDouble(), right = n[2].toDouble(), bottom = n[3].toDouble();
    const int ox = n[4].toInt(), oy = n[5].toInt();
    QString why;
    const imagemagick::Header h = imagemagick::HeaderOf(picture, &why);
    const QSize own = h.shown();
    if (own.isEmpty())
        return QStringLiteral("not compared: ImageMagick does not read it (%1)").arg(why.left(120));
    const double sx = (right - left) / own.width(), sy = (bottom - top) / own.height();
    if (sx < 4 || sy < 4)
        return QStringLiteral("not compared: a picture pixel is %1 window pixels wide").arg(sx, 0, 'f', 1);
    const QRect under = QRect(QPoint(int(std::floor((ox - left) / sx)), int(std::floor((oy - top) / sy))),
                              QPoint(int(std::ceil((ox + shown.width() - left) / sx)),
                                     int(std::ceil((oy + shown.height() - top) / sy)))) &
                        QRect(QPoint(0, 0), own);
    if (under.isEmpty())
        return QStringLiteral("not compared: the window shows none of the picture");
    const QImage reference = imagemagick::DecodeRegion(picture, under, &why);
    if (reference.isNull())
        return QStringLiteral("not compared: %1").arg(why.left(160));
    int compared = 0;
    QString first;
    for (int y = 1; y + 1 < shown.height(); y += 3)
        for (int x = 1; x + 1 < shown.width(); x += 3) {
            const double u = (ox + x + 0.5 - left) / sx, v = (oy + y + 0.5 - top) / sy;
            const int iu = int(std::floor(u)) - under.x(), iv = int(std::floor(v)) - under.y();
            if (iu < 0 || iv < 0 || iu >= reference.width() || iv >= reference.height())
                continue;
            const double fu = u - std::floor(u), fv = v - std::floor(v);
            if (std::abs(fu - 0.5) * sx > sx / 2 - 1.5 || std::abs(fv - 0.5) * sy > sy / 2 - 1.5)
                continue;
            const QRgb got = shown.pixel(x, y), want = imagemagick::OnWhite(reference.pixel(iu, iv));
            ++compared;
            if (std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want))}) > kZoomTolerance) {
                if (first.isEmpty())
                    first = QStringLiteral(", first at picture %1,%2: %3 for %4")
                                .arg(int(std::floor(u)))
                                .arg(int(std::floor(v)))
                                .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                ++*wrong;
            }
        }
    if (compared == 0)
        return QStringLiteral("not compared: no window pixel at the middle of a picture pixel");
    return QStringLiteral("ImageMagick: %1 of %2 pixels differ%3").arg(*wrong).arg(compared).arg(first);
}

struct Row {
    const Kind* kind = nullptr;
    QString step;
    QString out;
    benchsteps::ChildRun run;
};

// Runs the rows, `jobs` at a time, each child limited to `cpuLimit`
// seconds of processor time; each row's figures are its own child's.
void RunRows(std::vector<Row>& rows, const char* self, const QString& folder, const QString& cache, int jobs,
             int cpuLimit, const std::function<void(Row&)>& done)
{
    std::map<pid_t, std::size_t> running;
    std::map<pid_t, std::chrono::steady_clock::time_point> started;
    std::size_t next = 0;
    const auto launch = [&](std::size_t i) {
        Row& r = rows[i];
        const QString picture = cache + QLatin1Char('/') + QLatin1String(r.kind->file);
        const QString work = folder + QStringLiteral("/work-") + QLatin1String(r.kind->file);
        r.out = folder + QStringLiteral("/out-%1").arg(i);
        std::vector<std::string> storage{self, "--step", r.out.toStdString(), r.step.toStdString(),
                                         picture.toStdString(), work.toStdString(), std::to_string(cpuLimit)};
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
            r.run.text = "error: the step could not be started";
            done(r);
            return;
        }
        running[pid] = i;
        started[pid] = std::chrono::steady_clock::now();
    };
    while (next < rows.size() || !running.empty()) {
        while (next < rows.size() && int(running.size()) < jobs)
            launch(next++);
        if (running.empty())
            continue;
        int status = 0;
        rusage u{};
        const pid_t pid = wait4(-1, &status, 0, &u);
        if (pid <= 0 || !running.count(pid))
            continue;
        Row& r = rows[running[pid]];
        running.erase(pid);
        r.run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started[pid]).count();
        r.run.peakMb = double(u.ru_maxrss) / 1024.0;
        r.run.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        QFile f(r.out);
        if (f.open(QIODevice::ReadOnly))
            r.run.text = f.readAll().trimmed().toStdString();
        std::replace(r.run.text.begin(), r.run.text.end(), '\n', ' ');
        r.run.exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.run.text.rfind("error", 0) != 0;
        if (!WIFEXITED(status))
            r.run.text += " (ended by signal " + std::to_string(WTERMSIG(status)) +
                          (WTERMSIG(status) == SIGXCPU ? ": over the processor time limit)" : ")");
        done(r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--step") == 0 && argc > 6) {
        // The child's processor time is bounded: a step far over its goal
        // is stopped, not waited for.
        const rlim_t limit = rlim_t(std::max(1, std::atoi(argv[6])));
        rlimit cpu{limit, limit + 5};
        setrlimit(RLIMIT_CPU, &cpu);
    }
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
    std::vector<std::string> only;
    QStringList steps{"place",        "zoom",         "draw48",       "pdf6",           "pdf18",
                      "export",       "compile-embed", "compile-link", "compile-clip",   "logdraw-embed",
                      "logdraw-link", "logdraw-clip", "header",       "symbol",         "plotfile",
                      "calibrator",   "save",         "open",         "win-open",       "win-save",
                      "win-undo",     "win-copy",     "win-cut-undo", "win-paste-undo", "other-folder", "logdraw-gone", "logdraw-damaged", "logdraw-fifo"};
    bool further = false;
    int jobs = 3, cpuLimit = 60;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--steps=", 8) == 0)
            steps = QString::fromLocal8Bit(argv[i] + 8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (std::strcmp(argv[i], "--further") == 0)
            further = true;
        else if (std::strncmp(argv[i], "--jobs=", 7) == 0)
            jobs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--cpu-limit=", 12) == 0)
            cpuLimit = std::max(1, std::atoi(argv[i] + 12));
        else if (argv[i][0] != '-')
            only.emplace_back(argv[i]);
    const QString cache = CacheFolder(argc, argv);
    QDir().mkpath(cache);
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    const char* self = argv[0];
    std::vector<const Kind*> kinds;
    for (const Kind& k : Kinds()) {
        if (k.further && !further && only.empty())
            continue;
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& s) {
                return std::strstr(k.name, s.c_str()) != nullptr;
            }))
            continue;
        kinds.push_back(&k);
    }
    double load[3] = {};
    if (getloadavg(load, 3) > 0)
        std::printf("picture kinds at %d x %d (each step in its own process, %d at once; load average %.1f on %ld "
                    "processors at the start); pictures made once in %s\n",
                    kSide, kSide, jobs, load[0], sysconf(_SC_NPROCESSORS_ONLN), qPrintable(cache));
    std::printf("goal: at most 20 s processor time and 600 MB peak, or refused by name within 5 s\n");
    // The pictures not yet in the cache are made first.
    std::vector<Row> made;
    for (const Kind* k : kinds)
        if (!QFileInfo::exists(cache + QLatin1Char('/') + QLatin1String(k->file)))
            made.push_back(Row{k, QStringLiteral("gen"), {}, {}});
    int failures = 0;
    RunRows(made, self, dir.path(), cache, jobs, 3600, [&](Row& r) {
        std::printf("made %-24s in %.0f s: %s\n", r.kind->name, r.run.cpu, r.run.text.c_str());
        std::fflush(stdout);
        failures += r.run.exitedWell ? 0 : 1;
    });
    std::printf("\n%-22s | %-13s | %7s | %7s | %s\n", "kind", "path", "cpu s", "peak MB", "outcome");
    // Kind by kind: the steps that read the picture, then the drawings of
    // the logs its compiles made; then its work files go.
    std::vector<std::string> lines;
    const auto report = [&](Row& r) {
        const bool refused = r.run.text.rfind("refused", 0) == 0;
        bool met = r.run.exitedWell && (refused ? r.run.cpu <= 5 : r.run.cpu <= 20 && r.run.peakMb <= 600);
        // The drawn pixels against a decoder not ours, where the step kept them.
        int wrong = 0;
        const QString compared = CompareZoomWithImageMagick(cache + QLatin1Char('/') + QLatin1String(r.kind->file),
                                                            dir.path() + QStringLiteral("/work-") +
                                                                QLatin1String(r.kind->file),
                                                            &wrong);
        std::string text = r.run.text.substr(0, 200);
        if (!compared.isEmpty())
            text += "; " + compared.toStdString();
        const bool mismatch = wrong > 0;
        met = met && !mismatch;
        char line[1024];
        std::snprintf(line, sizeof line, "%-22s | %-13s | %7.1f | %7.0f | %s%s", r.kind->name, qPrintable(r.step),
                      r.run.cpu, r.run.peakMb, text.c_str(),
                      mismatch ? "   (PIXELS DIFFER FROM IMAGEMAGICK'S)" : met ? "" : "   (MISSES THE GOAL)");
        std::fprintf(stderr, "%s\n", line);
        lines.push_back(line);
        failures += met ? 0 : 1;
    };
    for (const Kind* k : kinds) {
        // The steps that read what others wrote come after them; the
        // linked picture's faults last, one after the other, as each
        // changes the one name the log links.
        std::vector<Row> first, then, last;
        for (const QString& step : steps) {
            if (k->legend && step != QLatin1String("save") && step != QLatin1String("win-undo"))
                continue;
            const bool fault = step == QLatin1String("logdraw-gone") || step == QLatin1String("logdraw-damaged") ||
                               step == QLatin1String("logdraw-fifo");
            const bool reads = step.startsWith(QLatin1String("logdraw-")) || step == QLatin1String("open") ||
                               step.startsWith(QLatin1String("win-")) || step == QLatin1String("other-folder");
            (fault ? last : reads ? then : first).push_back(Row{k, step, {}, {}});
        }
        RunRows(first, self, dir.path(), cache, jobs, cpuLimit, report);
        RunRows(then, self, dir.path(), cache, jobs, cpuLimit, report);
        RunRows(last, self, dir.path(), cache, 1, cpuLimit, report);
        for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("work-*")}, QDir::Files | QDir::System))
            QFile::remove(dir.filePath(f));
    }
    // The table in order of kind and path.
    std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
        const auto rank = [&](const std::string& l) {
            for (std::size_t i = 0; i < kinds.size(); ++i)
                if (l.rfind(kinds[i]->name, 0) == 0 && l[std::strlen(kinds[i]->name)] == ' ')
                    for (int j = 0; j < steps.size(); ++j)
                        if (l.find("| " + steps[j].toStdString() + " ") != std::string::npos)
                            return int(i) * 100 + j;
            return 1 << 30;
        };
        return rank(a) < rank(b);
    });
    for (const std::string& l : lines)
        std::printf("%s\n", l.c_str());
    if (getloadavg(load, 3) > 0)
        std::printf("load average at the end: %.1f %.1f %.1f; %d rows miss their goal\n", load[0], load[1], load[2],
                    failures);
    return failures ? 1 : 0;
}
