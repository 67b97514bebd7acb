#pragma once

#include "LauncherModel.h"
#include "Reports.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanel::vlauncher {

using Millis = std::chrono::milliseconds;

inline constexpr std::string_view DefaultPhys = "korvanel-virtual-launcher";
// The kernel keeps a HID device's physical path in 64 bytes, the last one a NUL.
inline constexpr std::size_t PhysMaxLength = 63;

// Times count from the program's start.
struct Options {
    ModelConfig model;
    std::uint16_t vendor = 0x1941;
    std::uint16_t product = 0x8021;
    // The physical path the kernel reports (HID_PHYS, HIDIOCGRAWPHYS); launchers that differ in
    // it alone hang on different ports. Empty: the device reports none.
    std::string phys{DefaultPhys};
    // The launcher's reports, or another kind of device's with the same IDs (--input-only,
    // --report-id, --input-bytes, --output-bytes).
    Reports reports;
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
