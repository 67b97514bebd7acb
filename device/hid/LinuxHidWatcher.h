#pragma once

#include "LinuxUdev.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace korvanel::hid {

// Hot-plug of hidraw nodes: a udev monitor whose socket sits in the Qt event loop, so no
// thread of its own is needed.
class LinuxHidWatcher {
  public:
    // Calls `changed` on the thread that made the watcher, once per batch of events.
    LinuxHidWatcher(udev *context, std::function<void()> changed);
    ~LinuxHidWatcher();

    LinuxHidWatcher(const LinuxHidWatcher &) = delete;
    LinuxHidWatcher &operator=(const LinuxHidWatcher &) = delete;

    // Empty when watching; otherwise the call that failed, with its errno.
    const std::string &failedOperation() const { return failedOperation_; }
    int error() const { return error_; }

  private:
    void drain();
    void fail(const char *operation, int negativeErrno);

    std::function<void()> changed_;
    LinuxUdevPtr<udev_monitor> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string failedOperation_;
    int error_ = 0;
};

} // namespace korvanel::hid
