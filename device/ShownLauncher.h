#pragma once

#include "LauncherState.h"

namespace korvanel {

// What the status light of a window would show of the launcher.
struct ShownLauncher {
    enum class Kind { None, Launcher, NotTaken };
    Kind kind = Kind::None;
    LauncherState state; // Launcher and NotTaken
    int error = 0;       // NotTaken: the errno of the command it did not take

    bool operator==(const ShownLauncher &) const = default;
};

} // namespace korvanel
