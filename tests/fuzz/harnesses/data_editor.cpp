// Fuzz harness: a data file read into the data editor's pages, written back
// and read again, and compiled from the pages with a design holding every
// body column kind, as the editor's compile does; the log is drawn (first
// and last pages).
#include "FuzzSupport.h"

#include "dataeditor/DataCompile.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "foundation/Settings.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    gLogSettings.FilesFormat = fuzz::SourceFile("tests/design/data/body_columns.ldfx");
    gLogSettings.CompileScale = 50;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.dat", data, size);
    TDataDocument doc;
    try {
        ReadDataFile(doc, file);
    } catch (const std::exception&) {
        // The editor shows the reader's refusal and keeps what it read.
    }
    // What the editor writes it reads back without refusal. (Written and
    // read again, a damaged file need not give the same lines: a section
    // without titles followed by one of the same name is merged into one
    // page, which the next save writes differently.)
    {
        TDataDocument again;
        try {
            ReadDataLines(again, DataFileLines(doc, false));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the editor's own file is refused: %s\n", e.what());
            std::abort();
        }
        DataFileLines(again, false);
    }
    const QString log = fuzz::WorkFolder() + QStringLiteral("/editor.qnt");
    try {
        if (CompileDocumentToFile(doc, fuzz::WorkFolder(), log))
            fuzz::RenderLog(log, 2);
    }
    FUZZ_REFUSED
    QFile::remove(log);
    return 0;
}
