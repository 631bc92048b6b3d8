// The data editor's import readers without windows: dBASE tables, delimited
// text, borehole files and keyword tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "compiler/KeyList.h"
#include "dataeditor/DBFImport.h"
#include "dataeditor/DBFTable.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/KeywordTables.h"
#include "dataeditor/TextImport.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"
#include "platform/Workbook.h"

namespace {

struct CommaLocale {
    CommaLocale()
    {
        plat::UserLocale l;
        l.decimalSeparator = QLatin1Char(',');
        l.thousandsSeparator = QLatin1Char('.');
        plat::UserLocale::set(l);
    }
    ~CommaLocale() { plat::UserLocale::reset(); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dBASE III table built byte by byte: fields (name, type, length), records
// (deletion flag first, then the field bytes).
struct DbfField {
    const char* name;
    char type;
    int length;
};

QByteArray makeDbf(const std::vector<DbfField>& fields, const std::vector<QByteArray>& records, int version = 0x03,
                   int recordSizeAdjust = 0)
{
    int recordSize = 1;
    for (const DbfField& f : fields)
        recordSize += f.length;
    recordSize += recordSizeAdjust;
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = char(version);
    b[1] = char(124);
    b[2] = 1;
    b[3] = 2;
    const quint32 n = quint32(records.size());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((n >> (8 * i)) & 0xFF);
    b[8] = char(headerSize & 0xFF);
    b[9] = char(headerSize >> 8);
    b[10] = char(recordSize & 0xFF);
    b[11] = char(recordSize >> 8);
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        const QByteArray name(f.name);
        d.replace(0, name.size(), name);
        d[11] = f.type;
        d[16] = char(f.length);
        b += d;
    }
    b += '\r';
    for (const QByteArray& r : records)
        b += r;
    b += '\x1A';
    return b;
}

const std::vector<DbfField> kLithFields = {{"TOP", 'N', 8}, {"BASE", 'N', 8}, {"KEYWORD", 'C', 10}};

QByteArray lithRecord(const char* top, const char* base, const char* key, char flag = ' ')
{
    QByteArray r(1, flag);
    r += QByteArray(top).rightJustified(8, ' ');
    r += QByteArray(base).rightJustified(8, ' ');
    r += QByteArray(key).leftJustified(10, ' ');
    return r;
}

QByteArray roomForFewerDescriptors()
{
    QByteArray b = makeDbf(kLithFields, {lithRecord("1", "2", "x"), lithRecord("2", "3", "y")});
    const int headerSize = 32 + 32 * 2 + 1;
    b[8] = char(headerSize & 0xFF);
    b[9] = char(headerSize >> 8);
    return b;
}

QByteArray withoutTerminator()
{
    QByteArray b = makeDbf(kLithFields, {lithRecord("1", "2", "x")});
    b[32 + 32 * 3] = ' ';
    return b;
}

} // namespace

// ------------------------------------------------------------ dBASE tables

TEST(DBFTable, RefusesWhatIsNotADBaseThreeTable)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"version 0x30", makeDbf(kLithFields, {}, 0x30), "Not a DBF file"},
        {"version 0x8B", makeDbf(kLithFields, {}, 0x8B), "Not a DBF file"},
        {"short header", QByteArray(20, '\x03'), "Error reading from file"},
        // Field lengths that add up to more than the record size.
        {"fields past the record", makeDbf(kLithFields, {lithRecord("1", "2", "x")}, 0x03, -5), "Error in structure"},
        // The file ends inside the field descriptors: reading them fails.
        {"header cut in the descriptors", makeDbf(kLithFields, {lithRecord("1", "2", "x")}).left(32 + 40),
         "Error reading from file"},
        // A header with room for two of its three descriptors: the third
        // and the terminator would be read as the start of the rows.
        {"header short of its descriptors", roomForFewerDescriptors(), "Error in structure"},
        // No 0x0D after the last descriptor the header has room for.
        {"descriptors without their terminator", withoutTerminator(), "Error in structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("t.dbf");
        writeFile(path, c.bytes);
        TDBFTable table;
        try {
            table.Open(path);
            FAIL() << "opened";
        } catch (const EDBFError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    TDBFTable table;
    try {
        table.Open(dir.filePath("missing.dbf"));
        FAIL() << "opened";
    } catch (const EDBFError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file: ")) << e.what();
        EXPECT_TRUE(e.Message().contains(dir.filePath("missing.dbf"))) << e.what();
    }
}

// A table cut short is refused naming the first record it does not hold
// whole, wherever the import begins to read, and the page stays as it was.
TEST(DBFImport, ACutTableNamesTheFirstRecordItDoesNotHold)
{
    QTemporaryDir dir;
    std::vector<QByteArray> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(lithRecord(QByteArray::number(i).constData(), QByteArray::number(i + 1).constData(), "Sand"));
    const QByteArray whole = makeDbf(kLithFields, twenty);
    const int recordSize = 1 + 8 + 8 + 10;
    const int headerSize = 32 + 32 * 3 + 1;
    struct Case {
        const char* what;
        int keep;       // bytes of the records kept
        const char* record;
    } cases[] = {
        {"cut after record 10 of 20", 10 * recordSize, "record 11"},
        {"cut inside record 10 of 20", 10 * recordSize - 3, "record 10"},
        {"cut after record 19 of 20", 19 * recordSize, "record 20"},
        {"cut before the first record", 0, "record 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("cut.dbf");
        writeFile(path, whole.left(headerSize + c.keep));
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        page->SetCell(1, 2, "kept");
        int imported = 0;
        QString error;
        EXPECT_FALSE(ImportDBFFile(path, *page, nullptr, 1, imported, error));
        EXPECT_EQ(page->Cell(1, 2), "kept");
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.record) + QLatin1String(" - "))) << error.toStdString();
        EXPECT_TRUE(error.contains("Error reading from file")) << error.toStdString();
    }
}

// A table that cannot be opened is refused for its true reason, named with
// the file: a folder, a pipe, a link that loops, a link to a file without
// end.
TEST(DBFTable, AFileThatCannotBeOpenedIsRefusedForItsTrueReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder.dbf");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath("pipe.dbf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString loop = dir.filePath("loop.dbf");
    ASSERT_TRUE(QFile::link(dir.filePath("loop2.dbf"), loop));
    ASSERT_TRUE(QFile::link(loop, dir.filePath("loop2.dbf")));
    const QString endless = dir.filePath("pm.dbf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), endless));
    struct Case {
        QString path;
        const char* reason;
    } cases[] = {
        {folder, "is a folder"},
        {fifo, "is not a regular file"},
        {loop, "is a link that loops"},
        {endless, "without end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.path == endless && !QFileInfo(QStringLiteral("/proc/self/pagemap")).isFile())
            continue;
        TDBFTable table;
        try {
            table.Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const EDBFError& e) {
            EXPECT_EQ(e.Code, 1);
            EXPECT_TRUE(e.Message().startsWith("Cannot open file: ")) << e.what();
            EXPECT_TRUE(e.Message().contains(c.path)) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.reason))) << e.what();
        }
    }
}

TEST(DBFTable, ReadsFieldTextsAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lith.dbf");
    const QByteArray bytes = makeDbf(kLithFields, {lithRecord("0.00", "12.50", "Sand"), lithRecord("12.50", "30", "Clay", '*')});
    writeFile(path, bytes);
    TDBFTable table;
    table.Open(path);
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldCount(), 3);
    EXPECT_FALSE(table.IsMemoTable());
    table.GoTo(1);
    QString text;
    EXPECT_TRUE(table.GetFieldText("keyword", text));
    EXPECT_EQ(text, "Sand"); // trailing blanks gone
    EXPECT_TRUE(table.GetFieldText("BASE", text));
    EXPECT_EQ(text, "   12.50"); // leading blanks of a right-aligned number stay
    // A deleted record reads like any other.
    table.GoLast();
    EXPECT_EQ(table.DeletionFlag(), '*');
    EXPECT_EQ(table.Fields(2).AsString(), "Clay");
    EXPECT_THROW(table.Fields(3), EDBFError12);
    EXPECT_THROW(table.GetFieldText("DEPTH", text), EDBFError08);
    EXPECT_THROW(table.GoTo(3), EDBFError07);
    EXPECT_THROW(table.GoTo(0), EDBFError07);
    table.Close();
    // The reader never writes into the table it reads.
    EXPECT_EQ(readAll(path), bytes);
}

TEST(DBFTable, EmptyTablesAndMemoCompanions)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.dbf");
    writeFile(empty, makeDbf(kLithFields, {}));
    TDBFTable table;
    table.Open(empty);
    EXPECT_THROW(table.GoLast(), EDBFError07);

    // A memo table: the companion is found whatever the case of its name.
    const QString memo = dir.filePath("notes.dbf");
    writeFile(memo, makeDbf({{"NOTE", 'M', 10}}, {QByteArray(" ") + QByteArray("         1")}, 0x83));
    try {
        table.Open(memo);
        FAIL() << "opened without its .dbt";
    } catch (const EDBFError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file: ")) << e.what();
        EXPECT_TRUE(e.Message().contains("notes.DBT")) << e.what();
    }
    writeFile(dir.filePath("notes.dbt"), QByteArray("\x07\0\0\0", 4) + QByteArray(508, '\0'));
    table.Open(memo);
    EXPECT_TRUE(table.IsMemoTable());
    EXPECT_EQ(table.NextMemoBlock(), 7);
    table.GoTo(1);
    EXPECT_EQ(table.Fields(0).AsString(), "         1"); // the block number text
}

TEST(DBFTable, CharacterFieldsDecodeByTheirCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cp.dbf");
    QByteArray rec(" ");
    rec += QByteArray("Gr\xFCn").leftJustified(6, ' ');
    QByteArray bytes = makeDbf({{"NAME", 'C', 6}}, {rec});
    writeFile(path, bytes);
    TDBFTable table;
    table.Open(path);
    table.GoTo(1);
    EXPECT_EQ(table.Fields(0).AsString(), QString::fromUtf8("Grün")); // Windows-1252
    // A table marked for code page 437 (language driver 0x01).
    bytes[29] = 0x01;
    rec = QByteArray(" ") + QByteArray("Gr\x81n").leftJustified(6, ' ');
    bytes.replace(bytes.size() - 1 - rec.size(), rec.size(), rec);
    writeFile(path, bytes);
    table.Open(path);
    table.GoTo(1);
    EXPECT_EQ(table.Fields(0).AsString(), QString::fromUtf8("Grün"));
}

TEST(DBFImport, FillsMappedColumnsFromTheStartRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ten.dbf");
    std::vector<QByteArray> records;
    for (int i = 0; i < 10; ++i)
        records.push_back(lithRecord(QByteArray::number(i).constData(), QByteArray::number(i + 1).constData(),
                                     ("K" + QByteArray::number(i)).constData()));
    writeFile(path, makeDbf(kLithFields, records));

    struct Case {
        const char* what;
        std::vector<int> map;
        int startRow;
        int rowsBefore;
        int rowsAfter;
        int checkRow;
        QStringList expected; // columns 0..4 of checkRow
    } cases[] = {
        {"default map", DefaultDBFColumnMap(3, 5), 1, 101, 101, 1, {"       0", "       1", "K0", "old", "old"}},
        {"start 5 grows 12 to 15", DefaultDBFColumnMap(3, 5), 5, 12, 15, 14, {"       9", "      10", "K9", "", ""}},
        {"field set to none", {0, -1, 2}, 1, 101, 101, 1, {"       0", "old", "K0", "old", "old"}},
        {"two fields on one column: the later wins", {4, -1, 4}, 1, 101, 101, 2, {"old", "old", "old", "old", "K1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        page->SetRowCount(c.rowsBefore);
        for (int r = 1; r < page->RowCount(); ++r)
            for (int col = 0; col < 5; ++col)
                page->SetCell(r, col, "old");
        TDBFTable table;
        table.Open(path);
        EXPECT_EQ(ImportDBFRecords(table, *page, c.map, c.startRow), 10);
        EXPECT_EQ(page->RowCount(), c.rowsAfter);
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(page->Cell(c.checkRow, col), c.expected[col]) << "column " << col;
        if (c.startRow > 1)
            EXPECT_EQ(page->Cell(c.startRow - 1, 0), "old");
    }
    // More fields than the page has columns: the extra ones go to none.
    EXPECT_EQ(DefaultDBFColumnMap(4, 2), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(DBFColumnMapFromTitles({"Top", "None", "Base", "Nope"}, {"Top", "Base", "Top"}),
              (std::vector<int>{0, -1, 1, -1}));
}

TEST(DBFImport, ATruncatedTableLeavesThePageUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dbf");
    QByteArray bytes = makeDbf(kLithFields, {lithRecord("1", "2", "Sand"), lithRecord("2", "3", "Clay")});
    bytes.chop(12); // the second record is cut short
    writeFile(path, bytes);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    page->SetCell(1, 2, "kept");
    int imported = 0;
    QString error;
    EXPECT_FALSE(ImportDBFFile(path, *page, nullptr, 1, imported, error));
    EXPECT_EQ(page->Cell(1, 2), "kept");
    EXPECT_EQ(page->RowCount(), 101);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("record 2")) << error.toStdString();
    EXPECT_TRUE(error.contains("Error reading from file")) << error.toStdString();
}

// The header size is checked against the field count and the records'
// deletion flags: a header one byte past its terminator would read every
// record one byte late; a header padded with zeros reads as written.
TEST(DBFImport, AHeaderSizeThatMissesTheRecordsIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const std::vector<QByteArray> records = {lithRecord("1", "2", "Sand"), lithRecord("2", "3", "Clay", '*')};
    auto withHeaderSize = [](QByteArray b, int size) {
        b[8] = char(size & 0xFF);
        b[9] = char(size >> 8);
        return b;
    };
    const int header = 32 + 32 * 3 + 1;
    QByteArray padded = makeDbf(kLithFields, records);
    padded.insert(header, '\0');
    // A record size one byte past the records': the second record would
    // begin with the first digit of its top.
    QByteArray longRecords = makeDbf(kLithFields, {lithRecord("1.000000", "2.000000", "Sand"),
                                                   lithRecord("2.000000", "3.000000", "Clay"),
                                                   lithRecord("3.000000", "4.000000", "Silt")});
    longRecords[10] = char(28);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* names; // empty: read as written
    } cases[] = {
        {"one byte past the terminator", withHeaderSize(makeDbf(kLithFields, records), header + 1), "byte 129"},
        {"records one byte longer than written", longRecords, "record 2"},
        {"padded with a zero", withHeaderSize(padded, header + 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("lith.dbf");
        writeFile(path, c.bytes);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        page->SetCell(1, 2, "kept");
        int imported = 0;
        QString error;
        const bool ok = ImportDBFFile(path, *page, nullptr, 1, imported, error);
        if (*c.names) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(imported, 0);
            EXPECT_EQ(page->Cell(1, 2), "kept");
            EXPECT_TRUE(error.contains(path) && error.contains(QLatin1String(c.names)) &&
                        error.contains("Error in structure"))
                << error.toStdString();
        } else {
            ASSERT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(imported, 2);
            EXPECT_EQ(page->Cell(1, 0).trimmed(), "1");
            EXPECT_EQ(page->Cell(2, 2), "Clay");
        }
    }
}

// A record longer than its fields (shapelib and others pad records): the
// last field is read for its own length, the padding belongs to no field.
TEST(DBFTable, TheLastFieldEndsAtItsLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("padded.dbf");
    const std::vector<DbfField> fields = {{"TOP", 'N', 8}, {"BASE", 'N', 8}, {"KEYWORD", 'C', 10}, {"DESCR", 'C', 74}};
    QByteArray record = lithRecord("0", "5", "Sand") + QByteArray("fine sand").leftJustified(74, ' ');
    record += QByteArray(19, 'X'); // 1 + 100 bytes of fields in a record of 120
    writeFile(path, makeDbf(fields, {record}, 0x03, 19));
    TDBFTable table;
    table.Open(path);
    ASSERT_EQ(table.RecordSize(), 120);
    table.GoTo(1);
    QString text;
    EXPECT_TRUE(table.GetFieldText("DESCR", text));
    EXPECT_EQ(text, "fine sand");
    EXPECT_EQ(table.Fields(3).AsString(), "fine sand");
    EXPECT_EQ(table.FieldBytes("DESCR").size(), 74);
}

// Texts with TAB, CR or LF (a memo-like character field) go into cells on
// one line, as the editor's own cells do.
TEST(DBFImport, TextsGoIntoCellsOnOneLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("breaks.dbf");
    const std::vector<DbfField> fields = {{"TOP", 'N', 8}, {"BASE", 'N', 8}, {"KEYWORD", 'C', 10}, {"CONTACT", 'C', 10},
                                          {"DESCR", 'C', 20}};
    QByteArray record = lithRecord("0", "5", "Sand\r\nClay") + QByteArray("gr\tadual").leftJustified(10, ' ') +
                        QByteArray("grey\nsilty\r\n").leftJustified(20, ' ');
    writeFile(path, makeDbf(fields, {record}));
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportDBFFile(path, *page, nullptr, 1, imported, error)) << error.toStdString();
    EXPECT_EQ(page->Cell(1, 2), "Sand Clay");
    EXPECT_EQ(page->Cell(1, 3), "gr adual");
    EXPECT_EQ(page->Cell(1, 4), "grey silty");
}

// Rows are held to the bound of the editor's commands: above 100,000 the
// question decides, above 1,000,000 the table is refused; either way the page
// stays as it was.
TEST(DBFImport, RowsAreHeldToThePageBound)
{
    QTemporaryDir dir;
    auto table = [&](const char* name, int records) {
        const QString path = dir.filePath(name);
        const std::vector<DbfField> one = {{"TOP", 'N', 1}};
        QByteArray bytes = makeDbf(one, {});
        bytes.chop(1); // the end-of-file mark
        const quint32 n = quint32(records);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((n >> (8 * i)) & 0xFF);
        bytes += QByteArray(" 1").repeated(records); // a blank deletion flag and the field
        writeFile(path, bytes);
        return path;
    };
    const QString many = table("many.dbf", 150000);
    const QString tooMany = table("toomany.dbf", 1000000);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(8, "GR");
    int imported = -1;
    QString error;
    double asked = 0;
    EXPECT_FALSE(ImportDBFFile(many, *page, nullptr, 1, imported, error, [&](double rows) {
        asked = rows;
        return false;
    }));
    EXPECT_EQ(asked, 150001.0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(page->RowCount(), 101);
    EXPECT_FALSE(ImportDBFFile(many, *page, nullptr, 1, imported, error)); // nobody answers: no
    EXPECT_EQ(page->RowCount(), 101);
    asked = 0;
    EXPECT_FALSE(ImportDBFFile(tooMany, *page, nullptr, 1, imported, error, [&](double rows) {
        asked = rows;
        return true;
    }));
    EXPECT_EQ(asked, 0.0);
    EXPECT_TRUE(error.contains(tooMany)) << error.toStdString();
    EXPECT_TRUE(error.contains("1000000")) << error.toStdString();
    EXPECT_EQ(page->RowCount(), 101);
    ASSERT_TRUE(ImportDBFFile(many, *page, nullptr, 1, imported, error, [](double) { return true; }));
    EXPECT_EQ(imported, 150000);
    EXPECT_EQ(page->Cell(150000, 0), "1");
}

// A table made by shapelib's tools imports with the cells its dump shows.
TEST(DBFImport, TableFromShapelibTools)
{
    const QString create = QStandardPaths::findExecutable("dbfcreate");
    const QString add = QStandardPaths::findExecutable("dbfadd");
    const QString dump = QStandardPaths::findExecutable("dbfdump");
    if (create.isEmpty() || add.isEmpty() || dump.isEmpty())
        GTEST_SKIP() << "shapelib's tools are not installed";
    QTemporaryDir dir;
    const QString base = dir.filePath("holes");
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
        return QString::fromLatin1(p.readAllStandardOutput());
    };
    run(create, {base, "-n", "TOP", "8", "2", "-n", "BASE", "8", "2", "-s", "KEYWORD", "12", "-s", "DESCR", "30"});
    run(add, {base, "0", "12.5", "Sand", "Sandy clay, brown"});
    run(add, {base, "12.5", "30", "Clay", "Smith, John"});
    const QStringList lines = run(dump, {base + ".dbf"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportDBFFile(base + ".dbf", *page, nullptr, 1, imported, error)) << error.toStdString();
    EXPECT_EQ(imported, 2);
    // dbfdump pads every value to its field width: the numbers are right
    // aligned in 8 characters, the texts left aligned.
    for (int r = 1; r <= 2; ++r) {
        const QString line = lines[r];
        EXPECT_EQ(page->Cell(r, 0), line.mid(0, 8));
        EXPECT_EQ(page->Cell(r, 1), line.mid(9, 8));
        EXPECT_EQ(page->Cell(r, 2), line.mid(18, 12).trimmed());
        EXPECT_EQ(page->Cell(r, 3), line.mid(31).trimmed());
    }
    EXPECT_TRUE(page->Cell(1, 0).startsWith("    ")); // leading blanks kept
    EXPECT_EQ(page->Cell(2, 3), "Smith, John");
}

// ------------------------------------------------------------ delimited text

TEST(TextImport, SplitsLinesByEachDelimiter)
{
    struct Case {
        const char* what;
        TImportDelimiter delimiter;
        QString line;
        QStringList fields;
    } cases[] = {
        {"space runs", TImportDelimiter::Space, "  10.5    3.2 sand", {"10.5", "3.2", "sand"}},
        {"tab keeps empty fields", TImportDelimiter::Tab, "1\t\t3", {"1", "", "3"}},
        {"tab trims all but the last", TImportDelimiter::Tab, " a \t b \t c ", {"a", "b", " c "}},
        {"tab blank field kept", TImportDelimiter::Tab, "1\t   \tx", {"1", "", "x"}},
        {"csv quoted comma", TImportDelimiter::Comma, "1,\"Smith, John\",2", {"1", "Smith, John", "2"}},
        {"csv blanks stay inside a field", TImportDelimiter::Comma, "0,Sandy clay,x", {"0", "Sandy clay", "x"}},
        {"csv doubled quote", TImportDelimiter::Comma, "\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
        {"csv empty fields", TImportDelimiter::Comma, "a,,c,", {"a", "", "c", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitImportLine(c.line, c.delimiter), c.fields);
    }
    EXPECT_EQ(JoinQuotedLines({"1,\"two", "lines\",3", "4"}), (QStringList{"1,\"two\r\nlines\",3", "4"}));
}

TEST(TextImport, RowsSkipsAndColumnMap)
{
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    page->SetRowCount(5);
    const QStringList lines = {"header 1", "header 2", "0\t1.5\tSand\t\tfine", "", "1.5\t3\tClay"};
    page->SetCell(4, 4, "untouched");
    EXPECT_EQ(ImportTextLines(*page, lines, 2, TImportDelimiter::Tab, DefaultTextColumnMap(5), 3), 2);
    EXPECT_EQ(page->RowCount(), 3 + 1 + 3); // L + 1 + s, as the page had fewer than s + L rows
    EXPECT_EQ(page->Cell(3, 0), "0");
    EXPECT_EQ(page->Cell(3, 3), "");
    EXPECT_EQ(page->Cell(3, 4), "fine");
    EXPECT_EQ(page->Cell(4, 2), "Clay"); // the empty line used no row
    EXPECT_EQ(page->Cell(4, 4), "untouched"); // no fifth field
    EXPECT_TRUE(page->Cell(2, 0).isEmpty());

    // Manual map: the depth column from the third field; a field number past
    // the line's fields leaves the cell alone.
    TDataPage* curve = doc.CreateDataPage(8, "GR");
    curve->SetCell(1, 1, "old");
    EXPECT_EQ(ImportTextLines(*curve, {"a b 12.5"}, 0, TImportDelimiter::Space, {3, 7}, 1), 1);
    EXPECT_EQ(curve->Cell(1, 0), "12.5");
    EXPECT_EQ(curve->Cell(1, 1), "old");
}

TEST(TextImport, CommaLocaleKeepsTextAndConvertsNumbers)
{
    CommaLocale comma;
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    ImportTextLines(*page, {"12.5,13,\"Smith, John\",,\"Sandy clay\""}, 0, TImportDelimiter::Comma,
                    DefaultTextColumnMap(5), 1);
    EXPECT_EQ(page->Cell(1, 0), "12,5");
    EXPECT_EQ(page->Cell(1, 1), "13");
    EXPECT_EQ(page->Cell(1, 2), "Smith, John");
    EXPECT_EQ(page->Cell(1, 4), "Sandy clay");
}

// Text columns are never taken as numbers: in a comma locale the number
// columns convert (a histogram's values, a bitmap's clips), the texts the
// data file keeps as texts (a note's name, a keyword, a contact, a
// description, a bitmap's file, a well's material) stay as written.
TEST(TextImport, TextColumnsAreNeverConverted)
{
    CommaLocale comma;
    struct Case {
        int type;
        int col;
        bool text;
    } cases[] = {{5, 0, false}, {5, 1, false}, {5, 2, true},  {5, 3, true},  {5, 4, true},   {1, 1, true},
                 {28, 1, true},  {28, 0, true},  {13, 2, true}, {18, 3, false}, {8, 1, false},  {9, 2, false},
                 {15, 2, false}, {15, 4, true},  {10, 2, true}, {16, 4, true},  {16, 5, false}, {11, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " column " << c.col);
        EXPECT_EQ(IsTextColumn(c.type, c.col), c.text);
        EXPECT_EQ(ImportedCellText(c.type, c.col, "1,234.5"), c.text ? "1,234.5" : "1234,5");
    }
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    ImportTextLines(*page, {"1,234.5\t2000\t1.5\t\t1,250 m of sand"}, 0, TImportDelimiter::Tab, DefaultTextColumnMap(5), 1);
    EXPECT_EQ(page->Cell(1, 0), "1234,5");
    EXPECT_EQ(page->Cell(1, 2), "1.5");
    EXPECT_EQ(page->Cell(1, 4), "1,250 m of sand");
}

TEST(TextImport, AnUnreadableFileChangesNothing)
{
    QTemporaryDir dir;
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = -1;
    QString error;
    EXPECT_FALSE(ImportTextFile(*page, dir.filePath("none.csv"), 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1,
                                imported, error));
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(error.contains("none.csv"));
    EXPECT_EQ(page->RowCount(), 101);
}

// ------------------------------------------------------------ text files written by other programs

namespace {

const QString kTextData = QStringLiteral(CORVANE_SOURCE_DIR "/tests/dataeditor/data/text_import/");

// The rows Python's csv reader read from a fixture (its .json beside it).
QList<QStringList> pythonRows(const QString& file)
{
    QList<QStringList> rows;
    const QJsonArray array = QJsonDocument::fromJson(readAll(kTextData + file + ".json")).array();
    for (const QJsonValue& r : array) {
        QStringList row;
        for (const QJsonValue& c : r.toArray())
            row << c.toString();
        rows << row;
    }
    return rows;
}

// Imports a fixture into a new lithology page and checks every cell against
// Python's reading, put on one line as cells are; then saves the document and
// reads it back: the cells come back the same.
void expectPythonRows(const QString& file, TImportDelimiter delimiter)
{
    SCOPED_TRACE(file.toStdString());
    const QList<QStringList> rows = pythonRows(file);
    ASSERT_FALSE(rows.isEmpty());
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, kTextData + file, 0, delimiter, DefaultTextColumnMap(5), 1, imported, error))
        << error.toStdString();
    EXPECT_EQ(imported, rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(page->Cell(r + 1, c), SingleLineCellText(rows[r].value(c))) << "row " << r + 1 << " column " << c;
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDataFile(doc, dir.filePath("back.dat"), false));
    TDataDocument back;
    ReadDataFile(back, dir.filePath("back.dat"));
    const TDataPage* again = nullptr;
    for (int i = 0; i < back.PageCount(); ++i)
        if (back.Page(i)->Type == 5)
            again = back.Page(i);
    ASSERT_TRUE(again);
    for (int r = 1; r <= rows.size(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(again->Cell(r, c), page->Cell(r, c)) << "saved row " << r << " column " << c;
}

} // namespace

// Files written by Python's csv module (quotes doubled, quoted CR LF, LF and
// commas, a TAB in an unquoted field) and a hand-typed file whose quotes open
// no field import as Python's csv reader reads them.
TEST(TextImport, ReadsWhatPythonsCsvReaderReads)
{
    expectPythonRows("python_writer.csv", TImportDelimiter::Comma);
    // 5" casing set: the quote opens nothing; three rows, not one.
    expectPythonRows("stray_quote.csv", TImportDelimiter::Comma);
}

// Spreadsheets' "Unicode text" is UTF-16 with its byte-order mark: decoded,
// in either byte order; without the mark the file is refused by name.
TEST(TextImport, Utf16TextDecodesByItsByteOrderMark)
{
    expectPythonRows("unicode_text.txt", TImportDelimiter::Tab);
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, kTextData + "unicode_text_be.txt", 0, TImportDelimiter::Tab,
                               DefaultTextColumnMap(5), 1, imported, error));
    EXPECT_EQ(imported, 2);
    EXPECT_EQ(page->Cell(1, 4), QString::fromUtf8("Grès fin, 2°"));
    EXPECT_EQ(PreviewTextLines(kTextData + "unicode_text.txt", 1), QStringList{"-5\t-10\tClay\t\tgrey"});

    TDataPage* other = doc.CreateDataPage(5, "Other");
    EXPECT_FALSE(ImportTextFile(*other, kTextData + "utf16_no_bom.txt", 0, TImportDelimiter::Tab,
                                DefaultTextColumnMap(5), 1, imported, error));
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(error.contains("utf16_no_bom.txt")) << error.toStdString();
    EXPECT_TRUE(error.contains("NUL")) << error.toStdString();
    EXPECT_TRUE(other->Cell(1, 0).isEmpty());
}

// The preview reads only as far as the lines it shows: a file whose end is
// damaged (NUL characters far below) previews its first lines, also where
// the lines shown straddle the end of a block read, with characters of
// several bytes, in UTF-8, Windows-1252 and both UTF-16 byte orders.
TEST(TextImport, ThePreviewReadsOnlyTheLinesItShows)
{
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 0; i < 30000; ++i)
        lines << QString::fromUtf8("%1\t%2\tGrès fin, 2° €\tline %3").arg(-i).arg(-i - 1).arg(i);
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    auto utf16 = [&](bool le) {
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text + QString(8, QChar(0))) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b.append(le ? lo : hi);
            b.append(le ? hi : lo);
        }
        return b;
    };
    const Case cases[] = {
        {"utf8.txt", text.toUtf8() + QByteArray(4096, '\0')},
        {"ansi.txt", plat::ToWindows1252(text) + QByteArray(4096, '\0')},
        {"utf16le.txt", utf16(true)},
        {"utf16be.txt", utf16(false)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The whole file is refused for its NUL characters ...
        QByteArray utf8;
        QString error;
        EXPECT_FALSE(ReadImportText(path, utf8, error)) << c.name;
        // ... yet its first lines preview, around the first block's end too.
        for (int skip : {0, 1500, 1690, 1720, 3400, 3500, 8000}) {
            SCOPED_TRACE(std::string(c.name) + " skip " + std::to_string(skip));
            const QStringList shown = PreviewTextLines(path, skip);
            EXPECT_TRUE(shown == lines.mid(skip, 10)) << shown.join(QLatin1Char('\n')).left(300).toStdString();
        }
    }
}

// A quote that opens a field and is never closed is refused, naming its line;
// the page is left as it was.
TEST(TextImport, AnUnclosedQuoteIsRefusedNamingItsLine)
{
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    page->SetCell(1, 0, "kept");
    int imported = -1;
    QString error;
    EXPECT_FALSE(ImportTextFile(*page, kTextData + "unclosed_quote.csv", 0, TImportDelimiter::Comma,
                                DefaultTextColumnMap(5), 1, imported, error));
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(error.contains("unclosed_quote.csv")) << error.toStdString();
    EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
    EXPECT_EQ(page->Cell(1, 0), "kept");
    EXPECT_EQ(page->RowCount(), 101);
    // Skipped lines are physical lines: skipping the broken line and the
    // ones before it imports the rest.
    ASSERT_TRUE(ImportTextFile(*page, kTextData + "unclosed_quote.csv", 2, TImportDelimiter::Comma,
                               DefaultTextColumnMap(5), 1, imported, error));
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(page->Cell(1, 2), "Clay");
}

// The quote state is tracked field by field (not by counting quotes), and
// the work grows with the file, not with its square.
TEST(TextImport, QuotesOpenOnlyAtTheStartOfAField)
{
    struct Case {
        const char* what;
        QStringList lines;
        QStringList records;
    } cases[] = {
        {"stray quote", {"0,-5,Sand,sharp,5\" casing set", "-5,-10,Clay", "x"},
         {"0,-5,Sand,sharp,5\" casing set", "-5,-10,Clay", "x"}},
        {"quoted line break", {"1,\"two", "lines\",3", "4"}, {"1,\"two\r\nlines\",3", "4"}},
        {"doubled quote at a line end", {"1,\"a \"\"", "b\",2"}, {"1,\"a \"\"\r\nb\",2"}},
        {"quote after blanks opens", {"1,  \"a,", "b\""}, {"1,  \"a,\r\nb\""}},
        {"closed field then a quote", {"\"a\"b\"c,d", "e"}, {"\"a\"b\"c,d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JoinQuotedLines(c.lines), c.records);
    }
    EXPECT_EQ(SplitImportLine("0,-5,Sand,sharp,5\" casing set", TImportDelimiter::Comma),
              (QStringList{"0", "-5", "Sand", "sharp", "5\" casing set"}));
    EXPECT_EQ(SplitImportLine("\"a\"b\"c,d", TImportDelimiter::Comma), (QStringList{"ab\"c", "d"}));
    EXPECT_EQ(SplitImportLine(" \"x, y\" ,z", TImportDelimiter::Comma), (QStringList{"x, y", "z"}));

    // 200,000 lines after an unmatched quote: refused at once (the old join
    // counted the quotes of the growing record again for every line).
    QByteArray big = "0,-1,sand,sharp,\"8 5/8 casing set\n";
    for (int i = 0; i < 200000; ++i)
        big += "-1,-2,clay,sharp,Grey clay\n";
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    EXPECT_FALSE(ImportTextBytes(*page, big, "big.csv", 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1,
                                 [](double) { return true; }, imported, error));
    EXPECT_TRUE(error.contains("line 1")) << error.toStdString();
}

// Cells never keep TAB, CR or LF: the editor's single-line rule.
TEST(TextImport, CellsHoldOneLine)
{
    EXPECT_EQ(ImportedCellText(5, 2, "Sand\r\nClay"), "Sand Clay");
    EXPECT_EQ(ImportedCellText(5, 3, "gr\tadual"), "gr adual");
    EXPECT_EQ(ImportedCellText(5, 0, "12.5\r\n"), "12.5");
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    EXPECT_EQ(ImportTextLines(*page, {"0,5,\"Sand", "Clay\",gr\tadual,\"a\tb\""}, 0, TImportDelimiter::Comma,
                              DefaultTextColumnMap(5), 1),
              1);
    EXPECT_EQ(page->Cell(1, 2), "Sand Clay");
    EXPECT_EQ(page->Cell(1, 3), "gr adual");
    EXPECT_EQ(page->Cell(1, 4), "a b");
}

// In a comma-decimal locale a decimal comma stays a decimal: 0,125 is not 125
// and 12,500 is not 12500; a point with groups still converts.
TEST(TextImport, CommaLocaleKeepsDecimalCommas)
{
    CommaLocale comma;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"0,125", "0,125"}, {"12,500", "12,500"}, {"-0,5", "-0,5"}, {"1,234.5", "1234,5"},
                 {"1,234,567", "1234567"}, {"0.125", "0,125"}, {"12.5", "12,5"}, {"0,125,000", "0,125,000"}};
    for (const Case& c : cases)
        EXPECT_EQ(ImportedCellText(8, 0, c.in), QString(c.out)) << c.in;
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(8, "GR");
    ImportTextLines(*page, {"0,125\t12,500"}, 0, TImportDelimiter::Tab, DefaultTextColumnMap(2), 1);
    EXPECT_EQ(page->Cell(1, 0), "0,125");
    EXPECT_EQ(page->Cell(1, 1), "12,500");
}

// Rows are held to the bound of the editor's commands: above 100,000 the
// question decides, above 1,000,000 the file is refused by name; the page is
// left as it was.
// A file read where the system maps it lets go of the pages behind the
// reader as it goes: every row of a file of several such steps (12 MB)
// still comes in whole, the counted rows as the filled ones.
TEST(TextImport, AMappedFileLargerThanItsStepsComesInWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.csv");
    const int rows = 300000;
    {
        QByteArray text;
        for (int i = 0; i < rows; ++i)
            text += QByteArray::number(i) + ',' + QByteArray::number(i + 1) + ",row " + QByteArray::number(i) +
                    " of a long description that makes the file larger,sharp\r\n";
        ASSERT_GT(text.size(), 12 << 20);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportTextFile(*page, file, 0, TImportDelimiter::Comma, DefaultTextColumnMap(5), 1, imported, error,
                               [](double) { return true; }))
        << error.toStdString();
    EXPECT_EQ(imported, rows);
    for (int i : {0, 1, 70000, 150001, rows - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->Cell(i + 1, 0), QString::number(i));
        EXPECT_EQ(page->Cell(i + 1, 2), QStringLiteral("row %1 of a long description that makes the file larger").arg(i));
        EXPECT_EQ(page->Cell(i + 1, 3), "sharp");
    }
}

TEST(TextImport, RowsAreHeldToThePageBound)
{
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(8, "GR");
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "1\t2\n";
    int imported = -1;
    QString error;
    double asked = 0;
    EXPECT_FALSE(ImportTextBytes(*page, many, "many.txt", 0, TImportDelimiter::Tab, DefaultTextColumnMap(2), 1,
                                 [&](double rows) {
                                     asked = rows;
                                     return false;
                                 },
                                 imported, error));
    EXPECT_EQ(asked, 100002.0); // L + 1 + s
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(page->RowCount(), 101);
    EXPECT_FALSE(ImportTextBytes(*page, many, "many.txt", 0, TImportDelimiter::Tab, DefaultTextColumnMap(2), 1, {},
                                 imported, error));
    EXPECT_EQ(page->RowCount(), 101);
    const QByteArray tooMany(1000000, '\n'); // empty lines count as lines
    asked = 0;
    EXPECT_FALSE(ImportTextBytes(*page, tooMany, "toomany.txt", 0, TImportDelimiter::Tab, DefaultTextColumnMap(2), 1,
                                 [&](double rows) {
                                     asked = rows;
                                     return true;
                                 },
                                 imported, error));
    EXPECT_EQ(asked, 0.0);
    EXPECT_TRUE(error.contains("toomany.txt")) << error.toStdString();
    EXPECT_TRUE(error.contains("1000000")) << error.toStdString();
    EXPECT_EQ(page->RowCount(), 101);
    ASSERT_TRUE(ImportTextBytes(*page, many, "many.txt", 0, TImportDelimiter::Tab, DefaultTextColumnMap(2), 1,
                                [](double) { return true; }, imported, error));
    EXPECT_EQ(imported, 100000);
    EXPECT_EQ(page->RowCount(), 100002);
    EXPECT_EQ(page->Cell(100000, 1), "2");
}

// ------------------------------------------------------------ exported workbook

// The exported workbook is readable like the data files beside it (its
// temporary file was private); replacing a file keeps that file's mode.
TEST(WorkbookFile, TakesTheModeOfDataFiles)
{
    QTemporaryDir dir;
    TDataDocument doc;
    doc.CreateDataPage(5, "Lithology");
    ASSERT_TRUE(WriteDataFile(doc, dir.filePath("hole.dat"), false));
    plat::Workbook book;
    book.sheets.push_back(plat::WorkbookSheet{"SETUPGRD", {{"Top", "Bottom"}, {"0", "10"}}, {}});
    QString error;
    ASSERT_TRUE(plat::WriteWorkbook(dir.filePath("hole.xlsx"), book, &error)) << error.toStdString();
    const QFileDevice::Permissions data = QFileInfo(dir.filePath("hole.dat")).permissions();
    EXPECT_EQ(QFileInfo(dir.filePath("hole.xlsx")).permissions(), data);
    // An existing workbook keeps its own mode when it is replaced.
    QFile::setPermissions(dir.filePath("hole.xlsx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    ASSERT_TRUE(plat::WriteWorkbook(dir.filePath("hole.xlsx"), book, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("hole.xlsx")).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

// ------------------------------------------------------------ borehole files

TEST(ImportBH, BlocksTagsAndSplitters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bh");
    writeFile(path, "junk\r\n<lithology>\r\n0\t1\r\n</WHATEVER>\r\n<NOPE>\r\nx\r\n</NOPE>\r\n<WATER>\r\n1\t2\t3\r\n");
    TImportBHFile bh(path, true);
    QString tag;
    bool atEnd = false;
    auto block = bh.NextBlock(tag, atEnd);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(tag, "lithology"); // recognised in lower case
    EXPECT_EQ(*block, QStringList{"0\t1"}); // any "</" line closes the block
    EXPECT_FALSE(atEnd);
    block = bh.NextBlock(tag, atEnd);
    EXPECT_FALSE(block.has_value()); // unknown tag: consumed, no lines
    EXPECT_EQ(tag, "NOPE");
    block = bh.NextBlock(tag, atEnd);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, QStringList{"1\t2\t3"}); // unclosed: runs to the end
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(bh.LastBlockOpen); // and the import refuses the file as cut

    int index = 0;
    EXPECT_EQ(TImportBHFile::TagPageType("Patterns", index), 16);
    EXPECT_EQ(index, 22);
    EXPECT_EQ(TImportBHFile::TagPageType("ODD", index), 30);
    EXPECT_EQ(index, -1);

    TImportBHFile cm(path, false);
    struct Case {
        const char* what;
        QStringList got, expected;
    } cases[] = {
        {"symbol inches", bh.SplitSymbolRow("12.5\t7/255"), {"12.5", "", "7\\255", "0.25"}},
        {"symbol centimetres", cm.SplitSymbolRow("12.5\t7/255"), {"12.5", "", "7\\255", "0.635"}},
        {"symbol without slash", bh.SplitSymbolRow("12.5\t7"), {"12.5", "", "7\\0", "0.25"}},
        {"pattern well", bh.SplitPatternWellRow("0\t10\tx\t5"), {"0", "10", "8", "0", "5"}},
        {"pattern well cm", cm.SplitPatternWellRow("0\t10\tx\t5"), {"0", "10", "20.32", "0", "5"}},
        {"pattern bar", TImportBHFile::SplitPatternBarRow("0\t10\tx\t5"), {"0", "10", "5"}},
        {"bitmap", TImportBHFile::SplitBitmapRow("1\t2\t3\t4\t5\t6"), {"1", "2", "5"}},
        {"water", TImportBHFile::SplitWaterRow("a\tb\tc\td"), {"b", "c", "a"}},
        {"first five", TImportBHFile::SplitFirstFive("1\t2\t3\t4\t5\t6"), {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(ImportBH, PlacesBlocksOnTheirPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("well.bh");
    writeFile(path, "<ID>\r\nBH-7\r\n</ID>\r\n<TD>\r\n1250.5\r\n</TD>\r\n<EASTING>\r\n5000\r\n</EASTING>\r\n"
                    "<LITHOLOGY>\r\n0\t10\tSand\tfine sand\r\n10\t20\tClay\tC1\tstiff\r\n</LITHOLOGY>\r\n"
                    "<PATTERNS>\r\n0\t10\tx\t5\r\n</PATTERNS>\r\n<GEOCHEMISTRY>\r\n0\t5\t1.5\t2\r\n</GEOCHEMISTRY>\r\n"
                    "<SURVEY>\r\n</SURVEY>\r\n<COMMENTS>\r\nfirst\r\nsecond\r\n</COMMENTS>\r\n");
    writeFile(dir.filePath("IDATA_column_titles.txt"), "Cu\r\nZn\r\n");
    TDataDocument doc;
    const TBoreholeImportResult r = ImportBoreholeIntoDocument(doc, path, true);
    EXPECT_EQ(r.skipped, QStringList{"SURVEY"});
    const TDataPage* setup = doc.Setup();
    EXPECT_EQ(setup->Cell(1, 0), "0");
    EXPECT_EQ(setup->Cell(1, 1), "1250.5");
    EXPECT_TRUE(r.passed.empty());
    EXPECT_EQ(setup->Cell(1, 2), "5000");
    const TDataPage* texts = doc.DefaultEditTextPage();
    ASSERT_NE(texts, nullptr);
    QStringList names;
    for (int row = 1; row < texts->RowCount(); ++row)
        names << texts->Cell(row, 0);
    EXPECT_TRUE(names.contains("ID"));
    EXPECT_TRUE(names.contains("TD"));
    const TDataPage* lith = doc.FindDataPage(5, "LITHOLOGY");
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->Cell(1, 3), ""); // four fields: the contact is empty
    EXPECT_EQ(lith->Cell(1, 4), "fine sand");
    EXPECT_EQ(lith->Cell(2, 3), "C1");
    EXPECT_EQ(lith->Cell(2, 4), "stiff");
    const TDataPage* well = doc.FindDataPage(16, "PATTERNS");
    const TDataPage* bar = doc.FindDataPage(9, "PATTERNS");
    ASSERT_TRUE(well && bar);
    EXPECT_EQ(well->Cell(1, 2), "8");
    EXPECT_EQ(well->Cell(1, 4), "5");
    EXPECT_EQ(bar->Cell(1, 2), "5");
    const TDataPage* multi = nullptr;
    for (int i = 0; i < doc.PageCount(); ++i)
        if (doc.Page(i)->Type == 18)
            multi = doc.Page(i);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Titles(), (QStringList{"Top", "Base", "Cu", "Zn"}));
    EXPECT_EQ(multi->Cell(1, 3), "2");
    EXPECT_EQ(doc.Comments, (QStringList{"first", "second", path}));
}

TEST(ImportBH, RefusedFilesLeaveTheDocumentUnchanged)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.bh");
    writeFile(empty, "");
    TDataDocument doc;
    try {
        ImportBoreholeIntoDocument(doc, empty, true);
        FAIL() << "imported";
    } catch (const EBoreholeFileError& e) {
        EXPECT_EQ(e.message(), empty + "\r\n\r\nEmpty file, nothing to import.");
    }
    // A multi-curve block without its title file.
    const QString path = dir.filePath("logs.bh");
    writeFile(path, "<ID>\r\nX\r\n</ID>\r\n<ELOGS>\r\n0\t1\r\n</ELOGS>\r\n");
    EXPECT_THROW(ImportBoreholeIntoDocument(doc, path, true), EBoreholeFileError);
    // A log design: an XML document whose elements bear block names (ID,
    // ELEVATION, LITHOLOGY) is no borehole file, whatever its name.
    const QString design = dir.filePath("design.bh");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"), design));
    try {
        ImportBoreholeIntoDocument(doc, design, true);
        ADD_FAILURE() << "a design imported as a borehole file";
    } catch (const EBoreholeFileError& e) {
        EXPECT_EQ(e.message(), design + " is not a Terravex borehole file: it is an XML document.");
    }
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(doc.Setup()->Cell(1, 0), "");
    EXPECT_TRUE(doc.Comments.isEmpty());
}

// ------------------------------------------------------------ keyword tables

TEST(KeywordTables, LineConversions)
{
    const QString sand = "Sand\t12/2.50/16777215/0/80/Y/1/2.650000";
    EXPECT_EQ(KeyLineToQW2002Line(sand), "Sand\t12/2.50/16777215/0\t80\tY\t1\t2.650000");
    EXPECT_EQ(KeyLineToQW2004Line(sand), "Sand\t12/2.50/16777215/0/1\t80\t2.650000");
    EXPECT_EQ(KeyLineToQW2004Line("Sand\t12/2.50"), "");
    EXPECT_EQ(QW2002LineToKeyLine("Sand\t12/2.5/16,777,215/0\t80\tN\t1\t2.65\t7"), "Sand\t12/2.5/16777215/0/80/N");
    // The material density comes from the field the export writes it to.
    EXPECT_EQ(QW2004LineToKeyLine("Sand\t12/2.50/16777215/0/1\t80\t2.650000\t1"), "Sand\t12/2.50/16777215/0/80/Y/1/2.650000");
    // A keyword keeps its ',', '/' and '.' both ways: only the fields after
    // it lose their thousands separators.
    EXPECT_EQ(QW2002LineToKeyLine("Sand, silty\t1/2/3/4\t5\tY"), "Sand, silty\t1/2/3/4/5/Y");
    EXPECT_EQ(KeyLineToQW2002Line("Sand/clay, 1.5\t1/2/3/4/5/Y/0/1.00"), "Sand/clay, 1.5\t1/2/3/4\t5\tY\t0\t1.00");
    EXPECT_EQ(QW2004LineToKeyLine("Sand/clay, 1.5\t1/2/3/4/0\t5\t1.00\t1"), "Sand/clay, 1.5\t1/2/3/4/5/Y/0/1.00");
    TKeyPattern p;
    p.ParseKey99(QW2002LineToKeyLine("Sand\t12/2.5/16,777,215/0\t80\tN").section('\t', 1));
    EXPECT_EQ(p.Pattern, 12);
    EXPECT_DOUBLE_EQ(p.Density, 2.5);
    EXPECT_EQ(p.Background, 16777215);
    EXPECT_EQ(p.FillWidth, 80);
    EXPECT_FALSE(p.Border);
    EXPECT_EQ(p.LineWidth, 0);
    EXPECT_DOUBLE_EQ(p.Factor, 1.0);
}

TEST(KeywordTables, CommaLocaleKeepsDecimals)
{
    CommaLocale comma;
    const QString line = KeyLineToQW2004Line("Sand\t12/2.50/16777215/0/80/Y/1/2.65");
    EXPECT_EQ(line, "Sand\t12/2,50/16777215/0/1\t80\t2,65");
    EXPECT_EQ(QW2004LineToKeyLine(line + "\t1"), "Sand\t12/2.50/16777215/0/80/Y/1/2.65");
}

TEST(KeywordTables, KeyFileRoundTripsThroughQW2004)
{
    QTemporaryDir dir;
    TKeyList list;
    struct K {
        const char* name;
        int pattern, back, fore, width, pen;
        double density, factor;
    } keys[] = {{"Sand", 12, 16777215, 0, 80, 1, 2.5, 2.65}, {"Clay", 5, 65535, 255, 60, 0, 1.5, 1.8}, {"Coal", 40, 0, 8421504, 100, 2, 3, 1.3}};
    for (const K& k : keys) {
        auto p = std::make_unique<TKeyPattern>();
        p->Pattern = k.pattern;
        p->Background = k.back;
        p->Foreground = k.fore;
        p->FillWidth = k.width;
        p->LineWidth = k.pen;
        p->Density = k.density;
        p->Factor = k.factor;
        list.Add(k.name, std::move(p));
    }
    const QString key = dir.filePath("a.key"), tab = dir.filePath("a.tab"), back = dir.filePath("b.key");
    ASSERT_TRUE(list.SaveKeyFile(key, true));
    ASSERT_TRUE(ExportQW2004File(tab, key));
    ASSERT_TRUE(ImportQW2004File(tab, back));
    TKeyList again;
    ASSERT_TRUE(again.LoadKeyFile(back, true));
    ASSERT_EQ(again.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(keys[i].name);
        const TKeyPattern& p = *again.Pattern(i);
        EXPECT_EQ(again.Keyword(i), keys[i].name);
        EXPECT_EQ(p.Pattern, keys[i].pattern);
        EXPECT_EQ(p.Background, keys[i].back);
        EXPECT_EQ(p.Foreground, keys[i].fore);
        EXPECT_EQ(p.FillWidth, keys[i].width);
        EXPECT_EQ(p.LineWidth, keys[i].pen);
        EXPECT_DOUBLE_EQ(p.Density, keys[i].density);
        EXPECT_DOUBLE_EQ(p.Factor, keys[i].factor);
        EXPECT_TRUE(p.Border);
    }
    // The table's rows carry their numbers.
    EXPECT_TRUE(readAll(tab).startsWith("Sand\t12/2.50/16777215/0/1\t80\t2.65\t1\r\n"));
}

TEST(KeywordTables, QW99Lines)
{
    QTemporaryDir dir;
    const QString tab = dir.filePath("old.tab");
    writeFile(tab, "Clay\t5/1.5/65535/0/x\t60\r\nClay2\t5/1.5/65,535/0/60\r\nClay3\t5/1.5/65535/0\t60\r\n");
    TKeyList list;
    list.ImportOldTextFile(tab);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Pattern(0)->FillWidth, 60);
    EXPECT_EQ(list.Pattern(1)->FillWidth, 60);
    EXPECT_EQ(list.Pattern(1)->Background, 65535);
    EXPECT_EQ(list.Pattern(2)->Foreground, 0);
    EXPECT_EQ(list.Pattern(2)->FillWidth, 100);
}

// A header whose size leaves no room for one field descriptor (its
// descriptors lie where the records begin) is refused, not read as a table
// of no fields.
TEST(DBFTable, AHeaderTooSmallForItsDescriptorsIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("small.dbf");
    for (const int headerSize : {33, 40, 64}) {
        SCOPED_TRACE(headerSize);
        QByteArray bytes = makeDbf(kLithFields, {lithRecord("1", "2", "Sand")});
        bytes[8] = char(headerSize & 0xFF);
        bytes[9] = char(headerSize >> 8);
        writeFile(path, bytes);
        TDBFTable table;
        try {
            table.Open(path);
            FAIL() << "opened with " << table.FieldCount() << " fields";
        } catch (const EDBFError& e) {
            EXPECT_STREQ(e.what(), "Error reading from file");
        }
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        int imported = 0;
        QString error;
        EXPECT_FALSE(ImportDBFFile(path, *page, nullptr, 1, imported, error));
        EXPECT_EQ(imported, 0);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains("Error reading from file")) << error.toStdString();
    }
}

// A "^" (the text terminator) in a table's text is a blank in its cell, as a
// TAB is: the saved data file reads back with every row whole.
TEST(DBFImport, TheTextTerminatorInAFieldIsABlankAndTheFileReadsBack)
{
    gLogSettings.TextTerminator = QStringLiteral("^");
    QTemporaryDir dir;
    const QString path = dir.filePath("caret.dbf");
    writeFile(path, makeDbf(kLithFields, {lithRecord("0", "5", "cl^ay"), lithRecord("5", "9", "x\ty^")}));
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    int imported = 0;
    QString error;
    ASSERT_TRUE(ImportDBFFile(path, *page, nullptr, 1, imported, error)) << error.toStdString();
    EXPECT_EQ(imported, 2);
    EXPECT_EQ(page->Cell(1, 2).trimmed(), "cl ay");
    EXPECT_EQ(page->Cell(2, 2).trimmed(), "x y");
    const QString dat = dir.filePath("caret.dat");
    ASSERT_TRUE(WriteDataFile(doc, dat, false));
    TDataDocument back;
    EXPECT_FALSE(ReadDataFile(back, dat).informationLost);
    TDataPage* again = back.Page(back.PageCount() - 1);
    ASSERT_EQ(again->Type, 5);
    EXPECT_EQ(again->LastUsedRow(), 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(again->Cell(r, c).trimmed(), page->Cell(r, c).trimmed()) << r << " " << c;
}

// Comma-separated values read by one quoting rule, whether the text is read
// whole (a text in memory) or gathered line by line from a file (its
// records found as its lines are read, then split): records generated from
// one list of written fields and what each reads as, every field in every
// place of a record, with LF and CR LF line ends, read alike by both paths
// and as the list says; a quote left open is refused by both naming its line.
TEST(TextImport, BothCsvPathsReadByOneQuotingRule)
{
    const struct {
        const char* written;
        const char* read;
    } forms[] = {
        {"plain", "plain"},
        {"  padded  ", "padded"},
        {"", ""},
        {"\"a,b\"", "a,b"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"  \"blanks then a quote\"", "blanks then a quote"},
        {"5\" casing", "5\" casing"},
        {"\"a\"b\"c", "ab\"c"},
        {"\"a\"  x ", "ax"},
        {"\"\"\"\"", "\""},
        {"\"two\nlines\"", "two\nlines"},
        {"\"a \"\"\nb, c\"", "a \"\nb, c"},
        {"\"three\n\nlines\"", "three\n\nlines"},
        {"x\"\"y", "x\"\"y"},
    };
    const int n = int(std::size(forms));
    // Every field in the first and second place of a record, the third
    // turning over the list.
    QByteArray text;
    QList<QStringList> expected;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const int c = (a * 5 + b * 3 + 1) % n;
            text += QByteArray(forms[a].written) + ',' + forms[b].written + ',' + forms[c].written + '\n';
            expected.append({QString::fromUtf8(forms[a].read), QString::fromUtf8(forms[b].read),
                             QString::fromUtf8(forms[c].read)});
        }
    QTemporaryDir dir;
    const std::vector<int> map{0, 0, 1, 2, 3}; // the fields go to the lithology's text columns
    const auto always = [](double) { return true; };
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        QByteArray bytes = text;
        if (crlf)
            bytes.replace("\n", "\r\n");
        const QString path = dir.filePath(QStringLiteral("quotes.csv"));
        writeFile(path, bytes);
        TDataDocument doc;
        TDataPage* inMemory = doc.CreateDataPage(5, "Memory");
        TDataPage* fromFile = doc.CreateDataPage(5, "File");
        int importedA = 0, importedB = 0;
        QString errorA, errorB;
        ASSERT_TRUE(ImportTextBytes(*inMemory, bytes, path, 0, TImportDelimiter::Comma, map, 1, always, importedA,
                                    errorA))
            << errorA.toStdString();
        ASSERT_TRUE(ImportTextFile(*fromFile, path, 0, TImportDelimiter::Comma, map, 1, importedB, errorB, always))
            << errorB.toStdString();
        ASSERT_EQ(importedA, int(expected.size()));
        ASSERT_EQ(importedB, int(expected.size()));
        for (int r = 0; r < int(expected.size()); ++r)
            for (int f = 0; f < 3; ++f) {
                SCOPED_TRACE(testing::Message() << "record " << r + 1 << " field " << f + 1);
                const QString want = ImportedCellText(5, f + 2, expected[r][f]);
                EXPECT_EQ(inMemory->Cell(r + 1, f + 2), want);
                EXPECT_EQ(fromFile->Cell(r + 1, f + 2), want);
            }

        // A quote that opens a field and is never closed, after the records.
        const int openLine = int(bytes.count('\n')) + 1;
        bytes += QByteArray("x,\"open") + (crlf ? "\r\n" : "\n") + "y,z\n";
        writeFile(path, bytes);
        EXPECT_FALSE(ImportTextBytes(*inMemory, bytes, path, 0, TImportDelimiter::Comma, map, 1, always, importedA,
                                     errorA));
        EXPECT_FALSE(ImportTextFile(*fromFile, path, 0, TImportDelimiter::Comma, map, 1, importedB, errorB, always));
        EXPECT_EQ(errorA.toStdString(), errorB.toStdString());
        EXPECT_TRUE(errorA.contains(QStringLiteral("line %1 ").arg(openLine))) << errorA.toStdString();
    }
}
