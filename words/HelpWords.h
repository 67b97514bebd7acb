#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// What --help prints, with its line end: the usage, the keys, the actions from
// actionOptions() and the exit statuses from ExitStatusMeanings.
std::string helpText();

// What --version prints, with its line end; `version` is the one the build was given.
std::string versionText(std::string_view version);

} // namespace korvanel
