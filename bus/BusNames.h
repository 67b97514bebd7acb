#pragma once

#include "ExitStatus.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace korvanel {

// Where korvanel is found on the session bus; the interface is described in
// io.github.korvanel.Korvanel1.xml.
inline constexpr const char *BusName = "io.github.korvanel.Korvanel1";
inline constexpr const char *BusPath = "/io/github/korvanel/Korvanel1";
inline constexpr const char *BusInterface = "io.github.korvanel.Korvanel1";
// The method by which a window or a timed run takes the launcher from korvanel --service.
inline constexpr const char *LendMethod = "Lend";

// A call that did not come to its end, by its case.
enum class BusError {
    Busy,           // another action runs: not an end, the command waits its turn
    BadArgument,    // what the command line refuses with status 10
    CannotDrive,    // 12
    Unfinished,     // 13
    Stopped,        // Stop from anyone, a key at the window, the service ending
    StopNotWritten, // 14: the launcher may still be moving
    WriteFailed,    // 15
    NoLauncher,     // 16
    OtherLauncher,  // the chain names a launcher other than the one served
};

// Each error's name after "io.github.korvanel.Korvanel1.Error.", and the exit status a
// command handed to korvanel ends with for it: the one the command line ends with in the
// same case.
struct BusErrorKind {
    BusError error;
    std::string_view name;
    int status;
};

inline constexpr BusErrorKind BusErrors[] = {
    {BusError::Busy, "Busy", ExitDone},
    {BusError::BadArgument, "BadArgument", ExitArgumentError},
    {BusError::CannotDrive, "CannotDrive", ExitNoDrivableLauncher},
    {BusError::Unfinished, "Unfinished", ExitActionUnfinished},
    {BusError::Stopped, "Stopped", ExitActionUnfinished},
    {BusError::StopNotWritten, "StopNotWritten", ExitStopNotWritten},
    {BusError::WriteFailed, "WriteFailed", ExitWriteFailed},
    {BusError::NoLauncher, "NoLauncher", ExitNoLauncher},
    {BusError::OtherLauncher, "OtherLauncher", ExitArgumentError},
};

// The table holds each error once, in the enum's order, so an error is its own index.
constexpr bool busErrorsInOrder()
{
    for (std::size_t i = 0; i < std::size(BusErrors); ++i) {
        if (static_cast<std::size_t>(BusErrors[i].error) != i)
            return false;
    }
    return std::size(BusErrors) == static_cast<std::size_t>(BusError::OtherLauncher) + 1;
}
static_assert(busErrorsInOrder(), "BusErrors lists every BusError once, in order");

// The properties PropertiesChanged announces, as the interface's description marks them
// (EmitsChangedSignal); Settings, read when a command hands its chain over, is not one.
inline constexpr const char *AnnouncedProperties[] = {"Busy",     "Launcher",   "Port",
                                                      "Position", "Calibrated", "Activity"};

inline constexpr std::string_view BusErrorPrefix = "io.github.korvanel.Korvanel1.Error.";

inline std::string_view busErrorName(BusError error)
{
    return BusErrors[static_cast<std::size_t>(error)].name;
}

// The error's name in full, as a reply carries it.
inline std::string busErrorFullName(BusError error)
{
    return std::string(BusErrorPrefix) + std::string(busErrorName(error));
}

// The error for a chain that ends with exit status `status` (not 0): the first of the table's
// with that status, Unfinished for any other.
inline BusError busErrorOfStatus(int status)
{
    for (const BusErrorKind &kind : BusErrors) {
        if (kind.status == status && kind.error != BusError::Busy)
            return kind.error;
    }
    return BusError::Unfinished;
}

// The exit status a command ends with for the error named `name` in full; that of Unfinished
// for one it does not know, which a newer korvanel may send.
inline int statusOfBusError(std::string_view name)
{
    if (name.starts_with(BusErrorPrefix)) {
        name.remove_prefix(BusErrorPrefix.size());
        for (const BusErrorKind &kind : BusErrors) {
            if (kind.name == name)
                return kind.status;
        }
    }
    return ExitActionUnfinished;
}

} // namespace korvanel
