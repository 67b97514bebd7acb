#pragma once

#include "WatchAim.h"
#include "WatchEngine.h"

#include <string>

namespace korvanel {

// A korvanel whose watch checks its settings but cannot poll a CI yet.
std::string watchNotBuiltText();

// Where a watch looks, first on each of its lines: "github:acme/widgets main".
std::string watchPlaceText(const WatchSource &source, std::string_view branch);

// The line of a change, without a newline: `place` first, then the workflow, the run and
// what follows from it:
//   github:acme/widgets main: "CI" run 42 failed (commit 1a2b3c4 by alice@example.org):
//   aiming at alice, 1 shot
// `aiming` is for a failure, null otherwise. Everything the CI chose (names, emails, commits)
// is made safe to print.
std::string watchChangeText(const std::string &place, const WatchChange &change,
                            const Aiming *aiming);

} // namespace korvanel
