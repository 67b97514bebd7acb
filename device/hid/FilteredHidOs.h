#pragma once

#include "HidOs.h"

#include <memory>
#include <optional>
#include <string>

namespace korvanel::hid {

// The one device a run may use: the one at `port`, and when `node` is given only while it is
// that node. A device elsewhere, or one that comes back on another port, is not it.
struct DeviceMatch {
    std::string port;
    std::optional<std::string> node;

    bool matches(const HidDeviceInfo &device) const;
    bool operator==(const DeviceMatch &) const = default;
};

// The services of another HidOs, with every device but the matching one left out of the
// listing: the others are never opened, never claimed and never written to, whatever comes
// and goes.
class FilteredHidOs : public HidOs {
  public:
    FilteredHidOs(std::unique_ptr<HidOs> os, DeviceMatch only);

    std::vector<HidDeviceInfo> enumerate() override;
    std::optional<HidProblem> listingProblem() const override;
    HidOpenResult open(const HidDeviceInfo &device) override;
    HidOpenResult openForReader(const HidDeviceInfo &device) override;
    void watch(std::function<void()> changed, ProblemHandler problem) override;

  private:
    std::unique_ptr<HidOs> os_;
    DeviceMatch only_;
};

// `os` as it is, or keeping to `only` when given.
std::unique_ptr<HidOs> keptTo(std::unique_ptr<HidOs> os, const std::optional<DeviceMatch> &only);

} // namespace korvanel::hid
