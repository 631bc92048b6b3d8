// Fuzz harness: a world file beside a small picture, as a world raster reads
// it: its six terms with the user's number parser, the world rectangle the
// raster dialog shows and the scale that fits it into an object, and the
// picture sheared by the rotation terms.
#include "FuzzSupport.h"

#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"

#include <QFile>

namespace {
QString gPicture;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    gPicture = fuzz::WorkFolder() + QStringLiteral("/map.bmp");
    QFile::remove(gPicture);
    QFile::copy(fuzz::SourceFile("tests/fuzz/corpus/pictures/small8.bmp"), gPicture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString world = fuzz::WriteInput("map.bpw", data, size);
    qw::TWorldParams params;
    (void)qw::ReadWorldFile(world, params);
    try {
        double left = 0, top = 0, right = 0, bottom = 0;
        if (qw::ReadWorldExtent(gPicture, world, left, top, right, bottom))
            (void)qw::WorldAutoScale(left, top, right, bottom, 4.0, 3.0, 0.25, 0.25);
    } catch (const qw::ERasterError&) {
        // The dialog shows "Error line N : invalid World File [file]".
    }
    try {
        const qw::TWorldBitmap sheared(gPicture, world, plat::clWhite);
        (void)sheared.Bitmap.size();
    } catch (const qw::ERasterError&) {
        // The raster shows the reason and keeps its previous picture.
    }
    return 0;
}
