#pragma once
// What the benchmarks of the page and the log programs share: a step timed
// on its own in this process (processor time and the peak resident memory
// above what the process held before, set beside their goals), the start of
// the benchmarks that draw without windows, and the steps run each in a
// process of its own (the child's processor time and peak memory from
// wait4, its result written to a file, with the program's folders and
// settings set up in the child as the programs set them up), and the built
// programs run in processes of their own.

#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchsteps {

// ---- a step timed in this process ------------------------------------------

inline double ProcessorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The processor seconds and the peak megabytes above the start of one step.
struct StepCost {
    double cpu = 0, peakMb = 0;
    void keepLarger(const StepCost& o)
    {
        cpu = std::max(cpu, o.cpu);
        peakMb = std::max(peakMb, o.peakMb);
    }
};

template <class Step>
StepCost Measure(Step&& step)
{
    benchmem::PeakMeter meter;
    const double start = ProcessorSeconds();
    step();
    return {ProcessorSeconds() - start, meter.peakAbove()};
}

// The figures beside their goals (the pictures' goals: 600 MB, 20 s).
inline void ReportAgainstGoals(benchmark::State& state, const StepCost& cost, double goalMb = 600,
                               double goalSeconds = 20)
{
    state.counters["peak_mb"] = cost.peakMb;
    state.counters["goal_peak_mb"] = goalMb;
    state.counters["cpu_s"] = cost.cpu;
    state.counters["goal_cpu_s"] = goalSeconds;
}

// A page of one picture (the page takes it) printed to PDF, each run's
// cost beside the goals.
template <class Picture>
void PrintOnePictureToPdf(benchmark::State& state, Picture* picture)
{
    qw::TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    page.Objects.Add(picture);
    QTemporaryDir dir;
    StepCost cost;
    bool ok = true;
    for (auto _ : state)
        cost.keepLarger(Measure([&] { ok = qw::PrintPageToPdf(page, dir.filePath(QStringLiteral("page.pdf"))) && ok; }));
    if (!ok)
        state.SkipWithError("the page was not printed");
    ReportAgainstGoals(state, cost);
}

// The start of the benchmarks that draw without a window: offscreen, the
// screen pinned at 96 dpi, 1920 x 1080; `prepare` makes the inputs before
// any timing.
inline int RunDrawingBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::Screen::pin(96, 1920, 1080);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// ---- steps each in a process of its own -------------------------------------

// What a child step cost and said.
struct ChildRun {
    bool exitedWell = false; // exit status 0 and a result not starting "error"
    double cpu = 0, wall = 0, peakMb = 0;
    std::string text; // what the child wrote, trimmed
};

// Runs `self` again as a child: `self flag outFile args...`; the child
// writes its result to outFile.
inline ChildRun Spawn(const char* self, const char* flag, const QString& outFile, const std::vector<QString>& args)
{
    std::vector<std::string> storage{self, flag, outFile.toStdString()};
    for (const QString& s : args)
        storage.push_back(s.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    ChildRun o;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0)
        return o;
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    o.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.peakMb = double(u.ru_maxrss) / 1024.0;
    o.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        o.text = f.readAll().trimmed().toStdString();
    o.exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0 && o.text.rfind("error", 0) != 0;
    if (!WIFEXITED(status))
        o.text += " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return o;
}

// The program's folders and settings in the child's home, the shipped
// keywords, patterns and symbols named.
inline void SetUpProgram(const QString& home)
{
    InitProgramFolders();
    OpenSettingsFile();
    LoadSettings();
    gLogSettings.FilesKeyWords = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Corvane.Key");
    gLogSettings.FilesVectorPatterns = home + QStringLiteral("/Tarnwick.Pat");
    gLogSettings.FilesVectorSymbols = home + QStringLiteral("/Tarnwick.Sym");
    QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat"), gLogSettings.FilesVectorPatterns);
    QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Sym"), gLogSettings.FilesVectorSymbols);
}

// In a child started by Spawn (argv[1] is `flag`): its result goes to the
// file named by argv[2], its home is a folder beside that file, the screen
// is pinned and the program set up; `step` gets the arguments after the
// file and returns the exit status. -1 when this process is no such child.
inline int RunChildStep(int argc, char** argv, const char* flag,
                        const std::function<int(const std::vector<QString>&)>& step)
{
    if (argc < 3 || std::strcmp(argv[1], flag) != 0)
        return -1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    if (!std::freopen(argv[2], "w", stdout))
        return 2;
    const QString home = QString::fromLocal8Bit(argv[2]) + QStringLiteral(".home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    plat::Screen::pin(96, 1920, 1080);
    QApplication app(argc, argv);
    SetUpProgram(home);
    std::vector<QString> args;
    for (int i = 3; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]));
    const int rc = step(args);
    std::fflush(stdout);
    return rc;
}

// ---- a program run in a process of its own ----------------------------------

// What a program run on its own cost: whether it ran, its exit status, its
// processor time (user and system), its wall time and its peak resident
// memory.
struct ProgramRun {
    bool ran = false;
    int status = -1;
    double cpu = 0, wall = 0, peakMb = 0;
};

// Runs args[0] (looked up in PATH) with the arguments after it, its output
// to /dev/null.
inline ProgramRun RunProgram(const std::vector<std::string>& args)
{
    std::vector<std::string> storage = args;
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    ProgramRun r;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int started = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0)
        return r;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid)
        return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    r.peakMb = double(u.ru_maxrss) / 1024.0;
    return r;
}

} // namespace benchsteps
