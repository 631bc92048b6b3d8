// No box of its own: every message box, input box, file dialog and modal
// dialog of the programs opens through the message layer
// (foundation/ui/InteractiveResponder), which holds boxes back while a
// drawing is under way and asks its own questions (a file to replace) as
// every other question is asked. The scan lists every other QMessageBox and
// QInputDialog, every file dialog made or called outside the layer (its
// static calls too), and every exec() of a dialog, in a dialog's own file as
// anywhere else.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QRegularExpression>

namespace {

// Sites the rule leaves alone, and why.
const std::vector<sourcescan::Exception> kExceptions = {
    {"foundation/ui/InteractiveResponder.cpp", "", "the message layer: the one place boxes are shown"},
    {"foundation/ui/ChooserDialogs.cpp", "QColorDialog dlg(start, parent);",
     "the message layer's colour chooser, run through ExecModal"},
    {"foundation/ui/ChooserDialogs.cpp", "QFontDialog dlg(font, parent);",
     "the message layer's font chooser, run through ExecModal"},
    {"designer/SetupDialog.cpp", "FontPanel = new QFontDialog(font, this);",
     "a panel of the setup dialog, without buttons, never run on its own"},
    {"foundation/ui/LibraryWindowHooks.cpp", "QPrintDialog dlg(&printer, parent);",
     "the printer dialog, run through ExecModal only with a user present"},
    {"foundation/TextViewDialog.cpp", "QPrintDialog dlg(&printer, this);", "the printer dialog, run through ExecModal"},
    {"compiledlog/viewer/ViewerDialogs.cpp", "QPrintDialog dlg(&printer, parent);",
     "the printer dialog, run through ExecModal only with a user present"},
    {"dataeditor/DataReports.cpp", "QPrintDialog dlg(&printer, parent);",
     "the printer dialog, run through ExecModal only with a user present"},
    {"pagelayout/QWReportFrm.cpp", "QPrintDialog dlg(&printer, parent);",
     "the printer dialog, run through ExecModal only with a user present"},
    {"pagelayout/QWSetupDlg.cpp", "QPrintDialog dlg(p, this);", "the printer dialog, run through ExecModal"},
};

// The scan of `folders`, with the given extensions (".cpp", ".h"; the
// fixture's files have others, so that no build takes them).
sourcescan::Scan BoxScan(const QStringList& folders,
                         const QStringList& extensions = {QStringLiteral(".cpp"), QStringLiteral(".h")})
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.extensions = extensions;
    scan.exceptions = kExceptions;
    scan.finder = [](const sourcescan::SourceFile& file) {
        static const QRegularExpression box(QStringLiteral(R"(\bQ(MessageBox|InputDialog)\b)"));
        // A file dialog of its own: made (on the stack or with new) or
        // called through Qt's static functions; its question before a file
        // is replaced would be Qt's, not the layer's.
        // Qt's printer, page, colour and font dialogs alike.
        static const QRegularExpression fileDialog(QStringLiteral(
            R"(\bQ(?:File|Print|PageSetup|Color|Font)Dialog\s*::\s*get\w+|\bQ(?:File|Print|PageSetup|Color|Font)Dialog\s+\w+\s*[({;]|)"
            R"(\bnew\s+Q(?:File|Print|PageSetup|Color|Font)Dialog\b|\bmake_(?:unique|shared)\s*<\s*Q(?:File|Print|PageSetup|Color|Font)Dialog\b)"));
        // exec() on anything: a name, a pointer, a call's result, (*p).
        static const QRegularExpression exec(QStringLiteral(R"((\.|->)\s*exec\s*\(\s*\))"));
        std::vector<sourcescan::Finding> found;
        for (qsizetype i = 0; i < file.codeLines.size(); ++i) {
            const QString& code = file.codeLines[i];
            if (code.trimmed().startsWith(QLatin1String("#include")))
                continue;
            if (box.match(code).hasMatch() || fileDialog.match(code).hasMatch() || exec.match(code).hasMatch())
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
    ASSERT_EQ(sites.size(), 13u) << sourcescan::Describe(sites).toStdString();
    EXPECT_EQ(sites[12].file, QStringLiteral("shell/main.cxx"));
    EXPECT_EQ(sites[12].line, 4);

    scan.exceptions.push_back({"shell/main.cxx", "app.exec()", "the fixture's event loop"});
    sites = sourcescan::Run(root, scan);
    ASSERT_EQ(sites.size(), 12u) << sourcescan::Describe(sites).toStdString();
    // The file dialog made, the message box, the input box, the dialog run,
    // the file dialog's static call, the printer dialog made, the page
    // dialog made with new, the colour dialog's static call, the font
    // dialog made, a dialog run through a call's result and through a
    // pointer's object; then the dialog run in its own file.
    const int lines[] = {7, 8, 10, 12, 13, 15, 16, 17, 18, 19, 20};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(sites[k].file, QStringLiteral("shell/Commands.cxx"));
        EXPECT_EQ(sites[k].line, lines[k]);
    }
    EXPECT_EQ(sites[11].file, QStringLiteral("shell/PickDlg.cxx"));
    EXPECT_EQ(sites[11].line, 6);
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
