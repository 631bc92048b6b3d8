// Fuzz harness: a pattern library, opened and every record tiled over a
// small bitmap as the pattern painters do.
#include "FuzzSupport.h"

#include "foundation/PatternLibrary.h"
#include "platform/QPainterCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.Pat", data, size);
    try {
        pattern_object library(file);
        plat::BitmapCanvas canvas(48, 48);
        // Records that differ from an empty one are painted; a library keeps
        // at most 1001 records.
        const int records = std::min(library.RecordCount(), 1001);
        for (int i = 0; i < records; ++i) {
            library.ReadPattern(i);
            if (library.Pattern() == TPatternRecord())
                continue;
            TPatternFill fill;
            fill.pattern = i;
            fill.density = 1.0 + (i % 4);
            fill.penWidth = i % 3;
            PaintPatternRecord(canvas, library.Pattern(), fill, 0, 0, 48, 48, true, true);
        }
    }
    FUZZ_REFUSED
    return 0;
}
