// The LAS reader: its three passes over small LAS texts for the edge cases of
// the format, and the published example files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "LasTestSupport.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LasReader.h"
#include "foundation/Settings.h"
#include "platform/UserLocale.h"
#include "support/RecordingResponder.h"

namespace {

// The published example files lie beside the checkout, in shared/data/las.
constexpr const char* kLasData = CORVANE_SOURCE_DIR "/../shared/data/las";

using Header = LasHeader;

// The reader keeps what the header pass found (curve count, step, null value), so the data and
// scan passes must run on the same r after this call.
Header readHeader(TLASReader& r, const QString& file) { return ReadLasHeader(r, file); }

// Gives each test a temporary directory of its own, deleted with the fixture. A test writes its
// LAS text there with write, passes the path to readHeader and then takes the values from readAll,
// ReadData or ScanMinMax on the same reader.
class LasFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are global, and the decimation test writes its own filter bounds without
        // putting the old ones back. Setting them before each test keeps the results independent
        // of the order in which tests run.
        gLogSettings.LasConvertNulls = false;
        gLogSettings.LasFilterTop = 0;
        gLogSettings.LasFilterBase = -100;
    }
    // Without a name the file is t.las, so a second call in the same test replaces the first text.
    // Tests that need two files side by side must name them. The QFile goes out of scope on
    // return, which flushes and closes it before the reader opens the path.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("t.las"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Reads every curve; returns the records (values per record).
    std::vector<std::vector<double>> readAll(TLASReader& r)
    {
        // One flag for each curve, sized from the last header read, so readHeader must have
        // succeeded first. This overwrites a selection the test made itself; a test of selections
        // calls ReadData directly.
        r.CurveSelection.assign(size_t(r.CurveCount()), 1);
        std::vector<double> values;
        const auto n = r.ReadData(values);
        std::vector<std::vector<double>> out;
        const size_t w = size_t(r.CurveCount());
        // ReadData returns the number of records and puts their values one after another in a flat
        // array. With three curves (w = 3), record 1 is values 3 to 5. A count of zero leaves the
        // result empty, which is how the tests recognise a refused file.
        for (std::int64_t i = 0; i < n; ++i)
            out.emplace_back(values.begin() + i * w, values.begin() + (i + 1) * w);
        return out;
    }
    QTemporaryDir dir;
};

// Ends before the ~A section, so a test appends its own data lines. The GR line carries a value
// between its units and the colon, while the other two curves have none, and the WELL value has
// blanks and periods inside it.
const QByteArray kHeader3 = "~VERSION INFORMATION\r\n"
                            " VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                            " WRAP.   NO  : ONE LINE PER DEPTH STEP\r\n"
                            "~WELL INFORMATION\r\n"
                            "#MNEM.UNIT  DATA  DESCRIPTION\r\n"
                            "STRT.M   100.0 : START DEPTH\r\n"
                            "STOP.M   100.5 : STOP DEPTH\r\n"
                            "STEP.M   0.25  : STEP\r\n"
                            "NULL.    -999.25 : NULL VALUE\r\n"
                            "WELL.    ANY ET AL. 12-34 : WELL\r\n"
                            "~CURVE INFORMATION\r\n"
                            "DEPT.M        : 1 DEPTH\r\n"
                            "GR  .GAPI  45 310 01 00 : 2 GAMMA RAY\r\n"
                            "RHOB.G/CC     : 3 DENSITY\r\n"
                            "~PARAMETER INFORMATION\r\n"
                            "BHT .DEGC  35.5 : BOTTOM HOLE TEMPERATURE\r\n";

} // namespace

TEST_F(LasFiles, HeaderPassCollectsVersionWellCurvesAndParameters)
{
    TLASReader r;
    const Header h = readHeader(r, write(kHeader3 + "~A DEPT GR RHOB\r\n100.0 10 2.1\r\n100.25 11 2.2\r\n"));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.version, "2.0");
    EXPECT_FALSE(h.wrap);
    EXPECT_EQ(h.start, 100.0);
    EXPECT_EQ(h.stop, 100.5);
    EXPECT_EQ(h.depthUnit, lduMetres);
    EXPECT_EQ(r.Step, 0.25);
    EXPECT_EQ(r.CurveCount(), 3);
    // Four strings for each curve, in the order mnemonic, units, value, description: 3 curves give
    // 12, and curve i starts at 4 * i. GR is thus 4 to 7 and RHOB starts at 8.
    ASSERT_EQ(h.curves.size(), 12);
    EXPECT_EQ(h.curves[4], "GR");
    EXPECT_EQ(h.curves[5], "GAPI");
    EXPECT_EQ(h.curves[6], "45 310 01 00");
    EXPECT_EQ(h.curves[7], "2 GAMMA RAY");
    EXPECT_EQ(h.curves[8], "RHOB");
    EXPECT_EQ(h.curves[9], "G/CC");
    // The well lines are kept whole and in file order: STRT, STOP, STEP, NULL, WELL. The line
    // starting with # is not among them, or WELL would not be at index 4.
    ASSERT_EQ(h.well.size(), 5);
    EXPECT_EQ(h.well[4], "WELL.    ANY ET AL. 12-34 : WELL");
    ASSERT_EQ(h.parameters.size(), 1);

    QString mnemonic, text;
    // The second argument picks the side of the colon: false gives the value, true the
    // description.
    r.GetHeaderItem(h.well[4], false, mnemonic, text);
    EXPECT_EQ(mnemonic, "WELL");
    EXPECT_EQ(text, "ANY ET AL. 12-34");
    r.GetHeaderItem(h.well[4], true, mnemonic, text);
    EXPECT_EQ(text, "WELL");
    // An empty description with reverse on gives the value; both empty the units.
    r.GetHeaderItem(QStringLiteral("UWI .  100123 :"), true, mnemonic, text);
    EXPECT_EQ(text, "100123");
    r.GetHeaderItem(QStringLiteral("ELEV.M  :"), true, mnemonic, text);
    // Neither a value nor a description is there, so the last resort is the units.
    EXPECT_EQ(text, "M");

    const auto records = readAll(r);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (std::vector<double>{100.25, 11, 2.2}));
}

TEST_F(LasFiles, HeaderLineGrammar)
{
    // One reader serves all the lines, without a file. The order matters: the line without a
    // period is checked against the fields that the DEPT line before it left behind.
    TLASReader r;
    // The first colon splits value and description: TIME 13:45:00.
    r.ParseHeaderLine(QStringLiteral("TIME.  13:45:00 : START TIME"));
    EXPECT_EQ(r.Mnemonic, "TIME");
    EXPECT_EQ(r.Units, "");
    EXPECT_EQ(r.Value, "13");
    EXPECT_EQ(r.Description, "45:00 : START TIME");
    // A mnemonic with blanks before the period, units with a period.
    r.ParseHeaderLine(QStringLiteral("DEPT .M.M   : depth"));
    // The first period ends the mnemonic, whose trailing blank is dropped. The units then run up
    // to the next blank, so the second period belongs to them.
    EXPECT_EQ(r.Mnemonic, "DEPT");
    EXPECT_EQ(r.Units, "M.M");
    EXPECT_EQ(r.Value, "");
    EXPECT_EQ(r.Description, "depth");
    // A line without a period leaves the four fields as they were.
    r.ParseHeaderLine(QStringLiteral("no period here : at all"));
    EXPECT_EQ(r.Mnemonic, "DEPT");
    EXPECT_EQ(r.Units, "M.M");
    EXPECT_EQ(r.Description, "depth");
    // No colon: the remainder is the description.
    r.ParseHeaderLine(QStringLiteral("COMP.  ANY COMPANY"));
    EXPECT_EQ(r.Value, "");
    EXPECT_EQ(r.Description, "ANY COMPANY");
}

// Header errors: what is asked or shown, the answer, and the result.
struct HeaderCase {
    const char* name;
    const char* text;
    // What the responder replies to a question. The cases that expect ok to be false after a Yes
    // are those no answer can rescue: a bad start or stop and a missing section.
    plat::Answer answer;
    bool ok;
    // 0 when the header is read, even after a question was answered Yes. The loop takes 1 to 99 as
    // the codes of questions, where No ends the reading.
    int errorCode;
    const char* message; // contained in the one message shown ("" = none)
};

TEST_F(LasFiles, HeaderErrorTable)
{
    const HeaderCase cases[] = {
        {"version 3.0 refused on No",
         "~V\n VERS. 3.0 : v3\n WRAP. NO :\n~C\nDEPT.M :\n~A\n1\n", plat::ansNo, false, lasVersion,
         "Non-Fatal Error: Version Invalid or Version newer than 2.0 on line 2."},
        {"version 3.0 read on Yes",
         "~V\n VERS. 3.0 : v3\n WRAP. NO :\n~C\nDEPT.M :\n~A\n1\n", plat::ansYes, true, 0,
         "Non-Fatal Error: Version Invalid or Version newer than 2.0 on line 2."},
        {"version not a number", "~V\nVERS. two : x\n~C\nDEPT.M :\n~A\n", plat::ansNo, false, lasVersion,
         "Version Invalid"},
        {"missing STEP counts as feet: mismatched units",
         "~V\nVERS. 2.0 :\n~W\nSTRT.M 0 :\nSTOP.M 10 :\n~C\nDEPT.M :\n~A\n", plat::ansYes, true, 0,
         "Non-Fatal Error: Mismatched Units on line 6."},
        {"DEPTH curve units differ", "~V\nVERS. 2.0 :\n~W\nSTRT.M 0 :\nSTOP.M 1 :\nSTEP.M 1 :\n~C\nDEPTH.F :\n~A\n",
         plat::ansNo, false, lasMismatchedUnits, "Mismatched Units on line 8."},
        {"invalid step", "~V\nVERS. 2.0 :\n~W\nSTEP.M x :\n~C\nDEPT.M :\n~A\n", plat::ansNo, false, lasStep,
         "Invalid Step Value on line 4."},
        {"invalid null", "~V\nVERS. 2.0 :\n~W\nNULL. none :\n~C\nDEPT.M :\n~A\n", plat::ansNo, false, lasNull,
         "Invalid NULL Value"},
        {"start abc is fatal, counted with comments and blanks",
         "~V\n# comment\n\nVERS. 2.0 :\n~W\nSTRT.M abc : START\n~C\nDEPT.M :\n~A\n", plat::ansYes, false, lasStart,
         "Fatal Error Missing or Invalid Start on Line 6"},
        {"stop not a number", "~V\nVERS. 2.0 :\n~W\nSTOP.M - : STOP\n~C\nDEPT.M :\n~A\n", plat::ansYes, false,
         lasStop, "Fatal Error Missing or Invalid Stop on Line 4"},
        {"no curve section", "~V\nVERS. 2.0 :\n~W\nSTRT.M 0 :\n~A\n1\n", plat::ansYes, false, lasNoCurves,
         " is missing the Curve section."},
        {"no version section", "~W\nSTRT.FT 0 :\n~C\nDEPT.M :\n~A\n1\n", plat::ansYes, false, lasNoVersion,
         " is missing the Version section."},
        {"not a LAS file", "", plat::ansYes, false, lasNoVersion, " is missing the Version section."},
        {"comma decimal is not a number", "~V\nVERS. 2,0 :\n~C\nDEPT.M :\n~A\n", plat::ansNo, false, lasVersion,
         "Version Invalid"},
        {"lone CR line ends", "~V\r VERS. 2.0 :\r WRAP. NO :\r~C\rDEPT.M :\rGR.API :\r~A\r1 2\r", plat::ansNo, true, 0,
         ""},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so messages holds only what this header caused. It must exist
        // before readHeader, which would otherwise put its question to whatever responder was
        // there before.
        test::ScopedRecordingResponder responder;
        responder.answer = c.answer;
        TLASReader r;
        const Header h = readHeader(r, write(QByteArray(c.text)));
        EXPECT_EQ(h.ok, c.ok);
        EXPECT_EQ(r.ErrorCode, c.errorCode);
        if (*c.message == 0) {
            // With No as the answer, the lone CR case would also fail on ok if a question had come
            // up.
            EXPECT_TRUE(responder.messages.empty());
        } else {
            // An ASSERT, since the failure text further down calls front(), which is undefined on
            // an empty list.
            ASSERT_FALSE(responder.messages.empty());
            // One match is enough, because after a Yes the reader goes on and may show more
            // messages.
            bool found = false;
            for (const auto& m : responder.messages)
                found = found || m.text.contains(QString::fromLatin1(c.message));
            EXPECT_TRUE(found) << responder.messages.front().text.toStdString();
        }
        // A No answer to a non-fatal question shows nothing further.
        if (c.answer == plat::ansNo && c.errorCode > 0 && c.errorCode < 100) {
            EXPECT_EQ(responder.messages.size(), 1u);
        }
    }
}

// Data sections: the records the data pass gives for every curve.
struct DataCase {
    // Each case becomes a file of its own. Where records is empty, the loop expects a refusal and
    // does not look at named, so naming lines there has no effect.
    const char* name;
    const char* curves; // ~C lines
    bool wrap;
    const char* data;   // the ~A section's lines
    std::vector<std::vector<double>> records; // none: the file is refused as cut short
    // The lines the data pass names ("line N: ..."), in order.
    std::vector<int> named = {};
};

TEST_F(LasFiles, DataSectionTable)
{
    // These files have no ~W section and so no NULL line; -999.25 is the null value the reader
    // uses when the file gives none.
    const double N = -999.25;
    // The first data line is line 8 of these files when the ~C section
    // holds two curve lines (line 9 with three, ...).
    const DataCase cases[] = {
        {"short lines read as nulls without shifting, named", "DEPT.M :\nA.  :\nB.  :\n", false,
         "1 10 20\n2 11\n3 12 22\n", {{1, 10, 20}, {2, 11, N}, {3, 12, 22}}, {10}},
        {"a non-numeric token is null and named", "DEPT.M :\nA.  :\n", false, "1 abc\n2 1,5\n3 inf\n4 nan\n5 +7\n",
         {{1, N}, {2, N}, {3, N}, {4, N}, {5, 7}}, {8, 9, 10, 11}},
        {"comments, blanks and TABs inside ~A", "DEPT.M :\nA.  :\n", false,
         "# first\n1\t10\n\n   \n# between\n2 \t 20\n# last comment\n\n\n", {{1, 10}, {2, 20}}},
        {"wrapped record of five curves on three lines", "D.M :\nA. :\nB. :\nC. :\nE. :\n", true,
         "1\n 10 20\n 30 40\n2\n 11 21\n 31 41\n", {{1, 10, 20, 30, 40}, {2, 11, 21, 31, 41}}},
        {"wrapped record cut short at the end: refused", "D.M :\nA. :\nB. :\n", true, "1\n10 20\n2\n11\n", {}},
        {"a line cut in its middle at the end: refused", "DEPT.M :\nA.  :\nB.  :\n", false, "1 10 20\n2 11", {}},
        {"a whole last line without a line end", "DEPT.M :\nA.  :\n", false, "1 10\n2 11", {{1, 10}, {2, 11}}},
        {"extra values on a line are passed over, named", "DEPT.M :\nA.  :\n", false, "1 10 99 98\n2 20\n",
         {{1, 10}, {2, 20}}, {8}},
        {"exponents, signs and Fortran exponents", "DEPT.M :\nA.  :\n", false,
         "1E2 -1.5e-3\n-0.5 .25\n1.5D+01 2d-1\n",
         {{100, -0.0015}, {-0.5, 0.25}, {15, 0.2}}},
        {"duplicate mnemonics keep their own columns", "DEPT.M :\nGR. :\nGR. :\n", false, "1 2 3\n",
         {{1, 2, 3}}},
        {"curve line without a period defines no curve", "DEPT.M :\nGR. :\nnonsense line\n", false, "1 2\n",
         {{1, 2}}},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedRecordingResponder responder;
        TLASReader r;
        // Seven lines precede the data when there are two curves: ~V, VERS, WRAP, ~C, the two
        // curves and ~A. Adding a line here shifts all the numbers in named.
        QByteArray text = QByteArray("~V\nVERS. 2.0 :\nWRAP. ") + (c.wrap ? "YES" : "NO") + " :\n~C\n" + c.curves
                          + "~A\n" + c.data;
        ASSERT_TRUE(readHeader(r, write(text)).ok);
        // The values are compared exactly. A token "nan" taken as a number would fail here too,
        // since a NaN is unequal even to itself.
        EXPECT_EQ(readAll(r), c.records);
        if (c.records.empty()) {
            EXPECT_TRUE(r.ReadError.contains("cut short")) << r.ReadError.toStdString();
            continue;
        }
        EXPECT_TRUE(r.ReadError.isEmpty()) << r.ReadError.toStdString();
        std::vector<int> lines;
        for (const QString& p : std::as_const(r.DataProblems))
            lines.push_back(p.section(QLatin1Char(':'), 0, 0).mid(5).toInt());
        EXPECT_EQ(lines, c.named) << r.DataProblems.join('\n').toStdString();
        EXPECT_EQ(r.DataProblemCount, std::int64_t(c.named.size()));
        // Named to the user too, with the file's name.
        bool shown = false;
        for (const plat::Message& m : responder.messages)
            shown = shown || (m.text.contains(r.FileName) && m.text.contains("read as null"));
        // Checks both directions: a file with named lines must be reported, and one without them
        // must not be.
        EXPECT_EQ(shown, !c.named.empty());
    }
}

TEST_F(LasFiles, LoneCrAndCrLfFilesReadLineByLine)
{
    // All three texts are made from this one, so they differ in nothing but their line ends. The
    // NULL line also shows that the file's own null value replaces the default.
    const QByteArray lf = "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -1 :\n~C\nD.M :\nA. :\n~A\n1 5\n2 6\n3 -1\n";
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    for (const QByteArray& text : {lf, cr, crlf}) {
        TLASReader r;
        ASSERT_TRUE(readHeader(r, write(text)).ok);
        EXPECT_EQ(r.NullValue, -1);
        EXPECT_EQ(readAll(r), (std::vector<std::vector<double>>{{1, 5}, {2, 6}, {3, -1}}));
    }
}

TEST_F(LasFiles, DecimationComesBeforeTheDepthFilterAndBoundsAreInclusive)
{
    QByteArray data;
    // Depths 95 to 240 in steps of 5, followed by 200.0001 as record 30, out of depth order. The
    // filter therefore has to judge each record by its own depth and cannot stop at the first one
    // beyond the bound.
    for (int i = 0; i < 30; ++i)
        data += QByteArray::number(95 + i * 5) + " " + QByteArray::number(i) + "\n";
    data += "200.0001 99\n";
    const QString file = write("~V\nVERS. 2.0 :\n~C\nD.M :\nA. :\n~A\n" + data);

    TLASReader r;
    ASSERT_TRUE(readHeader(r, file).ok);
    // The options are read anew by each data pass, so one header read serves all three passes of
    // this test.
    r.Decimate = true;
    r.DecimateEvery = 10;
    auto recs = readAll(r);
    // Records 0, 10, 20 (depths 95, 145, 195) and 30 (200.0001).
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1][0], 145);

    // Depth filter 100..200 (settings "Filter Top" / "Filter Base"): 200 is
    // kept, 200.0001 dropped, and decimation counts records before the filter.
    gLogSettings.LasFilterTop = 200;
    // Top holds the larger bound and Base the smaller. Of the four depths that decimation leaves,
    // 95 is below 100 and 200.0001 above 200.
    gLogSettings.LasFilterBase = 100;
    r.FilterDepth = true;
    recs = readAll(r);
    // The result tells the two orders apart: filtering first would leave the 21 depths from 100 to
    // 200, and every tenth of those would be 100, 150 and 200.
    ASSERT_EQ(recs.size(), 2u); // 145 and 195
    EXPECT_EQ(recs[0][0], 145);
    EXPECT_EQ(recs[1][0], 195);
    r.Decimate = false;
    recs = readAll(r);
    // Dropping a depth equal to a bound would give fewer than 21 records, and letting 200.0001
    // through would give 22.
    ASSERT_EQ(recs.size(), 21u); // 100..200 step 5
    EXPECT_EQ(recs.front()[0], 100);
    EXPECT_EQ(recs.back()[0], 200);
}

TEST_F(LasFiles, DepthConversionAndSelectionAndNullSnapping)
{
    const QString file = write("~V\nVERS. 2.0 :\n~W\nNULL. -999.25 :\n~C\nD.F :\nA. :\nB. :\n~A\n"
                               "10 1 -999.25\n20 2 3\n");
    TLASReader r;
    ASSERT_TRUE(readHeader(r, file).ok);
    // Flags in curve order, depth first: this leaves out curve A.
    r.CurveSelection = {1, 0, 1};
    r.ConvertDepth = true;
    r.DepthFactor = 0.3048;
    std::vector<double> values;
    ASSERT_EQ(r.ReadData(values), 2);
    // Unselected curves take no room, so a record is two values wide here, not three. The factor
    // applies to the depth alone, and the null stays exactly -999.25. The expected depths are
    // written as products so that they round as the reader's own multiplication does.
    EXPECT_EQ(values, (std::vector<double>{10 * 0.3048, -999.25, 20 * 0.3048, 3}));
    // Fewer than two selected curves read nothing.
    r.CurveSelection = {1, 0, 0};
    values.clear();
    EXPECT_EQ(r.ReadData(values), 0);
}

TEST_F(LasFiles, ScanFindsMinimaAndMaximaAndIgnoresNulls)
{
    const QString file = write("~V\nVERS. 2.0 :\n~W\nNULL. -999.25 :\n~C\nD.M :\nA. :\nB. :\n~A\n"
                               "1 5 -999.25\n2 -999.25 -999.25\n3 7 -999.25\n\n");
    TLASReader r;
    ASSERT_TRUE(readHeader(r, file).ok);
    std::vector<TLasMinMax> mm;
    // The second argument is the index of the last curve, not a count: 2 for three curves, which
    // gives three entries. The third leaves out values equal to the null value.
    ASSERT_TRUE(r.ScanMinMax(mm, 2, true));
    ASSERT_EQ(mm.size(), 3u);
    EXPECT_EQ(mm[0].min, 1);
    EXPECT_EQ(mm[0].max, 3);
    EXPECT_EQ(mm[1].min, 5);
    EXPECT_EQ(mm[1].max, 7);
    // Curve B holds nothing but nulls, so its start values remain and min is greater than max.
    // Code that uses a range must check for that before it computes a width or a scale.
    EXPECT_EQ(mm[2].min, 1e300);
    EXPECT_EQ(mm[2].max, -1e300);
    // The same vector goes in again and its old ranges must not survive. With nulls counted, the
    // minimum of curve A drops from 5 to -999.25.
    ASSERT_TRUE(r.ScanMinMax(mm, 2, false));
    EXPECT_EQ(mm[1].min, -999.25);
    EXPECT_FALSE(r.Scanning);
}

TEST_F(LasFiles, NumbersIgnoreTheUserLocale)
{
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    // Replaces the locale for the whole process, so it has to be undone within this test.
    plat::UserLocale::set(comma);
    TLASReader r;
    const Header h = readHeader(r, write("~V\nVERS. 2.0 :\n~W\nSTRT.M 1.5 :\nSTOP.M 2.5 :\nSTEP.M 1 :\n"
                                         "~C\nD.M :\nA. :\n~A\n1.5 1.000\n2.5 2,5\n"));
    // Comes before the first ASSERT, which would leave the test at once on a failure and let the
    // comma locale reach the tests that follow.
    plat::UserLocale::reset();
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.start, 1.5);
    // "1.000" is one, not a thousand, and "2,5" is no number, so it becomes the default null
    // value, as the file has no NULL line.
    EXPECT_EQ(readAll(r), (std::vector<std::vector<double>>{{1.5, 1.0}, {2.5, -999.25}}));
}

// A page holds kMaxPageRows rows: a file of more records is refused by name
// before its rows are all held, and the tool says so with a status not 0.
TEST_F(LasFiles, MoreRecordsThanAPageHoldsAreRefused)
{
    QByteArray text = "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nD.M :\nA. :\n~A\n";
    // Room for 12 bytes a record: three for the blank, the value and the line end, nine for the
    // number. It only saves reallocations; a wrong guess would not change the text.
    text.reserve(text.size() + 12 * (kMaxPageRows + 1));
    // The <= is deliberate: numbering from 0 to kMaxPageRows gives one record more than a page
    // holds, the smallest file that must be refused.
    for (int i = 0; i <= kMaxPageRows; ++i)
        text += QByteArray::number(i) + " 1\n";
    const QString file = write(text);
    test::ScopedRecordingResponder responder;
    TLASReader r;
    ASSERT_TRUE(readHeader(r, file).ok);
    // A refusal gives no records at all, not the first kMaxPageRows of them.
    EXPECT_TRUE(readAll(r).empty());
    EXPECT_TRUE(r.ReadError.contains(file) && r.ReadError.contains(QString::number(kMaxPageRows)))
        << r.ReadError.toStdString();
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_las");
    // The reader's own checks have run by now, so a build without the tool skips just the rest.
    if (!QFile::exists(tool))
        GTEST_SKIP() << "corvane_las is not built";
    QProcess p;
    p.start(tool, {file});
    // An ASSERT, because the exit code means something only once the process has ended.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("data records")) ;
}

// A file of holes (a NUL byte) or one endless line is refused in the block
// that shows it, naming the file, not read whole into memory.
TEST_F(LasFiles, NulBytesAndEndlessLinesAreRefusedWhereTheyShow)
{
    const QByteArray head = "~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nD.M :\nA. :\n~A\n1 2\n";
    // Each tail follows one good record. The sizes are in MiB (1 << 20 bytes): 3 of NUL bytes,
    // then 5 of line ends before 1 of NUL bytes so that the hole comes late, and last a line of
    // sevens of twice the limit plus 1 MiB. The NUL tails need the constructor with a count, since
    // a string literal would end at its first NUL.
    const struct {
        const char* what;
        QByteArray tail;
        const char* reason;
    } cases[] = {
        {"holes", QByteArray(3 << 20, '\0'), "NUL byte"},
        {"holes after the first block", QByteArray(5 << 20, '\n') + QByteArray(1 << 20, '\0'), "NUL byte"},
        {"an endless line", QByteArray(int(TLASReader::kMaxLasLineBytes) * 2 + (1 << 20), '7'), "longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedRecordingResponder responder;
        const QString file = write(head + c.tail);
        TLASReader r;
        // Refused by the header pass or the data pass, whichever meets it.
        if (readHeader(r, file).ok)
            EXPECT_TRUE(readAll(r).empty());
        // Both passes report through ReadError, so one check covers either of them.
        EXPECT_TRUE(r.ReadError.contains(c.reason) && r.ReadError.contains(file)) << r.ReadError.toStdString();
    }
}

// The tool ends with a status that is not 0 when it read values as null
// without the file saying so, with or without --dat.
TEST_F(LasFiles, TheToolFailsWhenItReadValuesAsNull)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_las");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "corvane_las is not built";
    // The Fortran exponent is a readable number, so this file must end with 0. The two files need
    // names of their own because both exist during the loop.
    const QString good = write("~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nD.M :\nA. :\n~A\n1 2\n2 1.5D+01\n", "good.las");
    const QString bad = write("~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nD.M :\nA. :\n~A\n1 2\n2 abc\n", "bad.las");
    // Four runs: each file with and without --dat, which must not change the status.
    for (const auto& [file, status] : {std::pair{good, 0}, std::pair{bad, 1}})
        for (const bool dat : {false, true}) {
            SCOPED_TRACE((file + (dat ? " --dat" : "")).toStdString());
            QProcess p;
            p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            QStringList args{file};
            if (dat)
                args << "--dat" << dir.filePath("out.dat");
            p.start(tool, args);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), status) << p.readAllStandardError().toStdString();
        }
}

TEST_F(LasFiles, Windows1252AndUtf8Descriptions)
{
    TLASReader r;
    // The byte E9 is é in Windows-1252. In UTF-8 it would have to be followed by continuation
    // bytes, and "t" is not one, so the text cannot be UTF-8.
    Header h = readHeader(r, write("~V\nVERS. 2.0 :\n~W\nCOMP. Soci\xE9t\xE9 : COMPANY\n~C\nD.M :\nA. :\n~A\n"));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.well[0], QString::fromUtf8("COMP. Soci\xC3\xA9t\xC3\xA9 : COMPANY"));
    // C3 A9 is é in UTF-8; taken as Windows-1252 it would show as two characters. The same reader
    // is used again, so well[0] also shows that the second header replaces the first.
    h = readHeader(r, write("~V\nVERS. 2.0 :\n~W\nCOMP. Soci\xC3\xA9t\xC3\xA9 : COMPANY\n~C\nD.M :\nA. :\n~A\n"));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.well[0], QString::fromUtf8("COMP. Soci\xC3\xA9t\xC3\xA9 : COMPANY"));
}

// A LAS file saved as UTF-16 with its byte-order mark (either byte order)
// reads as its UTF-8 twin: the same header, ranges and records.
TEST_F(LasFiles, Utf16WithItsMarkReadsAsItsUtf8Twin)
{
    // The text mixes characters of different reach: é is in Latin-1, the dash U+2014 is not, and
    // the dotless i U+0131 is not in Windows-1252 either. A detour through an 8-bit code page
    // would lose it.
    const QString text = QString::fromUtf8("~V\r\nVERS. 2.0 :\r\nWRAP. NO :\r\n~W\r\nSTRT.M 1 :\r\nSTOP.M 3 :\r\n"
                                           "STEP.M 1 :\r\nNULL. -999.25 :\r\nCOMP. Soci\xC3\xA9t\xC3\xA9 \xE2\x80\x94 "
                                           "\xC4\xB1 : COMPANY\r\n~P\r\nBHT.DEGC 35.5 : BOTTOM\r\n~C\r\nDEPT.M :\r\n"
                                           "GR.API : GAMMA\r\nRHOB.G/C3 :\r\n~A\r\n1 45.5 2.31\r\n2 1.5D+01 -999.25\r\n"
                                           "3\t60 2.4\r\n");
    const QString twin = write(text.toUtf8(), QStringLiteral("twin.las"));
    TLASReader r8;
    const Header h8 = readHeader(r8, twin);
    ASSERT_TRUE(h8.ok);
    ASSERT_EQ(h8.well.size(), 5);
    EXPECT_TRUE(h8.well[4].contains(QString::fromUtf8("Soci\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xC4\xB1")));
    std::vector<TLasMinMax> range8;
    // Scanning before reading shows that a pass does not use up the data: readAll still gets all
    // three records.
    ASSERT_TRUE(r8.ScanMinMax(range8, r8.CurveCount() - 1, true));
    const auto records8 = readAll(r8);
    ASSERT_EQ(records8.size(), 3u);
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (const QChar c : text) {
            // Splits each UTF-16 unit into its two bytes: U+2014 becomes 20 14 in big-endian order
            // and 14 20 in little-endian. Plain ASCII gets a zero byte, such as 00 56 for "V".
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        test::ScopedRecordingResponder responder;
        TLASReader r;
        const Header h = readHeader(r, write(bytes, QStringLiteral("unicode.las")));
        ASSERT_TRUE(h.ok) << responder.All().toStdString();
        EXPECT_EQ(h.version, h8.version);
        EXPECT_EQ(h.curves, h8.curves);
        EXPECT_EQ(h.parameters, h8.parameters);
        EXPECT_EQ(h.well, h8.well);
        EXPECT_EQ(h.start, h8.start);
        EXPECT_EQ(h.stop, h8.stop);
        EXPECT_EQ(h.depthUnit, h8.depthUnit);
        std::vector<TLasMinMax> range;
        ASSERT_TRUE(r.ScanMinMax(range, r.CurveCount() - 1, true)) << r.ReadError.toStdString();
        ASSERT_EQ(range.size(), range8.size());
        for (size_t i = 0; i < range.size(); ++i) {
            EXPECT_EQ(range[i].min, range8[i].min);
            EXPECT_EQ(range[i].max, range8[i].max);
        }
        EXPECT_EQ(readAll(r), records8) << r.ReadError.toStdString();
        // The file is full of zero bytes, yet it must not be refused for NUL bytes as the files of
        // holes are.
        EXPECT_TRUE(r.ReadError.isEmpty()) << r.ReadError.toStdString();
        // Neither 1.5D+01, a number, nor -999.25, the file's stated null value, counts as a
        // problem.
        EXPECT_EQ(r.DataProblemCount, 0);
    }
}

TEST_F(LasFiles, VeryLongLinesAndMissingFiles)
{
    // The line begins with the depth 1 and goes on with the numbers 0 to 4999, one for each curve
    // C0 to C4999: nearly 24,000 characters. With the depth that makes 5001 values, and the last,
    // at index 5000, is 4999.
    QByteArray curves, line = "1";
    for (int i = 0; i < 5000; ++i) {
        curves += "C" + QByteArray::number(i) + ". :\n";
        line += " " + QByteArray::number(i);
    }
    TLASReader r;
    ASSERT_TRUE(readHeader(r, write("~V\nVERS. 2.0 :\n~C\nD.M :\n" + curves + "~A\n" + line + "\n")).ok);
    const auto recs = readAll(r);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].size(), 5001u);
    EXPECT_EQ(recs[0][5000], 4999);

    test::ScopedRecordingResponder responder;
    // The reader has just read a good file; its earlier success must not show through when the
    // next file is missing.
    EXPECT_FALSE(readHeader(r, dir.filePath("missing.las")).ok);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.contains("missing.las"));
}

// The published example files: curve and record counts of their ~C and ~A
// sections; version 3.0 is refused with error 1.
TEST_F(LasFiles, PublishedExampleFiles)
{
    // In a wrapped file records counts depth steps, not lines: one record of 36 curves is spread
    // over several lines.
    struct Expect {
        const char* file;
        int curves;
        int records;
        bool wrap;
    };
    const Expect files[] = {
        {"v1.2-sample.las", 8, 3, false},
        {"v1.2-sample_big.las", 8, 29897, false},
        {"v1.2-sample_curve_api.las", 8, 3, false},
        {"v1.2-sample_minimal.las", 8, 2, false},
        {"v1.2-sample_wrapped.las", 36, 5, true},
        {"v2.0-sample_2.0.las", 8, 3, false},
        {"v2.0-sample_2.0_based.las", 3, 6, false},
        {"v2.0-sample_2.0_minimal.las", 8, 2, false},
        {"v2.0-sample_2.0_wrapped.las", 36, 2, true},
    };
    // The example files are optional, so a machine without the folder skips the test and does not
    // fail it.
    if (!QDir(QString::fromLatin1(kLasData)).exists())
        GTEST_SKIP() << "no LAS example files";
    for (const Expect& e : files) {
        SCOPED_TRACE(e.file);
        TLASReader r;
        const Header h = readHeader(r, QString::fromLatin1(kLasData) + "/" + e.file);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(r.CurveCount(), e.curves);
        EXPECT_EQ(h.wrap, e.wrap);
        EXPECT_EQ(int(readAll(r).size()), e.records);
    }
    for (const char* name : {"v3.0-sample_3.0.las", "v3.0-sample_las3.0_spec.las"}) {
        test::ScopedRecordingResponder responder;
        TLASReader r;
        EXPECT_FALSE(readHeader(r, QString::fromLatin1(kLasData) + "/" + name).ok);
        EXPECT_EQ(r.ErrorCode, lasVersion);
    }
}
