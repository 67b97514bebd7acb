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

// A command goes out as the report-ID byte and the command byte: an output report shorter than
// that cannot carry one. The length counts the report-ID byte, as Capabilities does.
inline constexpr std::size_t CommandReportBytes = 2;

// The output report carrying `command`: report ID 0, the command, then zeros, exactly `length`
// bytes. `length` counts the report-ID byte, so 0 gives an empty report and 1 the ID alone.
std::vector<std::uint8_t> outputReport(std::uint8_t command, std::size_t length);

// The end-stop bytes of an input report, as the data handler receives it (the bytes after the
// report ID).
struct EndStops {
    std::uint8_t StopByte0 = 0;
    std::uint8_t StopByte1 = 0;
};

// An input report carries the end stops only when at least this many bytes follow its report ID.
inline constexpr std::size_t EndStopReportBytes = 3;

// The end stops a report carries; nothing unless EndStopReportBytes follow the report ID.
std::optional<EndStops> endStopBytes(const std::uint8_t *data, std::uint16_t size);

} // namespace korvanel
