#pragma once

#include "Clock.h"
#include "Command.h"

#include <chrono>
#include <cstdint>

namespace korvanel {

// Selectors name one control; keys and command words both become selectors. The numbers are
// the ones a selector has always had; which command bit each one drives is SelectorBits' job.
enum class Selector : std::uint8_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Fire = 4,
    Slow = 5,
};

// Every selector, for code that has to go through all of them.
inline constexpr Selector AllSelectors[] = {Selector::Up,    Selector::Down, Selector::Left,
                                            Selector::Right, Selector::Fire, Selector::Slow};

// An interactive run stops by itself this long after the window was created.
inline constexpr std::chrono::hours DefaultRunLength{24 * 999};

// The control fields of the main window.
struct ControlState {
    bool SlowMode = false;
    Command Requested = CmdStop;
    Command LastSent = CmdStop;
    TimePoint Deadline{};
};

// The only way input changes Requested or SlowMode. Unknown selectors change nothing.
void SetControl(ControlState &state, Selector selector, bool on);

// What window creation does before any scripted set-up: slow off, deadline 999 days away.
void resetForNewWindow(ControlState &state, TimePoint now);

} // namespace korvanel
