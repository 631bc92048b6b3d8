// Fuzz harness: a page document of the page-layout program (plot objects
// included), loaded, dumped, drawn through a picture context and saved again.
#include "FuzzSupport.h"

#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWPage.h"
#include "plotfile/QWGeomira.h"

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
            (void)qw::RenderPage(page, 24);
            (void)page.DocumentBytes();
        }
    }
    FUZZ_REFUSED
    return 0;
}
