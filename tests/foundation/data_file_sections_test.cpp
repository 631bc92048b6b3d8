// The sections of a data file: what a line is where it stands (between
// sections, among a page's rows), by the same rule for its bytes and its
// decoded text; every keyword of the keyword table in every case a user
// types it; the page a line passed over is named by; the refusal of a file
// cut short.
#include <gtest/gtest.h>

#include "foundation/DataFileSections.h"

#include <QString>

#include <cstring>

namespace {

const char* roleName(TDataLineRole r)
{
    switch (r) {
    case TDataLineRole::Quiet:
        return "quiet";
    case TDataLineRole::Comment:
        return "comment";
    case TDataLineRole::ColumnWidths:
        return "widths";
    case TDataLineRole::Keyword:
        return "keyword";
    case TDataLineRole::EndData:
        return "end-data";
    case TDataLineRole::Row:
        return "row";
    case TDataLineRole::Passed:
        return "passed";
    }
    return "?";
}

// The role of the line by its bytes and by its text: both must agree.
std::string roleOf(const QString& line, bool inPage)
{
    const QByteArray bytes = line.toUtf8();
    const TDataLineClass a = ClassifyDataFileLine(bytes.constData(), std::size_t(bytes.size()), inPage);
    const TDataLineClass b = ClassifyDataFileLine(line, inPage);
    EXPECT_EQ(a.role, b.role) << line.toStdString();
    EXPECT_EQ(a.key.kind, b.key.kind) << line.toStdString();
    return roleName(b.role);
}

} // namespace

TEST(DataFileSections, ALineIsWhatItIsWhereItStands)
{
    struct Case {
        const char* line;
        const char* between; // between sections
        const char* among;   // among a page's rows
    };
    const Case cases[] = {
        {"", "quiet", "quiet"},
        {"\t\t", "quiet", "row"},           // an empty row
        {"  ", "quiet", "row"},             // a row the depth refuses
        {"\x01", "quiet", "row"},           // a control character is a blank
        {":a comment", "comment", "quiet"},
        {"<COL_WIDTH>\t40\t</COL_WIDTH>", "widths", "quiet"},
        {"<col_width>\t40", "widths", "quiet"},
        {" <COL_WIDTH>\t40", "passed", "row"}, // a field first
        {"<FOO>", "passed", "passed"},
        {"<5\t10", "passed", "passed"},       // the writer starts such a row with a blank
        {" <5\t10", "passed", "row"},
        {"SETUP:\t0\t-100", "keyword", "keyword"},
        {"curve:\tGR", "keyword", "keyword"},
        {"CURVES:\tRESISTIVITY", "passed", "row"},
        {"CURVES: RESISTIVITY", "passed", "row"},
        {"END-DATA:", "passed", "end-data"},
        {"end-data:", "passed", "end-data"},
        {"see END-DATA: table 4", "passed", "row"},
        {"-40\tsee END-DATA: table 4", "passed", "row"},
        {"-40\t10", "passed", "row"},
        {"+4\t10", "passed", "row"},
        {".5\t10", "passed", "row"},
        {"not a keyword", "passed", "row"},
        {"\xC2\xA0", "passed", "row"},      // a no-break space is no blank
        {"L\xc4\xb1th:\tX", "passed", "row"}, // a dotless i is no 'I'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(roleOf(line, false), c.between);
        EXPECT_EQ(roleOf(line, true), c.among);
    }
}

// Generated from the keyword table itself: every keyword in its own, small
// and mixed letters, alone, with a name after a TAB or a blank, is a keyword
// line (END-DATA: ends a page's rows, and is passed over between sections);
// with a letter more, or a field before it, it is none.
TEST(DataFileSections, EveryKeywordInAnyCaseStartsOrEndsASection)
{
    int seen = 0;
    for (int kind = -10; kind <= 64; ++kind) {
        const char* word = DataKeywordWord(kind);
        if (!*word)
            continue;
        ++seen;
        const QString w = QString::fromLatin1(word);
        QString mixed = w;
        for (qsizetype i = 0; i < mixed.size(); i += 2)
            mixed[i] = mixed[i].toLower();
        for (const QString& form : {w, w.toLower(), mixed}) {
            for (const QString& line : {form, form + QStringLiteral("\tNAME"), form + QStringLiteral(" NAME")}) {
                SCOPED_TRACE(line.toStdString());
                const bool endData = kind == kKeyEndData;
                EXPECT_EQ(roleOf(line, true), endData ? "end-data" : "keyword");
                EXPECT_EQ(roleOf(line, false), endData ? "passed" : "keyword");
                EXPECT_EQ(ClassifyDataFileLine(line, true).key.kind, kind);
            }
            SCOPED_TRACE(form.toStdString());
            EXPECT_EQ(roleOf(QStringLiteral("\t") + form, true), "row");
            EXPECT_EQ(roleOf(form.left(form.size() - 1) + QStringLiteral("S:"), true), "row");
        }
        // As a line of a keyword's text.
        EXPECT_EQ(ClassifyDataTextLine(w + QStringLiteral("\tX")),
                  kind == kKeyEndData ? TDataTextLine::EndData : TDataTextLine::Keyword);
        EXPECT_EQ(ClassifyDataTextLine(QStringLiteral("see ") + w), TDataTextLine::Text);
    }
    // The table holds every section and every other keyword.
    EXPECT_EQ(seen, 24);
}

TEST(DataFileSections, ALinePassedOverIsNamedByThePageItStandsInOrAfter)
{
    TDataSections s;
    EXPECT_EQ(s.PassOver(3, u"  before any page  ").page, QString());
    const QString curve = QStringLiteral("CURVE:\t GAMMA ");
    s.StartPage(curve, ClassifyDataFileLine(curve, true).key);
    EXPECT_EQ(s.Page(), QStringLiteral("GAMMA"));
    const TPassedLine& l = s.PassOver(7, u"<FOO>");
    EXPECT_EQ(l.line, 7);
    EXPECT_EQ(l.page, QStringLiteral("GAMMA"));
    EXPECT_EQ(l.text, QStringLiteral("<FOO>"));
    const QString multi = QStringLiteral("multicurve:");
    s.StartPage(multi, ClassifyDataFileLine(multi, true).key);
    EXPECT_EQ(s.Page(), QStringLiteral("MULTICURVE:"));
    ASSERT_EQ(s.Passed().size(), 2u);
    EXPECT_EQ(s.Passed()[0].text, QStringLiteral("before any page"));
}

TEST(DataFileSections, AFileCutShortIsRefusedUnlessItsLogEndedBefore)
{
    struct Case {
        const char* what;
        const char* lastLine; // null: the file ends with a line end
        bool rowsEndWithFile;
        bool endLog;
        bool pageCut; // the reader counts a page's cut (no error before)
        const char* refusal;
    };
    const Case cases[] = {
        {"whole", nullptr, false, true, true, ""},
        {"cut in a row", "-100\t4", false, false, true, "middle of a line"},
        {"cut in a row, an error before", "-100\t4", false, false, false, "middle of a line"},
        {"a last line without its end: END-LOG:", "END-LOG:", false, true, true, ""},
        {"a last line without its end: END-DATA:", "end-data:", false, false, true, ""},
        {"text after END-LOG: without a line end", "written after the log", false, true, true, ""},
        {"cut at a line end among rows", nullptr, true, false, true, "inside the page [GAMMA]"},
        {"cut at a line end, an error before", nullptr, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSections s;
        const QString curve = QStringLiteral("CURVE:\tGAMMA");
        s.StartPage(curve, ClassifyDataFileLine(curve, true).key);
        if (c.rowsEndWithFile)
            s.RowsEndWithFile();
        if (c.endLog)
            s.EndLogRead();
        if (c.lastLine)
            s.LastLineWithoutEnd(QByteArray(c.lastLine));
        const QString refusal = s.CutRefusal(QStringLiteral("/data/W.dat"), c.pageCut);
        if (!*c.refusal) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String("/data/W.dat"))) << refusal.toStdString();
    }
}

// ------------------------------------------------------------ the walk

#include "foundation/DataFileWalk.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The walk's steps as letters: K a keyword line, R a row, C a comment, W the
// column-width line, b a blank line between sections, P a line passed over,
// E END-DATA:, t a line taken as a note's text, '.' the end. A note's lines
// are taken as a reader takes them (up to a line that ends a note).
QString walkSteps(TDataSectionWalk& walk)
{
    QString out;
    for (;;) {
        const TDataWalkStep step = walk.Next();
        switch (step) {
        case TDataWalkStep::Section:
            out += QLatin1Char('K');
            if (walk.Key().kind == kKeyNoteText)
                while (walk.HasNextLine() && !walk.NextEndsANote() && walk.TakeLine())
                    out += QLatin1Char('t');
            break;
        case TDataWalkStep::Row:
            out += QLatin1Char('R');
            break;
        case TDataWalkStep::Comment:
            out += QLatin1Char('C');
            break;
        case TDataWalkStep::ColumnWidths:
            out += QLatin1Char('W');
            break;
        case TDataWalkStep::Blank:
            out += QLatin1Char('b');
            break;
        case TDataWalkStep::Passed:
            out += QLatin1Char('P');
            break;
        case TDataWalkStep::RowsEnd:
            out += QLatin1Char('E');
            break;
        case TDataWalkStep::End:
            return out + QLatin1Char('.');
        }
    }
}

struct WalkCase {
    const char* name;
    QStringList lines;
    const char* steps;
    QStringList passed; // "line:page" of each line passed over
    const char* cutInPage; // null: whole
};

QStringList passedOf(const TDataSectionWalk& walk)
{
    QStringList out;
    for (const TPassedLine& l : walk.Sections().Passed())
        out << QStringLiteral("%1:%2").arg(l.line).arg(l.page);
    return out;
}

} // namespace

TEST(DataSectionWalk, EachLineIsOneStepAndEachPassedLineIsNamedOnce)
{
    const std::vector<WalkCase> cases = {
        {"every kind of line",
         {"SETUP:\t0\t-100", "", "CURVE:\tGR", "-1\t2", ":c", "<x>", "\t\t", "-2\t3", "END-DATA:",
          "<COL_WIDTH>\t5\t</COL_WIDTH>", "stray", ":comment", "END-LOG:", "after"},
         "KbKRPRREWPCK.",
         {"6:GR", "11:GR"},
         nullptr},
        {"rows that end with the file", {"SETUP:", "CURVE:\tGR", "-1\t2"}, "KKR.", {}, "GR"},
        {"a keyword ends the rows",
         {"curve:\tA", "-1\t2", "LITH:\tL", "1\t2\tSand^", "END-DATA:", "END-DATA:"},
         "KRKREP.",
         {"6:L"},
         nullptr},
        {"a note's lines are its text",
         {"NOTE-TEXT:\tN", "LITH: is text here", "two^", "SETUP:\t0", "CURVES:\tX"},
         "KttKP.",
         {"5:"},
         nullptr},
        {"a page named by its keyword", {"HISTOGRAM:", "1\t2\tx", "see END-DATA: here", "END-DATA:"}, "KRRE.", {},
         nullptr},
        {"a keyword line as the page's last", {"SETUP:", "TEXT-COLUMN:\tT"}, "KK.", {}, "T"},
    };
    for (const WalkCase& c : cases) {
        TDataSectionWalk walk(c.lines);
        EXPECT_EQ(walkSteps(walk), QLatin1String(c.steps)) << c.name;
        EXPECT_EQ(passedOf(walk), c.passed) << c.name;
        if (c.cutInPage) {
            EXPECT_EQ(walk.Sections().CutInPage(), QLatin1String(c.cutInPage)) << c.name;
            EXPECT_FALSE(walk.CutRefusal().isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(walk.CutRefusal().isEmpty()) << c.name << ": " << walk.CutRefusal().toStdString();
        }
        // A step after the end is the end again.
        EXPECT_EQ(walk.Next(), TDataWalkStep::End) << c.name;
    }
}

// The walk over a file reads as the walk over its lines, whatever its line
// ends and coding; a file cut in its last line is refused.
TEST(DataSectionWalk, AFileWalksAsItsLinesInEveryCoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lines = {"SETUP:\t0\t-100", "LITH:\tRock", "1\t2\tSand^", "<tag>", "END-DATA:", "stray",
                               "NOTE-TEXT:\tN", "a note^", "END-LOG:"};
    TDataSectionWalk inMemory(lines);
    const QString expected = walkSteps(inMemory);
    ASSERT_EQ(expected, QStringLiteral("KKRPEPKtK."));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"LF", lines.join(QLatin1Char('\n')).toUtf8() + "\n"},
        {"CR LF", lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"},
        {"CR", lines.join(QLatin1Char('\r')).toUtf8() + "\r"},
        {"UTF-16", [&] {
             const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
             QByteArray b("\xFF\xFE", 2);
             for (const QChar ch : text) {
                 b += char(ch.unicode() & 0xFF);
                 b += char(ch.unicode() >> 8);
             }
             return b;
         }()},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(QStringLiteral("walk.dat"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.bytes);
        out.close();
        TDataSectionWalk walk(path);
        EXPECT_EQ(walkSteps(walk), expected) << f.name;
        EXPECT_EQ(passedOf(walk), passedOf(inMemory)) << f.name;
        EXPECT_TRUE(walk.CutRefusal().isEmpty()) << f.name;
    }
    // Cut in a row's line: refused as cut in a line.
    const QString cut = dir.filePath(QStringLiteral("cut.dat"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("SETUP:\t0\t-100\nCURVE:\tGR\n-1\t2\n-2\t3");
    out.close();
    TDataSectionWalk walk(cut);
    EXPECT_EQ(walkSteps(walk), QStringLiteral("KKRR."));
    EXPECT_TRUE(walk.Sections().CutInLine());
    EXPECT_EQ(walk.CutRefusal(), DataFileCutInLine(cut));
}
