#pragma once

#include "Capabilities.h"
#include "HidOs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvanel::hid {

class HidDevice;
class HidReader;
class ReportHandOver;

// Receives a device's input reports on the GUI thread: the report-ID byte (0 for a device
// without numbered reports) and the bytes after it.
using DataHandler = std::function<void(HidDevice *dev, std::uint8_t reportId,
                                       const std::uint8_t *data, std::uint16_t size)>;

// One HID device as the controller found it. Made, listed and destroyed by HidController;
// used on the GUI thread only.
class HidDevice {
  public:
    // Made by the controller, with what opening it gave; `wake` is called from its reader
    // thread whenever a report waits in handOver(), `handler` receives the reports.
    HidDevice(std::uint64_t serial, HidDeviceInfo info, HidOpenResult opened, HidOs &os,
              std::function<void()> wake, DataHandler handler);
    ~HidDevice();
    HidDevice(const HidDevice &) = delete;
    HidDevice &operator=(const HidDevice &) = delete;

    std::uint16_t vendorId() const { return info_.vendorId; }
    std::uint16_t productId() const { return info_.productId; }
    // The system's device instance (on Linux the HID device's sysfs path): unique per plug.
    const std::string &instance() const { return info_.instance; }
    const std::string &node() const { return info_.node; }
    // As the system listed it, the report descriptor and any failure to read it included.
    const HidDeviceInfo &info() const { return info_; }
    // From the report descriptor, read once when this object was made.
    const Capabilities &caps() const { return caps_; }

    // Writes exactly `length` bytes in one synchronous write, report-ID byte first. Fails on a
    // device opened without access and on one that went away.
    HidWriteResult write(const std::uint8_t *data, std::size_t length);

    // Keeps this report for the process's last-resort stop (LastResortStop): it is written to
    // the device, with nothing but write(2), should the process end or pause without the
    // program stopping the launcher itself. Kept until the device is closed; false when it
    // cannot be kept (no descriptor, no room).
    bool keepLastResortReport(const std::vector<std::uint8_t> &report);
    // The descriptor write() uses, for a plain write(2) from another thread; -1 when closed.
    int descriptor() const;

    // Installs the handler for input reports and starts the reader if the device is claimed,
    // plugged in, opened for reading and writing, and has none running.
    void setOnDeviceData(DataHandler handler);

    bool isClaimed() const { return claimed_; }
    bool isPluggedIn() const { return pluggedIn_; }
    // Opened for reading and writing; a device without access gets no reader.
    bool hasAccess() const { return access_; }
    // How opening it went when this object was made: why not, or who holds it, when it failed.
    const HidOpenFacts &opened() const { return opened_; }

    // What the controller does with the devices it made.
    // Tells objects apart even when one is freed and another made at the same address.
    std::uint64_t serial() const { return serial_; }
    // Starts the reader if the device is ready for one.
    void claim();
    // Stops the reader and closes every handle.
    void close();
    // Closes it for good: the system no longer lists it.
    void markUnplugged();
    // Where the reader leaves reports for the GUI thread; null while no reader runs.
    std::shared_ptr<ReportHandOver> handOver() const;
    // Who receives the reports taken from handOver().
    const DataHandler &dataHandler() const { return handler_; }

  private:
    void startReaderIfReady();
    void forgetLastResortReport();

    const std::uint64_t serial_;
    HidDeviceInfo info_;
    Capabilities caps_;
    HidOs &os_;
    std::function<void()> wake_;
    std::unique_ptr<HidHandle> handle_;
    // The slot in the last-resort registry, -1 for none; let go before handle_ is closed.
    int lastResortSlot_ = -1;
    bool access_ = false;
    HidOpenFacts opened_;
    bool claimed_ = false;
    bool pluggedIn_ = true;
    DataHandler handler_;
    std::unique_ptr<HidReader> reader_;
};

} // namespace korvanel::hid
