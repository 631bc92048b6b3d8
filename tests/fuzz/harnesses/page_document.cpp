// Fuzz harness: a page document of the page-layout program (plot objects
// included), loaded, dumped, drawn through a picture context and saved again.
#include "FuzzSupport.h"

#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWPage.h"
#include "plotfile/QWGeomira.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    qw::RegisterGeomiraKind(); // plot objects are read and drawn as in the program
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.qw6", data, size);
    try {
        qw::TQWPage page;
        if (page.LoadFromFile(file, false)) {
            (void)qw::DumpPage(page);
            // Drawn at 24 dpi, or less for a sheet so large that the page
            // picture would pass 4M pixels (a legitimate page of hundreds of
            // inches takes longer than the fuzzer's time-out to draw).
            const double inches = std::max(1.0, double(page.Sheet.width()) / std::max(1, page.PageXResolution)) *
                                  std::max(1.0, double(page.Sheet.height()) / std::max(1, page.PageYResolution));
            const int dpi = std::clamp(int(std::sqrt(double(1 << 22) / inches)), 1, 24);
            (void)qw::RenderPage(page, dpi);
            (void)page.DocumentBytes();
        }
    }
    FUZZ_REFUSED
    return 0;
}
