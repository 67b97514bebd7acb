#pragma once

#include <QString>

#include <string>
#include <vector>

namespace korvanel {

// Why the requested Qt platforms did not start, as far as Qt and the display libraries said.
struct StartFailure {
    std::string platforms;            // as requested, e.g. "wayland;xcb"
    bool several = false;             // more than one platform was requested
    std::vector<std::string> details; // the lines that say why, each once, in order
};

// Sifts what was printed while `requested` was tried: Qt's logging categories and its generic
// follow-ups go, as do the offscreen platform's notes about itself.
StartFailure startFailureOf(const QString &requested, const QString &printed);

} // namespace korvanel
