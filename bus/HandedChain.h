#pragma once

#include "ActionSetup.h"
#include "BusWords.h"
#include "ServedSettings.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// A chain from the command line, as it is handed to the korvanel that serves the session bus:
// cut at each --targets, which the command prints itself from its own settings. The command
// has made the chain ready from its own settings file, so what it sends is what it resolved:
// each target as its degrees, and the launcher it chose as `--device` before the actions.
struct HandedPart {
    bool showTargets = false;
    std::vector<std::string> actions; // for Run, as the command line spells them
    std::size_t count = 0;            // the part's actions, which Run's reply says were done
    // The longest the part may take when all goes well (chainDeadline); past it, and a margin,
    // its reply is not coming.
    std::chrono::milliseconds deadline{0};
    bool calibrates = false; // one of its actions is --calibrate, which keeps its times
};

std::vector<HandedPart> handedParts(const ActionSetup &setup);

// The launcher a handed chain names, as --device takes it: its port, or its node when it
// reports no port; empty when the command was given no choice and saw no port.
std::string handedLauncher(const ActionSetup &setup);

// What the serving korvanel would go by now (its Settings property), from its settings file
// and the launcher a call would drive.
ServedSettings servedSettingsOf(const KnownPositionsFile &file, const LauncherPick &pick);

// Where the serving korvanel would carry the chain out otherwise than the command's own
// settings say, looking only at what the chain uses: the span for an aim, the shot for a shot,
// the travel times for homing and aiming before any calibration, and the settings file for a
// calibration, which keeps its times there.
std::optional<ServedDifference> settingsDiffer(const ActionSetup &setup,
                                               const ServedSettings &served);

} // namespace korvanel
