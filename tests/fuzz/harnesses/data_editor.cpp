// Fuzz harness: a data file read into the data editor's pages, written back
// and read again (saved twice, it writes the same lines), and compiled from
// the pages with a design holding every body column kind, as the editor's
// compile does; the log is drawn (first and last pages).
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
    // What the editor saves it opens again without refusal, and from the
    // second save on a file opened and saved again is written the same.
    // (The first save may tidy a damaged file: sections of one name are
    // merged into one page.)
    const QString saved = fuzz::WorkFolder() + QStringLiteral("/saved.dat");
    QFile::remove(saved);
    if (!WriteDataFile(doc, saved, false)) {
        std::fprintf(stderr, "the editor cannot save what it opened\n");
        std::abort();
    }
    QStringList lines = DataFileLines(doc, false);
    for (int round = 0; round < 2; ++round) {
        TDataDocument again;
        try {
            ReadDataFile(again, saved);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the editor's own file is refused: %s\n", e.what());
            std::abort();
        }
        const QStringList back = DataFileLines(again, false);
        if (round == 1 && back != lines) {
            int i = 0;
            while (i < lines.size() && i < back.size() && lines[i] == back[i])
                ++i;
            std::fprintf(stderr, "the editor's own file reads back different at line %d:\n[%s]\n[%s]\n", i + 1,
                         qPrintable(lines.value(i).left(200)), qPrintable(back.value(i).left(200)));
            std::abort();
        }
        lines = back;
        QFile::remove(saved);
        WriteDataFile(again, saved, false);
    }
    QFile::remove(saved);
    QFile::remove(fuzz::WorkFolder() + QStringLiteral("/saved.~da"));
    const QString log = fuzz::WorkFolder() + QStringLiteral("/editor.qnt");
    try {
        if (CompileDocumentToFile(doc, fuzz::WorkFolder(), log))
            fuzz::RenderLog(log, 2);
    }
    FUZZ_REFUSED
    QFile::remove(log);
    return 0;
}
