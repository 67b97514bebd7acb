#pragma once

#include "FakeHidOs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvanel::bench {

// A device sending input reports from a thread of its own: every `period`, or as fast as its
// reader takes them when the period is zero (keeping a few in flight, so the fake's queue does
// not grow without end). Stopped and joined when destroyed.
class Feeder {
  public:
    Feeder(test::FakeHidOs &fake, std::string instance, std::chrono::microseconds period)
        : fake_(fake), instance_(std::move(instance)), period_(period),
          start_(fake.reportsRead(instance_)), thread_([this] { run(); })
    {
    }

    ~Feeder()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }

    Feeder(const Feeder &) = delete;
    Feeder &operator=(const Feeder &) = delete;

    // CPU time the feeding thread has used so far: the device's cost, not the program's.
    std::chrono::nanoseconds cpuTime() const { return std::chrono::nanoseconds(cpu_.load()); }

  private:
    static std::int64_t threadCpuNanoseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
    }

    void run()
    {
        // End stops clear, as a launcher at rest reports them.
        const std::vector<std::uint8_t> report(8, 0);
        std::size_t fed = 0;
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        while (!stopped_) {
            if (period_.count() > 0) {
                next += period_;
                if (stop_.wait_until(lock, next, [this] { return stopped_; }))
                    break;
                lock.unlock();
                fake_.feed(instance_, report);
                lock.lock();
            } else {
                lock.unlock();
                const std::size_t read = fake_.reportsRead(instance_) - start_;
                if (fed < read + 8) {
                    fake_.feed(instance_, report);
                    ++fed;
                } else {
                    fake_.waitForReportsRead(instance_, start_ + fed - 7,
                                             std::chrono::milliseconds(20));
                }
                lock.lock();
            }
            cpu_ = threadCpuNanoseconds();
        }
        cpu_ = threadCpuNanoseconds();
    }

    test::FakeHidOs &fake_;
    const std::string instance_;
    const std::chrono::microseconds period_;
    const std::size_t start_;
    std::atomic<std::int64_t> cpu_{0};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    std::thread thread_;
};

} // namespace korvanel::bench
