/*
 * Writes columns through the store's writers and reads them back, checking that the content is the
 * same whether a column stays in memory or moves to files. The usual path is CreateColumnFiles, a
 * width for the kinds that carry one, the records with their text lines, close, and then
 * OpenColumnData with the title and kind. The memory bounds are static state of the store class,
 * so tests change them through MemoryBounds, which resets them at the end of its scope. Other
 * tests pin the record layouts, the rounding of value ranges and the choice of the temporary
 * folder.
 */
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextToBinary.h"
#include "platform/Bytes.h"

#include "CompilerTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Kind 8 rows here are two doubles, depth then value, and the width of 2 counts both. With the
// 4-byte width in front, n rows take 4 + 16n bytes, the figure the memory tests reckon with. A
// failed ASSERT leaves just this helper, not the calling test.
void writeCurve(TBinaryData& store, const QString& title, const std::vector<std::pair<double, double>>& rows)
{
    auto w = store.CreateColumnFiles(title, 8);
    ASSERT_TRUE(w);
    w->writeWidth(2);
    for (auto [d, v] : rows) {
        plat::ByteWriter b;
        b.f64(d);
        b.f64(v);
        w->writeRecord(b.data());
    }
    w->close();
}

// The column files in a folder, one string.
std::string ColumnFilesIn(const QString& folder)
{
    // QDir lists by name, so two listings of an unchanged folder give equal strings. Tests compare
    // a listing with an earlier one, which lets the folder hold column files from elsewhere.
    return QDir(folder)
        .entryList({QStringLiteral("QND*"), QStringLiteral("QNT*")}, QDir::Files | QDir::Hidden)
        .join(QLatin1Char(' '))
        .toStdString();
}

// A data file of a section of every kind and `named` more short sections,
// each under its own name.
QStringList ManySections(int named)
{
    // The end mark is taken out so that more sections can follow, and is put back after the last
    // one.
    QString text = QString::fromLatin1(compilertest::EverySectionData());
    text.remove(QStringLiteral("END-LOG:\n"));
    // The remainder picks the kind, and tests rely on it: 3 gives curve C3 with the value 3 at
    // depth 0, and 298 = 3 * 99 + 1 gives LITH section L298 described as "Sand 298."
    for (int i = 0; i < named; ++i) {
        const QString n = QString::number(i);
        if (i % 3 == 0)
            text += "CURVE:\tC" + n + "\n0\t" + n + "\n-10\t12.5\nEND-DATA:\n";
        else if (i % 3 == 1)
            text += "LITH:\tL" + n + "\n0\t-40\tsand\nSand " + n + ".^0/1/0\nEND-DATA:\n";
        else
            text += "TEXT-COLUMN:\tT" + n + "\n-10\tNote " + n + "^\nEND-DATA:\n";
    }
    return (text + "END-LOG:").split('\n');
}

// Uses the same name filters as ColumnFilesIn; the two have to change together.
qsizetype ColumnFileCount(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("QND*"), QStringLiteral("QNT*")}, QDir::Files | QDir::Hidden).size();
}

// Sets the store's memory bounds for a scope.
struct MemoryBounds {
    MemoryBounds(qint64 perColumn, qint64 total) { TBinaryData::SetMemoryBounds(perColumn, total); }
    // Goes back to the program's own bounds, not to those set before, so these scopes do not nest.
    ~MemoryBounds() { TBinaryData::ResetMemoryBounds(); }
    // A copy would reset the bounds when it went, while the first object's scope was still
    // running.
    MemoryBounds(const MemoryBounds&) = delete;
    MemoryBounds& operator=(const MemoryBounds&) = delete;
};

// The ways a column is kept: every column in files, a bound that long
// columns pass midway, and the program's own bounds.
struct KeepingCase {
    const char* name;
    // Both are in bytes. With 1000 a column, 24-byte rows behind a 4-byte width pass the bound at
    // row 42: 41 rows make 988 bytes, 42 make 1012.
    qint64 perColumn, total;
};
const KeepingCase kKeepings[] = {
    {"in files", 0, 0},
    {"moved midway", 1000, qint64(64) << 20},
    {"as the program keeps them", TBinaryData::kColumnMemoryBound, TBinaryData::kStoreMemoryBound},
};

} // namespace

// A data file of many short sections is held in memory: the store makes no
// temporary file for it, while it lives or after.
TEST(ColumnStore, ShortSectionsMakeNoTemporaryFiles)
{
    // 300 sections make 100 of each of the three kinds ManySections cycles through.
    const int named = 300;
    QString folder;
    std::string before;
    {
        TBinaryData store(true, 0, 0, 0, 0, 0);
        folder = store.TempFolder;
        before = ColumnFilesIn(folder);
        TTextToBinary parser(ManySections(named), QStringLiteral("many.dat"), &store);
        parser.Convert();
        ASSERT_EQ(parser.ErrorCode, 0) << parser.SectionText.toStdString() << " line " << parser.ErrorLine;
        // Greater, not equal, because the sections from EverySectionData are in the index as well.
        EXPECT_GT(store.Index().size(), std::size_t(named));
        EXPECT_EQ(ColumnFilesIn(folder), before);
        // And every column reads back.
        auto c = store.OpenColumnData(QStringLiteral("C3"), 8);
        ASSERT_TRUE(c);
        QByteArray rec;
        ASSERT_TRUE(c->readRecord(16, rec));
        plat::ByteReader r(rec);
        EXPECT_EQ(r.f64(), 0);
        EXPECT_EQ(r.f64(), 3);
        auto l = store.OpenColumnData(QStringLiteral("L298"), 5);
        ASSERT_TRUE(l);
        QString line;
        ASSERT_TRUE(l->readRecord(colfile::LithRecord::kSize, rec));
        ASSERT_TRUE(l->readTextLine(line));
        EXPECT_EQ(line, QStringLiteral("Sand 298."));
        EXPECT_EQ(ColumnFilesIn(folder), before);
        EXPECT_TRUE(store.Files().isEmpty());
        EXPECT_GT(store.ColumnsInMemory(), named);
    }
    // The store is gone by now, so this also catches a file made while it was being destroyed.
    EXPECT_EQ(ColumnFilesIn(folder), before);
}

// A column above the bound moves to its files (a binary one, and a text one
// for a kind with a companion) and reads back whole; the files go with the
// store. Once the store's columns together pass their bound, the column at
// hand moves too.
TEST(ColumnStore, ColumnsAboveTheBoundsMoveToFilesThatGoWithTheStore)
{
    MemoryBounds bounds(1000, 4000);
    // Declared outside the inner block, as the checks on the folder and the files go on after the
    // store is destroyed.
    QString folder;
    std::string before;
    QStringList files;
    {
        TBinaryData store(true, 0, -100, 0, 0, 0);
        folder = store.TempFolder;
        before = ColumnFilesIn(folder);
        const qsizetype beforeCount = ColumnFileCount(folder);
        std::vector<std::pair<double, double>> shortRows, longRows;
        for (int i = 0; i < 10; ++i)
            shortRows.push_back({-i, i});
        for (int i = 0; i < 100; ++i) // 4 + 1600 bytes
            longRows.push_back({-i, 2 * i});
        writeCurve(store, "SHORT", shortRows);
        EXPECT_EQ(ColumnFilesIn(folder), before);
        writeCurve(store, "LONG", longRows);
        EXPECT_EQ(store.Files().size(), 1);
        EXPECT_EQ(ColumnFileCount(folder), beforeCount + 1);
        // Just SHORT still counts, with 164 bytes; a column that has moved gives its memory back
        // to the total.
        EXPECT_EQ(store.Memory().used, 4 + 16 * 10);

        // Descriptions past the bound: the records and the companion move.
        auto w = store.CreateColumnFiles("TEXTS", 11);
        ASSERT_TRUE(w);
        for (int i = 0; i < 40; ++i) {
            // The 40 records come to 320 bytes, well under 1000. It is the lines, 34 or 35
            // characters each and 1390 together, that take the column past the bound.
            const double d = -i;
            w->writeDoubles(&d, 1);
            w->writeTextLine(QString("Description %1 ").arg(i) + QString(20, 'x'));
        }
        EXPECT_TRUE(w->inFiles());
        w->close();
        // One file for LONG and two for TEXTS, its records and its companion.
        EXPECT_EQ(store.Files().size(), 3);
        EXPECT_EQ(store.ColumnsInMemory(), 1);

        // The column was created as "LONG"; titles are matched without regard to case.
        auto r = store.OpenColumnData("long", 8);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Width, 2);
        for (const auto& [depth, value] : longRows) {
            const char* p = r->nextRecord(16);
            ASSERT_TRUE(p);
            plat::ByteReader br(p, 16, "column");
            EXPECT_EQ(br.f64(), depth);
            EXPECT_EQ(br.f64(), value);
        }
        EXPECT_FALSE(r->nextRecord(16));
        auto t = store.OpenColumnData("TEXTS", 11);
        ASSERT_TRUE(t);
        QString line;
        QByteArray rec;
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(t->readRecord(8, rec));
            ASSERT_TRUE(t->readTextLine(line));
            EXPECT_EQ(line, QString("Description %1 ").arg(i) + QString(20, 'x'));
        }
        EXPECT_FALSE(t->readTextLine(line));

        // Short columns up to the store's bound stay; the one that passes
        // it moves.
        for (int k = 0; k < 6; ++k)
            writeCurve(store, QString("PART%1").arg(k), std::vector<std::pair<double, double>>(50, {0, 1}));
        EXPECT_LE(store.Memory().used, 4000);
        // Each PART column takes 4 + 16 * 50 = 804 bytes. SHORT and four of them make 164 + 3216 =
        // 3380; a fifth would make 4184, so it moves, and so does the sixth for the same reason.
        // That leaves five columns in memory and adds two files to the three.
        EXPECT_EQ(store.ColumnsInMemory(), 1 + 4);
        files = store.Files();
        EXPECT_EQ(files.size(), 3 + 2);
        for (const QString& f : files)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_EQ(ColumnFilesIn(folder), before);
}

// With the program's own bounds a long curve moves to its files once it
// passes a megabyte, and one just under stays in memory; either reads back
// row for row.
TEST(ColumnStore, ALongCurvePastAMegabyteMovesToItsFiles)
{
    struct Case {
        const char* name;
        // 65535 rows make 4 + 1048560 = 1048564 bytes, 12 short of 1048576; 65537 rows make
        // 1048596, 20 past it.
        int rows;
        bool inFiles;
    };
    // 4 bytes of width and 16 a row.
    const Case cases[] = {
        {"just under a megabyte", (1 << 20) / 16 - 1, false},
        {"just past a megabyte", (1 << 20) / 16 + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBinaryData store(true, 0, -1e6, 0, 0, 0);
        auto w = store.CreateColumnFiles(QStringLiteral("LONG"), 8);
        ASSERT_TRUE(w);
        w->writeWidth(2);
        for (int i = 0; i < c.rows; ++i) {
            const double row[2] = {-0.01 * i, 0.5 * i};
            w->writeDoubles(row, 2);
        }
        // Asked before close, as the move happens while rows are being written.
        EXPECT_EQ(w->inFiles(), c.inFiles);
        w->close();
        EXPECT_EQ(store.Files().size(), c.inFiles ? 1 : 0);
        EXPECT_EQ(store.ColumnsInMemory(), c.inFiles ? 0 : 1);
        auto r = store.OpenColumnData(QStringLiteral("LONG"), 8);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Width, 2);
        int rows = 0;
        while (const char* p = r->nextRecord(16)) {
            plat::ByteReader br(p, 16, "column");
            // Exact comparison works because the same product of the same numbers is formed here
            // as when the row was written.
            ASSERT_EQ(br.f64(), -0.01 * rows);
            ASSERT_EQ(br.f64(), 0.5 * rows);
            ++rows;
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Title and kind together identify a column, so a second "GR" of another kind neither replaces nor
// hides the first.
TEST(ColumnStore, SameTitleDifferentKindsAreBothFound)
{
    TBinaryData store(true, 0, -100, 0, 0, 0);
    writeCurve(store, "GR", {{0, 1}, {-10, 2}});
    auto w = store.CreateColumnFiles("GR", 9);
    ASSERT_TRUE(w);
    w->writeWidth(3);
    colfile::IntervalRow row;
    row.top = 0;
    row.base = -5;
    row.values = {"12.5"};
    // The width passed to encode has to be the one in the header, since rowSize and decode are
    // given it again to find the row's length and its values.
    w->writeRecord(row.encode(3));
    w->close();

    auto r = store.OpenColumnData("gr", 9);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Width, 3);
    QByteArray rec;
    ASSERT_TRUE(r->readRecord(colfile::IntervalRow::rowSize(3), rec));
    plat::ByteReader br(rec);
    auto decoded = colfile::IntervalRow::decode(br, 3);
    EXPECT_EQ(decoded.values.value(0), "12.5");
    // No column of kind 13 was written, so the title alone must not be enough to open one.
    EXPECT_FALSE(store.OpenColumnData("gr", 13));
}

TEST(ColumnStore, MultiCurveRegistersColumnsAndFreesFileOnce)
{
    // Bounds of zero force a file even for a column that holds no more than its width.
    MemoryBounds inFiles(0, 0);
    QStringList files;
    {
        TBinaryData store(true, 0, -100, 0, 0, 0);
        // Kind 17 has no title of its own; each name is registered as a kind 8 column. All of them
        // share one file, and Column tells which double of the row is theirs: 0 is the depth, so
        // "A" is 1 and "B" is 2, which makes the width 3.
        auto w = store.CreateColumnFiles(QString(), 17, {"A", "B"});
        ASSERT_TRUE(w);
        w->writeWidth(3);
        w->close();
        auto a = store.OpenColumnData("a", 8);
        auto b = store.OpenColumnData("B", 8);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Column, 1);
        EXPECT_EQ(b->Column, 2);
        EXPECT_EQ(a->Width, 3);
        files = store.Files();
        EXPECT_EQ(files.size(), 1);
        EXPECT_TRUE(QFile::exists(files[0]));
    }
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

TEST(ColumnStore, MinMaxOfColumnWithoutDataFails)
{
    TBinaryData store(true, 0, -100, 0, 0, 0);
    // 1e308 stands for a missing value, so this column has rows but nothing to measure.
    writeCurve(store, "EMPTY", {{0, 1e308}, {-1, 1e308}});
    double mx = 0, mn = 0;
    // The maximum is passed ahead of the minimum, the reverse of NiceRange. On failure the two
    // come back as an inverted range, 1e27 for the minimum and -1e27 for the maximum.
    EXPECT_FALSE(store.ColumnMinMax("EMPTY", 8, mx, mn, false, true));
    EXPECT_EQ(mn, 1e27);
    EXPECT_EQ(mx, -1e27);

    // The missing value at -2 is passed over, and 3 to 23 is widened to 0 to 25, as NiceRange does
    // with the same numbers.
    writeCurve(store, "GR", {{0, 3}, {-1, 23}, {-2, 1e308}});
    EXPECT_TRUE(store.ColumnMinMax("GR", 8, mx, mn, false, true));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 25);
}

TEST(ColumnStore, NiceRangeExamples)
{
    struct Case { double min, max; bool linear; bool ok; double wantMin, wantMax; };
    const Case cases[] = {
        {3, 23, true, true, 0, 25},
        {23, 60, true, true, 20, 100},
        {-23, -3, true, true, -25, -2},
        {3, 23, false, true, 1, 100},
        {0, 23, false, true, 0.0001, 100},
        {0.5, 0.8, true, true, 0, 1},
        {5, 5, true, false, 5, 5},
        {-3, 0, false, false, -3, 0},
    };
    for (const Case& c : cases) {
        double mn = c.min, mx = c.max;
        // The range is changed in place. With `linear` false the ends go out to powers of ten, 3
        // to 23 becoming 1 to 100, and a lower end of 0, which has no logarithm, becomes 0.0001. A
        // refused range, such as 5 to 5, keeps its numbers.
        EXPECT_EQ(TBinaryData::NiceRange(mn, mx, false, c.linear), c.ok) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(mn, c.wantMin) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(mx, c.wantMax) << c.min << ".." << c.max;
    }
    double mn = 3, mx = 23;
    // The third argument turns the range over, so the larger end comes back in the first variable.
    EXPECT_TRUE(TBinaryData::NiceRange(mn, mx, true, true));
    EXPECT_EQ(mn, 25);
    EXPECT_EQ(mx, 0);
}

TEST(ColumnStore, TruncatedRecordIsAnErrorNamingTheColumn)
{
    TBinaryData store(true, 0, -100, 0, 0, 0);
    auto w = store.CreateColumnFiles("LITHO", 5);
    colfile::LithRecord rec;
    rec.keyword = "sand";
    // Keeps 50 of the record's 96 bytes. A read that finds part of a record has to throw;
    // returning false is for a column that ends between records.
    w->writeRecord(rec.encode().left(50));
    w->writeTextLine("desc");
    w->close();
    auto r = store.OpenColumnData("litho", 5);
    ASSERT_TRUE(r);
    QByteArray out;
    try {
        r->readRecord(colfile::LithRecord::kSize, out);
        FAIL() << "no error";
    } catch (const plat::FormatError& e) {
        // The lower-case title is the one given to OpenColumnData, not the one the column was
        // created with.
        EXPECT_TRUE(e.message().contains("litho"));
    }
}

// Readers ask for a record by its fixed size, so an empty record has to encode to the full length.
// A changed number here means a changed layout.
TEST(ColumnFiles, RecordSizesMatchLayouts)
{
    EXPECT_EQ(colfile::EditTextRecord{}.encode().size(), 186);
    EXPECT_EQ(colfile::LithRecord{}.encode().size(), 96);
    EXPECT_EQ(colfile::OrientationRecord{}.encode().size(), 24);
    EXPECT_EQ(colfile::FillBarRecord{}.encode().size(), 80);
    EXPECT_EQ(colfile::SymbolRecord{}.encode().size(), 296);
    EXPECT_EQ(colfile::BitmapRecord{}.encode().size(), 1056);
    EXPECT_EQ(colfile::WellRecord{}.encode().size(), 360);
    EXPECT_EQ(colfile::VertTextRecord{}.encode().size(), 272);
    EXPECT_EQ(colfile::HorzLineRecord{}.encode().size(), 16);
    EXPECT_EQ(colfile::NoteRecord{}.encode().size(), 65);
    EXPECT_EQ(colfile::TadpoleRecord{}.encode().size(), 40);
    EXPECT_EQ(colfile::ScaleTableRecord{}.encode().size(), 32);
    EXPECT_EQ(colfile::IntervalRow{}.encode(5).size(), 784);

    colfile::LithRecord l;
    l.top = -10;
    l.keyword = QString(70, 'x');
    l.contactColor = 255;
    l.contactWidth = 2;
    l.contactStyle = 3;
    QByteArray b = l.encode();
    // Byte 16 follows the two 8-byte depths and holds the keyword's length: 70 characters are cut
    // to 60.
    EXPECT_EQ(quint8(b[16]), 60); // cut to the field
    // The colour starts at byte 80, low byte first, with the width at 84 and the style at 88.
    EXPECT_EQ(quint8(b[80]), 255);
    EXPECT_EQ(quint8(b[84]), 2);
    EXPECT_EQ(quint8(b[88]), 3);
}

TEST(ColumnStore, TemporaryFolderFallsBackToTheApplicationFolder)
{
    QTemporaryDir app;
    // The first folder is taken if it can be used, otherwise the second. Either comes back
    // absolute and with a closing slash.
    EXPECT_EQ(TBinaryData::ChooseTempFolder(app.path(), QString()), QDir(app.path()).absolutePath() + '/');
    EXPECT_EQ(TBinaryData::ChooseTempFolder(QString(), app.path()), QDir(app.path()).absolutePath() + '/');
    // "gone" was not created, and a folder that does not exist is passed over just like an empty
    // name.
    EXPECT_EQ(TBinaryData::ChooseTempFolder(app.filePath("gone"), app.path()), QDir(app.path()).absolutePath() + '/');
    try {
        TBinaryData::ChooseTempFolder(QString(), app.filePath("gone"));
        ADD_FAILURE() << "no folder must be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to create a path for temporary files.");
    }
}

TEST(ColumnStore, LongColumnsAreWrittenTurnedAndReadBackAcrossBlocks)
{
    // More rows than one block holds, in odd and even counts, turned over in
    // the file and read back through the block buffer.
    for (const KeepingCase& keeping : kKeepings)
    for (int rows : {0, 1, 2, 7, 40001, 70000}) {
        SCOPED_TRACE(keeping.name);
        MemoryBounds bounds(keeping.perColumn, keeping.total);
        TBinaryData store(true, 0, -100, 0, 0, 0);
        auto w = store.CreateColumnFiles("CURVE", 8);
        ASSERT_TRUE(w);
        w->writeWidth(3);
        // Marks the end of the 4-byte width, so that turning the rows leaves the header where it
        // is.
        const qint64 start = w->bytesWritten();
        EXPECT_EQ(start, 4);
        // At 24 bytes a row, 40001 rows make 960028 bytes and stay in memory under the program's
        // own bounds, while 70000 make 1680004 and move to files, so both paths are turned over.
        for (int i = 0; i < rows; ++i) {
            const double row[3] = {double(i), i * 0.5, -double(i)};
            w->writeDoubles(row, 3);
        }
        w->reverseRecords(start, 24);
        w->close();
        auto r = store.OpenColumnData("CURVE", 8);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Width, 3);
        int n = 0;
        while (const char* p = r->nextRecord(24)) {
            plat::ByteReader br(p, 24, "column");
            // The last row written is read first: of 7 rows, n = 0 must give 6, and the middle
            // row, 3, stays in place.
            const double expect = double(rows - 1 - n);
            ASSERT_EQ(br.f64(), expect) << rows << " " << n;
            ASSERT_EQ(br.f64(), expect * 0.5);
            ASSERT_EQ(br.f64(), -expect);
            ++n;
        }
        EXPECT_EQ(n, rows);
        EXPECT_TRUE(r->atEnd());
    }
}

TEST(ColumnStore, DroppedRowsAndCompanionLinesReadBack)
{
    for (const KeepingCase& keeping : kKeepings) {
    SCOPED_TRACE(keeping.name);
    MemoryBounds bounds(keeping.perColumn, keeping.total);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    auto w = store.CreateColumnFiles("TEXTS", 11);
    ASSERT_TRUE(w);
    QStringList lines;
    for (int i = 0; i < 20000; ++i) {
        const double d = -i;
        w->writeDoubles(&d, 1);
        // The tail runs from 0 to 49 characters, so lines differ in length, and the accented
        // letter checks that text outside ASCII survives.
        lines << QString("Line %1 \u00e9").arg(i) + QString(i % 50, 'x');
        w->writeTextLine(lines.back());
    }
    // Taken before the extra record, so that truncate can cut back to exactly this point.
    const qint64 keep = w->bytesWritten();
    const double extra = 99;
    w->writeDoubles(&extra, 1);
    // The extra record had no text line; dropping it leaves 20000 records to 20000 lines, and the
    // loop below depends on that pairing.
    w->truncate(keep);
    w->close();
    auto r = store.OpenColumnData("TEXTS", 11);
    ASSERT_TRUE(r);
    QByteArray rec;
    QString line;
    int n = 0;
    while (r->readRecord(8, rec)) {
        ASSERT_TRUE(r->readTextLine(line));
        ASSERT_EQ(line, lines[n]);
        ++n;
    }
    EXPECT_EQ(n, 20000);
    EXPECT_FALSE(r->readTextLine(line));
    }
}
