// Standard error that blocks must not hold up the launcher: lines go out on a thread of their
// own, and a warning that the display is gone writes the stop before its line.
#include "StderrLines.h"
#include "ChildProcess.h"
#include "QtMessages.h"

#include <QString>
#include <QtGlobal>

namespace korvanel {
namespace {
using namespace korvanel::test;

// A pipe as standard error that nobody reads, filled to the brim.
void fullPipeAsStderr()
{
    int fds[2];
    if (::pipe(fds) != 0) {
        std::_Exit(20);
    }
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(fds[1], block, sizeof block) > 0) {
    }
    // Blocking again, as a shell's pipe is: a plain write would now wait for ever.
    ::fcntl(fds[1], F_SETFL, 0);
    ::dup2(fds[1], STDERR_FILENO);
}

TEST(StderrLines, AFullStderrHoldsNothingUp)
{
    Child child([] {
        fullPipeAsStderr();
        const auto start = std::chrono::steady_clock::now();
        sayOnStderr("korvanel: a line nobody reads");
        sayOnStderr("korvanel: and another");
        const bool flushed = flushStderrLines(100ms);
        const auto took = std::chrono::steady_clock::now() - start;
        std::_Exit(!flushed && took < 2s ? 0 : 5);
    });
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

TEST(StderrLines, LinesArriveWholeAndInOrder)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Child child([&fds] {
        ::dup2(fds[1], STDERR_FILENO);
        for (int i = 0; i < 100; ++i) {
            sayOnStderr("line " + std::to_string(i));
        }
        std::exit(flushStderrLines(5s) ? 0 : 6);
    });
    ::close(fds[1]);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        expected += "line " + std::to_string(i) + "\n";
    }
    std::string got;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    EXPECT_EQ(got, expected);
}

// Qt's Wayland client ends the process with _exit() right after this warning: the stop must
// be out by then, even with standard error blocked.
TEST(QtMessages, DisplayLossWarningWritesTheStopFirst)
{
    Child child([] {
        fullPipeAsStderr();
        installQtMessageHandler();
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
        ::_exit(1);
    });
    const int status = child.waitStatus();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
    EXPECT_EQ(child.received(64), Stop);
}

TEST(QtMessages, OtherWarningsLeaveTheLauncherAlone)
{
    Child child([] {
        ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        installQtMessageHandler();
        qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
        std::_Exit(flushStderrLines(5s) ? 0 : 7);
    });
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    EXPECT_TRUE(child.received(64).empty());
}

TEST(QtMessages, DisplayLossWarningsAreKnown)
{
    struct Row {
        const char *text;
        bool displayLost;
    };
    // What Qt 6's X and Wayland clients print before they end the process, and near misses.
    const Row rows[] = {
        {"The Wayland connection broke. Did the Wayland compositor die?", true},
        {"The Wayland connection experienced a fatal error: Protocol error", true},
        {"The X11 connection broke (error 1). Did the X11 server die?", true},
        {"The X11 connection broke: I/O error (code 1)", true},
        {"qt.qpa.wayland: Wayland does not support QWindow::requestActivate()", false},
        {"Could not connect to display :99", false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(announcesDisplayLoss(QString::fromLatin1(row.text)), row.displayLost) << row.text;
    }
}

} // namespace
} // namespace korvanel
