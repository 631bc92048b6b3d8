#include "foundation/ProgramFolders.h"

#include "foundation/Status.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QSysInfo>
#include <QToolTip>

#include <cerrno>

QString gProductFolderName = QStringLiteral("Corvane 7");
QString gProgramName = QStringLiteral("Corvane7");
QString gHelpFolder;
QString gSamplesFolder;
QString gSystemFolder;

namespace {
// Set once the log has been rewritten in this run.
QString g_logFile;

QByteArray lineBytes(const QString& text)
{
    // Lines are Windows-1252 text; a line with a character outside it is
    // written as UTF-8.
    QByteArray b = plat::HasWindows1252(text) ? plat::ToWindows1252(text) : text.toUtf8();
    b += "\r\n";
    return b;
}

QString osLine()
{
    // The operating system's name and version.
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty())
        name = QSysInfo::productType();
    return name + QStringLiteral(": ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

void switchHintsOn()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
    pal.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    QToolTip::setPalette(pal);
}

// The status window, made and hidden again (each step logged), and hints.
void startStatusWindow()
{
    SetStatusLogHook([](const QString& line) { LogLine(line); });
    CreateStatusWindow();
    LogLine(QStringLiteral("  Hiding Status window..."));
    HideStatus();
    LogLine(QStringLiteral("  Updating hints..."));
    switchHintsOn();
}

} // namespace

QString UserFolder()
{
    return plat::DocumentsFolder() + gProductFolderName;
}

void InitProgramFolders()
{
    gHelpFolder = plat::HelpFolderOf(plat::ProgramFolder());
    const QString user = UserFolder();
    gSamplesFolder = user + QStringLiteral("/Samples/");
    gSystemFolder = user + QStringLiteral("/System/");
}

QString ExecutionLogFileName()
{
    return gSystemFolder + gProgramName + QStringLiteral(".LOG");
}

bool CreateExecutionLog()
{
    const QString file = ExecutionLogFileName();
    // The log is written as every file is: one that is not a regular file the
    // user may write (a pipe, a device, a read-only file) is left as it is,
    // with a word, and the program runs without its log.
    if (QString why; !plat::CheckWritableTarget(file, nullptr, &why)) {
        plat::Ask(plat::MessageKind::Warning, QString(),
                  why + QStringLiteral("\r\n\r\n") + gProgramName + QStringLiteral(" runs without its log file."),
                  plat::ansOk, plat::ansOk);
        g_logFile.clear();
        startStatusWindow();
        return true;
    }
    plat::SafeFileWriter log(file);
    if (!(log.open() && log.write(lineBytes(QStringLiteral("Execution Log for ") + gProgramName)) && log.commit())) {
        const int err = log.errorNumber() ? log.errorNumber() : EIO;
        plat::Ask(plat::MessageKind::Error, QString(),
                  QStringLiteral("IO Error ") + QString::number(err) + QStringLiteral("\r\n\r\nUnable to create the ") + gProgramName
                      + QStringLiteral(" log file."),
                  plat::ansOk, plat::ansOk);
        return false;
    }
    g_logFile = file;
    // Messages answered without a window reach the log as well.
    plat::SetMessageLogSink([](const QString& line) {
        try {
            LogLine(line);
        } catch (const TIOError&) {
        }
    });
    LogLine(QStringLiteral("Version=") + QCoreApplication::applicationVersion());
    LogLine(osLine());
    LogLine(QStringLiteral("Home Directory = ") + plat::HomeFolder());
    LogLine(QStringLiteral("Temp Directory = ") + plat::SystemTempFolder());
    startStatusWindow();
    return true;
}

void LogLine(const QString& text)
{
    if (g_logFile.isEmpty())
        return;
    // Opened for each line: the file is checked each time, so a log swapped
    // for a pipe while the program runs is refused rather than waited on.
    QString why;
    int err = 0;
    if (!plat::AppendToFile(g_logFile, lineBytes(text), &why, &err))
        throw TIOError(err ? err : EIO, QStringLiteral("I/O error %1 writing the execution log %2: %3")
                                           .arg(err ? err : EIO).arg(g_logFile, why));
}
