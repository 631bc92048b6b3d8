// The Jet database layer: two real files written by others (Jet 3 and
// Jet 4) read through corvane_mdb and compared with mdbtools' own tools,
// dates from their raw values, damaged files, and the queries the project
// readers need over tables built in memory.
#include <gtest/gtest.h>

#include "support/EndlessFiles.h"
#include "support/RecordingResponder.h"

#include "ProjectDatabaseSupport.h"

#include "platform/JetDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace projectdb;

namespace {

const QString kData = QStringLiteral("/work/shared/data/mdb/");
const QString kTool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_mdb");

struct ToolRun {
    int status = -1;
    QString out, err;
};

ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return ToolRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
               QString::fromUtf8(p.readAllStandardError())};
}

bool haveRealFiles()
{
    return QFile::exists(kData + "nwind.mdb") && QFile::exists(kData + "DateTestDatabase.mdb") &&
           !QStandardPaths::findExecutable("mdb-export").isEmpty() && QFile::exists(kTool);
}

// mdb-export's rows with its own delimiters and without quotes.
QList<QStringList> exportRows(const QString& file, const QString& table)
{
    const ToolRun r = run("mdb-export", {"-Q", "-d", "\x1f", "-R", "\x1e", file, table});
    QList<QStringList> rows;
    for (const QString& line : r.out.split(QChar(0x1e), Qt::SkipEmptyParts))
        rows << line.split(QChar(0x1f));
    return rows;
}

// One cell as mdb-export prints it against ours: texts equal, numbers equal
// by value (currency has four decimals there), Booleans 1/0 there.
bool sameCell(const QString& theirs, const QString& ours)
{
    if (theirs == ours)
        return true;
    if (ours == "True" || ours == "False")
        return theirs == (ours == "True" ? "1" : "0");
    bool a = false, b = false;
    const double x = theirs.toDouble(&a), y = ours.toDouble(&b);
    return a && b && x == y;
}

} // namespace

TEST(JetDatabaseFiles, TablesRowCountsAndColumnsAsMdbtoolsGiveThem)
{
    if (!haveRealFiles())
        GTEST_SKIP() << "no real Jet files, mdbtools or corvane_mdb";
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        const QString file = kData + name;
        const ToolRun listing = run(kTool, {file});
        ASSERT_EQ(listing.status, 0) << listing.err.toStdString();
        // Our listing: "table\tcount" lines, each followed by "\tcolumn\ttype".
        QStringList tables;
        QMap<QString, QStringList> columns;
        QMap<QString, int> counts;
        for (const QString& line : listing.out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            if (!line.startsWith('\t')) {
                tables << f[0];
                counts[f[0]] = f[1].toInt();
            } else {
                columns[tables.last()] << f[1];
            }
        }
        const QStringList theirTables = run("mdb-tables", {"-1", file}).out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(tables, theirTables) << name;
        const QString schema = run("mdb-schema", {file}).out;
        for (const QString& t : theirTables) {
            EXPECT_EQ(counts[t], run("mdb-count", {file, t}).out.trimmed().toInt()) << t.toStdString();
            // The table's block of the schema lists its columns in order.
            const int at = int(schema.indexOf("CREATE TABLE [" + t + "]"));
            ASSERT_GE(at, 0) << t.toStdString();
            const QString block = schema.mid(at, schema.indexOf(");", at) - at);
            QStringList theirColumns;
            QRegularExpression column(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s"), QRegularExpression::MultilineOption);
            for (auto it = column.globalMatch(block.mid(block.indexOf('('))); it.hasNext();)
                theirColumns << it.next().captured(1);
            EXPECT_EQ(columns[t], theirColumns) << t.toStdString();
        }
    }
}

TEST(JetDatabaseFiles, ProductsAndCustomersRowsEqualMdbExport)
{
    if (!haveRealFiles())
        GTEST_SKIP() << "no real Jet files, mdbtools or corvane_mdb";
    for (const char* table : {"Products", "Customers"}) {
        const ToolRun ours = run(kTool, {kData + "nwind.mdb", table});
        ASSERT_EQ(ours.status, 0) << ours.err.toStdString();
        // A row whose texts hold line breaks spans several output lines.
        QStringList lines;
        int columns = -1;
        QString pending;
        for (const QString& chunk : ours.out.split('\n')) {
            pending = pending.isNull() ? chunk : pending + QLatin1Char(10) + chunk;
            const int cells = int(pending.count('\t')) + 1;
            if (columns < 0)
                columns = cells;
            if (cells >= columns) {
                lines << pending;
                pending = QString();
            }
        }
        const QList<QStringList> theirs = exportRows(kData + "nwind.mdb", table);
        ASSERT_EQ(lines.size(), theirs.size()) << table; // header and rows
        bool accents = false;
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList cells = lines[r].split('\t');
            ASSERT_EQ(cells.size(), theirs[r].size()) << table << " row " << r;
            for (int c = 0; c < cells.size(); ++c)
                EXPECT_TRUE(sameCell(theirs[r][c], cells[c]))
                    << table << " row " << r << ": " << theirs[r][c].toStdString() << " vs " << cells[c].toStdString();
            accents = accents || lines[r].contains(QStringLiteral("México D.F."));
        }
        if (QString::fromLatin1(table) == "Customers")
            EXPECT_TRUE(accents);
    }
    // Nulls stay null in the layer (mdb-export prints nothing for them).
    auto db = plat::JetDatabase::Open(kData + "nwind.mdb");
    EXPECT_EQ(db->jetVersion(), 3);
    const plat::JetTable& customers = db->table("customers"); // without regard to case
    const int region = customers.columnIndex("Region");
    ASSERT_GE(region, 0);
    EXPECT_TRUE(customers.rows.front()[size_t(region)].isNull());
    EXPECT_EQ(customers.rows.front()[size_t(customers.columnIndex("City"))].asText(), "Berlin");
}

// Single-precision values print as the shortest text that reads back as the
// same float: nwind's discounts are 0.05, 0.15, ... (mdb-export's "%.8g"
// gives 0.050000001; the double of the float gives 0.150000005960464).
TEST(JetDatabaseFiles, SinglesPrintWithoutFloatNoise)
{
    if (!QFile::exists(kData + "nwind.mdb"))
        GTEST_SKIP() << "no real Jet files";
    auto db = plat::JetDatabase::Open(kData + "nwind.mdb");
    const plat::JetTable& details = db->table("Order Details");
    const int discount = details.columnIndex("Discount");
    ASSERT_GE(discount, 0);
    QSet<QString> texts;
    for (const auto& row : details.rows) {
        const plat::JetValue& v = row[size_t(discount)];
        const QString t = v.asText();
        texts.insert(t);
        // The text reads back as the stored float.
        EXPECT_EQ(float(t.toDouble()), float(v.asFloat())) << t.toStdString();
    }
    EXPECT_EQ(texts, (QSet<QString>{"0", "0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.1", "0.15", "0.2", "0.25"}));
    if (QFile::exists(kTool)) {
        const ToolRun r = run(kTool, {kData + "nwind.mdb", "Order Details"});
        EXPECT_TRUE(r.out.contains("\t0.15\n")) << r.out.left(400).toStdString();
        EXPECT_FALSE(r.out.contains("0.150000005960464"));
    }
    // In memory: the keyword line's PatternSize of a Single 0.3.
    EXPECT_EQ(plat::JetValue::single(0.3f).asText(), "0.3");
    EXPECT_EQ(plat::JetValue::single(1e20f).asText(), plat::JetValue::real(1e20).asText());
    EXPECT_EQ(plat::JetValue::single(16777216.0f).asText(), "16777216");
    EXPECT_EQ(plat::JetValue::real(double(0.3f)).asText(), "0.300000011920929"); // a Double keeps its digits
}

namespace {

// The Jet 4 test file with the inline memo "Year 9999" of row 2 made a memo
// of `length` characters ('a' to 'z' over and over), kept on long-value
// pages added at the end of the file (each page one row: the next page's row
// pointer, then a piece of the compressed text). No tool on Linux writes Jet
// files, so the tests make them so. An empty name when the Jet file is
// missing.
QString writeLongMemoFile(const QTemporaryDir& dir, int length, QByteArray& text)
{
    QFile in(kData + "DateTestDatabase.mdb");
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    constexpr int kPage = 4096;
    EXPECT_EQ(bytes.size() % kPage, 0);
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("0b000080") + QByteArray(8, '\0') + "\xff\xfeYear 9999");
    EXPECT_GT(at, 0);
    if (at <= 0)
        return QString();
    text.clear();
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += char('a' + i % 26);
    const QByteArray memo = "\xff\xfe" + text; // compressed Unicode: one byte a character
    const int firstPage = int(bytes.size() / kPage);
    auto put32 = [](QByteArray& b, qsizetype pos, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The row's memo field: the length without flags (kept on pages), the
    // first page's row 0.
    put32(bytes, at, quint32(memo.size()));
    put32(bytes, at + 4, quint32(firstPage) << 8);
    constexpr int kPiece = 4000;
    const int pages = int((memo.size() + kPiece - 1) / kPiece);
    for (int p = 0; p < pages; ++p) {
        const QByteArray piece = memo.mid(qsizetype(p) * kPiece, kPiece);
        QByteArray page(kPage, '\0');
        page[0] = 0x01; // a data page
        page[1] = 0x01;
        page.replace(4, 4, "LVAL");
        page[12] = 1; // one row
        const int start = kPage - 4 - int(piece.size());
        page[14] = char(start & 0xFF);
        page[15] = char(start >> 8);
        put32(page, start, p + 1 < pages ? quint32(firstPage + p + 1) << 8 : 0);
        page.replace(start + 4, piece.size(), piece);
        bytes += page;
    }
    const QString file = dir.filePath("long_memo.mdb");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

// The memo value of row 2 of the table DateTest.
QString memoOfRowTwo(const plat::JetTable& t)
{
    const int id = t.columnIndex("IDCol"), memoCol = t.columnIndex("LongTextCol");
    EXPECT_GE(id, 0);
    EXPECT_GE(memoCol, 0);
    for (const auto& row : t.rows)
        if (id >= 0 && memoCol >= 0 && row[size_t(id)].asInteger() == 2)
            return row[size_t(memoCol)].asText();
    ADD_FAILURE() << "no row 2";
    return QString();
}

} // namespace

// A memo longer than libmdb's 16,384-byte bind buffer comes whole, and
// nothing is said.
TEST(JetDatabaseFiles, LongMemosComeWhole)
{
    QTemporaryDir dir;
    QByteArray text;
    const QString file = writeLongMemoFile(dir, 20000, text);
    if (file.isEmpty())
        GTEST_SKIP() << "no real Jet files";
    test::ScopedRecordingResponder responder;
    auto db = plat::JetDatabase::Open(file);
    const QString value = memoOfRowTwo(db->table("DateTest"));
    EXPECT_EQ(value.size(), 20000);
    EXPECT_EQ(value, QString::fromLatin1(text));
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_LT(20000, plat::kJetTextBound);
}

// A memo longer than the bound the reader takes is cut there, and that is
// said once, naming the file, the table and the column.
TEST(JetDatabaseFiles, AMemoCutAtTheBoundIsSaidOnceNamingTableAndColumn)
{
    QTemporaryDir dir;
    QByteArray text;
    const int length = plat::kJetTextBound + 50000;
    const QString file = writeLongMemoFile(dir, length, text);
    if (file.isEmpty())
        GTEST_SKIP() << "no real Jet files";
    test::ScopedRecordingResponder responder;
    auto db = plat::JetDatabase::Open(file);
    const plat::JetTable& t = db->table("DateTest");
    const QString value = memoOfRowTwo(t);
    EXPECT_LT(value.size(), length);
    EXPECT_TRUE(QString::fromLatin1(text).startsWith(value));
    EXPECT_EQ(t.cutColumns, QStringList{"LongTextCol"});
    ASSERT_EQ(responder.messages.size(), 1u);
    const QString said = responder.messages[0].text;
    EXPECT_TRUE(said.contains(file)) << said.toStdString();
    EXPECT_TRUE(said.contains("table DateTest")) << said.toStdString();
    EXPECT_TRUE(said.contains("LongTextCol")) << said.toStdString();
    // The table is read once: asking again says nothing more.
    db->table("DateTest");
    EXPECT_EQ(responder.messages.size(), 1u);
}

TEST(JetDatabaseFiles, DatesPrintWithTheirTrueYears)
{
    if (!haveRealFiles())
        GTEST_SKIP() << "no real Jet files, mdbtools or corvane_mdb";
    auto db = plat::JetDatabase::Open(kData + "DateTestDatabase.mdb");
    EXPECT_EQ(db->jetVersion(), 4);
    const plat::JetTable& t = db->table("DateTest");
    const int col = t.columnIndex("DateTimeCol"), text = t.columnIndex("LongTextCol");
    ASSERT_EQ(t.rows.size(), 6u);
    // The row's text says which years it holds.
    std::map<QString, std::function<bool(int)>> years = {
        {"Hello", [](int y) { return y == 2021; }},
        {"Year 9999", [](int y) { return y == 9999; }},
        {"Pre-1900 years", [](int y) { return y < 1900 && y > 1000; }},
        {"Pre-1000 years", [](int y) { return y < 1000 && y >= 100; }},
    };
    for (const auto& row : t.rows) {
        const auto it = years.find(row[size_t(text)].asText());
        if (it == years.end())
            continue;
        QDateTime dt;
        ASSERT_TRUE(row[size_t(col)].asDateTime(dt)) << it->first.toStdString();
        EXPECT_TRUE(it->second(dt.date().year())) << it->first.toStdString() << " " << dt.date().year();
    }
    // mdbtools prints year 9999 as "01/00/00"; the tool prints the year.
    const ToolRun r = run(kTool, {kData + "DateTestDatabase.mdb", "DateTest"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("\t9999-01-01 00:00:00\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("New line\r?\nin field"))); // a memo with a line break
}

TEST(JetDatabaseFiles, DamagedAndForeignFilesAreRefusedByName)
{
    QTemporaryDir dir;
    QByteArray real;
    if (QFile f(kData + "DateTestDatabase.mdb"); f.open(QIODevice::ReadOnly))
        real = f.readAll();
    const QByteArray jet = QByteArray(4, '\0') + QByteArray("Standard Jet DB") + QByteArray(1, '\0');
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QList<Case> cases = {{"text", "no database here"}, {"empty", QByteArray()}, {"signature only", jet + QByteArray(200, '\0')}};
    if (!real.isEmpty()) {
        cases.append({"first page only", real.left(4096)});
        cases.append({"catalog page zeroed", real.left(2 * 4096) + QByteArray(4096, '\0') + real.mid(3 * 4096)});
    }
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.what) + ".mdb");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            auto db = plat::JetDatabase::Open(file);
            for (const QString& t : db->tableNames())
                db->table(t);
        } catch (const plat::JetError& e) {
            EXPECT_TRUE(e.message().contains(file)) << c.what << ": " << e.message().toStdString();
        }
        const ToolRun r = QFile::exists(kTool) ? run(kTool, {file}) : ToolRun{};
        if (QFile::exists(kTool) && r.status != 0) {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_TRUE(r.err.contains(file)) << c.what;
        }
    }
    if (QFile::exists(kTool)) {
        const ToolRun r = run(kTool, {dir.filePath("nowhere.mdb")});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains("File does not exist (" + dir.filePath("nowhere.mdb") + ")"));
        // A real database without the project's tables refuses the export.
        if (haveRealFiles()) {
            const ToolRun b = run(kTool, {kData + "nwind.mdb", "--borehole", "B-1", "--dat", dir.filePath("b.dat")});
            EXPECT_EQ(b.status, 1);
            EXPECT_TRUE(b.err.contains("Location"));
            EXPECT_FALSE(QFile::exists(dir.filePath("b.dat")));
            const ToolRun k = run(kTool, {kData + "nwind.mdb", "--keywords", dir.filePath("k.key")});
            EXPECT_EQ(k.status, 1);
            EXPECT_TRUE(k.err.contains("LithType")) << k.err.toStdString();
            EXPECT_FALSE(QFile::exists(dir.filePath("k.key")));
        }
    }
}

// A file that begins as a database and says it holds 10 GB (holes, no room
// on the disk) is larger than any database: refused by name for its size
// before the library reads it.
TEST(JetDatabaseFiles, AFileLargerThanAnyDatabaseIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("huge.mdb");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4, '\0') + QByteArray("Standard Jet DB") + QByteArray(4096, '\0'));
        ASSERT_TRUE(f.resize(testsupport::kHugeFileBytes));
    }
    try {
        plat::JetDatabase::Open(file);
        ADD_FAILURE() << "a file of 10 GB was opened as a database";
    } catch (const plat::JetError& e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("too large")) << e.message().toStdString();
    }
}

TEST(JetDates, DayNumbersAndTheirYears)
{
    struct Case {
        double days;
        const char* iso; // empty: outside the years 100 to 9999
    };
    const Case cases[] = {{0, "1899-12-30 00:00:00"},     {1.5, "1899-12-31 12:00:00"},
                          {-1.25, "1899-12-29 06:00:00"}, {2958465.0, "9999-12-31 00:00:00"},
                          {-657434.0, "0100-01-01 00:00:00"}, {2958466.0, ""},
                          {-657435.0, ""},                {36526.999999999, "2000-01-02 00:00:00"}};
    for (const Case& c : cases) {
        QDateTime dt;
        const bool ok = plat::JetDateToDateTime(c.days, dt);
        EXPECT_EQ(ok, *c.iso != '\0') << c.days;
        if (ok) {
            EXPECT_EQ(plat::JetDateIsoText(c.days), QString::fromLatin1(c.iso)) << c.days;
            EXPECT_NEAR(plat::DateTimeToJetDate(dt), c.days, 1e-5) << c.days;
        }
    }
    // The text form keeps four-digit years and shows a time only when there is one.
    const QString midnight = plat::DateTimeText(QDateTime(QDate(1999, 3, 4), QTime(0, 0)));
    EXPECT_TRUE(midnight.contains("1999")) << midnight.toStdString();
    EXPECT_FALSE(midnight.contains(':'));
    EXPECT_TRUE(plat::DateTimeText(QDateTime(QDate(1999, 3, 4), QTime(13, 5, 9))).endsWith(" 13:05:09"));
}

TEST(JetQuery, JoinsWhereOrderDistinctAndTheCursor)
{
    auto db = plat::JetDatabase::Create("mem.mdb");
    db->addTable(TypeTable("Kind", "KindId", {"beta", "Alpha", "gamma"}));
    db->addTable(Table("Data", {"BhId", "KindId", "Depth", "Note"})
                     .addRow({I(1), I(1), F(5), T("b")})
                     .addRow({I(2), I(2), F(1), T("other hole")})
                     .addRow({I(1), I(2), F(2), N()})
                     .addRow({I(1), I(3), N(), T("c")})
                     .addRow({I(1), I(9), F(0), T("no type")})
                     .addRow({I(1), I(2), F(2), T("dup")}));
    plat::JetQuery::Select s;
    s.table = "Data";
    s.joinTable = "Kind";
    s.leftKey = s.rightKey = "KindId";
    s.whereColumn = "BhId";
    s.whereValue = I(1);
    s.items = plat::JetQuery::Columns({"Depth", "Name", "Note"});
    s.order = plat::JetQuery::ByPositions({2, 1});
    plat::JetQuery q = plat::JetQuery::Run(*db, s);
    // Inner join drops the row without a type; names sort without regard to
    // case; a null depth sorts first; equal keys keep table order.
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.field(1).asText() + "/" + q.fieldByName("depth").asText() + "/" + q.field(2).asText();
    EXPECT_EQ(got, QStringList({"Alpha/2/", "Alpha/2/dup", "beta/5/b", "gamma//c"}));
    EXPECT_EQ(q.fieldNames(), QStringList({"Depth", "Name", "Note"}));
    // One step back from the end, and from the first row nothing moves.
    q.prior();
    EXPECT_EQ(q.field(1).asText(), "gamma");
    q.first();
    q.prior();
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.locate("Name", T("BETA")));
    EXPECT_EQ(q.field(0).asFloat(), 5.0);
    EXPECT_FALSE(q.locate("Name", T("delta")));

    // DISTINCT names, ordered; ordering by a column that is not selected.
    s.items = plat::JetQuery::Columns({"Name"});
    s.order = plat::JetQuery::ByPositions({1});
    s.distinct = true;
    q = plat::JetQuery::Run(*db, s);
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.field(0).asText();
    EXPECT_EQ(names, QStringList({"Alpha", "beta", "gamma"}));
    s.distinct = false;
    s.items = plat::JetQuery::Columns({"Note"});
    s.order = {plat::JetQuery::Order{0, "Depth"}};
    q = plat::JetQuery::Run(*db, s);
    q.first();
    EXPECT_EQ(q.field(0).asText(), "c"); // the null depth

    // Missing columns and tables name the database.
    for (auto change : std::initializer_list<std::function<void(plat::JetQuery::Select&)>>{
             [](plat::JetQuery::Select& x) { x.items = plat::JetQuery::Columns({"Nope"}); },
             [](plat::JetQuery::Select& x) { x.table = "Missing"; },
             [](plat::JetQuery::Select& x) { x.order = plat::JetQuery::ByPositions({7}); }}) {
        plat::JetQuery::Select bad = s;
        change(bad);
        try {
            plat::JetQuery::Run(*db, bad);
            ADD_FAILURE() << "no error";
        } catch (const plat::JetError& e) {
            EXPECT_TRUE(e.message().contains("mem.mdb")) << e.message().toStdString();
        }
    }
    EXPECT_THROW(q.fieldByName("Nope"), plat::JetError);
}

TEST(JetValues, TextsNumbersAndOrder)
{
    EXPECT_EQ(JetValue().asText(), "");
    EXPECT_EQ(F(2.5).asText(), "2.5");
    EXPECT_EQ(F(10).asText(), "10");
    EXPECT_EQ(JetValue::currency(180000).asText(), "18");
    EXPECT_EQ(JetValue::boolean(true).asText(), "True");
    EXPECT_EQ(T("12.5").asFloat(), 12.5);
    bool ok = true;
    T("abc").asFloat(&ok);
    EXPECT_FALSE(ok);
    JetValue().asFloat(&ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(JetValue::compare(N(), I(-5)), 0);
    EXPECT_LT(JetValue::compare(I(2), F(2.5)), 0);
    EXPECT_EQ(JetValue::compare(I(2), F(2.0)), 0);
    EXPECT_EQ(I(2).key(), F(2.0).key()); // joins match across number kinds
    EXPECT_LT(JetValue::compare(I(99), T("1")), 0);
    EXPECT_EQ(JetValue::compare(T("Sand"), T("sAND")), 0);
}
