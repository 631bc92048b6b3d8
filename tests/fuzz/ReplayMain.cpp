// Replays corpus files through a harness without libFuzzer, as the normal
// test run does:
//
//   fuzz_<harness> FILE-OR-FOLDER...
//
// Every file (folders are walked) goes through LLVMFuzzerTestOneInput once.
// A watchdog ends the run with the name of the input when one input takes
// longer than FUZZ_REPLAY_SECONDS (60) of processor time or the process holds
// more than FUZZ_REPLAY_RSS_MB (2048) megabytes, so a hang or a blow-up fails
// the test instead of stalling it. Processor time does not grow with the
// other tests that share the machine; an input that waits instead of working
// is stopped after six times the limit on the clock.

#include <QByteArray>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::atomic<std::int64_t> gStartedMs{-1};
std::atomic<std::int64_t> gStartedCpuMs{-1};
std::atomic<int> gCurrent{-1};
QStringList gFiles;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time of every thread of the process.
std::int64_t CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

long ResidentMb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

int EnvInt(const char* name, int def)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

[[noreturn]] void Fail(const char* what, long value)
{
    const int i = gCurrent.load();
    std::fprintf(stderr, "\n*** %s (%ld) replaying %s\n", what, value,
                 i >= 0 ? qPrintable(gFiles[i]) : "(set-up)");
    std::fflush(stderr);
    _exit(1);
}

void Watchdog(int seconds, int megabytes)
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::int64_t started = gStartedMs.load(), startedCpu = gStartedCpuMs.load();
        if (startedCpu >= 0 && CpuMs() - startedCpu > std::int64_t(seconds) * 1000)
            Fail("input took more processor time than the limit in seconds", seconds);
        if (started >= 0 && NowMs() - started > std::int64_t(seconds) * 6000)
            Fail("input waited longer than six times the limit in seconds", seconds);
        const long rss = ResidentMb();
        if (rss > megabytes)
            Fail("memory above the limit in megabytes", rss);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The files are listed first: the set-up may change the current folder.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList found;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(QFileInfo(arg).absoluteFilePath(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            std::sort(found.begin(), found.end());
        } else {
            found << QFileInfo(arg).absoluteFilePath();
        }
        gFiles << found;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (gFiles.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::thread(Watchdog, EnvInt("FUZZ_REPLAY_SECONDS", 60), EnvInt("FUZZ_REPLAY_RSS_MB", 2048)).detach();
    for (int i = 0; i < gFiles.size(); ++i) {
        QFile f(gFiles[i]);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(gFiles[i]));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        gCurrent = i;
        QElapsedTimer t;
        t.start();
        const std::int64_t cpu = CpuMs();
        gStartedCpuMs = cpu;
        gStartedMs = NowMs();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        gStartedMs = -1;
        gStartedCpuMs = -1;
        std::printf("%6lld ms (%lld ms processor)  %s\n", static_cast<long long>(t.elapsed()),
                    static_cast<long long>(CpuMs() - cpu), qPrintable(gFiles[i]));
        std::fflush(stdout);
    }
    std::printf("%d inputs replayed\n", int(gFiles.size()));
    return 0;
}
