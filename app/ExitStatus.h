#pragma once

namespace korvanel {

// The process's exit statuses. --help lists them from ExitStatusMeanings below; README and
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
// After signal n the process ends as that signal ends it: the shell sees 128 + n.

// What each status means, as --help says it; a long meaning goes on in the next entry, whose
// status is NoStatus.
struct ExitStatusMeaning {
    int status;
    const char *meaning;
};
inline constexpr int NoStatus = -1;
inline constexpr ExitStatusMeaning ExitStatusMeanings[] = {
    {ExitDone, "the run was carried out or the window closed; --list: a launcher can be driven"},
    {ExitDisplayLost, "the display went away"},
    {ExitArgumentError, "an argument, or the settings file, was not acceptable"},
    {ExitNoDisplay, "no display for the window"},
    {ExitNoDrivableLauncher,
     "a launcher was present but could not be driven during a scripted run or"},
    {NoStatus, "actions; --list: no launcher can be driven"},
    {ExitActionUnfinished, "an action did not come to its end: an end stop never showed, a"},
    {NoStatus, "calibration was not believed, an action ran out of time or the window"},
    {NoStatus, "was closed, or aiming found no calibration"},
    {ExitStopNotWritten, "the stop that ends the run never went out: the launcher may still"},
    {NoStatus, "be moving"},
    {ExitWriteFailed, "standard output, or the settings file after a calibration, could not"},
    {NoStatus, "be written"},
    {ExitNoLauncher, "actions, and no launcher to carry them out"},
};

} // namespace korvanel
