#pragma once

#include "LinuxUdev.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace korvanel::hid {

// Hot-plug of hidraw nodes: a udev monitor whose socket sits in the Qt event loop, so no
// thread of its own is needed. Without a udev daemon it follows the kernel's own events and,
// for systems where those do not arrive either (containers), looks again now and then.
class LinuxHidWatcher {
  public:
    // Calls `changed` on the thread that made the watcher, once per batch of events.
    // `udevControl` is the udev daemon's control socket, present while it runs.
    LinuxHidWatcher(udev *context, std::function<void()> changed,
                    const char *udevControl = "/run/udev/control");
    ~LinuxHidWatcher();

    LinuxHidWatcher(const LinuxHidWatcher &) = delete;
    LinuxHidWatcher &operator=(const LinuxHidWatcher &) = delete;

    // Empty when watching; otherwise the call that failed, with its errno.
    const std::string &failedOperation() const { return failedOperation_; }
    int error() const { return error_; }
    // Working without a udev daemon: on kernel events and a rescan every
    // DegradedRescanMilliseconds (HidOs.h).
    bool degraded() const { return degraded_; }

  private:
    void drain();
    void fail(const char *operation, int negativeErrno);

    std::function<void()> changed_;
    LinuxUdevPtr<udev_monitor> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> rescan_;
    bool degraded_ = false;
    std::string failedOperation_;
    int error_ = 0;
};

} // namespace korvanel::hid
