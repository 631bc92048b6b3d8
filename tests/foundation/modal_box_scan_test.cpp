// No box of its own: every message box, input box and modal dialog of the
// programs opens through the message layer (foundation/ui/InteractiveResponder),
// which holds boxes back while a drawing is under way; a dialog's own file
// may run that dialog. The scan lists every other QMessageBox, QInputDialog
// and exec() of a dialog in the programs' sources.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QRegularExpression>

namespace {

// Sites the rule leaves alone, and why.
const std::vector<sourcescan::Exception> kExceptions = {
    {"foundation/ui/InteractiveResponder.cpp", "", "the message layer: the one place boxes are shown"},
    {"apps/corvane7/main.cpp", "app.exec()", "the program's event loop, not a dialog"},
};

// A dialog's own file: it, or its header or source beside it, declares a
// class derived from a Qt dialog.
bool DialogsOwnFile(const sourcescan::SourceFile& file, const QStringList& extensions)
{
    static const QRegularExpression derived(QStringLiteral(R"(public\s+Q\w*Dialog\b)"));
    for (const QString& ext : extensions)
        if (derived.match(file.Sibling(ext)).hasMatch())
            return true;
    return false;
}

// The scan of `folders`, with the given extensions (".cpp", ".h"; the
// fixture's files have others, so that no build takes them).
sourcescan::Scan BoxScan(const QStringList& folders,
                         const QStringList& extensions = {QStringLiteral(".cpp"), QStringLiteral(".h")})
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.extensions = extensions;
    scan.exceptions = kExceptions;
    scan.finder = [extensions](const sourcescan::SourceFile& file) {
        static const QRegularExpression box(QStringLiteral(R"(\bQ(MessageBox|InputDialog)\b)"));
        static const QRegularExpression exec(QStringLiteral(R"(\b(\w+)\s*(\.|->)\s*exec\s*\(\s*\))"));
        const bool ownDialog = DialogsOwnFile(file, extensions);
        std::vector<sourcescan::Finding> found;
        for (qsizetype i = 0; i < file.codeLines.size(); ++i) {
            const QString& code = file.codeLines[i];
            if (code.trimmed().startsWith(QLatin1String("#include")))
                continue;
            if (box.match(code).hasMatch() || (!ownDialog && exec.match(code).hasMatch()))
                found.push_back({file.rel, int(i + 1), file.lines.value(i).trimmed(), QString()});
        }
        return found;
    };
    return scan;
}

} // namespace

TEST(ModalBoxScan, FindsEveryBoxOutsideTheMessageLayerInAFixture)
{
    const QString root = QStringLiteral(CORVANE_TEST_DATA "/modal_scan");
    sourcescan::Scan scan = BoxScan({QStringLiteral("shell")}, {QStringLiteral(".cxx"), QStringLiteral(".hxx")});
    // The fixture's own event loop is found like any other exec() outside a
    // dialog's file, until it is an exception.
    std::vector<sourcescan::Finding> sites = sourcescan::Run(root, scan);
    ASSERT_EQ(sites.size(), 4u) << sourcescan::Describe(sites).toStdString();
    EXPECT_EQ(sites[3].file, QStringLiteral("shell/main.cxx"));
    EXPECT_EQ(sites[3].line, 4);

    scan.exceptions.push_back({"shell/main.cxx", "app.exec()", "the fixture's event loop"});
    sites = sourcescan::Run(root, scan);
    ASSERT_EQ(sites.size(), 3u) << sourcescan::Describe(sites).toStdString();
    EXPECT_EQ(sites[0].file, QStringLiteral("shell/Commands.cxx"));
    EXPECT_EQ(sites[0].line, 8);
    EXPECT_EQ(sites[1].line, 10);
    EXPECT_EQ(sites[2].line, 12);
    // The programs' exceptions name files the fixture does not have.
    EXPECT_EQ(sourcescan::UnusedExceptions(root, scan).size(), kExceptions.size());
}

TEST(ModalBoxScan, TheProgramsOpenNoBoxOutsideTheMessageLayer)
{
    const sourcescan::Scan scan = BoxScan({"platform", "foundation", "design", "compiledlog", "compiler", "shell",
                                           "designer", "dataeditor", "pagelayout", "plotfile", "apps"});
    const sourcescan::Verdict verdict =
        sourcescan::Judge(sourcescan::FindAll(sourcescan::SourceRoot(), scan), scan.exceptions);
    EXPECT_TRUE(verdict.unexcused.empty()) << "Boxes and dialogs opened outside the message layer (use ShowNotifier, "
                                              "plat::Ask, ExecModal or AskUserText):\n"
                                           << sourcescan::Describe(verdict.unexcused).toStdString();
    EXPECT_TRUE(verdict.unused.empty())
        << "exceptions no longer needed:\n"
        << sourcescan::DescribeExceptions(verdict.unused).join(QLatin1Char('\n')).toStdString();
}
