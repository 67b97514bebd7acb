#pragma once

#include <cstdint>

namespace korvanel::hid {

// A device's report lengths as the program uses them: the largest report of each kind in bytes,
// plus one for the report-ID byte; zero for a kind the device does not have. All zero when the
// report descriptor could not be read.
struct Capabilities {
    std::uint16_t inputReportByteLength = 0;
    std::uint16_t outputReportByteLength = 0;
    // Reports carry a report-ID byte of their own (the descriptor has Report ID items).
    bool numbered = false;

    friend bool operator==(const Capabilities &, const Capabilities &) = default;
};

} // namespace korvanel::hid
