#include "LinuxHidHandle.h"

#include <poll.h>

#include <cerrno>

namespace korvanel::hid {

HidReadResult LinuxHidHandle::read(std::uint8_t *buffer, std::size_t size,
                                   std::chrono::milliseconds timeout)
{
    pollfd waitFor{fd_.get(), POLLIN, 0};
    const int ready = ::poll(&waitFor, 1, static_cast<int>(timeout.count()));
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return {HidReadResult::Status::TimedOut, 0};
    }
    if (ready < 0) {
        return {HidReadResult::Status::Failed, 0};
    }
    // Once the device is gone (unplugged, or its driver let go of it) hidraw answers
    // POLLERR | POLLHUP for ever, and read(2) fails with EIO; but reports it queued before
    // stay readable, with POLLIN besides (tests/e2e/scenarios/read-gone.sh on a real kernel).
    // So reports are read while there are any, and only a hang-up with nothing left to read
    // ends the reading. POLLERR alone says no more than that this read failed.
    if ((waitFor.revents & POLLIN) == 0) {
        const bool gone = (waitFor.revents & (POLLHUP | POLLNVAL)) != 0;
        return {gone ? HidReadResult::Status::Gone : HidReadResult::Status::Failed, 0};
    }
    const ssize_t got = ::read(fd_.get(), buffer, size);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) {
            return {HidReadResult::Status::TimedOut, 0};
        }
        if (errno == ENODEV || errno == ENXIO) {
            return {HidReadResult::Status::Gone, 0};
        }
        return {HidReadResult::Status::Failed, 0};
    }
    // No device ends its reports; a node that reads end of file is not one, or no longer.
    if (got == 0 && size > 0) {
        return {HidReadResult::Status::Gone, 0};
    }
    return {HidReadResult::Status::Report, static_cast<std::size_t>(got)};
}

HidWriteResult LinuxHidHandle::write(const std::uint8_t *data, std::size_t length)
{
    // hidraw takes the report-ID byte first, as the caller gives it.
    ssize_t written = 0;
    do {
        written = ::write(fd_.get(), data, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return {errno};
    }
    // hidraw writes a report whole or not at all; a short count is a device that failed.
    return {static_cast<std::size_t>(written) == length ? 0 : EIO};
}

} // namespace korvanel::hid
