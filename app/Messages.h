#pragma once

#include "Ending.h"
#include "HidOs.h"
#include "LauncherState.h"
#include "StderrLines.h"

#include <string>

namespace korvanel {

struct PlatformVerdict;
struct StartFailure;

// A node's name and a process's name are the system's or another program's choice: each goes
// into a line through printable(), so it can neither drive the terminal nor forge a line.

// The line that tells the user about a problem of the HID system, without its end.
std::string problemText(const hid::HidProblem &problem);

// Why a launcher cannot be driven, in the words that follow its node.
std::string whyNotDrivable(const LauncherState &state);

// What to do about a launcher that cannot be driven, as lines indented under its own in
// korvanel --list; empty when there is nothing the user can do.
std::string whatToDoAbout(const LauncherState &state);

// The last line of a scripted run during which launchers were present but none could be
// driven; `last` is the latest of them.
std::string undrivenRunText(const LauncherState &last);

// The last line of a scripted run that saw no launcher at all.
std::string noLauncherSeenText();

// The line of an interactive run from a terminal that starts with no launcher.
std::string waitingForLauncherText();

// The line for standard output that could not be written; `error` is the errno, 0 when the
// failure gave none.
std::string writeErrorText(int error);

// The line for a safety net that could not be put in place.
std::string endingSetupFailureText(const EndingSetupFailure &failure);

// Why the requested Qt platforms did not start, in one clause.
std::string startFailureReason(const StartFailure &failure);

// The one line a verdict on the display calls for; empty when it calls for none.
std::string platformVerdictText(const PlatformVerdict &verdict);

} // namespace korvanel
