#pragma once

#include "ControlState.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvanel {

// The selector a command word names ("up", "down", "left", "right", "fire", "slow"),
// matched in full after lower-casing ASCII A-Z only; nothing for any other word.
std::optional<Selector> selectorForWord(std::string_view word);

} // namespace korvanel
