#include "Tick.h"

#include "Directions.h"

namespace korvanel {

namespace {

Command withSlowMode(Command c)
{
    // Only a single direction, with or without Fire, is widened.
    switch (ClearBits(c, CmdFire)) {
    case CmdUp:
    case CmdDown:
        return static_cast<Command>(c | CmdLeft | CmdRight);
    case CmdLeft:
    case CmdRight:
        return static_cast<Command>(c | CmdUp | CmdDown);
    default:
        return c;
    }
}

} // namespace

Command commandInForce(Command requested, bool slowMode, std::uint8_t stopByte0,
                       std::uint8_t stopByte1)
{
    Command c = requested;
    for (const Direction &direction : Directions) {
        if (stopShows(direction, stopByte0, stopByte1))
            c = ClearBits(c, direction.command);
    }
    if (slowMode)
        c = withSlowMode(c);
    return c;
}

void controlTick(ControlState &state, std::uint8_t StopByte0, std::uint8_t StopByte1, TimePoint now,
                 const TickOutlets &outlets)
{
    const Command c = commandInForce(state.Requested, state.SlowMode, StopByte0, StopByte1);
    if (c != state.LastSent) {
        outlets.ShowCommand(c);
        outlets.SendCommand(c);
    }
    state.LastSent = c;
    if (now > state.Deadline) {
        outlets.SendCommand(CmdStop);
        outlets.terminate();
    }
}

} // namespace korvanel
