// The BMP, PNG and JPEG writers and the reduction of a picture to the image
// formats the writers offer. Each stops between its rows or blocks of output
// when the program is asked to end without its user (kStoppedForTheEnd).
#include "platform/PictureCodecs.h"
#include "platform/TerminationSignals.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace plat {

namespace {
// Spreads the levels evenly from black to white: 16 levels step by 17 (0, 17, 34 up to 255). At
// least two levels are needed, as one would divide by zero.
QList<QRgb> greyTable(int levels)
{
    QList<QRgb> t;
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        t.append(qRgb(v, v, v));
    }
    return t;
}

// The 16 standard colours of a 4-bit bitmap.
QList<QRgb> vgaTable()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A 6 x 6 x 6 colour cube and 40 greys.
QList<QRgb> table256()
{
    QList<QRgb> t;
    // Steps of 51 take each channel from 0 to 255 in six values. The 216 colours and the 40 greys
    // after them make 256, the most an 8-bit index can name.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                t.append(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 40; ++i) {
        // The greys run from 6 to 248, leaving out black and white, which the cube already holds.
        const int v = (i + 1) * 255 / 41;
        t.append(qRgb(v, v, v));
    }
    return t;
}

// Nearest-colour indexing without dithering (so flat colours stay flat).
QImage toIndexed(const QImage& src, const QList<QRgb>& table)
{
    const QImage rgb = src.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.width(), rgb.height(), QImage::Format_Indexed8);
    out.setColorTable(table);
    // Remembers the index found for each colour, so the table is searched once per distinct colour
    // and not once per pixel.
    QHash<QRgb, int> memo;
    for (int y = 0; y < rgb.height(); ++y) {
        // A picture of many colours costs a search of the table for each
        // new one: the writers' stop is looked at here too.
        if (EndRequested())
            throw std::runtime_error(std::string("colour reduction: ") + kStoppedForTheEnd);
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // A fixed alpha makes the memo's key depend on the colour alone.
            const QRgb c = in[x] | 0xFF000000u;
            auto it = memo.constFind(c);
            if (it != memo.constEnd()) {
                o[x] = uchar(*it);
                continue;
            }
            int best = 0;
            long bestD = -1;
            for (int i = 0; i < table.size(); ++i) {
                const long dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]),
                           db = qBlue(c) - qBlue(table[i]);
                const long d = dr * dr + dg * dg + db * db;
                // A negative bestD means that nothing has been compared yet. The strict comparison
                // keeps the earlier entry when two are equally near.
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            memo.insert(c, best);
            o[x] = uchar(best);
        }
    }
    return out;
}

// Maps each pixel's weighted brightness to an index into an even grey table, and needs no search
// because the index follows from the brightness.
QImage toGrey(const QImage& src, int levels)
{
    const QImage rgb = src.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.width(), rgb.height(), QImage::Format_Indexed8);
    out.setColorTable(greyTable(levels));
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int g = qGray(in[x]);
            // Adding 127 rounds to the nearest level. With 16 levels, brightness 128 gives (1920 +
            // 127) / 255 = 8, shown as grey 136. With 256 levels the index is the brightness
            // itself, and with 2 levels white begins at 128.
            o[x] = uchar((g * (levels - 1) + 127) / 255);
        }
    }
    return out;
}

// Black and white by a threshold at half brightness (index 0 black).
QImage toBlackWhite(const QImage& src)
{
    // Being nearer to white than to black comes down to red, green and blue adding up to 383 or
    // more. The channels count equally here, unlike in toGrey: pure blue (255) turns black and
    // pure yellow (510) white.
    return toIndexed(src, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
}

// Stores the low byte first whatever the machine's own byte order. The array must already be long
// enough to hold the bytes.
void putU16(QByteArray& b, int at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void putU32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
} // namespace

int ResolutionDotsPerMeter(const QImage& image, int dpi)
{
    // The cap keeps the result inside an int: a million dots per inch is 39370079 per metre, while
    // the largest int as dpi would come to over 84 billion.
    if (dpi > 0)
        return int(std::lround(std::min(dpi, 1000000) / 0.0254));
    // The horizontal resolution stands for both directions, as the writers store one number for
    // the two.
    const int own = image.dotsPerMeterX();
    return own > 0 ? own : 3780; // 96 pixels per inch
}

QImage ReduceToImageFormat(const QImage& image, int imageFormat)
{
    // Formats 0 to 4 come back as Indexed8 with their own colour table. Any other number, negative
    // ones too, gives RGB32 without a table.
    switch (imageFormat) {
    case 0: return toBlackWhite(image);
    case 1: return toGrey(image, 16);
    case 2: return toGrey(image, 256);
    case 3: return toIndexed(image, vgaTable());
    case 4: return toIndexed(image, table256());
    default: return image.convertToFormat(QImage::Format_RGB32);
    }
}

// ---------------------------------------------------------------------------
// BMP

QByteArray WriteBmp(const QImage& image, int pixelFormat, int dpi)
{
    if (image.isNull())
        throw std::invalid_argument("WriteBmp: no picture");
    // An unknown format is written as 32 bits, which also keeps the index into kBits in range.
    if (pixelFormat < 1 || pixelFormat > 7)
        pixelFormat = 7;
    static const int kBits[] = {0, 1, 4, 8, 16, 16, 24, 32};
    const int bits = kBits[pixelFormat];
    const int w = image.width();
    const int h = image.height();
    QImage src;
    QList<QRgb> table;
    if (pixelFormat == 1) {
        src = toBlackWhite(image);
    } else if (pixelFormat == 2) {
        src = toIndexed(image, vgaTable());
    } else if (pixelFormat == 3) {
        src = toIndexed(image, table256());
    } else {
        src = image.convertToFormat(pixelFormat == 7 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    // Even for 1 and 4 bits the source holds one index per byte; the row loop packs them. The
    // table's size (2, 16 or 256) feeds the header size and the colour count below.
    if (bits <= 8)
        table = src.colorTable();
    const bool bitfields = pixelFormat == 5;
    // Rows are padded to a multiple of four bytes. Ten pixels of 24 bits take 240 bits, so (240 +
    // 31) / 32 = 8 words, or 32 bytes with two of padding. The 64-bit arithmetic lets the size
    // check below see the true total.
    const qint64 stride = ((qint64(w) * bits + 31) / 32) * 4;
    // The file header, the info header, the three colour masks of 5-6-5 and four bytes per palette
    // entry. An 8-bit picture's pixels therefore begin at 54 + 1024 = 1078.
    const int headerSize = 14 + 40 + (bitfields ? 12 : 0) + int(table.size()) * 4;
    const qint64 total = headerSize + stride * h;
    if (total > 0x7FFFFFFF)
        throw std::length_error("WriteBmp: picture too large");
    // The zero fill is relied on: row padding is never written, and the 4-bit and 1-bit pixels are
    // combined with OR into bytes that must start at zero.
    QByteArray out(qsizetype(total), '\0');
    out[0] = 'B';
    out[1] = 'M';
    putU32(out, 2, std::uint32_t(total));
    putU32(out, 10, std::uint32_t(headerSize));
    putU32(out, 14, 40);
    putU32(out, 18, std::uint32_t(w));
    putU32(out, 22, std::uint32_t(h)); // bottom-up
    putU16(out, 26, 1);
    putU16(out, 28, unsigned(bits));
    // Compression 3 says that colour masks follow the header. 5-5-5 needs none, being the format's
    // default layout for 16 bits.
    putU32(out, 30, bitfields ? 3 : 0);
    putU32(out, 34, std::uint32_t(stride * h));
    const int ppm = ResolutionDotsPerMeter(image, dpi);
    putU32(out, 38, std::uint32_t(ppm));
    putU32(out, 42, std::uint32_t(ppm));
    putU32(out, 46, std::uint32_t(table.size()));
    putU32(out, 50, 0);
    int at = 54;
    if (bitfields) {
        putU32(out, at, 0xF800);
        putU32(out, at + 4, 0x07E0);
        putU32(out, at + 8, 0x001F);
        at += 12;
    }
    // Palette entries are stored blue, green, red and a zero byte.
    for (QRgb c : table) {
        out[at] = char(qBlue(c));
        out[at + 1] = char(qGreen(c));
        out[at + 2] = char(qRed(c));
        out[at + 3] = 0;
        at += 4;
    }
    for (int y = 0; y < h; ++y) {
        if (EndRequested())
            throw std::runtime_error(std::string("BMP writer: ") + kStoppedForTheEnd);
        // The last row comes first in the file, to match the positive height in the header: of
        // three rows, row 0 goes to place 2.
        char* row = out.data() + headerSize + stride * (h - 1 - y);
        if (bits <= 8) {
            const uchar* in = src.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const int v = in[x];
                if (bits == 8) {
                    row[x] = char(v);
                } else if (bits == 4) {
                    // The left pixel of a pair takes the high half of the byte: indices 9 and 3
                    // make 0x93.
                    row[x / 2] = char(uchar(row[x / 2]) | (x % 2 ? v : v << 4));
                } else {
                    // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1. Index 0
                    // needs no write.
                    if (v)
                        row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
                }
            }
        } else {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                if (bits == 16) {
                    unsigned v;
                    // Each channel loses its low bits and moves to its place. Red 255, green 128,
                    // blue 0 becomes 0x7E00 in 5-5-5 and 0xFC00 in 5-6-5, where green keeps six
                    // bits.
                    if (pixelFormat == 4)
                        v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                    else
                        v = ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3);
                    row[x * 2] = char(v & 0xFF);
                    row[x * 2 + 1] = char(v >> 8);
                } else if (bits == 24) {
                    row[x * 3] = char(qBlue(c));
                    row[x * 3 + 1] = char(qGreen(c));
                    row[x * 3 + 2] = char(qRed(c));
                } else {
                    row[x * 4] = char(qBlue(c));
                    row[x * 4 + 1] = char(qGreen(c));
                    row[x * 4 + 2] = char(qRed(c));
                    // Alpha is the picture's own, since only the 32-bit format converts to ARGB32.
                    row[x * 4 + 3] = char(qAlpha(c));
                }
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// PNG through libpng

namespace {
// Receives both the encoded bytes and the error text, as libpng hands the same object to the
// output and error callbacks. It lives in WritePng's frame, so it outlasts a long jump out of the
// encoder.
struct PngSink {
    std::vector<unsigned char> bytes;
    char error[200] = {0};
};

void pngWrite(png_structp png, png_bytep data, png_size_t len)
{
    // The program is ending without its user: a large picture's encoding
    // stops here, at its next block of output, rather than holding the end.
    if (EndRequested())
        png_error(png, kStoppedForTheEnd);
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + len);
}
void pngFlush(png_structp) {}
// libpng requires that an error handler does not return. This one keeps the message, cut to the
// buffer if need be, and jumps to the setjmp in pngEncode, which frees the library's structures.
void pngError(png_structp png, png_const_charp msg)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->error, sizeof sink->error, "%s", msg);
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, so the long jump of an error skips
// no destructor.
bool pngEncode(PngSink* sink, png_bytep* rows, int w, int h, const PngOptions* o, int dotsPerMeter)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any call below lands here. Both pointers were set before setjmp and do not
    // change until the end, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    static const int kLevels[] = {1, 5, 9};
    // Values out of range go to the nearest choice: 7 counts as 2 and gives deflate level 9.
    const int c = o->compression < 0 ? 0 : (o->compression > 2 ? 2 : o->compression);
    png_set_compression_level(png, kLevels[c]);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 o->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The picture is written without an alpha channel. This chunk names a single colour that
    // viewers treat as transparent, so every pixel of exactly that colour is affected.
    if (o->transparent) {
        const COLORREF t = ResolveColor(o->transparentColor);
        png_color_16 tc{};
        tc.red = png_uint_16(GetRValue(t));
        tc.green = png_uint_16(GetGValue(t));
        tc.blue = png_uint_16(GetBValue(t));
        png_set_tRNS(png, info, nullptr, 0, &tc);
    }
    if (o->writeBackground) {
        const COLORREF b = ResolveColor(o->backgroundColor);
        png_color_16 bc{};
        bc.red = png_uint_16(GetRValue(b));
        bc.green = png_uint_16(GetGValue(b));
        bc.blue = png_uint_16(GetBValue(b));
        png_set_bKGD(png, info, &bc);
    }
    png_set_pHYs(png, info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter), PNG_RESOLUTION_METER);
    png_set_rows(png, info, rows);
    // Writes the header, all the rows and the end in one call. For an interlaced picture the
    // library passes over the rows several times, which is why pointers to all of them are given
    // beforehand.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

QByteArray WritePng(const QImage& image, const PngOptions& options, int dpi)
{
    if (image.isNull())
        throw std::invalid_argument("WritePng: no picture");
    // Three bytes per pixel in red, green, blue order are what the encoder is told to expect. Any
    // alpha in the picture is dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<png_bytep> rows(static_cast<std::size_t>(rgb.height()));
    // The rows point into rgb, which must stay alive and unmodified until the encoder returns. The
    // cast only satisfies libpng's signature; the encoder reads the rows.
    for (int y = 0; y < rgb.height(); ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    PngSink sink;
    // The text stays empty when a structure could not be created without an error being reported,
    // hence the fallback word.
    if (!pngEncode(&sink, rows.data(), rgb.width(), rgb.height(), &options, ResolutionDotsPerMeter(image, dpi)))
        throw std::runtime_error(std::string("PNG writer: ") + (sink.error[0] ? sink.error : "failed"));
    return QByteArray(reinterpret_cast<const char*>(sink.bytes.data()), qsizetype(sink.bytes.size()));
}

// ---------------------------------------------------------------------------
// JPEG through libjpeg

namespace {
// The library's manager must stay the first member: libjpeg knows only a pointer to it, and the
// callbacks cast that pointer back to the whole struct. JpegSink depends on the same layout.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Ends the encoding for a reason of our own, by the same way out as a library error. It may be
// called only while jpegEncode is running, because the jump goes to the setjmp in its frame.
[[noreturn]] void jpegStop(JpegError* err, const char* why)
{
    std::snprintf(err->message, sizeof err->message, "%s", why);
    std::longjmp(err->jump, 1);
}

// Replaces libjpeg's default handler, which would exit the program. The message is formatted
// before the jump, while the library's state is still there to read.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// The encoder's output: its blocks go through a buffer of ours into bytes
// the caller owns, so that a stop or an error midway leaves nothing the
// library freed or still holds. Plain data only (the long jump of an error
// skips no destructor): the bytes live in the caller's frame.
struct JpegSink {
    jpeg_destination_mgr mgr;
    JpegError* err;
    std::vector<unsigned char>* bytes;
    unsigned char block[65536];
};

// Appends the first `used` bytes of the block to the caller's bytes. Lack of memory is returned as
// false, so that the caller jumps only after the try block has been left.
bool jpegKeep(JpegSink* sink, std::size_t used) noexcept
{
    try {
        sink->bytes->insert(sink->bytes->end(), sink->block, sink->block + used);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Called by jpeg_start_compress before any output, so the library begins with the whole block
// free.
void jpegInitDestination(j_compress_ptr cinfo)
{
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    sink->mgr.next_output_byte = sink->block;
    sink->mgr.free_in_buffer = sizeof sink->block;
}

boolean jpegEmptyBlock(j_compress_ptr cinfo)
{
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    // The program is ending without its user: the encoding stops at its
    // next block of output.
    if (EndRequested())
        jpegStop(sink->err, kStoppedForTheEnd);
    // The whole block is full when the library asks for room. No exception
    // crosses the library's frames: a lack of memory is its error too.
    if (!jpegKeep(sink, sizeof sink->block))
        jpegStop(sink->err, "out of memory");
    sink->mgr.next_output_byte = sink->block;
    sink->mgr.free_in_buffer = sizeof sink->block;
    // TRUE tells the library that the block was taken and the encoding can go on.
    return TRUE;
}

// Called by jpeg_finish_compress for the last, partly filled block. With 65000 bytes still free,
// the 536 in use are kept.
void jpegTermDestination(j_compress_ptr cinfo)
{
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    if (!jpegKeep(sink, sizeof sink->block - sink->mgr.free_in_buffer))
        jpegStop(sink->err, "out of memory");
}

// Runs the whole compression, one row at a time, and returns false with the reason in err->message
// when the library or a callback gives up. The rows, the sink and the sink's byte vector belong to
// the caller and must outlast the call.
bool jpegEncode(JpegError* err, JpegSink* sink, unsigned char* const* rows, int w, int h, int components,
                int quality, int dotsPerInch)
{
    jpeg_compress_struct cinfo;
    // The error manager and the jump target are set up before jpeg_create_compress, because that
    // call can already report an error.
    cinfo.err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegErrorExit;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    sink->err = err;
    sink->mgr.init_destination = jpegInitDestination;
    sink->mgr.empty_output_buffer = jpegEmptyBlock;
    sink->mgr.term_destination = jpegTermDestination;
    cinfo.dest = &sink->mgr;
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above, and they reset quality and density,
    // so the settings that follow must stay after this call.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantization values within 8 bits, as baseline JPEG needs, even at the lowest
    // qualities.
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = UINT16(dotsPerInch);
    cinfo.Y_density = UINT16(dotsPerInch);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, so it serves as both loop counter and row
    // index.
    while (cinfo.next_scanline < cinfo.image_height) {
        // Between rows too: the coefficients of a large picture may fill no
        // block of output for many rows.
        if (EndRequested())
            jpegStop(err, kStoppedForTheEnd);
        JSAMPROW row = const_cast<JSAMPROW>(rows[cinfo.next_scanline]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the remaining coded data through jpegTermDestination, so it must come
    // before the destroy.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
} // namespace

QByteArray WriteJpeg(const QImage& image, int quality, int imageFormat, int dpi)
{
    if (image.isNull())
        throw std::invalid_argument("WriteJpeg: no picture");
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    // Formats 3 and 4 are palette formats, which JPEG does not have, so they are written in true
    // colour like 5.
    const bool grey = imageFormat == 1 || imageFormat == 2 || imageFormat == 0;
    QImage src;
    if (grey) {
        // Format 0 becomes two grey levels, split by weighted brightness, and not the
        // equal-channel black and white that the BMP writer uses.
        src = toGrey(image, imageFormat == 1 ? 16 : (imageFormat == 0 ? 2 : 256));
        // The grey levels as plain 8-bit samples.
        QImage g(src.width(), src.height(), QImage::Format_Grayscale8);
        // toGrey leaves table indices, while JPEG wants brightness: at 16 levels, index 8 has to
        // be written as 136.
        for (int y = 0; y < src.height(); ++y) {
            const uchar* in = src.constScanLine(y);
            uchar* o = g.scanLine(y);
            for (int x = 0; x < src.width(); ++x)
                o[x] = uchar(qRed(src.color(in[x])));
        }
        src = g;
    } else {
        src = image.convertToFormat(QImage::Format_RGB888);
    }
    std::vector<unsigned char*> rows(static_cast<std::size_t>(src.height()));
    for (int y = 0; y < src.height(); ++y)
        rows[std::size_t(y)] = const_cast<unsigned char*>(src.constScanLine(y));
    JpegError err{};
    // The bytes live in this frame, outside the one that the long jump leaves, so the vector is
    // still destroyed properly when encoding fails.
    std::vector<unsigned char> bytes;
    // The sink carries a 64 KB block, which is kept on the heap and off the stack.
    auto sink = std::make_unique<JpegSink>();
    sink->bytes = &bytes;
    // Turns dots per metre back into dots per inch: 3780 * 0.0254 rounds to 96. The clamp fits the
    // 16-bit JFIF field and lifts a result of 0, such as from 10 dots per metre, to 1.
    const int dotsPerInch =
        std::clamp(int(std::lround(ResolutionDotsPerMeter(image, dpi) * 0.0254)), 1, 65535);
    if (!jpegEncode(&err, sink.get(), rows.data(), src.width(), src.height(), grey ? 1 : 3, quality, dotsPerInch))
        throw std::runtime_error(std::string("JPEG writer: ") + err.message);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace plat
