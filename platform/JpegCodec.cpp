// JPEG reading through libjpeg: the whole picture, or the decoder's own
// reduction to 1/2, 1/4 or 1/8 for a picture drawn smaller. Grey pictures
// stay 8-bit. Damaged coded data is refused, not drawn grey.
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"
#include "platform/Resample.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace plat {

namespace {


std::uint8_t at(const QByteArray& d, qint64 i) { return std::uint8_t(d[qsizetype(i)]); }

// A JPEG must reach its end-of-picture marker inside the file: the decoder
// itself only warns about a short file and fills the rest with grey.
void checkJpegComplete(const QByteArray& d, const QString& source)
{
    const qint64 size = d.size();
    if (size < 4 || at(d, 0) != 0xFF || at(d, 1) != 0xD8)
        return; // not a JPEG at all: the decoder says so
    const auto early = [&](const char* where) {
        FailPicture(source, QStringLiteral("The JPEG picture ends early (%1 bytes, in %2)").arg(size).arg(QLatin1String(where)));
    };
    ScanLetGo scan(size);
    qint64 pos = 2;
    for (;;) {
        scan.passed(pos);
        // The next marker: bytes between segments are skipped, as the
        // decoder does; fill bytes 0xFF before a marker too.
        while (pos < size && at(d, pos) != 0xFF)
            ++pos;
        while (pos < size && at(d, pos) == 0xFF)
            ++pos;
        if (pos >= size)
            early("a marker");
        const int marker = at(d, pos++);
        if (marker == 0xD9)
            return;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > size)
            early("a segment's length");
        const qint64 length = qint64(at(d, pos)) << 8 | at(d, pos + 1);
        if (length < 2 || pos + length > size)
            early("a segment");
        pos += length;
        if (marker != 0xDA)
            continue;
        // Coded data up to the next marker that is not a restart or a
        // stuffed 0xFF.
        for (;;) {
            if (pos + 1 >= size)
                early("the picture data");
            if (at(d, pos) == 0xFF) {
                const int next = at(d, pos + 1);
                if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                    pos += next == 0xFF ? 1 : 2;
                    continue;
                }
                break;
            }
            ++pos;
            scan.passed(pos);
        }
    }
}

struct JpegReadError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegReadErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegReadError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are the decoder's word for damaged data that it fills with grey:
// coded data that stops before its picture does ends the reading as an
// error. Other warnings (stray bytes between segments, say) are passed over
// as the decoder does.
void jpegReadMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF || code == JWRN_MUST_RESYNC) {
        auto* err = reinterpret_cast<JpegReadError*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

enum class JpegLayout { Grey, Colour, Cmyk };

// What the decoder gives for a picture: its own size, the size decoded and
// the layout of the rows.
struct JpegPlan {
    int fullWidth = 0, fullHeight = 0;
    int width = 0, height = 0;
    JpegLayout layout = JpegLayout::Colour;
    bool tooLarge = false;
    qint64 coefficientBytes = 0; // what a picture of several scans holds while decoded
};

// A picture coded in several scans (a progressive one) is decoded from all
// its coefficients at once, held whole whatever the reduction: 128 bytes
// for every block of 8 x 8 samples of every colour. Beyond this the
// picture is refused by name rather than decoded in gigabytes.
constexpr qint64 kMostCoefficientBytes = qint64(384) << 20;

// Where the rows go: a picture of the decoded size, or (with `into`) a
// resampler fed one row at a time. Made outside the decoding frame so that
// a long jump leaves nothing behind.
struct JpegTarget {
    QImage image;
    RowResampler* into = nullptr;
    std::vector<unsigned char> row;     // one row for the resampler (grey or RGB)
    std::vector<unsigned char> cmykRow; // one four-colour row as decoded
};

bool allocateTarget(JpegTarget* t, const JpegPlan& plan)
{
    if (plan.layout == JpegLayout::Cmyk)
        t->cmykRow.assign(std::size_t(plan.width) * 4, 0);
    if (t->into) {
        t->row.assign(std::size_t(plan.width) * 3, 0);
        return true;
    }
    t->image = QImage(plan.width, plan.height,
                      plan.layout == JpegLayout::Grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    return !t->image.isNull();
}

void storeCmykRow(JpegTarget* t, int y)
{
    // Four-colour pictures come inverted (as the usual writers store them).
    const unsigned char* p = t->cmykRow.data();
    const int width = int(t->cmykRow.size() / 4);
    if (t->into) {
        unsigned char* o = t->row.data();
        for (int x = 0; x < width; ++x, p += 4, o += 3) {
            const int k = p[3];
            o[0] = uchar(p[0] * k / 255);
            o[1] = uchar(p[1] * k / 255);
            o[2] = uchar(p[2] * k / 255);
        }
        return;
    }
    QRgb* row = reinterpret_cast<QRgb*>(t->image.scanLine(y));
    for (int x = 0; x < width; ++x, p += 4) {
        const int k = p[3];
        row[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
    }
}

// Only plain data lives in this frame, so the long jump of an error skips
// no destructor. 0 read, 1 failed (message in err), 2 too large, 3 its
// coefficients beyond the bound. Without a target only the plan is made.
int jpegDecode(JpegReadError* err, const unsigned char* data, unsigned long size, int targetW, int targetH,
               JpegPlan* plan, JpegTarget* target)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegReadErrorExit;
    err->mgr.emit_message = jpegReadMessage;
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    plan->fullWidth = int(cinfo.image_width);
    plan->fullHeight = int(cinfo.image_height);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        qint64(cinfo.image_width) * qint64(cinfo.image_height) > kMaxPicturePixels) {
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    // The largest reduction that still leaves twice the target each way.
    int k = 1;
    if (targetW > 0 && targetH > 0) {
        k = 8;
        while (k > 1 && ((plan->fullWidth + k - 1) / k < 2 * targetW || (plan->fullHeight + k - 1) / k < 2 * targetH))
            k /= 2;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(k);
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        plan->layout = JpegLayout::Grey;
    } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
        plan->layout = JpegLayout::Cmyk;
    } else {
        if (target && target->into)
            cinfo.out_color_space = JCS_RGB;
        else
            cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        plan->layout = JpegLayout::Colour;
    }
    jpeg_calc_output_dimensions(&cinfo);
    plan->width = int(cinfo.output_width);
    plan->height = int(cinfo.output_height);
    if (jpeg_has_multiple_scans(&cinfo)) {
        plan->coefficientBytes = 0;
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            const qint64 across = (qint64(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor *
                                  comp.h_samp_factor;
            const qint64 down = (qint64(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor *
                                comp.v_samp_factor;
            plan->coefficientBytes += across * down * qint64(sizeof(JBLOCK));
        }
    }
    if (!target) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    if (plan->coefficientBytes > kMostCoefficientBytes) {
        jpeg_destroy_decompress(&cinfo);
        return 3;
    }
    if (!allocateTarget(target, *plan)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(err->message, sizeof err->message, "out of memory for %d x %d pixels", plan->width,
                      plan->height);
        return 1;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = plan->layout == JpegLayout::Cmyk ? target->cmykRow.data()
                       : target->into                  ? target->row.data()
                                                       : target->image.scanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (plan->layout == JpegLayout::Cmyk)
            storeCmykRow(target, y);
        if (target->into)
            target->into->addRow(target->row.data(), plan->layout == JpegLayout::Grey ? 1 : 3);
        // The rows are fed to the resampler, not to a row sink: the pages
        // passed are let go of here.
        RowPassed(y);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

// Says why a decoding ended; returns for a picture decoded.
void checkDecoded(int result, const JpegPlan& plan, const JpegReadError& err, const QString& source)
{
    if (result == 2) {
        if (plan.fullWidth <= 0 || plan.fullHeight <= 0)
            FailPicture(source, QStringLiteral("Invalid picture size %1 x %2").arg(plan.fullWidth).arg(plan.fullHeight));
        FailPicture(source, QStringLiteral("Picture too large (%1 x %2 pixels)").arg(plan.fullWidth).arg(plan.fullHeight));
    }
    if (result == 3)
        FailPicture(source, QStringLiteral("Progressive JPEG picture too large to decode (%1 x %2 pixels: its "
                                           "decoder would hold %3 MB of coefficients, more than %4 MB)")
                                .arg(plan.fullWidth)
                                .arg(plan.fullHeight)
                                .arg((plan.coefficientBytes + (1 << 20) - 1) >> 20)
                                .arg(kMostCoefficientBytes >> 20));
    if (result != 0)
        FailPicture(source, QStringLiteral("Invalid JPEG picture (%1)").arg(QString::fromLocal8Bit(err.message)));
}

const unsigned char* bytesOf(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

QImage readJpeg(const QByteArray& data, QSize target, QSize* fullSize, const QString& source)
{
    checkJpegComplete(data, source);
    JpegReadError err{};
    JpegPlan plan;
    JpegTarget out;
    const int result = jpegDecode(&err, bytesOf(data), static_cast<unsigned long>(data.size()), target.width(),
                                  target.height(), &plan, &out);
    checkDecoded(result, plan, err, source);
    if (fullSize)
        *fullSize = QSize(plan.fullWidth, plan.fullHeight);
    return out.image;
}

} // namespace

QImage ReadJpeg(const QByteArray& data, const QString& source) { return readJpeg(data, {}, nullptr, source); }

QImage ReadJpegForSize(const QByteArray& data, QSize target, QSize* fullSize, const QString& source)
{
    return readJpeg(data, target, fullSize, source);
}

QSize JpegHeaderSize(const QByteArray& data)
{
    if (!data.startsWith("\xFF\xD8"))
        return {};
    JpegReadError err{};
    JpegPlan plan;
    if (jpegDecode(&err, bytesOf(data), static_cast<unsigned long>(data.size()), 0, 0, &plan, nullptr) != 0 ||
        plan.fullWidth <= 0 || plan.fullHeight <= 0)
        return {};
    return QSize(plan.fullWidth, plan.fullHeight);
}

QImage ReadJpegResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                         SourceRows rows)
{
    if (!data.startsWith("\xFF\xD8") || width <= 0 || height <= 0)
        return {};
    checkJpegComplete(data, source);
    const unsigned long size = static_cast<unsigned long>(data.size());
    // First the header: the size decoded (the decoder's own reduction, as
    // for ReadJpegForSize) that the resampler takes.
    JpegReadError err{};
    JpegPlan plan;
    checkDecoded(jpegDecode(&err, bytesOf(data), size, width, height, &plan, nullptr), plan, err, source);
    if (!PictureRows(rows, plan.fullHeight))
        return {};
    // The rows asked for, at the decoder's reduction.
    const double k = double(plan.height) / plan.fullHeight;
    const int first = std::min(plan.height - 1, int(rows.first * k));
    const int count = std::clamp(int(std::lround((rows.first + rows.count) * k)) - first, 1, plan.height - first);
    RowResampler into(plan.width, count, width, height, ResampleFilter::Mitchell, part, rows.bands);
    into.skipSourceRows(first);
    if (!into.ok())
        FailPicture(source, QStringLiteral("Out of memory for %1 x %2 pixels").arg(width).arg(height));
    JpegTarget out;
    out.into = &into;
    checkDecoded(jpegDecode(&err, bytesOf(data), size, width, height, &plan, &out), plan, err, source);
    QImage img = into.result();
    if (img.isNull())
        FailPicture(source, QStringLiteral("Invalid JPEG picture (it ends before its last row)"));
    return img;
}

} // namespace plat
