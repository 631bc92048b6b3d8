// The one reader of a data file's lines: keywords are the first word of a
// line in any ASCII case; the file is decoded by its byte-order mark or its
// bytes (UTF-16 included); a NUL byte or an overlong line is refused at the
// first block that shows it; a long line's message quotes its start. And no
// other code of the programs matches a data file's keywords or splits one
// into lines.
#include <gtest/gtest.h>

#include "foundation/DataFileLines.h"
#include "platform/FileBlocks.h"
#include "support/FileBytes.h"
#include "support/FileScanChecks.h"
#include "support/SourceScan.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

using testsupport::WriteBytes;

TEST(DataFileLines, KeywordsAreTheFirstWordOfALineInAnyCase)
{
    struct Case {
        const char* line;
        int kind;
        int cls;
        const char* rest;
    };
    const Case cases[] = {
        {"SETUP:\t0\t-100", kKeySetup, 3, "0\t-100"},
        {"setup:\t0\t-100", kKeySetup, 3, "0\t-100"},
        {"Curve: GAMMA", 8, 3, "GAMMA"},
        {"  Curve: GAMMA", kNotAKeyword, 0, ""}, // a field first
        {"\tHORZ-LINE:", kNotAKeyword, 0, ""},
        {"CURVES:\tRESISTIVITY", kNotAKeyword, 0, ""},
        {"CURVE:GAMMA", kNotAKeyword, 0, ""},
        {"end-data:", kKeyEndData, 1, ""},
        {"-40\tsee END-DATA: table 4", kNotAKeyword, 0, ""},
        {"see END-DATA: table 4", kNotAKeyword, 0, ""},
        {"SCALE-TABLE:\tGAMMA", 34, 3, "GAMMA"},
        {"SCALE-TABLE\tGAMMA", 34, 3, "GAMMA"},
        {"MultiHistogram:", 18, 3, ""},
        {"Group-End:", kKeyGroupEnd, 3, ""},
        {"L\xc4\xb1th:\tX", kNotAKeyword, 0, ""}, // a dotless i is no 'I'
        {"", kNotAKeyword, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const TDataKeywordMatch m = MatchDataKeyword(line);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(ClassifyDataLine(line), c.cls);
        const QByteArray bytes = line.toUtf8();
        EXPECT_EQ(MatchDataKeyword(bytes.constData(), std::size_t(bytes.size())).kind, c.kind);
        if (m.kind != kNotAKeyword) {
            EXPECT_EQ(line.mid(qsizetype(m.restStart)).trimmed(), QString::fromUtf8(c.rest));
        }
    }
}

TEST(DataFileLines, EveryEncodingGivesTheSameLines)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("SETUP:\t0\t-100\r\nCURVE:\tD\u00e9j\u00e0 \u20ac\r\n0\t1\rEND-DATA:\nEND-LOG:");
    const QStringList expected = {QStringLiteral("SETUP:\t0\t-100"), QStringLiteral("CURVE:\tD\u00e9j\u00e0 \u20ac"),
                                  QStringLiteral("0\t1"), QStringLiteral("END-DATA:"), QStringLiteral("END-LOG:")};
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Windows-1252", QByteArray("SETUP:\t0\t-100\r\nCURVE:\tD\xE9j\xE0 \x80\r\n0\t1\rEND-DATA:\nEND-LOG:")},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 little-endian", le},
        {"UTF-16 big-endian", be},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("e.dat"));
        WriteBytes(path, c.bytes);
        QStringList lines;
        bool cut = true;
        QString error;
        ASSERT_TRUE(ReadDataFileLines(path, lines, cut, &error)) << error.toStdString();
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(cut);
    }
}

// A NUL byte or a line past the limit is refused at the first block that
// shows it, not after the whole file was read; the refusal names the file.
TEST(DataFileLines, ANulByteOrAnOverlongLineIsRefusedAtTheFirstBlockThatShowsIt)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* refusal;
        qint64 mostRead; // bytes read when refused, at most
        const char* line; // the line the refusal names
    };
    QByteArray nul = "SETUP:\t0\t-100\r\nCURVE:\tA\r\n" + QByteArray(20 << 20, 'x');
    nul[40] = '\0';
    QByteArray nul16("\xFF\xFE");
    nul16 += QByteArray("S\0E\0T\0\0\0", 8) + QByteArray(20 << 20, 'x');
    const QByteArray longLine = "SETUP:\t0\t-100\r\n" + QByteArray(qsizetype(kMaxDataLineBytes) + (8 << 20), '7');
    const Case cases[] = {
        {"a NUL byte", nul, "NUL", qint64(4) << 20, "on line 3,"},
        {"a NUL character of UTF-16", nul16, "NUL", qint64(4) << 20, "on line 1,"},
        {"a line past the limit", longLine, "longer than", qint64(kMaxDataLineBytes) + (qint64(4) << 20), "Line 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("n.dat"));
        WriteBytes(path, c.bytes);
        qint64 read = 0;
        plat::SetFileBlockHookForTests([&read, path](const QString& p, qint64 bytes) {
            if (p == path)
                read = std::max(read, bytes);
        });
        QString refusal;
        try {
            TDataLineSource source(path);
            QString line;
            while (source.nextLine(line)) {
            }
        } catch (const std::runtime_error& e) {
            refusal = QString::fromStdString(e.what());
        }
        plat::SetFileBlockHookForTests({});
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.line))) << refusal.toStdString();
        EXPECT_LE(read, c.mostRead);
    }
}

TEST(DataFileLines, AMessageQuotesTheStartOfALongLine)
{
    const QString line = QString(50000, QLatin1Char('x'));
    const QString quoted = QuoteLineStart(line);
    EXPECT_LT(quoted.size(), 200);
    EXPECT_TRUE(quoted.startsWith(QStringLiteral("xxxx")));
    EXPECT_TRUE(quoted.contains(QStringLiteral("50000"))) << quoted.toStdString();
    EXPECT_EQ(QuoteLineStart(QStringLiteral("  short\t")), QStringLiteral("short"));
}

TEST(DataFileLines, WhereAFileEndsTellsWhetherItWasCut)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"  ", false},          {"END-LOG:", false}, {"end-log:  ", false},
        {"END-DATA:", false}, {"-100\t4", true},     {"END-", true},      {"see END-DATA: x", true},
    };
    for (const auto& [last, cut] : cases)
        EXPECT_EQ(LastLineIsCut(QByteArray(last)), cut) << last;
}

namespace {

// A data-file keyword written in the code (with its colon; SCALE-TABLE with
// or without).
const QRegularExpression kKeywordLiteral(QStringLiteral(
    R"re("(SETUP:|END-DATA:|END-LOG:|LITH:|CURVE:|EDIT-TEXT:|NOTE-TEXT:|GROUP:|GROUP-END:|TEXT-COLUMN:|HISTOGRAM:|)re"
    R"re(MULTICURVE:|MULTIHISTOGRAM:|FILLBAR:|PERCENT:|SCALE-TABLE:?|TADPOLE:|INTERBED:|BITMAP:|ORIENTATION:|)re"
    R"re(VERT-TEXT:|HORZ-LINE:|WELL-COLUMN:|SYMBOL-COLUMN:|<COL_WIDTH>)")re"));
const QRegularExpression kMatchCall(QStringLiteral(
    R"(startsWith|endsWith|contains|indexOf|compare|==|!=|StartsWithDataKeyword|IndexOfDataKeyword|strncmp|memcmp)"));
const QRegularExpression kLineSplit(
    QStringLiteral(R"(SplitLines|ReadTextLines|readLine\s*\(|split\(\s*(QLatin1Char\()?\s*'\\n')"));
// The line rules beneath the sections' ones: a reader that calls them tells
// keyword, comment and tag lines apart itself, beside the sections' home.
const QRegularExpression kLineRuleCall(QStringLiteral(
    R"(\b(MatchDataKeyword|ClassifyDataLine|CanStartDataKeyword|IsCommentLine|IsColumnWidthLine|EndsANote|)"
    R"(LastLineIsCut)\s*\()"));
// A comment or tag line told by its first character, by hand.
const QRegularExpression kLineKindByHand(QStringLiteral(
    R"(startsWith\(\s*(QLatin1Char\(\s*|QChar\(\s*|u)?'[:<]'|\[\s*0\s*\]\s*[!=]=\s*'[:<]'|)"
    R"('[:<]'\s*[!=]=\s*\w+(\.|->)?(front\(\)|\[\s*0\s*\]|at\(0\)|first\(\))|front\(\)\s*[!=]=\s*'[:<]')"));
// A file that reads data files: it includes one of their readers.
const QRegularExpression kDataFileInclude(QStringLiteral(
    R"re(#include\s*"(foundation/DataFileLines\.h|foundation/DataFileSections\.h|dataeditor/DataFile\.h|)re"
    R"re(compiler/TextToBinary\.h)")re"));

// The one home of the data file's lines and sections: what the scan does
// not look into.
const QStringList kHome = {QStringLiteral("foundation/DataFileLines.cpp"), QStringLiteral("foundation/DataFileLines.h"),
                           QStringLiteral("foundation/DataFileSections.cpp"),
                           QStringLiteral("foundation/DataFileSections.h")};

sourcescan::Scan DataFileReadingScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = kHome;
    scan.finder = [](const sourcescan::SourceFile& f) {
        std::vector<sourcescan::Finding> out;
        bool keywords = false;
        const bool readsDataFiles = f.code.contains(kDataFileInclude);
        for (qsizetype i = 0; i < f.codeLines.size(); ++i) {
            const QString& code = f.codeLines[i];
            if (code.contains(kLineRuleCall))
                out.push_back({f.rel, int(i + 1), f.lines[i].trimmed(),
                               QStringLiteral("tells a data file's lines apart beside the sections' rules")});
            else if (readsDataFiles && code.contains(kLineKindByHand))
                out.push_back({f.rel, int(i + 1), f.lines[i].trimmed(),
                               QStringLiteral("tells a comment or tag line by its first character")});
            qsizetype n = 0;
            for (auto it = kKeywordLiteral.globalMatch(code); it.hasNext(); it.next())
                ++n;
            keywords = keywords || n > 0;
            if (n > 0 && code.contains(kMatchCall))
                out.push_back({f.rel, int(i + 1), f.lines[i].trimmed(), QStringLiteral("matches a keyword")});
            else if (n >= 3)
                out.push_back({f.rel, int(i + 1), f.lines[i].trimmed(), QStringLiteral("a table of keywords")});
        }
        // A file that knows the keywords and cuts text into lines reads a
        // data file of its own.
        if (keywords)
            for (qsizetype i = 0; i < f.codeLines.size(); ++i)
                if (f.codeLines[i].contains(kLineSplit))
                    out.push_back({f.rel, int(i + 1), f.lines[i].trimmed(), QStringLiteral("splits lines")});
        return out;
    };
    scan.exceptions = {
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("\"SETUP:\",      \"<COL_WIDTH>\""),
         QStringLiteral("the writer's rule puts a blank into a text that starts like any keyword, a wider "
                        "match than the reader's on purpose")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("\"END-LOG:\",    \"LITH:\""),
         QStringLiteral("the same table")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("\"CURVE:\",      \"HORZ-LINE:\""),
         QStringLiteral("the same table")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("\"SYMBOL-COLUMN:\", \"BITMAP:\""),
         QStringLiteral("the same table")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("IndexOfDataKeyword(joined"),
         QStringLiteral("the writer finds END-DATA: anywhere in a text to break it, whatever the reader does")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("IndexOfDataKeyword(s,"),
         QStringLiteral("the same rule of the writer")},
        {QStringLiteral("dataeditor/QnDatWriter.cpp"), QStringLiteral("plat::SplitLines(comments.asText())"),
         QStringLiteral("a writer of data files: it splits a database comment into a note's lines")},
    };
    return scan;
}

} // namespace

namespace {

// What a scan does not see, printed with every run and returned: the home it
// leaves out (checked to hold `rules`, so a rule moved out of it is looked
// at), the sites it excuses, then `unseen`.
QStringList SayWhatTheScanDoesNotCover(const sourcescan::Scan& scan, const char* title,
                                       std::initializer_list<const char*> rules, const QStringList& unseen)
{
    QStringList notCovered;
    for (const QString& home : scan.skip)
        notCovered << QStringLiteral("the home, left out: ") + home;
    QFile sections(sourcescan::SourceRoot() + QStringLiteral("/foundation/DataFileSections.cpp"));
    EXPECT_TRUE(sections.open(QIODevice::ReadOnly));
    const QString home = QString::fromUtf8(sections.readAll());
    for (const char* rule : rules)
        EXPECT_TRUE(home.contains(QLatin1String(rule))) << rule;
    for (const sourcescan::Exception& e : scan.exceptions)
        notCovered << QStringLiteral("excused: %1: %2 (%3)").arg(e.file, e.lineContains, e.reason);
    notCovered << unseen;
    std::cout << title << " does not cover:\n  " << notCovered.join(QStringLiteral("\n  ")).toStdString()
              << std::endl;
    ::testing::Test::RecordProperty("not_covered", notCovered.join(QStringLiteral("; ")).toStdString());
    return notCovered;
}

} // namespace

TEST(DataFileLines, NoOtherCodeMatchesADataFilesKeywordsOrSplitsOneIntoLines)
{
    testsupport::ExpectEverySiteExcused(DataFileReadingScan(testsupport::ProgramSourceFolders()),
                                        "read the data file through foundation/DataFileSections "
                                        "(ClassifyDataFileLine, ClassifyDataTextLine, TDataSections) over "
                                        "foundation/DataFileLines (TDataLineSource) instead",
                                        true);
}

// What the scan does not see, said with every run: the home it leaves out
// (checked to hold the rules, so a rule moved out of it is looked at), the
// sites it excuses, the folders it does not look into, and the kinds of
// matching no pattern of it finds.
TEST(DataFileLines, TheScanSaysWhatItDoesNotCover)
{
    const sourcescan::Scan scan = DataFileReadingScan(testsupport::ProgramSourceFolders());
    QStringList unseen;
    const QStringList all = {QStringLiteral("apps"),    QStringLiteral("bench"),     QStringLiteral("compiledlog"),
                             QStringLiteral("compiler"), QStringLiteral("dataeditor"), QStringLiteral("design"),
                             QStringLiteral("designer"), QStringLiteral("foundation"), QStringLiteral("pagelayout"),
                             QStringLiteral("platform"), QStringLiteral("plotfile"),  QStringLiteral("shell"),
                             QStringLiteral("tests"),    QStringLiteral("tools")};
    for (const QString& folder : all)
        if (!scan.folders.contains(folder))
            unseen << QStringLiteral("not scanned: %1/ (no product code)").arg(folder);
    unseen << QStringLiteral("not seen: a keyword put together at run time, or compared through a function "
                             "of another name than those the scan lists")
           << QStringLiteral("not seen: a comment or tag told by its first character in a file that "
                             "includes none of the data-file readers' headers")
           << QStringLiteral("not seen: a keyword matched inside a string literal split across lines");
    const QStringList notCovered = SayWhatTheScanDoesNotCover(
        scan, "The data-file scan",
        {"TDataLineClass ClassifyDataFileLineSlow(", "TDataTextLine ClassifyDataTextLine(",
         "QString TDataSections::CutRefusal(", "void TDataSections::StartPage("},
        unseen);
    // The scan's folders hold the product: the compiler and the editor among
    // them.
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("compiler")));
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("dataeditor")));
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("shell")));
    EXPECT_FALSE(notCovered.isEmpty());
}

TEST(DataFileLines, TheScanFindsAReaderOfItsOwn)
{
    const QString own = QStringLiteral(
        "bool f(const QString& line) {\n"
        "    return line.startsWith(QLatin1String(\"SETUP:\")); // flagged\n"
        "}\n"
        "const char* k[] = {\"LITH:\", \"CURVE:\", \"END-DATA:\"}; // flagged\n"
        "QStringList g(const QString& t) { return t.split(QLatin1Char('\\n')); } // flagged\n"
        "QString h() { return QStringLiteral(\"END-LOG:\"); }\n");
    testsupport::ExpectMarkedLinesFound(DataFileReadingScan, {{QStringLiteral("reader.cpp"), own}}, 3);
    // A section parser of its own over the shared line rules: it calls the
    // keyword matcher, and tells comment and tag lines by hand.
    const QString sections = QStringLiteral(
        "#include \"foundation/DataFileLines.h\"\n"
        "int kind(const char* p, std::size_t n) { return MatchDataKeyword(p, n).kind; } // flagged\n"
        "bool skip(const QString& l) { return l.startsWith(QLatin1Char(':')); } // flagged\n"
        "bool tag(const char* p) { return p[0] == '<'; } // flagged\n"
        "bool ends(const QString& l) { return ClassifyDataLine(l) == 1; } // flagged\n"
        "bool quiet(const QString& l) { return ClassifyDataFileLine(l, true).role == TDataLineRole::Quiet; }\n");
    testsupport::ExpectMarkedLinesFound(DataFileReadingScan, {{QStringLiteral("sections.cpp"), sections}}, 4);
    // A file that reads no data file may tell its own comment lines.
    const QString other = QStringLiteral("bool skip(const QString& l) { return l.startsWith(QLatin1Char(':')); }\n");
    EXPECT_TRUE(testsupport::FindInTree(DataFileReadingScan, {{QStringLiteral("commands.cpp"), other}}).empty());
}

namespace {

// The rules beneath the walk over a data file's sections (what a line is
// where it stands, how a text's line stands, where a note ends) and the
// sections' state of a walk of its own: code that calls them outside the
// walk's home loops over the sections itself.
const QRegularExpression kSectionRuleCall(QStringLiteral(
    R"(\b(ClassifyDataFileLine|ClassifyDataFileLineSlow|ClassifyDataTextLine|DataLineEndsANote|)"
    R"(DataLineMayEndANote|IsEmptyDataRow)\s*\(|\bTDataSections\s+\w+\s*[;{(=])"));

// The home of the walk: the sections' rules and the walk built on them.
const QStringList kWalkHome = {QStringLiteral("foundation/DataFileSections.cpp"),
                               QStringLiteral("foundation/DataFileSections.h"),
                               QStringLiteral("foundation/DataFileWalk.h")};

sourcescan::Scan SectionLoopScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = kWalkHome;
    scan.patterns = {kSectionRuleCall};
    scan.exceptions = {
        {QStringLiteral("dataeditor/DataFile.cpp"), QStringLiteral("ClassifyDataFileLine(line, true).role"),
         QStringLiteral("the writer: a row line that a reader would pass over gets a blank before it")},
        {QStringLiteral("dataeditor/DataFileText.cpp"), QStringLiteral("ClassifyDataFileLine(s, true).role"),
         QStringLiteral("the writer's rule: a row line that a reader would take for a keyword line is changed")},
    };
    return scan;
}

} // namespace

TEST(DataFileLines, NoOtherCodeLoopsOverADataFilesSections)
{
    testsupport::ExpectEverySiteExcused(SectionLoopScan(testsupport::ProgramSourceFolders()),
                                        "read a data file's sections through the one walk, TDataSectionWalk "
                                        "(foundation/DataFileWalk.h), and build what you need from its steps",
                                        true);
}

// What the loop scan does not see, said with every run; its home holds the
// walk and the rules it is built on.
TEST(DataFileLines, TheLoopScanSaysWhatItDoesNotCover)
{
    const sourcescan::Scan scan = SectionLoopScan(testsupport::ProgramSourceFolders());
    SayWhatTheScanDoesNotCover(
        scan, "The section-loop scan",
        {"TDataWalkStep TDataSectionWalk::nextStep(", "bool TDataSectionWalk::TakeLine(",
         "TDataLineClass ClassifyDataFileLineSlow("},
        {QStringLiteral("not seen: a loop over sections built on the keyword and line rules beneath them "
                        "(the data-file reading scan finds those calls)"),
         QStringLiteral("not seen: ReadDataFileSetupFields, a loop to the first SETUP: line inside the home")});
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("compiler")));
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("dataeditor")));
    EXPECT_TRUE(scan.folders.contains(QStringLiteral("shell")));
}

TEST(DataFileLines, TheLoopScanFindsALoopOfItsOwn)
{
    const QString own = QStringLiteral(
        "#include \"foundation/DataFileSections.h\"\n"
        "void read(TDataLineSource& src) {\n"
        "    TDataSections sections; // flagged\n"
        "    QString line;\n"
        "    bool inPage = false;\n"
        "    while (src.nextLine(line)) {\n"
        "        const TDataLineClass cls = ClassifyDataFileLine(line, inPage); // flagged\n"
        "        if (ClassifyDataTextLine(line) == TDataTextLine::EndData) // flagged\n"
        "            inPage = false;\n"
        "        if (DataLineEndsANote(line)) // flagged\n"
        "            break;\n"
        "    }\n"
        "}\n");
    testsupport::ExpectMarkedLinesFound(SectionLoopScan, {{QStringLiteral("loop.cpp"), own}}, 4);
    // A reader on the walk: its steps and its sections, nothing of its own.
    const QString onTheWalk = QStringLiteral(
        "#include \"foundation/DataFileWalk.h\"\n"
        "int rows(const QString& path) {\n"
        "    TDataSectionWalk walk(path);\n"
        "    int n = 0;\n"
        "    for (TDataWalkStep s = walk.Next(); s != TDataWalkStep::End; s = walk.Next())\n"
        "        n += s == TDataWalkStep::Row;\n"
        "    const TDataSections& sections = walk.Sections();\n"
        "    return sections.Passed().empty() ? n : -1;\n"
        "}\n");
    EXPECT_TRUE(testsupport::FindInTree(SectionLoopScan, {{QStringLiteral("walk.cpp"), onTheWalk}}).empty());
}

namespace {

// A reader of its own of a file's text in the code that reads data files
// and the files imported into them: reading by lines itself, reading a
// text file whole and decoding or splitting it, decoding Windows-1252 or
// running a decoder of its own, a text stream over a file.
sourcescan::Scan TextReadingScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.patterns = {QRegularExpression(QStringLiteral(
        R"(\.readLine\s*\(|QTextStream\s+\w+\s*\(\s*(?!stdout|stderr)|\bReadTextLines\s*\(|\bReadTextFile\s*\(|)"
        R"(\bDecodeText\s*\(|\bFromWindows1252\s*\(|QStringDecoder\s*(::|\w+\s*[({])|)"
        R"(fromLocal8Bit\s*\((?!.*(what\(\)|strerror|errorString)))"))};
    scan.exceptions = {
        {QStringLiteral("dataeditor/LasExport.cpp"), QStringLiteral("plat::ReadTextLines(fileName, lines"),
         QStringLiteral("a LAS export's mnemonic table, a table of the program's own and no data file")},
        {QStringLiteral("dataeditor/DBFTable.cpp"), QStringLiteral("TDBFFieldDef(plat::FromWindows1252(name)"),
         QStringLiteral("a dBASE table's field names: fixed fields of a binary format in its code page")},
        {QStringLiteral("dataeditor/DBFTable.cpp"), QStringLiteral("return plat::FromWindows1252(bytes)"),
         QStringLiteral("a dBASE table's cells: fixed fields of a binary format in its code page")},
        {QStringLiteral("compiler/KeyList.cpp"), QStringLiteral("plat::ReadTextLines(fileName, lines, plat::kTableRead, &error)"),
         QStringLiteral("keyword files: the compiler's keyword list, a format of its own")},
        {QStringLiteral("compiler/KeyList.cpp"), QStringLiteral("plat::ReadTextLines(fileName, lines, plat::kTableRead, &error)"),
         QStringLiteral("the oldest keyword tables, read into the compiler's keyword list (which the data editor's "
                        "line reader lies above)")},
        {QStringLiteral("dataeditor/KeywordTables.cpp"), QStringLiteral("plat::ReadTextLines(file, lines, plat::kTableRead"),
         QStringLiteral("keyword tables and keyword files, read (their edition too) as the compiler's keyword list "
                        "reads keyword files")},
        {QStringLiteral("compiler/KeyList.cpp"), QStringLiteral("plat::FromWindows1252(word)"),
         QStringLiteral("a keyword of the binary keyword file")},
        {QStringLiteral("compiler/BinaryData.cpp"), QStringLiteral("m_textPending.mid(m_textPos, i - m_textPos)"),
         QStringLiteral("the compiled column files' companion text, which the compiler writes in Windows-1252")},
        {QStringLiteral("compiler/BinaryData.cpp"), QStringLiteral("m_textPending.mid(m_textPos))"),
         QStringLiteral("the same companion text's last line")},
        {QStringLiteral("compiler/BinaryData.cpp"), QStringLiteral("r.bytes(255)"),
         QStringLiteral("a text field of a compiled record")},
        {QStringLiteral("compiler/ColumnFiles.cpp"), QStringLiteral("plat::FromWindows1252(b.left(len))"),
         QStringLiteral("a text field of a compiled column record")},
        {QStringLiteral("shell/Commands.cpp"), QStringLiteral("plat::ReadTextFile(file, text, plat::kBatchListRead"),
         QStringLiteral("a command script of the program's own, no data file")},
        {QStringLiteral("shell/OptionsDlg.cpp"), QStringLiteral("plat::ReadTextLines(file, lines, plat::kTableRead"),
         QStringLiteral("the options' check of a keyword file, read as the compiler's keyword list reads it")},
    };
    return scan;
}

} // namespace

// The delimited text import, the borehole and LAS imports, the keyword
// tables' import and the tools read their files through the line reader:
// no other code that reads data files or imported text reads a file's
// lines or decodes its text on its own.
TEST(DataFileLines, NoImportReadsOrDecodesAFilesTextOnItsOwn)
{
    testsupport::ExpectEverySiteExcused(
        TextReadingScan({QStringLiteral("dataeditor"), QStringLiteral("compiler"), QStringLiteral("shell"),
                         QStringLiteral("tools")}),
        "read the file through foundation/DataFileLines (TDataLineSource, with the TTextLineRules of its kind) "
        "instead",
        true);
}

TEST(DataFileLines, TheTextScanFindsAReaderOfItsOwn)
{
    const QString own = QStringLiteral(
        "QString edition(QFile& f) { return QString::fromLatin1(f.readLine(4096)); } // flagged\n"
        "bool a(const QString& p, QStringList& l) { return plat::ReadTextLines(p, l, plat::kTableRead); } // flagged\n"
        "QString b(const QByteArray& x) { return plat::FromWindows1252(x); } // flagged\n"
        "QString c(const QByteArray& x) { return plat::DecodeText(x); } // flagged\n"
        "void d(QFile* f) { QTextStream in(f); } // flagged\n"
        "QString e(const QByteArray& x) { QStringDecoder dec(QStringDecoder::Utf8); return dec(x); } // flagged\n"
        "QString g(const QByteArray& x) { return QString::fromLocal8Bit(x); } // flagged\n"
        "void h() { QTextStream out(stdout); }\n"
        "QString i(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }\n");
    testsupport::ExpectMarkedLinesFound(TextReadingScan, {{QStringLiteral("reader.cpp"), own}}, 7);
}

namespace {

// A data file's lines that put rows of one length (with `lineEnd` bytes of
// line end, characters of `unit` bytes) across the end of the first block
// read and of the fourth, and a line longer than two blocks across the
// second and third: `shift` moves every byte of a row and of its line end
// to a block's end in turn.
QByteArrayList RowsAroundBlockEnds(int shift, int lineEnd, int unit)
{
    const qsizetype block = qsizetype(kDataLineBlockBytes) / unit;
    constexpr qsizetype kRow = 12, kRows = 60;
    QByteArrayList lines;
    qsizetype at = 0;
    const auto add = [&](const QByteArray& line) {
        lines << line;
        at += line.size() + lineEnd;
    };
    int row = 0;
    const auto rowsAcross = [&](qsizetype blockEnd) {
        add(":" + QByteArray(blockEnd - at - kRows / 2 * (kRow + lineEnd) - lineEnd - 1 + shift, 'c'));
        char text[32];
        for (int i = 0; i < kRows; ++i, ++row) {
            std::snprintf(text, sizeof text, "-%06d\t%04d", row, row % 10000);
            add(QByteArray(text));
        }
    };
    add("SETUP:\t0\t-100");
    add("CURVE:\tGR");
    rowsAcross(block);
    add(QByteArray(block * 2 + block / 3, 'w'));
    rowsAcross(4 * block);
    add("END-DATA:");
    add("END-LOG:");
    return lines;
}

} // namespace

// A line given where it lies in the block read, and one that goes on into
// the next block (or beyond) and is gathered apart, are the same lines: for
// every line end (CR LF split by the block's end among them) and with the
// line last given kept readable while the next is read.
TEST(DataFileLines, ALineAcrossABlockEndReadsAsTheSameLine)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* ends[3]; // the line ends, in turn
        bool utf16;
        int shifts; // a row and its line end, or three of them
    };
    const Case cases[] = {
        {"CR LF", {"\r\n", "\r\n", "\r\n"}, false, 14},
        {"LF", {"\n", "\n", "\n"}, false, 13},
        {"a lone CR", {"\r", "\r", "\r"}, false, 13},
        {"mixed", {"\r\n", "\n", "\r"}, false, 40},
        {"UTF-16, CR LF", {"\r\n", "\r\n", "\r\n"}, true, 14},
    };
    for (const Case& c : cases) {
        for (int shift = 0; shift < c.shifts; ++shift) {
            SCOPED_TRACE(std::string(c.what) + ", shift " + std::to_string(shift));
            const QByteArrayList lines = RowsAroundBlockEnds(shift, int(std::strlen(c.ends[0])), c.utf16 ? 2 : 1);
            QByteArray bytes;
            for (qsizetype i = 0; i < lines.size(); ++i)
                bytes += lines[i] + c.ends[i % 3];
            if (c.utf16) {
                QByteArray units(2 + 2 * bytes.size(), '\0');
                units[0] = '\xFF';
                units[1] = '\xFE';
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    units[2 + 2 * i] = bytes[i];
                bytes = units;
            }
            const QString path = dir.filePath(QStringLiteral("b.dat"));
            WriteBytes(path, bytes);

            TDataLineSource source(path);
            const char* p = nullptr;
            std::size_t n = 0;
            std::ptrdiff_t moved = 0;
            const char* kept = nullptr;
            std::size_t keptLength = 0;
            qsizetype at = 0;
            while (source.next(kept, p, n, moved)) {
                ASSERT_LT(at, lines.size());
                if (kept) {
                    // The line given before this one is still there.
                    kept += moved;
                    ASSERT_EQ(QByteArray(kept, qsizetype(keptLength)), lines[at - 1]) << "line " << at;
                }
                ASSERT_EQ(QByteArray(p, qsizetype(n)), lines[at]) << "line " << at + 1;
                kept = p;
                keptLength = n;
                ++at;
            }
            EXPECT_EQ(at, lines.size());
            EXPECT_FALSE(source.endsWithoutLineEnd());
        }
    }
}
