#pragma once

#include "HidHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvanel::hid {

// A HID device as the system lists it, identified.
struct HidDeviceInfo {
    std::string instance; // the system's device instance: unique per plug
    std::string node;     // what is opened, e.g. /dev/hidraw3
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<std::uint8_t> descriptor; // report descriptor; empty when it could not be read
};

struct HidOpenResult {
    enum class Status {
        Opened,   // for reading and writing
        NoAccess, // present and identified, but the user may not read and write it
        Failed,   // cannot be opened at all (gone, or broken)
    };
    Status status = Status::Failed;
    std::unique_ptr<HidHandle> handle; // set when opened
    std::string error;                 // why not, naming the node
};

// The operating-system services the HID controller is built on.
class HidOs {
  public:
    virtual ~HidOs() = default;

    // The HID devices present now, in the system's order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens a device's node for reading and writing. Reader threads call this too.
    virtual HidOpenResult open(const HidDeviceInfo &device) = 0;

    // From now on calls `changed` on the GUI thread once per batch of plug and unplug
    // notifications.
    virtual void watch(std::function<void()> changed) = 0;

    // Tells the user something they need to act on; one line, without its end.
    virtual void warn(const std::string &line);
};

} // namespace korvanel::hid
