#include "LauncherWords.h"

#include "DecimalText.h"
#include "PrintableText.h"
#include "TargetTable.h"
#include "TargetWords.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korvanel {

namespace {

// The degree sign, in UTF-8 as every text of the program.
const std::string Degrees = "\u00b0";

std::string reason(int error)
{
    return std::strerror(error);
}

std::string holderText(const LauncherState &state)
{
    if (state.holderPid <= 0)
        return "another process";
    return "process " + std::to_string(state.holderPid) +
           (state.holderName.empty() ? std::string() : " (" + printable(state.holderName) + ")");
}

// The korvanel that serves a launcher: its process and which front it is.
std::string serverText(const LauncherState &state)
{
    return "korvanel (process " + std::to_string(state.holderPid) + ", " +
           (state.servedBy == BusFront::Window ? "the window" : "korvanel --service") + ")";
}

// A phrase that opens a text of its own.
std::string sentence(std::string phrase)
{
    if (!phrase.empty())
        phrase.front() =
            static_cast<char>(std::toupper(static_cast<unsigned char>(phrase.front())));
    return phrase;
}

// What in a device's reports shows it is not the launcher.
std::string shapeText(ReportShape shape)
{
    switch (shape) {
    case ReportShape::Numbered:
        return "it numbers its reports";
    case ReportShape::NoCommandReport:
        return "it has no output report for a command";
    case ReportShape::NoInputReport:
        return "it has no input report";
    case ReportShape::ShortInputReport:
        return "its input report has no room for the end stops";
    case ReportShape::Unknown:
        return "its report descriptor cannot be read";
    case ReportShape::Launcher:
        break;
    }
    return "its reports are a launcher's";
}

} // namespace

std::string verdictText(const LauncherState &state)
{
    if (state.drivability == Drivability::Drivable)
        return "can be driven";
    if (state.drivability == Drivability::NotALauncher)
        return "not a launcher (" + shapeText(state.shape) + ")";
    if (state.drivability == Drivability::HolderUnknown)
        return "can be driven unless another program holds it: " + whyNotDrivable(state);
    if (state.drivability == Drivability::Served)
        return whyNotDrivable(state);
    return "cannot be driven: " + whyNotDrivable(state);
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
        return "in use by " + holderText(state);
    case Drivability::NotALauncher:
        return "it is not a launcher: " + shapeText(state.shape);
    case Drivability::NoDescriptor:
        return "its report descriptor cannot be read" +
               (state.error != 0 ? " (" + reason(state.error) + ")" : std::string());
    case Drivability::HolderUnknown:
        return "korvanel cannot tell, as the lock table (/proc/locks) cannot be read (" +
               reason(state.error) + ")";
    case Drivability::Served:
        return "served by " + serverText(state);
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
        return "Install korvanel's udev rule, 70-korvanel.rules (the package and cmake --install\n"
               "put it in place), then apply it:\n"
               "  sudo udevadm control --reload-rules\n"
               "  sudo udevadm trigger --subsystem-match=hidraw\n"
               "or unplug the launcher and plug it in again. The rule is for the user at the\n"
               "machine itself; for other users see the README.\n";
    case Drivability::InUse:
        return "End that program to drive the launcher from here.\n";
    case Drivability::Served:
        if (state.servedBy == BusFront::Window)
            return "Actions are handed to that window; closing the window lets the launcher go.\n";
        return "Actions are handed to it; the window and the timed form take the launcher over\n"
               "from it. To end the service: systemctl --user stop korvanel, or kill " +
               std::to_string(state.holderPid) + ".\n";
    case Drivability::Drivable:
    case Drivability::NotALauncher:
    case Drivability::NoDescriptor:
    case Drivability::Failed:
    case Drivability::HolderUnknown:
        break;
    }
    return {};
}

std::string noLauncherText()
{
    return "no launcher found; korvanel takes one as soon as it is plugged in";
}

std::string commandNotTakenText(const std::string &node, int error)
{
    return "cannot write to the launcher at " + printable(node) + ": " + reason(error) +
           "; it may still be moving";
}

std::string portText(const std::string &port)
{
    return port.empty() ? "-" : printable(port);
}

std::string usbIdText(std::uint16_t vendor, std::uint16_t product)
{
    char text[10];
    std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(vendor),
                  static_cast<unsigned>(product));
    return text;
}

LightWords lightWords(const LauncherState &state)
{
    const std::string node = "Launcher at " + printable(state.node) + " ";
    if (state.drivability == Drivability::Drivable)
        return {"Launcher: ready", node + verdictText(state) + "."};
    if (state.drivability == Drivability::HolderUnknown)
        return {"Launcher: perhaps ready", node + verdictText(state) + "."};
    std::string text = node + verdictText(state) + ".";
    if (std::string advice = whatToDoAbout(state); !advice.empty()) {
        advice.pop_back();
        text += "\n" + advice;
    }
    if (state.drivability == Drivability::Served)
        return {"Launcher: served by korvanel", text};
    return {"Launcher: cannot drive", text};
}

LightWords noLauncherLightWords()
{
    return {"Launcher: none", sentence(noLauncherText()) + "."};
}

LightWords commandNotTakenLightWords(const LauncherState &state, int error)
{
    return {"Launcher: not answering", sentence(commandNotTakenText(state.node, error)) +
                                           ".\nkorvanel tries again at each tick."};
}

std::string busGoneLightText()
{
    return "The session bus went away: other programs can no longer drive the launcher "
           "through this window.";
}

std::string positionText(const std::optional<Position> &position)
{
    if (!position)
        return "Position unknown: press H to find it.";
    return "pan " + std::to_string(std::lround(position->pan)) + Degrees + ", tilt " +
           std::to_string(std::lround(position->tilt)) + Degrees;
}

std::string aimNeedsCalibrationText()
{
    return std::string("aiming needs the launcher's travel times, and it is ") + NotCalibratedText +
           " first";
}

std::string targetsUnusableText(const std::string &problem)
{
    return "the targets cannot be used, as the settings cannot be read: " + problem;
}

std::string calibrationUnknownText(const std::string &problem)
{
    return "whether the launchers are calibrated is not known, as the settings cannot be read: " +
           problem;
}

std::string saveNeedsPositionText()
{
    return "where the launcher points is not known yet: press H to find it, then S to save it";
}

std::string targetSavedText(const NamedTarget &target)
{
    return "target " + printable(target.name) + " saved: pan " + shortDecimalText(target.pan) +
           Degrees + ", tilt " + shortDecimalText(target.tilt) + Degrees;
}

std::string targetSavedUnreadText(const NamedTarget &target, const std::string &problem)
{
    return targetSavedText(target) + ", but the settings cannot be read back: " + problem +
           "; 1 to 9 keep the targets they had";
}

std::string targetNotSavedText(const std::string &problem)
{
    return "the target was not saved: " + problem;
}

std::string keyActionFailedText(char key, const std::string &reason)
{
    return std::string("key ") + key + ": " + reason;
}

std::string noteSentence(const std::string &phrase)
{
    if (phrase.empty() || phrase.back() == '.' || phrase.back() == '?')
        return sentence(phrase);
    return sentence(phrase) + ".";
}

std::string targetNamePromptText()
{
    return std::string("Save where the launcher points as the target named\n(") +
           TargetNameRuleText + ").\nA target of that name is replaced.";
}

LightWords shownLightWords(const ShownLauncher &shown)
{
    switch (shown.kind) {
    case ShownLauncher::Kind::None:
        return noLauncherLightWords();
    case ShownLauncher::Kind::Launcher:
        return lightWords(shown.state);
    case ShownLauncher::Kind::NotTaken:
        return commandNotTakenLightWords(shown.state, shown.error);
    }
    return noLauncherLightWords();
}

} // namespace korvanel
