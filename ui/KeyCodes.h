#pragma once

#include "PositionKey.h"

#include <cstdint>
#include <optional>

namespace korvanel {

// The key table's code for a Qt key (Qt::Key), or 0 for a key the table does not know.
std::uint16_t keyCodeForQtKey(int qtKey);

// The key for known positions a Qt key is (H, 1 to 9, S, Esc), or none.
std::optional<PositionKey> positionKeyForQtKey(int qtKey);

} // namespace korvanel
