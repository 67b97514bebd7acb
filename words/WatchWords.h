#pragma once

#include <string>

namespace korvanel {

// A korvanel whose watch checks its settings but cannot poll a CI yet.
std::string watchNotBuiltText();

} // namespace korvanel
