#pragma once

#include "SettingsError.h"

#include <string>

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

} // namespace korvanel
