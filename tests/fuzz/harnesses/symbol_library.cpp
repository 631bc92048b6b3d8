// Fuzz harness: a vector symbol library, opened and every symbol drawn into
// a small rectangle as the symbol painters do.
#include "FuzzSupport.h"

#include "foundation/SymbolLibrary.h"
#include "platform/QPainterCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.Sym", data, size);
    try {
        symbol_object library(file);
        plat::BitmapCanvas canvas(40, 40);
        const int records = std::min(library.RecordCount(), 1001);
        for (int i = 0; i < records; ++i) {
            library.ReadSymbol(i);
            if (library.Symbol() == TSymbolRecord())
                continue;
            PaintSymbolRecord(canvas, library.Symbol(), plat::clBlack, true, 0, 0, 40, 40 - (i % 7), kSymbolGrid);
        }
    }
    FUZZ_REFUSED
    return 0;
}
