#pragma once
// One of the project's command-line tools run by a test as a user runs it
// from a shell, in a home of its own, with a limit on the wait: a tool that
// has not ended by then is killed and the run says so.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace test {

struct ToolRun {
    bool finished = false;                      // ended by itself within the limit
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;                          // the status, -1 when it crashed or was killed
    QString out;                                // standard output
    QString errors;                             // standard error
};

// The environment of a tool run: home is made and is the tool's home (its
// settings and recovery folders), no XDG_CONFIG_HOME, the offscreen display
// at the fixed screen the pixel tests expect.
QProcessEnvironment ToolEnvironment(const QString& home);

// The tool's path: a bare name is one of the project's built tools.
QString ToolPath(const QString& tool);

// Runs tool with args in env and waits at most limitMs for its end; the
// tool runs in workingFolder when one is given.
ToolRun RunTool(const QString& tool, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int limitMs = 120000,
                const QString& workingFolder = QString());

// One run of a list run side by side.
struct ToolJob {
    QString tool;
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    int limitMs = 120000;
    QString workingFolder;
    // The tool runs as any user runs it: the permission bits stop it even
    // when the tests run as root (reading past them and writing into a
    // read-only folder are taken from it before it starts).
    bool asUser = false;
};

// Runs the jobs, at most `parallel` at a time, each with its own limit as
// RunTool has it; the runs in the order of the jobs.
std::vector<ToolRun> RunTools(const std::vector<ToolJob>& jobs, int parallel = 3);

} // namespace test
