// Fuzz harness: the probe that reads a bitmap file's size from its header
// (the picture dialogs show it before loading the picture).
#include "FuzzSupport.h"

#include "foundation/StyledLines.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("probe.bmp", data, size);
    try {
        int width = 0, height = 0;
        const std::int64_t bytes = GetBitmapFileInfo(file, width, height);
        if (width < 0 || height < 0 || bytes != std::int64_t(size)) {
            std::fprintf(stderr, "bitmap probe: %d x %d, %lld bytes\n", width, height, static_cast<long long>(bytes));
            std::abort();
        }
    }
    FUZZ_REFUSED
    return 0;
}
