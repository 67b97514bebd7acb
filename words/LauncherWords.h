#pragma once

#include "LauncherState.h"

#include <cstdint>
#include <string>

namespace korvanel {

// What each state of a launcher is called, worded once for every place that says it: the
// status light, korvanel --list and the lines on standard error. A node's name and a process's
// name are the system's or another program's choice: each goes in through printable(), so it
// can neither drive a terminal nor forge a line.

// "can be driven", or "cannot be driven: " and why: what follows the launcher's node.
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

} // namespace korvanel
