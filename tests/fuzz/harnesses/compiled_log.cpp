// Fuzz harness: a compiled log (.qnt), opened and its first pages and last
// page played on page bitmaps as the viewer draws them.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.qnt", data, size);
    fuzz::RenderLog(file, 3);
    return 0;
}
