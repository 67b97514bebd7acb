#pragma once

namespace korvanel {

// The process's exit statuses. --help words them from words/ExitWords.h; README and
// korvanel(1) list the same, in more words.
inline constexpr int ExitDone = 0;                // the run was carried out
inline constexpr int ExitDisplayLost = 1;         // the display went away (Qt ends the process)
inline constexpr int ExitArgumentError = 10;      // a bad argument or settings file
inline constexpr int ExitNoDisplay = 11;          // an interactive run without a usable display
inline constexpr int ExitNoDrivableLauncher = 12; // launchers seen, none could be driven
inline constexpr int ExitActionUnfinished = 13;   // an action did not come to its end: a stop
                                                  // never showed, time ran out, the window
                                                  // closed, or no calibration to aim by
inline constexpr int ExitStopNotWritten = 14;     // a launcher may still be moving: its stop
                                                  // never went out
inline constexpr int ExitWriteFailed = 15;        // standard output, or the settings file after a
                                                  // calibration, could not be written
inline constexpr int ExitNoLauncher = 16;         // actions, and no launcher to carry them out
inline constexpr int ExitBusTrouble = 17;         // --service: the session bus cannot be reached
                                                  // or its name is taken; a chain: the korvanel
                                                  // serving it does not answer
inline constexpr int ExitCiRefused = 18;          // --watch: the CI refused it (401, a 403 that
                                                  // is no rate limit, 404)
// After signal n the process ends as that signal ends it: the shell sees 128 + n.

} // namespace korvanel
