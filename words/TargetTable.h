#pragma once

#include "KnownPositions.h"
#include "SettingsKeys.h"

#include <string>
#include <string_view>

namespace korvanel {

// The calibration before --calibrate has run: the table's Travel line, and what aiming says.
inline constexpr const char *NotCalibratedText = "not calibrated: run korvanel --calibrate";

// The unit after a value: "ms" or "degrees".
std::string unitText(Unit unit);

// What korvanel --targets prints: where the settings are, the calibration, the span and the
// shot, then the targets in the file's order as a table, names and degrees left-aligned in
// columns. Every line ends with a newline and none with a space.
std::string targetTable(const KnownPositions &positions, std::string_view settingsFile);

} // namespace korvanel
