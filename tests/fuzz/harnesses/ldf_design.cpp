// Fuzz harness: an older binary design (.ldf), loaded as the compiler loads
// its design, every entity painted, and a small data file compiled with it.
#include "FuzzSupport.h"

#include "design/DesignList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.ldf", data, size);
    try {
        if (LoadDesignList(file))
            fuzz::CompileAndRender(fuzz::SourceFile("resources/Samples/Borehole 1.dat"), file, 2);
    }
    FUZZ_REFUSED
    return 0;
}
