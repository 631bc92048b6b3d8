// The LAS writer: the depth grid, the four lookup rules, the sections it
// writes, fixed widths, mnemonic files, and a round trip through the reader.
#include <gtest/gtest.h>

#include <QSet>

#include <QFile>
#include <QTemporaryDir>

#include "dataeditor/LasExport.h"
#include "dataeditor/LasImport.h"
#include "LasTestSupport.h"
#include "dataeditor/LasReader.h"
#include "design/DesignList.h"
#include "design/DesignTypes.h"
#include "design/TldBase.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "support/RecordingResponder.h"

namespace {

// The file is opened without text translation and decoded as Latin-1, one character per byte, so
// the checks can tell CR LF from a lone LF.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

// Builds a page column or a table row from literals; they are decoded as UTF-8.
QStringList texts(std::initializer_list<const char*> cells)
{
    QStringList c;
    for (const char* s : cells)
        c << QString::fromUtf8(s);
    return c;
}

} // namespace

// Follows the grid from its row count to the written text. The constructor takes the value
// decimals and then the depth decimals; SetDepthGrid takes the column count with the depth
// included, and then step, stop and start in that order.
TEST(LasExport, DepthGridRowsAndWellSection)
{
    QTemporaryDir dir;
    {
        TLASExport x(dir.filePath("a.las"), 2, 2);
        ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 1, "FT", 10, 100, 0));
        ASSERT_EQ(x.RowCount(), 11);
        EXPECT_EQ(x.OutputDepth(0), 0);
        EXPECT_EQ(x.OutputDepth(10), 100);
    }
    {
        TLASExport x(dir.filePath("b.las"), 2, 1);
        // With false as the second argument this grid of 0 to 100 is written as -0.0 down to
        // -100.0, and STEP as -10.0. The start keeps a minus sign because zero itself is negated.
        ASSERT_TRUE(x.SetDepthGrid("-999.25", false, 1, "FT", 10, 100, 0));
        // The sections appear in the text in the order of these calls, and CloseFile comes last,
        // before the file is read back.
        x.WriteVersionSection(true);
        // The second row has no mnemonic and so leaves no line in the section; the check for ":y"
        // below relies on that.
        x.WriteWellSection({texts({"COMP", "ANY OIL", "COMPANY NAME"}), texts({"", "x", "y"})});
        ASSERT_TRUE(x.WriteCurvesAndData({TDataRec{}}));
        ASSERT_TRUE(x.CloseFile());
        const QString t = readAll(dir.filePath("b.las"));
        EXPECT_TRUE(t.startsWith("#-----------------------------------------------------------------------\r\n"
                                 "~VERSION INFORMATION\r\n"
                                 "VERS.       2.0                          :CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                                 "WRAP.       NO                           :ONE LINE PER DEPTH STEP\r\n"))
            << t.toStdString();
        // STRT, STOP and STEP are depths: they have the depth decimals.
        EXPECT_TRUE(t.contains("STRT.FT     -0.0                         :START DEPTH\r\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("STOP.FT     -100.0                       :STOP DEPTH\r\n"));
        EXPECT_TRUE(t.contains("STEP.FT     -10.0                        :STEP\r\n"));
        EXPECT_TRUE(t.contains("NULL.       -999.25                      :NULL VALUE\r\n"));
        EXPECT_TRUE(t.contains("COMP.       ANY OIL                      :COMPANY NAME\r\n"));
        EXPECT_FALSE(t.contains(":y"));
        // The depth column is filled on the left to one common width: both rows are seven
        // characters long, and the longest depth still has a blank before it.
        EXPECT_TRUE(t.endsWith("  -90.0\r\n -100.0\r\n")) << t.toStdString();
    }
    // Step 30 from 0 to 100: round(3.333 + 1.49) = 5 rows, 0 to 120, and STOP
    // is the last depth written.
    TLASExport x(dir.filePath("c.las"), 2, 2);
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 1, "M", 30, 100, 0));
    EXPECT_EQ(x.RowCount(), 5);
    EXPECT_EQ(x.OutputDepth(4), 120);
    // The argument chooses the line ends: true gave CR LF above, and false gives a bare LF, which
    // is why the STOP line below is matched with "\n" alone.
    x.WriteVersionSection(false);
    x.WriteWellSection({});
    EXPECT_TRUE(x.Text().contains("STOP.M      120.00                       :STOP DEPTH\n"));
    // A step of 0 builds no grid, nor does a grid too large to hold.
    EXPECT_FALSE(x.SetDepthGrid("-999.25", true, 1, "M", 0, 100, 0));
    // This grid would need about 1e12 rows. The next one needs about 1e7 rows, which its 20
    // columns turn into 2e8 cells.
    EXPECT_FALSE(x.SetDepthGrid("-999.25", true, 20, "M", 1e-6, 1e6, 0));
    EXPECT_FALSE(x.SetDepthGrid("-999.25", true, 20, "M", 0.001, 1e4, 0));
}

// Covers the two layout helpers on their own, without a file: the header line with its filled
// fields, and the padding of one data value.
TEST(LasExport, FormatHeaderLineAndPadToWidth)
{
    EXPECT_EQ(TLASExport::FormatHeaderLine("DEPT", "M", "", "Depth"), "DEPT.M                                   :Depth");
    // Fields that outgrow the layout are not cut. One blank still parts the unit from the value,
    // and the colon follows the value directly.
    EXPECT_EQ(TLASExport::FormatHeaderLine("AVERYLONGMNEMONIC", "UNITS", "12345678901234567890123456789", "d"),
              "AVERYLONGMNEMONIC.UNITS 12345678901234567890123456789:d");
    QString s = "123.45";
    // A value needs a blank in front of it to stay apart from its neighbour, so six characters do
    // not fit a width of 6 but do fit 7.
    EXPECT_FALSE(TLASExport::PadToWidth(s, 6));
    // The text is set afresh, since nothing here checks what a refused call leaves in it.
    s = "123.45";
    EXPECT_TRUE(TLASExport::PadToWidth(s, 7));
    EXPECT_EQ(s, " 123.45");
    s = "1";
    // Width 0 stands for no fixed width: the value gets its one leading blank and always fits,
    // however long it is.
    EXPECT_TRUE(TLASExport::PadToWidth(s, 0));
    EXPECT_EQ(s, " 1");
}

// The same point column is added twice, once with the closest rule and once with the weighted
// rule, and both are checked on a grid of 0, 5, 10, 15 and 20.
TEST(LasExport, PointLookupClosestAndWeighted)
{
    QTemporaryDir dir;
    TLASExport x(dir.filePath("p.las"), 2, 2);
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 3, "M", 5, 20, 0));
    const QStringList depth = texts({"0", "10", "20"});
    const QStringList value = texts({"1", "2", "3"});
    // Each call fills the next grid column, starting at 1 because column 0 is the depth. The null
    // base pointer marks the data as points and not intervals.
    x.AddPageData(depth, nullptr, value, true);
    x.AddPageData(depth, nullptr, value, false);
    ASSERT_EQ(x.RowCount(), 5);
    // Depths 5 and 15 lie midway between two points. The closest rule then takes the deeper one (2
    // and 3), while the weighted rule gives the means 1.5 and 2.5.
    const double closest[] = {1, 2, 2, 3, 3};
    const double weighted[] = {1, 1.5, 2, 2.5, 3};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(x.Cell(1, j), closest[j]) << j;
        EXPECT_DOUBLE_EQ(x.Cell(2, j), weighted[j]) << j;
    }
}

// Two intervals, 10 to 20 and 30 to 40, leave a gap between them, so the grid has depths inside an
// interval, in the gap, on a boundary and outside the data.
TEST(LasExport, IntervalLookupClosestAndWeighted)
{
    QTemporaryDir dir;
    TLASExport x(dir.filePath("i.las"), 2, 2);
    // Depths 5, 15, 24, 45 from a grid starting at 5 with step 1.
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 3, "M", 1, 45, 5));
    const QStringList top = texts({"10", "30"}), base = texts({"20", "40"}), value = texts({"7", "9"});
    x.AddPageData(top, &base, value, true);
    x.AddPageData(top, &base, value, false);
    // With start 5 and step 1 the row number is the depth minus 5, so depth 24 is row 19.
    auto at = [&](int col, double depth) { return x.Cell(col, int(depth - 5)); };
    EXPECT_EQ(at(1, 15), 7);
    EXPECT_EQ(at(2, 15), 7);
    EXPECT_EQ(at(1, 24), 7);
    // Depth 24 is 4 below the base at 20 and 6 above the top at 30. The nearer interval weighs
    // more: 7 * 0.6 + 9 * 0.4 = 7.8, where the closest rule gives 7.
    EXPECT_DOUBLE_EQ(at(2, 24), 7 * 0.6 + 9 * 0.4);
    // Outside the column's depth range (above 10, below 40) there is no
    // value: the export writes NULL there rather than repeating an end value.
    EXPECT_EQ(at(1, 5), gMissingValue);
    EXPECT_EQ(at(1, 45), gMissingValue);
    EXPECT_EQ(at(2, 45), gMissingValue);
    // The outer boundaries belong to the data: 10, the first top, has a value, and so has 40, the
    // last base.
    EXPECT_EQ(at(1, 10), 7);
    EXPECT_EQ(at(2, 40), 9);
}

// Two exports to one path: the first fails on its column width and must leave the existing content
// untouched, the second is one character wider and replaces it.
TEST(LasExport, FixedWidthThatIsTooNarrowStopsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.las");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    TLASExport x(path, 2, 2);
    // Start 0, stop 1 and step 1 give round(1 + 1.49) = 2 rows, matching the two values added
    // below.
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 2, "M", 1, 1, 0));
    x.AddPageData(texts({"0", "1"}), nullptr, texts({"123.45", "1"}), true);
    x.WriteVersionSection(true);
    x.WriteWellSection({});
    TDataRec depth, gr;
    gr.ColumnName = "GR";
    // The value 123.45 has six characters and needs a seventh for the leading blank, so 6 is one
    // too few. The depth record keeps its default width and is not limited.
    gr.ColumnWidth = 6;
    test::ScopedRecordingResponder responder;
    EXPECT_FALSE(x.WriteCurvesAndData({depth, gr}));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "The ouput width is greater then column width for [GR].");
    // Once the data section has failed, CloseFile refuses too; the old file is only given up by an
    // export that was written in full.
    EXPECT_FALSE(x.CloseFile());
    EXPECT_EQ(readAll(path), "old");

    TLASExport y(path, 2, 2);
    ASSERT_TRUE(y.SetDepthGrid("-999.25", true, 2, "M", 1, 1, 0));
    y.AddPageData(texts({"0", "1"}), nullptr, texts({"123.45", "1"}), true);
    // The well section is left out here, and the curves and data can still be written without it.
    y.WriteVersionSection(true);
    gr.ColumnWidth = 7;
    ASSERT_TRUE(y.WriteCurvesAndData({depth, gr}));
    ASSERT_TRUE(y.CloseFile());
    // The fixed width applies to each row of the column: 1.00 gets three blanks in front to fill
    // the seven characters that 123.45 needs.
    EXPECT_TRUE(readAll(path).endsWith(" 0.00 123.45\r\n 1.00   1.00\r\n")) << readAll(path).toStdString();
}

// What is saved as a table of mnemonic, value and description has to load back equal, including a
// value with the separator and quotation marks in it.
TEST(LasExport, MnemonicFileRoundTrip)
{
    QTemporaryDir dir;
    const QList<QStringList> rows = {texts({"COMP", "Smith, Jones \"and\" Co", "COMPANY NAME"}),
                                     texts({"", "", ""}), texts({"WELL", "A-1", ""})};
    ASSERT_TRUE(SaveMnemonicFile(dir.filePath("m.csv"), rows));
    QList<QStringList> back;
    ASSERT_TRUE(LoadMnemonicFile(dir.filePath("m.csv"), back));
    // The row of three empty fields does not come back, so the third row saved is the second one
    // loaded.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_EQ(back[1], rows[2]);
    // Outside quotation marks a blank parts fields just as a comma does. A value such as "Smith,
    // Jones" therefore has to be quoted in the file to remain one field.
    EXPECT_EQ(SplitMnemonicLine("A B,C"), texts({"A", "B", "C"}));
}

// A LAS file with three curves and comments, unwrapped, wrapped and with lone
// CR line ends, imports into page columns equal to the file's values; the
// export of those columns reads back to the same values.
TEST(LasExport, RoundTripThroughTheReader)
{
    // The setting is global, so it is fixed here: the -999.25 in the GR column has to come through
    // as a number for the comparisons below.
    gLogSettings.LasConvertNulls = false;
    const QByteArray head = "# exported by a logging contractor\r\n"
                            "~VERSION INFORMATION\r\n"
                            " VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                            " WRAP.   %WRAP% : line mode\r\n"
                            "~WELL INFORMATION\r\n"
                            "STRT.M   100.0 : START DEPTH\r\n"
                            "STOP.M   101.0 : STOP DEPTH\r\n"
                            "STEP.M   0.25  : STEP\r\n"
                            "NULL.    -999.25 : NULL VALUE\r\n"
                            "~CURVE INFORMATION\r\n"
                            "DEPT.M   : DEPTH\r\n"
                            "GR  .GAPI : GAMMA RAY\r\n"
                            "RHOB.G/CC : DENSITY\r\n"
                            "~A\r\n";
    // Five records, as 100 to 101 in steps of 0.25 gives. The third holds the file's own NULL
    // value as its GR reading.
    const double expected[5][3] = {
        {100, 45.5, 2.3456}, {100.25, 50.25, 2.5}, {100.5, -999.25, 2.61}, {100.75, 61.125, 2.7}, {101, 70, 2.8}};
    QByteArray flat = head, wrapped = head;
    flat.replace("%WRAP%", "NO");
    wrapped.replace("%WRAP%", "YES");
    // The unwrapped text has one record per line with a remark after each; the wrapped text puts
    // every value on a line of its own, starting with the depth.
    for (const auto& r : expected) {
        flat += QByteArray::number(r[0]) + " " + QByteArray::number(r[1]) + " " + QByteArray::number(r[2])
                + "\r\n# a comment between records\r\n";
        wrapped += QByteArray::number(r[0]) + "\r\n   " + QByteArray::number(r[1]) + "\r\n   "
                   + QByteArray::number(r[2]) + "\r\n";
    }
    // Made from the finished unwrapped text, so this variant has the remarks between records too,
    // with CR as the only line end.
    QByteArray loneCr = flat;
    loneCr.replace("\r\n", "\r");

    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& variant : {flat, wrapped, loneCr}) {
        SCOPED_TRACE(n);
        const QString in = dir.filePath(QString("in%1.las").arg(n));
        // The counter moves on only here, so the trace and both file names of one pass carry the
        // same number.
        const QString out = dir.filePath(QString("out%1.las").arg(n++));
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(variant);
        // Closing flushes the buffered text; the reader opens the same path next and would
        // otherwise find it incomplete.
        f.close();

        TLASReader r;
        // The header has to be read first: it gives the reader its curves and NULL value, and the
        // selection then needs one entry for each curve.
        const LasHeader h = ReadLasHeader(r, in);
        ASSERT_TRUE(h.ok);
        r.CurveSelection = {1, 1, 1};
        std::vector<double> values;
        const auto records = r.ReadData(values);
        ASSERT_EQ(records, 5);
        // The values come as one flat list, record after record, and are turned into one text
        // column per curve. Four decimals are needed to keep 2.3456, and false leaves the NULL
        // readings as numbers.
        const QList<QStringList> page =
            LasDataColumns(values, 3, records, {"Depth", "GR", "RHOB"}, 4, false, r.NullValue, "NULL");
        ASSERT_EQ(page.size(), 3);
        // Cell 0 of each page column is its title, hence i + 1 for record i.
        for (int i = 0; i < 5; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_DOUBLE_EQ(page[c][i + 1].toDouble(), expected[i][c]) << i << "," << c;

        // Export at the file's own step.
        TLASExport x(out, 4, 2);
        // The step comes from the reader and the range from the header, so the grid has round(4 +
        // 1.49) = 5 rows that fall exactly on the file's depths and nothing is interpolated.
        ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 3, "M", r.Step, h.stop, h.start));
        const QStringList depth = page[0].mid(1);
        x.AddPageData(depth, nullptr, page[1].mid(1), true);
        x.AddPageData(depth, nullptr, page[2].mid(1), true);
        x.WriteVersionSection(true);
        x.WriteWellSection({});
        TDataRec d, gr, rhob;
        // Here the records carry finished header lines, with units and descriptions, in the same
        // order as the grid columns: depth, GR, RHOB.
        d.CurveLine = TLASExport::FormatHeaderLine("DEPT", "M", "", "Depth");
        gr.CurveLine = TLASExport::FormatHeaderLine("GR", "GAPI", "", "GAMMA RAY");
        rhob.CurveLine = TLASExport::FormatHeaderLine("RHOB", "G/CC", "", "DENSITY");
        ASSERT_TRUE(x.WriteCurvesAndData({d, gr, rhob}));
        ASSERT_TRUE(x.CloseFile());

        // A second reader is used, so nothing kept from the input file can hide a fault in the
        // written one.
        TLASReader back;
        const LasHeader b = ReadLasHeader(back, out);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.version, "2.0");
        EXPECT_FALSE(b.wrap);
        EXPECT_EQ(b.start, 100);
        EXPECT_EQ(b.stop, 101);
        EXPECT_EQ(back.Step, 0.25);
        EXPECT_EQ(back.NullValue, -999.25);
        ASSERT_EQ(back.CurveCount(), 3);
        back.CurveSelection = {1, 1, 1};
        std::vector<double> again;
        ASSERT_EQ(back.ReadData(again), 5);
        // The tolerances are half a unit of the last written decimal: 0.005 for the two depth
        // decimals and 0.00005 for the four value decimals.
        for (int i = 0; i < 5; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(again[size_t(i * 3 + c)], expected[i][c], c == 0 ? 0.005 : 0.00005) << i << "," << c;
    }
}

// Covers the small import helpers, none of which needs a file: curve names, logarithmic scales,
// default widths and the check of the scale ranges.
TEST(LasImport, NamesDecadesWidthsAndRanges)
{
    // Names are compared without regard to case and settled from left to right. "gr" clashes with
    // GR and becomes gr_2 in its own case, the next GR becomes GR_3, and the file's own GR_2 now
    // clashes with gr_2 and becomes GR_2_2.
    EXPECT_EQ(UniqueCurveNames(texts({"DEPT", "GR", "gr", "GR", "GR_2"})),
              texts({"DEPT", "GR", "gr_2", "GR_3", "GR_2_2"}));
    // A number taken by a name of the file is skipped, the lower free one kept.
    EXPECT_EQ(UniqueCurveNames(texts({"A", "A_3", "a", "A", "A", "A_2_2", "A_2"})),
              texts({"A", "A_3", "a_2", "A_4", "A_5", "A_2_2", "A_2_3"}));
    {
        // Many columns of one name: each gets the next number.
        const QStringList many(3000, QStringLiteral("GR"));
        const QStringList named = UniqueCurveNames(many);
        ASSERT_EQ(named.size(), 3000);
        EXPECT_EQ(named[0], QStringLiteral("GR"));
        EXPECT_EQ(named[1], QStringLiteral("GR_2"));
        EXPECT_EQ(named[2999], QStringLiteral("GR_3000"));
        // The checks above look at three names only; the size of the set shows that all 3000
        // differ.
        EXPECT_EQ(QSet<QString>(named.begin(), named.end()).size(), 3000);
    }
    double mn = 0.5, mx = 2000;
    // The minimum is lowered until the range covers whole decades, while the maximum stays: 0.5
    // becomes 0.2, which is four decades below 2000.
    SpanWholeDecades(mn, mx);
    EXPECT_NEAR(mn, 0.2, 1e-12);
    EXPECT_EQ(mx, 2000);
    // Zero has no logarithm, so a positive minimum takes its place: 0.1, three decades below 100.
    mn = 0, mx = 100;
    SpanWholeDecades(mn, mx);
    EXPECT_NEAR(mn, 0.1, 1e-12);
    // This range already covers three whole decades and must come back unchanged.
    mn = 0.1, mx = 100;
    SpanWholeDecades(mn, mx);
    EXPECT_EQ(mn, 0.1);
    EXPECT_EQ(plat::FloatToFixed(DefaultDesignWidth(3, 1.0), 1), "2.3");
    // The smaller factor gives the larger width. Dividing the rounded 2.3 by it would give 5.8, so
    // 5.9 has to come from the width before rounding.
    EXPECT_EQ(plat::FloatToFixed(DefaultDesignWidth(3, 0.3937007874015748), 1), "5.9");
    // The result is the index of the first bad row, or -1 when there is none. Equal ends (5 and 5)
    // make row 1 bad.
    EXPECT_EQ(FindInvalidRange({texts({"0", "10"}), texts({"5", "5"})}, {false, false}), 1);
    // A minimum of -1 is refused when the row's flag is true and accepted when it is false. A text
    // that is no number is refused even with false.
    EXPECT_EQ(FindInvalidRange({texts({"-1", "10"})}, {true}), 0);
    EXPECT_EQ(FindInvalidRange({texts({"-1", "10"})}, {false}), -1);
    EXPECT_EQ(FindInvalidRange({texts({"a", "10"})}, {false}), 0);
}

// Two helpers on literal input: the first turns a flat list of readings into titled columns, the
// second picks editor texts out of header lines.
TEST(LasImport, DataColumnsConvertNullsAndEditTexts)
{
    const std::vector<double> values = {100, 1.5, -999.25, 100.5, -999.25, 2};
    // The list holds two records of three: 100, 1.5, -999.25 and 100.5, -999.25, 2. With
    // conversion on, each reading equal to the NULL value becomes the given text, and the others
    // get two decimals.
    const auto cols = LasDataColumns(values, 3, 2, {"Depth", "A", "B"}, 2, true, -999.25, "NULL");
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[1], texts({"A", "1.50", "NULL"}));
    EXPECT_EQ(cols[2], texts({"B", "NULL", "2.00"}));

    TLASReader r;
    // The VERS and WRAP lines yield no entry. With these flags the text is the one after the
    // colon, so COMP gives COMPANY and not ANY OIL, and UWI is kept although its text is empty.
    const auto edits = LasHeaderEditTexts(
        r, {"VERS.   2.0", "WRAP.   NO", "COMP.  ANY OIL : COMPANY", "UWI .  :"}, true, true);
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0].name, "COMP");
    EXPECT_EQ(edits[0].text, "COMPANY");
    EXPECT_EQ(edits[1].name, "UWI");
    EXPECT_EQ(edits[1].text, "");
}

// Writes a design from two curve columns, one linear and one logarithmic, and reads it back in
// three ways: the entity list, the design items and the header with its section heights.
TEST(LasImport, NewDesignFileHoldsScaleBarCurvesAndLegends)
{
    QTemporaryDir dir;
    TLDFArray cols(2);
    cols[0].Name = "GR";
    cols[0].Title2 = "GAMMA";
    cols[0].MinValue = 0;
    cols[0].MaxValue = 150;
    cols[0].Width = 2;
    cols[1].Name = "RT";
    cols[1].Title2 = "RES";
    cols[1].Logarithmic = true;
    cols[1].MinValue = 0.2;
    cols[1].MaxValue = 2000;
    cols[1].Width = 2;
    const QString file = dir.filePath("new.ldfx");
    ASSERT_TRUE(WriteLasDesignFile(file, cols, 1, 1670, 1660));
    std::vector<TDataEntity> entities;
    GetDesignDataEntities(file, entities);
    QStringList curves;
    for (const auto& e : entities)
        if (e.second == etCurve)
            curves << e.first;
    EXPECT_EQ(curves, (QStringList{"GR", "RT"}));
    auto list = LoadDesignList(file);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 5); // scale bar, two curves, two legends

    // The header is as high as the legends reach, so they do not draw over
    // the log; sections without entities stay empty.
    QString name = file;
    TXLDFHeader header;
    ASSERT_TRUE(ReadDesignHeader(name, header));
    int inHeader = 0;
    for (const TldBase* e : list->items()) {
        if (e->section() != dsHeader1)
            continue;
        ++inHeader;
        // The larger of top and bottom is the lower edge whichever way round the two are stored,
        // and it may not pass the header's height.
        EXPECT_LE(std::max(e->location().top, e->location().bottom), header.header1Height);
    }
    // These two are the legends; the scale bar and the curves lie in other sections.
    EXPECT_EQ(inHeader, 2);
    EXPECT_GT(header.header1Height, 1.0);
    EXPECT_EQ(header.header2Height, 0);
    EXPECT_EQ(header.footer1Height, 0);

    // Captions (static text) likewise fit their header.
    const QString captions = dir.filePath("captions.ldfx");
    // The third argument selects what heads the columns: 1 gave the legends above, 2 gives
    // captions.
    ASSERT_TRUE(WriteLasDesignFile(captions, cols, 2, 1670, 1660));
    auto captionList = LoadDesignList(captions);
    ASSERT_TRUE(captionList);
    name = captions;
    ASSERT_TRUE(ReadDesignHeader(name, header));
    for (const TldBase* e : captionList->items())
        if (e->section() == dsHeader1)
            EXPECT_LE(std::max(e->location().top, e->location().bottom), header.header1Height);
    // The loop alone would also pass if the header held no caption, so the height is checked from
    // below as well.
    EXPECT_GT(header.header1Height, 0.125);
}

// Rows are searched in depth order whatever the page's order, and a grid
// depth outside a column's depth range is NULL: point and interval data,
// depths running up or down the grid, pages listed either way.
TEST(LasExport, PageOrderDoesNotMatterAndOutsideTheDataIsNull)
{
    const double N = gMissingValue;
    struct Case {
        const char* name;
        double start, stop;
        QStringList depth, base, value; // base empty: point data
        bool closest;
        std::vector<double> expected; // grid rows from start in steps of 5
    };
    // The grid 0 to 40 in steps of 5 has nine rows. The data reaches from 10 to 30, so two rows at
    // each end are NULL, and 15 and 25 are midway: the closest rule takes the deeper value there.
    // Negative depths mirror this, so one list serves both signs.
    const std::vector<double> pointClosest = {N, N, 1, 2, 2, 3, 3, N, N};
    const std::vector<double> pointWeighted = {N, N, 1, 1.5, 2, 2.5, 3, N, N};
    // In the interval cases depth 20 is the base of the first interval and gives 7, and 25 is the
    // top of the second and gives 9. One weighted case lists its depths in no order at all.
    const std::vector<Case> cases = {
        {"negative depths, top down", 0, -40, {"-10", "-20", "-30"}, {}, {"1", "2", "3"}, true, pointClosest},
        {"negative depths, bottom up", 0, -40, {"-30", "-20", "-10"}, {}, {"3", "2", "1"}, true, pointClosest},
        {"positive depths, top down", 0, 40, {"10", "20", "30"}, {}, {"1", "2", "3"}, true, pointClosest},
        {"positive depths, bottom up", 0, 40, {"30", "20", "10"}, {}, {"3", "2", "1"}, true, pointClosest},
        {"bottom up, weighted", 0, -40, {"-30", "-10", "-20"}, {}, {"3", "1", "2"}, false, pointWeighted},
        {"positive, bottom up, weighted", 0, 40, {"30", "20", "10"}, {}, {"3", "2", "1"}, false, pointWeighted},
        {"intervals bottom up", 0, 40, {"25", "10"}, {"30", "20"}, {"9", "7"}, true, {N, N, 7, 7, 7, 9, 9, N, N}},
        {"intervals top down", 0, 40, {"10", "25"}, {"20", "30"}, {"7", "9"}, true, {N, N, 7, 7, 7, 9, 9, N, N}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        TLASExport x(dir.filePath("order.las"), 2, 2);
        // The step stays positive even when the grid runs from 0 to -40; the direction comes from
        // start and stop.
        ASSERT_TRUE(x.SetDepthGrid("-999.25", false, 2, "M", 5, c.stop, c.start)) << c.name;
        ASSERT_EQ(x.RowCount(), int(c.expected.size())) << c.name;
        x.AddPageData(c.depth, c.base.isEmpty() ? nullptr : &c.base, c.value, c.closest);
        for (int j = 0; j < x.RowCount(); ++j)
            EXPECT_DOUBLE_EQ(x.Cell(1, j), c.expected[size_t(j)]) << c.name << ", row " << j;
    }

    // The NULL value is what the data section holds there.
    TLASExport x(dir.filePath("null.las"), 1, 1);
    // A grid of 0 to 40 against data from 10 to 30 leaves its first and last rows without a value.
    // The text is inspected in memory, so CloseFile is not needed.
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 2, "M", 5, 40, 0));
    x.AddPageData(texts({"30", "20", "10"}), nullptr, texts({"3", "2", "1"}), true);
    x.WriteVersionSection(true);
    x.WriteWellSection({});
    TDataRec depth, value;
    value.ColumnName = "V";
    ASSERT_TRUE(x.WriteCurvesAndData({depth, value}));
    EXPECT_TRUE(x.Text().contains(" 0.0 -999.25\r\n")) << x.Text().toStdString();
    EXPECT_TRUE(x.Text().endsWith(" 40.0 -999.25\r\n")) << x.Text().toStdString();
    // The NULL text is written as given, with two decimals in a column of one. It is also the
    // widest entry, so 1.0 is filled to the same eight characters.
    EXPECT_TRUE(x.Text().contains(" 10.0     1.0\r\n")) << x.Text().toStdString();
}

// STRT, STOP and STEP carry the depth decimals, not those of the values.
TEST(LasExport, HeaderDepthsUseTheDepthDecimals)
{
    QTemporaryDir dir;
    TLASExport x(dir.filePath("d.las"), 2, 3);
    // A step of 0.125 needs three decimals. With the two decimals set for the values it could not
    // be written exactly, and a reader would build another grid.
    ASSERT_TRUE(x.SetDepthGrid("-999.25", true, 1, "M", 0.125, 1, 0.5));
    x.WriteVersionSection(true);
    x.WriteWellSection({});
    EXPECT_TRUE(x.Text().contains("STRT.M      0.500 ")) << x.Text().toStdString();
    EXPECT_TRUE(x.Text().contains("STOP.M      1.000 ")) << x.Text().toStdString();
    EXPECT_TRUE(x.Text().contains("STEP.M      0.125 ")) << x.Text().toStdString();
}

// Writer against reader: generated mnemonics, units, values and descriptions
// that hold what ends a field for a reader ('.', ':', blanks, '~', '#'),
// characters beyond Latin-1 and long texts. What the reader gives back is
// each field as written; where a field held a character the format cannot
// keep there, it comes back with '_' in its place and the export names it,
// once. The data columns come back at the written decimals.
TEST(LasExport, GeneratedHeaderFieldsComeBackOrAreNamed)
{
    gLogSettings.LasConvertNulls = false;
    const QString alphabet = QString::fromUtf8("AbZz09.:. \t~#_-/()%ı\u0131\uFB01é\u00DF");
    // States what a field should come back as: trimmed first, then '_' for each character in the
    // bad list, for each tab and, where asked, for a '~' or '#' in first place. The trim has to
    // come first, so that place 0 is the first character kept.
    auto replaced = [](QString t, const QString& bad, bool leading) {
        t = t.trimmed();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (bad.contains(t[i]) || t[i] == u'\t' || (leading && i == 0 && (t[i] == u'~' || t[i] == u'#')))
                t[i] = u'_';
        return t;
    };
    QTemporaryDir dir;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // A small generator of its own gives the same texts on every run and platform, so the seed
        // shown by the trace is enough to repeat a failure. The unsigned product wraps by
        // definition, and the shift drops the low bits, which vary least.
        std::uint32_t state = seed * 2654435761u;
        auto next = [&](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        auto text = [&](int maxLength) {
            QString t;
            const int n = 1 + int(next(std::uint32_t(maxLength)));
            for (int i = 0; i < n; ++i)
                t += alphabet[qsizetype(next(std::uint32_t(alphabet.size())))];
            // A field whose ends are blank is read trimmed: the generator
            // keeps letters at its ends.
            return QStringLiteral("A") + t + QStringLiteral("z");
        };
        const int curves = 2 + int(next(5));
        std::vector<TDataRec> items;
        QStringList mnemonics, units, values, descriptions, changes;
        for (int c = 0; c < curves; ++c) {
            // A mnemonic may begin with what begins a section or a remark.
            mnemonics << QString(QLatin1Char("~#A"[next(3)])) + text(c == 0 ? 40 : 8);
            units << text(6);
            values << text(5);
            descriptions << text(60);
            TDataRec r;
            r.PageIndex = 0;
            // Column 0 is kept for the depths, which columnTexts below returns as 0 to -4, so the
            // curves start at column 1.
            r.ColIndex = c + 1;
            r.EntityType = 17;
            // The last argument collects the replacements made in this line. They stay with the
            // record, so the export can report them once the file is written.
            r.CurveLine = TLASExport::FormatHeaderLine(mnemonics[c], units[c], values[c], descriptions[c],
                                                       &r.CurveLineChanges);
            changes << r.CurveLineChanges;
            items.push_back(r);
        }
        TLasExportOptions o;
        o.fileName = dir.filePath(QStringLiteral("g%1.las").arg(seed));
        o.depthUnits = QStringLiteral("M");
        o.start = 0;
        o.stop = -4;
        o.step = 1;
        o.valueDecimals = 3;
        o.wellRows = {QStringList{text(12), text(10), text(30)}};
        const QString wellMnemonic = o.wellRows[0][0];
        const QString wellValue = o.wellRows[0][1];
        // Curve values are r * column + 0.125 * column, which three decimals hold exactly. Column
        // 2 in row 3, for example, is 6.25. The list has no title cell.
        auto columnTexts = [&](int, int column) {
            QStringList t;
            for (int r = 0; r <= 4; ++r)
                t << (column == 0 ? QString::number(-r) : QString::number(r * column + 0.125 * column));
            return t;
        };
        // The recorder has to be in place before the export runs, because the message with the
        // changes is raised during that call.
        test::ScopedRecordingResponder messages;
        ASSERT_TRUE(ExportLas(o, items, columnTexts));

        TLASReader back;
        const LasHeader h = ReadLasHeader(back, o.fileName);
        ASSERT_TRUE(h.ok);
        // The export puts the depth curve in front of the given records, hence one more curve than
        // was generated.
        ASSERT_EQ(back.CurveCount(), curves + 1);
        for (int c = 0; c < curves; ++c) {
            SCOPED_TRACE(mnemonics[c].toStdString());
            // Four texts per curve, with the depth curve's four in front: curve 0 starts at index
            // 4 with its mnemonic, followed by unit, value and description.
            const int at = 4 * (c + 1);
            // The rules differ by field. A dot or a blank would end a mnemonic, a blank would end
            // a unit, and a value may keep both, so only its colons are replaced.
            EXPECT_EQ(h.curves[at], replaced(mnemonics[c], ".: ", true));
            EXPECT_EQ(h.curves[at + 1], replaced(units[c], ": ", false));
            EXPECT_EQ(h.curves[at + 2], replaced(values[c], ":", false));
            EXPECT_EQ(h.curves[at + 3], replaced(descriptions[c], QString(), false));
        }
        TLASReader wellBack;
        QString mnemonic, value;
        bool foundWell = false;
        // The section also holds the export's own lines, such as STRT and STOP, so the generated
        // row is found by its mnemonic. A separate reader parses the lines and leaves the state of
        // the one used for the data alone.
        for (const QString& line : h.well) {
            wellBack.ParseHeaderLine(line);
            if (wellBack.Mnemonic == replaced(wellMnemonic, ".: ", true)) {
                foundWell = true;
                EXPECT_EQ(wellBack.Value, replaced(wellValue, ":", false));
            }
        }
        EXPECT_TRUE(foundWell) << wellMnemonic.toStdString();
        // Every change is named, in one message after the file is written.
        int named = 0;
        for (const plat::Message& m : messages.messages)
            if (m.text.contains(QStringLiteral("was written with these changes")))
                ++named;
        const bool anyChange = !changes.isEmpty() || wellMnemonic != replaced(wellMnemonic, ".: ", true) ||
                               wellValue != replaced(wellValue, ":", false);
        // However many fields were changed there is one message, and there is none when all were
        // kept.
        EXPECT_EQ(named, anyChange ? 1 : 0);
        for (const QString& change : changes)
            EXPECT_TRUE(!messages.messages.empty() && messages.messages.back().text.contains(change))
                << change.toStdString();
        for (int c = 0; c < curves; ++c) {
            const QString original = mnemonics[c].trimmed();
            if (original != replaced(original, ".: ", true)) {
                // The message quotes the mnemonic as it was given, before any replacement.
                EXPECT_TRUE(messages.messages.back().text.contains(QLatin1Char('"') + original + QLatin1Char('"')));
            }
        }
        // The values come back.
        back.CurveSelection.assign(size_t(back.CurveCount()), 1);
        std::vector<double> data;
        ASSERT_EQ(back.ReadData(data), 5);
        // A record holds curves + 1 values with the depth first, so c starts at 1. The tolerance
        // is half a unit of the third decimal.
        for (int r = 0; r <= 4; ++r)
            for (int c = 1; c <= curves; ++c)
                EXPECT_NEAR(data[size_t(r * (curves + 1) + c)], r * c + 0.125 * c, 0.0005) << r << "," << c;
    }
}

// A text that is no well-information table (a design file's XML, a line of
// more than three fields) is refused by name and line, and nothing of it is
// taken.
TEST(LasExport, MnemonicFileRefusesATextThatIsNoTable)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        const char* why;
    };
    // The XML line has quotation marks inside a field that did not begin with one. In the second
    // text the first line is well formed, and only the second line has a field too many.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LDFX>\r\n", "quotation mark"},
        {"COMP,ACME,COMPANY NAME\r\nWELL,A-1,WELL NAME,EXTRA\r\n", "4 fields"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("well.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        // The row placed here beforehand must be all that is left after the refusal; even the good
        // first line of the second text may not be added.
        QList<QStringList> rows{texts({"KEPT", "", ""})};
        QString error;
        EXPECT_FALSE(LoadMnemonicFile(path, rows, &error)) << c.text;
        EXPECT_TRUE(error.contains(QStringLiteral("well.csv")) && error.contains(QLatin1String(c.why))) << error.toStdString();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(0), QStringLiteral("KEPT"));
    }
}
