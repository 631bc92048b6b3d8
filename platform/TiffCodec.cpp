// TIFF reading and writing through libtiff, in memory.
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/RowSink.h"
#include "platform/TerminationSignals.h"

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
// A picture being read is handed to the library as its own mapping: a strip
// or tile is then decoded from where the picture's bytes lie, a few pages at
// a time as the decoder passes them (and let go by the row readers), never
// copied whole into a buffer of the library's (a picture of one compressed
// strip would be hundreds of megabytes there). Bytes being written are not
// mapped.
int memMap(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemFile*>(h);
    if (!f->view)
        return 0;
    *base = const_cast<unsigned char*>(f->view);
    *size = toff_t(f->viewSize);
    return 1;
}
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
        TIFFClientOpen("picture", "r", &mf, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap));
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
    if (total == 0)
        failTiff(source, QStringLiteral("the file holds no bytes of pixels for its %1 x %2 picture").arg(w).arg(h));
    // Each strip or tile must be able to unpack to its pixels from its own
    // bytes (strips may share their bytes, so their sum says nothing):
    // uncompressed, every byte; PackBits packs at most 128 bytes in 2;
    // deflate at most 1032 to one (a run of 258 bytes in two bits); LZW at
    // most about 1360 to one (a full table of ever longer strings in 9 to
    // 12 bit codes); the fax codes at least a bit for every row.
    const auto least = [&](uint64_t unpacked, uint64_t rows) -> uint64_t {
        switch (compression) {
        case COMPRESSION_NONE: return unpacked;
        case COMPRESSION_PACKBITS: return unpacked / 64;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return unpacked / 1040;
        case COMPRESSION_LZW: return unpacked / 1400;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4: return rows / 8;
        default: return 0;
        }
    };
    uint32_t rowsPerPiece = h;
    if (tiled)
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &rowsPerPiece);
    else
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerPiece);
    rowsPerPiece = std::clamp<uint32_t>(rowsPerPiece, 1, h);
    const uint32_t stripsPerPlane = (h + rowsPerPiece - 1) / rowsPerPiece;
    for (uint32_t i = 0; i < pieces; ++i) {
        uint64_t unpacked = 0, rows = rowsPerPiece;
        if (tiled) {
            unpacked = uint64_t(TIFFTileSize64(tif.get()));
        } else {
            const uint32_t first = (i % stripsPerPlane) * rowsPerPiece;
            rows = first < h ? std::min<uint64_t>(rowsPerPiece, h - first) : 0;
            unpacked = rows ? uint64_t(TIFFVStripSize64(tif.get(), uint32_t(rows))) : 0;
        }
        if (counts[i] < least(unpacked, rows))
            failTiff(source, QStringLiteral("%1 %2 of %3 holds %4 bytes, fewer than its %5 bytes of pixels need")
                                 .arg(QLatin1String(tiled ? "tile" : "strip"))
                                 .arg(i + 1)
                                 .arg(pieces)
                                 .arg(counts[i])
                                 .arg(unpacked));
    }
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

// How a picture is read one scanline at a time and turned into 8-bit
// samples: grey, a palette, RGB (a JPEG-coded one given as RGB by the
// decoder) or CMYK (as the RGBA decoder turns it into RGB), of whole
// samples, with or without alpha (associated or not), its planes together
// or apart. Other pictures go through the RGBA decoder.
struct ScanRows {
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    int colours = 0;        // colour samples of a pixel
    int alpha = -1;         // the alpha sample, or none
    bool associated = false; // colours premultiplied by alpha
    int channels = 0;       // of the rows given to the resampler
    std::vector<QRgb> palette;
};

bool scanRows(TIFF* tif, ScanRows& plan)
{
    uint16_t compression = COMPRESSION_NONE, format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &plan.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (TIFFIsTiled(tif) || format != SAMPLEFORMAT_UINT || compression == COMPRESSION_OJPEG)
        return false;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &plan.photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &plan.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &plan.samples);
    const uint16_t b = plan.bits;
    const bool whole = b == 8 || b == 16;
    switch (plan.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (!(whole || (plan.samples == 1 && (b == 1 || b == 2 || b == 4))))
            return false;
        plan.colours = 1;
        break;
    case PHOTOMETRIC_RGB:
        if (!whole)
            return false;
        plan.colours = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // Only JPEG-coded: the decoder gives RGB.
        if (compression != COMPRESSION_JPEG || b != 8 || plan.planar != PLANARCONFIG_CONTIG)
            return false;
        if (!TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return false;
        plan.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK || b != 8)
            return false;
        plan.colours = 4;
        break;
    }
    case PHOTOMETRIC_PALETTE: {
        if (plan.samples != 1 || !(b == 1 || b == 2 || b == 4 || b == 8))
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
            plan.palette.push_back(qRgb(r[i] >> shift, g[i] >> shift, bl[i] >> shift));
        plan.colours = 1;
        break;
    }
    default:
        return false;
    }
    if (plan.samples < plan.colours)
        return false;
    // The first extra sample is alpha as the RGBA decoder takes it: an
    // unspecified one beside three colours too (old writers mark no kind).
    uint16_t extra = 0;
    uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &types);
    if (plan.photometric != PHOTOMETRIC_SEPARATED && plan.photometric != PHOTOMETRIC_PALETTE && extra >= 1 &&
        types && plan.samples > plan.colours) {
        if (types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA) {
            plan.alpha = plan.colours;
            plan.associated = types[0] == EXTRASAMPLE_ASSOCALPHA;
        } else if (types[0] == EXTRASAMPLE_UNSPECIFIED && plan.samples > 3) {
            plan.alpha = plan.colours;
            plan.associated = true;
        }
    }
    const bool colour = plan.photometric == PHOTOMETRIC_PALETTE || plan.colours >= 3;
    plan.channels = (colour ? 3 : 1) + (plan.alpha >= 0 ? 1 : 0);
    return true;
}

// One row of the file (its samples together) as 8-bit samples of
// plan.channels each.
void convertRow(const ScanRows& plan, const unsigned char* in, uint32_t width, unsigned char* out)
{
    const int b = plan.bits;
    if (b < 8) {
        const int perByte = 8 / b, mask = (1 << b) - 1;
        const bool invert = plan.photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t x = 0; x < width; ++x) {
            const int shift = 8 - b * (int(x % uint32_t(perByte)) + 1);
            const int v = (in[x / uint32_t(perByte)] >> shift) & mask;
            if (plan.photometric == PHOTOMETRIC_PALETTE) {
                const QRgb c = plan.palette[std::size_t(v)];
                *out++ = uchar(qRed(c));
                *out++ = uchar(qGreen(c));
                *out++ = uchar(qBlue(c));
            } else {
                const int g = v * 255 / mask;
                *out++ = uchar(invert ? 255 - g : g);
            }
        }
        return;
    }
    const auto* in16 = reinterpret_cast<const uint16_t*>(in); // in the machine's order
    const std::size_t spp = plan.samples;
    const auto sample = [&](std::size_t i) -> int {
        return b == 16 ? (int(in16[i]) * 255 + 32767) / 65535 : in[i];
    };
    for (uint32_t x = 0; x < width; ++x) {
        const std::size_t at = std::size_t(x) * spp;
        int c[3];
        switch (plan.photometric) {
        case PHOTOMETRIC_MINISBLACK: c[0] = sample(at); break;
        case PHOTOMETRIC_MINISWHITE: c[0] = 255 - sample(at); break;
        case PHOTOMETRIC_PALETTE: {
            const QRgb p = plan.palette[std::size_t(in[at])];
            c[0] = qRed(p);
            c[1] = qGreen(p);
            c[2] = qBlue(p);
            break;
        }
        case PHOTOMETRIC_SEPARATED: {
            const int k = 255 - sample(at + 3);
            c[0] = k * (255 - sample(at)) / 255;
            c[1] = k * (255 - sample(at + 1)) / 255;
            c[2] = k * (255 - sample(at + 2)) / 255;
            break;
        }
        default:
            c[0] = sample(at);
            c[1] = sample(at + 1);
            c[2] = sample(at + 2);
            break;
        }
        const int n = plan.channels - (plan.alpha >= 0 ? 1 : 0);
        int a = 255;
        if (plan.alpha >= 0) {
            a = sample(at + std::size_t(plan.alpha));
            // Premultiplied colours back to their own.
            if (plan.associated)
                for (int i = 0; i < n; ++i)
                    c[i] = a ? std::min(255, (c[i] * 255 + a / 2) / a) : 0;
        }
        for (int i = 0; i < n; ++i)
            *out++ = uchar(c[i]);
        if (plan.alpha >= 0)
            *out++ = uchar(a);
    }
}

// How the picture's orientation turns its rows, as the RGBA decoder turns
// them upright (it never swaps rows and columns).
void orientationOf(TIFF* tif, bool& bottomUp, bool& rightToLeft)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    bottomUp = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
               orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    rightToLeft = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT ||
                  orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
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
    bool bottomUp = false, rightToLeft = false;
    orientationOf(tif.get(), bottomUp, rightToLeft);
    RowSink into(int(w), int(h), width, height, part, rows, bottomUp, rightToLeft, source);
    if (!into.ok())
        return {};
    const bool large = qint64(w) * h > kRowReadPixels;
    g_tiffError[0] = 0;
    ScanRows plan;
    if (scanRows(tif.get(), plan)) {
        // Scanline after scanline: a strip is decoded once, however many
        // rows it holds. Planes apart are read each through a reader of its
        // own, so that none goes back to the start of its strip.
        const bool apart = plan.planar == PLANARCONFIG_SEPARATE && plan.samples > 1;
        // Only the planes a row is made of (the colours and the alpha) are
        // read; other extra samples are passed over.
        const uint16_t used = uint16_t(plan.colours + (plan.alpha >= 0 ? 1 : 0));
        std::vector<MemFile> planeFiles(apart ? used : 0);
        std::vector<TiffHandle> planes;
        for (MemFile& f : planeFiles) {
            f = viewOf(data);
            planes.push_back(openTiff(f));
            if (!planes.back())
                failTiff(source, lastError("damaged picture data"));
        }
        const tmsize_t lineBytes = TIFFScanlineSize(tif.get());
        if (lineBytes <= 0)
            failTiff(source, lastError("damaged picture data"));
        const std::size_t sampleBytes = plan.bits / 8;
        std::vector<unsigned char> line(std::size_t(lineBytes) * (apart ? plan.samples : 1) + 8);
        std::vector<unsigned char> plane(apart ? std::size_t(lineBytes) + 8 : 0);
        std::vector<unsigned char> samples(std::size_t(w) * 4);
        // From the start of the strip that holds the first row wanted.
        uint32_t perStrip = h;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &perStrip);
        perStrip = std::clamp<uint32_t>(perStrip, 1, h);
        const uint32_t start = uint32_t(into.firstFileRow()) / perStrip * perStrip;
        for (uint32_t y = 0; y < start; ++y)
            into.skipRow();
        for (uint32_t y = start; y < h && !into.done(); ++y) {
            if (!apart) {
                if (TIFFReadScanline(tif.get(), line.data(), y, 0) < 0 || g_tiffError[0])
                    failTiff(source, lastError("damaged picture data"));
            } else {
                for (uint16_t s = 0; s < used; ++s) {
                    if (TIFFReadScanline(planes[s].get(), plane.data(), y, s) < 0 || g_tiffError[0])
                        failTiff(source, lastError("damaged picture data"));
                    if (!into.takesNext())
                        continue;
                    for (uint32_t x = 0; x < w; ++x)
                        std::memcpy(&line[(std::size_t(x) * plan.samples + s) * sampleBytes],
                                    &plane[std::size_t(x) * sampleBytes], sampleBytes);
                }
            }
            if (!into.takesNext()) {
                into.skipRow();
                continue;
            }
            convertRow(plan, line.data(), w, samples.data());
            into.addRow(samples.data(), plan.channels);
        }
    } else {
        // Through the RGBA decoder a band of whole strips or tiles at a
        // time, in the order the file stores the rows (the sink turns
        // them upright): each strip or tile is decoded once. A band too
        // large to hold is refused for a large picture (the whole reader
        // reads a small one).
        char emsg[1024] = {0};
        TIFFRGBAImage img;
        if (!TIFFRGBAImageBegin(&img, tif.get(), 1, emsg))
            failTiff(source, QString::fromLocal8Bit(emsg));
        img.req_orientation = img.orientation;
        uint32_t band = 1;
        const bool tiled = TIFFIsTiled(tif.get()) != 0;
        if (tiled)
            TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
        band = std::clamp<uint32_t>(band, 1, h);
        const qint64 bandBytes = qint64(band) * qint64(w) * 4;
        const qint64 pieceBytes = tiled ? qint64(TIFFTileSize64(tif.get())) : qint64(TIFFStripSize64(tif.get()));
        constexpr qint64 kMostBandBytes = qint64(128) << 20;
        if (bandBytes > kMostBandBytes || pieceBytes > kMostBandBytes) {
            TIFFRGBAImageEnd(&img);
            if (!large)
                return {};
            failTiff(source, QStringLiteral("its %1 of %2 rows are too large to read a few rows at a time")
                                 .arg(QLatin1String(tiled ? "tiles" : "strips"))
                                 .arg(band));
        }
        std::vector<uint32_t> pixels;
        std::vector<QRgb> row(w);
        const bool alpha = img.alpha != 0;
        bool ok = true;
        try {
            pixels.resize(std::size_t(band) * w);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        for (uint32_t y = 0; ok && y < h && !into.done(); y += band) {
            const uint32_t n = std::min(band, h - y);
            // Bands wholly before the rows wanted are passed over.
            if (int(y + n) <= into.firstFileRow()) {
                for (uint32_t r = 0; r < n; ++r)
                    into.skipRow();
                continue;
            }
            img.row_offset = int(y);
            img.col_offset = 0;
            if (!TIFFRGBAImageGet(&img, pixels.data(), w, n) || g_tiffError[0]) {
                ok = false;
                break;
            }
            for (uint32_t r = 0; r < n; ++r) {
                if (!into.takesNext()) {
                    into.skipRow();
                    continue;
                }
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
    QImage out = into.result();
    if (out.isNull())
        failTiff(source, lastError("damaged picture data"));
    return out;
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
    bool stopped = false;
    for (int y = 0; ok && y < h; ++y) {
        // The program is ending without its user: the encoding stops
        // between rows and nothing is returned.
        if (EndRequested()) {
            stopped = true;
            break;
        }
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
    if (ok && !stopped)
        ok = TIFFWriteDirectory(tif) != 0;
    TIFFClose(tif);
    if (stopped)
        throw std::runtime_error(std::string("TIFF writer: ") + kStoppedForTheEnd);
    if (!ok)
        throw std::runtime_error(("TIFF writer: " + lastError("write failed")).toStdString());
    return QByteArray(reinterpret_cast<const char*>(mf.data.data()), qsizetype(mf.data.size()));
}

} // namespace plat
