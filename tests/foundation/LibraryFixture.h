#pragma once
// The fixture of the library window tests: copies of the shipped pattern,
// symbol and raster-symbol libraries in a folder of the test's own, named by
// the settings, with the raster symbols loaded; after the test the settings,
// the window hooks and the open libraries are as they were, and a recording
// responder answers every message meanwhile.

#include "LibraryTestHelpers.h"
#include "support/RecordingResponder.h"

#include "foundation/PatternLibrary.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/ui/LibraryWindowHooks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace libtest {

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* n : {"Tarnwick.Pat", "Tarnwick.Sym", "Tarnwick.Rsf"})
            ASSERT_TRUE(QFile::copy(SystemFile(QString::fromLatin1(n)), dir.filePath(QString::fromLatin1(n))));
        pat = dir.filePath(QStringLiteral("Tarnwick.Pat"));
        sym = dir.filePath(QStringLiteral("Tarnwick.Sym"));
        rsf = dir.filePath(QStringLiteral("Tarnwick.Rsf"));
        keep = gLogSettings;
        gLogSettings.FilesVectorPatterns = pat;
        gLogSettings.FilesVectorSymbols = sym;
        raster.LoadFromFile(rsf);
        gRasterSymbols = &raster;
    }
    void TearDown() override
    {
        gLogSettings = keep;
        gRasterSymbols = nullptr;
        ResetLibraryWindowHooks();
        ClosePatternLibraries();
        CloseSymbolLibraries();
    }
    QTemporaryDir dir;
    QString pat, sym, rsf;
    TLogEdRecord keep;
    TBMPList raster;
    test::ScopedRecordingResponder answers;
};

} // namespace libtest
