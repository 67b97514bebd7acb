#include "DetachedWriter.h"

#include "StatusFit.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace korvanel {

namespace {

// Back to the start of the line, and the rest of it cleared.
constexpr std::string_view EraseLine = "\r\x1b[K";

} // namespace

StatusStyle statusStyleFor(int fd, const char *term)
{
    if (::isatty(fd) != 1)
        return StatusStyle::None;
    if (term && std::string_view(term) == "dumb")
        return StatusStyle::Lines;
    return StatusStyle::Rewrite;
}

struct DetachedWriter::State {
    int fd;
    std::size_t maxQueuedBytes;
    StatusStyle style;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    bool writing = false;
    bool started = false;
    int error = 0;
    // Rewrite: what the status line should say, whether that differs from what the output
    // was last given, and whether a status line stands on the output now.
    std::string status;
    bool statusPending = false;
    bool statusShown = false;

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

    // Read before each redraw rather than kept: a terminal resized while the line stands
    // (SIGWINCH) gets its new width at the next redraw, with no signal handler at all. 0 when
    // the terminal reports no size.
    int columns() const
    {
        winsize size{};
        return ::ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }

    // The next piece to write, with the mutex held. Text comes first, the status line erased
    // before it; the status line is drawn again once no text waits.
    std::string next()
    {
        if (!queue.empty()) {
            std::string text = std::move(queue.front());
            queue.pop_front();
            queuedBytes -= text.size();
            if (statusShown) {
                text.insert(0, EraseLine);
                statusShown = false;
                statusPending = !status.empty();
            }
            return text;
        }
        statusPending = false;
        if (status.empty()) {
            const bool shown = std::exchange(statusShown, false);
            return shown ? std::string(EraseLine) : std::string();
        }
        statusShown = true;
        std::string line(1, '\r');
        line += fitStatusLine(status, columns());
        line += "\x1b[K";
        return line;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !queue.empty() || statusPending; });
            const std::string text = next();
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

    // With the mutex held.
    void start()
    {
        if (started)
            return;
        // Detached: it may be blocked in write(2) for good when the process ends.
        std::thread([this] { run(); }).detach();
        started = true;
    }
};

DetachedWriter::DetachedWriter(int fd, std::size_t maxQueuedBytes, StatusStyle style)
    : state_(new State{fd, maxQueuedBytes, style, {}, {}, {}, 0, false, false, 0, {}, false, false})
{
}

void DetachedWriter::write(std::string text)
{
    State &s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.maxQueuedBytes != 0 && s.queuedBytes + text.size() > s.maxQueuedBytes)
        return;
    s.start();
    s.queuedBytes += text.size();
    s.queue.push_back(std::move(text));
    s.changed.notify_all();
}

void DetachedWriter::status(std::string text, bool newStage)
{
    State &s = *state_;
    switch (s.style) {
    case StatusStyle::None:
        return;
    case StatusStyle::Lines:
        if (newStage && !text.empty())
            write(std::move(text) + '\n');
        return;
    case StatusStyle::Rewrite:
        break;
    }
    std::lock_guard lock(s.mutex);
    if (text == s.status)
        return;
    // Nothing on the output and nothing to draw: there is nothing to erase either.
    const bool visible = s.statusShown || s.statusPending;
    s.status = std::move(text);
    if (s.status.empty() && !visible)
        return;
    s.statusPending = true;
    s.start();
    s.changed.notify_all();
}

StatusStyle DetachedWriter::style() const
{
    return state_->style;
}

bool DetachedWriter::flush(std::chrono::milliseconds within)
{
    State &s = *state_;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, within,
                              [&s] { return s.queue.empty() && !s.writing && !s.statusPending; });
}

int DetachedWriter::error() const
{
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

} // namespace korvanel
