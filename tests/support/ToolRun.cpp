/*
 * Runs command line tools as child processes and hands back how each ended and what it printed.
 * RunTool waits for one; RunTools keeps several going in lanes, where Start fills a free lane and
 * Collect reads the results and frees it. Both kill a run that passes its limit and keep the
 * output it gave until then.
 */
#include "support/ToolRun.h"

#include <QDir>
#include <QElapsedTimer>

#include <memory>

#include <linux/capability.h>
#include <sys/prctl.h>

namespace test {

QProcessEnvironment ToolEnvironment(const QString& home)
{
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Where set, it would take the place of .config under HOME and lead the tool out of the test's
    // home.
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
    // -1 stands for a run that was killed or crashed, as its exit code means nothing.
    run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.errors = QString::fromUtf8(p.readAllStandardError());
    if (!run.finished)
        run.errors += QStringLiteral("\n(killed after %1 ms without an end)").arg(limitMs);
    return run;
}

namespace {

struct Running {
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    std::size_t job = 0;
};

void Start(const ToolJob& job, Running& r, ToolRun& run)
{
    r.process = std::make_unique<QProcess>();
    QProcess& p = *r.process;
    p.setProcessEnvironment(job.env);
    if (!job.workingFolder.isEmpty())
        p.setWorkingDirectory(job.workingFolder);
    // Runs in the child before the tool is loaded. Taking both capabilities out of the bounding
    // set keeps a tool run as root from getting them back, so file permissions apply to it too.
    if (job.asUser)
        p.setChildProcessModifier([] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
    p.start(ToolPath(job.tool), job.args);
    if (!p.waitForStarted(30000)) {
        run.errors = QStringLiteral("%1 did not start: %2").arg(ToolPath(job.tool), p.errorString());
        // An empty lane tells RunTools that it may start the next job here.
        r.process.reset();
        return;
    }
    r.clock.start();
}

void Collect(const ToolJob& job, Running& r, ToolRun& run, bool finished)
{
    QProcess& p = *r.process;
    run.finished = finished;
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.status = p.exitStatus();
    run.exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.errors = QString::fromUtf8(p.readAllStandardError());
    if (!finished)
        run.errors += QStringLiteral("\n(killed after %1 ms without an end)").arg(job.limitMs);
    r.process.reset();
}

} // namespace

// Results keep the order of jobs, whatever order they end in. A parallel below 1 counts as 1.
std::vector<ToolRun> RunTools(const std::vector<ToolJob>& jobs, int parallel)
{
    std::vector<ToolRun> runs(jobs.size());
    std::vector<Running> lanes(std::size_t(std::max(parallel, 1)));
    std::size_t next = 0;
    for (;;) {
        bool busy = false;
        for (Running& r : lanes) {
            // A loop, since a job that fails to start leaves the lane empty and the next can be
            // tried at once.
            while (!r.process && next < jobs.size()) {
                r.job = next++;
                Start(jobs[r.job], r, runs[r.job]);
            }
            if (!r.process)
                continue;
            // The state is also checked below because waitForFinished returns false for a process
            // that has already ended.
            busy = true;
            // A short wait on each in turn: every run keeps its own limit.
            if (r.process->waitForFinished(20) || r.process->state() == QProcess::NotRunning)
                Collect(jobs[r.job], r, runs[r.job], true);
            else if (r.clock.elapsed() > jobs[r.job].limitMs)
                Collect(jobs[r.job], r, runs[r.job], false);
        }
        if (!busy && next >= jobs.size())
            return runs;
    }
}

} // namespace test
