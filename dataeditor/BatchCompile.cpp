/*
 * Compiles a list of data files one after another and gathers a text log of the results. For each
 * row the settings are put in place, the data file is read into a store, the store is compiled to
 * a log file, and that log is printed through a viewer if asked for. Reading and compiling
 * failures end the row with a log entry and the batch goes on. Rows share the program-wide
 * settings, so they must run one at a time.
 */
#include "dataeditor/BatchCompile.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileErrors.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataCompile.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

// Returns the one shared slot by reference, so that a caller can put a function in it. It is empty
// until then, and calling an empty std::function throws, so test it first.
std::function<bool(std::vector<TBatchRow>&)>& BatchDialogRunner()
{
    static std::function<bool(std::vector<TBatchRow>&)> runner;
    return runner;
}

// Appends its results to `log`, with n as the row's number in each entry. A row without an output
// file compiles into a temporary one, which each failure path removes; a named output file is not
// removed here.
void CompileBatchRow(const TBatchRow& row, int n, QStringList& log)
{
    // These settings are global and keep this row's values after it ends, so a setting added to
    // the rows has to be assigned here for every row, or the one before would show through.
    gLogSettings.CompilePositiveDepth = row.positiveDepth;
    // Positive depths are negated into the signed form in which depth falls going down: 100 to 200
    // becomes -100 to -200.
    gLogSettings.CompileTopDepth = row.positiveDepth ? -row.top : row.top;
    gLogSettings.CompileBottomDepth = row.positiveDepth ? -row.bottom : row.bottom;
    // A scale given per centimetre is turned into one per inch: 10 becomes 25.4.
    gLogSettings.CompileScale = gLogSettings.CompileUnitInchs ? row.scale : row.scale * 2.54;
    gLogSettings.HeaderPage1 = row.header1;
    gLogSettings.FooterPage1 = row.footer1;
    gLogSettings.HeaderPage2 = row.header2;
    gLogSettings.FooterPage2 = row.footer2;
    gLogSettings.HeaderPageLast = row.headerLast;
    gLogSettings.FooterPageLast = row.footerLast;
    gLogSettings.Report = row.report;
    gLogSettings.Continuous = row.continuous;
    gLogSettings.FilesFormat = row.designFile;
    gLogSettings.CompileStartingPage = row.startPage;

    const QString cr = QStringLiteral("\r\t");
    // Declared outside the try so that the handler below can still remove the temporary file.
    QString output = row.outputFile;
    try {
        if (output.isEmpty())
            output = MakeTempFileName();
        const QString dataFile = QFileInfo(row.dataFile).absoluteFilePath();
        TBinaryData store(true, 0, 0, 0, 0, 0);
        int code = 0, line = 0, column = 0, pageRow = 0;
        QString section, passed;
        // The reader lives only inside this block, so its results are copied out. An exception is
        // turned into code -1 with its message in `section`, while positive codes have their text
        // looked up by CompileErrorText.
        try {
            TTextToBinary reader(dataFile, &store);
            reader.Convert();
            passed = PassedLinesMessage(row.dataFile, reader.PassedLines());
            code = reader.ErrorCode;
            line = reader.ErrorLine;
            column = reader.ErrorColumn;
            pageRow = reader.ErrorRow;
            section = reader.SectionText;
        } catch (const std::exception& e) {
            code = -1;
            section = QString::fromStdString(e.what());
        }
        // The row's depth limits go into the store after the reading and before CompileStoreToFile
        // is given it.
        store.TopDepth = gLogSettings.CompileTopDepth;
        store.BottomDepth = gLogSettings.CompileBottomDepth;
        if (code != 0) {
            const QString text = code > 0 ? CompileErrorText(code) : section;
            // The column is counted from 0 and shown from 1. The page row is added only when the
            // error lies in one.
            log.append(QStringLiteral("%1 - Error: %2File: %3Section: %4Line number: %5 Column: %6")
                           .arg(n)
                           .arg(text + cr, row.dataFile + cr, section + cr)
                           .arg(line)
                           .arg(column + 1) +
                       (pageRow > 0 ? QStringLiteral(" Row: %1").arg(pageRow) : QString()));
            if (row.outputFile.isEmpty())
                QFile::remove(output);
            return;
        }
        log.append(QStringLiteral("%1 - File [%2] successfully compiled.").arg(n).arg(row.dataFile));
        if (!passed.isEmpty())
            log.append(QStringLiteral("%1 - Warning: %2").arg(n).arg(passed));
        QString failure;
        const int compileCode = CompileStoreToFile(store, output, &failure);
        // Values that could not be read are a warning and are named only if the compile succeeded;
        // otherwise the error entry below stands alone.
        if (const QString unread = store.UnreadValuesMessage(row.dataFile); compileCode == 0 && !unread.isEmpty())
            log.append(QStringLiteral("%1 - Warning: %2").arg(n).arg(unread));
        if (compileCode != 0) {
            // A failed compile leaves no partial log, and is not printed.
            log.append(QStringLiteral("%1 - Error: %2File: %3")
                           .arg(n)
                           .arg((compileCode > 0 ? CompileErrorText(compileCode) : failure) + cr, row.dataFile));
            // An existing output file stays as it was.
            if (row.outputFile.isEmpty())
                QFile::remove(output);
            return;
        }
    } catch (const std::exception& e) {
        // Catches what the steps above throw, such as a failure to get a temporary name; `output`
        // is then still empty and there is nothing to remove.
        log.append(QStringLiteral("%1 - Error: %2File: %3").arg(n).arg(QString::fromStdString(e.what()) + cr, row.dataFile));
        if (!output.isEmpty() && row.outputFile.isEmpty())
            QFile::remove(output);
        return;
    }
    // Reached only after a successful compile. The viewer is created just for rows that print,
    // since the test of row.print comes first.
    if (row.print && MainWindowServices().NewCorscope(false)) {
        if (TCorscopeFrm* viewer = MainWindowServices().ActiveViewer()) {
            if (row.outputFile.isEmpty()) {
                TCorscopeFrm::MarkTemporaryLog(output);
                // A log without an output file of its own prints beside its
                // data file under the data file's name.
                viewer->PdfFileName = QFileInfo(row.dataFile).absolutePath() + QLatin1Char('/') +
                                      QFileInfo(row.dataFile).completeBaseName() + QStringLiteral(".pdf");
            }
            // The file name must be set before OpenLog, and the log opened before its pages are
            // counted and printed.
            viewer->FileName = output;
            viewer->Saved = true;
            viewer->OpenLog();
            viewer->CountPages();
            viewer->Print1Click(false);
            // The viewer is taken out of the menu and is no longer the active one before it is
            // deleted, so neither is left pointing at a destroyed window.
            MainWindowServices().RemoveViewMenuItem(viewer);
            MainWindowServices().SetActiveViewer(nullptr);
            delete viewer;
        }
    }
}

// Returns the log lines whether or not they could be written to the file. The file is opened only
// after it was written, and only if `openLog` asks for it.
QStringList RunBatchCompile(const std::vector<TBatchRow>& rows, bool openLog)
{
    QStringList log = {QStringLiteral("Batch Log"), QStringLiteral("---------")};
    StatusMessage(QStringLiteral("Processing ") + QString::number(rows.size()) + QStringLiteral(" files..."));
    ShowProgress(0);
    int n = 0;
    for (const TBatchRow& row : rows) {
        ++n;
        StatusMessage(QStringLiteral("Processing #") + QString::number(n) + QStringLiteral(": ") + row.dataFile);
        CompileBatchRow(row, n, log);
        StatusMessage(QStringLiteral("Done processing #") + QString::number(n));
        // The share of rows done, 0.25 after the first of four. An empty list does not enter the
        // loop, so there is no division by zero.
        ShowProgress(double(n) / double(rows.size()));
    }
    HideStatus();
    // A log that cannot be written is named, and an older run's log is
    // never shown as this run's.
    const QString file = gSystemFolder + QStringLiteral("Batchlog.txt");
    if (QString why; !plat::WriteTextLines(file, log, &why)) {
        ShowWarning(why);
        return log;
    }
    if (openLog)
        ShellOpenFile(file);
    return log;
}
