#pragma once

#include "HidDevice.h"
#include "HidOs.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korvanel::hid {

// Finds HID devices and follows them as they come and go, lets the program claim them, and
// runs one input reader per claimed device. Every handler runs on the GUI thread.
class HidController : public QObject {
    Q_OBJECT

  public:
    // Queues the first scan on the event loop, so handlers set right after construction see
    // every device present at start, before any timer of the window fires.
    explicit HidController(std::unique_ptr<HidOs> os, QObject *parent = nullptr);
    // Destroys every device, joining all readers.
    ~HidController() override;

    // Raised for each device that newly appeared, after it was appended to the list.
    std::function<void(HidDevice *)> onArrival;
    // Raised for each device that went away, after its handles were closed.
    std::function<void(HidDevice *)> onRemoval;
    // Given to every device made from now on, so a claimed device reads from its claim.
    DataHandler onDeviceData;
    // Raised for what the user may need to act on: once for each device instance that may
    // not be opened, that another process holds or that cannot be held for this one; when
    // hot-plug cannot be followed; when the devices cannot be listed, once until they can.
    ProblemHandler onProblem;

    // The first plugged-in, unclaimed device that `wanted` takes, in list order, that no other
    // process holds, now claimed; null when there is none.
    HidDevice *claim(const std::function<bool(const HidDevice &)> &wanted);
    // The same for the first with these IDs.
    HidDevice *claim(std::uint16_t vendor, std::uint16_t product);
    // Stops the device's reader, closes its handles and frees it; allowed inside onRemoval.
    // A device still plugged in is replaced in the list by a fresh, unclaimed object, with no
    // event raised.
    void destroy(HidDevice *device);

    // The devices in list order.
    std::vector<HidDevice *> devices() const;

  signals:
    // From reader threads: a report waits to be taken.
    void reportsWaiting(QPrivateSignal);

  private:
    void scan();
    void deliverReports();
    void tell(const HidProblem &problem) const;
    // Null when the device cannot be opened at all.
    std::unique_ptr<HidDevice> makeDevice(const HidDeviceInfo &info);
    // devices_.size() when not listed.
    std::size_t indexOf(const HidDevice *device) const;
    std::size_t indexOf(std::uint64_t serial) const;

    std::unique_ptr<HidOs> os_;
    std::vector<std::unique_ptr<HidDevice>> devices_;
    // Instances the user has been told about (no access, in use, not held); told once each.
    std::set<std::string> warned_;
    // The latest listing failed, and the user has been told.
    bool listingFailed_ = false;
    std::uint64_t nextSerial_ = 1;
    bool scanning_ = false;
};

} // namespace korvanel::hid
