// Boreholes of a project database written as data files: every section kind
// from tables built in memory, the depth sign, merged rows, the overwrite
// question and what a failure leaves behind; the written files compile.
#include <gtest/gtest.h>

#include "ProjectDatabaseSupport.h"

#include "dataeditor/DataFile.h"
#include "dataeditor/QnDatWriter.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "shell/TreeCompile.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace projectdb;

namespace {

class QnDatWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString dbFile, outFolder;
    void SetUp() override
    {
        QDir().mkpath(dir.filePath("Site"));
        QDir().mkpath(dir.filePath("out"));
        dbFile = dir.filePath("Site/Site.mdb");
        outFolder = dir.filePath("out");
        QFile f(dbFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // the file exists; its tables come from memory
        plat::JetDatabase::Register(dbFile, Build(dbFile));
        SetDbDepthSign(false);
    }
    void TearDown() override
    {
        plat::JetDatabase::Register(dbFile, nullptr);
        SetDbDepthSign(false);
    }
    static QString lastModified()
    {
        const QDate d = QDate::currentDate();
        return QStringLiteral(":Last Modified - %1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    }
    static QString date(int y, int m, int d, int h = 0, int min = 0)
    {
        return plat::DateTimeText(QDateTime(QDate(y, m, d), QTime(h, min)));
    }
    static QString fileText(const QString& file)
    {
        QString text;
        plat::ReadTextFile(file, text, plat::kTextRead);
        return text;
    }
};

} // namespace

TEST_F(QnDatWriterTest, EverySectionKindOfABoreholeWithTheNegativeDepthSign)
{
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    ASSERT_TRUE(writer.WriteBorehole(1, QString()));
    const QString file = outFolder + "/B-1.dat"; // the default name: the borehole's Name
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString bitmap = QDir(dir.filePath("Site")).absolutePath() + "/core.bmp";
    const QStringList expected = {
        lastModified(), "",
        "SETUP:\t0\t-50.000000\t1000.500000\t2000.250000\t101.000000\t", "",
        "EDIT-TEXT:\tAPI", "42-123", "",
        "EDIT-TEXT:\tLatitude", "N 40", "",
        "EDIT-TEXT:\tDriller", "Acme", "", // the 21st Location column
        "NOTE-TEXT:\tBorehole Comments", "Drilled dry.^", "",
        "ORIENTATION:\tOrientation", "0.000000\t40\t90", "-10.000000\t45\t80", "END-DATA:", "",
        // Lithology by depth; the open bottom takes TotalDepth as depth text.
        "LITH:\tLithology", "0\t-10\tsand", "Fine sand.^", "-10\t-50\tclay^", "END-DATA:", "",
        // Stratigraphy in G-Value order.
        "LITH:\tStratigraphy", "-20\t-50\tLower^", "0\t-20\tUpper^", "END-DATA:", "",
        // One HISTOGRAM section per interval name, A first.
        "HISTOGRAM:\tA", "0.000000\t-5.000000\t2", "-5.000000\t-10.000000\t3", "END-DATA:", "",
        "HISTOGRAM:\tB", "0.000000\t-5.000000\t7", "END-DATA:", "",
        // IText rows merged per depth interval, an empty cell for a missing name.
        "MULTIHISTOGRAM:", "\"A\" \"B\"", "0.000000\t-10.000000\tx\ty", "-10.000000\t-20.000000\t\tz", "END-DATA:", "",
        // TmInterval rows merged per interval and date, values as numbers.
        "MULTIHISTOGRAM:", "\"Sample Date\" \"Cl\" \"Na\"",
        "0.000000\t-10.000000\t" + date(2020, 5, 17) + "\t3.000000\t1.500000",
        "0.000000\t-10.000000\t" + date(2021, 1, 2, 13, 30) + "\t\t2.000000", "END-DATA:", "",
        "CURVE:\tGR", "-1.000000\t50", "-2.000000\t60", "END-DATA:", "",
        "TEXT-COLUMN:\tRemarks", "-3.000000\twet^", "END-DATA:", "",
        "TADPOLE:\tFractures", "-4.000000\t120\t30\t255\t", "END-DATA:", "",
        "TEXT-COLUMN:\tWater Levels", "-6.000000\t" + date(1999, 3, 4) + "^", "END-DATA:", "",
        // Symbols, then the description of the one row with a comment (untrimmed).
        "SYMBOL-COLUMN:\tSymbols", "-7.000000\t3\\0\t0.500000\t", "-8.000000\t4\\255\t0.500000\t", "END-DATA:", "",
        "TEXT-COLUMN:\tSymbols Description", "-8.000000\t Shells ^", "END-DATA:", "",
        "FILLBAR:\tPatterns", "-1.000000\t-2.000000\t", "END-DATA:", "",
        "TEXT-COLUMN:\tPatterns Description", "-1.000000\tMottled^", "END-DATA:", "",
        // Bitmaps stay in the database folder (output elsewhere, no copying).
        "BITMAP:\tBitmaps", "0.000000\t-5.000000\t" + bitmap + "\t1\t0", "END-DATA:", "",
        "TADPOLE:\tVectors", "-9.000000\t10\t20\t0\t5", "END-DATA:", "",
        "WELL-COLUMN:\tWell Construction", "0.000000\t-40.000000\t6\t4\tcasing\t0\tsteel", "END-DATA:", "",
        "", "END-LOG:"};
    EXPECT_EQ(fileText(file), expected.join("\r\n") + "\r\n");
    EXPECT_TRUE(writer.Skipped.isEmpty());
}

// A well material longer than a compiled log keeps is a keyword like the
// lithology's: written as its first 60 characters and named as cut, so the
// compile has nothing more to cut.
TEST_F(QnDatWriterTest, AWellMaterialIsHeldToWhatACompiledLogKeeps)
{
    const QString material = QStringLiteral("Casing, steel, welded, threaded and coupled, with centralisers");
    ASSERT_GT(material.size(), 60);
    auto db = Build(dbFile);
    JetTable types = Table("WellConstructionType", {"WellConstTypeId", "Name"});
    types.addRow({I(1), JetValue::text(material)});
    db->addTable(types);
    plat::JetDatabase::Register(dbFile, db);
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    const QStringList lines = writer.BoreholeLines(1);
    EXPECT_TRUE(lines.contains("0.000000\t-40.000000\t6\t4\t" + material.left(60).trimmed() + "\t0\tsteel"))
        << lines.filter("steel").join('\n').toStdString();
    EXPECT_EQ(writer.Cut.filter("WELL-COLUMN: Well Construction").size(), 1) << writer.Cut.join('\n').toStdString();
}

TEST_F(QnDatWriterTest, ABoreholeWithFewRowsWritesNoSectionForItsEmptyTables)
{
    TQnDatWriter writer(outFolder, dbFile);
    const QString file = outFolder + "/two.dat";
    ASSERT_TRUE(writer.WriteBorehole(2, file));
    // No location texts (all null); the lithology row without depths gives
    // no line; symbols whose comments are empty or blank give no
    // description section; depth -5 becomes 5.
    const QStringList expected = {lastModified(), "", "SETUP:\t0\t-30.000000\t10.000000\t20.000000\t5.000000\t", "",
                                  "LITH:\tLithology", "5\t-12\tclay^", "END-DATA:", "",
                                  "SYMBOL-COLUMN:\tSymbols", "-1.000000\t2\\0\t0.500000\t",
                                  "-2.000000\t2\\0\t0.500000\t", "END-DATA:", "", "", "END-LOG:"};
    EXPECT_EQ(fileText(file), expected.join("\r\n") + "\r\n");
}

TEST_F(QnDatWriterTest, PositiveDepthsKeepTheStoredSign)
{
    SetDbDepthSign(true);
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    const QStringList lines = writer.BoreholeLines(1);
    EXPECT_TRUE(lines.contains("SETUP:\t0\t50.000000\t1000.500000\t2000.250000\t101.000000\t"));
    EXPECT_TRUE(lines.contains("10\t50\tclay^"));
    // The IText case with the factor +1.0.
    const int m = int(lines.indexOf("\"A\" \"B\"")) ;
    ASSERT_GT(m, 0);
    EXPECT_EQ(lines.mid(m + 1, 2), QStringList({"0.000000\t10.000000\tx\ty", "10.000000\t20.000000\t\tz"}));
}

TEST(DbDepthText, TurnsTheSignOfCopiedDepths)
{
    struct Case {
        bool positive;
        const char* in;
        const char* out;
    };
    const Case cases[] = {{false, "10", "-10"}, {false, " -5 ", "5"}, {false, "0", "0"}, {false, "", ""},
                          {false, "  ", ""},    {false, "0.0", "-0.0"}, {true, " 10 ", "10"}, {true, "-5", "-5"}};
    for (const Case& c : cases) {
        SetDbDepthSign(c.positive);
        EXPECT_EQ(DbDepthText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
    SetDbDepthSign(false);
    EXPECT_EQ(gDbDepthFactor, -1.0);
}

TEST_F(QnDatWriterTest, MergedRowsSkipWhatHasNoColumnLeftAndLogIt)
{
    auto db = Build(dbFile);
    JetTable itext = Table("IText", {"BhId", "ITextTypeId", "Depth1", "Depth2", "Value"});
    itext.addRow({I(1), I(2), F(0), F(10), T("x")})  // A
        .addRow({I(1), I(1), F(0), F(10), T("y")})   // B
        .addRow({I(1), I(1), F(0), F(10), T("y2")}); // a second B: no column left
    db->addTable(itext);
    plat::JetDatabase::Register(dbFile, db);
    SetDbDepthSign(true);
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    const QStringList lines = writer.BoreholeLines(1);
    const int m = int(lines.indexOf("\"A\" \"B\""));
    ASSERT_GT(m, 0);
    EXPECT_EQ(lines.mid(m + 1, 2), QStringList({"0.000000\t10.000000\tx\ty", "END-DATA:"}));
    ASSERT_EQ(writer.Skipped.size(), 1);
    EXPECT_TRUE(writer.Skipped[0].contains("y2"));
}

// Type names of mixed case (As, pH, Zn) come sorted as Jet sorts them,
// without regard to case; the merge compares them the same way, so a depth
// group without pH keeps its Zn value in the Zn column.
TEST_F(QnDatWriterTest, MergedRowsOfMixedCaseNamesKeepEveryValue)
{
    auto db = Build(dbFile);
    db->addTable(TypeTable("ITextType", "ITextTypeId", {"Zn", "pH", "As"}));
    db->addTable(Table("IText", {"BhId", "ITextTypeId", "Depth1", "Depth2", "Value"})
                     .addRow({I(1), I(3), F(0), F(10), T("0.2")})  // As
                     .addRow({I(1), I(1), F(0), F(10), T("45")})   // Zn, no pH at 0-10
                     .addRow({I(1), I(2), F(10), F(20), T("7.1")}) // pH
                     .addRow({I(1), I(1), F(10), F(20), T("38")})); // Zn
    plat::JetDatabase::Register(dbFile, db);
    SetDbDepthSign(true);
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    const QStringList lines = writer.BoreholeLines(1);
    const int m = int(lines.indexOf("\"As\" \"pH\" \"Zn\""));
    ASSERT_GT(m, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(m + 1, 3), QStringList({"0.000000\t10.000000\t0.2\t\t45",
                                                "10.000000\t20.000000\t\t7.1\t38", "END-DATA:"}));
    EXPECT_TRUE(writer.Skipped.isEmpty()) << writer.Skipped.join('\n').toStdString();
}

TEST_F(QnDatWriterTest, FractureColumnAndBitmapCopy)
{
    struct Case {
        int column;
        const char* row;
    };
    for (const Case& c : {Case{1, "-4.000000\t120\t30\t255\t0.5"}, Case{2, "-4.000000\t120\t30\t255\t0.01"}}) {
        TQnDatWriter writer(outFolder, dbFile);
        writer.CopyBitmaps = false;
        writer.FractureColumn = c.column;
        EXPECT_TRUE(writer.BoreholeLines(1).contains(QString::fromLatin1(c.row))) << c.column;
    }
    // With copying, the bitmap goes beside the data file under its plain name.
    QFile bmp(dir.filePath("Site/core.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write("BM");
    bmp.close();
    test::ScopedRecordingResponder responder;
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = true;
    EXPECT_TRUE(writer.BoreholeLines(1).contains("0.000000\t-5.000000\tcore.bmp\t1\t0"));
    EXPECT_TRUE(QFileInfo::exists(outFolder + "/core.bmp"));
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(QnDatWriterTest, UnknownBoreholeMissingFileAndOverwriteQuestion)
{
    test::ScopedRecordingResponder responder;
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    // An unknown BhId writes nothing and says nothing.
    EXPECT_FALSE(writer.WriteBorehole(99, outFolder + "/none.dat"));
    EXPECT_FALSE(QFileInfo::exists(outFolder + "/none.dat"));
    EXPECT_TRUE(responder.messages.empty());

    // An existing file with OverwriteAll off: Cancel keeps it, Yes to All
    // replaces it and stops asking.
    const QString file = outFolder + "/B-1.dat";
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    writer.OverwriteAll = false;
    responder.answer = plat::ansCancel;
    EXPECT_FALSE(writer.WriteBorehole(1));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "The file: " + file + "  exists, overwrite it?");
    EXPECT_EQ(fileText(file), "old");
    responder.answer = plat::ansYesToAll;
    EXPECT_TRUE(writer.WriteBorehole(1));
    EXPECT_TRUE(writer.OverwriteAll);
    EXPECT_TRUE(fileText(file).startsWith(":Last Modified"));
    EXPECT_TRUE(writer.WriteBorehole(1));
    EXPECT_EQ(responder.messages.size(), 2u);

    // A kind outside 0 to 15 writes nothing and says so; kind 3 writes nothing.
    responder.messages.clear();
    QStringList out;
    TQnSectionWriter sections(&writer);
    sections.WriteSection(out, 16, 1);
    sections.WriteSection(out, 3, 1);
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Unknown type");

    // A missing database file.
    try {
        TQnDatWriter missing(outFolder, dir.filePath("nowhere.mdb"));
        FAIL() << "no error";
    } catch (const plat::JetError& e) {
        EXPECT_EQ(e.message(), "File does not exist (" + dir.filePath("nowhere.mdb") + ")");
    }
}

TEST_F(QnDatWriterTest, ADatabaseErrorMidwayLeavesNoPartialFile)
{
    struct Case {
        const char* what;
        std::function<void(plat::JetDatabase&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"a Location column of the nine is missing",
         [](plat::JetDatabase& db) {
             JetTable loc = Location();
             loc.columns.removeAt(loc.columnIndex("Legal"));
             for (auto& row : loc.rows)
                 row.erase(row.begin() + 13);
             db.addTable(loc);
         },
         "Legal"},
        {"a section table lacks a column",
         [](plat::JetDatabase& db) {
             db.addTable(Table("Vector", {"BhId", "Depth", "Azimuth"}).addRow({I(1), F(1), F(2)}));
         },
         "Inclination"},
    };
    for (const Case& c : cases) {
        auto db = Build(dbFile);
        c.damage(*db);
        plat::JetDatabase::Register(dbFile, db);
        const QString file = outFolder + "/B-1.dat";
        QFile::remove(file);
        TQnDatWriter writer(outFolder, dbFile);
        writer.CopyBitmaps = false;
        try {
            writer.WriteBorehole(1);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const plat::JetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
        EXPECT_TRUE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.what;
    }
}

TEST_F(QnDatWriterTest, TheWrittenFilesCompileToLogs)
{
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(dir.filePath("Site/core.bmp"), "BMP"));
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    for (int id : {1, 2}) {
        const QString file = outFolder + QStringLiteral("/bh%1.dat").arg(id);
        ASSERT_TRUE(writer.WriteBorehole(id, file));
        QStringList errors;
        QString output;
        EXPECT_TRUE(CompileTreeDataFile(file, errors, true, output)) << errors.join("\n").toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_GT(QFileInfo(output).size(), 0) << id;
    }
}

// Texts of the database that read as keywords or end markers in a data file
// ("END-DATA:" in a lithology comment, a comment line "Lith: sandstone", a
// terminator) go to the file through the data file's one text rule: the
// data editor reads every row and the whole note back, and the file
// compiles.
TEST_F(QnDatWriterTest, TextsThatReadAsKeywordsTakeTheDataFileRule)
{
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(dir.filePath("Site/core.bmp"), "BMP"));
    auto db = Build(dbFile);
    db->addTable(Table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), I(1), F(0), F(10), T("See END-DATA: table 4")})
                     .addRow({I(1), I(2), F(10), F(20), T("Lith: clay below")})
                     .addRow({I(1), I(1), F(20), F(30), T("end-data: again")}));
    JetTable loc = Location();
    loc.rows[1][14] = T("Drilled dry.\r\nLith: sandstone\r\nCURVE:\tGR\r\nEND-DATA:");
    db->addTable(loc);
    plat::JetDatabase::Register(dbFile, db);
    TQnDatWriter writer(outFolder, dbFile);
    writer.CopyBitmaps = false;
    const QString file = outFolder + "/texts.dat";
    ASSERT_TRUE(writer.WriteBorehole(1, file));
    TDataDocument doc;
    const TDataFileReadResult read = ReadDataFile(doc, file);
    EXPECT_FALSE(read.informationLost) << read.errorLines.join('\n').toStdString();
    const TDataPage* lith = doc.FindDataPage(5, "Lithology");
    ASSERT_NE(lith, nullptr);
    ASSERT_EQ(lith->LastUsedRow(), 3);
    EXPECT_EQ(lith->Cell(1, 4), "See END-DATA : table 4");
    EXPECT_EQ(lith->Cell(2, 4), "Lith: clay below"); // a description line is no note line
    EXPECT_EQ(lith->Cell(3, 4), "end-data : again");
    ASSERT_NE(doc.NotesPage(), nullptr);
    EXPECT_EQ(doc.NotesPage()->Cell(1, 1), "Drilled dry./*Lith : sandstone/*CURVE : GR/*END-DATA :");
    QStringList errors;
    QString output;
    EXPECT_TRUE(CompileTreeDataFile(file, errors, true, output)) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}
