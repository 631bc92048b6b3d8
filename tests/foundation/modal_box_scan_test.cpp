// No box of its own: every message box, input box and modal dialog of the
// programs opens through the message layer (foundation/ui/InteractiveResponder),
// which holds boxes back while a drawing is under way; a dialog's own file
// may run that dialog. The scan lists every other QMessageBox, QInputDialog
// and exec() of a dialog in the programs' sources.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <set>

namespace {

struct TScanSite {
    QString file; // relative to the scanned root, with '/'
    int line = 0;
    QString text;
};

// Sites the rule leaves alone, and why.
struct TScanException {
    const char* file;
    const char* receiver; // of exec(); nullptr: every site of the file
    const char* reason;
};
const TScanException kExceptions[] = {
    {"foundation/ui/InteractiveResponder.cpp", nullptr, "the message layer: the one place boxes are shown"},
    {"apps/corvane7/main.cpp", "app", "the program's event loop, not a dialog"},
    {"apps/pagenfold14/main.cpp", "app", "the program's event loop, not a dialog"},
    {"shell/main.cxx", "app", "the scan fixture's event loop"},
};

bool Excepted(const QString& file, const QString& receiver)
{
    for (const TScanException& e : kExceptions)
        if (file == QLatin1String(e.file) && (!e.receiver || receiver == QLatin1String(e.receiver)))
            return true;
    return false;
}

QString ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A dialog's own file: it, or its header or source beside it, declares a
// class derived from a Qt dialog.
bool DialogsOwnFile(const QString& path, const QStringList& extensions)
{
    static const QRegularExpression derived(QStringLiteral(R"(public\s+Q\w*Dialog\b)"));
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    for (const QString& ext : extensions)
        if (derived.match(ReadAll(base + ext)).hasMatch())
            return true;
    return false;
}

// The sources of `folders` under `root`, with the given extensions (".cpp",
// ".h"; the fixture's files have others, so that no build takes them).
std::vector<TScanSite> ScanForBoxes(const QString& root, const QStringList& folders,
                                    const QStringList& extensions = {QStringLiteral(".cpp"), QStringLiteral(".h")})
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QLatin1Char('*') + e;
    static const QRegularExpression box(QStringLiteral(R"(\bQ(MessageBox|InputDialog)\b)"));
    static const QRegularExpression exec(QStringLiteral(R"(\b(\w+)\s*(\.|->)\s*exec\s*\(\s*\))"));
    std::vector<TScanSite> sites;
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, patterns, QDir::Files,
                        QDirIterator::Subdirectories);
        std::set<QString> files;
        while (it.hasNext())
            files.insert(it.next());
        for (const QString& path : files) {
            const QString rel = QDir(root).relativeFilePath(path);
            const bool ownDialog = DialogsOwnFile(path, extensions);
            const QStringList lines = ReadAll(path).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                QString code = lines[i];
                if (code.trimmed().startsWith(QLatin1String("#include")))
                    continue;
                if (const qsizetype c = code.indexOf(QLatin1String("//")); c >= 0)
                    code.truncate(c);
                bool found = box.match(code).hasMatch() && !Excepted(rel, QString());
                const QRegularExpressionMatch m = exec.match(code);
                if (m.hasMatch() && !ownDialog && !Excepted(rel, m.captured(1)))
                    found = true;
                if (found)
                    sites.push_back(TScanSite{rel, i + 1, lines[i].trimmed()});
            }
        }
    }
    return sites;
}

QString Listing(const std::vector<TScanSite>& sites)
{
    QString text;
    for (const TScanSite& s : sites)
        text += QStringLiteral("%1:%2: %3\n").arg(s.file).arg(s.line).arg(s.text);
    return text;
}

} // namespace

TEST(ModalBoxScan, FindsEveryBoxOutsideTheMessageLayerInAFixture)
{
    const std::vector<TScanSite> sites = ScanForBoxes(QStringLiteral(CORVANE_TEST_DATA "/modal_scan"), {QStringLiteral("shell")},
                                                    {QStringLiteral(".cxx"), QStringLiteral(".hxx")});
    ASSERT_EQ(sites.size(), 3u) << Listing(sites).toStdString();
    EXPECT_EQ(sites[0].file, QStringLiteral("shell/Commands.cxx"));
    EXPECT_EQ(sites[0].line, 8);
    EXPECT_EQ(sites[1].line, 10);
    EXPECT_EQ(sites[2].line, 12);
}

TEST(ModalBoxScan, TheProgramsOpenNoBoxOutsideTheMessageLayer)
{
    const QStringList folders = {"platform", "foundation", "design",     "compiledlog", "compiler", "shell",
                                 "designer", "dataeditor", "pagelayout", "plotfile",    "apps"};
    const std::vector<TScanSite> sites = ScanForBoxes(QStringLiteral(CORVANE_SOURCE_DIR), folders);
    EXPECT_TRUE(sites.empty()) << "Boxes and dialogs opened outside the message layer (use ShowNotifier, "
                                  "plat::Ask, ExecModal or AskUserText):\n"
                               << Listing(sites).toStdString();
}
