// TIFF reading and writing through libtiff, in memory.
#include "platform/PictureCodecs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

namespace plat {

namespace {
struct MemFile {
    std::vector<unsigned char> data;
    toff_t pos = 0;
    bool writable = false;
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
    if (size <= 0 || f->pos >= f->data.size())
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(f->data.size() - f->pos));
    std::memcpy(buf, f->data.data() + f->pos, std::size_t(n));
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
        base = f->data.size();
    const toff_t np = base + off;
    if (np > (toff_t(1) << 40))
        return toff_t(-1);
    f->pos = np;
    return np;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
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

QImage ReadTiff(const QByteArray& data, const QString& source)
{
    HandlerScope handlers;
    MemFile mf;
    mf.data.assign(data.begin(), data.end());
    TIFF* tif = TIFFClientOpen("picture", "rm", &mf, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
    auto failWith = [&](const QString& why) -> QImage {
        const QString text = QStringLiteral("Invalid TIFF picture (%1)").arg(why);
        throw FormatError(source.isEmpty() ? text : source + QStringLiteral(": ") + text);
    };
    if (!tif)
        return failWith(lastError("not a TIFF file"));
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || qint64(w) * qint64(h) > kMaxPicturePixels) {
        TIFFClose(tif);
        return failWith(QStringLiteral("picture size %1 x %2").arg(w).arg(h));
    }
    // The picture's strips (or tiles) must lie inside the file, and an
    // uncompressed picture's must hold all its pixels: a small file that
    // claims a huge picture is refused before its pixels are allocated.
    {
        const bool tiled = TIFFIsTiled(tif) != 0;
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
        uint64_t* offsets = nullptr;
        uint64_t* counts = nullptr;
        if (pieces == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
            !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
            !counts) {
            TIFFClose(tif);
            return failWith(QStringLiteral("no picture data"));
        }
        const uint64_t fileSize = uint64_t(data.size());
        uint64_t total = 0;
        for (uint32_t i = 0; i < pieces; ++i) {
            if (offsets[i] > fileSize || counts[i] > fileSize - offsets[i]) {
                TIFFClose(tif);
                return failWith(QStringLiteral("%1 %2 of %3 reaches past the end of the file (%4 bytes)")
                                    .arg(QLatin1String(tiled ? "tile" : "strip"))
                                    .arg(i + 1)
                                    .arg(pieces)
                                    .arg(fileSize));
            }
            total += counts[i];
        }
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        // A compression this reader has no decoder for would draw an empty
        // picture after decoding nothing.
        if (!TIFFIsCODECConfigured(compression)) {
            TIFFClose(tif);
            return failWith(QStringLiteral("compression %1 is not supported").arg(compression));
        }
        const uint64_t pieceBytes = tiled ? uint64_t(TIFFTileSize64(tif)) : 0;
        uint64_t needed = 0;
        if (tiled) {
            needed = pieceBytes * pieces;
        } else {
            uint16_t planar = PLANARCONFIG_CONTIG, spp = 1;
            TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
            TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
            needed = uint64_t(TIFFScanlineSize64(tif)) * h * (planar == PLANARCONFIG_SEPARATE ? spp : 1);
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
        if (total < least || total == 0) {
            TIFFClose(tif);
            return failWith(QStringLiteral("the file holds %1 bytes of pixels, fewer than its %2 x %3 picture needs")
                                .arg(total)
                                .arg(w)
                                .arg(h));
        }
    }
    char emsg[1024] = {0};
    if (!TIFFRGBAImageOK(tif, emsg)) {
        TIFFClose(tif);
        return failWith(QString::fromLocal8Bit(emsg));
    }
    uint16_t samples = 3, extra = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // Decoded straight into the picture's own pixels (4 bytes each, rows
    // without padding), then reordered in place.
    QImage img(int(w), int(h), extra > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull() || img.bytesPerLine() != qsizetype(w) * 4) {
        TIFFClose(tif);
        return failWith(QStringLiteral("out of memory"));
    }
    // The first strip or tile that does not decode ends the reading: a
    // damaged picture is refused, not drawn with the rest left empty.
    g_tiffError[0] = 0;
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(img.bits()), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    if (!ok || g_tiffError[0])
        return failWith(lastError("damaged picture data"));
    for (uint32_t y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            row[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), extra > 0 ? int(TIFFGetA(p)) : 255);
        }
    }
    return img;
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
