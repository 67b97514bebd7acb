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

    // Empty when watching; otherwise what failed.
    const std::string &error() const { return error_; }

  private:
    void drain();

    std::function<void()> changed_;
    LinuxUdevPtr<udev_monitor> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string error_;
};

} // namespace korvanel::hid
