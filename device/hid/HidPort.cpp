#include "HidPort.h"

#include <algorithm>

namespace korvanel::hid {

std::string portOfPhys(std::string_view phys)
{
    const std::size_t slash = phys.rfind('/');
    if (slash != std::string_view::npos) {
        const std::string_view last = phys.substr(slash + 1);
        const std::string_view digits =
            last.starts_with("input") ? last.substr(5) : std::string_view();
        if (!digits.empty() &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::string(phys.substr(0, slash));
    }
    return std::string(phys);
}

} // namespace korvanel::hid
