#pragma once

#include "ControlState.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvanel {

// The selector a command word names ("up", "down", "left", "right", "fire", "slow"),
// matched in full after lower-casing ASCII A-Z only; nothing for any other word.
std::optional<Selector> selectorForWord(std::string_view word);

// The six command words, lower case, in the order selectorForWord looks at them.
const std::vector<std::string_view> &commandWords();

} // namespace korvanel
