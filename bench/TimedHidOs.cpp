#include "TimedHidOs.h"

namespace korvanel::bench {

namespace {

class TimedHandle : public hid::HidHandle {
  public:
    TimedHandle(std::unique_ptr<hid::HidHandle> inner, std::string instance,
                std::shared_ptr<WriteLog> log)
        : inner_(std::move(inner)), instance_(std::move(instance)), log_(std::move(log))
    {
    }

    hid::HidReadResult read(std::uint8_t *buffer, std::size_t size,
                            std::chrono::milliseconds timeout) override
    {
        return inner_->read(buffer, size, timeout);
    }

    hid::HidWriteResult write(const std::uint8_t *data, std::size_t length) override
    {
        // Stamped before the write: the moment the program hands the report to the system.
        const TimePoint at = Clock::now();
        const hid::HidWriteResult written = inner_->write(data, length);
        log_->add({at, instance_, std::vector<std::uint8_t>(data, data + length)});
        return written;
    }

  private:
    std::unique_ptr<hid::HidHandle> inner_;
    std::string instance_;
    std::shared_ptr<WriteLog> log_;
};

} // namespace

void WriteLog::add(Entry entry)
{
    std::function<void(const Entry &)> onWrite;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        onWrite = onWrite_;
    }
    if (onWrite)
        onWrite(entry);
}

std::vector<WriteLog::Entry> WriteLog::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t WriteLog::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void WriteLog::setOnWrite(std::function<void(const Entry &)> onWrite)
{
    std::lock_guard lock(mutex_);
    onWrite_ = std::move(onWrite);
}

TimedHidOs::TimedHidOs(std::unique_ptr<hid::HidOs> inner, std::shared_ptr<WriteLog> log)
    : inner_(std::move(inner)), log_(std::move(log))
{
}

std::vector<hid::HidDeviceInfo> TimedHidOs::enumerate()
{
    return inner_->enumerate();
}

std::optional<hid::HidProblem> TimedHidOs::listingProblem() const
{
    return inner_->listingProblem();
}

hid::HidOpenResult TimedHidOs::open(const hid::HidDeviceInfo &device)
{
    hid::HidOpenResult result = inner_->open(device);
    if (result.handle)
        result.handle =
            std::make_unique<TimedHandle>(std::move(result.handle), device.instance, log_);
    return result;
}

void TimedHidOs::watch(std::function<void()> changed, hid::ProblemHandler problem)
{
    inner_->watch(std::move(changed), std::move(problem));
}

double millisecondsBetween(TimePoint from, TimePoint to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace korvanel::bench
