#pragma once

#include "KnownPositions.h"
#include "SettingsError.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <string_view>
#include <variant>

namespace korvanel {

// The settings file of known positions, an INI file korvanel reads as text (SettingsKeys.h
// has each key, its bounds and what it fills):
//
//   [travel]      right_ms, left_ms, up_ms, down_ms: all four or none (written by --calibrate)
//   [travel PORT] the same four keys, bounds and rule for the launcher at USB port PORT: one
//                 space after `travel`, PORT a port name (isPortName); one entry a port, in
//                 the order the file first names them (written by --calibrate)
//   [launcher]    device: the launcher actions drive, as written, empty included (the caller
//                 tells whether it names one)
//   [span]        pan_degrees, tilt_degrees (DefaultSpan when absent)
//   [fire]        shot_ms (DefaultShot when absent)
//   [targets]     NAME=PAN,TILT in degrees (written by the window's S key)
//
// Any other section is not korvanel's and is left alone, [Travel] and `[travel x/y]` (no port
// name) among them.
//
// IniLines.h says what a line is: `;` or `#` first on a line makes a comment, and `;` after a
// blank ends a value, so `shot_ms=2500 ; one cycle` holds 2500 while `semi=a;b` holds `a;b`.
// A value is text and never more: nothing in the file makes an object of any kind. Sections
// and keys are case-sensitive. A section given twice is one section; a key given twice holds
// its last value, a target or a port keeps the place where the file first names it. Numbers
// use '.' in every locale; degrees are read as --aim reads them (parseDecimal), travel times
// must lie within MinTravel..MaxTravel, which the planner believes. The file may begin with a
// UTF-8 byte-order mark.

// The values in the file; the defaults when the file does not exist. An error names the file,
// the first key at fault ([travel], then each [travel PORT], [span], [fire], [targets]) and
// what it holds, the section as the file writes it ("travel usb-1/left_ms"); a file that
// exists but cannot be read, is larger than MaxSettingsBytes (16 MiB: a file of /proc, or
// something else given by mistake) or has a line that is no INI anywhere, is an error too. Reading
// takes time in proportion to the file's size.
std::variant<KnownPositions, SettingsError> readKnownPositions(const QString &file);

// The settings file, and what it holds.
struct KnownPositionsFile {
    QString file;
    KnownPositions positions;
};

// Finds the settings file in `environment` (settingsFilePath) and reads it, as every run does.
std::variant<KnownPositionsFile, SettingsError>
readKnownPositionsFile(const QProcessEnvironment &environment);

// Writing: korvanel owns [travel], [travel PORT] and [targets] only, and changes nothing but the
// lines of the keys it writes: a key's value is replaced in its line, a missing key is added after
// the last key of its section, a missing section at the end of the file. Every other byte stays as
// it was: comments, blank lines, the order, other sections and keys, CRLF endings, a byte-order
// mark, bytes that are not UTF-8. The file must read without error first; the folder is made when
// missing; a read-only file is left alone. The new content goes to a new file beside the old one,
// renamed over it, so the file is never half written; FILE.lock is held (flock) from the read to
// the rename.

// Keeps the travel times of a calibration; each must lie within MinTravel..MaxTravel. They go
// to [travel] when `port` is empty, else to [travel PORT], leaving [travel] and the other
// ports' as they are; a port that does not pass isPortName is refused (BadPortName).
std::optional<SettingsError> saveTravel(const QString &file, const TravelTimes &travel,
                                        std::string_view port = {});

// Keeps a target, replacing one of the same name; the name must pass isTargetName and the
// degrees must lie within the file's span.
std::optional<SettingsError> saveTarget(const QString &file, const NamedTarget &target);

} // namespace korvanel
