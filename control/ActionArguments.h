#pragma once

#include "Invocation.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

// Whether `arg` is one of the options that make a chain of actions, spelled exactly so.
bool isActionOption(std::string_view arg);

// Reads every argument as a chain of actions: an ActionChain, or an ArgumentError of kind
// BadAction whose text names the option and what is wrong with it. Degrees are read the same
// in every locale; whether they lie within the span is for whoever knows the span.
Invocation parseActionChain(const std::vector<std::string> &args);

} // namespace korvanel
