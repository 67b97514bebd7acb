#pragma once

#include "HidOs.h"
#include "LinuxUdev.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvanel::hid {

class LinuxHidWatcher;

// HID devices through hidraw and libudev.
class LinuxHidOs : public HidOs {
  public:
    struct Match {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
    };

    // Lists only devices with one of these IDs (every device when empty): others are never
    // opened, and their users are never told about them.
    explicit LinuxHidOs(std::vector<Match> only = {});
    ~LinuxHidOs() override;

    std::vector<HidDeviceInfo> enumerate() override;
    std::optional<HidProblem> listingProblem() const override;
    HidOpenResult open(const HidDeviceInfo &device) override;
    HidOpenResult openForReader(const HidDeviceInfo &device) override;
    void watch(std::function<void()> changed, ProblemHandler problem) override;

  private:
    std::optional<HidDeviceInfo> describe(udev_device *hidraw) const;
    bool wanted(std::uint16_t vendor, std::uint16_t product) const;
    void failListing(const char *operation, int error);

    std::vector<Match> only_;
    LinuxUdevPtr<udev> udev_;
    std::unique_ptr<LinuxHidWatcher> watcher_;
    std::optional<HidProblem> listingProblem_;
};

} // namespace korvanel::hid
