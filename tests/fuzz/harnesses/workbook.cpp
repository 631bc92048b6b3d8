// Fuzz harness: a workbook read and imported into data documents, as the
// data editor's spreadsheet import does.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/XLExport.h"

#include <memory>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.xlsx", data, size);
    TDataDocument doc;
    std::vector<std::unique_ptr<TDataDocument>> more;
    TXLImport xl(file, &doc);
    xl.NewDocument = [&](const QString&) -> TDataDocument* {
        if (more.size() >= 16)
            return nullptr;
        more.push_back(std::make_unique<TDataDocument>());
        return more.back().get();
    };
    try {
        xl.ImportWorkbook();
    } catch (const std::runtime_error&) {
        // the setup sheet's errors
    }
    return 0;
}
