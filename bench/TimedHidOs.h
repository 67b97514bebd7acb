#pragma once

#include "Clock.h"
#include "HidOs.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvanel::bench {

// Every write that went through a TimedHidOs, stamped with the steady clock as it was made.
class WriteLog {
  public:
    struct Entry {
        TimePoint at;
        std::string instance;
        std::vector<std::uint8_t> bytes;
    };

    void add(Entry entry);
    std::vector<Entry> entries() const;
    std::size_t size() const;
    // Called after each write is logged, on the writing thread.
    void setOnWrite(std::function<void(const Entry &)> onWrite);

  private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::function<void(const Entry &)> onWrite_;
};

// A HidOs that forwards everything to another and stamps the writes of every handle it opens,
// so a bench can tell when a command reached the device without changing the fake.
class TimedHidOs : public hid::HidOs {
  public:
    TimedHidOs(std::unique_ptr<hid::HidOs> inner, std::shared_ptr<WriteLog> log);

    std::vector<hid::HidDeviceInfo> enumerate() override;
    std::optional<hid::HidProblem> listingProblem() const override;
    hid::HidOpenResult open(const hid::HidDeviceInfo &device) override;
    void watch(std::function<void()> changed, hid::ProblemHandler problem) override;

  private:
    std::unique_ptr<hid::HidOs> inner_;
    std::shared_ptr<WriteLog> log_;
};

// Milliseconds from `from` to `to`, negative when `to` came first.
double millisecondsBetween(TimePoint from, TimePoint to);

} // namespace korvanel::bench
