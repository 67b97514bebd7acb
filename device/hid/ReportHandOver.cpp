#include "ReportHandOver.h"

namespace korvanel::hid {

ReportHandOver::ReportHandOver(std::function<void()> wake) : wake_(std::move(wake)) {}

bool ReportHandOver::deliver(std::vector<std::uint8_t> report)
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return false;
        }
        report_ = std::move(report);
        state_ = State::Waiting;
    }
    // Outside the lock: waking may take Qt's own locks.
    wake_();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || state_ == State::Idle; });
    return !cancelled_;
}

bool ReportHandOver::pause(std::chrono::milliseconds slice)
{
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, slice, [this] { return cancelled_; });
}

bool ReportHandOver::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

std::optional<std::vector<std::uint8_t>> ReportHandOver::take()
{
    std::lock_guard lock(mutex_);
    // A taken report is not offered again, so a nested event loop in a handler cannot see it
    // twice.
    if (cancelled_ || state_ != State::Waiting) {
        return std::nullopt;
    }
    state_ = State::Taken;
    return std::move(report_);
}

void ReportHandOver::finish()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Taken) {
            return;
        }
        state_ = State::Idle;
    }
    changed_.notify_all();
}

void ReportHandOver::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        report_.clear();
    }
    changed_.notify_all();
}

} // namespace korvanel::hid
