#pragma once

#include "Aim.h"
#include "SettingsError.h"

#include <string>
#include <string_view>

namespace korvanel {

// What is wrong with the settings file, in one line without a newline and without
// "korvanel: " (programLine adds it): the file, the key, the value and why. The file, the key
// and the value pass through printable(), since the user or another program chose them.
std::string settingsErrorText(const SettingsError &error);
// Why alone: "it is a directory", "must be 200 at least", "Permission denied".
std::string settingsReasonText(const SettingsError &error);
// korvanel --service with no --device, and a settings file it cannot read: the file's
// device= may choose the launcher, so nothing is served. A whole line, "korvanel: " first.
std::string serviceSettingsUnreadableText(const SettingsError &error);

// How a calibration ends. Its times were kept in `file` (as bytes) under the section of `port`
// ([travel] when empty): the line for standard output. They could not be kept, for `error`:
// a whole line ("korvanel: " first) that gives them all the same, as the file takes them, to
// be put in by hand.
std::string travelKeptText(const TravelTimes &travel, const std::string &file,
                           std::string_view port);
std::string travelNotKeptText(const SettingsError &error, const TravelTimes &travel,
                              std::string_view port);

} // namespace korvanel
