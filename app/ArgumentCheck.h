#pragma once

#include "ArgumentWords.h"
#include "Invocation.h"

#include <optional>
#include <string>

namespace korvanel {

// The line of the first error in the arguments (argumentErrorText), or nothing when all are
// acceptable. The duration is looked at before any word, the words in order (parseInvocation).
std::optional<std::string> CheckArguments(const Invocation &invocation);

} // namespace korvanel
