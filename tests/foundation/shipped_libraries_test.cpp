// The libraries the programs ship: they open without repair, hold the
// standard patterns and symbols, and are drawn on one sheet for review
// (written to shipped_libraries.png in the build folder).
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"

#include "foundation/PatternLibrary.h"
#include "foundation/Pictures.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolLibrary.h"

#include "platform/QPainterCanvas.h"

#include <QTemporaryDir>

using libtest::SystemFile;

namespace {

// Gives each test its own copies of the three libraries. An ASSERT that fails in SetUp keeps the
// test body from running, so a missing library shows up as a failed copy and not as a wrong count.
class ShippedLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Work on copies: opening a library may write to it.
        ASSERT_TRUE(dir.isValid());
        for (const char* n : {"Tarnwick.Pat", "Tarnwick.Sym", "Tarnwick.Rsf"}) {
            const QString name = QString::fromLatin1(n);
            ASSERT_TRUE(QFile::copy(SystemFile(name), dir.filePath(name))) << n;
        }
        pat = dir.filePath(QStringLiteral("Tarnwick.Pat"));
        sym = dir.filePath(QStringLiteral("Tarnwick.Sym"));
        rsf = dir.filePath(QStringLiteral("Tarnwick.Rsf"));
    }
    void TearDown() override
    {
        // The libraries are closed before the temporary folder is deleted with the fixture. The
        // global is cleared because ReviewSheet points it at a list on its own stack.
        ClosePatternLibraries();
        CloseSymbolLibraries();
        gRasterSymbols = nullptr;
    }
    QTemporaryDir dir;
    QString pat, sym, rsf;
};

TEST_F(ShippedLibrariesTest, OpenWithoutRepairAndHoldTheStandardSets)
{
    libtest::MessageCapture messages;
    int patterns = 0;
    // Patterns are counted from 1 but symbols from 0, since record 0 of a symbol library can hold
    // a symbol.
    for (int i = 1; i <= 1000; ++i)
        patterns += PatternIsEmpty(pat, i) ? 0 : 1;
    int symbols = 0;
    for (int i = 0; i <= 1000; ++i)
        symbols += SymbolIsEmpty(sym, i) ? 0 : 1;
    TBMPList rasters;
    rasters.LoadFromFile(rsf);
    // Expanding a short library or meeting a damaged one produces a message, so silence here means
    // that the files were taken as they are.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_GE(patterns, 40);
    EXPECT_GE(symbols, 30);
    EXPECT_GE(rasters.Count(), 3);
    // Every pattern's segments lie in its cell, as the pattern editor keeps them.
    pattern_object lib(pat);
    for (int i = 1; i <= 1000; ++i) {
        lib.ReadPattern(i);
        const TPatternRecord& r = lib.Pattern();
        // Fatal, so that a record with too large a count ends the test before its segments are
        // indexed.
        ASSERT_LE(r.count, 50);
        for (int s = 0; s < r.segmentCount(); ++s) {
            const TPatternSegment& g = r.segments[std::size_t(s)];
            EXPECT_TRUE(g.x1 >= 0 && g.x2 >= 0 && g.x1 <= r.cellWidth && g.x2 <= r.cellWidth) << i;
            EXPECT_TRUE(g.y1 >= 0 && g.y2 >= 0 && g.y1 <= r.cellHeight && g.y2 <= r.cellHeight) << i;
        }
    }
}

TEST_F(ShippedLibrariesTest, BrushBitmapsAreEightByEightMonochrome)
{
    for (const char* n : {"PSHADE1", "PSHADE2", "PSHADE3", "PSHADE4", "PSHADE5", "SLANT", "LIMESTONE", "GRANITE"}) {
        SCOPED_TRACE(n);
        const QImage img = LoadPicture(SystemFile(QString::fromLatin1(n) + QStringLiteral(".bmp")));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(8, 8));
        // One bit per pixel, that is, two colours.
        EXPECT_EQ(img.depth(), 1);
    }
}

TEST_F(ShippedLibrariesTest, ReviewSheet)
{
    const int cell = 120, boxH = 70;
    // 8 columns of 120 make 960 pixels. The height is five pattern rows of 94, six rows of 70 for
    // the symbols, and 40 spare: 930.
    plat::BitmapCanvas canvas(8 * cell, 5 * (boxH + 24) + 6 * 70 + 40);
    plat::Font font;
    font.face = QStringLiteral("Arial");
    font.height = -11;
    canvas.setFont(font);
    canvas.setBkMode(plat::bkTransparent);
    int drawn = 0;
    // Stops at 40 patterns, which fills the five rows of eight. Empty records are passed over and
    // take up no cell.
    for (int i = 1; drawn < 40 && i <= 1000; ++i) {
        if (PatternIsEmpty(pat, i))
            continue;
        // The cell follows from the number drawn so far and not from the record number: with 9
        // drawn, the next is in column 1, row 1, at x = 128 and y = 102.
        const int x = (drawn % 8) * cell + 8;
        const int y = (drawn / 8) * (boxH + 24) + 8;
        canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
        DrawPatternFileClipped(pat, canvas, MakePatternFill(i, plat::clWhite, plat::clBlack, 3.0, 0), x, y,
                               x + cell - 16, y + boxH, true);
        canvas.textOut(x, y + boxH + 4, QString::number(i));
        ++drawn;
    }
    EXPECT_EQ(drawn, 40);
    int sy = 5 * (boxH + 24) + 20;
    int n = 0;
    for (int i = 0; i <= 1000; ++i) {
        if (SymbolIsEmpty(sym, i))
            continue;
        // 14 symbols of 68 pixels take 952 of the 960.
        const int x = (n % 14) * 68 + 8;
        const int y = sy + (n / 14) * 68;
        DrawSymbolRef(sym, canvas, {x, y, x + 48, y + 48}, QString::number(i), false);
        canvas.textOut(x, y + 50, QString::number(i));
        ++n;
    }
    TBMPList rasters;
    rasters.LoadFromFile(rsf);
    // Raster references are looked up through this global, so it must be set before the loop below
    // draws them.
    gRasterSymbols = &rasters;
    // Adding 13 rounds the number of symbol rows up: 30 symbols give 43 / 14 = 3 rows, so the
    // raster row starts at 490 + 204 + 10 = 704.
    const int ry = sy + ((n + 13) / 14) * 68 + 10;
    for (int i = 0; i < rasters.Count(); ++i) {
        const int x = i * 68 + 8;
        DrawSymbolRef(sym, canvas, {x, ry, x + 48, ry + 48},
                      TBMPList::MakeSymbolRef({rasters.Name(i), plat::RGB(160, 0, 0), plat::clWhite, true}), false);
    }
    const QString out = QStringLiteral(CORVANE_BINARY_DIR "/shipped_libraries.png");
    EXPECT_TRUE(canvas.image().save(out));
}

} // namespace
