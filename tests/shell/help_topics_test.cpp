// Every help context either program asks for (a Help button, F1, a menu)
// opens a shipped page and the section about that window or dialog. The
// contexts are found in the sources: each is written HelpTopic(n), and a
// help call or help constant given a bare number is reported as a fault, so
// a new dialog cannot ask for a context the help does not have.
#include <gtest/gtest.h>

#include "foundation/HelpPages.h"
#include "support/DialogChecks.h"
#include "support/FileBytes.h"
#include "support/SourceScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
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
    // Places a context is given to a name that nothing reads: no Help button,
    // F1 or menu ever asks for it, however its number is written.
    std::vector<sourcescan::Finding> unread;
};

// A help context held by a name (a constant, a member, a table) counts only
// when the name is read: a constant ("k..." or "hc...") anywhere in the
// sources, a member in its own class's files. The dialog property that names
// a dialog's context counts only when something reads the property.
void FindUnreadContexts(const std::vector<sourcescan::SourceFile>& files, Scan& scan)
{
    const QRegularExpression named(
        QStringLiteral("\\b(\\w+)\\s*(?:\\[[^\\]]*\\])?\\s*=\\s*[^;=]*?\\bHelpTopic\\(\\s*\\d+"));
    const QRegularExpression propertySet(QStringLiteral("setProperty\\(\\s*\"helpContext\""));
    const QRegularExpression propertyRead(QStringLiteral("\\bproperty\\(\\s*(?:\"helpContext\"|kHelpContextProperty)"));
    auto reads = [](const QString& code, const QString& name) {
        int n = 0;
        const QRegularExpression use(QStringLiteral("\\b") + QRegularExpression::escape(name) + QStringLiteral("\\b"));
        for (auto m = use.globalMatch(code); m.hasNext();) {
            const auto h = m.next();
            const QString after = code.mid(h.capturedEnd(), 40);
            const QString before = code.mid(std::max<qsizetype>(0, h.capturedStart() - 24), std::min<qsizetype>(24, h.capturedStart()));
            static const QRegularExpression assignment(QStringLiteral("^\\s*(?:\\[[^\\]]*\\])?\\s*=(?!=)"));
            static const QRegularExpression declaration(QStringLiteral("\\bint\\s+$"));
            if (!assignment.match(after).hasMatch() && !declaration.match(before).hasMatch())
                ++n;
        }
        return n;
    };
    bool propertyIsRead = false;
    for (const sourcescan::SourceFile& f : files)
        propertyIsRead = propertyIsRead || propertyRead.match(f.code).hasMatch();
    for (const sourcescan::SourceFile& f : files) {
        for (auto m = named.globalMatch(f.code); m.hasNext();) {
            const auto h = m.next();
            const QString name = h.captured(1);
            const bool constant = (name.startsWith(QLatin1Char('k')) && name.size() > 1 && name[1].isUpper()) ||
                                  name.startsWith(QLatin1String("hc"));
            const QString stem = f.rel.left(f.rel.lastIndexOf(QLatin1Char('.')));
            int n = 0;
            for (const sourcescan::SourceFile& g : files)
                if (constant || g.rel.left(g.rel.lastIndexOf(QLatin1Char('.'))) == stem)
                    n += reads(g.code, name);
            if (n == 0)
                scan.unread.push_back({f.rel, f.LineAt(h.capturedStart()), f.lines.value(f.LineAt(h.capturedStart()) - 1).trimmed(),
                                       QStringLiteral("a context no one reads")});
        }
        if (!propertyIsRead)
            for (auto m = propertySet.globalMatch(f.code); m.hasNext();) {
                const auto h = m.next();
                scan.unread.push_back({f.rel, f.LineAt(h.capturedStart()), f.lines.value(f.LineAt(h.capturedStart()) - 1).trimmed(),
                                       QStringLiteral("a help property no one reads")});
            }
    }
}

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
    std::vector<sourcescan::SourceFile> all;
    sourcescan::ForEachFile(root, files, [&](const sourcescan::SourceFile& file) {
        all.push_back(file);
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
    FindUnreadContexts(all, scan);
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

// A context given to a member or a constant that nothing reads, or to the
// dialog property while nothing reads the property, is found: no button or
// key asks for it.
TEST(HelpTopicsScan, FindsContextsNoButtonAsksForInAFixture)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("dataeditor")));
    const std::pair<const char*, const char*> files[] = {
        {"dataeditor/FillDlg.h", "struct TFillDlg { int HelpContext = HelpTopic(112); };\n"},
        {"dataeditor/FillDlg.cpp", "TFillDlg::TFillDlg() {\n    HelpContext = HelpTopic(113);\n}\n"},
        {"dataeditor/MathDlg.cpp", "constexpr int kMathHelp = HelpTopic(200);\n"
                                   "void TMathDlg::help() { ShowHelpContext(kMathHelp); }\n"},
        {"dataeditor/NoteDlg.cpp", "TNoteDlg::TNoteDlg() {\n    setProperty(\"helpContext\", HelpTopic(26));\n}\n"},
    };
    for (const auto& [name, text] : files) {
        QFile f(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const Scan scan = ScanSources(root.path(), {QStringLiteral("dataeditor")});
    QStringList found;
    for (const sourcescan::Finding& u : scan.unread)
        found << u.file + QLatin1Char(':') + QString::number(u.line);
    found.sort();
    EXPECT_EQ(found, (QStringList{"dataeditor/FillDlg.cpp:2", "dataeditor/FillDlg.h:1", "dataeditor/NoteDlg.cpp:2"}))
        << sourcescan::Describe(scan.unread).toStdString();
}

TEST(HelpTopicsScan, EveryContextTheCodeAsksForOpensAShippedSectionAboutItsWindow)
{
    const Scan scan = ScanSources(sourcescan::SourceRoot(), kProgramFolders);
    EXPECT_TRUE(scan.faults.empty()) << "help contexts written as bare numbers:\n"
                                     << sourcescan::Describe(scan.faults).toStdString();
    EXPECT_TRUE(scan.unread.empty()) << "help contexts no Help button, F1 or menu asks for:\n"
                                     << sourcescan::Describe(scan.unread).toStdString();
    // The windows and dialogs both programs are known to ask help for: the
    // designer and its setup dialogs, the entity list, shift and depth
    // dialogs, the data editor, the options tabs, the batch dialog, the
    // viewer's dialogs and exports, and the page program's object dialogs
    // (Text Options among them).
    for (int c : {166, 8,    10,   11,   12,   13,   14,   15,   17,   18,   19,   20,   21,   22,   23,   24,
                  25,  26,   27,   28,   29,   30,   31,   32,   33,   147,  148,  156,  180,  181,  56,   169,
                  248, 205,  46,   174,  241,  83,   102,  103,  105,  106,  107,  278,  47,   49,   203,  7000,
                  157, 149,  9500, 9508, 9514, 9515, 9516, 9517, 9518, 9519, 9520, 9521, 9522, 9523, 9524,
                  // The column tools, the fill dialogs, the keyword picker, the
                  // viewer's Save As and the text view of reports.
                  200, 115,  244,  208,  112,  113,  256,  62,   5521,
                  // The keyword editor and its file dialogs, the snap margin,
                  // the about box, the library windows, the data editor's
                  // imports and LAS export, the colour and font choosers, and
                  // the page program's layer choice, about box and legends.
                  255, 426,  427,  2507, 2510, 7030, 7031, 7032, 7033, 7034, 7035, 7036, 7037, 7038, 7040, 7041,
                  7042, 7043, 7044, 7045, 9528, 9529, 9530,
                  // The viewer's go-to-page dialog.
                  123})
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
    QSet<int> listedContexts;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int context = line.section(QLatin1Char('='), 0, 0).toInt();
        SCOPED_TRACE(line.toStdString());
        // One context, one section: a context listed twice opens the first
        // one's section for both dialogs.
        EXPECT_FALSE(listedContexts.contains(context)) << "context " << context << " is listed twice";
        listedContexts << context;
        const QUrl url = HelpPageUrl(context, kShippedHelp);
        ASSERT_FALSE(url.fragment().isEmpty());
        EXPECT_TRUE(testsupport::ReadBytes(url.toLocalFile()).contains("id=\"" + url.fragment().toUtf8() + "\""));
        ++listed;
    }
    EXPECT_GT(listed, 60);
}

// The rule the dialog check holds a section to, on a small page: the
// heading is the dialog's title, or the section lists it ('*' for a family
// of titles); a file's name after the title does not count, a dash inside
// it does; the section of the window a dialog belongs to names nothing.
TEST(HelpTopicsScan, ASectionNamesTheDialogsItIsTitledOrListsAndNoOther)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<h1 id=\"window\">The window</h1><p>Its menus.</p>\n"
               "<h2 id=\"names\" data-dialogs=\"New * Name|*: Entity Name\">Entity Name</h2><p>A name.</p>\n"
               "<h2 id=\"pattern\" data-dialogs=\"Select Pattern\">Pattern library</h2><p>Patterns.</p>\n"
               "<h2 id=\"depth\">Top - Bottom Settings</h2><p>Depths.</p>\n");
    page.close();
    const auto at = [&](const char* anchor) {
        QUrl u = QUrl::fromLocalFile(page.fileName());
        u.setFragment(QString::fromLatin1(anchor));
        return u;
    };
    const struct {
        const char* anchor;
        const char* title;
        bool names;
    } cases[] = {
        {"names", "Entity Name", true},
        {"names", "New Curve Name", true},
        {"names", "NOTE-TEXT: Entity Name", true},
        {"names", "New Curve", false},
        {"pattern", "Select Pattern - <folder>/Site/Tarnwick.Pat", true},
        {"pattern", "Select Pattern Index", false},
        {"depth", "Top - Bottom Settings", true},
        {"window", "Alignment Tool", false},
        {"window", "The window - Settings", false},
        {"missing", "The window", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::SectionNamesDialog(at(c.anchor), QString::fromLatin1(c.title)), c.names) << c.anchor << " / " << c.title;
}

// Every dialog the walk over both programs' windows keeps (their dialog
// inventories): F1 and the Help button ask for a listed context whose
// shipped section is about that dialog, titled as the dialog or listing it
// among the dialogs it describes, and both open the same section. A dialog
// that opens the section of the window it belongs to, or nothing, fails.
TEST(HelpTopicsScan, EveryDialogTheWalkKeepsOpensTheSectionAboutIt)
{
    const QStringList inventories = {QStringLiteral(CORVANE_SOURCE_DIR "/tests/shell/data/dialog_inventory.txt"),
                                     QStringLiteral(CORVANE_SOURCE_DIR "/tests/pagelayout/data/dialog_inventory.txt")};
    // (A wizard's later page is its wizard with " page <i> of <n>".)
    const QRegularExpression helpLine(
        QStringLiteral("^dialog (\\S+) \"(.*)\"(?: page \\d+ of \\d+)? \\| help (F1|button) opens (.*)$"));
    const QRegularExpression section(QStringLiteral("^([\\d/]+) (\\S+)#(\\S+) \""));
    QStringList faults;
    for (const QString& inventory : inventories) {
        const QStringList lines = QString::fromUtf8(testsupport::ReadBytes(inventory)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << inventory.toStdString();
        QMap<QString, QString> firstOpened;
        for (const QString& line : lines) {
            const auto m = helpLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString kind = m.captured(1), title = m.captured(2), what = m.captured(4);
            const QString fault = QStringLiteral("%1 \"%2\": %3 opens %4: ").arg(kind, title, m.captured(3), what);
            const auto s = section.match(what);
            if (!s.hasMatch()) {
                faults << fault + QStringLiteral("no listed section");
                continue;
            }
            for (const QString& c : s.captured(1).split(QLatin1Char('/'))) {
                const QUrl listed = HelpPageUrl(c.toInt(), kShippedHelp);
                if (listed.fileName() + QLatin1Char('#') + listed.fragment() != s.captured(2) + QLatin1Char('#') + s.captured(3))
                    faults << fault + QStringLiteral("context ") + c + QStringLiteral(" is listed for ") + listed.fileName() +
                                  QLatin1Char('#') + listed.fragment();
            }
            QUrl url = QUrl::fromLocalFile(kShippedHelp + s.captured(2));
            url.setFragment(s.captured(3));
            if (!test::SectionNamesDialog(url, title))
                faults << fault + QStringLiteral("the section \"") + test::HelpSectionHeading(url) +
                              QStringLiteral("\" is not titled \"") + test::DialogOwnTitle(title) +
                              QStringLiteral("\" and does not list it among its dialogs (") +
                              test::HelpSectionDialogs(url).join(QLatin1Char('|')) + QLatin1Char(')');
            const QString key = kind + QLatin1Char(' ') + title;
            const QString opened = s.captured(2) + QLatin1Char('#') + s.captured(3);
            if (firstOpened.contains(key) && firstOpened[key] != opened)
                faults << fault + QStringLiteral("F1 opened ") + firstOpened[key];
            firstOpened.insert(key, opened);
        }
        EXPECT_FALSE(firstOpened.isEmpty()) << "no dialog's help in " << inventory.toStdString();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
