#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvanel {

inline constexpr std::uint16_t LauncherVendorId = 0x1941;
inline constexpr std::uint16_t LauncherProductId = 0x8021;

// Whether a device reports the launcher's USB IDs; another kind of device may too.
constexpr bool hasLauncherIds(std::uint16_t vendor, std::uint16_t product)
{
    return vendor == LauncherVendorId && product == LauncherProductId;
}

// The output report carrying `command`: report ID 0, the command, then zeros, exactly `length`
// bytes. `length` counts the report-ID byte, so 0 gives an empty report and 1 the ID alone.
std::vector<std::uint8_t> outputReport(std::uint8_t command, std::size_t length);

// The end-stop bytes of an input report, as the data handler receives it (the bytes after the
// report ID).
struct EndStops {
    std::uint8_t StopByte0 = 0;
    std::uint8_t StopByte1 = 0;
};

// The end stops a report carries; nothing unless more than two bytes follow the report ID.
std::optional<EndStops> endStopBytes(const std::uint8_t *data, std::uint16_t size);

} // namespace korvanel
