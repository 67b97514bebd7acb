#pragma once

#include <libudev.h>

#include <memory>

namespace korvanel::hid {

// Drops the reference a udev call handed us.
struct LinuxUdevUnref {
    void operator()(udev *p) const { udev_unref(p); }
    void operator()(udev_device *p) const { udev_device_unref(p); }
    void operator()(udev_enumerate *p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor *p) const { udev_monitor_unref(p); }
};

template <typename T> using LinuxUdevPtr = std::unique_ptr<T, LinuxUdevUnref>;

} // namespace korvanel::hid
