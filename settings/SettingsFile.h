#pragma once

#include "KnownPositions.h"
#include "SettingsError.h"

#include <QString>

#include <optional>
#include <variant>

namespace korvanel {

// The settings file of known positions, an INI file read and written with QSettings:
//
//   [travel]      right_ms, left_ms, up_ms, down_ms: all four or none (written by --calibrate)
//   [span]        pan_degrees, tilt_degrees (DefaultSpan when absent)
//   [fire]        shot_ms (DefaultShot when absent)
//   [targets]     NAME=PAN,TILT in degrees
//
// Keys are case-sensitive, as QSettings reads them on Linux. Numbers use '.' in every locale.

// The values in the file; the defaults when the file does not exist. An error names the file,
// the first key at fault and what it holds; a file that exists but cannot be read, or that
// QSettings finds malformed anywhere, is an error too.
std::variant<KnownPositions, SettingsError> readKnownPositions(const QString &file);

} // namespace korvanel
