/*
 * Holds the text for the exit statuses as constant rows, which exitStatusLines() in HelpWords.cpp
 * turns into lines of --help in the order they stand here.
 */
#pragma once

#include "ExitStatus.h"

namespace korvanel {

// What each status means, as --help says it; a long meaning goes on in the next entry, whose
// status is NoStatus.
struct ExitStatusMeaning {
    int status;
    const char *meaning;
};
// Outside 0 to 255, the range a parent process can see as an exit status, so a row that only
// continues a text is not mistaken for a status of its own.
inline constexpr int NoStatus = -1;
// Each row becomes one line behind seven columns of indent and status, so a long meaning is broken
// by hand. A continuation must stand directly under its row, since nothing but the order ties the
// two together.
inline constexpr ExitStatusMeaning ExitStatusMeanings[] = {
    {ExitDone, "the run was carried out or the window closed; --list: a launcher can be driven"},
    {ExitDisplayLost, "the display went away"},
    {ExitArgumentError, "an argument, or the settings file, was not acceptable"},
    {ExitNoDisplay, "no display for the window, or the window could not be started"},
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
    {ExitBusTrouble, "--service: no session bus, another program serves korvanel's name, or"},
    {NoStatus, "its settings file cannot be read; actions: the korvanel serving it does"},
    {NoStatus, "not answer"},
    {ExitCiRefused, "--watch: the CI refused the watch: not authorised (401), forbidden"},
    {NoStatus, "(403, not a rate limit) or no such project or job (404)"},
};

} // namespace korvanel
