#pragma once

#include "Aim.h"
#include "KnownPositions.h"
#include "LauncherState.h"
#include "ShownLauncher.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvanel {

// What each state of a launcher is called, worded once for every place that says it: the
// status light, korvanel --list and the lines on standard error. A node's name and a process's
// name are the system's or another program's choice: each goes in through printable(), so it
// can neither drive a terminal nor forge a line.

// "can be driven", or "cannot be driven: " and why, or "served by korvanel (process N, ...)"
// for one the korvanel on the session bus holds, or for a device of another kind with the
// launcher's IDs "not a launcher (" and what shows it ")": what follows the launcher's node.
std::string verdictText(const LauncherState &state);

// Why a launcher cannot be driven, in the words that follow its node.
std::string whyNotDrivable(const LauncherState &state);

// What to do about a launcher that cannot be driven: lines, each with its line end, for
// whoever shows them to indent; empty when there is nothing the user can do.
std::string whatToDoAbout(const LauncherState &state);

// "no launcher found; korvanel takes one as soon as it is plugged in"
std::string noLauncherText();

// That the last command to the launcher at `node` failed with `error`, so it may still move.
std::string commandNotTakenText(const std::string &node, int error);

// A USB ID as lsusb shows it, e.g. "1941:8021".
std::string usbIdText(std::uint16_t vendor, std::uint16_t product);
// A launcher's port as the user types it back, escaped; "-" for one that reports none.
std::string portText(const std::string &port);

// What the status light says: its accessible name, short and with the state, and its text,
// which is the tooltip and the accessible description: the node, why, what to do.
struct LightWords {
    std::string name;
    std::string text;
};

LightWords lightWords(const LauncherState &state);
LightWords noLauncherLightWords();
// The driven launcher did not take the last command (`error`), so it may still be moving.
LightWords commandNotTakenLightWords(const LauncherState &state, int error);
// What the light says for what it shows.
LightWords shownLightWords(const ShownLauncher &shown);

// The window that served other programs lost the session bus: a line of the light's text
// from then on, whatever the state.
std::string busGoneLightText();

// Where the launcher points, the last line of the light's text in an interactive run:
// "pan 112°, tilt 10°" in whole degrees, or "Position unknown: press H to find it." before it
// is known.
std::string positionText(const std::optional<Position> &position);

// What the window's keys for known positions (H, 1 to 9, S) have to say, each a phrase: the
// light shows it as a sentence (noteSentence) above the position, the terminal after
// "korvanel: ".

// Aiming before a calibration.
std::string aimNeedsCalibrationText();
// 1 to 9 and S with a settings file korvanel cannot read; `problem` says why.
std::string targetsUnusableText(const std::string &problem);
// --list, when the settings cannot be read.
std::string calibrationUnknownText(const std::string &problem);
// S before the position is known.
std::string saveNeedsPositionText();
// S kept `target` in the settings file.
std::string targetSavedText(const NamedTarget &target);
// S kept `target`, but the file could not be read back (`problem` says why), so 1 to 9 keep
// the targets they had.
std::string targetSavedUnreadText(const NamedTarget &target, const std::string &problem);
// S could not keep the target; `problem` says why.
std::string targetNotSavedText(const std::string &problem);
// H or an aim key (`key`, as printed on it) stopped before its end; `reason` says why
// (runFaultReason).
std::string keyActionFailedText(char key, const std::string &reason);
// A phrase as the light shows it: a sentence with its full stop.
std::string noteSentence(const std::string &phrase);

// What the dialog of S asks, on a few short lines.
std::string targetNamePromptText();

} // namespace korvanel
