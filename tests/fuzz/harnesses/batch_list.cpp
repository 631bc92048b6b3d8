// Fuzz harness: a batch list file in any of its forms (XML and the binary
// records), read as the batch dialogs read it; a list that reads is written
// as XML and must read back to the same rows.
#include "FuzzSupport.h"

#include "foundation/Settings.h"
#include "shell/BatchList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Numbers are written with the 15 significant digits of the program's
// number text, so depths and scales agree to that precision.
bool Near(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

bool SameRow(const TBatchObj& a, const TBatchObj& b)
{
    if (!Near(a.top, b.top) || !Near(a.bottom, b.bottom) || !Near(a.scale, b.scale))
        return false;
    TBatchObj x = b;
    x.top = a.top;
    x.bottom = a.bottom;
    x.scale = a.scale;
    return SameBatchRow(a, x);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.btc", data, size);
    const TLogEdRecord settings;
    TBatchList rows;
    try {
        ReadBatchListFile(file, rows, settings);
    } catch (const EBatchFileError&) {
        return 0;
    }
    FUZZ_REFUSED
    // A list that was read is written and read again unchanged.
    const QString copy = fuzz::WorkFolder() + QStringLiteral("/fuzz-copy.btc");
    WriteBatchListFile(copy, rows);
    TBatchList back;
    if (ReadBatchListFile(copy, back, settings) != bfXml || back.size() != rows.size()) {
        std::fprintf(stderr, "batch list: %zu rows read, %zu after writing them as XML\n", rows.size(), back.size());
        std::abort();
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!SameRow(rows[i], back[i])) {
            std::fprintf(stderr, "batch list: row %zu differs after writing it as XML:\n%s\n%s\n", i + 1,
                         BatchListXml({rows[i]}).constData(), BatchListXml({back[i]}).constData());
            std::abort();
        }
    return 0;
}
