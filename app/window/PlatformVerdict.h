#pragma once

#include "PlatformTrouble.h"

#include <QString>

#include <string>

namespace korvanel {

// What the run needs of a display.
enum class RunKind {
    Interactive,   // a window to see and keys to press
    Scripted,      // the window is shown where it can be, but nothing depends on it
    ArgumentError, // only the error box, and only where it can be seen
};

// What a run does once Qt has started on a platform, and why.
struct PlatformVerdict {
    bool goOn = true;     // run the window (or show the error box) on this platform
    bool onScreen = true; // the window can be seen and given keys
    int exitStatus = 0;   // when not going on
    PlatformTrouble trouble = PlatformTrouble::None;
    StartFailure failure;     // why the requested platforms did not start
    std::string platformName; // what Qt started on; empty when nothing did
};

// The verdict for a `kind` of run that asked for `requested` and got `platformName` (empty
// when not even the offscreen platform started); `printed` is what Qt said meanwhile.
PlatformVerdict judgePlatform(RunKind kind, const QString &requested, const QString &platformName,
                              const QString &printed);

} // namespace korvanel
