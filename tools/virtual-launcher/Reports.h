#pragma once

#include <array>
#include <cstdint>

namespace korvanel::vlauncher {

// One vendor-defined collection: an 8-byte input report (end stops) and an 8-byte output
// report (command), no report IDs, like the launcher itself.
inline constexpr std::array<std::uint8_t, 30> reportDescriptor = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,       // Usage (0x01)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x02,       //   Usage (0x02)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x03,       //   Usage (0x03)
    0x91, 0x02,       //   Output (Data, Variable, Absolute)
    0xC0,             // End Collection
};

// Another kind of device that reports the launcher's USB IDs: one vendor-defined collection
// with the same 8-byte input report and no output report, so nothing in it takes a command.
inline constexpr std::array<std::uint8_t, 21> inputOnlyDescriptor = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,       // Usage (0x01)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x02,       //   Usage (0x02)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0xC0,             // End Collection
};

} // namespace korvanel::vlauncher
