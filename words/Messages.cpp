#include "Messages.h"

#include "ActivityWords.h"

#include "DecimalText.h"
#include "DirectionWords.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "PrintableText.h"
#include "TargetTable.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace korvanel {

namespace {

const std::string SeeList = "; korvanel --list says what to do";

std::string reason(int error)
{
    return std::strerror(error);
}

// A launcher that cannot be driven, as the HID layer found it when it opened it.
std::string undrivableText(const hid::HidProblem &problem, const LauncherState &state)
{
    return programLine(printable(problem.node) + " " + verdictText(state) + SeeList);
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
        return undrivableText(problem, {problem.node, Drivability::NoAccess, problem.error, 0, {}});
    case Kind::NotOpened:
        // Nothing the user can do is known: --list would only say the same.
        return programLine(printable(problem.node) + " " +
                           verdictText({problem.node, Drivability::Failed, problem.error, 0, {}}));
    case Kind::InUse:
        return undrivableText(
            problem, {problem.node, Drivability::InUse, 0, problem.holderPid, problem.holderName});
    case Kind::NotHeld:
        return programLine("cannot hold " + printable(problem.node) +
                           " for this korvanel alone: " + problem.operation + ": " +
                           reason(problem.error) + "; another program could drive it too");
    case Kind::NoHotplug:
        return programLine("cannot watch for HID devices coming and going: " + problem.operation +
                           ": " + reason(problem.error));
    case Kind::NoDeviceList:
        return programLine("cannot list the HID devices: " + problem.operation + ": " +
                           reason(problem.error));
    case Kind::NoUdevDaemon:
        return programLine("no udev daemon is running: following the kernel's device events and "
                           "looking for launchers every " +
                           std::to_string(hid::DegradedRescanMilliseconds / 1000) + " s");
    case Kind::StopNotWritten:
        return programLine("could not write the stop to the launcher at " +
                           printable(problem.node) + ": it may still be moving");
    case Kind::CommandNotWritten:
        return programLine(commandNotTakenText(problem.node, problem.error));
    case Kind::CommandsWrittenAgain:
        return programLine("the launcher at " + printable(problem.node) + " takes commands again");
    case Kind::NoLastResortStop:
        return programLine("cannot keep a stop ready for the launcher at " +
                           printable(problem.node) +
                           ": should korvanel end or pause abruptly, the launcher may keep moving");
    }
    return programLine("unknown problem with " + printable(problem.node));
}

std::string undrivenRunText(const LauncherState &last)
{
    return programLine("no launcher could be driven: " + printable(last.node) + ": " +
                       whyNotDrivable(last) + SeeList);
}

std::string noLauncherSeenText()
{
    return programLine("no launcher was seen during the run");
}

std::string waitingForLauncherText()
{
    return programLine(noLauncherText());
}

std::string writeErrorText(int error)
{
    return programLine("write error" + (error != 0 ? ": " + reason(error) : std::string()));
}

std::string endingSetupFailureText(const char *call, int signalNumber, int error)
{
    std::string text = call;
    if (signalNumber != 0) {
        const char *abbreviation = sigabbrev_np(signalNumber);
        text += " (signal " +
                (abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(signalNumber)) +
                ")";
    }
    if (error != 0)
        text += ": " + reason(error);
    return programLine("cannot make sure the launcher is stopped on every way out: " + text);
}

std::string signalPipeFailureText(int error)
{
    return programLine("cannot create the signal pipe: " + reason(error));
}

std::string windowProgramFailureText(const std::string &path, int error)
{
    return programLine("cannot start the window (" + printable(path) + "): " + reason(error));
}

std::string watchProgramFailureText(const std::string &path, int error)
{
    return programLine("cannot start the watch (" + printable(path) + "): " + reason(error));
}

std::string noLauncherListedText()
{
    return "No launcher found (USB ID " + usbIdText(LauncherVendorId, LauncherProductId) +
           "). Plug one in, then ask again.\n";
}

std::string fakedKeyReleasesText()
{
    return programLine("the X server keeps faking key releases while keys are held; held keys may "
                       "stutter");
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

std::string platformTroubleText(PlatformTrouble trouble, const StartFailure &failure,
                                const std::string &platformName)
{
    switch (trouble) {
    case PlatformTrouble::None:
        break;
    case PlatformTrouble::NoDisplayNamed:
        return programLine(
            "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); " +
            HowToRunScripted);
    case PlatformTrouble::WindowNotShown:
        return programLine("cannot show the window: " + startFailureReason(failure) + "; " +
                           HowToRunScripted);
    case PlatformTrouble::Headless:
        return programLine("the Qt platform \"" + platformName +
                           "\" shows no window and takes no keys; " + HowToRunScripted);
    case PlatformTrouble::ScriptWithoutWindow:
        return programLine("cannot show the window: " + startFailureReason(failure) +
                           "; running the script without it");
    case PlatformTrouble::NothingStarted:
        return programLine("cannot run even without a window: " + startFailureReason(failure));
    }
    return {};
}

std::string actionText(const PlannedAction &action)
{
    return givenActionText(
        std::visit([](const auto &planned) -> Action { return planned; }, action));
}

std::string outsideSpanText(const AimAt &aim, const std::string &span)
{
    return programLine(actionText(aim) + " is outside the launcher's span (" + span +
                       "); nothing was sent");
}

std::string aimNotCalibratedText()
{
    return programLine(aimNeedsCalibrationText() + "; nothing was sent");
}

namespace {

std::string directionsText(Command direction)
{
    std::string text;
    for (const DirectionWord &word : DirectionWords) {
        if (direction & word.direction)
            text += (text.empty() ? "" : " and ") + std::string(word.stop);
    }
    return text.empty() ? "an" : "the " + text;
}

} // namespace

std::string runFaultText(const RunFault &fault, const PlannedAction &action)
{
    if (fault.failure == RunFailure::NotCalibrated)
        return aimNotCalibratedText();
    return programLine(actionText(action) + ": " + runFaultReason(fault));
}

std::string runFaultReason(const RunFault &fault)
{
    switch (fault.failure) {
    case RunFailure::EndStopNeverShowed:
        if (fault.boundFromTravel)
            return directionsText(fault.direction) +
                   (std::popcount(fault.direction) > 1 ? " end stops" : " end stop") +
                   " never showed in the time its calibration allows; is the launcher blocked, "
                   "or are its end stops not working? If it has got slower, korvanel --calibrate "
                   "measures it again. The launcher is stopped";
        return directionsText(fault.direction) +
               (std::popcount(fault.direction) > 1 ? " end stops" : " end stop") +
               " never showed; is the launcher blocked, or are its end stops not working? The "
               "launcher is stopped";
    case RunFailure::OppositeEndStops:
        return "the launcher shows opposite end stops at once (" +
               directionsText(fault.direction).substr(4) +
               "); its end stops are not working. The launcher is stopped";
    case RunFailure::ImplausibleTravel:
        return "a full travel towards " + directionsText(fault.direction) + " end stop took " +
               std::to_string(fault.measured.count()) + " ms, which no launcher takes (" +
               std::to_string(MinTravel.count()) + " ms to " +
               std::to_string(MaxTravel.count() / 1000) +
               " s); the calibration is not kept. The launcher is stopped";
    case RunFailure::NotFromStop:
        return "the travel towards " + directionsText(fault.direction) +
               " end stop did not start on the opposite end stop, which let go; its end stops "
               "are not working. The calibration is not kept, and the launcher is stopped";
    case RunFailure::EndStopTooEarly:
        return directionsText(fault.direction) + " end stop showed where the launcher was " +
               "reckoned at " + shortDecimalText(std::round(fault.reckoned)) +
               " degrees, too far from it; is that end stop sticking? If the launcher has got "
               "faster, korvanel --calibrate measures it again. The launcher is stopped";
    case RunFailure::NotCalibrated:
        return aimNeedsCalibrationText() + "; nothing was sent";
    case RunFailure::Deadline:
        return "took longer than it can when all goes well; the launcher is stopped";
    }
    return "failed; the launcher is stopped";
}

std::string noLauncherForActionsText()
{
    return programLine("no launcher found; plug one in, then try again (korvanel --list says what "
                       "korvanel sees)");
}

std::string actionsInterruptedText()
{
    return programLine(
        "the window was closed before the actions were done; the launcher is stopped");
}

std::string launcherLostDuringActionsText()
{
    return programLine("the launcher went away before the actions were done");
}

} // namespace korvanel
