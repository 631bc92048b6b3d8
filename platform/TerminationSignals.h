#pragma once
// SIGTERM and SIGINT as ordinary events: the signal handler only writes a byte
// to a pipe; the event loop reads it and calls the handler, so the program
// closes as it would when the user closes its main window.

#include <functional>

namespace plat {

// Catches both signals from now on, before the application object exists:
// a signal that comes then waits until a handler is installed. Returns false
// when the pipe cannot be set up.
bool CatchTerminationSignals();

// Installs the handler (replacing an earlier one). Needs a running Qt event
// loop to deliver; returns false when the pipe cannot be set up. An empty
// handler gives both signals their default action back.
bool OnTerminationSignal(std::function<void(int signal)> handler);

} // namespace plat
