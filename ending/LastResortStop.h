#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace korvanel {

// What stops the launchers when the process ends or pauses in a way the event loop never
// sees: a lost display, Ctrl+Z, a fatal signal. For each claimed launcher it keeps the open
// descriptor and a stop report made in advance. writeAll() touches nothing but lock-free
// atomics, those fixed slots and write(2), so signal and exit handlers may call it from any
// thread; keep() and forget() are for one thread at a time.
class LastResortStop {
  public:
    static constexpr std::size_t MaxLaunchers = 16;
    static constexpr std::size_t MaxReportBytes = 256;

    constexpr LastResortStop() = default;
    LastResortStop(const LastResortStop &) = delete;
    LastResortStop &operator=(const LastResortStop &) = delete;

    // Keeps `fd` and the report to write to it. Returns the slot to forget() later, or -1 when
    // every slot is taken, the report is longer than MaxReportBytes or `fd` is negative.
    int keep(int fd, const std::uint8_t *report, std::size_t length);
    // Once this returns no writeAll() touches the slot's descriptor, so it may be closed.
    // Waits for a writeAll() running on another thread; never call it from a handler.
    void forget(int slot);

    // Writes every kept report, trying each a few times. Async-signal-safe; errno is kept.
    // Returns how many reports went out whole.
    int writeAll() noexcept;

    // Once after writeAll() has run, when it did: the launchers were stopped behind the
    // program's back at that moment, so whatever it last sent them no longer holds.
    std::optional<std::chrono::steady_clock::time_point> takeWritten() noexcept;
    // Whether writeAll() has run since takeWritten() last looked: the launchers are stopped and
    // the program has not learnt of it yet. Leaves that as it is.
    bool writtenUnseen() const noexcept { return written_.load(); }
    // When writeAll() last set the time takeWritten() gives, seen or not; none before the first.
    std::optional<std::chrono::steady_clock::time_point> lastWritten() const noexcept;

    // The kept descriptors, for checks.
    std::size_t size() const noexcept;
    bool holds(int fd) const noexcept;

  private:
    enum SlotState : int { Free, Filling, Ready };

    struct Slot {
        std::atomic<int> state{Free};
        int fd = -1;
        std::size_t length = 0;
        std::uint8_t report[MaxReportBytes]{};
    };

    Slot slots_[MaxLaunchers];
    // writeAll() calls under way; forget() waits for them to leave the slots alone.
    std::atomic<int> writers_{0};
    std::atomic<bool> written_{false};
    // CLOCK_MONOTONIC in nanoseconds, the steady clock's own, when written_ was last set.
    std::atomic<std::int64_t> writtenAt_{0};

    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                      std::atomic<std::int64_t>::is_always_lock_free,
                  "signal handlers may only use lock-free atomics");
};

// The process's one registry: filled by the HID layer, written by the program's handlers.
LastResortStop &lastResortStop() noexcept;

} // namespace korvanel
