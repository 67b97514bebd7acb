// The status line of a long action: rewritten in place on a terminal, erased before every
// other line and at the end, a plain line a stage where TERM is dumb, nothing in a file or a
// pipe; never more than one row, on a terminal of any width or none; and a held terminal
// neither holds up a caller nor piles up status updates.
#include "ChildProcess.h"
#include "DetachedWriter.h"
#include "StatusFit.h"
#include "StderrLines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    explicit Terminal(unsigned short columns = 80, unsigned short rows = 24)
    {
        const winsize size{rows, columns, 0, 0};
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
    // As a terminal window made narrower: the kernel tells the terminal's foreground process
    // group with SIGWINCH.
    void resize(unsigned short columns) const
    {
        const winsize size{24, columns, 0, 0};
        EXPECT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
    }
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

// The line is cut to the terminal's width in display columns, one column left free so the
// cursor never reaches the last one; never inside a character, a combining mark kept with its
// letter; a terminal that reports no width is taken as 80 wide.
TEST(StatusLine, FitsTheWidthInDisplayColumns)
{
    const std::string calibrate = "--calibrate: finding the corner";
    const std::string hundred(100, 'x');
    const std::string cjk = "\xe5\xb0\x84\xe6\x89\x8b\xe5\xb0\x84\xe6\x89\x8b"; // four wide
    const std::string e = "\xc3\xa9";                                           // é, two bytes
    const std::string acute = "e\xcc\x81";                                      // e + U+0301
    const std::string grin = "\xf0\x9f\x98\x80";                                // wide emoji
    struct Row {
        std::string text;
        int columns;
        std::string fitted;
    };
    const Row rows[] = {
        {calibrate, 0, calibrate},
        {hundred, 0, hundred.substr(0, 79)},
        {hundred, 80, hundred.substr(0, 79)},
        {calibrate, 80, calibrate},
        {calibrate, 10, "--calibra"},
        {calibrate, 2, "-"},
        {calibrate, 1, ""},
        // Exactly as wide as there is room for, and one column more.
        {"--fire 3:", 10, "--fire 3:"},
        {"--fire 3: ", 10, "--fire 3:"},
        {"", 1, ""},
        // Characters, not bytes: three é fill three columns, six bytes.
        {e + e + e + e + e, 4, e + e + e},
        // Wide characters take two columns and are never cut in half.
        {cjk, 6, cjk.substr(0, 6)},
        {cjk, 5, cjk.substr(0, 6)},
        {cjk, 4, cjk.substr(0, 3)},
        {cjk, 2, ""},
        {"a" + cjk, 3, "a"},
        {grin + "x", 3, grin},
        {grin + "x", 2, ""},
        // A combining mark takes no column and stays with its letter.
        {acute + acute + "e", 3, acute + acute},
        // A byte that begins no whole character counts alone.
        {"\xff"
         "abc",
         3,
         "\xff"
         "a"},
        {"ab\xe5\xb0", 4, "ab\xe5"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(fitStatusLine(row.text, row.columns), row.fitted)
            << "'" << row.text << "' in " << row.columns << " columns";
}

// A terminal `columns` wide as xterm and its kind move the cursor: a character that does not
// fit on the row wraps to the next one first, so one that fills the last column leaves the
// cursor there until the next character comes; \r goes back to the start of the row, \n down
// one (and back, as the terminal's newline translation does); \x1b[K moves nothing. A
// narrower terminal keeps the cursor in its last column, and reflows nothing. Counts the rows
// the cursor went down. For the texts of these tests a character is one column, or two for
// the CJK ideographs (U+3000 to U+9FFF, three bytes from 0xe3 to 0xe9).
class TerminalModel {
  public:
    explicit TerminalModel(int columns) : columns_(columns) {}

    void resize(int columns)
    {
        columns_ = columns;
        column_ = std::min(column_, columns_ - 1);
    }

    void feed(const std::string &bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == '\r') {
                column_ = 0;
            } else if (byte == '\n') {
                column_ = 0;
                ++rows_;
            } else if (byte == 0x1b) {
                ASSERT_EQ(bytes.compare(i, 3, "\x1b[K"), 0) << "another escape: " << bytes;
                i += 2;
            } else if (byte < 0x20 || byte == 0x7f) {
                ADD_FAILURE() << "control character " << int(byte) << " in " << bytes;
            } else if ((byte & 0xc0) != 0x80) {
                put(byte >= 0xe3 && byte <= 0xe9 ? 2 : 1);
            }
        }
    }

    int rows() const { return rows_; }

    // The rows `lines` take on a terminal `columns` wide, from the start of a row.
    static int rowsOf(const std::string &lines, int columns)
    {
        TerminalModel model(columns);
        model.feed(lines);
        return model.rows();
    }

  private:
    void put(int width)
    {
        if (column_ + width > columns_) {
            column_ = 0;
            ++rows_;
        }
        column_ += width;
    }

    int columns_;
    int column_ = 0;
    int rows_ = 0;
};

// On a real terminal of one column, of no size at all, or made narrower while the line stands,
// the status line never takes a row of its own: once a line has gone out, the cursor is as far
// down as that line alone takes it.
TEST(StatusLine, NeverTakesARowOnAnyTerminal)
{
    // Wider than 80 columns, as a text from the session bus may be.
    const std::string status =
        "--aim \xc3\xa9t\xc3\xa9_\xe5\xb0\x84\xe6\x89\x8b: finding the corner of "
        "a launcher that has been turning for a long while now";
    const std::string later = status + " (1.0 s)";
    const std::string line = "korvanel: the left and lower end stops never showed\n";
    struct Row {
        unsigned short columns;
        unsigned short narrower; // 0: not resized
    };
    for (const Row row : {Row{1, 0}, Row{0, 0}, Row{2, 0}, Row{200, 7}, Row{200, 1}}) {
        SCOPED_TRACE(std::to_string(row.columns) + " columns, then " +
                     std::to_string(row.narrower));
        Terminal terminal(row.columns, row.columns == 0 ? 0 : 24);
        DetachedWriter writer(terminal.slave, 0, StatusStyle::Rewrite);
        TerminalModel model(row.columns == 0 ? 80 : row.columns);
        writer.status(status, true);
        ASSERT_TRUE(writer.flush(2s));
        model.feed(terminal.read());
        if (row.narrower != 0) {
            terminal.resize(row.narrower);
            model.resize(row.narrower);
        }
        writer.status(later, false);
        ASSERT_TRUE(writer.flush(2s));
        model.feed(terminal.read());
        EXPECT_EQ(model.rows(), 0);
        writer.write(line);
        writer.status("", false);
        ASSERT_TRUE(writer.flush(2s));
        model.feed(terminal.read());
        const int width = row.narrower ? row.narrower : row.columns ? row.columns : 80;
        EXPECT_EQ(model.rows(), TerminalModel::rowsOf(line, width));
    }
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

// The program with a launcher in memory (KORVANEL_FAKE_LAUNCHER), run with standard error
// `errFd` and settings of its own; no display, no session bus to hand a chain to. When given,
// `terminal` becomes its controlling terminal, so that a resize reaches it as SIGWINCH.
pid_t startKorvanel(const std::string &configHome, int errFd, const Terminal *terminal,
                    const std::vector<std::string> &args)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setsid();
    if (terminal) {
        ::ioctl(terminal->slave, TIOCSCTTY, 0);
        ::close(terminal->master);
    }
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        ::unsetenv(name);
    ::setenv("TERM", "xterm", 1);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    std::vector<char *> argv{const_cast<char *>(KORVANEL_FAKE_LAUNCHER)};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
}

// Its exit status, or -1 when it has not ended within 30 s (it is killed then).
int exitStatusOf(
    pid_t pid, const std::function<void()> &meanwhile = [] {})
{
    const auto limit = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        meanwhile();
        std::this_thread::sleep_for(5ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A chain run alone, its standard error a terminal of one column, of no size, or one made a
// column wide while the status line stands: whatever the status line wrote, the terminal ends
// no further down than the run's own lines take it, as a file holds them. The launcher in
// memory never shows an end stop, so the aim gives up homing after 1.5 s, with a line.
TEST(StatusLine, AChainRunAloneLeavesNoRowOnAnyTerminal)
{
    char dirTemplate[] = "/tmp/korvanel-status-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    std::filesystem::create_directory(dir / "korvanel");
    // The longest name a target may have, so the status line is as wide as an aim's can be.
    const std::string name = "zed_broke_the_build_on_friday_ok";
    std::ofstream(dir / "korvanel" / "korvanel.conf")
        << "[travel]\nright_ms=1000\nleft_ms=1000\nup_ms=1000\ndown_ms=1000\n"
        << "[targets]\n"
        << name << "=150,10\n";
    const std::vector<std::string> args{"--aim", name};
    const std::string status = "--aim " + name + ": finding the corner";

    // What a file holds: the lines the terminal must end with.
    const std::filesystem::path file = dir / "stderr";
    const int fileFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fileFd, 0);
    const int fileStatus = exitStatusOf(startKorvanel(dir, fileFd, nullptr, args));
    ::close(fileFd);
    std::ostringstream lines;
    lines << std::ifstream(file).rdbuf();
    ASSERT_EQ(fileStatus, 13) << lines.str();
    ASSERT_NE(lines.str().find("end stops never showed"), std::string::npos) << lines.str();

    struct Row {
        unsigned short columns;  // 0: no size reported
        unsigned short narrower; // once the status line stands; 0: not resized
    };
    for (const Row row : {Row{1, 0}, Row{0, 0}, Row{100, 1}}) {
        SCOPED_TRACE(std::to_string(row.columns) + " columns, then " +
                     std::to_string(row.narrower));
        Terminal terminal(row.columns, row.columns == 0 ? 0 : 24);
        const pid_t pid = startKorvanel(dir, terminal.slave, &terminal, args);
        std::string written;
        std::size_t resizedAt = std::string::npos;
        const int exitStatus = exitStatusOf(pid, [&] {
            written += terminal.read();
            const std::size_t drawnAt = written.find(status + "\x1b[K");
            if (row.narrower != 0 && resizedAt == std::string::npos &&
                drawnAt != std::string::npos) {
                terminal.resize(row.narrower);
                resizedAt = drawnAt + status.size() + 3;
            }
        });
        written += terminal.read();
        EXPECT_EQ(exitStatus, 13) << written;
        if (row.narrower != 0) {
            ASSERT_NE(resizedAt, std::string::npos) << "never drawn: " << written;
            // So the run's lines all come at the width they are counted at.
            ASSERT_GT(written.find('\n'), resizedAt) << "a line before the resize: " << written;
        }
        if (row.columns == 0) {
            EXPECT_NE(written.find(drawn(status)), std::string::npos)
                << "not shown whole as 80 columns: " << written;
        }

        const int width = row.narrower ? row.narrower : row.columns ? row.columns : 80;
        TerminalModel model(row.columns == 0 ? 80 : row.columns);
        model.feed(written.substr(0, resizedAt));
        if (resizedAt != std::string::npos) {
            model.resize(row.narrower);
            model.feed(written.substr(resizedAt));
        }
        EXPECT_LE(model.rows(), TerminalModel::rowsOf(lines.str(), width)) << written;
    }
    std::filesystem::remove_all(dir);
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
