#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korvanel::hid {

struct HidReadResult {
    enum class Status {
        Report,
        TimedOut,
        Failed, // this read failed; the next may not
        Gone,   // end of file, or the device went away: no read will ever succeed
    };
    Status status = Status::Failed;
    std::size_t size = 0; // bytes of the report copied, for Status::Report
};

// How a write went: true when every byte went out, else the errno that says why not.
struct HidWriteResult {
    int error = 0;
    explicit operator bool() const noexcept { return error == 0; }
};

// One open device node. Each handle has a report queue of its own, so a reader's handle and
// the write handle do not wait for each other.
class HidHandle {
  public:
    virtual ~HidHandle() = default;

    // Waits at most `timeout` for the next input report and copies up to `size` bytes of it.
    virtual HidReadResult read(std::uint8_t *buffer, std::size_t size,
                               std::chrono::milliseconds timeout) = 0;

    // One synchronous write of exactly these bytes; true when all of them went out.
    virtual HidWriteResult write(const std::uint8_t *data, std::size_t length) = 0;

    // The descriptor that write() uses, for a plain write(2) when the process ends abruptly;
    // -1 when there is none.
    virtual int descriptor() const { return -1; }
};

} // namespace korvanel::hid
