// An output nobody reads holds up no caller, loses nothing once it is read, and tells of a
// write that failed.
#include "DetachedWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

// A pipe whose write end is full, as a terminal held with Ctrl+S or a reader that stopped.
struct FullPipe {
    int fds[2] = {-1, -1};
    std::size_t filled = 0;

    FullPipe()
    {
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const char block[4096] = {};
        ssize_t n = 0;
        while ((n = ::write(fds[1], block, sizeof block)) > 0)
            filled += static_cast<std::size_t>(n);
        ::fcntl(fds[1], F_SETFL, 0);
    }
    ~FullPipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // Everything in the pipe, until `bytes` have been read.
    std::string read(std::size_t bytes) const
    {
        std::string all;
        char buffer[65536];
        while (all.size() < bytes) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }
};

TEST(DetachedWriter, AFullOutputHoldsUpNoCallerAndLosesNothingOnceRead)
{
    FullPipe pipe;
    ASSERT_GT(pipe.filled, 0u);
    DetachedWriter writer(pipe.fds[1], 0);
    // More than a pipe holds, so the writer blocks halfway as well.
    const std::string table(200 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    writer.write("first\n");
    writer.write(table);
    writer.write("last\n");
    EXPECT_FALSE(writer.flush(50ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    const std::string got = pipe.read(pipe.filled + 6 + table.size() + 5);
    ASSERT_EQ(got.size(), pipe.filled + 6 + table.size() + 5);
    EXPECT_EQ(got.substr(pipe.filled), "first\n" + table + "last\n");
    EXPECT_TRUE(writer.flush(2s));
    EXPECT_EQ(writer.error(), 0);
}

TEST(DetachedWriter, SaysWhyAWriteFailed)
{
    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    DetachedWriter writer(readOnly, 0);
    writer.write("a table\n");
    EXPECT_TRUE(writer.flush(2s));
    EXPECT_EQ(writer.error(), EBADF);
    ::close(readOnly);
}

// A bound drops what goes beyond it, for lines that may be lost (standard error).
TEST(DetachedWriter, ABoundDropsWhatGoesBeyondIt)
{
    FullPipe pipe;
    DetachedWriter writer(pipe.fds[1], 10);
    writer.write("123456");
    writer.write("7890");
    writer.write("dropped");
    const std::string got = pipe.read(pipe.filled + 10);
    EXPECT_EQ(got.substr(pipe.filled), "1234567890");
    EXPECT_TRUE(writer.flush(2s));
    ::fcntl(pipe.fds[0], F_SETFL, O_NONBLOCK);
    char more[16];
    EXPECT_EQ(::read(pipe.fds[0], more, sizeof more), -1) << "nothing beyond the bound";
}

} // namespace
} // namespace korvanel
