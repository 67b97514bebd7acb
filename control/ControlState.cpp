#include "ControlState.h"

namespace korvanel {

void SetControl(ControlState &state, std::uint8_t selector, bool on)
{
    if (selector == SelSlow) {
        state.SlowMode = on;
        return;
    }
    if (selector > SelFire)
        return;
    const auto bit = static_cast<Command>(1u << selector);
    state.Requested =
        on ? static_cast<Command>(state.Requested | bit) : ClearBits(state.Requested, bit);
}

void ResetForNewWindow(ControlState &state, TimePoint now)
{
    state.SlowMode = false;
    state.Deadline = now + DefaultRunLength;
}

} // namespace korvanel
