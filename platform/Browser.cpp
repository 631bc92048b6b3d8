/*
 * Runs xdg-open on an address as a child process, waits only for it to start and leaves its ending
 * to the event loop.
 */
#include "platform/Browser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace plat {

bool OpenInBrowser(const QUrl& url, std::function<void(const QString& why)> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The process needs the application object as its owner, and its end is reported through the
    // event loop.
    if (opener.isEmpty() || !QCoreApplication::instance())
        return false;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         // Deleted later, because the process is still emitting the signal that
                         // led here.
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed(status == QProcess::NormalExit
                                        ? QStringLiteral("xdg-open ended with status %1").arg(code)
                                        : QStringLiteral("xdg-open stopped"));
                     });
    process->start();
    if (!process->waitForStarted(5000)) {
        // Disconnected before the kill, as the end of the process would otherwise call failed on
        // top of the false return.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
        delete process;
        return false;
    }
    return true;
}

} // namespace plat
