// A child process with one claimed "launcher" (a pipe the test reads) and the last-resort
// handlers installed, for the ways out of a process that a test cannot take itself.
#pragma once

#include "Ending.h"
#include "LastResortStop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvanel::test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

inline const Bytes Stop(9, 0x00);

// A child with one claimed "launcher": the write end of a pipe kept in the process registry.
class Child {
  public:
    // Runs `body` in the child after the registry and the handlers are set up; the child exits
    // with status 0 if `body` returns.
    explicit Child(const std::function<void()> &body)
    {
        EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds_[0]);
            // A group of its own, not orphaned, so that a terminal stop signal does stop it;
            // and no core files from the fatal ones.
            ::setpgid(0, 0);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            lastResortStop().keep(fds_[1], Stop.data(), Stop.size());
            installLastResortHandlers();
            body();
            std::_Exit(0);
        }
        ::close(fds_[1]);
    }
    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(fds_[0]);
    }

    pid_t pid() const { return pid_; }

    // The next wait status (WUNTRACED: a stop counts), or -1 after ten seconds.
    int waitStatus()
    {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        while (std::chrono::steady_clock::now() < limit) {
            const pid_t got = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
            if (got == pid_) {
                reaped_ = !WIFSTOPPED(status);
                return status;
            }
            std::this_thread::sleep_for(1ms);
        }
        return -1;
    }

    // What the child wrote to its launcher up to now (the pipe does not block once it is empty
    // and the child has ended or stopped).
    Bytes received(std::size_t atMost)
    {
        Bytes got(atMost);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        const ssize_t n = ::read(fds_[0], got.data(), got.size());
        got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return got;
    }

  private:
    int fds_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool reaped_ = false;
};

inline std::string describe(int status)
{
    if (status == -1) {
        return "still running";
    }
    if (WIFSIGNALED(status)) {
        return std::string("ended by ") + ::strsignal(WTERMSIG(status));
    }
    if (WIFSTOPPED(status)) {
        return std::string("stopped by ") + ::strsignal(WSTOPSIG(status));
    }
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

} // namespace korvanel::test
