#pragma once

#include "HandOff.h"
#include "LauncherState.h"

#include <optional>

namespace korvanel {

// The korvanel of this user (`check`) that serves io.github.korvanel.Korvanel1 on the session
// bus, and whether it is the window or korvanel --service; nothing when no session bus is
// named, nobody owns the name, or its owner is no korvanel. Asks the bus, which starts nobody.
std::optional<BusServer> servingKorvanel(const OwnerCheck &check = isOwnKorvanel);

} // namespace korvanel
