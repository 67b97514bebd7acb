#pragma once

#include "ActionRun.h"
#include "HidOs.h"
#include "LauncherState.h"
#include "LauncherWords.h"
#include "PlatformTrouble.h"
#include "ProgramLine.h"

#include <string>

namespace korvanel {

// The program's lines for the terminal, each without its end; the states of a launcher are
// worded in LauncherWords, and these lines say them in those words. A node's name and a
// process's name go in through printable(), as there.

// The line that tells the user about a problem of the HID system.
std::string problemText(const hid::HidProblem &problem);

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

// korvanel --list's answer when the system shows no launcher, with its line end.
std::string noLauncherListedText();

// The line for an X server that will not stop faking key releases for held keys.
std::string fakedKeyReleasesText();

// The line for a safety net that could not be put in place: the call that failed, the signal
// it was for (0 for none) and its errno (0 for a call that sets none).
std::string endingSetupFailureText(const char *call, int signalNumber, int error);

// The line for the pipe that carries SIGINT, SIGTERM and SIGHUP to the window: `error` is why
// it could not be made.
std::string signalPipeFailureText(int error);

// The line for the window's program (korvanel-window) that could not be started: `path` is
// where it was looked for last, `error` the errno of that exec.
std::string windowProgramFailureText(const std::string &path, int error);
// korvanel-watch, which --watch runs in, could not be started: `path` the last tried, the
// errno why.
std::string watchProgramFailureText(const std::string &path, int error);

// Why the requested Qt platforms did not start, in one clause.
std::string startFailureReason(const StartFailure &failure);

// The one line a trouble with the display calls for; empty when it calls for none.
// `platformName` is what Qt started on.
std::string platformTroubleText(PlatformTrouble trouble, const StartFailure &failure,
                                const std::string &platformName);

// An action as the command line gives it, e.g. "--aim 120.5,10" or "--fire 2".
std::string actionText(const PlannedAction &action);

// An aim the span of the settings does not reach; `span` says it in words.
std::string outsideSpanText(const AimAt &aim, const std::string &span);

// An aim asked for before any calibration.
std::string aimNotCalibratedText();

// Why a chain of actions stopped before its end: `action` is the one that was running.
std::string runFaultText(const RunFault &fault, const PlannedAction &action);

// Why an action stopped before its end, in the words that follow the action, e.g. "took longer
// than it can when all goes well; the launcher is stopped".
std::string runFaultReason(const RunFault &fault);

// A chain of actions with no launcher to carry it out.
std::string noLauncherForActionsText();

// The window was closed before the chain was done.
std::string actionsInterruptedText();

// The driven launcher went away before the chain was done.
std::string launcherLostDuringActionsText();

} // namespace korvanel
