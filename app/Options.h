#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// What the first argument asks for, looked at before the argument check: a run, or one of
// the options that answer on standard output and run nothing.
enum class Request { Run, Help, Version, List };

Request requestOf(const std::vector<std::string> &args);

std::string helpText();
std::string versionText();

// Answers a request other than a run on standard output and gives the exit status; nothing
// for a run. Creates no window, shows no box, opens no device for writing.
std::optional<int> answerRequest(const std::vector<std::string> &args);

} // namespace korvanel
