// Fuzz harness: a dBASE table opened and every record imported into a
// lithology page, as the data editor's dBASE import does.
#include "FuzzSupport.h"

#include "dataeditor/DBFImport.h"
#include "dataeditor/DBFTable.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.dbf", data, size);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, QStringLiteral("Lithology"));
    int imported = 0;
    QString error;
    // A refused table reports through `error`; nothing may escape.
    ImportDBFFile(file, *page, nullptr, 1, imported, error);
    return 0;
}
