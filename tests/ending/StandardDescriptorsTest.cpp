// Closed standard descriptors at start, tried in a child process.
#include "StandardDescriptors.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace korvanel {
namespace {

std::string target(int fd)
{
    char link[PATH_MAX] = {};
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// Each closed one ends up on /dev/null; the open ones are left as they were.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull)
{
    struct Row {
        std::initializer_list<int> closed;
    };
    for (const Row &row : {Row{{2}}, Row{{1}}, Row{{0}}, Row{{0, 2}}, Row{{0, 1, 2}}, Row{{}}}) {
        std::string names;
        for (const int fd : row.closed) {
            names += std::to_string(fd) + " ";
        }
        SCOPED_TRACE("closed: " + names);
        const pid_t child = ::fork();
        if (child == 0) {
            std::string before[3];
            for (int fd = 0; fd <= 2; ++fd) {
                before[fd] = target(fd);
            }
            for (const int fd : row.closed) {
                ::close(fd);
            }
            openStandardDescriptors();
            int wrong = 0;
            for (int fd = 0; fd <= 2; ++fd) {
                bool closed = false;
                for (const int c : row.closed) {
                    closed = closed || c == fd;
                }
                if (target(fd) != (closed ? "/dev/null" : before[fd])) {
                    wrong |= 1 << fd;
                }
            }
            std::_Exit(wrong);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "bit n set: descriptor n is wrong";
    }
}

} // namespace
} // namespace korvanel
