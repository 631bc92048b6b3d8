#pragma once
// Small pictures of every kind and layout the picture readers take, made
// with libpng, libtiff, libjpeg, the programs' own writers and a few lines
// for the older kinds: PNG of any colour type and depth, plain or Adam7;
// TIFF of any photometric, byte order, plane layout, orientation, strips
// or tiles; JPEG baseline or progressive, grey, colour or four-colour
// (an Adobe mark, no JFIF); run-length coded and top-down bitmaps; GIF;
// PCX; Targa of every type.

#include "platform/EmfCanvas.h"
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/WmfCanvas.h"
#include "support/TgaHeader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace picturekinds {

inline QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- PNG through libpng: any colour type and depth, plain or Adam7.

struct PngWriteState {
    QByteArray out;
};

inline void pngWrite(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<PngWriteState*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), qsizetype(n));
}
inline void pngFlush(png_structp) {}

inline QByteArray PngOf(const QImage& src, int colourType, int depth, bool interlaced)
{
    PngWriteState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &state, pngWrite, pngFlush);
    const int w = src.width(), h = src.height();
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 16; ++i)
            palette.push_back(png_color{png_byte(i * 16), png_byte(255 - i * 15), png_byte(i * 7)});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_GRAY         ? 1
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                   : 1;
    const std::size_t rowBytes = (std::size_t(w) * std::size_t(channels) * std::size_t(depth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(std::size_t(h), std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        png_byte* out = rows[std::size_t(y)].data();
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            if (channels <= 2)
                v[1] = v[3], v[0] = qGray(p);
            if (colourType == PNG_COLOR_TYPE_PALETTE || depth < 8) {
                const int bits = depth, levels = (1 << bits) - 1;
                const int value = colourType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 16 % (levels + 1) : v[0] * levels / 255;
                const int bitPos = x * bits;
                out[bitPos / 8] |= png_byte(value << (8 - bits - bitPos % 8));
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                if (depth == 16) {
                    const int s = v[c] * 257 - (x % 3) * 40; // low bytes that differ
                    out[(x * channels + c) * 2] = png_byte(std::max(s, 0) >> 8);
                    out[(x * channels + c) * 2 + 1] = png_byte(std::max(s, 0) & 0xFF);
                } else {
                    out[x * channels + c] = png_byte(v[c]);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return state.out;
}

// ---- TIFF through libtiff: any photometric, planes together or apart,
// any orientation, strips or tiles.

struct TiffLayout {
    uint16_t photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    uint16_t extra = 0; // an EXTRASAMPLE_ kind, with 0 for none
    bool withExtra = false;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_LZW;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint32_t rowsPerStrip = 8;
    bool tiled = false;
    bool bigEndian = false; // "MM", the most significant byte first
    int black = -1;         // four colours: the black ink, or -1 for ink varying by column
};

inline QByteArray TiffOf(const QString& file, const QImage& src, const TiffLayout& l)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), l.bigEndian ? "wb" : "wl");
    if (!tif)
        return {};
    const int w = src.width(), h = src.height();
    const int colours = l.photometric == PHOTOMETRIC_SEPARATED ? 4
                        : l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_YCBCR ? 3
                                                                                                  : 1;
    const int spp = colours + (l.withExtra ? 1 : 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(l.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    if (l.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
        if (l.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (l.withExtra)
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &l.extra);
    const int bytes = l.bits / 8;
    // The samples of a pixel as stored.
    const auto pixel = [&](int x, int y, int* v) {
        const QRgb p = src.pixel(x, y);
        const int a = qAlpha(p);
        const bool premultiply = l.withExtra && l.extra == EXTRASAMPLE_ASSOCALPHA;
        const auto colour = [&](int c) { return premultiply ? (c * a + 127) / 255 : c; };
        if (l.photometric == PHOTOMETRIC_SEPARATED) {
            v[0] = 255 - qRed(p);
            v[1] = 255 - qGreen(p);
            v[2] = 255 - qBlue(p);
            v[3] = l.black >= 0 ? l.black : (x * 7) % 64;
        } else if (colours == 3) {
            v[0] = colour(qRed(p));
            v[1] = colour(qGreen(p));
            v[2] = colour(qBlue(p));
        } else {
            v[0] = colour(qGray(p));
        }
        v[colours] = a;
    };
    // The samples of row y (one plane, or all together).
    const auto samples = [&](int y, int plane, std::vector<uint8_t>& out) {
        const int per = plane < 0 ? spp : 1;
        out.assign(std::size_t(w) * std::size_t(per) * std::size_t(bytes), 0);
        for (int x = 0; x < w; ++x) {
            int v[5];
            pixel(x, y, v);
            for (int c = 0; c < per; ++c) {
                const int s = v[plane < 0 ? c : plane];
                const std::size_t at = (std::size_t(x) * std::size_t(per) + std::size_t(c)) * std::size_t(bytes);
                if (bytes == 2) {
                    const uint16_t s16 = uint16_t(s * 257);
                    std::memcpy(&out[at], &s16, 2);
                } else {
                    out[at] = uint8_t(s);
                }
            }
        }
    };
    std::vector<uint8_t> row;
    if (l.tiled) {
        const uint32_t tw = 16, th = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, th);
        const std::size_t px = std::size_t(spp) * std::size_t(bytes);
        std::vector<uint8_t> tile(std::size_t(tw) * th * px);
        for (uint32_t ty = 0; ty < uint32_t(h); ty += th)
            for (uint32_t tx = 0; tx < uint32_t(w); tx += tw) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = ty; y < std::min<uint32_t>(ty + th, uint32_t(h)); ++y) {
                    samples(int(y), -1, row);
                    for (uint32_t x = tx; x < std::min<uint32_t>(tx + tw, uint32_t(w)); ++x)
                        std::memcpy(&tile[((y - ty) * tw + (x - tx)) * px], &row[x * px], px);
                }
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
        if (l.planar == PLANARCONFIG_SEPARATE) {
            for (int s = 0; s < spp; ++s)
                for (int y = 0; y < h; ++y) {
                    samples(y, s, row);
                    TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(s));
                }
        } else {
            for (int y = 0; y < h; ++y) {
                samples(y, -1, row);
                TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
            }
        }
    }
    TIFFClose(tif);
    return ReadAll(file);
}

// ---- JPEG through libjpeg, baseline or progressive.

// A four-colour JPEG as a page layout program writes it: Adobe's mark, no
// JFIF, the inks stored inverted (255 for no ink).
inline QByteArray JpegCmykOf(const QImage& src)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(src.width());
    c.image_height = JDIMENSION(src.height());
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    c.write_JFIF_header = FALSE;
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(src.width()) * 4);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            row[std::size_t(x) * 4] = uchar(qRed(p));
            row[std::size_t(x) * 4 + 1] = uchar(qGreen(p));
            row[std::size_t(x) * 4 + 2] = uchar(qBlue(p));
            row[std::size_t(x) * 4 + 3] = 255;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray out(reinterpret_cast<const char*>(mem), qsizetype(size));
    std::free(mem);
    return out;
}

inline QByteArray JpegOf(const QImage& src, bool grey, bool progressive)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(src.width());
    c.image_height = JDIMENSION(src.height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(src.width()) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            if (grey) {
                row[std::size_t(x)] = uchar(qGray(p));
            } else {
                row[std::size_t(x) * 3] = uchar(qRed(p));
                row[std::size_t(x) * 3 + 1] = uchar(qGreen(p));
                row[std::size_t(x) * 3 + 2] = uchar(qBlue(p));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray out(reinterpret_cast<const char*>(mem), qsizetype(size));
    std::free(mem);
    return out;
}

// ---- The older kinds, written here.

inline void Le16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Le32(QByteArray& b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// What a bitmap file's two headers hold, as the tests write them: the file
// header ("BM", its size, the pixels' offset) and the info header of
// `headerSize` bytes, of which the first 40 are written (a longer header's
// masks and the rest are the caller's), 2835 dots a metre both ways.
struct BmpHead {
    qint64 fileSize = 0, offset = 0;
    int headerSize = 40;
    qint64 width = 0, height = 0;
    int bits = 24, compression = 0;
    qint64 imageSize = 0;
    int colours = 0;
};
inline QByteArray BmpHeaders(const BmpHead& h)
{
    QByteArray b("BM");
    for (const qint64 v : {h.fileSize, qint64(0), h.offset, qint64(h.headerSize), h.width, h.height})
        Le32(b, v);
    Le16(b, 1);
    Le16(b, h.bits);
    for (const qint64 v : {qint64(h.compression), h.imageSize, qint64(2835), qint64(2835), qint64(h.colours), qint64(0)})
        Le32(b, v);
    return b;
}

// A 256-colour picture of the pattern: its indices and colours.
inline QImage Indexed(const QImage& src)
{
    return src.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

// A bitmap of 8 bits run-length coded (runs, pixels as they are, row ends),
// or of 4 bits, bottom row first.
inline QByteArray BmpRle(const QImage& src, bool eight)
{
    const QImage idx = eight ? Indexed(src) : src.convertToFormat(QImage::Format_Indexed8,
                                                                  QList<QRgb>{0xFF000000, 0xFFFF0000, 0xFF00FF00,
                                                                              0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                                                                              0xFFFF00FF, 0xFFFFFFFF, 0xFF808080,
                                                                              0xFF800000, 0xFF008000, 0xFF000080,
                                                                              0xFF808000, 0xFF008080, 0xFF800080,
                                                                              0xFFC0C0C0});
    const int w = idx.width(), h = idx.height(), colours = eight ? 256 : 16;
    QByteArray pixels;
    for (int y = h - 1; y >= 0; --y) {
        const uchar* row = idx.constScanLine(y);
        int x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 3 || w - x < 3) {
                pixels.append(char(run));
                pixels.append(char(eight ? row[x] : (row[x] << 4 | row[x])));
                x += run;
            } else {
                // Pixels as they are, up to the next run.
                int n = 3;
                while (x + n < w && n < 200 && !(x + n + 2 < w && row[x + n] == row[x + n + 1] &&
                                                 row[x + n] == row[x + n + 2]))
                    ++n;
                pixels.append(char(0));
                pixels.append(char(n));
                QByteArray raw;
                for (int k = 0; k < n; k += eight ? 1 : 2)
                    raw.append(char(eight ? row[x + k] : (row[x + k] << 4 | (k + 1 < n ? row[x + k + 1] : 0))));
                if (raw.size() % 2)
                    raw.append(char(0));
                pixels.append(raw);
                x += n;
            }
        }
        pixels.append(char(0));
        pixels.append(char(y == 0 ? 1 : 0));
    }
    const int offset = 14 + 40 + colours * 4;
    QByteArray b = BmpHeaders({offset + pixels.size(), offset, 40, w, h, eight ? 8 : 4, eight ? 1 : 2, pixels.size(), colours});
    const QList<QRgb> table = idx.colorTable();
    for (int i = 0; i < colours; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
    return b + pixels;
}

// A 24-bit bitmap stored top row first (a negative height).
inline QByteArray BmpTopDown(const QImage& src)
{
    QByteArray b = plat::WriteBmp(src.convertToFormat(QImage::Format_RGB32), 6);
    const qint64 offset = quint8(b[10]) | quint8(b[11]) << 8;
    const int w = src.width(), h = src.height();
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray flipped = b.left(offset);
    for (int y = h - 1; y >= 0; --y)
        flipped.append(b.mid(offset + qint64(y) * stride, stride));
    const qint32 negative = -h;
    std::memcpy(flipped.data() + 22, &negative, 4);
    return flipped;
}

// A GIF of the picture's first 256 colours, its codes kept at 9 bits (a
// clear code before the table grows), interlaced or not, with a clear
// colour or not.
inline QByteArray GifOf(const QImage& src, bool interlaced, int transparent)
{
    const QImage idx = Indexed(src);
    const int w = idx.width(), h = idx.height();
    QByteArray b("GIF89a");
    Le16(b, w);
    Le16(b, h);
    b.append(char(0xF7)); // a table of 256 colours
    b.append(char(0));
    b.append(char(0));
    const QList<QRgb> table = idx.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        b.append(char(qRed(c)));
        b.append(char(qGreen(c)));
        b.append(char(qBlue(c)));
    }
    if (transparent >= 0) {
        b.append("\x21\xF9\x04\x01\x00\x00", 6);
        b.append(char(transparent));
        b.append(char(0));
    }
    b.append(char(0x2C));
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, w);
    Le16(b, h);
    b.append(char(interlaced ? 0x40 : 0));
    b.append(char(8));
    // The rows in the order they are stored.
    std::vector<int> order;
    if (interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < h; y += step[p])
                order.push_back(y);
    } else {
        for (int y = 0; y < h; ++y)
            order.push_back(y);
    }
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    int sinceClear = 0;
    for (int y : order)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 254) {
                put(256);
                sinceClear = 0;
            }
            put(idx.constScanLine(y)[x]);
            ++sinceClear;
        }
    put(257);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        b.append(char(block.size()));
        b.append(block);
    }
    b.append(char(0));
    b.append(char(0x3B));
    return b;
}

// A PCX of 256 colours (run-length coded, its palette at the end), of true
// colour in three planes, or of black and white.
inline QByteArray PcxOf(const QImage& src, int kind)
{
    const QImage idx = Indexed(src);
    const int w = src.width(), h = src.height();
    const int bpp = kind == 2 ? 1 : 8, planes = kind == 1 ? 3 : 1;
    const int bytesPerLine = ((w * bpp + 7) / 8 + 1) / 2 * 2;
    QByteArray b;
    b.append(char(0x0A));
    b.append(char(5));
    b.append(char(1));
    b.append(char(bpp));
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, w - 1);
    Le16(b, h - 1);
    Le16(b, 72);
    Le16(b, 72);
    b.append(QByteArray(48, '\0'));
    b.append(char(0));
    b.append(char(planes));
    Le16(b, bytesPerLine);
    b.append(QByteArray(128 - b.size(), '\0'));
    for (int y = 0; y < h; ++y) {
        QByteArray line(bytesPerLine * planes, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            if (kind == 0) {
                line[x] = char(idx.constScanLine(y)[x]);
            } else if (kind == 1) {
                line[x] = char(qRed(p));
                line[bytesPerLine + x] = char(qGreen(p));
                line[2 * bytesPerLine + x] = char(qBlue(p));
            } else if (qGray(p) >= 128) {
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
            }
        }
        for (int i = 0; i < line.size();) {
            int run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i])
                ++run;
            if (run > 1 || (uchar(line[i]) & 0xC0) == 0xC0)
                b.append(char(0xC0 | run));
            b.append(line[i]);
            i += run;
        }
    }
    if (kind == 0) {
        b.append(char(0x0C));
        const QList<QRgb> table = idx.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            b.append(char(qRed(c)));
            b.append(char(qGreen(c)));
            b.append(char(qBlue(c)));
        }
    }
    return b;
}

// A Targa picture: true colour (24 bits, or 32 with alpha), colour-mapped
// or grey; run-length coded or not (packets run on across rows); bottom
// row first unless topDown; right to left when asked.
inline QByteArray TgaOf(const QImage& src, int type, int bpp, bool topDown, bool rightToLeft)
{
    const QImage idx = Indexed(src);
    const int w = src.width(), h = src.height();
    const bool mapped = (type & 7) == 1, rle = type >= 9;
    QByteArray b = TgaHeader(type, w, h, bpp, (bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0));
    if (mapped) {
        const QList<QRgb> table = idx.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
        }
    }
    const int pixelBytes = bpp / 8;
    std::vector<QByteArray> all;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        for (int c = 0; c < w; ++c) {
            const int x = rightToLeft ? w - 1 - c : c;
            const QRgb p = src.pixel(x, y);
            QByteArray px;
            if (mapped)
                px.append(char(idx.constScanLine(y)[x]));
            else if (pixelBytes == 1)
                px.append(char(qGray(p)));
            else {
                px.append(char(qBlue(p)));
                px.append(char(qGreen(p)));
                px.append(char(qRed(p)));
                if (pixelBytes == 4)
                    px.append(char(qAlpha(p)));
            }
            all.push_back(px);
        }
    }
    if (!rle) {
        for (const QByteArray& px : all)
            b.append(px);
        return b;
    }
    for (std::size_t i = 0; i < all.size();) {
        std::size_t run = 1;
        while (i + run < all.size() && run < 128 && all[i + run] == all[i])
            ++run;
        if (run >= 2) {
            b.append(char(0x80 | (run - 1)));
            b.append(all[i]);
            i += run;
        } else {
            std::size_t n = 1;
            while (i + n < all.size() && n < 128 && !(i + n + 1 < all.size() && all[i + n] == all[i + n + 1]))
                ++n;
            b.append(char(n - 1));
            for (std::size_t k = 0; k < n; ++k)
                b.append(all[i + k]);
            i += n;
        }
    }
    return b;
}

// An 8-bit run-length coded bitmap of w x h pixels, its upper half `top`
// and its lower half `bottom`: a few MB however large it is, so a picture
// larger than a picture read whole may hold is cheap to make.
inline QByteArray LargeRunLengthBmp(int w, int h, QRgb top, QRgb bottom)
{
    // Run-length coded, 8 bits, two colours; the sizes are put in below.
    QByteArray b = BmpHeaders({0, 14 + 40 + 8, 40, w, h, 8, 1, 0, 2});
    for (const QRgb c : {top, bottom})
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    for (int y = 0; y < h; ++y) { // bottom row first
        for (int x = 0; x < w; x += 255)
            b.append(char(std::min(255, w - x))).append(char(y < h / 2 ? 1 : 0));
        b.append(char(0)).append(char(y == h - 1 ? 1 : 0));
    }
    // The file's size, and the size of its coded pixels.
    const auto put32 = [&b](int at, qint64 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(2, b.size());
    put32(34, b.size() - (14 + 40 + 8));
    return b;
}

// An uncompressed 24-bit bitmap of w x h pixels, top row first, its upper
// half `top` and its lower half `bottom`: as large as its pixels, for the
// readers that must not hold a large picture's bytes whole.
inline QByteArray LargeUncompressedBmp(int w, int h, QRgb top, QRgb bottom)
{
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    QByteArray b("BM");
    Le32(b, 54 + stride * h);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, w);
    Le32(b, -qint64(h));
    Le16(b, 1);
    Le16(b, 24);
    for (int i = 0; i < 6; ++i)
        Le32(b, 0);
    b.reserve(qsizetype(54 + stride * h));
    for (const QRgb c : {top, bottom}) {
        QByteArray row(qsizetype(stride), '\0');
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(c));
            row[3 * x + 1] = char(qGreen(c));
            row[3 * x + 2] = char(qRed(c));
        }
        for (int y = 0; y < (c == top ? h / 2 : h - h / 2); ++y)
            b.append(row);
    }
    return b;
}

// A metafile whose frame is 30000 x 30000 pixels, filled red: a drawing of
// a few records that would be a picture of 3.6 GB at its frame's size.
inline QByteArray LargeFrameMetafile(bool enhanced)
{
    const plat::Size frame{30000, 30000};
    const auto draw = [&](plat::Canvas& c) {
        c.setPen(plat::Pen{plat::psClear, 0, 0});
        c.fillRect(plat::Rect{0, 0, frame.cx, frame.cy}, plat::Brush::solid(0x000000FF));
    };
    if (enhanced) {
        plat::EmfCanvas emf(frame, 96);
        draw(emf);
        return emf.finish();
    }
    plat::WmfCanvas wmf(frame, 96, false);
    draw(wmf);
    return wmf.finish();
}

// ---- Every kind, and the comparison of a drawn picture with its own.

// A picture of 4 x 3 flat blocks of `cell` pixels, in colours of the
// 16-colour palette (a 4-bit bitmap holds them as they are), none white.
inline QImage Blocks(int cell = 16)
{
    const QRgb colours[12] = {qRgb(255, 0, 0),   qRgb(0, 128, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                              qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(128, 128, 128), qRgb(128, 0, 0),
                              qRgb(0, 0, 128),   qRgb(128, 128, 0), qRgb(0, 128, 128),   qRgb(0, 0, 0)};
    QImage img(4 * cell, 3 * cell, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, colours[(y / cell) * 4 + x / cell]);
    return img;
}

struct PictureKind {
    QString name; // what the kind is
    QString file; // its file, named with the kind's extension
};

// Every kind and layout the readers take, as files in `folder`, of the
// picture `src` (the metafiles are drawings of their own).
inline std::vector<PictureKind> EveryKind(const QImage& src, const QString& folder)
{
    const QDir dir(folder);
    const QString scratch = dir.filePath(QStringLiteral("scratch.tif"));
    QImage clear = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height() / 3; ++y)
        for (int x = 0; x < clear.width() / 4; ++x)
            clear.setPixel(x, y, qRgba(255, 0, 0, 128)); // a block half clear
    QByteArray palettePng;
    {
        QBuffer buf(&palettePng);
        buf.open(QIODevice::WriteOnly);
        Indexed(src).save(&buf, "PNG");
    }
    const struct {
        const char* name;
        const char* ext;
        QByteArray bytes;
    } made[] = {
        {"PNG", "png", PngOf(src, PNG_COLOR_TYPE_RGB, 8, false)},
        {"PNG interlaced", "png", PngOf(src, PNG_COLOR_TYPE_RGB, 8, true)},
        {"PNG 16-bit", "png", PngOf(src, PNG_COLOR_TYPE_RGB, 16, false)},
        {"PNG palette", "png", palettePng},
        {"PNG alpha", "png", PngOf(clear, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"JPEG baseline", "jpg", JpegOf(src, false, false)},
        {"JPEG four-colour without JFIF", "jpg", JpegCmykOf(src)},
        {"JPEG progressive", "jpg", JpegOf(src, false, true)},
        {"TIFF strips", "tif", TiffOf(scratch, src, {})},
        {"TIFF tiles", "tif", TiffOf(scratch, src, {.tiled = true})},
        {"TIFF one strip", "tif", TiffOf(scratch, src, {.compression = COMPRESSION_NONE, .rowsPerStrip = 100000})},
        {"TIFF bottom up", "tif", TiffOf(scratch, src, {.orientation = ORIENTATION_BOTLEFT})},
        {"TIFF planes apart", "tif", TiffOf(scratch, src, {.planar = PLANARCONFIG_SEPARATE})},
        {"TIFF four-colour", "tif", TiffOf(scratch, src, {.photometric = PHOTOMETRIC_SEPARATED, .black = 0})},
        {"TIFF big-endian", "tif", TiffOf(scratch, src, {.bigEndian = true})},
        {"BMP", "bmp", plat::WriteBmp(src, 6)},
        {"BMP run-length 8 bits", "bmp", BmpRle(src, true)},
        {"BMP run-length 4 bits", "bmp", BmpRle(src, false)},
        {"GIF", "gif", GifOf(src, false, -1)},
        {"PCX", "pcx", PcxOf(src, 0)},
        {"PCX true colour", "pcx", PcxOf(src, 1)},
        {"Targa true colour", "tga", TgaOf(src, 2, 24, false, false)},
        {"Targa run-length", "tga", TgaOf(src, 10, 24, false, false)},
        {"Targa colour-mapped", "tga", TgaOf(src, 1, 8, false, false)},
        {"Targa grey", "tga", TgaOf(src, 3, 8, false, false)},
    };
    std::vector<PictureKind> out;
    int n = 0;
    for (const auto& m : made) {
        const QString file = dir.filePath(QStringLiteral("kind%1.%2").arg(++n).arg(QLatin1String(m.ext)));
        QFile f(file);
        if (m.bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(m.bytes) != m.bytes.size())
            ADD_FAILURE() << "could not make " << m.name;
        out.push_back({QString::fromLatin1(m.name), file});
    }
    for (const char* metafile : {"svgdrawing.wmf", "svgdrawing.emf"}) {
        const QString file = dir.filePath(QString::fromLatin1(metafile));
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/data/") + QLatin1String(metafile), file);
        out.push_back({QString::fromLatin1(metafile), file});
    }
    return out;
}

// A picture as it shows on white paper.
inline QImage OverWhite(const QImage& picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb c = p.pixel(x, y);
            const int a = qAlpha(c);
            const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c))));
        }
    return out;
}

// Whether `drawn` (a part of a page) shows `picture` stretched over it: the
// picture over white, resampled to the drawn size, is compared where it is
// flat (at its edges a pixel's shift is no fault), and the points compared
// must hold some of the picture's colour (an empty column fails).
inline ::testing::AssertionResult DrawnAs(const QImage& drawn, const QImage& picture, int tolerance = 28)
{
    if (drawn.isNull() || picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    const QImage want = plat::Resample(OverWhite(picture), drawn.width(), drawn.height(), plat::ResampleFilter::Mitchell)
                            .convertToFormat(QImage::Format_RGB32);
    const QImage got = drawn.convertToFormat(QImage::Format_RGB32);
    const auto near = [](QRgb a, QRgb b, int t) {
        return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t &&
               std::abs(qBlue(a) - qBlue(b)) <= t;
    };
    const int r = 3;
    int compared = 0, coloured = 0;
    for (int y = r; y < want.height() - r; y += 2)
        for (int x = r; x < want.width() - r; x += 2) {
            const QRgb w = want.pixel(x, y);
            bool flat = true;
            for (int dy = -r; flat && dy <= r; ++dy)
                for (int dx = -r; flat && dx <= r; ++dx)
                    flat = near(want.pixel(x + dx, y + dy), w, 6);
            if (!flat)
                continue;
            ++compared;
            if ((w & 0xFFFFFF) != 0xFFFFFF)
                ++coloured;
            if (!near(got.pixel(x, y), w, tolerance))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of " << got.width() << " x " << got.height() << ": drawn "
                       << std::hex << (got.pixel(x, y) & 0xFFFFFF) << ", the picture's " << (w & 0xFFFFFF);
        }
    if (coloured < 8)
        return ::testing::AssertionFailure() << "too little of the picture to compare (" << coloured << " of "
                                             << compared << " points coloured)";
    return ::testing::AssertionSuccess();
}

// Whether `window` shows `picture` zoomed in, `step` window pixels a pixel
// of the picture: at the centre of each pixel of the picture whose
// neighbours are of its colour (at an edge a blend is no fault), the window
// shows that pixel over white; the points compared must hold some of the
// picture's colour.
inline ::testing::AssertionResult ZoomedAs(const QImage& window, const QImage& picture, double step,
                                           int tolerance = 28)
{
    if (window.isNull() || picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    const QImage want = OverWhite(picture);
    const QImage got = window.convertToFormat(QImage::Format_RGB32);
    const auto near = [](QRgb a, QRgb b, int t) {
        return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t &&
               std::abs(qBlue(a) - qBlue(b)) <= t;
    };
    int coloured = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            bool flat = true;
            for (int dy = -1; flat && dy <= 1; ++dy)
                for (int dx = -1; flat && dx <= 1; ++dx)
                    flat = !want.valid(x + dx, y + dy) || near(want.pixel(x + dx, y + dy), w, 6);
            const int cx = int((x + 0.5) * step), cy = int((y + 0.5) * step);
            if (!flat || !got.valid(cx, cy))
                continue;
            if ((w & 0xFFFFFF) != 0xFFFFFF)
                ++coloured;
            if (!near(got.pixel(cx, cy), w, tolerance))
                return ::testing::AssertionFailure()
                       << "the picture's pixel " << x << "," << y << " (" << std::hex << (w & 0xFFFFFF)
                       << ") shows as " << (got.pixel(cx, cy) & 0xFFFFFF);
        }
    if (coloured < 4)
        return ::testing::AssertionFailure() << "too little of the picture to compare (" << coloured << " points)";
    return ::testing::AssertionSuccess();
}

} // namespace picturekinds
