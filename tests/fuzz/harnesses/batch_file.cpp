// Fuzz harness: a batch command file (BATCH=...), read as the program reads
// it before a batch run, and its DEBUG report's lines made.
#include "FuzzSupport.h"

#include "foundation/Settings.h"
#include "shell/Commands.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("job.txt", data, size);
    try {
        TCommands c(QStringLiteral("BATCH=") + file, QStringLiteral("Corvane7 \"BATCH=") + file + QLatin1Char('"'),
                    96);
        if (c.ClassifyParameter() == 0) {
            c.ReadBatchFile();
            c.DebugReportLines(gLogSettings);
            c.AnyOutput();
        }
    }
    FUZZ_REFUSED
    return 0;
}
