#pragma once

#include <cstdint>

namespace korvanel {

// The key table's code for a Qt key (Qt::Key), or 0 for a key the table does not know.
std::uint16_t keyCodeForQtKey(int qtKey);

} // namespace korvanel
