/*
 * Maps files read-only and records each live mapping's address range in a process-wide slot table,
 * which the SIGBUS handler searches. map() claims a slot, maps the file and publishes the range; a
 * fault inside it is then answered with a page of zeros and counted in the slot's hits, which
 * readPastEnd() looks at. unmap() withdraws the range before giving back the memory and the slot,
 * so readPastEnd() must be asked before it.
 */
#include "platform/GuardedMapping.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

// A zero begin makes the handler pass over the slot; used is the separate claim that keeps two
// mappings from sharing it, and is set before the range is published.
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<int> hits{0};
    std::atomic<bool> used{false};
};

constexpr int kSlots = 256;
Slot gSlots[kSlots];
std::uintptr_t gPage = 4096;
struct sigaction gPrevious {};

// Runs inside the signal: only atomics and system calls.
void OnBusError(int sig, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    for (Slot& s : gSlots) {
        const std::uintptr_t b = s.begin.load(std::memory_order_acquire);
        if (b == 0 || at < b || at >= s.end.load(std::memory_order_acquire))
            continue;
        // A page of zeros takes the place of the page the file no longer
        // has; the read that faulted runs again and finds it.
        const std::uintptr_t page = at & ~(gPage - 1);
        // MAP_FIXED replaces the page at the very address that faulted. If that fails, the fault
        // goes on to the earlier handler.
        const long r = ::syscall(SYS_mmap, page, gPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (r != -1) {
            s.hits.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        break;
    }
    // Not a guarded mapping: whatever handled the signal before does.
    if ((gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(sig, info, context);
        return;
    }
    if (!(gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN &&
        gPrevious.sa_handler) {
        gPrevious.sa_handler(sig);
        return;
    }
    // The default: the fault comes again and ends the process.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGBUS, &dfl, nullptr);
}

void InstallGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0)
            gPage = std::uintptr_t(page);
        struct sigaction sa {};
        sa.sa_sigaction = OnBusError;
        // SA_NODEFER keeps SIGBUS deliverable while the handler, or the earlier one it calls, is
        // running.
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &gPrevious);
    });
}

} // namespace

GuardedMapping::~GuardedMapping() { unmap(); }

bool GuardedMapping::map(int fd, qint64 size)
{
    unmap();
    if (fd < 0 || size <= 0)
        return false;
    InstallGuard();
    int slot = -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (gSlots[i].used.compare_exchange_strong(expected, true)) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return false;
    void* p = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        gSlots[slot].used.store(false);
        return false;
    }
    Slot& s = gSlots[slot];
    s.hits.store(0);
    s.end.store(reinterpret_cast<std::uintptr_t>(p) + std::uintptr_t(size), std::memory_order_release);
    // begin is stored last, so a handler that sees it set also sees the end belonging to it.
    s.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    m_data = static_cast<uchar*>(p);
    m_size = size;
    m_slot = slot;
    return true;
}

void GuardedMapping::unmap()
{
    if (!m_data)
        return;
    Slot& s = gSlots[m_slot];
    // The range is withdrawn before munmap because the system may hand these addresses to another
    // mapping; used is cleared last, so that no other map() claims the slot while it is being
    // emptied.
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    ::munmap(m_data, std::size_t(m_size));
    s.used.store(false, std::memory_order_release);
    m_data = nullptr;
    m_size = 0;
    m_slot = -1;
}

void GuardedMapping::touchAhead(qint64 offset, qint64 length) const
{
    if (!m_data || length <= 0 || offset >= m_size)
        return;
    // madvise needs a page-aligned start: with 4096-byte pages, offset 5000 and length 100 give
    // from 4096 and to 5100, so n is 1004.
    const qint64 from = std::max<qint64>(offset, 0) / qint64(gPage) * qint64(gPage);
    const qint64 to = std::min(m_size, offset + length);
    if (to <= from)
        return;
    void* at = m_data + from;
    const std::size_t n = std::size_t(to - from);
#ifdef MADV_POPULATE_READ
    if (::madvise(at, n, MADV_POPULATE_READ) == 0)
        return;
#endif
    ::madvise(at, n, MADV_WILLNEED);
}

bool GuardedMapping::readPastEnd() const
{
    return m_slot >= 0 && gSlots[m_slot].hits.load(std::memory_order_relaxed) > 0;
}

} // namespace plat
