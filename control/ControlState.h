#pragma once

#include "Clock.h"
#include "Command.h"

#include <chrono>
#include <cstdint>

namespace korvanel {

// Selectors name one control; keys and command words both become selectors.
enum Selector : std::uint8_t {
    SelUp = 0,
    SelDown = 1,
    SelLeft = 2,
    SelRight = 3,
    SelFire = 4,
    SelSlow = 5,
};

// An interactive run stops by itself this long after the window was created.
inline constexpr std::chrono::hours DefaultRunLength{24 * 999};

// The control fields of the main window, in declaration order.
struct ControlState {
    bool SlowMode = false;
    std::uint8_t StopByte0 = 0;
    std::uint8_t StopByte1 = 0;
    Command Requested = CmdStop;
    Command LastSent = CmdStop;
    TimePoint Deadline{};
};

// The only way input changes Requested or SlowMode. Unknown selectors change nothing.
void SetControl(ControlState &state, std::uint8_t selector, bool on);

// What window creation does before any scripted set-up: slow off, deadline 999 days away.
void ResetForNewWindow(ControlState &state, TimePoint now);

} // namespace korvanel
