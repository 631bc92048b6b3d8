// Fuzz harness: a borehole file imported into a data document, as the data
// editor's borehole-file import does.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/ImportBH.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.bh", data, size);
    try {
        TDataDocument doc;
        ImportBoreholeIntoDocument(doc, file, true);
    } catch (const EBoreholeFileError&) {
    }
    return 0;
}
