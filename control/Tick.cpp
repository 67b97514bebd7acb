#include "Tick.h"

namespace korvanel {

namespace {

Command WithSlowMode(Command c)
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

Command CommandInForce(Command requested, bool slowMode, std::uint8_t stopByte0,
                       std::uint8_t stopByte1)
{
    Command c = requested;
    if (stopByte0 & 0x40)
        c = ClearBits(c, CmdUp);
    if (stopByte0 & 0x80)
        c = ClearBits(c, CmdDown);
    if (stopByte1 & 0x04)
        c = ClearBits(c, CmdLeft);
    if (stopByte1 & 0x08)
        c = ClearBits(c, CmdRight);
    if (slowMode)
        c = WithSlowMode(c);
    return c;
}

void ControlTick(ControlState &state, TimePoint now, const TickOutlets &outlets)
{
    const Command c =
        CommandInForce(state.Requested, state.SlowMode, state.StopByte0, state.StopByte1);
    if (c != state.LastSent) {
        outlets.ShowCommand(c);
        outlets.SendCommand(c);
    }
    state.LastSent = c;
    if (now > state.Deadline) {
        outlets.SendCommand(CmdStop);
        outlets.Terminate();
    }
}

} // namespace korvanel
