#pragma once

#include "KnownPositions.h"

#include <string>

namespace korvanel {

// The target name rule of isTargetName in words, for an error line and the dialog of S.
inline constexpr const char *TargetNameRuleText =
    "a letter, then letters, digits, '-' or '_'; 32 characters at most";
static_assert(TargetNameMaxLength == 32, "TargetNameRuleText says the length");

// The span as the range a target must lie in: "pan 0 to 270, tilt 0 to 45 degrees".
std::string spanRangeText(const Span &span);

// One line: `no target "carl"; the targets are: alice, bob`, or with the one it likely
// meant, `no target "alcie"; did you mean alice? (the targets are: alice, bob)`.
std::string noSuchTargetText(const NoSuchTarget &unknown);

} // namespace korvanel
