#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// Where korvanel is found on the session bus; the interface is described in
// io.github.korvanel.Korvanel1.xml.
inline constexpr const char *BusName = "io.github.korvanel.Korvanel1";
inline constexpr const char *BusPath = "/io/github/korvanel/Korvanel1";
inline constexpr const char *BusInterface = "io.github.korvanel.Korvanel1";

// A call that did not come to its end, named after the case; the exit status is the one the
// command line ends with in the same case.
struct BusErrorKind {
    std::string_view name; // after "io.github.korvanel.Korvanel1.Error."
    int status;
};

// Every error a call can get, and the status a command handed to korvanel ends with for it.
inline constexpr BusErrorKind BusErrors[] = {
    {"Busy", 0}, // not an end: the command waits its turn
    {"BadArgument", 10}, {"CannotDrive", 12},    {"Unfinished", 13},
    {"Stopped", 13},     {"StopNotWritten", 14}, {"WriteFailed", 15},
    {"NoLauncher", 16},  {"OtherLauncher", 10}, // the chain names a launcher other than the one
                                                // served
};

inline constexpr std::string_view BusErrorPrefix = "io.github.korvanel.Korvanel1.Error.";

// The error for a chain that ends with exit status `status` (not 0).
inline std::string busErrorOfStatus(int status)
{
    for (const BusErrorKind &kind : BusErrors) {
        if (kind.status == status)
            return std::string(kind.name);
    }
    return "Unfinished";
}

// The exit status a command ends with for the error named `name` in full; 13 for one it does
// not know, which a newer korvanel may send.
inline int statusOfBusError(std::string_view name)
{
    if (name.starts_with(BusErrorPrefix)) {
        name.remove_prefix(BusErrorPrefix.size());
        for (const BusErrorKind &kind : BusErrors) {
            if (kind.name == name)
                return kind.status;
        }
    }
    return 13;
}

} // namespace korvanel
