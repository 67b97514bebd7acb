#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// "duraction" is the program's own spelling, kept on purpose: scripts may match this text.
inline constexpr const char *NotNumericText =
    "First parameter (duraction in milliseconds) needs to be numeric!";
inline constexpr const char *BadCommandText =
    "Only the following commands are accepted: left right up down fire slow";

// The program's arguments from argv: argv[0] is skipped and empty arguments are dropped.
std::vector<std::string> programArguments(int argc, const char *const *argv);

// The text of the first error in the arguments, or nothing when all are acceptable.
// The duration is looked at before any word, the words in order.
std::optional<std::string> CheckArguments(const std::vector<std::string> &args);

} // namespace korvanel
