#include "DetachedWriter.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korvanel {

struct DetachedWriter::State {
    int fd;
    std::size_t maxQueuedBytes;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    bool writing = false;
    bool started = false;
    int error = 0;

    // Writes one piece whole; the errno when it cannot.
    int writeWhole(const std::string &text) const
    {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return EIO;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !queue.empty(); });
            std::string text = std::move(queue.front());
            queue.pop_front();
            queuedBytes -= text.size();
            writing = true;
            lock.unlock();
            const int failed = writeWhole(text);
            lock.lock();
            writing = false;
            if (failed != 0 && error == 0)
                error = failed;
            changed.notify_all();
        }
    }
};

DetachedWriter::DetachedWriter(int fd, std::size_t maxQueuedBytes)
    : state_(new State{fd, maxQueuedBytes, {}, {}, {}, 0, false, false, 0})
{
}

void DetachedWriter::write(std::string text)
{
    State &s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.maxQueuedBytes != 0 && s.queuedBytes + text.size() > s.maxQueuedBytes)
        return;
    if (!s.started) {
        // Detached: it may be blocked in write(2) for good when the process ends.
        std::thread([&s] { s.run(); }).detach();
        s.started = true;
    }
    s.queuedBytes += text.size();
    s.queue.push_back(std::move(text));
    s.changed.notify_all();
}

bool DetachedWriter::flush(std::chrono::milliseconds within)
{
    State &s = *state_;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, within, [&s] { return s.queue.empty() && !s.writing; });
}

int DetachedWriter::error() const
{
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

} // namespace korvanel
