#pragma once

#include "Clock.h"
#include "Command.h"
#include "ControlState.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace korvanel {

// How often the control tick runs: the command in force is worked out, shown and sent at this
// pace, and the deadline is checked.
inline constexpr std::chrono::milliseconds TickInterval{50};

// The command in force for these inputs: end stops withhold their direction first, then slow
// mode widens a single direction with both directions of the other axis.
Command commandInForce(Command requested, bool slowMode, std::uint8_t stopByte0,
                       std::uint8_t stopByte1);

// Where a tick's results go; the window binds them.
struct TickOutlets {
    std::function<void(Command)> ShowCommand;
    std::function<void(Command)> SendCommand;
    std::function<void()> terminate;
};

// One control tick at time `now`, with the latest end stops (StopByte0, StopByte1) of the
// driven launcher: show and send a changed command, remember it, and once the deadline has
// strictly passed send a stop and ask the application to end.
void controlTick(ControlState &state, std::uint8_t StopByte0, std::uint8_t StopByte1, TimePoint now,
                 const TickOutlets &outlets);

} // namespace korvanel
