#pragma once

#include "LauncherModel.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanel::vlauncher {

using Millis = std::chrono::milliseconds;

// Times count from the program's start.
struct Options {
    ModelConfig model;
    std::uint16_t vendor = 0x1941;
    std::uint16_t product = 0x8021;
    Millis plugAt{0};
    std::optional<Millis> unplugAt;
    std::optional<Millis> replugAt;
    std::optional<Millis> lifetime; // none: until SIGINT or SIGTERM
    std::string logPath;            // empty: standard output
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the arguments are good
};

// Arguments after the program name.
ParsedOptions parseOptions(std::span<const std::string_view> args);

extern const std::string_view usageText;

} // namespace korvanel::vlauncher
