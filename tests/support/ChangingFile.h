#pragma once
// Running a program as a user does while another program shortens or
// rewrites the file it reads: the change is made once the program holds the
// file (open or mapped), with the program stopped while it is made, so a
// fast build cannot finish its read before the change comes.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>
#include <signal.h>
#include <unistd.h>

namespace testsupport {

// Whether the process has `canonicalPath` mapped, or open with some of it
// read. A file open and not yet read is not held: a program caught between
// its open and its look at the file's size would find a change made then to
// be the file it was given, and rightly read it as such.
inline bool ProcessHoldsFile(qint64 pid, const QString& canonicalPath)
{
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& n : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(n)).symLinkTarget() != canonicalPath)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(n));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("pos:") && line.mid(4).trimmed().toLongLong() > 0)
                return true;
    }
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (maps.open(QIODevice::ReadOnly))
        return maps.readAll().contains(QFile::encodeName(canonicalPath));
    return false;
}

struct ChangedRun {
    bool finished = false;  // ended within the time allowed
    bool crashed = false;   // ended by a signal (SIGBUS)
    int exitCode = -1;
    bool changed = false;   // the change was made while the program ran
    QString errors;         // standard error
};

// Starts the program and, as soon as it is seen holding `file`, stops it
// (SIGSTOP), calls `change` and lets it go on (SIGCONT); waits at most
// `timeoutMs` for it to end (a program that does not end is killed and
// reported unfinished). A program that never holds the file long enough to
// be seen ends with `changed` false.
inline ChangedRun RunWhileFileChanges(const QString& program, const QStringList& args, const QString& file,
                                      const std::function<void()>& change, int timeoutMs = 180000,
                                      const QProcessEnvironment& env = {})
{
    ChangedRun r;
    const QString canonical = QFileInfo(file).canonicalFilePath();
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(60000))
        return r;
    QElapsedTimer clock;
    clock.start();
    // The process's state is learnt by waiting on it in short steps (nothing
    // else refreshes it here).
    while (clock.elapsed() < timeoutMs) {
        if (p.waitForFinished(r.changed ? 100 : 1) || p.state() != QProcess::Running)
            break;
        if (!r.changed && ProcessHoldsFile(p.processId(), canonical)) {
            const pid_t pid = pid_t(p.processId());
            ::kill(pid, SIGSTOP);
            // It may have let the file go between the look and the stop.
            if (ProcessHoldsFile(p.processId(), canonical)) {
                change();
                r.changed = true;
            }
            ::kill(pid, SIGCONT);
        }
    }
    if (p.state() == QProcess::Running) {
        p.kill();
        p.waitForFinished(5000);
        r.errors = QStringLiteral("gave up waiting after %1 ms for %2 %3 to end (the file %4 %5)")
                       .arg(timeoutMs)
                       .arg(program, args.join(QLatin1Char(' ')), file,
                            r.changed ? QStringLiteral("was changed") : QStringLiteral("was never changed")) +
                   QLatin1Char('\n') + QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.finished = true;
    r.exitCode = p.exitCode();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    // Under the sanitizers a fault is reported and the program exits.
    r.crashed = p.exitStatus() == QProcess::CrashExit || r.errors.contains(QStringLiteral("AddressSanitizer")) ||
                r.errors.contains(QStringLiteral("runtime error:"));
    return r;
}

// Cuts the file to `size` bytes in place.
inline void ShortenFile(const QString& path, qint64 size)
{
    (void)::truncate(QFile::encodeName(path).constData(), off_t(size));
}

// Writes other bytes into the file in place (the same inode: truncated and
// written again, as an editor that saves in place does).
inline bool RewriteFileInPlace(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sets the file's modification time an hour back, so that a change made
// within the same clock tick as its writing still shows in the time.
inline void AgeFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QFileInfo(path).lastModified().addSecs(-3600), QFileDevice::FileModificationTime);
}

} // namespace testsupport
