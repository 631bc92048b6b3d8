// Fuzz harness: a picture as the page-layout program loads it for a raster
// object: recognised by its first bytes, written under the extension of that
// kind, loaded whole and reduced for a small target (the JPEG decoder's
// reduced decode), resampled to device size, and drawn from its bytes into a
// device rectangle as an embedded picture is.
#include "FuzzSupport.h"

#include "pagelayout/RasterTools.h"
#include "platform/QPainterCanvas.h"

#include <QByteArray>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

namespace {

const char* extensionOf(qw::TPictureKind kind)
{
    switch (kind) {
    case qw::pkBMP: return "bmp";
    case qw::pkEMF: return "emf";
    case qw::pkGIF: return "gif";
    case qw::pkJPEG: return "jpg";
    case qw::pkPCX: return "pcx";
    case qw::pkPNG: return "png";
    case qw::pkTIFF: return "tif";
    case qw::pkWMF: return "wmf";
    default: return "tga"; // a TGA has no mark of its own: known by its name
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qw::TPictureKind kind = qw::PictureKindOfStream(bytes);
    const QByteArray name = QByteArray("picture.") + extensionOf(kind);
    const QString file = fuzz::WriteInput(name.constData(), data, size);
    try {
        QSize full;
        const QImage reduced = qw::LoadBitmap32ForSize(file, QSize(40, 30), full);
        if (!reduced.isNull())
            (void)qw::ResampleBitmap32(reduced, 40, 30, qw::sfMitchell);
        const QImage whole = qw::LoadBitmap32(file);
        if (!whole.isNull())
            (void)qw::ResampleBitmap32(whole, 17, 61, qw::sfLanczos);
        plat::BitmapCanvas canvas(120, 90, 96);
        qw::TRect drawn{};
        (void)qw::DrawStreamPicture(canvas, bytes, qw::TRect{5, 5, 115, 85}, true, drawn);
        (void)qw::DrawStreamPicture(canvas, bytes, qw::TRect{5, 5, 115, 85}, false, drawn);
        (void)qw::DrawStreamPicturePart(canvas, bytes, qw::TRect{0, 0, 20, 20}, qw::TRect{10, 10, 60, 60}, true,
                                        drawn);
    } catch (const qw::ERasterError&) {
        // The raster object shows the reason and keeps its previous picture.
    }
    QFile::remove(file);
    return 0;
}
