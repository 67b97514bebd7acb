#pragma once

// How korvanel ends, pauses or loses its display without leaving a launcher moving.
//
// The rule: every way out writes the stop to each claimed launcher before anything else, a
// line on standard error included. Only SIGKILL, SIGSTOP and power loss give no chance.
//
// Who writes the stop, for each ending:
// - The deadline, a closed window, SIGINT/SIGTERM/SIGHUP while the window runs: the orderly
//   path on the GUI thread (ui/Unit1: the tick, FormClose), which writes the stop, tries it
//   again for a moment when it fails (makeSureStopped) and then leaves the event loop. The
//   signals reach the loop through SignalCatcher, whose handler records the first of them
//   (caughtEndingSignal) and writes a byte to a pipe; the process then ends by that signal,
//   so a shell sees 128+n and stops an `a && b` chain.
// - The session bus lost (its daemon died): the orderly path too. ActionService stops the
//   running call's chain as when its caller leaves; korvanel --service then lets the launcher
//   go and only then says so, ending with 17, while the window goes on with its keys.
// - A signal after the event loop has ended (the run is over but the process lives on for a
//   moment): stopCatching() turns SIGINT/SIGTERM/SIGHUP into last-resort signals, and main
//   ends by the one caught before, if any. Either way it is 128+n, never 0.
// - Every other signal whose default action ends the process (SIGQUIT, SIGSEGV, SIGXFSZ, the
//   real-time ones, ...): its last-resort handler writes the stops, restores the default and
//   raises the signal again, so the process ends as the signal would have ended it.
// - SIGTSTP, SIGTTIN, SIGTTOU: the stops, then the process stops. After SIGCONT the window
//   (TwPindle::notePause, before any tick, report or action goes on) finds
//   LastResortStop::takeWritten() set, with the time the stops went out: an action and the
//   position carry on from that moment, and the tick sends the command in force again after
//   looking at the recorded ending signal and the deadline, so a job killed while stopped
//   sends nothing but a stop.
// - exit() behind the program's back (Qt does it when the X connection breaks): the exit
//   handler writes the stops. Qt's Wayland client uses _exit() instead, which runs no
//   handler, but it warns first: the Qt message handler (QtMessages) writes the stops when a
//   warning says the display connection broke, before the warning is printed.
// - An event loop held up (a flood of calls from other programs on the session bus, a slow
//   disk under the settings file): not an ending, but the end of a timed move or shot would
//   come late. Each is kept by link/DeadlineStop on a thread of its own, which writes the stop
//   with write(2) to a duplicate of the launcher's descriptor should the loop not have replaced
//   the command in time; it only ever writes a stop, so it needs no word with the paths here.
// - Standard error or standard output that blocks (a full pipe nobody reads, a terminal held
//   with Ctrl+S, a hung disk): what is written there goes out on a thread of its own
//   (DetachedWriter, behind StderrLines and StdoutText), so no write to it holds up the
//   thread that drives the launcher. Lines stderr cannot take in time are dropped at the end;
//   a chain's standard output is waited for once the launcher is stopped, a signal still
//   ending the wait.
//
// Async-signal safety: a handler calls only write(2), sigaction, raise, pthread_sigmask and
// lock-free atomics. LastResortStop keeps, per claimed launcher, the open descriptor and a stop
// report made in advance in fixed slots, so writing the stops allocates and locks nothing and
// works from any thread, a crashed one included (on an alternate stack).
//
// What is not guaranteed: SIGKILL, SIGSTOP, power loss; and a USB write that the kernel itself
// holds up: each write of the stop may wait up to the kernel's 5 s USB timeout, and the
// last-resort stop tries each launcher up to three times.

#include <optional>
#include <string_view>

namespace korvanel {

// A safety net that could not be put in place: the call, the signal (0 for none) and errno
// (0 when the call sets none, as atexit).
struct EndingSetupFailure {
    const char *call;
    int signalNumber;
    int error;

    // The call by its name: the same literal need not have one address in every object file.
    bool operator==(const EndingSetupFailure &other) const
    {
        return std::string_view(call ? call : "") ==
                   std::string_view(other.call ? other.call : "") &&
               signalNumber == other.signalNumber && error == other.error;
    }
};

// Installs the last-resort handlers for every signal whose default action ends or stops the
// process, except those ignored from the start (a script's background job ignores SIGINT and
// SIGQUIT, and they stay ignored). Call first thing in main. Returns the first failure, if
// any; the others are still tried.
std::optional<EndingSetupFailure> installLastResortHandlers();

// Writes the stops from an exit handler too, for whoever calls exit() with launchers still
// claimed. Registered once, however often called; call it late, so it runs before the exit
// handlers registered earlier (Qt's, and the one that lets queued stderr lines out). Returns
// the failure when atexit could not register it, every call alike.
std::optional<EndingSetupFailure> installLastResortExitHandler();

// The first of SIGINT, SIGTERM and SIGHUP caught since the SignalCatcher was made; 0 for none.
// Any thread.
int caughtEndingSignal() noexcept;

// After the event loop has ended: from now on SIGINT, SIGTERM and SIGHUP end the process at
// once as the last-resort handlers do. Returns the signal caught before, 0 for none.
int stopCatching() noexcept;

// Ends the process as signal `signalNumber` does by default, so the parent sees the status
// of that signal (128 + n in a shell). For the orderly path, once the launchers are stopped.
// Async-signal-safe.
[[noreturn]] void endAsSignal(int signalNumber) noexcept;

// For the handlers in this folder: writes the stops and ends the process by `signalNumber`.
// Async-signal-safe.
[[noreturn]] void endByLastResort(int signalNumber) noexcept;

} // namespace korvanel
