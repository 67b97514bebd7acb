#pragma once

#include "HidHandle.h"
#include "LinuxFd.h"

namespace korvanel::hid {

// An open hidraw node.
class LinuxHidHandle : public HidHandle {
  public:
    explicit LinuxHidHandle(LinuxFd fd) : fd_(std::move(fd)) {}

    HidReadResult read(std::uint8_t *buffer, std::size_t size,
                       std::chrono::milliseconds timeout) override;
    HidWriteResult write(const std::uint8_t *data, std::size_t length) override;
    int descriptor() const override { return fd_.get(); }

  private:
    LinuxFd fd_;
};

} // namespace korvanel::hid
