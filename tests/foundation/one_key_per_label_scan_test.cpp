// One key per label: a menu item's, a button's or a field's label marks at
// most one letter with "&". Qt takes the first mark as the key and shows
// the rest underlined too, so a label with two offers a key that does
// nothing (a user pressing the second letter gets another item, or none).
// The scan reads every string literal of the programs' sources; "&&" is a
// written ampersand, not a mark.
#include <gtest/gtest.h>

#include "support/KeyMarks.h"
#include "support/SourceScan.h"

#include <QRegularExpression>

namespace {

sourcescan::Scan LabelScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.finder = [](const sourcescan::SourceFile& file) {
        static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
        std::vector<sourcescan::Finding> found;
        for (qsizetype i = 0; i < file.codeLines.size(); ++i) {
            const QString& code = file.codeLines[i];
            if (code.trimmed().startsWith(QLatin1String("#include")))
                continue;
            for (auto m = literal.globalMatch(code); m.hasNext();) {
                const QRegularExpressionMatch lit = m.next();
                if (test::LetterMarks(lit.captured(1)) > 1)
                    found.push_back({file.rel, int(i + 1), file.lines.value(i).trimmed(), lit.captured(1)});
            }
        }
        return found;
    };
    return scan;
}

} // namespace

// The rule as the scan reads it, on labels written for the test: one mark,
// a written ampersand, "&&" beside a mark, two marks, two marks among
// other literals of the line, and a comment's text (never read).
TEST(OneKeyPerLabelScan, FindsEveryLabelWithTwoKeysInAFixture)
{
    const sourcescan::Scan scan = LabelScan({});
    const sourcescan::SourceFile file = sourcescan::MakeSourceFile(
        QStringLiteral("dataeditor/Menu.cpp"),
        QStringLiteral("    {\"&Curve\", \"Curve\", 8},\n"
                       "    {\"Load && Save\", \"A\", 1},\n"
                       "    {\"&Load && Save\", \"B\", 2},\n"
                       "    {\"&Hori&zontal Line\", \"Horizontal Line\", 26},\n"
                       "    add(\"&Fit\", \"Stretch\", \"&Stretch To &Fit\");\n"
                       "    // \"&Two &Marks\" in a comment\n"
                       "    {\"a && b && &c\", \"&Z\", 3},\n"),
        sourcescan::Blank::Comments);
    const std::vector<sourcescan::Finding> sites = sourcescan::FindIn(file, scan);
    ASSERT_EQ(sites.size(), 2u) << sourcescan::Describe(sites).toStdString();
    EXPECT_EQ(sites[0].line, 4);
    EXPECT_EQ(sites[0].what, QStringLiteral("&Hori&zontal Line"));
    EXPECT_EQ(sites[1].line, 5);
    EXPECT_EQ(sites[1].what, QStringLiteral("&Stretch To &Fit"));
}

TEST(OneKeyPerLabelScan, EveryLabelOfTheProgramsMarksOneKeyAtMost)
{
    const sourcescan::Scan scan = LabelScan({"platform", "foundation", "design", "compiledlog", "compiler", "shell",
                                             "designer", "dataeditor", "pagelayout", "plotfile", "apps"});
    const std::vector<sourcescan::Finding> found = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    EXPECT_TRUE(found.empty()) << "labels that mark two keys (Qt takes the first; mark one):\n"
                               << sourcescan::Describe(found).toStdString();
}

// The one reading of the mark (support/KeyMarks.h), which this scan, the
// check of the windows' menus and the end tables' keys share: the key a
// label marks, how many letters it marks, and its plain text.
TEST(OneKeyPerLabelScan, TheMarkIsReadAlikeForEveryCheck)
{
    struct Case {
        const char* label;
        QChar key;    // the first mark, upper case
        int letters;  // the marks that are letters or digits
        const char* plain;
    };
    const Case cases[] = {
        {"&File", QLatin1Char('F'), 1, "File"},
        {"Se&tup...", QLatin1Char('T'), 1, "Setup..."},
        {"Load && Save", QChar(), 0, "Load & Save"},
        {"&Load && Save", QLatin1Char('L'), 1, "Load & Save"},
        {"a && &b", QLatin1Char('B'), 1, "a & b"},
        {"&&&x", QLatin1Char('X'), 1, "&x"},
        {"&Hori&zontal Line", QLatin1Char('H'), 2, "Horizontal Line"},
        {"Tom & Jerry", QLatin1Char(' '), 0, "Tom  Jerry"},
        {"Print &2", QLatin1Char('2'), 1, "Print 2"},
        {"ends with &", QChar(), 0, "ends with"},
        {"", QChar(), 0, ""},
    };
    for (const Case& c : cases) {
        const QString label = QString::fromUtf8(c.label);
        EXPECT_EQ(test::MarkedKey(label), c.key) << c.label;
        EXPECT_EQ(test::LetterMarks(label), c.letters) << c.label;
        EXPECT_EQ(test::UnmarkedLabel(label), QString::fromUtf8(c.plain)) << c.label;
    }
}
