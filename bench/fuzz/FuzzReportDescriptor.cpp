// libFuzzer target: the report-descriptor parser on arbitrary bytes, against a reference
// written another way: no saturation on the way (128-bit sums cannot overflow for inputs of
// this size), a growing stack, and the lengths capped only at the end.
#include "ReportDescriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

using korvanel::hid::Capabilities;
using Bits = unsigned __int128;

Capabilities referenceParse(const std::uint8_t *data, std::size_t size)
{
    struct Globals {
        std::uint64_t reportSize = 0, reportCount = 0;
        unsigned reportId = 0;
    } globals;
    std::vector<Globals> pushed;
    std::map<std::pair<int, unsigned>, Bits> bits; // (kind, report ID) -> bits
    bool numbered = false;

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t prefix = data[at++];
        if (prefix == 0xFE) { // long item: data size, tag, data
            if (size - at < 2 || size - at - 2 < data[at])
                return {};
            at += 2 + data[at];
            continue;
        }
        const std::size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (size - at < length)
            return {};
        std::uint64_t value = 0;
        for (std::size_t i = length; i-- > 0;)
            value = value << 8 | data[at + i];
        at += length;

        const unsigned type = (prefix >> 2) & 3, tag = prefix >> 4;
        if (type == 0 && (tag == 0x8 || tag == 0x9)) {
            const int kind = tag == 0x8 ? 0 : 1;
            bits[{kind, globals.reportId}] += Bits{globals.reportSize} * globals.reportCount;
        } else if (type == 1 && tag == 0x7) {
            globals.reportSize = value;
        } else if (type == 1 && tag == 0x9) {
            globals.reportCount = value;
        } else if (type == 1 && tag == 0x8) {
            if (value < 1 || value > 255)
                return {};
            globals.reportId = static_cast<unsigned>(value);
            numbered = true;
        } else if (type == 1 && tag == 0xA) {
            if (pushed.size() == 16)
                return {};
            pushed.push_back(globals);
        } else if (type == 1 && tag == 0xB) {
            if (pushed.empty())
                return {};
            globals = pushed.back();
            pushed.pop_back();
        }
    }

    std::uint16_t lengths[2] = {};
    for (const auto &[key, count] : bits) {
        if (count == 0)
            continue;
        const Bits bytes = (count + 7) / 8 + 1;
        const auto length = static_cast<std::uint16_t>(std::min<Bits>(bytes, 0xFFFF));
        lengths[key.first] = std::max(lengths[key.first], length);
    }
    Capabilities caps;
    caps.inputReportByteLength = lengths[0];
    caps.outputReportByteLength = lengths[1];
    caps.numbered = numbered;
    return caps;
}

void print(const char *what, const Capabilities &caps)
{
    std::fprintf(stderr, "%s: input %u, output %u, numbered %d\n", what, caps.inputReportByteLength,
                 caps.outputReportByteLength, caps.numbered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Capabilities caps = korvanel::hid::parseReportDescriptor({data, size});
    const Capabilities expected = referenceParse(data, size);
    if (!(caps == expected)) {
        print("the parser found", caps);
        print("the reference found", expected);
        std::abort();
    }
    // Nothing is remembered between calls.
    if (!(korvanel::hid::parseReportDescriptor({data, size}) == caps)) {
        print("a second parse differs from the first", caps);
        std::abort();
    }
    return 0;
}
