#pragma once

#include "HidOs.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvanel::test {

// A HID system for tests. Devices are plugged and unplugged by hand, reports are fed from any
// thread and writes are recorded. Reports behave as hidraw's: each open handle queues the
// reports fed after it was opened, and it is the test that decides whether they carry a
// report-ID byte (as a device with numbered reports sends it) or not.
class FakeHidOs : public hid::HidOs {
  public:
    struct Write {
        std::string instance;
        std::vector<std::uint8_t> bytes;
        int error = 0; // 0 when the write went out
    };

    FakeHidOs();
    ~FakeHidOs() override;

    // A HidOs that forwards to this one: the controller owns it, the test keeps the fake and
    // can still look at it after the controller is gone.
    std::unique_ptr<hid::HidOs> share();

    // A vendor-defined descriptor with one input and one output report of these payload
    // sizes, either 0 for none, numbered with `reportId` unless it is 0.
    static std::vector<std::uint8_t>
    vendorDescriptor(std::uint8_t inputBytes, std::uint8_t outputBytes, std::uint8_t reportId = 0);

    // Node names are /dev/hidraw0, 1, ... in plug order. Plugging an instance that was
    // unplugged makes a new device.
    void plug(const std::string &instance, std::uint16_t vendor, std::uint16_t product,
              std::vector<std::uint8_t> descriptor);
    void plug(const std::string &instance, std::uint16_t vendor, std::uint16_t product,
              std::uint8_t inputBytes, std::uint8_t outputBytes);
    // The port it reports from now on (none until this is called).
    void setPort(const std::string &instance, const std::string &port);
    // Off the list; its handles fail from now on (reads EIO, writes ENODEV).
    void unplug(const std::string &instance);
    // Opening fails with EACCES (listed, but no access).
    void denyAccess(const std::string &instance, bool denied = true);
    // Opening fails with this errno, and says so as the system's open does; 0 lets it open.
    void refuseOpen(const std::string &instance, int error);
    // Another process holds the device for itself: opening gives InUse naming `holderPid`
    // (0 for unknown) and `holderName`; `held` false lets it go.
    void holdElsewhere(const std::string &instance, int holderPid, bool held = true,
                       const std::string &holderName = {});
    // Opening fails with EIO (cannot be opened at all).
    void failOpen(const std::string &instance, bool fails = true);
    // Opened, but it cannot be held for this process alone: the lock fails with `error`.
    void failHold(const std::string &instance, int error);
    // Listed with no report descriptor: reading it failed with `error`.
    void failDescriptorRead(const std::string &instance, int error);
    // Listing fails from now on (`operation` failed with `error`): the list is empty and
    // listingProblem() says why; error 0 lists again.
    void failListing(const std::string &operation, int error);
    // The next `count` reads fail with EIO.
    void failReads(const std::string &instance, int count);
    // Writes fail with this errno from now on, or only the next `count` of them when it is
    // given; error 0 lets them through again.
    void failWrites(const std::string &instance, int error, int count = -1);
    // Each open handle also has a descriptor (a pipe's write end) for the last-resort stop:
    // what was written to those of the device's handles open now.
    std::vector<std::uint8_t> writtenToDescriptors(const std::string &instance);
    // Each write, as it is made: on the writing thread, with the fake's lock held. For a test
    // outside the process, which must see also a write made just before the process ends.
    void onWrite(std::function<void(const Write &)> observer);
    // Handles opened from now on give a duplicate of `fd` for the last-resort stop instead of a
    // pipe of their own, so that what is written there leaves the process (to a file a test
    // reads, say); writtenToDescriptors() sees none of it. -1 goes back to a pipe each.
    void sendDescriptorsTo(int fd);
    // An input report from the device, to every handle open now; any thread.
    void feed(const std::string &instance, std::vector<std::uint8_t> report);
    // The system's notification that devices came or went; GUI thread.
    void notify();

    std::vector<Write> writes() const;
    int openHandles(const std::string &instance) const;
    // How often the program tried to open it, for reading or for driving.
    int openCount(const std::string &instance) const;
    std::size_t reportsRead(const std::string &instance) const;
    std::size_t failedReads(const std::string &instance) const;
    // Waits, without running the event loop, until handles of the device have read `count`
    // reports in all.
    bool waitForReportsRead(const std::string &instance, std::size_t count,
                            std::chrono::milliseconds limit);

    std::vector<hid::HidDeviceInfo> enumerate() override;
    std::optional<hid::HidProblem> listingProblem() const override;
    hid::HidOpenResult open(const hid::HidDeviceInfo &device) override;
    void watch(std::function<void()> changed, hid::ProblemHandler problem) override;

  private:
    struct Device;
    class Handle;

    // The latest device with this instance; the caller holds mutex_.
    std::shared_ptr<Device> find(const std::string &instance) const;
    // As find(), but a test naming an unknown instance is a broken test.
    std::shared_ptr<Device> existing(const std::string &instance) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Device>> devices_;
    std::vector<Write> writes_;
    std::function<void(const Write &)> onWrite_;
    int descriptorSink_ = -1;
    std::function<void()> notify_;
    std::optional<hid::HidProblem> listingProblem_;
    int nextNode_ = 0;
};

} // namespace korvanel::test
