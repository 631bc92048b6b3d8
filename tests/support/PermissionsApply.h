#pragma once
// While one lives, the permission bits stop this thread as they stop any
// user: the tests run as root, whose capabilities to read and write past
// the permission bits leave the thread's effective set (they stay
// permitted and come back when it goes). A file without read permission is
// then a file that truly cannot be read, and a read-only file one that
// truly cannot be written.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test {

class PermissionsApply {
public:
    PermissionsApply()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_kept) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_kept[0], m_kept[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsApply()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_kept);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_kept[2]{};
    bool m_lowered = false;
};

} // namespace test
