#include "LastResortStop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A pipe standing in for a launcher's node: what the registry writes can be read back.
class Pipe {
  public:
    Pipe() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        closeWriteEnd();
        ::close(fds_[0]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }

    // Everything written so far.
    Bytes drain()
    {
        Bytes got;
        std::uint8_t buffer[512];
        ssize_t n = 0;
        while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

  private:
    int fds_[2] = {-1, -1};
};

const Bytes NineByteStop(9, 0x00);

// Each launcher gets its own report, once per writeAll(), on its own descriptor.
TEST(LastResortStop, WritesEachKeptReportToItsDescriptor)
{
    LastResortStop registry;
    Pipe first;
    Pipe second;
    const Bytes numbered = {0x02, 0x00, 0x00};
    const int a = registry.keep(first.writeEnd(), NineByteStop.data(), NineByteStop.size());
    const int b = registry.keep(second.writeEnd(), numbered.data(), numbered.size());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(registry.size(), 2u);

    EXPECT_EQ(registry.writeAll(), 2);
    EXPECT_EQ(first.drain(), NineByteStop);
    EXPECT_EQ(second.drain(), numbered);

    EXPECT_EQ(registry.writeAll(), 2);
    EXPECT_EQ(first.drain(), NineByteStop) << "a second call writes again";
}

// A released launcher is written no more; the others still are, and its slot is reused.
TEST(LastResortStop, ForgottenLauncherIsNotWritten)
{
    LastResortStop registry;
    Pipe kept;
    Pipe released;
    registry.keep(kept.writeEnd(), NineByteStop.data(), NineByteStop.size());
    const int slot = registry.keep(released.writeEnd(), NineByteStop.data(), NineByteStop.size());
    registry.forget(slot);
    EXPECT_FALSE(registry.holds(released.writeEnd()));
    EXPECT_TRUE(registry.holds(kept.writeEnd()));

    EXPECT_EQ(registry.writeAll(), 1);
    EXPECT_EQ(kept.drain(), NineByteStop);
    EXPECT_TRUE(released.drain().empty());

    Pipe next;
    EXPECT_EQ(registry.keep(next.writeEnd(), NineByteStop.data(), NineByteStop.size()), slot);
    EXPECT_EQ(registry.size(), 2u);
}

// What cannot be kept is refused, never kept in part; a bad slot number changes nothing.
TEST(LastResortStop, RefusesWhatItCannotKeep)
{
    LastResortStop registry;
    Pipe pipe;
    const Bytes tooLong(LastResortStop::MaxReportBytes + 1, 0x00);
    const Bytes longest(LastResortStop::MaxReportBytes, 0x00);
    EXPECT_EQ(registry.keep(-1, NineByteStop.data(), NineByteStop.size()), -1);
    EXPECT_EQ(registry.keep(pipe.writeEnd(), tooLong.data(), tooLong.size()), -1);
    EXPECT_EQ(registry.keep(pipe.writeEnd(), nullptr, 9), -1);
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_GE(registry.keep(pipe.writeEnd(), longest.data(), longest.size()), 0);

    for (std::size_t i = 1; i < LastResortStop::MaxLaunchers; ++i) {
        EXPECT_GE(registry.keep(pipe.writeEnd(), NineByteStop.data(), NineByteStop.size()), 0);
    }
    EXPECT_EQ(registry.keep(pipe.writeEnd(), NineByteStop.data(), NineByteStop.size()), -1)
        << "more launchers than slots";
    registry.forget(-1);
    registry.forget(static_cast<int>(LastResortStop::MaxLaunchers));
    EXPECT_EQ(registry.size(), LastResortStop::MaxLaunchers);
}

// A failed write is tried again, counts as not written, and leaves errno as it was.
TEST(LastResortStop, FailedWriteIsNotCountedAndErrnoIsKept)
{
    LastResortStop registry;
    Pipe good;
    // Read-only: every write to it fails with EBADF.
    const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    registry.keep(readOnly, NineByteStop.data(), NineByteStop.size());
    registry.keep(good.writeEnd(), NineByteStop.data(), NineByteStop.size());

    EXPECT_FALSE(registry.takeWritten());
    errno = ERANGE;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(registry.writeAll(), 1);
    const auto after = std::chrono::steady_clock::now();
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(good.drain(), NineByteStop);
    const auto written = registry.takeWritten();
    ASSERT_TRUE(written.has_value());
    EXPECT_GE(*written, before) << "the time the stops went out, on the steady clock";
    EXPECT_LE(*written, after);
    EXPECT_FALSE(registry.takeWritten()) << "told once per writeAll()";
    ::close(readOnly);
}

// The system call a thread is blocked in, from /proc; -1 when it runs or cannot be told.
long blockedSyscall(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    in >> number;
    return in ? number : -1;
}

// Once forget() returns the caller closes the descriptor, and its number may be reused by
// another file: a write already under way on another thread must have ended by then.
TEST(LastResortStop, ForgetWaitsForAWriteUnderWay)
{
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Full, so the next write blocks until the test reads.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::uint8_t filler[256] = {};
    while (::write(fds[1], filler, sizeof filler) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, 0);

    LastResortStop registry;
    const Bytes stop = {0xAA};
    const int slot = registry.keep(fds[1], stop.data(), stop.size());
    std::atomic<pid_t> writerId{0};
    std::thread writer([&] {
        writerId.store(::gettid());
        registry.writeAll();
    });
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (writerId.load() == 0 || blockedSyscall(writerId.load()) != SYS_write) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the writer never blocked in write";
        std::this_thread::sleep_for(1ms);
    }

    std::atomic<bool> forgotten{false};
    std::thread forgetter([&] {
        registry.forget(slot);
        forgotten.store(true);
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(forgotten.load()) << "forget() returned while a write was under way";

    // Room for the stop: the write ends, and so does forget().
    std::uint8_t sink[4096];
    EXPECT_GT(::read(fds[0], sink, sizeof sink), 0);
    writer.join();
    forgetter.join();
    EXPECT_TRUE(forgotten.load());
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace korvanel
