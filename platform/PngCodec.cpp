// PNG pictures read row by row through libpng straight into the size they
// are drawn at, so that a large picture is never held whole.
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

namespace plat {

namespace {

struct PngSource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char error[200] = {0};
};

void pngReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "the file ends before the picture does");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void pngReadError(png_structp png, png_const_charp msg)
{
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->error, sizeof src->error, "%s", msg);
    png_longjmp(png, 1);
}

void pngReadWarning(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
};

// Reads the header; with a resampler, the rows into it. Only plain data
// lives in this frame, so the long jump of an error skips no destructor.
// 0 done, 1 failed (message in src->error), 2 interlaced (rows not given in
// order).
int pngDecode(PngSource* src, PngHeader* header, RowResampler* into, std::vector<unsigned char>* row)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, pngReadError, pngReadWarning);
    if (!png)
        return 1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_set_read_fn(png, src, pngReadData);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->interlace = png_get_interlace_type(png, info);
    if (!into) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    if (header->interlace != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 2;
    }
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    row->assign(png_get_rowbytes(png, info), 0);
    for (png_uint_32 y = 0; y < header->height; ++y) {
        png_read_row(png, row->data(), nullptr);
        into->addRow(row->data(), channels);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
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
    PngSource src{reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())};
    PngHeader header;
    if (pngDecode(&src, &header, nullptr, nullptr) != 0 || header.width == 0 || header.height == 0 ||
        header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF)
        return {};
    return QSize(int(header.width), int(header.height));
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
    if (!PictureRows(rows, full.height()))
        return {};
    RowResampler into(full.width(), rows.count, width, height, ResampleFilter::Mitchell, part);
    into.skipSourceRows(rows.first);
    if (!into.ok())
        FailPicture(source, QStringLiteral("Out of memory for %1 x %2 pixels").arg(width).arg(height));
    PngSource src{reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())};
    PngHeader header;
    std::vector<unsigned char> row;
    const int result = pngDecode(&src, &header, &into, &row);
    if (result == 2)
        return {}; // interlaced: read whole
    if (result != 0)
        FailPicture(source, QStringLiteral("Invalid PNG picture (%1)").arg(QString::fromLocal8Bit(src.error)));
    return into.result();
}

} // namespace plat
