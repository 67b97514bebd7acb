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

// Writing: korvanel owns [travel] and [targets] only. The file must read without error first
// (QSettings would drop the lines it cannot parse); the folder is made when missing.
// QSettings keeps every key it read, but on Debian 12's Qt (6.4) it writes sections and keys
// sorted by name, drops comments and writes lists as "a, b". It writes a new file beside the
// old one and renames it over (QSaveFile), under a lock file (QLockFile, FILE.lock), so the
// file is never half written.

// Keeps the travel times of a calibration; each must be more than 0 and at most TravelMax.
std::optional<SettingsError> saveTravel(const QString &file, const TravelTimes &travel);

// Keeps a target, replacing one of the same name; the name must pass isTargetName and the
// degrees must lie within the file's span.
std::optional<SettingsError> saveTarget(const QString &file, const NamedTarget &target);

} // namespace korvanel
