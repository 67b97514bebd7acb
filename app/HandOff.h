#pragma once

#include "ActionSetup.h"

#include <functional>
#include <optional>

namespace korvanel {

// Whether the process `pid` of user `uid`, which owns io.github.korvanel.Korvanel1, is a
// korvanel of this user: its executable is korvanel or korvanel-window, wherever it lives.
using OwnerCheck = std::function<bool(unsigned pid, unsigned uid)>;
bool isOwnKorvanel(unsigned pid, unsigned uid);

// A chain of actions from the command line, made ready as `setup` from the command's own
// settings, handed to the korvanel that serves io.github.korvanel.Korvanel1 on the session
// bus, which alone writes to the launcher. Nothing is handed to an owner `check` does not
// take for a korvanel: the command says who it is and ends with 17. The chain goes as the
// command resolved it (each target as its degrees, the launcher it chose as --device), and only
// when the korvanel there goes by the same span, shot, travel times and settings file as far
// as the chain uses them; otherwise it says so and ends with 12, as it would find the
// launcher in use. It waits its turn while another program's action runs there, prints what a
// run of its own would print and returns the status that run would end with; a reply that
// does not come within the chain's deadlines and a margin ends it with 17. When no session bus
// is named, nobody owns the name, or the korvanel there serves another launcher: nothing, and
// the chain runs by itself. A signal while the chain's action runs stops the launcher through
// Stop first; while it only waits its turn, nothing is sent.
std::optional<int> handOffChain(const ActionSetup &setup, const OwnerCheck &check = isOwnKorvanel);

} // namespace korvanel
