#pragma once

namespace korvanel {

// The process's exit statuses; README and korvanel(1) list the same.
inline constexpr int ExitDone = 0;                // the run was carried out
inline constexpr int ExitDisplayLost = 1;         // the display went away (Qt ends the process)
inline constexpr int ExitArgumentError = 10;      // a bad argument
inline constexpr int ExitNoDisplay = 11;          // an interactive run without a usable display
inline constexpr int ExitNoDrivableLauncher = 12; // launchers seen, none could be driven
inline constexpr int ExitStopNotWritten = 14;     // a launcher may still be moving: its stop
                                                  // never went out
inline constexpr int ExitWriteFailed = 15;        // standard output could not be written
// After signal n the process ends as that signal ends it: the shell sees 128 + n.

} // namespace korvanel
