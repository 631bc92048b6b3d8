#pragma once
// SIGTERM, SIGINT and SIGHUP as ordinary events: the signal handler only writes a byte
// to a pipe; the event loop reads it and calls the handler, so the program
// closes as it would when the user closes its main window.

#include <functional>

namespace plat {

// Catches the three signals from now on, before the application object exists:
// a signal that comes then waits until a handler is installed. Returns false
// when the pipe cannot be set up.
bool CatchTerminationSignals();

// Installs the handler (replacing an earlier one). Needs a running Qt event
// loop to deliver; returns false when the pipe cannot be set up. An empty
// handler gives the signals their default action back.
bool OnTerminationSignal(std::function<void(int signal)> handler);

// True from the moment a termination signal is caught (set in the signal
// handler itself, so a long job that lets no event through sees it too) or
// an end without the user is asked for (SetEndRequested), until the end is
// refused, and once the display is lost (DisplayLost). Long jobs look at it
// at their progress points: they stop there, remove their temporary files
// and return as after a cancel.
bool EndRequested();
void SetEndRequested(bool on);
// The reason a job that stopped so gives, at the end of its message.
extern const char kStoppedForTheEnd[];

// True once the connection to the window system is broken (the display's
// server ended or the connection was cut). The program learns of that only
// when it next reads its events, and it then ends at once: a long job that
// lets no event through asks here instead, at its progress points, and
// stops, so that the end comes while its work can still be kept. False
// without a display (an offscreen or unattended run).
bool DisplayLost();

} // namespace plat
