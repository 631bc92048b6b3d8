// Fuzz harness: a borehole file imported into a data document, as the data
// editor's borehole-file import does. The work folder holds the two column
// title files the product writes beside its borehole files, so ELOGS and
// GEOCHEMISTRY blocks become multi-column pages. The borehole's ID becomes
// a document (file) name: a name that leaves its folder is a fault.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/XLExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    for (const auto& [name, text] : {std::pair{"Idata_Column_Titles.txt", "Cu\r\nZn\r\n"},
                                     std::pair{"Pdata_Column_Titles.txt", "GR\r\nRES\r\n"}}) {
        QFile f(fuzz::WorkFolder() + QLatin1Char('/') + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.bh", data, size);
    try {
        TDataDocument doc;
        ImportBoreholeIntoDocument(doc, file, true);
        // The ID block's edit text, as a name for the document's file.
        const TDataPage* texts = doc.DefaultEditTextPage();
        for (int r = 1; texts && r < texts->RowCount(); ++r) {
            if (texts->Cell(r, 0).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                continue;
            const QString name = DocumentNameOfBorehole(texts->Cell(r, 1));
            const QDir folder(fuzz::WorkFolder() + QStringLiteral("/boreholes"));
            if (name.isEmpty() || QFileInfo(folder.filePath(name + QStringLiteral(".dat"))).absolutePath() !=
                                      folder.absolutePath()) {
                std::fprintf(stderr, "borehole name \"%s\" leaves the folder\n", qPrintable(name));
                std::abort();
            }
        }
    } catch (const EBoreholeFileError&) {
    }
    return 0;
}
