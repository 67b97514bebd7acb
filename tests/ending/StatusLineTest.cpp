// The status line of a long action: rewritten in place on a terminal, erased before every
// other line and at the end, a plain line a stage where TERM is dumb, nothing in a file or a
// pipe; and a held terminal neither holds up a caller nor piles up status updates.
#include "ChildProcess.h"
#include "DetachedWriter.h"
#include "StderrLines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using namespace korvanel::test;

const std::string Erase = "\r\x1b[K";

std::string drawn(const std::string &text)
{
    return "\r" + text + "\x1b[K";
}

// What is in `fd` now, without waiting for more.
std::string readAvailable(int fd)
{
    std::string all;
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN))
            return all;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return all;
        all.append(buffer, static_cast<std::size_t>(n));
    }
}

// A pipe the writer writes to, read byte for byte as it went out.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::string read() const { return readAvailable(fds[0]); }
};

// A pseudo-terminal, its output as written (no newline translation).
struct Terminal {
    int master = -1;
    int slave = -1;
    explicit Terminal(unsigned short columns = 80)
    {
        const winsize size{24, columns, 0, 0};
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        termios mode{};
        ::tcgetattr(slave, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    ~Terminal()
    {
        ::close(master);
        ::close(slave);
    }
    std::string read() const { return readAvailable(master); }
};

TEST(StatusLine, TheStyleFollowsTheOutputAndTerm)
{
    Terminal terminal;
    Pipe pipe;
    const int file = ::open("/dev/null", O_WRONLY);
    struct Row {
        int fd;
        const char *term;
        StatusStyle style;
    };
    const Row rows[] = {
        {terminal.slave, "xterm-256color", StatusStyle::Rewrite},
        {terminal.slave, nullptr, StatusStyle::Rewrite},
        {terminal.slave, "dumb", StatusStyle::Lines},
        {pipe.fds[1], "xterm", StatusStyle::None},
        {pipe.fds[1], "dumb", StatusStyle::None},
        {file, "xterm", StatusStyle::None},
    };
    for (const Row &row : rows)
        EXPECT_EQ(statusStyleFor(row.fd, row.term), row.style)
            << row.fd << " " << (row.term ? row.term : "(unset)");
    ::close(file);
}

// Each text replaces the last in place; a line erases it first and it comes back after.
TEST(StatusLine, RewrittenInPlaceAndErasedBeforeEveryLine)
{
    Pipe pipe;
    DetachedWriter writer(pipe.fds[1], 0, StatusStyle::Rewrite);
    writer.status("--calibrate: finding the corner", true);
    ASSERT_TRUE(writer.flush(2s));
    EXPECT_EQ(pipe.read(), drawn("--calibrate: finding the corner"));
    writer.status("--calibrate: finding the corner (1.0 s)", false);
    writer.write("korvanel: a line\n");
    ASSERT_TRUE(writer.flush(2s));
    // However the two met the writer thread, the line stands alone on its line and the
    // newest status follows it.
    const std::string got = pipe.read();
    const std::string tail =
        Erase + "korvanel: a line\n" + drawn("--calibrate: finding the corner (1.0 s)");
    ASSERT_GE(got.size(), tail.size()) << got;
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << got;
    EXPECT_EQ(got.find("korvanel: a line"), got.find('k')) << "the line shares its line";

    // The same text again is no rewrite.
    writer.status("--calibrate: finding the corner (1.0 s)", false);
    ASSERT_TRUE(writer.flush(2s));
    EXPECT_EQ(pipe.read(), "");
}

// At the end the line goes, and the output holds exactly the lines; nothing to erase writes
// nothing.
TEST(StatusLine, ErasedAtTheEnd)
{
    Pipe pipe;
    DetachedWriter writer(pipe.fds[1], 0, StatusStyle::Rewrite);
    writer.status("", false);
    writer.write("first\n");
    ASSERT_TRUE(writer.flush(2s));
    EXPECT_EQ(pipe.read(), "first\n");
    writer.status("--home: finding the corner", true);
    ASSERT_TRUE(writer.flush(2s));
    writer.status("", false);
    ASSERT_TRUE(writer.flush(2s));
    EXPECT_EQ(pipe.read(), drawn("--home: finding the corner") + Erase);
    writer.status("", false);
    ASSERT_TRUE(writer.flush(2s));
    EXPECT_EQ(pipe.read(), "");
}

// Where the terminal cannot rewrite (TERM=dumb) each stage is a plain line, written once;
// where there is no terminal nothing of it is written at all.
TEST(StatusLine, PlainLinesOrNothingWithoutRewriting)
{
    struct Row {
        StatusStyle style;
        const char *expected;
    };
    const Row rows[] = {
        {StatusStyle::Lines, "--fire 3: shot 1 of 3\nkorvanel: a line\n--fire 3: shot 2 of 3\n"},
        {StatusStyle::None, "korvanel: a line\n"},
    };
    for (const Row &row : rows) {
        Pipe pipe;
        DetachedWriter writer(pipe.fds[1], 0, row.style);
        writer.status("--fire 3: shot 1 of 3", true);
        writer.status("--fire 3: shot 1 of 3 again, later", false);
        writer.write("korvanel: a line\n");
        writer.status("--fire 3: shot 2 of 3", true);
        writer.status("", false);
        ASSERT_TRUE(writer.flush(2s));
        const std::string got = pipe.read();
        EXPECT_EQ(got, row.expected);
        EXPECT_EQ(got.find_first_of("\r\x1b"), std::string::npos);
    }
}

// A line longer than the terminal is cut to fit, so the next rewrite reaches all of it.
TEST(StatusLine, CutToTheTerminalsWidth)
{
    Terminal terminal(12);
    DetachedWriter writer(terminal.slave, 0, StatusStyle::Rewrite);
    writer.status("--aim \xc3\xa9t\xc3\xa9: turning right", true);
    ASSERT_TRUE(writer.flush(2s));
    // Eleven characters, the two-byte ones whole.
    EXPECT_EQ(terminal.read(), drawn("--aim \xc3\xa9t\xc3\xa9: "));
}

// A terminal held with Ctrl+S: no call waits, only the newest status is kept, and once the
// terminal goes on it shows the line and then that status.
TEST(StatusLine, AHeldTerminalHoldsUpNobodyAndKeepsOnlyTheNewest)
{
    Terminal terminal;
    termios mode{};
    ::tcgetattr(terminal.slave, &mode);
    mode.c_iflag |= IXON;
    ::tcsetattr(terminal.slave, TCSANOW, &mode);
    ASSERT_EQ(::tcflow(terminal.slave, TCOOFF), 0);
    // Held, the terminal takes nothing at all: the writer's first write waits.
    DetachedWriter writer(terminal.slave, 0, StatusStyle::Rewrite);

    const auto start = std::chrono::steady_clock::now();
    // Far more than the terminal takes, had each one been kept.
    for (int i = 0; i < 20000; ++i)
        writer.status("--calibrate: timing the travel (" + std::to_string(i) + ")", false);
    writer.write("korvanel: a line\n");
    writer.status("--calibrate: the newest", true);
    EXPECT_FALSE(writer.flush(100ms)) << "the held terminal took it all";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    ASSERT_EQ(::tcflow(terminal.slave, TCOON), 0);
    std::string got;
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!writer.flush(10ms) && std::chrono::steady_clock::now() < limit)
        got += terminal.read();
    got += terminal.read();
    const std::string tail = "korvanel: a line\n" + drawn("--calibrate: the newest");
    ASSERT_GE(got.size(), tail.size()) << got;
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << got;
    // Before the line, at most the one status the writer had begun on, erased by the line.
    const std::string head = got.substr(0, got.size() - tail.size());
    if (!head.empty()) {
        EXPECT_EQ(head.rfind("\r--calibrate: timing the travel (", 0), 0u) << got;
        EXPECT_EQ(head.find('\r', 1), head.size() - Erase.size()) << got;
    }
}

// Standard error on a terminal: the lines come out whole, each on a line of its own, and the
// exit erases the status line, leaving the terminal with the lines alone.
TEST(StatusLine, StandardErrorEndsWithTheLinesAlone)
{
    Terminal terminal;
    Child child([&terminal] {
        ::dup2(terminal.slave, STDERR_FILENO);
        ::setenv("TERM", "xterm", 1);
        StderrLines::flushAtExit();
        StderrLines::status("--home: finding the corner", true);
        sayOnStderr("korvanel: a line");
        // Drawn again after the line, so there is a status line for the exit to erase.
        flushStderrLines(2s);
        std::exit(0);
    });
    const int status = child.waitStatus();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    const std::string got = terminal.read();
    const std::string tail = "korvanel: a line\n" + drawn("--home: finding the corner") + Erase;
    ASSERT_GE(got.size(), tail.size()) << got;
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << got;
    // The status may have been drawn before the line too, as the writer met them.
    const std::string head = got.substr(0, got.size() - tail.size());
    EXPECT_TRUE(head.empty() || head == drawn("--home: finding the corner") + Erase) << got;
}

} // namespace
} // namespace korvanel
