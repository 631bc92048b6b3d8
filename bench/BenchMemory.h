#pragma once
// The memory figures of the benchmarks (Linux): the peak resident size of
// the process, its present resident size, and the peak set back to the
// present so that one run's peak can be read on its own.

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace benchmem {

// The peak resident size of the process so far.
inline long PeakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline double PeakMegabytes() { return double(PeakKilobytes()) / 1024.0; }

// The resident size now (/proc/self/statm).
inline double ResidentMegabytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A figure of /proc/self/status in megabytes: "VmRSS" the resident size
// now, "VmHWM" the peak since the last ResetPeak; 0 where there is none.
inline double StatusMegabytes(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    const std::size_t n = std::strlen(key);
    char line[256];
    double mb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            mb = std::strtod(line + n + 1, nullptr) / 1024.0;
            break;
        }
    std::fclose(f);
    return mb;
}

// Sets the peak resident size back to the present one ("5" into clear_refs).
inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The peak above the resident size at its making, the peak set back then.
struct PeakMeter {
    double start = 0;
    PeakMeter()
    {
        ResetPeak();
        start = StatusMegabytes("VmRSS");
    }
    double peakAbove() const { return StatusMegabytes("VmHWM") - start; }
};

} // namespace benchmem
