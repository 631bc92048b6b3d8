// PNG pictures read row by row through libpng straight into the size they
// are drawn at, so that a large picture is never held whole: interlaced
// ones too. The rows of the last band of a large picture drawn are kept
// (bounded), so that the draws that follow one another over the same part
// (a zoom, its scroll bars, a repaint) decode it once.
#include "platform/Bytes.h"
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/RowSink.h"

#include "platform/PictureFile.h"
#include "platform/PngRowsKept.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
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

std::atomic<qint64> g_rowsDecoded{0};

void readRow(png_structp png, unsigned char* out)
{
    png_read_row(png, out, nullptr);
    g_rowsDecoded.fetch_add(1, std::memory_order_relaxed);
}

// The decoded rows kept of a large picture: a band of whole rows of the
// picture as the sink takes them, and the bytes they came from (their size
// and checksum).
struct KeptRows {
    qint64 size = 0;
    std::uint32_t crc = 0;
    int width = 0, channels = 0;
    int first = 0, count = 0;
    std::vector<unsigned char> rows;
    bool holds(qint64 fileSize, std::uint32_t fileCrc, int from, int to) const
    {
        return size == fileSize && crc == fileCrc && from >= first && to <= first + count;
    }
    const unsigned char* row(int y) const { return rows.data() + std::size_t(y - first) * std::size_t(width) * channels; }
};

// At most this much is kept; a read of fewer rows than kFewKeptRows (a
// pixel looked at beside what is shown) neither keeps a band nor replaces
// one.
constexpr qint64 kKeptRowBytes = qint64(128) << 20;
constexpr int kFewKeptRows = 16;

std::mutex g_keptLock;
std::shared_ptr<const KeptRows> g_kept;

std::shared_ptr<const KeptRows> keptRows()
{
    std::lock_guard<std::mutex> lock(g_keptLock);
    return g_kept;
}

void keepRows(std::shared_ptr<const KeptRows> rows)
{
    std::lock_guard<std::mutex> lock(g_keptLock);
    g_kept = std::move(rows);
}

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
    // The band of rows to keep: asked for (a part's rows with keepFrom <
    // keepTo), then made as rows [kept->first, + count) around them.
    int keepFrom = 0, keepTo = 0;
    std::shared_ptr<KeptRows> kept;
    bool keepBand = false; // false: the band serves this reading alone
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
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's own checksum is still checked, the image data's too.
    png_set_option(d.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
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
const unsigned char* readPassRow(PngReading* r, int pass)
{
    PngDecoder& d = r->decoders[pass];
    unsigned char* out = r->passRow[pass].data();
    if (!d.atOwnPass) {
        for (int before = 0; before < pass; ++before)
            if (passUsed(r->header, before))
                for (png_uint_32 n = PNG_PASS_ROWS(r->header.height, before); n > 0; --n)
                    readRow(d.png, out);
        d.atOwnPass = true;
    }
    readRow(d.png, out);
    return out;
}

// Puts the `cols` pixels of a row of `pass` where they stand in the
// picture's row.
template <int Px>
void spreadPixels(unsigned char* out, const unsigned char* in, png_uint_32 cols, int pass)
{
    const std::size_t step = std::size_t(1) << PNG_PASS_COL_SHIFT(pass);
    unsigned char* to = out + std::size_t(PNG_PASS_START_COL(pass)) * Px;
    for (png_uint_32 c = 0; c < cols; ++c, to += step * Px, in += Px)
        std::memcpy(to, in, Px);
}

void spreadPassRow(unsigned char* out, const unsigned char* in, png_uint_32 cols, int pass, int channels)
{
    switch (channels) {
    case 1: spreadPixels<1>(out, in, cols, pass); break;
    case 2: spreadPixels<2>(out, in, cols, pass); break;
    case 3: spreadPixels<3>(out, in, cols, pass); break;
    default: spreadPixels<4>(out, in, cols, pass); break;
    }
}

// Plans the band kept around the rows asked for: as many rows again as
// asked above and below, within kKeptRowBytes. False when none is made.
// An interlaced picture's few rows are read as a band of their own, not
// kept: one decoder over the passes up to them costs less than one decoder
// for each pass, each passing over the passes before its own.
bool planKept(PngReading* r, std::size_t rowBytes)
{
    const int asked = r->keepTo - r->keepFrom;
    if (asked <= 0 || rowBytes == 0)
        return false;
    const bool few = asked < kFewKeptRows;
    if (few && r->header.interlace == PNG_INTERLACE_NONE)
        return false;
    const qint64 most = kKeptRowBytes / qint64(rowBytes);
    if (asked > most)
        return false;
    const int h = int(r->header.height);
    const int margin = few ? 0 : int(std::min<qint64>((most - asked) / 2, asked));
    const int first = std::max(0, r->keepFrom - margin);
    const int end = std::min(h, r->keepTo + margin);
    auto kept = std::make_shared<KeptRows>();
    kept->width = int(r->header.width);
    kept->channels = r->channels;
    kept->first = first;
    kept->count = end - first;
    r->keepBand = !few;
    // The band kept before goes first: never two held at once.
    if (r->keepBand)
        keepRows(nullptr);
    kept->rows.assign(std::size_t(kept->count) * rowBytes, 0);
    r->kept = std::move(kept);
    return true;
}

// Feeds the sink the rows it takes from a kept band that holds them.
void feedKept(const KeptRows& kept, RowSink* into)
{
    for (int y = into->nextFileRow(); !into->done(); ++y) {
        if (into->takesNext())
            into->addRow(kept.row(y), kept.channels);
        else
            into->skipRow();
    }
}

// An interlaced picture's band read by one decoder over the passes in
// turn, each pass's rows in the band put in place: the file is decoded
// once, and what is held is the band.
void readInterlacedBand(PngReading* r, RowSink* into)
{
    KeptRows& kept = *r->kept;
    PngDecoder& d = r->decoders[0];
    const std::size_t px = std::size_t(r->channels);
    const std::size_t rowBytes = std::size_t(kept.width) * px;
    unsigned char* in = r->passRow[0].data();
    const int end = kept.first + kept.count;
    // The last pass with a row in the band: the passes after it are not
    // read, and it is read up to the band's end.
    int last = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!passUsed(r->header, pass))
            continue;
        const png_uint_32 step = png_uint_32(1) << PNG_PASS_ROW_SHIFT(pass);
        const png_uint_32 start = PNG_PASS_START_ROW(pass);
        const png_uint_32 from = std::max<png_uint_32>(png_uint_32(kept.first), start);
        const png_uint_32 firstIn = from + (step - (from - start) % step) % step;
        if (firstIn < png_uint_32(end))
            last = pass;
    }
    for (int pass = 0; pass <= last; ++pass) {
        if (!passUsed(r->header, pass))
            continue;
        // The rows above the part are passed in the sink as the passes go,
        // so that a reading asked to stop stops.
        const int skipTo = int(qint64(into->firstFileRow()) * (pass + 1) / kPasses);
        while (into->nextFileRow() < skipTo && !into->takesNext() && !into->done())
            into->skipRow();
        const png_uint_32 rows = PNG_PASS_ROWS(r->header.height, pass);
        const png_uint_32 cols = PNG_PASS_COLS(r->header.width, pass);
        for (png_uint_32 i = 0; i < rows; ++i) {
            const int y = int(PNG_ROW_FROM_PASS_ROW(i, pass));
            if (pass == last && y >= end)
                break; // the last pass's rows come in order: the band is whole
            readRow(d.png, in);
            if (y < kept.first || y >= end)
                continue;
            unsigned char* out = kept.rows.data() + std::size_t(y - kept.first) * rowBytes;
            spreadPassRow(out, in, cols, pass, r->channels);
        }
    }
    feedKept(kept, into);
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
    const bool keep = planKept(r, rowBytes);
    if (r->header.interlace == PNG_INTERLACE_NONE) {
        const png_uint_32 keptEnd = keep ? png_uint_32(r->kept->first + r->kept->count) : 0;
        for (png_uint_32 y = 0; y < h && (!into->done() || y < keptEnd); ++y) {
            const bool inKept = keep && int(y) >= r->kept->first && y < keptEnd;
            unsigned char* out = inKept ? r->kept->rows.data() + std::size_t(int(y) - r->kept->first) * rowBytes
                                        : r->row.data();
            readRow(first.png, out);
            if (!into->done())
                into->addRow(out, r->channels);
        }
        if (into->done() && png_uint_32(into->nextFileRow()) == h)
            png_read_end(first.png, nullptr);
        destroyAll(r);
        return 0;
    }
    if (keep) {
        r->passRow[0].assign(rowBytes, 0);
        readInterlacedBand(r, into);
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
    for (png_uint_32 y = 0; y < h && !into->done(); ++y) {
        const bool wanted = into->takesNext();
        for (int pass = 0; pass < kPasses; ++pass) {
            if (!passUsed(r->header, pass) || !PNG_ROW_IN_INTERLACE_PASS(y, pass))
                continue;
            const unsigned char* in = readPassRow(r, pass);
            if (!wanted)
                continue;
            spreadPassRow(r->row.data(), in, PNG_PASS_COLS(r->header.width, pass), pass, r->channels);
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    auto r = std::make_unique<PngReading>();
    // A large picture's rows come from the band kept of it when it holds
    // them; else they are decoded, and a band around them kept.
    const bool large = qint64(full.width()) * full.height() > kRowReadPixels;
    const std::uint32_t crc = large ? PictureBytesCrc(data) : 0;
    const std::shared_ptr<const KeptRows> kept = large ? keptRows() : nullptr;
    if (kept && kept->width == full.width() && kept->holds(data.size(), crc, into.firstFileRow(), into.endFileRow())) {
        feedKept(*kept, &into);
    } else {
        if (large) {
            r->keepFrom = into.firstFileRow();
            r->keepTo = into.endFileRow();
        }
        if (pngDecode(r.get(), bytes, std::size_t(data.size()), &into) != 0)
            FailPicture(source, QStringLiteral("Invalid PNG picture (%1)").arg(QString::fromLocal8Bit(r->ctx.error)));
        if (r->kept && r->keepBand && into.done()) {
            r->kept->size = data.size();
            r->kept->crc = crc;
            keepRows(std::move(r->kept));
        }
    }
    const QImage img = into.result();
    if (img.isNull())
        FailPicture(source, QStringLiteral("Invalid PNG picture (it ends before its last row)"));
    return img;
}

qint64 PngRowsDecoded() { return g_rowsDecoded.load(); }

void ForgetKeptPngRows()
{
    keepRows(nullptr);
    ForgetKeptTarget();
}

} // namespace plat
