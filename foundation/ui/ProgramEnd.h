#pragma once
// Ending the program from outside a command of the user's: a termination
// signal (a logout, a service manager) or "Cancel (Terminate Program)" in a
// message window. The end is carried out the way File > Exit carries it out,
// and only from the program's main event loop itself: every dialog, box and
// popup that is open is cancelled first, and the exit waits until no command
// is still on the stack (an operation that lets events through, a modal
// loop), so that no window is deleted under its own code.

#include <functional>

namespace programend {

// The program's own way of ending (its main window's close, with the save
// questions). Each program installs it while its main window lives and
// removes it (an empty function) before the window goes.
void SetProgramExit(std::function<void()> exit);
bool HasProgramExit();

// The program's main loop: QApplication::exec, marked so that an end asked
// for before or outside it waits for it. Programs call this instead of exec;
// code without a main loop (the test suites) ends from the outermost level
// of events instead.
int RunMainLoop();
// Marks the process as one whose end waits for RunMainLoop (a program's main
// calls it before its start-up, so that an end asked for during the start-up
// is carried out once the main loop runs).
void DeclareMainLoop();

// Asks the program to end. `unattended`: nobody is assumed to be at the
// screen (a signal): every message asked from then on is answered with its
// default answer and written to standard error and the execution log instead
// of a box. A running operation finishes first.
void RequestProgramEnd(bool unattended);
bool ProgramEndRequested();

// SIGTERM and SIGINT request the end, unattended. Needs the application
// object; returns false when the signals cannot be caught.
bool InstallTerminationHandling();

// Events being delivered on the main thread one inside the other; the
// application object counts them.
int& EventDeliveryDepth();

} // namespace programend
