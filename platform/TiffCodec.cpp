// TIFF reading and writing through libtiff, in memory.
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

namespace plat {

namespace {
// A file in memory: the bytes of a picture being read (not copied), or the
// bytes a picture is written into.
struct MemFile {
    std::vector<unsigned char> data;
    const unsigned char* view = nullptr; // when reading
    std::size_t viewSize = 0;
    toff_t pos = 0;
    bool writable = false;

    const unsigned char* bytes() const { return view ? view : data.data(); }
    std::size_t size() const { return view ? viewSize : data.size(); }
};

thread_local char g_tiffError[256];

void tiffErrorHandler(const char* module, const char* fmt, va_list ap)
{
    char msg[200];
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    std::snprintf(g_tiffError, sizeof g_tiffError, "%s%s%s", module ? module : "", module ? ": " : "", msg);
}
void tiffWarningHandler(const char*, const char*, va_list) {}

tmsize_t memRead(thandle_t h, void* buf, tmsize_t size)
{
    auto* f = static_cast<MemFile*>(h);
    if (size <= 0 || f->pos >= f->size())
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(f->size() - f->pos));
    std::memcpy(buf, f->bytes() + f->pos, std::size_t(n));
    f->pos += toff_t(n);
    return n;
}
tmsize_t memWrite(thandle_t h, void* buf, tmsize_t size)
{
    auto* f = static_cast<MemFile*>(h);
    if (!f->writable || size < 0)
        return 0;
    const toff_t end = f->pos + toff_t(size);
    if (end > f->data.size())
        f->data.resize(end);
    std::memcpy(f->data.data() + f->pos, buf, std::size_t(size));
    f->pos = end;
    return size;
}
toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->size();
    const toff_t np = base + off;
    if (np > (toff_t(1) << 40))
        return toff_t(-1);
    f->pos = np;
    return np;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemFile*>(h)->size(); }
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

struct HandlerScope {
    TIFFErrorHandler oldErr;
    TIFFErrorHandler oldWarn;
    HandlerScope()
    {
        g_tiffError[0] = 0;
        oldErr = TIFFSetErrorHandler(tiffErrorHandler);
        oldWarn = TIFFSetWarningHandler(tiffWarningHandler);
    }
    ~HandlerScope()
    {
        TIFFSetErrorHandler(oldErr);
        TIFFSetWarningHandler(oldWarn);
    }
};

QString lastError(const char* fallback)
{
    return QString::fromLocal8Bit(g_tiffError[0] ? g_tiffError : fallback);
}
} // namespace

namespace {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

[[noreturn]] void failTiff(const QString& source, const QString& why)
{
    FailPicture(source, QStringLiteral("Invalid TIFF picture (%1)").arg(why));
}

MemFile viewOf(const QByteArray& data)
{
    MemFile mf;
    mf.view = reinterpret_cast<const unsigned char*>(data.constData());
    mf.viewSize = std::size_t(data.size());
    return mf;
}

TiffHandle openTiff(MemFile& mf)
{
    return TiffHandle(
        TIFFClientOpen("picture", "rm", &mf, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap));
}

// Opens a TIFF picture for reading its pixels, or refuses it: a size
// beyond the limit, strips or tiles outside the file, a compression without
// a decoder, fewer bytes than the picture needs, a layout the decoder
// cannot give as colours. The handlers must be in place.
TiffHandle openChecked(MemFile& mf, const QString& source, uint32_t& w, uint32_t& h)
{
    TiffHandle tif = openTiff(mf);
    if (!tif)
        failTiff(source, lastError("not a TIFF file"));
    w = h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || qint64(w) * qint64(h) > kMaxPicturePixels)
        failTiff(source, QStringLiteral("picture size %1 x %2").arg(w).arg(h));
    // The picture's strips (or tiles) must lie inside the file, and an
    // uncompressed picture's must hold all its pixels: a small file that
    // claims a huge picture is refused before its pixels are allocated.
    const bool tiled = TIFFIsTiled(tif.get()) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif.get()) : TIFFNumberOfStrips(tif.get());
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (pieces == 0 || !TIFFGetField(tif.get(), tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif.get(), tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
        !counts)
        failTiff(source, QStringLiteral("no picture data"));
    const uint64_t fileSize = uint64_t(mf.size());
    uint64_t total = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        if (offsets[i] > fileSize || counts[i] > fileSize - offsets[i])
            failTiff(source, QStringLiteral("%1 %2 of %3 reaches past the end of the file (%4 bytes)")
                                 .arg(QLatin1String(tiled ? "tile" : "strip"))
                                 .arg(i + 1)
                                 .arg(pieces)
                                 .arg(fileSize));
        total += counts[i];
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    // A compression this reader has no decoder for would draw an empty
    // picture after decoding nothing.
    if (!TIFFIsCODECConfigured(compression))
        failTiff(source, QStringLiteral("compression %1 is not supported").arg(compression));
    const uint64_t pieceBytes = tiled ? uint64_t(TIFFTileSize64(tif.get())) : 0;
    uint64_t needed = 0;
    if (tiled) {
        needed = pieceBytes * pieces;
    } else {
        uint16_t planar = PLANARCONFIG_CONTIG, spp = 1;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
        needed = uint64_t(TIFFScanlineSize64(tif.get())) * h * (planar == PLANARCONFIG_SEPARATE ? spp : 1);
    }
    // Uncompressed: every byte; PackBits packs at most 128 bytes in 2;
    // deflate at most 1032 to one (a run of 258 bytes in two bits); LZW
    // at most about 1360 to one (a full table of ever longer strings in
    // 9 to 12 bit codes); the fax codes at least a bit for every row.
    uint64_t least = 0;
    if (compression == COMPRESSION_NONE)
        least = needed;
    else if (compression == COMPRESSION_PACKBITS)
        least = needed / 64;
    else if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
        least = needed / 1040;
    else if (compression == COMPRESSION_LZW)
        least = needed / 1400;
    else if (compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
             compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4)
        least = h / 8;
    if (total < least || total == 0)
        failTiff(source, QStringLiteral("the file holds %1 bytes of pixels, fewer than its %2 x %3 picture needs")
                             .arg(total)
                             .arg(w)
                             .arg(h));
    char emsg[1024] = {0};
    if (!TIFFRGBAImageOK(tif.get(), emsg))
        failTiff(source, QString::fromLocal8Bit(emsg));
    return tif;
}

// A pixel as the RGBA decoder gives it (colours premultiplied by alpha).
inline QRgb fromTiffPixel(uint32_t p, bool alpha)
{
    return qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), alpha ? int(TIFFGetA(p)) : 255);
}

// How a picture of plain rows is read one row at a time: grey (with
// alpha), a palette or RGB (with alpha) of whole samples, in rows one after
// the other. Other pictures go through the RGBA decoder.
struct PlainRows {
    uint16_t photometric = 0, bits = 0, samples = 0;
    int channels = 0; // of the rows given to the resampler
    std::vector<QRgb> palette;
};

bool plainRows(TIFF* tif, PlainRows& plain)
{
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &plain.photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &plain.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &plain.samples);
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    const bool unassociated = extra == 1 && extraTypes && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    const uint16_t b = plain.bits;
    switch (plain.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (plain.samples == 1 && extra == 0 && (b == 1 || b == 2 || b == 4 || b == 8 || b == 16))
            plain.channels = 1;
        else if (plain.samples == 2 && unassociated && (b == 8 || b == 16))
            plain.channels = 2;
        return plain.channels > 0;
    case PHOTOMETRIC_RGB:
        if (plain.samples == 3 && extra == 0 && (b == 8 || b == 16))
            plain.channels = 3;
        else if (plain.samples == 4 && unassociated && (b == 8 || b == 16))
            plain.channels = 4;
        return plain.channels > 0;
    case PHOTOMETRIC_PALETTE: {
        if (plain.samples != 1 || extra != 0 || !(b == 1 || b == 2 || b == 4 || b == 8))
            return false;
        uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &bl) || !r || !g || !bl)
            return false;
        const int n = 1 << b;
        // Old writers store 8-bit entries; the others 16-bit ones.
        bool eight = true;
        for (int i = 0; i < n; ++i)
            if (r[i] >= 256 || g[i] >= 256 || bl[i] >= 256)
                eight = false;
        const int shift = eight ? 0 : 8;
        for (int i = 0; i < n; ++i)
            plain.palette.push_back(qRgb(r[i] >> shift, g[i] >> shift, bl[i] >> shift));
        plain.channels = 3;
        return true;
    }
    default:
        return false;
    }
}

// One row of the file as 8-bit samples of plain.channels each.
void convertRow(const PlainRows& plain, const unsigned char* in, uint32_t width, unsigned char* out)
{
    const int b = plain.bits;
    if (plain.photometric == PHOTOMETRIC_PALETTE) {
        const int perByte = 8 / b, mask = (1 << b) - 1;
        for (uint32_t x = 0; x < width; ++x) {
            const int shift = 8 - b * (int(x % uint32_t(perByte)) + 1);
            const QRgb c = plain.palette[std::size_t((in[x / uint32_t(perByte)] >> shift) & mask)];
            *out++ = uchar(qRed(c));
            *out++ = uchar(qGreen(c));
            *out++ = uchar(qBlue(c));
        }
        return;
    }
    const bool invert = plain.photometric == PHOTOMETRIC_MINISWHITE;
    const std::size_t n = std::size_t(width) * std::size_t(plain.samples);
    if (b < 8) {
        const int perByte = 8 / b, mask = (1 << b) - 1;
        for (std::size_t x = 0; x < n; ++x) {
            const int shift = 8 - b * (int(x % std::size_t(perByte)) + 1);
            const int v = ((in[x / std::size_t(perByte)] >> shift) & mask) * 255 / mask;
            out[x] = uchar(invert ? 255 - v : v);
        }
        return;
    }
    const auto* in16 = reinterpret_cast<const uint16_t*>(in); // in the machine's order
    for (std::size_t i = 0; i < n; ++i) {
        const int v = b == 16 ? in16[i] >> 8 : in[i];
        // Only the grey sample is inverted, never alpha.
        const bool grey = i % std::size_t(plain.samples) == 0;
        out[i] = uchar(invert && grey ? 255 - v : v);
    }
}

} // namespace

QImage ReadTiff(const QByteArray& data, const QString& source)
{
    HandlerScope handlers;
    MemFile mf = viewOf(data);
    uint32_t w = 0, h = 0;
    TiffHandle tif = openChecked(mf, source, w, h);
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // Decoded straight into the picture's own pixels (4 bytes each, rows
    // without padding), then reordered in place. The decoder gives colours
    // premultiplied by alpha.
    QImage img(int(w), int(h), extra > 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (img.isNull() || img.bytesPerLine() != qsizetype(w) * 4)
        failTiff(source, QStringLiteral("out of memory"));
    // The first strip or tile that does not decode ends the reading: a
    // damaged picture is refused, not drawn with the rest left empty.
    g_tiffError[0] = 0;
    const int ok =
        TIFFReadRGBAImageOriented(tif.get(), w, h, reinterpret_cast<uint32_t*>(img.bits()), ORIENTATION_TOPLEFT, 1);
    tif.reset();
    if (!ok || g_tiffError[0])
        failTiff(source, lastError("damaged picture data"));
    for (uint32_t y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (uint32_t x = 0; x < w; ++x)
            row[x] = fromTiffPixel(row[x], extra > 0);
    }
    return img;
}

QSize TiffHeaderSize(const QByteArray& data)
{
    HandlerScope handlers;
    MemFile mf = viewOf(data);
    TiffHandle tif = openTiff(mf);
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return {};
    return QSize(int(w), int(h));
}

QImage ReadTiffResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                         SourceRows rows)
{
    if (width <= 0 || height <= 0)
        return {};
    HandlerScope handlers;
    MemFile mf = viewOf(data);
    uint32_t w = 0, h = 0;
    TiffHandle tif = openChecked(mf, source, w, h);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation != ORIENTATION_TOPLEFT)
        return {}; // rows not given from the top: read whole
    if (!PictureRows(rows, int(h)))
        return {};
    RowResampler into(int(w), rows.count, width, height, ResampleFilter::Mitchell, part);
    into.skipSourceRows(rows.first);
    if (!into.ok())
        FailPicture(source, QStringLiteral("Out of memory for %1 x %2 pixels").arg(width).arg(height));
    g_tiffError[0] = 0;
    PlainRows plain;
    if (plainRows(tif.get(), plain)) {
        // Row after row: a strip is decoded once, however many rows it holds.
        const tmsize_t lineBytes = TIFFScanlineSize(tif.get());
        if (lineBytes <= 0)
            failTiff(source, lastError("damaged picture data"));
        std::vector<unsigned char> line(std::size_t(lineBytes) + 8);
        std::vector<unsigned char> samples(std::size_t(w) * std::size_t(std::max<int>(plain.channels, plain.samples)));
        const uint32_t last = uint32_t(rows.first + rows.count);
        for (uint32_t y = 0; y < last; ++y) {
            if (TIFFReadScanline(tif.get(), line.data(), y, 0) < 0 || g_tiffError[0])
                failTiff(source, lastError("damaged picture data"));
            convertRow(plain, line.data(), w, samples.data());
            into.addRow(samples.data(), plain.channels);
        }
    } else {
        // Through the RGBA decoder a band of whole strips or tiles at a time.
        char emsg[1024] = {0};
        TIFFRGBAImage img;
        if (!TIFFRGBAImageBegin(&img, tif.get(), 1, emsg))
            failTiff(source, QString::fromLocal8Bit(emsg));
        img.req_orientation = ORIENTATION_TOPLEFT;
        uint32_t band = 1;
        if (TIFFIsTiled(tif.get()))
            TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
        // At most 64 MB of decoded pixels at a time.
        const uint32_t most = std::max<uint32_t>(1, uint32_t((qint64(16) << 20) / qint64(w)));
        band = std::clamp<uint32_t>(band, 1, std::min(h, most));
        std::vector<uint32_t> pixels;
        std::vector<QRgb> row(w);
        const bool alpha = img.alpha != 0;
        bool ok = true;
        try {
            pixels.resize(std::size_t(band) * w);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        // From the band that holds the first row wanted to the one that holds
        // the last.
        const uint32_t start = uint32_t(rows.first) / band * band, last = uint32_t(rows.first + rows.count);
        into.skipSourceRows(rows.first - int(start));
        for (uint32_t y = start; ok && y < last; y += band) {
            const uint32_t n = std::min(band, h - y);
            img.row_offset = int(y);
            img.col_offset = 0;
            if (!TIFFRGBAImageGet(&img, pixels.data(), w, n) || g_tiffError[0]) {
                ok = false;
                break;
            }
            for (uint32_t r = 0; r < n; ++r) {
                const uint32_t* in = pixels.data() + std::size_t(r) * w;
                for (uint32_t x = 0; x < w; ++x)
                    row[x] = qUnpremultiply(fromTiffPixel(in[x], alpha));
                into.addRow32(row.data());
            }
        }
        TIFFRGBAImageEnd(&img);
        if (!ok)
            failTiff(source, lastError("damaged picture data"));
    }
    return into.result();
}

QByteArray WriteTiff(const QImage& image, int compression, int imageFormat, int dpi)
{
    if (image.isNull())
        throw std::invalid_argument("WriteTiff: no picture");
    uint16_t comp = COMPRESSION_NONE;
    switch (compression) {
    case 0: comp = COMPRESSION_NONE; break;
    case 1: comp = COMPRESSION_PACKBITS; break;
    case 2: comp = COMPRESSION_CCITTFAX3; break;
    case 4: comp = COMPRESSION_CCITTFAX4; break;
    case 5: comp = COMPRESSION_ADOBE_DEFLATE; break;
    case 6: comp = COMPRESSION_JPEG; break;
    case 7: comp = COMPRESSION_LZW; break;
    default: throw std::invalid_argument("WriteTiff: unknown compression code " + std::to_string(compression));
    }
    // The fax codes hold black and white only; JPEG holds grey or colour.
    if (comp == COMPRESSION_CCITTFAX3 || comp == COMPRESSION_CCITTFAX4)
        imageFormat = 0;
    else if (comp == COMPRESSION_JPEG && imageFormat != 2 && imageFormat != 1)
        imageFormat = 5;
    if (imageFormat < 0 || imageFormat > 5)
        imageFormat = 5;
    const QImage src = ReduceToImageFormat(image, imageFormat);
    const int w = src.width();
    const int h = src.height();

    HandlerScope handlers;
    MemFile mf;
    mf.writable = true;
    TIFF* tif = TIFFClientOpen("picture", "w", &mf, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
    if (!tif)
        throw std::runtime_error(("TIFF writer: " + lastError("cannot start")).toStdString());
    int bits = 8, samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    switch (imageFormat) {
    case 0: bits = 1; photometric = PHOTOMETRIC_MINISWHITE; break;
    case 1: bits = 4; break;
    case 2: bits = 8; break;
    case 3: bits = 4; photometric = PHOTOMETRIC_PALETTE; break;
    case 4: bits = 8; photometric = PHOTOMETRIC_PALETTE; break;
    default: bits = 8; samples = 3; photometric = PHOTOMETRIC_RGB; break;
    }
    if (comp == COMPRESSION_JPEG)
        bits = 8; // JPEG holds 8-bit samples only
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, comp);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (comp == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
    if (comp == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }
    {
        const float ppi = dpi > 0 ? float(dpi) : float(ResolutionDotsPerMeter(image, 0) * 0.0254);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, ppi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, ppi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::vector<uint16_t> cmap;
    if (photometric == PHOTOMETRIC_PALETTE) {
        const int n = 1 << bits;
        cmap.assign(std::size_t(n) * 3, 0);
        const QList<QRgb> table = src.colorTable();
        for (int i = 0; i < n && i < table.size(); ++i) {
            cmap[std::size_t(i)] = uint16_t(qRed(table[i]) * 257);
            cmap[std::size_t(n + i)] = uint16_t(qGreen(table[i]) * 257);
            cmap[std::size_t(2 * n + i)] = uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, cmap.data(), cmap.data() + n, cmap.data() + 2 * n);
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    std::vector<unsigned char> line(static_cast<std::size_t>(lineBytes > 0 ? lineBytes : 1));
    bool ok = lineBytes > 0;
    for (int y = 0; ok && y < h; ++y) {
        std::fill(line.begin(), line.end(), 0);
        if (samples == 3) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                line[std::size_t(x) * 3] = uchar(qRed(in[x]));
                line[std::size_t(x) * 3 + 1] = uchar(qGreen(in[x]));
                line[std::size_t(x) * 3 + 2] = uchar(qBlue(in[x]));
            }
        } else {
            const uchar* in = src.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                int v = in[x];
                if (imageFormat == 0)
                    v = v ? 0 : 1; // min-is-white: a set bit is black
                if (comp == COMPRESSION_JPEG)
                    v = qRed(src.color(in[x]));
                if (bits == 8)
                    line[std::size_t(x)] = uchar(v);
                else if (bits == 4)
                    line[std::size_t(x / 2)] |= uchar(x % 2 ? v : v << 4);
                else if (v)
                    line[std::size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            }
        }
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
    }
    if (ok)
        ok = TIFFWriteDirectory(tif) != 0;
    TIFFClose(tif);
    if (!ok)
        throw std::runtime_error(("TIFF writer: " + lastError("write failed")).toStdString());
    return QByteArray(reinterpret_cast<const char*>(mf.data.data()), qsizetype(mf.data.size()));
}

} // namespace plat
