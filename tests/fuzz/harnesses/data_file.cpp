// Fuzz harness: a data file, parsed and compiled with a design holding every
// body column kind, and the compiled log drawn (first and last pages), as a
// batch compile and the viewer do.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.dat", data, size);
    fuzz::CompileAndRender(file, fuzz::SourceFile("tests/design/data/body_columns.ldfx"), 2);
    return 0;
}
