#pragma once

#include "KnownPositions.h"
#include "SettingsKeys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

// The calibration before --calibrate has run: the table's Travel line, and what aiming says.
inline constexpr const char *NotCalibratedText = "not calibrated: run korvanel --calibrate";

// The unit after a value: "ms" or "degrees".
std::string unitText(Unit unit);

// A Travel line of --targets: the times of the launcher at `port` (empty: no port to name),
// none when it has not been calibrated.
struct TravelLine {
    std::string port;
    std::optional<TravelTimes> travel;

    bool operator==(const TravelLine &) const = default;
};

// The Travel line of the launcher at `port` (travelFor): named by its port when the times are
// its own, or when it has none; the plain [travel] stands without a port.
TravelLine travelLineOf(const KnownPositions &positions, const std::string &port,
                        bool onlyLauncher);

// What korvanel --targets prints: where the settings are, the calibration (`travel`, a line
// each, the port first where there is one), the span and the shot, then the targets in the
// file's order as a table, names and degrees left-aligned in columns. Every line ends with a
// newline and none with a space.
std::string targetTable(const KnownPositions &positions, const std::vector<TravelLine> &travel,
                        std::string_view settingsFile);

} // namespace korvanel
