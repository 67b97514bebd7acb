#pragma once

#include <string>

namespace korvanel {

// A line of the program's own: "korvanel: " and `detail`. The one place the prefix is added:
// every line for the terminal goes through it; the phrases of LauncherWords and the other
// words/ files come without it.
std::string programLine(const std::string &detail);

} // namespace korvanel
