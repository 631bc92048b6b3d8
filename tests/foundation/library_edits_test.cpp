// Edits of the pattern and symbol libraries: one record saved safely, range
// imports and moves, and the refusals that leave a library as it was.
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"
#include "support/PermissionsApply.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolLibrary.h"
#include "platform/QPainterCanvas.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

using libtest::MessageCapture;
using libtest::ReadBytes;
using libtest::WriteBytes;

namespace {

// A record whose bytes tell records apart: `n` segments of distinct values.
TPatternRecord NumberedPattern(int n)
{
    TPatternRecord r;
    r.count = std::uint16_t(1 + n % 7);
    r.cellWidth = std::uint16_t(1 + n % 13);
    r.cellHeight = std::uint16_t(1 + n % 11);
    for (int i = 0; i < r.count; ++i)
        r.segments[size_t(i)] = TPatternSegment{std::int8_t(i), std::int8_t(n % 15), std::int8_t(i + 1), std::int8_t(n % 14)};
    return r;
}

TSymbolRecord NumberedSymbol(int n)
{
    TSymbolRecord r;
    r.count = std::uint16_t(1 + n % 5);
    for (int i = 0; i < r.count; ++i)
        r.segments[size_t(i)] = TSymbolSegment{std::int8_t(-i), std::int8_t(n % 10), std::int8_t(i), std::int8_t(-(n % 9))};
    return r;
}

// A library of `records` records, record n built by `make(n)` (record 0 and
// odd numbers left empty when `sparse`).
template <class Make>
QByteArray Library(int records, Make make, int recordSize)
{
    QByteArray bytes;
    for (int n = 0; n < records; ++n) {
        QByteArray rec = make(n).toBytes();
        EXPECT_EQ(rec.size(), recordSize);
        bytes.append(rec);
    }
    return bytes;
}

QByteArray Record(const QByteArray& library, int n, int size)
{
    return library.mid(qsizetype(n) * size, size);
}

class LibraryEdits : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClosePatternLibraries();
        CloseSymbolLibraries();
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    MessageCapture messages;
};

} // namespace

TEST_F(LibraryEdits, PatternRangeImportCopiesRecordsByteForByte)
{
    const QString source = Path("source.pat"), target = Path("target.pat");
    WriteBytes(source, Library(1001, NumberedPattern, kPatternRecordSize));
    WriteBytes(target, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    const QByteArray sourceBefore = ReadBytes(source);

    EXPECT_EQ(ImportPatternRange(source, target, 1, 10, 101), 10);
    const QByteArray after = ReadBytes(target);
    ASSERT_EQ(after.size(), 1001 * kPatternRecordSize);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Record(after, 101 + i, kPatternRecordSize), Record(sourceBefore, 1 + i, kPatternRecordSize)) << i;
    // Nothing else changed, and the source was only read.
    for (int n : {0, 1, 10, 100, 111, 1000})
        EXPECT_EQ(Record(after, n, kPatternRecordSize), TPatternRecord{}.toBytes()) << n;
    EXPECT_EQ(ReadBytes(source), sourceBefore);
}

TEST_F(LibraryEdits, PatternRangeImportStopsAtTheLastPattern)
{
    const QString source = Path("source.pat"), target = Path("target.pat");
    WriteBytes(source, Library(1001, NumberedPattern, kPatternRecordSize));
    WriteBytes(target, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    // From 10 to 20 into 995: only 10 to 15 fit, as 995 to 1000.
    EXPECT_EQ(ImportPatternRange(source, target, 10, 20, 995), 6);
    const QByteArray after = ReadBytes(target);
    EXPECT_EQ(after.size(), 1001 * kPatternRecordSize); // no record beyond 1000
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Record(after, 995 + i, kPatternRecordSize), NumberedPattern(10 + i).toBytes()) << i;
    EXPECT_EQ(Record(after, 994, kPatternRecordSize), TPatternRecord{}.toBytes());
}

TEST_F(LibraryEdits, PatternRangeImportWritesOnlyWhatTheSourceHolds)
{
    // A short source (records 0 to 4) and a short target that is expanded.
    const QString source = Path("short.pat"), target = Path("target.pat");
    WriteBytes(source, Library(5, NumberedPattern, kPatternRecordSize));
    const TPatternRecord kept = NumberedPattern(999);
    WriteBytes(target, Library(3, [&](int) { return kept; }, kPatternRecordSize));
    EXPECT_EQ(ImportPatternRange(source, target, 3, 8, 20), 2);
    const QByteArray after = ReadBytes(target);
    ASSERT_EQ(after.size(), 1001 * kPatternRecordSize);
    EXPECT_EQ(Record(after, 20, kPatternRecordSize), NumberedPattern(3).toBytes());
    EXPECT_EQ(Record(after, 21, kPatternRecordSize), NumberedPattern(4).toBytes());
    EXPECT_EQ(Record(after, 22, kPatternRecordSize), TPatternRecord{}.toBytes());
    EXPECT_EQ(Record(after, 2, kPatternRecordSize), kept.toBytes());
}

TEST_F(LibraryEdits, RefusedPatternImportsWriteNothing)
{
    const QString source = Path("source.pat"), target = Path("target.pat");
    WriteBytes(source, Library(1001, NumberedPattern, kPatternRecordSize));
    WriteBytes(target, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    const QByteArray before = ReadBytes(target);
    struct Case {
        const char* what;
        QString source;
        int from, to, insertAt;
        QString message;
    };
    const Case cases[] = {
        {"end before start", source, 20, 10, 1,
         QStringLiteral("The starting pattern index can't be greater than the ending index.")},
        {"same file by another path", dir.path() + QStringLiteral("/./sub/../target.pat"), 1, 5, 50,
         QStringLiteral("Use the Edit Pattern/Import when the patterns are in the same file.")},
        {"insertion beyond 1000", source, 1, 5, 1001, QStringLiteral("Pattern numbers run from 1 to 1000.")},
        {"missing source", Path("gone.pat"), 1, 5, 50, QStringLiteral("Error 1034, Loading Pattern File \"%1\"").arg(Path("gone.pat"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ImportPatternRange(c.source, target, c.from, c.to, c.insertAt);
            ADD_FAILURE() << "not refused";
        } catch (const ELibraryError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(ReadBytes(target), before);
    }
}

// Names are compared as the file system compares them: Lib.pat and lib.pat
// of one folder are two files here, a hard link is the same file.
TEST_F(LibraryEdits, PatternImportComparesNamesAsTheFileSystemDoes)
{
    const QString source = Path("Lib.pat"), target = Path("lib.pat");
    WriteBytes(source, Library(1001, NumberedPattern, kPatternRecordSize));
    WriteBytes(target, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    EXPECT_FALSE(SameLibraryFile(source, target));
    EXPECT_EQ(ImportPatternRange(source, target, 1, 3, 10), 3);
    EXPECT_EQ(Record(ReadBytes(target), 10, kPatternRecordSize), NumberedPattern(1).toBytes());

    ASSERT_TRUE(QFile::link(target, Path("alias.pat"))); // a symbolic link
    EXPECT_TRUE(SameLibraryFile(Path("alias.pat"), target));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(Path("hard.pat")).constData()), 0);
    EXPECT_TRUE(SameLibraryFile(Path("hard.pat"), target));
    const QByteArray before = ReadBytes(target);
    EXPECT_THROW(ImportPatternRange(Path("hard.pat"), target, 1, 3, 20), ELibraryError);
    EXPECT_EQ(ReadBytes(target), before);
    // A name that does not exist yet is compared with case.
    EXPECT_FALSE(SameLibraryFile(Path("NEW.pat"), Path("new.pat")));
    EXPECT_TRUE(SameLibraryFile(Path("new.pat"), dir.path() + "/x/../new.pat"));
}

// An import takes records only from a library of its kind: a source of
// other bytes (random bytes, a library of the other kind, whole records one
// of which holds more segments than a record can) is refused naming it
// before one record is written, and the target stays byte for byte.
TEST_F(LibraryEdits, ImportsRefuseASourceThatIsNoLibraryOfTheirKind)
{
    QByteArray noise(20000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QByteArray tooMany = Library(12, NumberedPattern, kPatternRecordSize);
    tooMany[5 * kPatternRecordSize] = char(200); // record 5 would hold 200 segments
    const QByteArray symbols = Library(1001, NumberedSymbol, kSymbolRecordSize);
    const QString pat = Path("target.pat"), sym = Path("target.sym");
    WriteBytes(pat, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    WriteBytes(sym, Library(1001, [](int) { return TSymbolRecord{}; }, kSymbolRecordSize));
    const QByteArray patBefore = ReadBytes(pat), symBefore = ReadBytes(sym);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"noise.pat", noise}, Case{"records.pat", tooMany}, Case{"symbols.pat", symbols}}) {
        SCOPED_TRACE(c.name);
        const QString source = Path(c.name);
        WriteBytes(source, c.bytes);
        try {
            ImportPatternRange(source, pat, 1, 1000, 1);
            ADD_FAILURE() << "imported patterns from " << c.name;
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(e.message().contains(source)) << e.message().toStdString();
        }
        EXPECT_EQ(ReadBytes(pat), patBefore);
        if (c.bytes != symbols) {
            EXPECT_THROW(ImportSymbolRange(source, sym, 1, 100, 1), ELibraryError);
            EXPECT_EQ(ReadBytes(sym), symBefore);
        }
    }
}

TEST_F(LibraryEdits, SymbolMoveEmptiesTheSourceAndFillsTheDestination)
{
    const QString file = Path("lib.sym");
    WriteBytes(file, Library(1001, NumberedSymbol, kSymbolRecordSize));
    const QByteArray before = ReadBytes(file);
    MoveSymbolRange(file, 5, 6, 20);
    const QByteArray after = ReadBytes(file);
    EXPECT_EQ(Record(after, 20, kSymbolRecordSize), Record(before, 5, kSymbolRecordSize));
    EXPECT_EQ(Record(after, 21, kSymbolRecordSize), Record(before, 6, kSymbolRecordSize));
    symbol_object lib(file);
    for (int n : {5, 6}) {
        lib.ReadSymbol(n);
        EXPECT_EQ(lib.Symbol().count, 0) << n;
        EXPECT_TRUE(SymbolIsEmpty(file, n)) << n;
    }
    EXPECT_EQ(Record(after, 4, kSymbolRecordSize), Record(before, 4, kSymbolRecordSize));
    EXPECT_EQ(Record(after, 7, kSymbolRecordSize), Record(before, 7, kSymbolRecordSize));
    EXPECT_EQ(Record(after, 22, kSymbolRecordSize), Record(before, 22, kSymbolRecordSize));
}

TEST_F(LibraryEdits, OverlappingOrOverlongSymbolRangesAreRefusedWhole)
{
    const QString file = Path("lib.sym"), other = Path("other.sym");
    WriteBytes(file, Library(1001, NumberedSymbol, kSymbolRecordSize));
    WriteBytes(other, Library(1001, NumberedSymbol, kSymbolRecordSize));
    const QByteArray before = ReadBytes(file);
    struct Case {
        const char* what;
        int start, end, dest;
        bool overlap; // else past 1000
    };
    const Case cases[] = {
        {"destination inside the source, after its start", 5, 10, 7, true},
        {"destination ending inside the source", 5, 10, 2, true},
        {"onto itself", 5, 5, 5, true},
        {"past 1000", 990, 999, 995, false},
        {"source past 1000", 999, 1001, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString problem = SymbolMoveProblem(c.start, c.end, c.dest);
        EXPECT_TRUE(problem.contains(c.overlap ? QStringLiteral("overlaps") : QStringLiteral("past symbol 1000")))
            << problem.toStdString();
        EXPECT_THROW(MoveSymbolRange(file, c.start, c.end, c.dest), ELibraryError);
        EXPECT_EQ(ReadBytes(file), before);
        // An import from the same file is refused alike; from another file
        // only a range past 1000 is.
        EXPECT_THROW(ImportSymbolRange(file, file, c.start, c.end, c.dest), ELibraryError);
        EXPECT_EQ(SymbolImportProblem(other, file, c.start, c.end, c.dest).isEmpty(), c.overlap);
        EXPECT_EQ(ReadBytes(file), before);
    }
    // Adjacent ranges do not overlap.
    EXPECT_TRUE(SymbolMoveProblem(5, 10, 11).isEmpty());
    EXPECT_TRUE(SymbolMoveProblem(5, 10, 1000 - 5).isEmpty());
}

TEST_F(LibraryEdits, SymbolRangeImportCopiesFromAnotherLibrary)
{
    const QString source = Path("source.sym"), target = Path("target.sym");
    WriteBytes(source, Library(1001, NumberedSymbol, kSymbolRecordSize));
    WriteBytes(target, Library(1001, [](int) { return TSymbolRecord{}; }, kSymbolRecordSize));
    EXPECT_EQ(ImportSymbolRange(source, target, 1, 3, 500), 3);
    const QByteArray after = ReadBytes(target);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Record(after, 500 + i, kSymbolRecordSize), NumberedSymbol(1 + i).toBytes());
    EXPECT_EQ(Record(after, 503, kSymbolRecordSize), TSymbolRecord{}.toBytes());

    // A missing source names the library and writes nothing.
    messages.messages.clear();
    EXPECT_THROW(ImportSymbolRange(Path("gone.sym"), target, 1, 3, 600), ESilentAbort);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages.front().text.contains(Path("gone.sym")));
    EXPECT_EQ(ReadBytes(target), after);
}

// A save that fails midway (the file may not grow) leaves the old library
// whole and readable.
TEST_F(LibraryEdits, AFailedSaveLeavesTheOldLibraryWhole)
{
    const QString file = Path("lib.pat");
    WriteBytes(file, Library(1001, NumberedPattern, kPatternRecordSize));
    const QByteArray before = ReadBytes(file);
    TPatternRecord changed = NumberedPattern(3);
    changed.count = 1;
    changed.segments[0] = TPatternSegment{0, 0, 9, 9};

    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        SavePatternRecord(file, 3, changed);
    } catch (const ELibraryError& e) {
        threw = true;
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lib.pat")}); // no leftovers

    // Without the limit the same save goes through.
    SavePatternRecord(file, 3, changed);
    pattern_object lib(file);
    lib.ReadPattern(3);
    EXPECT_EQ(lib.Pattern(), changed);
}

// The library objects write a record as the editors do: the library is
// replaced whole through the safe writer (a new file, every other byte as it
// was), never changed in place, and the object reads on in the new file. A
// write that fails leaves the old library whole and names it.
TEST_F(LibraryEdits, TheLibraryObjectsWriteARecordByReplacingTheLibrary)
{
    struct Way {
        const char* name;
        int recordSize;
        QByteArray library;
        QByteArray written; // the record written as record 700
        std::function<QByteArray(const QString& file, int index)> write; // returns what the object reads back
    };
    const std::vector<Way> ways = {
        {"symbol_object::WriteSymbol", kSymbolRecordSize, Library(1001, NumberedSymbol, kSymbolRecordSize),
         NumberedSymbol(4).toBytes(),
         [](const QString& file, int index) {
             symbol_object lib(file);
             lib.Symbol() = NumberedSymbol(4);
             lib.WriteSymbol(index);
             lib.ReadSymbol(index - 1);
             lib.ReadSymbol(index);
             return lib.Symbol().toBytes();
         }},
        {"pattern_object::WritePattern", kPatternRecordSize, Library(1001, NumberedPattern, kPatternRecordSize),
         NumberedPattern(4).toBytes(),
         [](const QString& file, int index) {
             pattern_object lib(file);
             lib.Pattern() = NumberedPattern(4);
             lib.WritePattern(index);
             lib.ReadPattern(index - 1);
             lib.ReadPattern(index);
             return lib.Pattern().toBytes();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString file = Path("lib.bin");
        // A longer library keeps its tail.
        const QByteArray before = way.library + Record(way.library, 9, way.recordSize);
        WriteBytes(file, before);
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        const ino_t oldInode = st.st_ino;

        EXPECT_EQ(way.write(file, 700), way.written);
        QByteArray expected = before;
        expected.replace(700 * way.recordSize, way.recordSize, way.written);
        EXPECT_EQ(ReadBytes(file), expected);
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_NE(st.st_ino, oldInode) << "the library was changed in place";

        // The file may not grow past 4 KB: the write fails, naming the file.
        WriteBytes(file, before);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        rlimit small = limit;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        try {
            way.write(file, 3);
        } catch (const ELibraryError& e) {
            error = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lib.bin")});
        QFile::remove(file);
        ClosePatternLibraries();
        CloseSymbolLibraries();
    }
}

// Edit says at once why a library cannot be written, as the save would find
// it: the checks are the writer's, made on the file a link leads to and in
// that file's folder, with the true reason.
TEST_F(LibraryEdits, EditSaysWhyTheSaveWouldFailForTheFileBehindTheName)
{
    const QByteArray library = Library(1001, NumberedSymbol, kSymbolRecordSize);
    const QString shut = Path("shut");
    ASSERT_TRUE(QDir().mkpath(shut));
    WriteBytes(shut + QStringLiteral("/far.sym"), library);
    ASSERT_TRUE(QFile::link(shut + QStringLiteral("/far.sym"), Path("link.sym")));
    ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0555), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.sym")).constData(), 0600), 0);
    WriteBytes(Path("open.sym"), library);
    struct Case {
        QString file;
        QString reason; // empty: it can be written
    };
    const test::PermissionsApply asAnyUser;
    for (const Case& c : {Case{Path("link.sym"), QStringLiteral("its folder [") + shut + QStringLiteral("] takes no new files")},
                          Case{Path("pipe.sym"), QStringLiteral("not a regular file")},
                          Case{Path("open.sym"), QString()}}) {
        SCOPED_TRACE(c.file.toStdString());
        const QString problem = LibraryWriteProblem(c.file);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(problem, QString());
            continue;
        }
        EXPECT_TRUE(problem.contains(c.file) && problem.contains(c.reason)) << problem.toStdString();
        EXPECT_THROW(SaveSymbolRecord(c.file, 5, NumberedSymbol(2)), ELibraryError);
    }
    EXPECT_EQ(ReadBytes(shut + QStringLiteral("/far.sym")), library);
    EXPECT_EQ(QDir(shut).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("far.sym")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("link.sym"), QStringLiteral("open.sym"), QStringLiteral("pipe.sym")}));
    ::chmod(QFile::encodeName(shut).constData(), 0755);
}

// A window that drew a pattern before a save draws the saved one after it:
// the cached library sees the new file.
TEST_F(LibraryEdits, CachedDrawingSeesASavedRecord)
{
    const QString file = Path("lib.pat");
    WriteBytes(file, Library(1001, [](int) { return TPatternRecord{}; }, kPatternRecordSize));
    auto draw = [&] {
        QImage img(60, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        plat::QPainterCanvas canvas(&img, 96, 96);
        DrawPatternFile(file, canvas, MakePatternFill(12, plat::clWhite, plat::clBlack, 3.0, 0), 0, 0, 60, 60, false,
                        true);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += img.pixel(x, y) == qRgb(0, 0, 0);
        return ink;
    };
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(PatternIsEmpty(file, 12));
    TPatternRecord line;
    line.count = 1;
    line.cellWidth = 4;
    line.cellHeight = 4;
    line.segments[0] = TPatternSegment{0, 0, 4, 0};
    SavePatternRecord(file, 12, line);
    EXPECT_GT(draw(), 0);
    EXPECT_FALSE(PatternIsEmpty(file, 12));
}
