// The error kind is the program's own: its message window offers "Cancel
// (Terminate Program)", and nothing a user's file or a typed value causes
// may offer to end the program. A file that cannot be read, is of another
// kind or is damaged, a target that cannot be written, a value out of range:
// each is a warning with OK (ShowWarning, ShowWarningNumber, ShowWarningBox,
// a warning kind). The scan lists every call of the error kind in the
// programs' sources; the sites below are faults of the program itself (a
// window it cannot make, its own temporary store, an invariant of its own
// writers, memory), each with the reason it keeps the error kind.
#include <gtest/gtest.h>

#include "support/FileScanChecks.h"
#include "support/SourceScan.h"

namespace {

const std::vector<sourcescan::Exception> kProgramFaults = {
    {"apps/corvane7/main.cpp", "ShowError(QString::fromStdString(e.what()));",
     "the start-up routine threw: the program ends anyway"},
    {"compiledlog/viewer/MainWindowServices.cpp", "Unable to create a new Corscope Window.",
     "a viewer window that cannot be made"},
    {"compiledlog/viewer/CorscopeFrm.cpp", "Our of resources for creating the view screen.",
     "out of resources: the viewer closes"},
    {"compiledlog/GdWriters.cpp", "ShowError(QStringLiteral(\"Error: \") +",
     "the writer's own byte count disagrees with its bytes: an invariant of the writer"},
    // The two lines are alike: the first entry excuses the first of them.
    {"compiler/BinaryData.cpp", "ShowError(QString::fromStdString(e.what()));",
     "the compile's temporary column store cannot be made"},
    {"compiler/BinaryData.cpp", "ShowError(QString::fromStdString(e.what()));",
     "a column of the compile's own temporary store cannot be read back"},
    {"dataeditor/ImportCommands.cpp", "Unable to open a new data editor.", "a data editor tab that cannot be made"},
    {"dataeditor/QnDatWriter.cpp", "Unknown type", "a section kind the writer does not know: its caller's invariant"},
    {"designer/CurveSymbolDlg.cpp", "Unable to create or display the Curve Symbol Dialog.",
     "a dialog that cannot be made"},
    {"designer/CordraftFrm.cpp", "ShowError(QString::fromLocal8Bit(e.what()) +",
     "the entity list dialog cannot be made"},
    {"designer/LogSettingsFra.cpp", "Unable to create or display the Depth dialog.", "a dialog that cannot be made"},
    {"foundation/ui/ProgramApplication.cpp", "ShowError(what.isEmpty() ? QStringLiteral(\"The command was stopped by an unexpected error.\")",
     "an exception no handler of the program caught: a fault of the program itself"},
    {"foundation/ProgramFolders.cpp", "plat::Ask(plat::MessageKind::Error, QString(),",
     "the program's own execution log cannot be made (OK only)"},
    {"foundation/Status.cpp", "plat::Ask(plat::MessageKind::Error, QStringLiteral(\"Cancellation Confirmation\"),",
     "the question whether a running task stops: the user's own Cancel, no refusal"},
    {"foundation/Utils.cpp", "WIN ERROR %1: failure getting version size for %2.",
     "the version of a file other than the program: the programs only ask for their own, quietly"},
    {"pagelayout/QWTricks.h", "void ShowError(const QString& text);", "the page program's shortcut to the error kind"},
    {"pagelayout/QWTricks.cpp", "void ShowError(const QString& text) { ShowNotifier(nkError, text); }",
     "the page program's shortcut to the error kind"},
    {"pagelayout/QWUndo.cpp", "Cannot open file \\\"%1\\\". %2", "the program's own undo snapshot cannot be read back"},
    {"pagelayout/QWClipboard.cpp", "The objects cannot be copied: %1", "the page's own objects cannot be written"},
    {"shell/BatchCompileDlg.cpp", "Unable to create or show the Batch dialog box.", "a dialog that cannot be made"},
    {"shell/BatchRun.cpp", "if (m.kind == plat::MessageKind::Error || m.kind == plat::MessageKind::Warning) {",
     "the batch run's responder reads the kind; it shows nothing"},
    {"shell/OptionsDlg.cpp", "Error in the System Files Dialog - ", "a dialog that cannot be made"},
    {"shell/PageSetupDlg.cpp", "Unable to save the settings.", "the program's own settings cannot be written"},
    {"shell/Startup.cpp", "I/O error %1: unable to create the folder %2",
     "the program's own folders cannot be made: it cannot run without them"},
    {"shell/UpdateCheck.cpp", "the download:\\r\") + reply->errorString());", "a failed download, shown with OK only"},
    {"shell/UpdateCheck.cpp", "the download:\\r\") + why);", "a failed download, shown with OK only"},
    {"shell/UpdateCheck.cpp", "notify(plat::MessageKind::Error, QStringLiteral(\"An error occured during the download:\\r\")",
     "a failed download, shown with OK only"},
};

// The scan of `folders` (relative to the scanned root); the message layer
// itself, which defines the kinds and shows them, is left out.
sourcescan::Scan ErrorKindScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.skip = {QStringLiteral("foundation/Messages.cpp"),      QStringLiteral("foundation/Messages.h"),
                 QStringLiteral("foundation/NotifierForm.cpp"),  QStringLiteral("foundation/ui/InteractiveResponder.cpp"),
                 QStringLiteral("platform/Responder.cpp")};
    scan.blank = sourcescan::Blank::CommentsAndLiterals;
    scan.patterns = {
        QRegularExpression(QStringLiteral(R"(\bShowError(Number|Box|Code)?\s*\()")),
        QRegularExpression(QStringLiteral(R"(\bnkError\b)")),
        QRegularExpression(QStringLiteral(R"(\bShowNotifier\s*\(\s*2\s*,)")),
        QRegularExpression(QStringLiteral(R"(\bMessageKind\s*::\s*Error\b)")),
    };
    return scan;
}

} // namespace

TEST(ErrorKindScan, FindsEveryCallOfTheErrorKindInAFixture)
{
    const QString fixture = QStringLiteral(
        "void Load(const QString& f)\n"
        "{\n"
        "    if (!Read(f))\n"
        "        ShowError(f + \" cannot be read\"); // flagged\n"
        "    ShowErrorNumber(f, 1035); // flagged\n"
        "    ShowErrorBox(f); // flagged\n"
        "    ShowNotifier(nkError, f); // flagged\n"
        "    ShowNotifier(2, f, 0); // flagged\n"
        "    plat::Ask(plat::MessageKind::Error, QString(), f, plat::ansOk, plat::ansOk); // flagged\n"
        "    qw::ShowError(f); // flagged\n"
        "    ShowWarning(f + \" ShowError(\");\n"
        "    ShowWarningBox(f); // ShowError(f) before\n"
        "    ShowNotifier(nkWarning, f);\n"
        "    ShowWarningNumber(f, 1035);\n"
        "}\n");
    testsupport::ExpectMarkedLinesFound([](const QStringList& folders) { return ErrorKindScan(folders); },
                                        {{QStringLiteral("Load.cpp"), fixture}}, 7);
}

TEST(ErrorKindScan, EveryErrorKindSiteIsAFaultOfTheProgram)
{
    QStringList folders = testsupport::ProgramSourceFolders();
    folders.removeAll(QStringLiteral("tools"));
    sourcescan::Scan scan = ErrorKindScan(folders);
    scan.exceptions = kProgramFaults;
    testsupport::ExpectEverySiteExcused(
        scan,
        "What a user's file or a typed value causes is a warning with OK (ShowWarning, ShowWarningNumber, "
              "ShowWarningBox), naming the file and the record; only a fault of the program itself keeps the error "
              "kind, listed here with its reason",
        true);
}
