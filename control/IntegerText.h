#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvanel {

// Reads a duration argument: leading spaces, at most one sign, then decimal digits within the
// int32 range or a hex prefix ($, x, X, 0x, 0X) with a 32-bit two's-complement pattern.
// Nothing may follow the digits. Anything else is not an integer.
std::optional<std::int32_t> parseInteger(std::string_view text);

// Reads the count an option takes (--fire N, --idle-exit SECONDS): decimal digits after at
// most a '+', nothing before or after them, from `low` to `high`. Anything else is none.
std::optional<int> parseCountWithin(std::string_view text, int low, int high);

} // namespace korvanel
