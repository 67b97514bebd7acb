// The handlers for the ways out the event loop never sees, each tried in a child process
// whose "launcher" is a pipe the test reads.
#include "LastResortHandlers.h"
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

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const Bytes Stop(9, 0x00);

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

std::string describe(int status)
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

// Each of these ends the process with its default action, after the stop went out.
TEST(LastResortHandlers, EndingSignalsStopTheLauncherThenEndAsTheSignalWould)
{
    for (const int signalNumber :
         {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        Child child([signalNumber] {
            if (signalNumber == SIGABRT) {
                std::abort();
            }
            ::raise(signalNumber);
        });
        const int status = child.waitStatus();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << describe(status);
        EXPECT_EQ(child.received(64), Stop);
    }
}

// Ctrl+Z: the stop goes out before the process stops; after SIGCONT it runs on, told that the
// launcher was stopped behind its back, and Ctrl+Z works again.
TEST(LastResortHandlers, TerminalStopWritesTheStopAndTheProcessGoesOnAfterContinue)
{
    Child child([] {
        ::raise(SIGTSTP);
        if (!lastResortStop().takeWritten()) {
            std::_Exit(3);
        }
        ::raise(SIGTSTP);
        std::_Exit(lastResortStop().takeWritten() ? 0 : 4);
    });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int status = child.waitStatus();
        ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << describe(status);
        EXPECT_EQ(child.received(64), Stop);
        ::kill(child.pid(), SIGCONT);
    }
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

// Qt calls exit(1) when the display connection breaks: the exit handler stops the launcher.
TEST(LastResortHandlers, ExitWithALauncherClaimedWritesTheStop)
{
    Child child([] {
        installLastResortExitHandler();
        installLastResortExitHandler();
        std::exit(1);
    });
    const int status = child.waitStatus();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
    EXPECT_EQ(child.received(64), Stop) << "written once, however often the handler is installed";
}

// The orderly path ends with the signal's own status, so `a && b` in a shell stops at a.
TEST(LastResortHandlers, EndAsSignalGivesTheSignalsStatus)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        Child child([signalNumber] {
            // As the orderly path finds it: caught by a handler, and blocked.
            std::signal(signalNumber, [](int) {});
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signalNumber);
            ::sigprocmask(SIG_BLOCK, &only, nullptr);
            endAsSignal(signalNumber);
        });
        const int status = child.waitStatus();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << describe(status);
        EXPECT_TRUE(child.received(64).empty()) << "the orderly path has stopped it already";
    }
}

// A signal ignored from the start (as a script's background job has SIGQUIT) stays ignored.
TEST(LastResortHandlers, InheritedIgnoreIsKept)
{
    std::signal(SIGQUIT, SIG_IGN);
    Child child([] { ::raise(SIGQUIT); });
    std::signal(SIGQUIT, SIG_DFL);
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    EXPECT_TRUE(child.received(64).empty());
}

} // namespace
} // namespace korvanel
