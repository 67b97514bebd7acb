#pragma once

#include "HidOs.h"

#include <string>

namespace korvanel {

// The line that tells the user about a problem of the HID system, without its end.
std::string problemText(const hid::HidProblem &problem);

// Prints a line on standard error.
void sayOnStderr(const std::string &line);

} // namespace korvanel
