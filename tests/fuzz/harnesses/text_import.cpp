// Fuzz harness: a delimited text file imported into a lithology page, as the
// data editor's text import does, once as comma-separated values and once
// split by TAB. An import either refuses the file with a message or fills
// cells that a data file can hold: no cell may keep a TAB, CR, LF or NUL.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.csv", data, size);
    for (const TImportDelimiter delimiter : {TImportDelimiter::Comma, TImportDelimiter::Tab}) {
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, QStringLiteral("Lithology"));
        int imported = 0;
        QString error;
        // Rows past the question's bound are declined, as nobody answers.
        const bool ok = ImportTextFile(*page, file, 0, delimiter, DefaultTextColumnMap(page->ColCount()), 1, imported,
                                       error, [](double) { return false; });
        if (!ok && imported != 0) {
            std::fprintf(stderr, "a refused import reports %d rows\n", imported);
            std::abort();
        }
        for (int r = 1; r < page->RowCount(); ++r)
            for (int c = 0; c < page->ColCount(); ++c) {
                const QString cell = page->Cell(r, c);
                if (HoldsLineBreaks(cell) || cell.contains(QChar(0))) {
                    std::fprintf(stderr, "cell (%d, %d) keeps a line break, TAB or NUL\n", c, r);
                    std::abort();
                }
            }
    }
    return 0;
}
