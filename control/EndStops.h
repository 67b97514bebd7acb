#pragma once

#include "Command.h"

#include <cstdint>

namespace korvanel {

// The launcher's end-stop bits, as its input reports carry them in StopByte0 and StopByte1. A
// set bit means the launcher must not move further that way; Fire has no end stop.
inline constexpr std::uint8_t StopByte0Up = 0x40;
inline constexpr std::uint8_t StopByte0Down = 0x80;
inline constexpr std::uint8_t StopByte1Left = 0x04;
inline constexpr std::uint8_t StopByte1Right = 0x08;

// The direction each end stop withholds.
struct EndStopRule {
    int stopByte; // 0 for StopByte0, 1 for StopByte1
    std::uint8_t mask;
    Command withheld;
};

inline constexpr EndStopRule EndStopRules[] = {
    {0, StopByte0Up, CmdUp},
    {0, StopByte0Down, CmdDown},
    {1, StopByte1Left, CmdLeft},
    {1, StopByte1Right, CmdRight},
};

} // namespace korvanel
