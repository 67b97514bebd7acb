// The handlers for the ways out the event loop never sees, each tried in a child process
// whose "launcher" is a pipe the test reads.
#include "ChildProcess.h"
#include "Ending.h"
#include "LastResortStop.h"
#include "SignalCatcher.h"

#include <QCoreApplication>

namespace korvanel {
namespace {
using namespace korvanel::test;

// Every signal whose default action ends the process, the real-time ones included.
std::vector<int> endingSignals()
{
    std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                            SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                            SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                            SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) {
        all.push_back(n);
    }
    return all;
}

// Each of these ends the process with its default action, after the stop went out.
TEST(LastResortHandlers, EndingSignalsStopTheLauncherThenEndAsTheSignalWould)
{
    for (const int signalNumber : endingSignals()) {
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

// Once the run is over, SIGINT/SIGTERM/SIGHUP no longer wait for an event loop: they stop
// the launcher and end the process at once. One caught before is what stopCatching() reports.
TEST(LastResortHandlers, OrderlySignalsAfterTheRunEndTheProcessAtOnce)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signalNumber));
        Child child([signalNumber] {
            int argc = 1;
            char name[] = "child";
            char *argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            SignalCatcher catcher({signalNumber});
            ::raise(signalNumber);
            if (caughtEndingSignal() != signalNumber || stopCatching() != signalNumber) {
                std::_Exit(3);
            }
            ::raise(signalNumber);
            std::_Exit(4);
        });
        const int status = child.waitStatus();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << describe(status);
        EXPECT_EQ(child.received(64), Stop);
    }
}

// A handler the catcher could not install is kept for its maker to say, with the signal and
// errno; the others are still installed.
TEST(LastResortHandlers, CatcherKeepsTheHandlerItCouldNotInstall)
{
    Child child([] {
        int argc = 1;
        char name[] = "child";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        SignalCatcher catcher({SIGKILL, SIGTERM});
        if (catcher.pipeError() != 0 ||
            catcher.handlerFailure() != EndingSetupFailure{"sigaction", SIGKILL, EINVAL}) {
            std::_Exit(3);
        }
        ::raise(SIGTERM);
        std::_Exit(caughtEndingSignal() == SIGTERM ? 0 : 4);
    });
    const int status = child.waitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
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
