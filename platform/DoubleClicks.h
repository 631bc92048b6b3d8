#pragma once
// Double clicks decided by the input's own time: the timestamps the window
// system gives its mouse events (milliseconds), as it decides its own double
// clicks. How long the program takes to handle a press plays no part.

#include <cstdint>

namespace plat {

class DoubleClicks {
public:
    // A press at `ms`: whether it is the second press of a double click (at
    // most `intervalMs` after the press before it). A double-click event that
    // acts as the press (see IsEchoOfPress) is one whatever the time.
    bool Press(std::int64_t ms, int intervalMs, bool doubleClickEvent = false)
    {
        NotePress(ms);
        const bool result = doubleClickEvent || (m_hasLast && ms >= m_last && ms - m_last <= intervalMs);
        m_hasLast = true;
        m_last = ms;
        return result;
    }
    // A press at `ms` came, whether or not it reaches Press.
    void NotePress(std::int64_t ms)
    {
        m_seen = true;
        m_seenAt = ms;
    }
    // A press without a time of its own (given by code, not a hand): never a
    // double click, nor the first press of one.
    void UntimedPress()
    {
        m_seen = false;
        m_hasLast = false;
    }
    // The window system follows the second press of a double click with a
    // double-click event of the same time: that press has acted already. A
    // double-click event without such a press before it is the double click.
    bool IsEchoOfPress(std::int64_t ms) const { return m_seen && m_seenAt == ms; }
    // After a double click has acted, the next press starts a new click.
    void Forget() { m_hasLast = false; }

private:
    bool m_seen = false;
    std::int64_t m_seenAt = 0;
    bool m_hasLast = false;
    std::int64_t m_last = 0;
};

} // namespace plat
