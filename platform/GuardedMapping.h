#pragma once
// A file mapped for reading that another program may shorten while it is
// read. Touching a page of a mapping past the file's end would end the
// process with SIGBUS; a guarded mapping instead gets a page of zeros in its
// place, and notes it. The owner asks readPastEnd() when its walk is done
// (or fails) and says that the file changed on disk, naming it.
//
// The guard is a SIGBUS handler installed with the first mapping; a fault
// outside every guarded mapping goes on to the handler that was there
// before (or ends the process as without the guard).

#include <QtGlobal>

namespace plat {

class GuardedMapping {
public:
    GuardedMapping() = default;
    ~GuardedMapping();
    GuardedMapping(const GuardedMapping&) = delete;
    GuardedMapping& operator=(const GuardedMapping&) = delete;

    // Maps the first `size` bytes of the open file `fd` for reading. False
    // (nothing mapped) when the system refuses or every guard is in use; the
    // caller then reads the file instead.
    bool map(int fd, qint64 size);
    void unmap();
    const uchar* data() const { return m_data; }
    // Maps in the pages of [offset, offset + length) ahead of a walk that
    // is about to read them, in one call rather than a fault every few
    // pages (the system reads them from the file first where it must). Only
    // a hint: pages past the end of a shortened file are left alone, and a
    // system without the call has them read ahead instead.
    void touchAhead(qint64 offset, qint64 length) const;
    qint64 size() const { return m_size; }
    // True once a read went past the end of the file since it was mapped:
    // the file was shortened, and those bytes read as zeros.
    bool readPastEnd() const;

private:
    uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_slot = -1;
};

} // namespace plat
