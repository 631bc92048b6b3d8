// Fuzz harness: a page script run onto a new page, which is then drawn
// through a picture context and written as a document.
#include "FuzzSupport.h"

#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRScripter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.txt", data, size);
    try {
        qw::TQWPage page;
        if (qw::RunPageScript(page, file) > 0) {
            (void)qw::RenderPage(page, 24);
            (void)page.DocumentBytes();
        }
    }
    FUZZ_REFUSED
    return 0;
}
