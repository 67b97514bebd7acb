#pragma once

#include "HidHandle.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvanel::hid {

// A HID device as the system lists it, identified.
struct HidDeviceInfo {
    std::string instance; // the system's device instance: unique per plug
    std::string node;     // what is opened, e.g. /dev/hidraw3
    std::string port;     // the port it hangs on (LauncherPort.h), empty when it reports none
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<std::uint8_t> descriptor; // report descriptor; empty when it could not be read
    int descriptorError = 0;              // the errno when it could not be read, else 0
};

// How opening a device went, short of the handle: what a device keeps for as long as it lives,
// so the program can tell the user why it cannot drive it.
struct HidOpenFacts {
    enum class Status {
        Opened,        // for reading and writing
        NoAccess,      // present and identified, but the user may not read and write it
        InUse,         // opened, but another process holds the device for itself
        Failed,        // cannot be opened at all (gone, or broken)
        HolderUnknown, // not opened: the user may open it, but whether another process holds
                       // it is not known (error: why the lock table could not be read)
    };
    Status status = Status::Failed;
    int error = 0;          // errno of the failed open, or for HolderUnknown of the lock table
    int holderPid = 0;      // for InUse: the holder, 0 when unknown
    std::string holderName; // for InUse: the holder's command name, empty when unknown
    int holdError = 0;      // for Opened: the errno of the failed attempt to hold the device for
                            // this process alone; 0 when it is held
};

struct HidOpenResult : HidOpenFacts {
    std::unique_ptr<HidHandle> handle; // set when opened
};

// An open that failed with `error`: NoAccess when the user may not open the node, Failed when
// nobody could.
inline HidOpenFacts::Status statusOfOpenError(int error)
{
    return error == EACCES || error == EPERM ? HidOpenFacts::Status::NoAccess
                                             : HidOpenFacts::Status::Failed;
}

// An open that failed with `error` because the device has just gone: its node removed, or the
// device unplugged under it. The next listing leaves it out; nothing is wrong.
inline bool isGoneError(int error)
{
    return error == ENOENT || error == ENODEV || error == ENXIO;
}

// How often the devices are looked at again when no udev daemon tells of them (NoUdevDaemon):
// slow enough to cost nothing, quick enough for a launcher plugged in by hand.
inline constexpr int DegradedRescanMilliseconds = 2000;

// Something about the HID system the user may need to act on. The HID layer only says what
// happened; the program words it.
struct HidProblem {
    enum class Kind {
        NoAccess,          // a device that may not be opened for reading and writing (error: errno)
        NotOpened,         // a device that cannot be opened at all, for another reason than
                           // permission or having gone (error: errno); it is tried again at
                           // each scan
        InUse,             // a device another process holds (holderPid, holderName)
        NotHeld,           // a device opened, but not held for this process alone (operation,
                           // error): another process may open it too
        NoHotplug,         // devices coming and going cannot be followed (operation, error)
        NoDeviceList,      // the devices present cannot be listed (operation, error)
        NoUdevDaemon,      // followed on the kernel's events and by looking again now and then
        StopNotWritten,    // the stop that ends a run or leaves a launcher did not go out (node)
        CommandNotWritten, // a command did not reach the driven launcher (node, error); it is
                           // tried again at each tick
        CommandsWrittenAgain, // after that, a write to it went out again (node)
        NoLastResortStop,     // a launcher driven without a stop kept for the process's abrupt
                              // end (node): should the process end behind the program's back,
                              // nothing stops it
    };
    Kind kind = Kind::NoAccess;
    std::string node;       // the device node concerned, if any
    std::string operation;  // what failed, if it was a call
    int error = 0;          // its errno
    int holderPid = 0;      // the process holding the device, 0 when unknown
    std::string holderName; // that process's command name, empty when unknown
};
using ProblemHandler = std::function<void(const HidProblem &)>;

// The operating-system services the HID controller is built on.
class HidOs {
  public:
    virtual ~HidOs() = default;

    // The HID devices present now, in the system's order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Why the latest enumerate() could not list the devices present, if it could not: its
    // list then says nothing about what is plugged in.
    virtual std::optional<HidProblem> listingProblem() const { return std::nullopt; }

    // Opens a device's node for reading and writing and holds the device for this process:
    // another process opening it gets InUse until the handle is closed. When it cannot be
    // held, it is opened all the same, and holdError says why.
    virtual HidOpenResult open(const HidDeviceInfo &device) = 0;

    // Another handle on a device this process holds, for its reader thread.
    virtual HidOpenResult openForReader(const HidDeviceInfo &device) { return open(device); }

    // From now on calls `changed` on the GUI thread once per batch of plug and unplug
    // notifications; `problem` hears, on the GUI thread, when that cannot be done.
    virtual void watch(std::function<void()> changed, ProblemHandler problem) = 0;
};

} // namespace korvanel::hid
