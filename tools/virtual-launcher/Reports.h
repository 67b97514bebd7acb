#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvanel::vlauncher {

// The reports a device made here has: the launcher's are an 8-byte input report (end stops)
// and an 8-byte output report (command), no report IDs. Other shapes play other devices that
// report the launcher's USB IDs.
struct Reports {
    std::uint8_t reportId = 0;    // 0: the reports carry no report ID
    std::uint8_t inputBytes = 8;  // 0: no input report
    std::uint8_t outputBytes = 8; // 0: no output report

    bool operator==(const Reports &) const = default;
};

inline constexpr Reports LauncherReports{};
// Another kind of device: the launcher's input report, no output report.
inline constexpr Reports InputOnlyReports{0, 8, 0};
// The most bytes a report may have here, input or output.
inline constexpr int MaxReportBytes = 64;

// One vendor-defined collection with the reports of `reports`, e.g. for the launcher:
//   06 00 FF   Usage Page (Vendor Defined 0xFF00)
//   09 01      Usage (0x01)
//   A1 01      Collection (Application)
//   (85 ID     Report ID, when numbered)
//   15 00      Logical Minimum (0)
//   26 FF 00   Logical Maximum (255)
//   75 08      Report Size (8)
//   95 08      Report Count (8)
//   09 02      Usage (0x02)
//   81 02      Input (Data, Variable, Absolute)
//   95 08      Report Count (8)
//   09 03      Usage (0x03)
//   91 02      Output (Data, Variable, Absolute)
//   C0         End Collection
inline std::vector<std::uint8_t> reportDescriptor(const Reports &reports)
{
    std::vector<std::uint8_t> d{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    // Byte by byte: GCC 12 misreads vector::insert of a short list as out of bounds at -O2.
    const auto append = [&d](std::initializer_list<std::uint8_t> items) {
        for (const std::uint8_t item : items)
            d.push_back(item);
    };
    if (reports.reportId != 0)
        append({0x85, reports.reportId});
    append({0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08});
    if (reports.inputBytes != 0)
        append({0x95, reports.inputBytes, 0x09, 0x02, 0x81, 0x02});
    if (reports.outputBytes != 0)
        append({0x95, reports.outputBytes, 0x09, 0x03, 0x91, 0x02});
    d.push_back(0xC0);
    return d;
}

// What the plug event calls the descriptor: "launcher", "input-only" or "other".
inline std::string reportsName(const Reports &reports)
{
    if (reports == LauncherReports)
        return "launcher";
    return reports == InputOnlyReports ? "input-only" : "other";
}

} // namespace korvanel::vlauncher
