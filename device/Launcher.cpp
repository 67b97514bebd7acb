#include "Launcher.h"

namespace korvanel {

std::vector<std::uint8_t> outputReport(std::uint8_t command, std::size_t length)
{
    // Sized to the device's length, whatever it is: a long report is written whole, never cut.
    std::vector<std::uint8_t> report(length, 0);
    if (length > 1) {
        report[1] = command;
    }
    return report;
}

std::optional<EndStops> endStopBytes(const std::uint8_t *data, std::uint16_t size)
{
    if (data == nullptr || size < EndStopReportBytes) {
        return std::nullopt;
    }
    return EndStops{data[0], data[1]};
}

} // namespace korvanel
