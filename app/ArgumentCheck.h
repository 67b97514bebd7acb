#pragma once

#include "Invocation.h"

#include <optional>
#include <string>

namespace korvanel {

// The text of the first error in the arguments, or nothing when all are acceptable.
// The duration is looked at before any word, the words in order (parseInvocation).
std::optional<std::string> CheckArguments(const Invocation &invocation);

} // namespace korvanel
