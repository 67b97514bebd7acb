// libFuzzer target: the report-descriptor parser on arbitrary bytes.
#include "ReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using korvanel::hid::Capabilities;
    const Capabilities caps = korvanel::hid::parseReportDescriptor({data, size});
    // A kind that exists has at least one byte besides the report ID.
    for (const std::uint16_t length :
         {caps.InputReportByteLength, caps.OutputReportByteLength, caps.FeatureReportByteLength}) {
        if (length == 1) {
            std::abort();
        }
    }
    // Nothing is remembered between calls.
    if (!(korvanel::hid::parseReportDescriptor({data, size}) == caps)) {
        std::abort();
    }
    return 0;
}
