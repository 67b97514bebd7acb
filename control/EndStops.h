#pragma once

#include <cstdint>

namespace korvanel {

// The launcher's end-stop bits, as its input reports carry them in StopByte0 and StopByte1. A
// set bit means the launcher must not move further that way; Fire has no end stop. Which
// direction each one withholds is in Directions.h.
inline constexpr std::uint8_t StopByte0Up = 0x40;
inline constexpr std::uint8_t StopByte0Down = 0x80;
inline constexpr std::uint8_t StopByte1Left = 0x04;
inline constexpr std::uint8_t StopByte1Right = 0x08;

} // namespace korvanel
