#pragma once

#include <cstdint>

// The key table's code for a Qt key (Qt::Key), or 0 for a key the table does not know.
std::uint16_t KeyCodeForQtKey(int qtKey);
