#pragma once

#include <cstdint>

namespace korvanel {

// One byte of motion and fire bits: what the indicators show and what the launcher receives.
using Command = std::uint8_t;

inline constexpr Command CmdStop = 0x00;
inline constexpr Command CmdUp = 0x01;
inline constexpr Command CmdDown = 0x02;
inline constexpr Command CmdLeft = 0x04;
inline constexpr Command CmdRight = 0x08;
inline constexpr Command CmdFire = 0x10;

constexpr std::uint8_t ClearBits(std::uint8_t value, std::uint8_t mask)
{
    return static_cast<std::uint8_t>(value & ~mask);
}

} // namespace korvanel
