#pragma once

#include "KnownPositions.h"
#include "SettingsError.h"

#include <string>
#include <string_view>
#include <variant>

namespace korvanel {

// What the text of a settings file says (see SettingsFile.h); `file` names it in an error.
// Internal to the settings library: the reader and the writer both go through it.
std::variant<KnownPositions, SettingsError> knownPositionsIn(std::string_view content,
                                                             const std::string &file);

} // namespace korvanel
