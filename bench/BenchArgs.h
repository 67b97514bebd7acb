#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace korvanel::bench {

// The value after `name` on the command line, or `fallback`.
inline double numberOption(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::stod(argv[i + 1]);
    }
    return fallback;
}

// The text after `name` on the command line, or `fallback`.
inline std::string textOption(int argc, char **argv, const char *name, std::string fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

// Benches run without a display, as scripted runs do over SSH; a platform set by the caller
// is kept.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace korvanel::bench
