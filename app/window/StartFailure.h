#pragma once

#include "PlatformTrouble.h"

#include <QString>

namespace korvanel {

// Sifts what was printed while `requested` was tried: Qt's logging categories and its generic
// follow-ups go, as do the offscreen platform's notes about itself.
StartFailure startFailureOf(const QString &requested, const QString &printed);

} // namespace korvanel
