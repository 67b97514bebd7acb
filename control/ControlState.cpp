#include "ControlState.h"

#include <array>
#include <utility>

namespace korvanel {

namespace {

// The command bit each motion or fire selector drives; Slow drives SlowMode instead.
constexpr std::array<std::pair<Selector, Command>, 5> SelectorBits{{
    {Selector::Up, CmdUp},
    {Selector::Down, CmdDown},
    {Selector::Left, CmdLeft},
    {Selector::Right, CmdRight},
    {Selector::Fire, CmdFire},
}};

} // namespace

void SetControl(ControlState &state, Selector selector, bool on)
{
    if (selector == Selector::Slow) {
        state.SlowMode = on;
        return;
    }
    for (const auto &[listed, bit] : SelectorBits) {
        if (listed == selector) {
            state.Requested =
                on ? static_cast<Command>(state.Requested | bit) : ClearBits(state.Requested, bit);
            return;
        }
    }
}

void resetForNewWindow(ControlState &state, TimePoint now)
{
    state.SlowMode = false;
    state.Deadline = now + DefaultRunLength;
}

} // namespace korvanel
