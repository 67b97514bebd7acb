#pragma once

#include "FakeHidOs.h"

#include <string>
#include <vector>

namespace korvanel::test {

// Each write the fake recorded as "instance:command", the command byte in two hex digits;
// "instance:-" for a write too short to carry one. Easy to compare and to read in a failure.
std::vector<std::string> WrittenCommands(const FakeHidOs &hid);

} // namespace korvanel::test
