#include "HidController.h"

#include "HidReader.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace korvanel::hid {

HidController::HidController(std::unique_ptr<HidOs> os, QObject *parent)
    : QObject(parent), os_(std::move(os))
{
    connect(this, &HidController::reportsWaiting, this, &HidController::deliverReports,
            Qt::QueuedConnection);
    // A problem with watching is told through the event loop, once the program's handlers are
    // in place.
    os_->watch([this] { scan(); },
               [this](const HidProblem &problem) {
                   QMetaObject::invokeMethod(
                       this, [this, problem] { tell(problem); }, Qt::QueuedConnection);
               });
    QMetaObject::invokeMethod(this, &HidController::scan, Qt::QueuedConnection);
}

HidController::~HidController()
{
    // Readers emit our signal; they must be joined while this object is still whole.
    devices_.clear();
}

HidDevice *HidController::claim(const std::function<bool(const HidDevice &)> &wanted)
{
    for (const auto &device : devices_) {
        // A device another process holds is not ours to drive.
        if (device->isPluggedIn() && !device->isClaimed() &&
            device->opened().status != HidOpenResult::Status::InUse && wanted(*device)) {
            device->claim();
            return device.get();
        }
    }
    return nullptr;
}

HidDevice *HidController::claim(std::uint16_t vendor, std::uint16_t product)
{
    return claim([vendor, product](const HidDevice &device) {
        return device.vendorId() == vendor && device.productId() == product;
    });
}

void HidController::destroy(HidDevice *device)
{
    const std::size_t index = indexOf(device);
    if (index == devices_.size()) {
        return;
    }
    std::unique_ptr<HidDevice> doomed = std::move(devices_[index]);
    doomed->close();
    std::unique_ptr<HidDevice> fresh;
    if (doomed->isPluggedIn()) {
        fresh = makeDevice(doomed->info());
    }
    if (fresh) {
        devices_[index] = std::move(fresh);
    } else {
        devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::vector<HidDevice *> HidController::devices() const
{
    std::vector<HidDevice *> list;
    list.reserve(devices_.size());
    for (const auto &device : devices_) {
        list.push_back(device.get());
    }
    return list;
}

void HidController::scan()
{
    // Handlers run inside a scan; should one of them let a change notification through, that
    // notification is dropped rather than starting a scan within the scan.
    if (scanning_) {
        return;
    }
    QScopedValueRollback<bool> scanning(scanning_, true);
    const std::vector<HidDeviceInfo> found = os_->enumerate();
    // A listing that failed says nothing of what is plugged in: every device stays as it is.
    if (const std::optional<HidProblem> problem = os_->listingProblem()) {
        if (!listingFailed_) {
            listingFailed_ = true;
            tell(*problem);
        }
        return;
    }
    listingFailed_ = false;
    // Instances are matched through hash sets, so a scan stays linear in the devices present.
    std::unordered_set<std::string_view> present;
    present.reserve(found.size());
    for (const HidDeviceInfo &info : found) {
        present.insert(info.instance);
    }

    // Handlers may destroy and replace devices, so the gone ones are collected first and
    // looked up again before each step.
    std::vector<std::uint64_t> gone;
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
        if ((*it)->isPluggedIn() && !present.contains((*it)->instance())) {
            gone.push_back((*it)->serial());
        }
    }
    for (const std::uint64_t serial : gone) {
        std::size_t index = indexOf(serial);
        if (index == devices_.size()) {
            continue;
        }
        HidDevice *removed = devices_[index].get();
        removed->markUnplugged();
        if (auto handler = onRemoval) {
            handler(removed);
        }
        index = indexOf(serial);
        if (index != devices_.size() && !devices_[index]->isClaimed()) {
            devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    // Copies: an arrival handler may destroy a device, and with it the instance string.
    std::unordered_set<std::string> listed;
    listed.reserve(devices_.size());
    for (const auto &device : devices_) {
        if (device->isPluggedIn()) {
            listed.insert(device->instance());
        }
    }
    for (const HidDeviceInfo &info : found) {
        // Duplicates in one listing are dropped like a device already known.
        if (!listed.insert(info.instance).second) {
            continue;
        }
        std::unique_ptr<HidDevice> device = makeDevice(info);
        if (!device) {
            continue;
        }
        HidDevice *arrived = device.get();
        devices_.push_back(std::move(device));
        if (auto handler = onArrival) {
            handler(arrived);
        }
    }
}

void HidController::deliverReports()
{
    // A handler may destroy any device, so each hand-over is held here and asked first: one
    // that still offers a report belongs to a device that is still alive.
    std::vector<std::pair<HidDevice *, std::shared_ptr<ReportHandOver>>> readers;
    for (const auto &device : devices_) {
        if (std::shared_ptr<ReportHandOver> handOver = device->handOver()) {
            readers.emplace_back(device.get(), std::move(handOver));
        }
    }
    for (const auto &[device, handOver] : readers) {
        std::optional<std::vector<std::uint8_t>> report = handOver->take();
        if (!report) {
            continue;
        }
        // A copy: the handler may destroy the device that holds it.
        const DataHandler handler = device->dataHandler();
        if (handler && !report->empty()) {
            handler(device, report->front(), report->data() + 1,
                    static_cast<std::uint16_t>(report->size() - 1));
        }
        handOver->finish();
    }
}

std::unique_ptr<HidDevice> HidController::makeDevice(const HidDeviceInfo &info)
{
    HidOpenResult opened = os_->open(info);
    // Told once for each instance, however often it is made anew or looked for again.
    const auto problemOf = [&](HidProblem::Kind kind, const char *operation, int error) {
        return HidProblem{kind, info.node, operation, error, opened.holderPid, opened.holderName};
    };
    std::optional<HidProblem> problem;
    if (opened.status == HidOpenResult::Status::Failed) {
        if (!isGoneError(opened.error) && warned_.insert(info.instance).second) {
            tell(problemOf(HidProblem::Kind::NotOpened, "open", opened.error));
        }
        return nullptr;
    }
    if (opened.status == HidOpenResult::Status::NoAccess) {
        problem = problemOf(HidProblem::Kind::NoAccess, "open", opened.error);
    } else if (opened.status == HidOpenResult::Status::InUse) {
        problem = problemOf(HidProblem::Kind::InUse, "flock", opened.error);
    } else if (opened.holdError != 0) {
        problem = problemOf(HidProblem::Kind::NotHeld, "flock", opened.holdError);
    }
    if (problem && warned_.insert(info.instance).second) {
        tell(*problem);
    }
    const auto wake = [this] { emit reportsWaiting(QPrivateSignal()); };
    return std::make_unique<HidDevice>(nextSerial_++, info, std::move(opened), *os_, wake,
                                       onDeviceData);
}

void HidController::tell(const HidProblem &problem) const
{
    if (const ProblemHandler handler = onProblem) {
        handler(problem);
    }
}

std::size_t HidController::indexOf(const HidDevice *device) const
{
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [device](const auto &listed) { return listed.get() == device; });
    return static_cast<std::size_t>(it - devices_.begin());
}

std::size_t HidController::indexOf(std::uint64_t serial) const
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [serial](const auto &listed) {
        return listed->serial() == serial;
    });
    return static_cast<std::size_t>(it - devices_.begin());
}

} // namespace korvanel::hid
