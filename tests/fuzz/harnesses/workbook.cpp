// Fuzz harness: a workbook read and imported into data documents, as the
// data editor's spreadsheet import does, and read again under small limits
// so that every bound on what a workbook unpacks, holds and expands to is
// reached. The documents' names become file names in a folder of their own,
// as corvane_import writes further boreholes: a name that leaves the folder
// is a fault.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/XLExport.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

namespace {

void checkStaysInFolder(const QString& documentName)
{
    const QDir folder(fuzz::WorkFolder() + QStringLiteral("/boreholes"));
    const QFileInfo file(folder.filePath(documentName + QStringLiteral(".dat")));
    if (documentName.isEmpty() || file.absolutePath() != folder.absolutePath()) {
        std::fprintf(stderr, "document name \"%s\" leaves the folder\n", qPrintable(documentName));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.xlsx", data, size);
    {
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
            if (xl.ImportWorkbook())
                for (const QString& name : std::as_const(xl.DocumentNames))
                    checkStaysInFolder(name);
        } catch (const std::runtime_error&) {
            // the setup sheet's errors and the import's bounds
        }
    }
    // The same bytes under limits a small input can reach.
    plat::WorkbookLimits small;
    small.unpackedBytes = 48 * 1024;
    small.sheetCells = 600;
    small.bookCells = 1000;
    small.cellChars = 200;
    small.textBytes = 4096;
    small.sheets = 8;
    plat::Workbook book;
    QString error;
    if (!plat::ReadWorkbook(file, book, &error, small) && !error.startsWith(QStringLiteral("Unable to open ["))) {
        std::fprintf(stderr, "refused without the file's name: %s\n", qPrintable(error));
        std::abort();
    }
    std::int64_t cells = 0;
    for (const plat::WorkbookSheet& s : book.sheets)
        cells += s.cellCount();
    if (cells > small.bookCells || int(book.sheets.size()) > small.sheets) {
        std::fprintf(stderr, "%lld cells in %d sheets read beyond the limits\n", static_cast<long long>(cells),
                     int(book.sheets.size()));
        std::abort();
    }
    return 0;
}
