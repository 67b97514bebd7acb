#pragma once

namespace korvanel {

// Stops every claimed launcher on the ways out that the event loop never sees. For
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE and the fault signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) the handler writes the stops and the signal then ends the process
// as it would have. For SIGTSTP, SIGTTIN and SIGTTOU it writes the stops and the process
// stops; after SIGCONT the program's next tick finds the registry's takeWritten() set.
// SIGINT, SIGTERM and SIGHUP are left to the orderly path.
void installLastResortHandlers();

// Writes the stops from an exit handler too, for whoever calls exit() with launchers still
// claimed (Qt does when the display connection breaks). Registered once, however often called;
// call it late, so it runs before the exit handlers registered earlier.
void installLastResortExitHandler();

// Ends the process as signal `signalNumber` does by default, so the parent sees the status
// of that signal (128 + n in a shell). For the orderly path, once the launchers are stopped.
[[noreturn]] void endAsSignal(int signalNumber);

} // namespace korvanel
