#pragma once
// The status interface long operations report through: a message per stage,
// progress in loops, a Cancel test, and hiding at the end. The status window
// installs itself as the sink; without one, messages go to the log sink only.

#include <QString>

namespace plat {

class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void statusMessage(const QString& text) = 0;
    virtual void showProgress(double fraction) = 0; // 0..1, clamped by the caller
    virtual bool cancelRequested() = 0;
    virtual void hideStatus() = 0;
};

// The installed sink (not owned); nullptr for none.
void SetStatusSink(StatusSink* sink);
StatusSink* CurrentStatusSink();

} // namespace plat
