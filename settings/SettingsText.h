#pragma once

#include "IniLines.h"
#include "KnownPositions.h"
#include "SettingsError.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvanel {

// The lines of a settings file's text, or where it stops being one (NotIni, with its line);
// every reader of a section starts here.
std::variant<std::vector<IniLine>, SettingsError> settingsLinesIn(std::string_view content,
                                                                  const std::string &file);

// What the text of a settings file says (see SettingsFile.h); `file` names it in an error.
// Internal to the settings library: the reader and the writer both go through it.
std::variant<KnownPositions, SettingsError> knownPositionsIn(std::string_view content,
                                                             const std::string &file);

// A whole number from `least` (at least 0) to `most`, as `found` writes it, or what is wrong
// with it: not a number (`notANumber` says what number the key takes), or out of range.
struct NumberFault {
    SettingsError::Kind kind;
    SettingsError::Why why;
    double bound = 0;
};
std::variant<long long, NumberFault> wholeNumberIn(std::string_view found, long long least,
                                                   long long most, SettingsError::Why notANumber);

} // namespace korvanel
