// Fuzz harness: a raster-symbol library, read and every entry drawn in two
// colours, reduced and enlarged.
#include "FuzzSupport.h"

#include "foundation/RasterSymbols.h"
#include "platform/QPainterCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.Rsf", data, size);
    TBMPList list;
    list.LoadFromFile(file); // reports a damaged file itself
    plat::BitmapCanvas canvas(64, 64);
    for (int i = 0; i < list.Count(); ++i) {
        list.Draw(canvas, plat::Rect{0, 0, 16, 16}, i, plat::clBlack, plat::clWhite, true);
        list.Draw(canvas, plat::Rect{0, 0, 64, 48}, i, 0x0000FF, plat::clWhite, false);
        RasterSymbolRef ref;
        list.ParseSymbolRef(list.Name(i), ref);
    }
    return 0;
}
