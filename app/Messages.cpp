#include "Messages.h"

#include "LinuxHidWatcher.h"
#include "PlatformVerdict.h"
#include "PrintableText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvanel {

namespace {

const std::string Prefix = "korvanel: ";

std::string reason(int error)
{
    return std::strerror(error);
}

const std::string HowToRunScripted =
    "to drive the launcher without a window, give a duration in milliseconds and commands, "
    "e.g. korvanel 2000 left fire";

} // namespace

std::string problemText(const hid::HidProblem &problem)
{
    using Kind = hid::HidProblem::Kind;
    switch (problem.kind) {
    case Kind::NoAccess:
        return Prefix + "cannot open " + printable(problem.node) +
               " for reading and writing: " + reason(problem.error) + " (see README: udev rule)";
    case Kind::InUse:
        return Prefix + printable(problem.node) + " is in use by another program" +
               (problem.holderPid > 0 ? " (process " + std::to_string(problem.holderPid) + ")"
                                      : std::string()) +
               "; not driving it";
    case Kind::NoHotplug:
        return Prefix + "cannot watch for HID devices coming and going: " + problem.operation +
               ": " + reason(problem.error);
    case Kind::NoUdevDaemon:
        return Prefix +
               "no udev daemon is running: following the kernel's device events and "
               "looking for launchers every " +
               std::to_string(hid::LinuxHidWatcher::RescanMilliseconds / 1000) + " s";
    case Kind::StopNotWritten:
        return Prefix + "could not write the stop to the launcher at " + printable(problem.node) +
               ": it may still be moving";
    case Kind::CommandNotWritten:
        return Prefix + "cannot write to the launcher at " + printable(problem.node) + ": " +
               reason(problem.error) + "; it may still be moving";
    case Kind::CommandsWrittenAgain:
        return Prefix + "the launcher at " + printable(problem.node) + " takes commands again";
    }
    return Prefix + "unknown problem with " + printable(problem.node);
}

std::string whyNotDrivable(const LauncherState &state)
{
    switch (state.drivability) {
    case Drivability::Drivable:
        return "it can be driven";
    case Drivability::NoAccess:
        return "you may not open it for reading and writing (" +
               reason(state.error != 0 ? state.error : EACCES) + ")";
    case Drivability::InUse:
        if (state.holderPid <= 0)
            return "in use by another process";
        return "in use by process " + std::to_string(state.holderPid) +
               (state.holderName.empty() ? std::string()
                                         : " (" + printable(state.holderName) + ")");
    case Drivability::NoOutputReport:
        return "it has the launcher's IDs but no output report, so it cannot take commands";
    case Drivability::Failed:
        break;
    }
    return "its node cannot be opened" +
           (state.error != 0 ? " (" + reason(state.error) + ")" : std::string());
}

std::string whatToDoAbout(const LauncherState &state)
{
    switch (state.drivability) {
    case Drivability::NoAccess:
        return "  Install korvanel's udev rule, 70-korvanel.rules (the package and cmake "
               "--install\n"
               "  put it in place), then apply it:\n"
               "    sudo udevadm control --reload-rules\n"
               "    sudo udevadm trigger --subsystem-match=hidraw\n"
               "  or unplug the launcher and plug it in again. The rule is for the user at the\n"
               "  machine itself; for other users see the README.\n";
    case Drivability::InUse:
        return "  End that program to drive the launcher from here.\n";
    case Drivability::Drivable:
    case Drivability::NoOutputReport:
    case Drivability::Failed:
        break;
    }
    return {};
}

std::string undrivenRunText(const LauncherState &last)
{
    return Prefix + "no launcher could be driven: " + printable(last.node) + ": " +
           whyNotDrivable(last) + "; korvanel --list says what to do";
}

std::string noLauncherSeenText()
{
    return Prefix + "no launcher was seen during the run";
}

std::string waitingForLauncherText()
{
    return Prefix + "no launcher found; korvanel takes one as soon as it is plugged in";
}

std::string endingSetupFailureText(const EndingSetupFailure &failure)
{
    std::string call = failure.call;
    if (failure.signalNumber != 0) {
        const char *abbreviation = sigabbrev_np(failure.signalNumber);
        call += " (signal " +
                (abbreviation ? "SIG" + std::string(abbreviation)
                              : std::to_string(failure.signalNumber)) +
                ")";
    }
    return Prefix + "cannot make sure the launcher is stopped on every way out: " + call + ": " +
           reason(failure.error);
}

std::string writeErrorText(int error)
{
    return Prefix + "write error" + (error != 0 ? ": " + reason(error) : std::string());
}

std::string startFailureReason(const StartFailure &failure)
{
    std::string text = std::string("the Qt platform") + (failure.several ? "s" : "") + " \"" +
                       failure.platforms + "\" did not start";
    if (failure.details.empty())
        return text;
    text += " (";
    for (std::size_t i = 0; i < failure.details.size(); ++i)
        text += (i > 0 ? "; " : "") + failure.details[i];
    return text + ")";
}

std::string platformVerdictText(const PlatformVerdict &verdict)
{
    switch (verdict.trouble) {
    case PlatformTrouble::None:
        break;
    case PlatformTrouble::NoDisplayNamed:
        return Prefix +
               "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); " +
               HowToRunScripted;
    case PlatformTrouble::WindowNotShown:
        return Prefix + "cannot show the window: " + startFailureReason(verdict.failure) + "; " +
               HowToRunScripted;
    case PlatformTrouble::Headless:
        return Prefix + "the Qt platform \"" + verdict.platformName +
               "\" shows no window and takes no keys; " + HowToRunScripted;
    case PlatformTrouble::ScriptWithoutWindow:
        return Prefix + "cannot show the window: " + startFailureReason(verdict.failure) +
               "; running the script without it";
    case PlatformTrouble::NothingStarted:
        return Prefix + "cannot run even without a window: " + startFailureReason(verdict.failure);
    }
    return {};
}

} // namespace korvanel
