#pragma once

#include "ControlState.h"

#include <cstdint>
#include <optional>

namespace korvanel {

// Key codes as the window reports them to the key handlers.
inline constexpr std::uint16_t KeyCtrl = 17;
inline constexpr std::uint16_t KeySpace = 32;
inline constexpr std::uint16_t KeyLeft = 37;
inline constexpr std::uint16_t KeyUp = 38;
inline constexpr std::uint16_t KeyRight = 39;
inline constexpr std::uint16_t KeyDown = 40;

// The selector a key controls, or nothing for a key outside the table.
std::optional<Selector> selectorForKey(std::uint16_t key);

} // namespace korvanel
