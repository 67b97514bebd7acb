// korvanel-read-probe NODE [PAUSE_MS]: reads a hidraw node through korvanel's own read path
// (LinuxHidHandle) until the device goes, then says what the kernel answered. For the guest
// scenario that pins poll's revents and read's errno on a real device that goes away.
//
// Prints "ready" once the node is open. With PAUSE_MS it then reads nothing for that long,
// so reports queue up, and prints the revents found before reading ("queued-revents ...").
// Then: "handle Report*N STATUS", the reports the handle read and the first status that was
// neither a report nor a time-out; "revents ..." of one more poll(2); "read ..." of one more
// read(2), with the errno's name.
#include "LinuxFd.h"
#include "LinuxHidHandle.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using korvanel::hid::HidReadResult;

std::string reventsText(short revents)
{
    struct Flag {
        short bit;
        const char *name;
    };
    static constexpr Flag Flags[] = {{POLLIN, "POLLIN"},   {POLLPRI, "POLLPRI"},
                                     {POLLOUT, "POLLOUT"}, {POLLERR, "POLLERR"},
                                     {POLLHUP, "POLLHUP"}, {POLLNVAL, "POLLNVAL"}};
    std::string text;
    for (const Flag &flag : Flags) {
        if ((revents & flag.bit) != 0) {
            text += text.empty() ? "" : "|";
            text += flag.name;
            revents = static_cast<short>(revents & ~flag.bit);
        }
    }
    if (revents != 0) {
        text += text.empty() ? "" : "|";
        text += std::to_string(revents);
    }
    return text.empty() ? "0" : text;
}

const char *statusText(HidReadResult::Status status)
{
    switch (status) {
    case HidReadResult::Status::Report:
        return "Report";
    case HidReadResult::Status::TimedOut:
        return "TimedOut";
    case HidReadResult::Status::Failed:
        return "Failed";
    case HidReadResult::Status::Gone:
        return "Gone";
    }
    return "?";
}

short reventsNow(int fd)
{
    pollfd waitFor{fd, POLLIN, 0};
    return ::poll(&waitFor, 1, 0) < 0 ? 0 : waitFor.revents;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: korvanel-read-probe NODE [PAUSE_MS]\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "korvanel-read-probe: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    // The handle closes its own descriptor; the raw calls at the end use this one, which
    // shares the open file and so the node's report queue.
    korvanel::hid::LinuxHidHandle handle(korvanel::hid::LinuxFd(::dup(fd)));
    std::printf("ready\n");
    std::fflush(stdout);
    if (argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        std::printf("queued-revents %s\n", reventsText(reventsNow(fd)).c_str());
    }

    std::uint8_t buffer[64];
    long reports = 0;
    HidReadResult::Status last = HidReadResult::Status::TimedOut;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // As korvanel's reader reads: a slice of 100 ms at a time.
        last = handle.read(buffer, sizeof buffer, std::chrono::milliseconds(100)).status;
        if (last == HidReadResult::Status::Report)
            ++reports;
        else if (last != HidReadResult::Status::TimedOut)
            break;
    }
    std::printf("handle Report*%ld %s\n", reports, statusText(last));
    std::printf("revents %s\n", reventsText(reventsNow(fd)).c_str());
    errno = 0;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    const int error = errno;
    if (got < 0)
        std::printf("read -1 %s\n", strerrorname_np(error) ? strerrorname_np(error) : "?");
    else
        std::printf("read %zd\n", got);
    ::close(fd);
    return 0;
}
