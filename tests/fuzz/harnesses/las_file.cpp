// Fuzz harness: a LAS file, read through the header, scan and data passes
// and imported into a data document as the data editor's LAS import does.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LasReader.h"

#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.las", data, size);
    try {
        TLASReader reader;
        QString version;
        QStringList curves, parameters, well;
        double start = 0, stop = 0;
        int depthUnit = 0;
        bool wrap = false;
        if (reader.ReadHeader(file, version, curves, parameters, well, stop, start, depthUnit, wrap)) {
            const int count = reader.CurveCount();
            std::vector<TLasMinMax> minMax;
            reader.ScanMinMax(minMax, count - 1, true);
            reader.CurveSelection.assign(size_t(count), 1);
            reader.SelectedCount = count;
            std::vector<double> values;
            if (count >= 2)
                reader.ReadData(values);
        }
        TDataDocument doc;
        ImportLasFile(doc, file);
    }
    FUZZ_REFUSED
    return 0;
}
