#include "LinuxHidOs.h"

#include "HidPort.h"
#include "LinuxFd.h"
#include "LinuxHidHandle.h"
#include "LinuxHidWatcher.h"
#include "LinuxLockHolder.h"
#include "LinuxSmallFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korvanel::hid {

namespace {

// Report descriptors are at most 4096 bytes.
constexpr std::size_t MaxDescriptorSize = 4096;

void readDescriptor(HidDeviceInfo &info)
{
    // Readable by everyone, unlike the node, and no ioctl is needed.
    const SmallFile file = readSmallFile(info.instance + "/report_descriptor", MaxDescriptorSize);
    info.descriptorError = file.error;
    if (file.error == 0) {
        info.descriptor.assign(file.bytes.begin(), file.bytes.end());
    }
}

} // namespace

LinuxHidOs::LinuxHidOs(std::vector<Match> only) : only_(std::move(only))
{
    errno = 0;
    udev_.reset(udev_new());
    if (!udev_) {
        failListing("udev_new", errno != 0 ? errno : ENOMEM);
    }
}

LinuxHidOs::~LinuxHidOs() = default;

std::vector<HidDeviceInfo> LinuxHidOs::enumerate()
{
    std::vector<HidDeviceInfo> devices;
    // Without a udev context nothing can ever be listed: the constructor's failure stands.
    if (!udev_) {
        return devices;
    }
    listingProblem_.reset();
    errno = 0;
    LinuxUdevPtr<udev_enumerate> listing(udev_enumerate_new(udev_.get()));
    if (!listing) {
        failListing("udev_enumerate_new", errno != 0 ? errno : ENOMEM);
        return devices;
    }
    if (const int r = udev_enumerate_add_match_subsystem(listing.get(), "hidraw"); r < 0) {
        failListing("udev_enumerate_add_match_subsystem", -r);
        return devices;
    }
    if (const int r = udev_enumerate_scan_devices(listing.get()); r < 0) {
        failListing("udev_enumerate_scan_devices", -r);
        return devices;
    }
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing.get()))
    {
        LinuxUdevPtr<udev_device> hidraw(
            udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
        if (!hidraw) {
            continue;
        }
        if (std::optional<HidDeviceInfo> info = describe(hidraw.get())) {
            devices.push_back(std::move(*info));
        }
    }
    return devices;
}

std::optional<HidDeviceInfo> LinuxHidOs::describe(udev_device *hidraw) const
{
    const char *node = udev_device_get_devnode(hidraw);
    // The identity is the HID device's, whatever bus it hangs on: uhid devices have no USB
    // parent. The parent reference belongs to the child.
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (node == nullptr || hid == nullptr) {
        return std::nullopt;
    }
    // HID_ID is "bus:vendor:product" in hex, e.g. 0003:00001941:00008021.
    const char *hidId = udev_device_get_property_value(hid, "HID_ID");
    unsigned bus = 0;
    unsigned vendor = 0;
    unsigned product = 0;
    if (hidId == nullptr || std::sscanf(hidId, "%x:%x:%x", &bus, &vendor, &product) != 3 ||
        vendor > 0xFFFF || product > 0xFFFF) {
        return std::nullopt;
    }
    if (!wanted(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product))) {
        return std::nullopt;
    }
    HidDeviceInfo info;
    info.instance = udev_device_get_syspath(hid);
    info.node = node;
    info.vendorId = static_cast<std::uint16_t>(vendor);
    info.productId = static_cast<std::uint16_t>(product);
    // What HIDIOCGRAWPHYS answers, without opening the node.
    if (const char *phys = udev_device_get_property_value(hid, "HID_PHYS"))
        info.port = portOfPhys(phys);
    readDescriptor(info);
    return info;
}

bool LinuxHidOs::wanted(std::uint16_t vendor, std::uint16_t product) const
{
    return only_.empty() || std::any_of(only_.begin(), only_.end(), [&](const Match &match) {
               return match.vendorId == vendor && match.productId == product;
           });
}

HidOpenResult LinuxHidOs::open(const HidDeviceInfo &device)
{
    HidOpenResult result = openForReader(device);
    if (result.status != HidOpenResult::Status::Opened) {
        return result;
    }
    // Two processes driving one launcher would cut each other's commands short. The lock goes
    // with this handle's open file: the reader's own handle needs none, and closing this
    // handle, or the process ending in any way, lets the device go.
    const int fd = result.handle->descriptor();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return result;
    }
    if (errno != EWOULDBLOCK) {
        // Not held, but opened: driving it is still what the user asked for, and the user is
        // told that another process could drive it too.
        result.holdError = errno;
        return result;
    }
    result.status = HidOpenResult::Status::InUse;
    result.error = EWOULDBLOCK;
    struct stat file {};
    if (::fstat(fd, &file) == 0) {
        result.holderPid = lockHolderOf(file.st_dev, file.st_ino).holder.value_or(0);
        result.holderName = processName(result.holderPid);
    }
    result.handle.reset();
    return result;
}

HidOpenResult LinuxHidOs::openForReader(const HidDeviceInfo &device)
{
    HidOpenResult result;
    LinuxFd fd(::open(device.node.c_str(), O_RDWR | O_CLOEXEC));
    if (fd) {
        result.status = HidOpenResult::Status::Opened;
        result.handle = std::make_unique<LinuxHidHandle>(std::move(fd));
        return result;
    }
    result.error = errno;
    result.status = statusOfOpenError(result.error);
    return result;
}

std::optional<HidProblem> LinuxHidOs::listingProblem() const
{
    return listingProblem_;
}

void LinuxHidOs::failListing(const char *operation, int error)
{
    listingProblem_ = HidProblem{HidProblem::Kind::NoDeviceList, {}, operation, error, 0, {}};
}

void LinuxHidOs::watch(std::function<void()> changed, ProblemHandler problem)
{
    // Nothing to watch with: the listing's problem says so.
    if (!udev_) {
        return;
    }
    watcher_ = std::make_unique<LinuxHidWatcher>(udev_.get(), std::move(changed));
    if (watcher_->degraded() && problem) {
        problem({HidProblem::Kind::NoUdevDaemon, {}, {}, 0, 0, {}});
    }
    if (!watcher_->failedOperation().empty() && problem) {
        // Devices present at start still work; only plugging in and out goes unnoticed.
        HidProblem noHotplug;
        noHotplug.kind = HidProblem::Kind::NoHotplug;
        noHotplug.operation = watcher_->failedOperation();
        noHotplug.error = watcher_->error();
        problem(noHotplug);
    }
}

} // namespace korvanel::hid
