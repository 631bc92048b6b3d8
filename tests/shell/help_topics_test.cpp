// Every help context either program asks for (a Help button, F1, a menu)
// opens a shipped page and the section about that window or dialog. The
// contexts are found in the sources: each is written HelpTopic(n), and a
// help call or help constant given a bare number is reported as a fault, so
// a new dialog cannot ask for a context the help does not have.
#include <gtest/gtest.h>

#include "foundation/HelpPages.h"
#include "support/FileBytes.h"
#include "support/SourceScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

namespace {

const QString kShippedHelp = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");

const QStringList kProgramFolders = {"platform",   "foundation", "design",     "compiledlog",
                                     "compiler",   "shell",      "designer",   "dataeditor",
                                     "pagelayout", "plotfile",   "apps",       "tools"};

struct Scan {
    std::map<int, QString> contexts;         // context -> first place asked
    std::vector<sourcescan::Finding> faults; // places a help context is a bare number
};

// The help contexts asked for in the sources under root. Comments are
// blanked; strings stay, for the help context property is set by its name.
Scan ScanSources(const QString& root, const QStringList& folders)
{
    Scan scan;
    const QRegularExpression topic(QStringLiteral("\\bHelpTopic\\(\\s*(\\d+)\\s*\\)"));
    // A help call given a bare number other than 0 (the contents page).
    const QRegularExpression bareCall(
        QStringLiteral("\\b(?:ShowHelpContext|HelpTopicSearch|setHelpTopic)\\(\\s*([1-9]\\d*)\\s*[,)]"));
    // The help context property, or a help constant or member, set to a
    // value that holds a bare number.
    const QRegularExpression property(QStringLiteral("\"helpContext\"\\s*,([^;]*);"));
    const QRegularExpression assigned(QStringLiteral(
        "\\b(\\w*HelpContext\\w*|\\w*HelpTopic\\w*|k\\w*Help|hc[A-Z]\\w*)\\s*(?:\\[[^\\]]*\\])?\\s*=\\s*([^;=][^;]*);"));
    // A number other than 0 (0 is no context, or the contents page).
    const QRegularExpression number(QStringLiteral("(?<![\\w.])[1-9]\\d*(?![\\w.])"));
    auto holdsBareNumber = [&](QString value) {
        value.remove(topic);
        return number.match(value).hasMatch();
    };
    sourcescan::Scan files;
    files.folders = folders;
    sourcescan::ForEachFile(root, files, [&](const sourcescan::SourceFile& file) {
        const QString& code = file.code;
        const auto fault = [&](const QRegularExpressionMatch& h) {
            scan.faults.push_back({file.rel, file.LineAt(h.capturedStart()), h.captured(0), QString()});
        };
        for (auto m = topic.globalMatch(code); m.hasNext();) {
            const auto h = m.next();
            // The definition itself takes a parameter, not a number.
            const int id = h.captured(1).toInt();
            scan.contexts.emplace(id, file.rel + QLatin1Char(':') + QString::number(file.LineAt(h.capturedStart())));
        }
        for (auto m = bareCall.globalMatch(code); m.hasNext();)
            fault(m.next());
        for (auto m = property.globalMatch(code); m.hasNext();) {
            const auto h = m.next();
            if (holdsBareNumber(h.captured(1)))
                fault(h);
        }
        for (auto m = assigned.globalMatch(code); m.hasNext();) {
            const auto h = m.next();
            if (holdsBareNumber(h.captured(2)))
                fault(h);
        }
    });
    return scan;
}

} // namespace

// The scan on a small tree: each way of writing a help context as a bare
// number is found by file and line, contexts written HelpTopic(n) are
// collected, and comments count for nothing.
TEST(HelpTopicsScan, FindsEveryBareNumberAndEveryContextInAFixture)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("designer")));
    QFile f(root.filePath(QStringLiteral("designer/SetupDlg.cpp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("void TSetupDlg::help() { ShowHelpContext(HelpTopic(31)); }\n"  // 1 a context
            "void TSetupDlg::more() { ShowHelpContext(31); }\n"             // 2 bare call
            "TSetupDlg::TSetupDlg() {\n"                                    // 3
            "    setProperty(\"helpContext\", 26);\n"                       // 4 bare property
            "    setProperty(\"helpContext\", HelpTopic(26));\n"            // 5 a context
            "}\n"                                                           // 6
            "const int kSetupHelp =\n"                                      // 7 bare constant,
            "    12;\n"                                                     // 8 over two lines
            "// ShowHelpContext(40); HelpTopic(41)\n"                       // 9 a comment
            "/* kOtherHelp = 42; */\n"                                      // 10 a comment
            "void TSetupDlg::contents() { ShowHelpContext(0); }\n");        // 11 the contents page
    f.close();
    const Scan scan = ScanSources(root.path(), {QStringLiteral("designer")});
    std::vector<int> lines;
    for (const sourcescan::Finding& s : scan.faults) {
        EXPECT_EQ(s.file, QStringLiteral("designer/SetupDlg.cpp"));
        lines.push_back(s.line);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 7})) << sourcescan::Describe(scan.faults).toStdString();
    std::map<int, QString> contexts = {{26, QStringLiteral("designer/SetupDlg.cpp:5")},
                                       {31, QStringLiteral("designer/SetupDlg.cpp:1")}};
    EXPECT_EQ(scan.contexts, contexts);
}

TEST(HelpTopicsScan, EveryContextTheCodeAsksForOpensAShippedSectionAboutItsWindow)
{
    const Scan scan = ScanSources(sourcescan::SourceRoot(), kProgramFolders);
    EXPECT_TRUE(scan.faults.empty()) << "help contexts written as bare numbers:\n"
                                     << sourcescan::Describe(scan.faults).toStdString();
    // The windows and dialogs both programs are known to ask help for: the
    // designer and its setup dialogs, the entity list, shift and depth
    // dialogs, the data editor, the options tabs, the batch dialog, the
    // viewer's dialogs and exports, and the page program's object dialogs
    // (Text Options among them).
    for (int c : {166, 8,    10,   11,   12,   13,   14,   15,   17,   18,   19,   20,   21,   22,   23,   24,
                  25,  26,   27,   28,   29,   30,   31,   32,   33,   147,  148,  156,  180,  181,  56,   169,
                  248, 205,  46,   174,  241,  83,   102,  103,  105,  106,  107,  278,  47,   49,   203,  7000,
                  157, 149,  9500, 9508, 9514, 9515, 9516, 9517, 9518, 9519, 9520, 9521, 9522, 9523, 9524})
        EXPECT_TRUE(scan.contexts.count(c)) << "context " << c << " is not asked for in the sources";
    QSet<QString> sections;
    for (const auto& [context, place] : scan.contexts) {
        SCOPED_TRACE(testing::Message() << "context " << context << " asked at " << place.toStdString());
        const QUrl url = HelpPageUrl(context, kShippedHelp);
        const QString page = url.toLocalFile();
        EXPECT_NE(QFileInfo(page).fileName(), QStringLiteral("index.html"));
        ASSERT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        ASSERT_FALSE(url.fragment().isEmpty()) << url.toString().toStdString();
        const QByteArray html = testsupport::ReadBytes(page);
        const QByteArray anchor = "id=\"" + url.fragment().toUtf8() + "\"";
        const qsizetype at = html.indexOf(anchor);
        ASSERT_GE(at, 0) << url.toString().toStdString();
        // The section is a heading with words of its own below it.
        const qsizetype heading = html.lastIndexOf('<', at);
        EXPECT_TRUE(html.mid(heading, 3) == "<h1" || html.mid(heading, 3) == "<h2") << url.toString().toStdString();
        const qsizetype close = html.indexOf("</h", at);
        const qsizetype next = html.indexOf("<p>", close);
        EXPECT_GT(next, close);
        sections << url.toString();
    }
    // Different windows do not share a section unless they share a context.
    EXPECT_GE(sections.size(), int(scan.contexts.size()) - 2);
}

// The help folder's list names only pages and sections that are shipped.
TEST(HelpTopicsScan, EveryListedContextNamesAShippedSection)
{
    QFile list(kShippedHelp + QStringLiteral("Contexts.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int listed = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int context = line.section(QLatin1Char('='), 0, 0).toInt();
        SCOPED_TRACE(line.toStdString());
        const QUrl url = HelpPageUrl(context, kShippedHelp);
        ASSERT_FALSE(url.fragment().isEmpty());
        EXPECT_TRUE(testsupport::ReadBytes(url.toLocalFile()).contains("id=\"" + url.fragment().toUtf8() + "\""));
        ++listed;
    }
    EXPECT_GT(listed, 60);
}
