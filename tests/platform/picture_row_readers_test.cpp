// Every kind of picture the programs read, in every layout its writers
// commonly make (interlaced, bottom up, one strip, planes apart, four
// colours, associated alpha, progressive, run-length coded), read a few
// rows at a time straight into the drawn size gives the pixels of the whole
// reader's picture resampled; its header gives its size without decoding.
// The fixtures are made here with libpng, libtiff, libjpeg, the programs'
// own writers and a few lines for the older kinds.
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

using namespace plat;

namespace {

// A picture with colour, fine detail and (optionally) alpha in every row.
QImage Pattern(int w, int h, bool alpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * 5 + (y % 7) * 30) % 256, ((x ^ y) * 9) % 256,
                                     alpha ? (x * 13 + y * 3) % 256 : 255));
    return img;
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- PNG through libpng: any colour type and depth, plain or Adam7.

struct PngWriteState {
    QByteArray out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<PngWriteState*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), qsizetype(n));
}
void pngFlush(png_structp) {}

QByteArray PngOf(const QImage& src, int colourType, int depth, bool interlaced)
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
};

QByteArray TiffOf(const QString& file, const QImage& src, const TiffLayout& l)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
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
            v[3] = (x * 7) % 64;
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

QByteArray JpegOf(const QImage& src, bool grey, bool progressive)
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

// A 256-colour picture of the pattern: its indices and colours.
QImage Indexed(const QImage& src)
{
    return src.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

// A bitmap of 8 bits run-length coded (runs, pixels as they are, row ends),
// or of 4 bits, bottom row first.
QByteArray BmpRle(const QImage& src, bool eight)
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
    QByteArray b("BM");
    const int offset = 14 + 40 + colours * 4;
    Le32(b, offset + pixels.size());
    Le32(b, 0);
    Le32(b, offset);
    Le32(b, 40);
    Le32(b, w);
    Le32(b, h);
    Le16(b, 1);
    Le16(b, eight ? 8 : 4);
    Le32(b, eight ? 1 : 2);
    Le32(b, pixels.size());
    Le32(b, 2835);
    Le32(b, 2835);
    Le32(b, colours);
    Le32(b, 0);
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
QByteArray BmpTopDown(const QImage& src)
{
    QByteArray b = WriteBmp(src.convertToFormat(QImage::Format_RGB32), 6);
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
QByteArray GifOf(const QImage& src, bool interlaced, int transparent)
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
QByteArray PcxOf(const QImage& src, int kind)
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
QByteArray TgaOf(const QImage& src, int type, int bpp, bool topDown, bool rightToLeft)
{
    const QImage idx = Indexed(src);
    const int w = src.width(), h = src.height();
    const bool mapped = (type & 7) == 1, rle = type >= 9;
    QByteArray b;
    b.append(char(0));
    b.append(char(mapped ? 1 : 0));
    b.append(char(type));
    Le16(b, 0);
    Le16(b, mapped ? 256 : 0);
    b.append(char(mapped ? 24 : 0));
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, w);
    Le16(b, h);
    b.append(char(bpp));
    b.append(char((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0)));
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

// Pixels alike to maxDiff, colours compared as they are blended (by their
// alpha): a nearly clear pixel's colour is noise.
::testing::AssertionResult Near(const QImage& first, const QImage& second, int maxDiff = 2)
{
    if (first.isNull())
        return ::testing::AssertionFailure() << "no picture";
    if (first.size() != second.size())
        return ::testing::AssertionFailure() << "sizes " << first.width() << "x" << first.height() << " and "
                                             << second.width() << "x" << second.height();
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > maxDiff || std::abs(qGreen(p) - qGreen(q)) > maxDiff ||
                std::abs(qBlue(p) - qBlue(q)) > maxDiff || std::abs(qAlpha(p) - qAlpha(q)) > maxDiff)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << p << " and " << q;
        }
    return ::testing::AssertionSuccess();
}

void ExpectRefused(const std::function<void()>& read, const char* name, const char* why)
{
    try {
        read();
        ADD_FAILURE() << "the picture was read";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(name))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String(why), Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

struct KindCase {
    QString name;
    QByteArray data;
    std::function<QImage(const QByteArray&)> whole;
};

} // namespace

TEST(PictureRowReaders, EveryKindReadRowByRowAsTheWholeReaderReadsIt)
{
    QTemporaryDir dir;
    const QString tif = dir.filePath(QStringLiteral("t.tif"));
    const QImage src = Pattern(53, 41, false);
    const QImage clear = Pattern(53, 41, true);
    const auto png = [](const QByteArray& d) { return ReadPng(d); };
    const auto tiff = [](const QByteArray& d) { return ReadTiff(d); };
    const auto bmp = [](const QByteArray& d) { return ReadBmp(d); };
    const auto gif = [](const QByteArray& d) { return ReadGif(d); };
    const auto pcx = [](const QByteArray& d) { return ReadPcx(d); };
    const auto tga = [](const QByteArray& d) { return ReadTga(d); };
    std::vector<KindCase> cases = {
        {"PNG grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 8, false), png},
        {"PNG Adam7 grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 8, true), png},
        {"PNG Adam7 RGB", PngOf(src, PNG_COLOR_TYPE_RGB, 8, true), png},
        {"PNG Adam7 16-bit with alpha", PngOf(clear, PNG_COLOR_TYPE_RGB_ALPHA, 16, true), png},
        {"PNG Adam7 grey and alpha", PngOf(clear, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true), png},
        {"PNG Adam7 palette of 4 bits", PngOf(src, PNG_COLOR_TYPE_PALETTE, 4, true), png},
        {"PNG Adam7 2-bit grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 2, true), png},
        {"PNG Adam7 of the programs' writer", WritePng(src, PngOptions{1, true}), png},
        {"PNG Adam7 3 x 2", PngOf(src.copy(0, 0, 3, 2), PNG_COLOR_TYPE_RGB, 8, true), png},
        {"TIFF bottom up", TiffOf(tif, src, {.orientation = ORIENTATION_BOTLEFT}), tiff},
        {"TIFF bottom right", TiffOf(tif, src, {.orientation = ORIENTATION_BOTRIGHT}), tiff},
        {"TIFF top right", TiffOf(tif, src, {.orientation = ORIENTATION_TOPRIGHT}), tiff},
        {"TIFF tiles bottom up", TiffOf(tif, clear, {.extra = EXTRASAMPLE_UNASSALPHA, .withExtra = true,
                                                     .orientation = ORIENTATION_BOTLEFT, .tiled = true}),
         tiff},
        {"TIFF one deflate strip", TiffOf(tif, src, {.compression = COMPRESSION_ADOBE_DEFLATE, .rowsPerStrip = 41}),
         tiff},
        {"TIFF one strip uncompressed", TiffOf(tif, src, {.compression = COMPRESSION_NONE, .rowsPerStrip = 41}),
         tiff},
        {"TIFF CMYK in one strip", TiffOf(tif, src, {.photometric = PHOTOMETRIC_SEPARATED, .rowsPerStrip = 41}), tiff},
        {"TIFF associated alpha",
         TiffOf(tif, clear, {.extra = EXTRASAMPLE_ASSOCALPHA, .withExtra = true, .rowsPerStrip = 41}), tiff},
        {"TIFF associated alpha 16-bit",
         TiffOf(tif, clear, {.bits = 16, .extra = EXTRASAMPLE_ASSOCALPHA, .withExtra = true}), tiff},
        {"TIFF planes apart",
         TiffOf(tif, src, {.planar = PLANARCONFIG_SEPARATE, .rowsPerStrip = 41}), tiff},
        {"TIFF planes apart with alpha, bottom up",
         TiffOf(tif, clear, {.extra = EXTRASAMPLE_UNASSALPHA, .withExtra = true, .planar = PLANARCONFIG_SEPARATE,
                             .orientation = ORIENTATION_BOTLEFT, .rowsPerStrip = 5}),
         tiff},
        {"TIFF grey planes apart 16-bit", TiffOf(tif, src, {.photometric = PHOTOMETRIC_MINISBLACK, .bits = 16,
                                                             .planar = PLANARCONFIG_SEPARATE}),
         tiff},
        {"TIFF JPEG YCbCr", TiffOf(tif, src, {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG,
                                              .rowsPerStrip = 16}),
         tiff},
        {"TIFF G4 of the programs' writer", WriteTiff(src, 4, 0), tiff},
        {"JPEG progressive grey", JpegOf(src, true, true), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"JPEG progressive colour", JpegOf(src, false, true), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"JPEG baseline colour", JpegOf(src, false, false), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"BMP 24 bits", WriteBmp(src, 6), bmp},
        {"BMP 32 bits", WriteBmp(src, 7), bmp},
        {"BMP 8 bits", WriteBmp(src, 3), bmp},
        {"BMP 4 bits", WriteBmp(src, 2), bmp},
        {"BMP 1 bit", WriteBmp(src, 1), bmp},
        {"BMP 5-5-5", WriteBmp(src, 4), bmp},
        {"BMP 5-6-5", WriteBmp(src, 5), bmp},
        {"BMP top down", BmpTopDown(src), bmp},
        {"BMP RLE8", BmpRle(src, true), bmp},
        {"BMP RLE4", BmpRle(src, false), bmp},
        {"GIF", GifOf(src, false, -1), gif},
        {"GIF interlaced with a clear colour", GifOf(src, true, 3), gif},
        {"PCX 256 colours", PcxOf(src, 0), pcx},
        {"PCX true colour", PcxOf(src, 1), pcx},
        {"PCX black and white", PcxOf(src, 2), pcx},
        {"TGA 24 bits", TgaOf(src, 2, 24, false, false), tga},
        {"TGA 32 bits run-length coded, top down", TgaOf(clear, 10, 32, true, false), tga},
        {"TGA colour-mapped run-length coded", TgaOf(src, 9, 8, false, false), tga},
        {"TGA grey, right to left", TgaOf(src, 3, 8, true, true), tga},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.data.isEmpty());
        const QImage whole = c.whole(c.data).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(whole.isNull());
        // The header's size, without decoding.
        EXPECT_EQ(PictureHeaderSize(c.data), whole.size());
        const int w = whole.width(), h = whole.height();
        for (QSize to : {QSize(w / 3 + 1, h / 2 + 1), QSize(w, h / 4 + 1), QSize(w * 2, h * 3)}) {
            SCOPED_TRACE(testing::Message() << "to " << to.width() << "x" << to.height());
            const QImage want = Resample(whole, to.width(), to.height(), ResampleFilter::Mitchell);
            // A progressive JPEG is decoded at its own reduction, as the
            // whole reader does for the size.
            const QImage reducedWant =
                c.name.startsWith(QLatin1String("JPEG"))
                    ? [&] {
                          QSize full;
                          return Resample(ReadJpegForSize(c.data, to, &full), to.width(), to.height(),
                                          ResampleFilter::Mitchell);
                      }()
                    : want;
            EXPECT_TRUE(Near(ReadResampled(c.data, to.width(), to.height()), reducedWant));
            // A part of the drawn size.
            const QRect part(to.width() / 4, to.height() / 3, to.width() / 2 + 1, std::max(1, to.height() / 2));
            EXPECT_TRUE(Near(ReadResampled(c.data, to.width(), to.height(), QString(), part), reducedWant.copy(part)));
        }
        // Some rows of the picture only (the clipped rows of a log).
        if (!c.name.startsWith(QLatin1String("JPEG")) && h > 10) {
            const QImage rows = Resample(whole.copy(0, 7, w, h - 17), 20, 9, ResampleFilter::Mitchell);
            EXPECT_TRUE(Near(ReadResampled(c.data, 20, 9, QString(), QRect(), {7, h - 17}), rows));
        }
    }
}

// A damaged picture of each older kind is refused by name through the row
// reader, as through the whole reader.
TEST(PictureRowReaders, DamagedOlderKindsAreRefusedByName)
{
    const QImage src = Pattern(40, 30, false);
    const QByteArray rle = BmpRle(src, true);
    ExpectRefused([&] { ReadResampled(rle.left(rle.size() / 2), 20, 15, QStringLiteral("log.bmp")); }, "log.bmp",
                  "end early");
    const QByteArray plain = WriteBmp(src, 6);
    ExpectRefused([&] { ReadResampled(plain.left(plain.size() - 100), 20, 15, QStringLiteral("log.bmp")); },
                  "log.bmp", "fewer than");
    const QByteArray gif = GifOf(src, false, -1);
    ExpectRefused([&] { ReadResampled(gif.left(gif.size() / 2), 20, 15, QStringLiteral("core.gif")); }, "core.gif",
                  "ends early");
    const QByteArray pcx = PcxOf(src, 1);
    ExpectRefused([&] { ReadResampled(pcx.left(pcx.size() / 2), 20, 15, QStringLiteral("core.pcx")); }, "core.pcx",
                  "end of picture data");
    const QByteArray tga = TgaOf(src, 2, 24, false, false);
    ExpectRefused([&] { ReadResampled(tga.left(tga.size() / 2), 20, 15, QStringLiteral("core.tga")); }, "core.tga",
                  "fewer than");
    // A 32-bit bitmap with a 56-byte header, cut after its three colour
    // masks: the alpha mask the header promises is not read past the end.
    QByteArray masks("BM");
    Le32(masks, 66);
    Le32(masks, 0);
    Le32(masks, 70);
    Le32(masks, 56);
    Le32(masks, 2);
    Le32(masks, 2);
    Le16(masks, 1);
    Le16(masks, 32);
    Le32(masks, 3);
    masks.append(QByteArray(20, '\0'));
    for (quint32 m : {0xFF0000u, 0xFF00u, 0xFFu})
        Le32(masks, m);
    ASSERT_EQ(masks.size(), 66);
    ExpectRefused([&] { ReadResampled(masks, 2, 2, QStringLiteral("masks.bmp")); }, "masks.bmp", "colour masks");
    // An interlaced PNG cut in its last pass.
    const QByteArray png = PngOf(src, PNG_COLOR_TYPE_RGB, 8, true);
    ExpectRefused([&] { ReadResampled(png.left(png.size() * 3 / 4), 20, 15, QStringLiteral("scan.png")); },
                  "scan.png", "Invalid PNG picture");
}

// The strips of a TIFF may share their bytes: each strip must be able to
// unpack to its own rows from its own bytes, whatever the others hold.
TEST(PictureRowReaders, EachTiffStripIsCheckedAgainstItsOwnBytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.tif"));
    // 64 x 64 grey, uncompressed, in 8 strips of 8 rows (512 bytes each):
    // the first seven point at one run of 4096 bytes, the last at 16 bytes.
    QByteArray b("II*\0", 4);
    Le32(b, 8);
    const int tags = 9;
    const qint64 ifdEnd = 8 + 2 + tags * 12 + 4;
    const qint64 offsets = ifdEnd, counts = ifdEnd + 32, pixels = ifdEnd + 64;
    Le16(b, tags);
    const auto tag = [&](int id, int type, qint64 count, qint64 value) {
        Le16(b, id);
        Le16(b, type);
        Le32(b, count);
        if (type == 3 && count == 1) {
            Le16(b, int(value));
            Le16(b, 0);
        } else {
            Le32(b, value);
        }
    };
    tag(256, 3, 1, 64);
    tag(257, 3, 1, 64);
    tag(258, 3, 1, 8);
    tag(259, 3, 1, 1);
    tag(262, 3, 1, 1);
    tag(273, 4, 8, offsets);
    tag(277, 3, 1, 1);
    tag(278, 3, 1, 8);
    tag(279, 4, 8, counts);
    Le32(b, 0);
    for (int i = 0; i < 8; ++i)
        Le32(b, i < 7 ? pixels : pixels + 4096);
    for (int i = 0; i < 8; ++i)
        Le32(b, i < 7 ? 4096 : 16);
    for (int i = 0; i < 4096 + 16; ++i)
        b.append(char(i * 7));
    ASSERT_EQ(b.size(), pixels + 4096 + 16);
    ExpectRefused([&] { ReadResampled(b, 16, 16, QStringLiteral("log.tif")); }, "log.tif",
                  "strip 8 of 8 holds 16 bytes");
    ExpectRefused([&] { ReadTiff(b, QStringLiteral("log.tif")); }, "log.tif", "strip 8 of 8 holds 16 bytes");
    Q_UNUSED(file);
}

// A progressive JPEG holds all its coefficients while it is decoded: one
// that would hold more than the bound is refused by name, before decoding.
TEST(PictureRowReaders, ProgressiveJpegBeyondItsBoundIsRefusedByName)
{
    QByteArray jpeg = JpegOf(Pattern(64, 64, false), false, true);
    // The size in the frame header (SOF2) made 16384 x 16384.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(0x40);
    jpeg[sof + 6] = char(0x00);
    jpeg[sof + 7] = char(0x40);
    jpeg[sof + 8] = char(0x00);
    EXPECT_EQ(PictureHeaderSize(jpeg), QSize(16384, 16384));
    ExpectRefused([&] { ReadResampled(jpeg, 300, 300, QStringLiteral("core.jpg")); }, "core.jpg",
                  "Progressive JPEG picture too large to decode");
    ExpectRefused([&] { ReadJpeg(jpeg, QStringLiteral("core.jpg")); }, "core.jpg", "MB of coefficients");
}

// The GIF reader gives the first picture as the general reader of the
// toolkit does, and reads one as large as the program's bound allows
// rather than refusing it without a reason.
TEST(PictureRowReaders, GifsReadAsTheToolkitReadsThem)
{
    const QImage src = Pattern(45, 33, false);
    for (bool interlaced : {false, true})
        for (int transparent : {-1, 5}) {
            SCOPED_TRACE(testing::Message() << interlaced << " " << transparent);
            const QByteArray gif = GifOf(src, interlaced, transparent);
            const QImage toolkit = QImage::fromData(gif, "GIF");
            ASSERT_FALSE(toolkit.isNull());
            EXPECT_TRUE(Near(ReadGif(gif), toolkit.convertToFormat(QImage::Format_ARGB32), 0));
        }
}
