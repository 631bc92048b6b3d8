#pragma once
// What a reader of a mapped file holds of it: the pages of [begin, begin +
// size) this process's page table holds (bit 63 of each page's entry in
// /proc/self/pagemap), counted each time a picture reader lets go of the
// pages it passed and when its read ends (the picture file hook).
#include "platform/PictureFile.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace heldpages {

inline qint64 HeldBytes(const void* begin, qint64 size)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) / page;
    const std::uintptr_t last = (std::uintptr_t(begin) + std::uintptr_t(size) + page - 1) / page;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot read /proc/self/pagemap";
        return -1;
    }
    qint64 held = 0;
    std::vector<std::uint64_t> entries(4096);
    for (std::uintptr_t at = first; at < last;) {
        const std::size_t n = std::min<std::size_t>(entries.size(), last - at);
        const ssize_t got = ::pread(fd, entries.data(), n * 8, off_t(at * 8));
        if (got <= 0)
            break;
        for (std::size_t i = 0; i < std::size_t(got) / 8; ++i)
            if (entries[i] >> 63)
                held += qint64(page);
        at += std::size_t(got) / 8;
    }
    ::close(fd);
    return held;
}

// Counts, at each letting go and at the end of a read, the most the reader
// held of what it reads (of the pictures whose name holds `only`, when
// given).
struct HeldCounter {
    int calls = 0;
    qint64 most = 0;
    explicit HeldCounter(const QString& only = QString())
    {
        plat::SetPictureFileHookForTests([this, only](const QString& name, const void* begin, qint64 size) {
            if (!name.contains(only))
                return;
            ++calls;
            most = std::max(most, HeldBytes(begin, size));
        });
    }
    ~HeldCounter() { plat::SetPictureFileHookForTests({}); }
    HeldCounter(const HeldCounter&) = delete;
    HeldCounter& operator=(const HeldCounter&) = delete;
};

} // namespace heldpages
