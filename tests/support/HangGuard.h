#pragma once
// A bound on a test step that could block for good (a pipe opened for
// reading waits for a writer; a device such as /dev/zero never ends): past
// the bound the test binary ends with a message naming the step and a
// failing exit status, so the suite reports a failure instead of waiting for
// ctest's own time-out. One guard at a time; it is lifted when it goes.

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace test {

class HangGuard {
public:
    HangGuard(unsigned seconds, const char* step)
    {
        Step() = step;
        std::signal(SIGALRM, &HangGuard::Fire);
        ::alarm(seconds);
    }
    ~HangGuard()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static const char*& Step()
    {
        static const char* step = "";
        return step;
    }
    static void Fire(int)
    {
        // Only calls that are safe in a signal handler.
        static const char head[] = "\nFAILED: still blocked past the guard's bound: ";
        ssize_t ignored = ::write(2, head, sizeof head - 1);
        ignored = ::write(2, Step(), std::strlen(Step()));
        ignored = ::write(2, "\n", 1);
        (void)ignored;
        ::_exit(124);
    }
};

} // namespace test
