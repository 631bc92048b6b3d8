// Fuzz harness: the page-layout program's custom colour file
// ("CustColor.Txt"), read, written and read again: the colours read back
// the same.
#include "FuzzSupport.h"

#include "pagelayout/QWTricks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("CustColor.Txt", data, size);
    try {
        const qw::TCustomColors colors = qw::ReadCustomColors(file);
        const QString again = fuzz::WorkFolder() + QStringLiteral("/CustColor2.Txt");
        if (qw::WriteCustomColors(again, colors) && qw::ReadCustomColors(again) != colors) {
            std::fprintf(stderr, "custom colours read back different\n");
            std::abort();
        }
    }
    FUZZ_REFUSED
    return 0;
}
