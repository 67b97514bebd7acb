#pragma once

#include "ActionSetup.h"

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// A chain of actions from the command line (`args`, made ready as `setup`), handed to the
// korvanel that serves io.github.korvanel.Korvanel1 on the session bus, which alone writes to
// the launcher. It waits its turn while that korvanel carries out another program's action,
// prints what a run of its own would print and returns the status that run would end with;
// when no session bus is named or nobody owns the name, nothing: the chain runs by itself. A
// signal that ends it stops the launcher through Stop first.
std::optional<int> handOffChain(const std::vector<std::string> &args, const ActionSetup &setup,
                                const char *programPath);

} // namespace korvanel
