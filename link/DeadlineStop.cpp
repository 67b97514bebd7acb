#include "DeadlineStop.h"

#include "LastResortStop.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace korvanel {

DeadlineStop::DeadlineStop() : thread_([this] { watch(); }) {}

DeadlineStop::~DeadlineStop()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
    closeFd();
}

void DeadlineStop::arm(int fd, std::vector<std::uint8_t> stop, TimePoint at)
{
    {
        std::lock_guard lock(mutex_);
        closeFd();
        due_.reset();
        if (fd < 0 || stop.empty())
            return;
        fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        stop_ = std::move(stop);
        due_ = at;
        armedAt_ = Clock::now();
    }
    changed_.notify_all();
}

void DeadlineStop::disarm()
{
    std::lock_guard lock(mutex_);
    due_.reset();
    closeFd();
}

std::optional<TimePoint> DeadlineStop::takeWritten()
{
    std::lock_guard lock(mutex_);
    return std::exchange(written_, std::nullopt);
}

void DeadlineStop::watch()
{
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!due_) {
            changed_.wait(lock);
            continue;
        }
        const TimePoint at = *due_ + DeadlineStopGrace;
        if (Clock::now() < at) {
            changed_.wait_until(lock, at);
            continue;
        }
        // Written under the lock, so whoever disarms knows no stop of ours follows its command.
        due_.reset();
        // The process was paused (Ctrl+Z) and the last resort stopped the launcher: the time
        // kept is from before the pause, and the loop goes on from the pause itself.
        const std::optional<TimePoint> paused = lastResortStop().lastWritten();
        if (lastResortStop().writtenUnseen() || (paused && *paused >= armedAt_)) {
            closeFd();
            continue;
        }
        const TimePoint now = Clock::now();
        ssize_t written = -1;
        do {
            written = ::write(fd_, stop_.data(), stop_.size());
        } while (written < 0 && errno == EINTR);
        if (written == static_cast<ssize_t>(stop_.size()))
            written_ = now;
        closeFd();
    }
}

void DeadlineStop::closeFd()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace korvanel
