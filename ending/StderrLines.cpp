#include "StderrLines.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace korvanel {

namespace {

class Queue {
  public:
    void push(std::string line)
    {
        std::lock_guard lock(mutex_);
        if (queuedBytes_ + line.size() > StderrLines::MaxQueuedBytes) {
            return;
        }
        if (!writerStarted_) {
            // Detached: it may be blocked in write(2) for good when the process ends.
            std::thread([this] { writeLines(); }).detach();
            writerStarted_ = true;
        }
        queuedBytes_ += line.size();
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }

    bool flush(std::chrono::milliseconds within)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, [this] { return lines_.empty() && !writing_; });
    }

  private:
    void writeLines()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !lines_.empty(); });
            std::string line = std::move(lines_.front());
            lines_.pop_front();
            queuedBytes_ -= line.size();
            writing_ = true;
            lock.unlock();
            writeWhole(line);
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    static void writeWhole(const std::string &line)
    {
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return; // nowhere to write it: the line is lost, as with stdio
            }
            done += static_cast<std::size_t>(n);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool writerStarted_ = false;
};

// Never destroyed: the writer may still be blocked on it while the process ends.
Queue &queue()
{
    static Queue *const instance = new Queue;
    return *instance;
}

void flushAtExitHandler()
{
    StderrLines::flush(StderrFlushBound);
}

} // namespace

void StderrLines::say(std::string line)
{
    line += '\n';
    queue().push(std::move(line));
}

bool StderrLines::flush(std::chrono::milliseconds within)
{
    return queue().flush(within);
}

void StderrLines::flushAtExit()
{
    static const bool registered = std::atexit(flushAtExitHandler) == 0;
    static_cast<void>(registered);
}

void sayOnStderr(std::string line)
{
    StderrLines::say(std::move(line));
}

} // namespace korvanel
