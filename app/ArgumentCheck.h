#pragma once

#include "ArgumentWords.h"
#include "Invocation.h"

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// What the program says about arguments that are not acceptable.
struct ArgumentRefusal {
    std::vector<std::string> lines; // for standard error, each "korvanel: " first
    // The text of the box, for the timed form's two faults alone: every other fault is told
    // on the terminal only, and ends at once whatever the display.
    std::optional<std::string> boxText;
};

// What the first error in the arguments comes to (argumentErrorLines, argumentErrorText), or
// nothing when all are acceptable. The duration is looked at before any word, the words in
// order (parseInvocation).
std::optional<ArgumentRefusal> CheckArguments(const Invocation &invocation);

} // namespace korvanel
