#include <gtest/gtest.h>

#include "support/EndlessFiles.h"
#include "support/FileBytes.h"
#include "support/HangGuard.h"

#include "foundation/Settings.h"
#include "platform/Bytes.h"
#include "shell/BatchList.h"

#include <QTemporaryDir>
#include <cmath>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

TLogEdRecord defaults()
{
    TLogEdRecord s;
    s.CompileTopDepth = 0;
    s.CompileBottomDepth = -100;
    s.CompileScale = 50;
    s.HeaderPage1 = 1;
    s.FooterPage1 = 1;
    s.HeaderPage2 = 2;
    s.FooterPage2 = 1;
    s.HeaderPageLast = 2;
    s.FooterPageLast = 2;
    return s;
}

TBatchObj sampleRow(int i)
{
    TBatchObj r;
    r.dataFile = QStringLiteral("/data/Well %1.dat").arg(i);
    r.designFile = QStringLiteral("/designs/Lith.ldfx");
    r.top = 10.5 * i;
    r.bottom = 250.25 + i;
    r.scale = 120 + i;
    r.header1 = 1;
    r.footer1 = 2;
    r.header2 = 0;
    r.footer2 = 1;
    r.headerLast = 2;
    r.footerLast = 0;
    r.report = i % 2 == 0;
    r.continuous = i % 2 == 1;
    r.startPage = 3 + i;
    r.print = false;
    r.outputFile = QStringLiteral("/out/Well %1.qnt").arg(i);
    r.positiveDepth = true;
    return r;
}

// A record of one of the older forms, written from its layout.
QByteArray oldRecord(int nameField, bool doubles, bool withPositive, const QString& data, double top, double bottom,
                     double scale, bool continuous, bool print, const QString& out, bool positive)
{
    plat::ByteWriter w;
    w.fixedText(data, std::size_t(nameField));
    w.fixedText(QStringLiteral("design.ldf"), std::size_t(nameField));
    if (doubles) {
        w.f64(top);
        w.f64(bottom);
        w.f64(scale);
    } else {
        w.f32(float(top));
        w.f32(float(bottom));
        w.f32(float(scale));
    }
    w.u8(continuous);
    w.u8(print);
    w.fixedText(out, std::size_t(nameField));
    if (withPositive)
        w.u8(positive);
    return w.take();
}

} // namespace

TEST(BatchList, NewRowTakesTheSettings)
{
    TLogEdRecord s = defaults();
    s.Report = true;
    const TBatchObj r = NewBatchRow(s);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, -100);
    EXPECT_EQ(r.scale, 50);
    EXPECT_EQ(r.footerLast, 2);
    EXPECT_TRUE(r.report);
    EXPECT_TRUE(r.print);
    EXPECT_EQ(r.startPage, 1);
    EXPECT_FALSE(r.positiveDepth); // 0 lies above -100
    s.CompileBottomDepth = 100;
    EXPECT_TRUE(NewBatchRow(s).positiveDepth);
}

TEST(BatchList, XmlRoundTripKeepsEveryRowInOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.btc"));
    TBatchList rows = {sampleRow(1), sampleRow(2), sampleRow(3)};
    rows[1].outputFile.clear(); // a row without an output file keeps its flag
    rows[1].positiveDepth = true;
    WriteBatchListFile(file, rows);
    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith("<XBTC>")) << bytes.left(20).toStdString();
    EXPECT_TRUE(bytes.contains("<POSTIVE_DEPTH>true</POSTIVE_DEPTH>"));
    EXPECT_TRUE(bytes.contains("<CONTINUOUS>true</CONTINUOUS>"));
    TBatchList back;
    EXPECT_EQ(ReadBatchListFile(file, back, defaults()), bfXml);
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(SameBatchRow(back[i], rows[i])) << i;
}

TEST(BatchList, XmlReadingRules)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.btc"));
    // A declaration and a byte-order mark still make an XML file; names are
    // matched without regard to case; unknown children are ignored, missing
    // ones keep the defaults, and empty numbers give 0.
    WriteBytes(file, "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<xbtc><qn_batch><Data_File>/d/a.dat</Data_File>"
                     "<TOP></TOP><EXTRA>1</EXTRA><START_PAGE>4</START_PAGE></qn_batch>"
                     "<OTHER/><QN_BATCH/></xbtc>");
    TBatchList rows;
    EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), bfXml);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].dataFile, QStringLiteral("/d/a.dat"));
    EXPECT_EQ(rows[0].top, 0);
    EXPECT_EQ(rows[0].bottom, -100);
    EXPECT_EQ(rows[0].startPage, 4);
    EXPECT_EQ(rows[0].footerLast, 2);

    // XML of another root (a log design, say) is no batch list: refused by
    // name, and the list stays.
    for (const char* other : {"<XBTX><QN_BATCH><TOP>1</TOP></QN_BATCH></XBTX>", "<LDFX><PAGE/></LDFX>"}) {
        WriteBytes(file, other);
        try {
            ReadBatchListFile(file, rows, defaults());
            ADD_FAILURE() << "read " << other << " as a list";
        } catch (const EBatchFileError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        ASSERT_EQ(rows.size(), 1u) << other;
    }
    // An empty list as the program writes it.
    WriteBytes(file, "<XBTC/>");
    TBatchList none = {sampleRow(1)};
    EXPECT_EQ(ReadBatchListFile(file, none, defaults()), bfXml);
    EXPECT_TRUE(none.empty());

    // A value that does not parse fails the read naming its row; the list
    // stays as it was.
    for (const char* bad : {"<SCALE>1,5x</SCALE>", "<SCALE>0</SCALE>", "<SCALE>-40</SCALE>", "<TOP>1e999</TOP>",
                            "<REPORT>Treue</REPORT>",
                            "<START_PAGE>x</START_PAGE>", "<LD_FILE>a&#13;b.ldfx</LD_FILE>"}) {
        WriteBytes(file, QByteArray("<XBTC><QN_BATCH><TOP>1</TOP></QN_BATCH><QN_BATCH>") + bad + "</QN_BATCH></XBTC>");
        try {
            ReadBatchListFile(file, rows, defaults());
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EBatchFileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("row 2"))) << e.message().toStdString();
        }
        EXPECT_EQ(rows.size(), 1u) << bad;
    }

    WriteBytes(file, "<XBTC><QN_BATCH>");
    EXPECT_THROW(ReadBatchListFile(file, rows, defaults()), EBatchFileError);
    EXPECT_THROW(ReadBatchListFile(dir.filePath(QStringLiteral("none.btc")), rows, defaults()), EBatchFileError);
}

// A batch list is read no further than a batch list can be: a link to a
// file that reads on without end, and a file that states 10 GB, are refused
// naming them, and the rows read before stay as they were.
TEST(BatchList, AnEndlessOrHugeFileIsRefusedByNameAndTheRowsStay)
{
    if (!testsupport::HasEndlessFile())
        GTEST_SKIP() << "this system has no /proc/self/pagemap";
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless.btc"));
    const QString huge = dir.filePath(QStringLiteral("huge.btc"));
    ASSERT_TRUE(testsupport::MakeEndlessLink(endless));
    ASSERT_TRUE(testsupport::MakeHugeFile(huge));
    for (const QString& file : {endless, huge}) {
        SCOPED_TRACE(file.toStdString());
        TBatchList rows{sampleRow(1)};
        const std::string step = "reading " + file.toStdString() + " as a batch list";
        test::HangGuard guard(20, step.c_str());
        try {
            ReadBatchListFile(file, rows, defaults());
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const EBatchFileError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        EXPECT_EQ(rows.size(), 1u);
    }
}

TEST(BatchList, Form2005RecordsFromTheLayout)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.btc"));
    // Byte by byte as the layout gives it.
    plat::ByteWriter w;
    w.bytes("2005");
    w.fixedText(QStringLiteral("C:\\DATA\\WELL.DAT"), 260);
    w.fixedText(QStringLiteral("C:\\DESIGN.LDFX"), 260);
    w.f64(-5);
    w.f64(-300);
    w.f64(200);
    for (std::uint8_t b : {1, 2, 0, 1, 9, 9}) // 548/549 are not read
        w.u8(b);
    w.u8(1);  // report
    w.u8(0);  // continuous
    w.i32(7); // start page
    w.u8(1);  // print
    w.fixedText(QStringLiteral("C:\\OUT.QNT"), 260);
    w.u8(0); // positive depth
    ASSERT_EQ(w.size(), 4u + 818u);
    w.bytes("tail");
    WriteBytes(file, w.data());
    TBatchList rows;
    EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), bf2005);
    ASSERT_EQ(rows.size(), 1u);
    const TBatchObj& r = rows[0];
    EXPECT_EQ(r.dataFile, QStringLiteral("C:\\DATA\\WELL.DAT"));
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.bottom, -300);
    EXPECT_EQ(r.scale, 200);
    EXPECT_EQ(r.header1, 1);
    EXPECT_EQ(r.footer1, 2);
    EXPECT_EQ(r.header2, 0);
    EXPECT_EQ(r.footer2, 1);
    EXPECT_EQ(r.headerLast, 0);
    EXPECT_EQ(r.footerLast, 1);
    EXPECT_TRUE(r.report);
    EXPECT_FALSE(r.continuous);
    EXPECT_EQ(r.startPage, 7);
    EXPECT_TRUE(r.print);
    EXPECT_EQ(r.outputFile, QStringLiteral("C:\\OUT.QNT"));
    // The row writes the same record back, but with 548/549 = the middle page.
    QByteArray rec = SaveBatchRecord(r);
    ASSERT_EQ(rec.size(), 818);
    EXPECT_EQ(rec.at(548), 0);
    EXPECT_EQ(rec.at(549), 1);

    // A header or footer choice beyond 2 reads as 0, as in the XML form.
    QByteArray bytes = w.data();
    bytes[4 + 544] = 7;
    WriteBytes(file, bytes);
    EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), bf2005);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].header1, 0);
    EXPECT_EQ(rows[0].footer1, 2);

    // A name of blanks only is no name, as in the XML form.
    bytes.replace(4 + 260, 3, "   ");
    bytes[4 + 263] = 0;
    WriteBytes(file, bytes);
    EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), bf2005);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].designFile.isEmpty());
}

TEST(BatchList, OlderFormsAndTheirConversion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.btc"));
    struct Case {
        QByteArray signature;
        int nameField;
        bool doubles;
        bool withPositive;
        TBatchFileForm form;
        int size;
    };
    const Case cases[] = {
        {"2003", 261, true, true, bf2003, 810},
        {"2001", 261, false, true, bf2001, 798},
        {"", 261, false, false, bfUnsigned, 797},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.signature;
        const QByteArray a = oldRecord(c.nameField, c.doubles, c.withPositive, QStringLiteral("a.dat"), 1.5, 99.25, 40,
                                       true, true, QStringLiteral("a.qnt"), true);
        const QByteArray b = oldRecord(c.nameField, c.doubles, c.withPositive, QStringLiteral("b.dat"), -1, -9, 20, false,
                                       false, QString(), true);
        ASSERT_EQ(a.size(), c.size);
        bytes += a + b + QByteArray(100, 'x');
        WriteBytes(file, bytes);
        TBatchList rows;
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), c.form);
        ASSERT_EQ(rows.size(), 2u); // the 100 trailing bytes are ignored
        EXPECT_EQ(rows[0].dataFile, QStringLiteral("a.dat"));
        EXPECT_EQ(rows[0].top, 1.5);
        EXPECT_EQ(rows[0].bottom, 99.25);
        EXPECT_EQ(rows[0].scale, 40);
        EXPECT_TRUE(rows[0].continuous);
        EXPECT_TRUE(rows[0].print);
        EXPECT_EQ(rows[0].outputFile, QStringLiteral("a.qnt"));
        EXPECT_EQ(rows[0].positiveDepth, c.withPositive);
        EXPECT_FALSE(rows[0].report);
        EXPECT_EQ(rows[0].startPage, 1);
        // A continuous row: headers and footers only on the first page.
        EXPECT_EQ(rows[0].header1, 1);
        for (std::uint8_t v : {rows[0].footer1, rows[0].header2, rows[0].footer2, rows[0].headerLast, rows[0].footerLast})
            EXPECT_EQ(v, 0);
        const TBatchObj& r = rows[1];
        EXPECT_EQ(r.header1, 1);
        EXPECT_EQ(r.footer1, 1);
        EXPECT_EQ(r.header2, 2);
        EXPECT_EQ(r.footer2, 1);
        EXPECT_EQ(r.headerLast, 2);
        EXPECT_EQ(r.footerLast, 1);
        EXPECT_TRUE(r.outputFile.isEmpty());
    }
}

// A file shorter than one row (an empty one too) is no batch list: it is
// refused by name and the list stays. A signature alone is a list without
// rows.
TEST(BatchList, FilesShorterThanOneRowAreRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("short.btc"));
    TBatchList rows = {sampleRow(1)};
    for (const QByteArray& bytes : {QByteArray("2005") + QByteArray(817, '\0'), QByteArray("2003x"),
                                    QByteArray(796, '\0'), QByteArray()}) {
        WriteBytes(file, bytes);
        try {
            ReadBatchListFile(file, rows, defaults());
            ADD_FAILURE() << "read " << bytes.size() << " bytes as a list";
        } catch (const EBatchFileError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        ASSERT_EQ(rows.size(), 1u) << bytes.size();
    }
    WriteBytes(file, "2005");
    EXPECT_EQ(ReadBatchListFile(file, rows, defaults()), bf2005);
    EXPECT_TRUE(rows.empty());
}

TEST(BatchList, LongNamesAreCutInRecordsOnly)
{
    TBatchObj r = sampleRow(1);
    r.dataFile = QString(300, QLatin1Char('d'));
    const QByteArray rec = SaveBatchRecord(r);
    ASSERT_EQ(rec.size(), 818);
    TBatchObj back;
    LoadBatchRecord(back, rec);
    EXPECT_EQ(back.dataFile, QString(259, QLatin1Char('d')));
    EXPECT_EQ(back.designFile, r.designFile);
    EXPECT_THROW(LoadBatchRecord(back, rec.left(817)), plat::FormatError);
}

TEST(BatchList, DamagedRecordsAreRefusedByNumber)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nan.btc"));
    struct Case {
        double top;
        const char* name;
        double scale = 40;
    };
    for (const Case& c : {Case{std::nan(""), "b.dat"}, Case{HUGE_VAL, "b.dat"}, Case{-HUGE_VAL, "b.dat"},
                          Case{1, "b\r\r.dat"}, Case{1, "b\t.dat"}, Case{1, "b.dat", 0}, Case{1, "b.dat", -40}}) {
        const QByteArray good = oldRecord(261, true, true, QStringLiteral("a.dat"), 1, 2, 40, false, false, {}, true);
        const QByteArray broken =
            oldRecord(261, true, true, QString::fromLatin1(c.name), c.top, 2, c.scale, false, false, {}, true);
        WriteBytes(file, "2003" + good + broken);
        TBatchList rows = {sampleRow(9)};
        try {
            ReadBatchListFile(file, rows, defaults());
            ADD_FAILURE() << "read a record with the top " << c.top << " and the data file " << c.name;
        } catch (const EBatchFileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("record 2"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        // The list stays as it was: no row of the refused file is taken.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(SameBatchRow(rows[0], sampleRow(9)));
    }
}
