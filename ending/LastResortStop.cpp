#include "LastResortStop.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

namespace korvanel {

namespace {

// A write that fails on a stalled device gets a few more chances, no more: a handler must end.
constexpr int WriteAttempts = 3;

constinit LastResortStop processRegistry;

} // namespace

int LastResortStop::keep(int fd, const std::uint8_t *report, std::size_t length)
{
    if (fd < 0 || length > MaxReportBytes || (length > 0 && report == nullptr)) {
        return -1;
    }
    for (std::size_t i = 0; i < MaxLaunchers; ++i) {
        Slot &slot = slots_[i];
        int expected = Free;
        // Filling keeps writers away until the fields are complete.
        if (!slot.state.compare_exchange_strong(expected, Filling)) {
            continue;
        }
        slot.fd = fd;
        slot.length = length;
        if (length > 0) {
            std::memcpy(slot.report, report, length);
        }
        slot.state.store(Ready);
        return static_cast<int>(i);
    }
    return -1;
}

void LastResortStop::forget(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= MaxLaunchers) {
        return;
    }
    slots_[slot].state.store(Free);
    // Both sides are sequentially consistent: a writer that got in before the store above is
    // counted here, and one that comes later sees the slot free.
    while (writers_.load() != 0) {
        std::this_thread::yield();
    }
}

int LastResortStop::writeAll() noexcept
{
    const int savedErrno = errno;
    writers_.fetch_add(1);
    int whole = 0;
    for (Slot &slot : slots_) {
        if (slot.state.load() != Ready) {
            continue;
        }
        for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
            const ssize_t n = ::write(slot.fd, slot.report, slot.length);
            if (n >= 0 && static_cast<std::size_t>(n) == slot.length) {
                ++whole;
                break;
            }
        }
    }
    // After the writes, as near as can be to when the launchers stopped. A second writeAll()
    // before anyone looked keeps the first time: they stood still from then on.
    if (!written_.load()) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        writtenAt_.store(std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
    }
    written_.store(true);
    writers_.fetch_sub(1);
    errno = savedErrno;
    return whole;
}

std::optional<std::chrono::steady_clock::time_point> LastResortStop::takeWritten() noexcept
{
    if (!written_.exchange(false))
        return std::nullopt;
    // libstdc++'s steady clock reads CLOCK_MONOTONIC, so the two share their epoch.
    return std::chrono::steady_clock::time_point{std::chrono::nanoseconds{writtenAt_.load()}};
}

std::optional<std::chrono::steady_clock::time_point> LastResortStop::lastWritten() const noexcept
{
    const std::int64_t at = writtenAt_.load();
    if (at == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point{std::chrono::nanoseconds{at}};
}

std::size_t LastResortStop::size() const noexcept
{
    std::size_t count = 0;
    for (const Slot &slot : slots_) {
        if (slot.state.load() == Ready) {
            ++count;
        }
    }
    return count;
}

bool LastResortStop::holds(int fd) const noexcept
{
    for (const Slot &slot : slots_) {
        if (slot.state.load() == Ready && slot.fd == fd) {
            return true;
        }
    }
    return false;
}

LastResortStop &lastResortStop() noexcept
{
    return processRegistry;
}

} // namespace korvanel
