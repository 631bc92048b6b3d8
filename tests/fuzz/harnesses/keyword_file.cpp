// Fuzz harness: a keyword file, read as the compiler reads it (with the
// "<KEY99>" header) and as the older headerless and binary forms are
// imported, every pattern turned into a fill.
#include "FuzzSupport.h"

#include "compiler/KeyList.h"
#include "foundation/PatternLibrary.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

namespace {

void UseFills(const TKeyList& keys)
{
    for (int i = 0; i < keys.Count(); ++i) {
        if (TKeyPattern* p = keys.Pattern(i)) {
            TPatternFill fill;
            p->GetPatternFill(fill);
            (void)p->FormatKey99();
        }
        keys.IndexOf(keys.Keyword(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.Key", data, size);
    try {
        TKeyList keys;
        keys.LoadKeyFile(file, true);
        UseFills(keys);
    } catch (const std::runtime_error&) {
        // an unreadable file
    }
    try {
        // A file with no keyword record is refused.
        TKeyList old;
        old.ImportOldTextFile(file);
        UseFills(old);
    } catch (const std::runtime_error&) {
    }
    try {
        TKeyList binary;
        binary.ImportBinaryFile(file);
        UseFills(binary);
    } catch (const std::runtime_error&) {
        // an unreadable file
    }
    return 0;
}
