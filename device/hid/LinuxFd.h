#pragma once

#include <unistd.h>

#include <utility>

namespace korvanel::hid {

// Owns one file descriptor and closes it once.
class LinuxFd {
  public:
    LinuxFd() = default;
    explicit LinuxFd(int fd) : fd_(fd) {}
    ~LinuxFd() { reset(); }

    LinuxFd(LinuxFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    LinuxFd &operator=(LinuxFd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    LinuxFd(const LinuxFd &) = delete;
    LinuxFd &operator=(const LinuxFd &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

} // namespace korvanel::hid
