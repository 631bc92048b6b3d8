#include "foundation/ProgramFolders.h"

#include "foundation/Status.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QSysInfo>
#include <QToolTip>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

bool writeAll(int fd, const QByteArray& b)
{
    const char* p = b.constData();
    qsizetype left = b.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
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
    const QByteArray path = QFile::encodeName(file);
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (!writeAll(fd, lineBytes(QStringLiteral("Execution Log for ") + gProgramName)))
            err = errno ? errno : EIO;
        if (::close(fd) != 0 && err == 0)
            err = errno;
    }
    if (err != 0) {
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
    SetStatusLogHook([](const QString& line) { LogLine(line); });
    CreateStatusWindow();
    LogLine(QStringLiteral("  Hiding Status window..."));
    HideStatus();
    LogLine(QStringLiteral("  Updating hints..."));
    switchHintsOn();
    return true;
}

void LogLine(const QString& text)
{
    if (g_logFile.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(g_logFile);
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        throw TIOError(err, QStringLiteral("I/O error %1 writing the execution log %2").arg(err).arg(g_logFile));
    }
    const bool ok = writeAll(fd, lineBytes(text));
    const int err = ok ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 || !ok) {
        const int e = err ? err : errno;
        throw TIOError(e, QStringLiteral("I/O error %1 writing the execution log %2").arg(e).arg(g_logFile));
    }
}
