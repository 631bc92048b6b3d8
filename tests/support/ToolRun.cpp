#include "support/ToolRun.h"

#include <QDir>

namespace test {

QProcessEnvironment ToolEnvironment(const QString& home)
{
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_SCREEN"), QStringLiteral("1920x1080@96"));
    return env;
}

QString ToolPath(const QString& tool)
{
    if (tool.contains(QLatin1Char('/')))
        return tool;
    return QStringLiteral(CORVANE_BINARY_DIR "/bin/") + tool;
}

ToolRun RunTool(const QString& tool, const QStringList& args, const QProcessEnvironment& env, int limitMs,
                const QString& workingFolder)
{
    ToolRun run;
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(ToolPath(tool), args);
    if (!p.waitForStarted(30000)) {
        run.errors = QStringLiteral("%1 did not start: %2").arg(ToolPath(tool), p.errorString());
        return run;
    }
    run.finished = p.waitForFinished(limitMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.status = p.exitStatus();
    run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.errors = QString::fromUtf8(p.readAllStandardError());
    if (!run.finished)
        run.errors += QStringLiteral("\n(killed after %1 ms without an end)").arg(limitMs);
    return run;
}

} // namespace test
