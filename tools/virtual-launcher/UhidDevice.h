#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <linux/uhid.h>

namespace korvanel::vlauncher {

struct DeviceIdentity {
    std::string name;
    std::string phys; // at most 63 bytes are kept
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// The /dev/uhid file: one kernel HID device at a time. Failures throw std::system_error
// naming the operation; closing the file removes a device that is still there.
class UhidDevice {
  public:
    UhidDevice();
    ~UhidDevice();
    UhidDevice(const UhidDevice &) = delete;
    UhidDevice &operator=(const UhidDevice &) = delete;

    int fd() const { return fd_; }

    void create(const DeviceIdentity &identity, std::span<const std::uint8_t> descriptor);
    void destroy();
    void sendInput(std::span<const std::uint8_t> report);
    void replyGetReport(std::uint32_t id, std::uint16_t err, std::span<const std::uint8_t> data);
    void replySetReport(std::uint32_t id, std::uint16_t err);

    // The next event from the kernel, or none when nothing is pending.
    std::optional<uhid_event> readEvent();

  private:
    void send(const uhid_event &event, const char *what);

    int fd_ = -1;
};

} // namespace korvanel::vlauncher
