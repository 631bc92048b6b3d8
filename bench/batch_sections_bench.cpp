// A batch run of a data file of many short named sections, as a script
// starts it: the built Corvane7 with "BATCH=" and a command file asking for
// the compiled log (SAVEFILE), in a process of its own with a home folder of
// its own and the system's temporary folder. Each run prints its wall time,
// its processor time (user and system) and its peak memory (the child's
// maximum resident set from wait4), with the machine's load beside it; a run
// that fails, or writes no log, fails the benchmark (exit status 1).
//
// Goal: 40,000 sections within 10 s on the clock.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kProgram = CORVANE_BINARY_DIR "/bin/Corvane7";

// A data file of `sections` named sections, a few rows each, in turn a
// curve, a lithology (with its descriptions, which go to a text companion)
// and an interbed, every one under its own name.
void WriteData(const QString& path, int sections)
{
    QByteArray d = "SETUP:\t0\t-100\t0\t0\t0\r\n";
    d.reserve(qsizetype(sections) * 90);
    for (int i = 0; i < sections; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 3) {
        case 0:
            d += "CURVE:\tC" + n + "\r\n0\t" + n + "\r\n-10\t12.5\r\n-20\t7\r\n-30\t1\r\nEND-DATA:\r\n";
            break;
        case 1:
            d += "LITH:\tL" + n + "\r\n0\t-40\tsand\r\nSand " + n + ".^0/1/0\r\n-40\t-100\tclay\r\nClay.^0/1/0\r\nEND-DATA:\r\n";
            break;
        default:
            d += "INTERBED:\tI" + n + "\r\n-20\t-22\tshale\t\r\nEND-DATA:\r\n";
            break;
        }
    }
    d += "END-LOG:\r\n";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(d);
}

struct Run {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    double peakMB = 0;
    int status = -1;
};

// Runs the program on the command file and waits for it; what it writes to
// standard error goes to `errors`.
Run Spawn(const QString& batchFile, const QString& home, const QString& errors)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "CORVANE_UNATTENDED"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_SCREEN"), QStringLiteral("1920x1080@96"));
    env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
    std::vector<std::string> envStorage;
    for (const QString& kv : env.toStringList())
        envStorage.push_back(kv.toStdString());
    std::vector<char*> envp;
    for (auto& s : envStorage)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = kProgram;
    std::string arg = (QStringLiteral("BATCH=") + batchFile).toStdString();
    char* argv[] = {program.data(), arg.data(), nullptr};

    Run r;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    const QByteArray errorFile = QFile::encodeName(errors);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return r;
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    r.peakMB = double(u.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = r.status == 0;
    return r;
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = f.readAll().split(' ');
    return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

} // namespace

int main()
{
    if (!QFileInfo(QString::fromLatin1(kProgram)).isExecutable()) {
        std::printf("batch sections benchmark: %s is not built\n", kProgram);
        return 1;
    }
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    std::printf("batch run of many named sections (Corvane7 BATCH= with SAVEFILE, its own process; peak = its maximum "
                "resident set)\n");
    int failures = 0;
    for (int sections : {20000, 40000}) {
        const QString data = dir.filePath(QStringLiteral("Sections%1.dat").arg(sections));
        const QString log = dir.filePath(QStringLiteral("Sections%1.qnt").arg(sections));
        const QString job = dir.filePath(QStringLiteral("Job%1.txt").arg(sections));
        WriteData(data, sections);
        {
            QFile f(job);
            if (f.open(QIODevice::WriteOnly))
                f.write("DATAFILE=" + data.toLocal8Bit() + "\r\nSAVEFILE=" + log.toLocal8Bit() + "\r\n");
        }
        const QString loadBefore = LoadAverage();
        const QString errors = dir.filePath(QStringLiteral("errors%1.txt").arg(sections));
        const Run r = Spawn(job, home, errors);
        const QString loadAfter = LoadAverage();
        const bool written = QFileInfo(log).size() > 0;
        char what[64];
        std::snprintf(what, sizeof what, "%d sections (%.1f MB of data)", sections,
                      double(QFileInfo(data).size()) / 1e6);
        if (!r.ok || !written) {
            QFile e(errors);
            const QByteArray said = e.open(QIODevice::ReadOnly) ? e.readAll().right(2000) : QByteArray();
            std::printf("%-40s FAILED: exit status %d%s\n%s\n", what, r.status, written ? "" : ", no log written",
                        said.constData());
            ++failures;
            continue;
        }
        const bool met = sections != 40000 || r.wall < 10;
        std::printf("%-40s wall %7.2f s   processor %7.2f s   peak %7.1f MB   goal %s%s\n", what, r.wall, r.cpu,
                    r.peakMB, sections == 40000 ? "< 10 s wall" : "-", met ? "" : "   (short)");
        std::printf("%-40s load average before %s, after %s\n", "", qPrintable(loadBefore), qPrintable(loadAfter));
    }
    return failures ? 1 : 0;
}
