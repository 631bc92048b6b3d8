// PNG pictures read row by row through libpng straight into the size they
// are drawn at, so that a large picture is never held whole: interlaced
// ones too.
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/RowSink.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace plat {

namespace {

struct PngContext {
    std::jmp_buf jump;
    char error[200] = {0};
};

struct PngSource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

void pngReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "the file ends before the picture does");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// Every decoder of one reading ends at the same place on an error.
void pngReadError(png_structp png, png_const_charp msg)
{
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->error, sizeof ctx->error, "%s", msg);
    std::longjmp(ctx->jump, 1);
}

void pngReadWarning(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
};

// One decoder over the file. An interlaced picture gives its rows pass by
// pass (seven smaller pictures one after the other): it is read by one
// decoder for each pass, each passing over the passes before its own, so
// that the rows of every pass come together in the picture's order and no
// more than a row of each is held.
struct PngDecoder {
    PngSource src;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool atOwnPass = false;
};

constexpr int kPasses = 7;

// Everything one reading holds, outside the decoding frame so that the
// long jump of an error skips no destructor.
struct PngReading {
    PngContext ctx;
    PngHeader header;
    PngDecoder decoders[kPasses];
    int channels = 0;
    std::vector<unsigned char> row;                 // a picture row as given on
    std::vector<unsigned char> passRow[kPasses];     // a row of each pass
};

void destroyAll(PngReading* r)
{
    for (PngDecoder& d : r->decoders)
        if (d.png)
            png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
}

// Makes decoder k and reads the header through it, with the changes that
// give 8-bit grey, grey and alpha, RGB or RGBA samples. On an error it
// long jumps.
void startDecoder(PngReading* r, int k, const unsigned char* data, std::size_t size, bool transforms)
{
    PngDecoder& d = r->decoders[k];
    d.src = PngSource{data, size, 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r->ctx, pngReadError, pngReadWarning);
    if (!d.png) {
        std::snprintf(r->ctx.error, sizeof r->ctx.error, "out of memory");
        std::longjmp(r->ctx.jump, 1);
    }
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        png_error(d.png, "out of memory");
    png_set_read_fn(d.png, &d.src, pngReadData);
    png_set_user_limits(d.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(d.png, d.info);
    if (!transforms)
        return;
    const int colour = png_get_color_type(d.png, d.info);
    const int depth = png_get_bit_depth(d.png, d.info);
    if (depth == 16)
        png_set_strip_16(d.png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.png);
    png_read_update_info(d.png, d.info);
}

bool passUsed(const PngHeader& h, int pass)
{
    return PNG_PASS_COLS(h.width, pass) > 0 && PNG_PASS_ROWS(h.height, pass) > 0;
}

// The next row of `pass` through its own decoder, which first passes over
// the passes before it.
void readPassRow(PngReading* r, int pass)
{
    PngDecoder& d = r->decoders[pass];
    unsigned char* out = r->passRow[pass].data();
    if (!d.atOwnPass) {
        for (int before = 0; before < pass; ++before)
            if (passUsed(r->header, before))
                for (png_uint_32 n = PNG_PASS_ROWS(r->header.height, before); n > 0; --n)
                    png_read_row(d.png, out, nullptr);
        d.atOwnPass = true;
    }
    png_read_row(d.png, out, nullptr);
}

// Reads the header; with a sink, the rows into it. 0 done, 1 failed
// (message in ctx.error).
int pngDecode(PngReading* r, const unsigned char* data, std::size_t size, RowSink* into)
{
    if (setjmp(r->ctx.jump)) {
        destroyAll(r);
        return 1;
    }
    startDecoder(r, 0, data, size, into != nullptr);
    PngDecoder& first = r->decoders[0];
    r->header.width = png_get_image_width(first.png, first.info);
    r->header.height = png_get_image_height(first.png, first.info);
    r->header.interlace = png_get_interlace_type(first.png, first.info);
    if (!into) {
        destroyAll(r);
        return 0;
    }
    r->channels = png_get_channels(first.png, first.info);
    const std::size_t rowBytes = png_get_rowbytes(first.png, first.info);
    if (rowBytes != std::size_t(r->header.width) * std::size_t(r->channels))
        png_error(first.png, "unexpected row layout");
    r->row.assign(rowBytes, 0);
    const png_uint_32 h = r->header.height;
    if (r->header.interlace == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < h && !into->done(); ++y) {
            png_read_row(first.png, r->row.data(), nullptr);
            into->addRow(r->row.data(), r->channels);
        }
        if (into->done() && png_uint_32(into->nextFileRow()) == h)
            png_read_end(first.png, nullptr);
        destroyAll(r);
        return 0;
    }
    // Adam7: the first decoder reads the first pass; one more for each
    // other pass.
    for (int pass = 0; pass < kPasses; ++pass) {
        r->passRow[pass].assign(rowBytes, 0);
        if (pass > 0)
            startDecoder(r, pass, data, size, true);
    }
    const std::size_t px = std::size_t(r->channels);
    for (png_uint_32 y = 0; y < h && !into->done(); ++y) {
        const bool wanted = into->takesNext();
        for (int pass = 0; pass < kPasses; ++pass) {
            if (!passUsed(r->header, pass) || !PNG_ROW_IN_INTERLACE_PASS(y, pass))
                continue;
            readPassRow(r, pass);
            if (!wanted)
                continue;
            const unsigned char* in = r->passRow[pass].data();
            const png_uint_32 cols = PNG_PASS_COLS(r->header.width, pass);
            for (png_uint_32 i = 0; i < cols; ++i)
                std::memcpy(&r->row[std::size_t(PNG_COL_FROM_PASS_COL(i, pass)) * px], in + i * px, px);
        }
        if (wanted)
            into->addRow(r->row.data(), r->channels);
        else
            into->skipRow();
    }
    destroyAll(r);
    return 0;
}

bool isPng(const QByteArray& data)
{
    return data.size() >= 8 && std::memcmp(data.constData(), "\x89PNG\r\n\x1A\n", 8) == 0;
}

} // namespace

QSize PngHeaderSize(const QByteArray& data)
{
    if (!isPng(data))
        return {};
    auto r = std::make_unique<PngReading>();
    if (pngDecode(r.get(), reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()),
                  nullptr) != 0 ||
        r->header.width == 0 || r->header.height == 0 || r->header.width > 0x7FFFFFFF ||
        r->header.height > 0x7FFFFFFF)
        return {};
    return QSize(int(r->header.width), int(r->header.height));
}

QImage ReadPngResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (!isPng(data) || width <= 0 || height <= 0)
        return {};
    const QSize full = PngHeaderSize(data);
    if (!full.isValid())
        return {}; // the whole reader says what is wrong
    if (qint64(full.width()) * full.height() > kMaxPicturePixels)
        FailPicture(source, QStringLiteral("Picture too large (%1 x %2 pixels)").arg(full.width()).arg(full.height()));
    RowSink into(full.width(), full.height(), width, height, part, rows, false, false, source);
    if (!into.ok())
        return {};
    auto r = std::make_unique<PngReading>();
    if (pngDecode(r.get(), reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()),
                  &into) != 0)
        FailPicture(source, QStringLiteral("Invalid PNG picture (%1)").arg(QString::fromLocal8Bit(r->ctx.error)));
    const QImage img = into.result();
    if (img.isNull())
        FailPicture(source, QStringLiteral("Invalid PNG picture (it ends before its last row)"));
    return img;
}

} // namespace plat
