#include "FilteredHidOs.h"

namespace korvanel::hid {

bool DeviceMatch::matches(const HidDeviceInfo &device) const
{
    return device.port == port && (!node || device.node == *node);
}

FilteredHidOs::FilteredHidOs(std::unique_ptr<HidOs> os, DeviceMatch only)
    : os_(std::move(os)), only_(std::move(only))
{
}

std::vector<HidDeviceInfo> FilteredHidOs::enumerate()
{
    std::vector<HidDeviceInfo> devices = os_->enumerate();
    std::erase_if(devices, [this](const HidDeviceInfo &device) { return !only_.matches(device); });
    return devices;
}

std::optional<HidProblem> FilteredHidOs::listingProblem() const
{
    return os_->listingProblem();
}

HidOpenResult FilteredHidOs::open(const HidDeviceInfo &device)
{
    return os_->open(device);
}

HidOpenResult FilteredHidOs::openForReader(const HidDeviceInfo &device)
{
    return os_->openForReader(device);
}

void FilteredHidOs::watch(std::function<void()> changed, ProblemHandler problem)
{
    os_->watch(std::move(changed), std::move(problem));
}

std::unique_ptr<HidOs> keptTo(std::unique_ptr<HidOs> os, const std::optional<DeviceMatch> &only)
{
    if (!only)
        return os;
    return std::make_unique<FilteredHidOs>(std::move(os), *only);
}

} // namespace korvanel::hid
