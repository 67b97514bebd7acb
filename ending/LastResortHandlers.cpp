#include "LastResortHandlers.h"

#include "LastResortStop.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace korvanel {

namespace {

constexpr int EndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                 SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A stack overflow leaves no room for the handler on the faulting stack.
alignas(16) constinit char alternateStack[64 * 1024];

void setDefault(int signalNumber, struct sigaction *previous)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, previous);
}

// A signal ignored from the start (SIGQUIT for a background job of a script, say) cannot
// end or stop the process, so it stays ignored.
void installUnlessIgnored(int signalNumber, const struct sigaction &action)
{
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        return;
    }
    ::sigaction(signalNumber, &action, nullptr);
}

// Only async-signal-safe calls below.
void onEndingSignal(int signalNumber)
{
    lastResortStop().writeAll();
    setDefault(signalNumber, nullptr);
    // Blocked while this handler runs: delivered, with the default action, when it returns.
    // A fault that returns here faults again, now with the default action too.
    ::raise(signalNumber);
}

void onStoppingSignal(int signalNumber)
{
    const int savedErrno = errno;
    lastResortStop().writeAll();
    struct sigaction ours {};
    setDefault(signalNumber, &ours);
    ::raise(signalNumber);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    // The pending signal stops the process here; SIGCONT lets the call return.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::sigaction(signalNumber, &ours, nullptr);
    errno = savedErrno;
}

void writeStopsAtExit()
{
    lastResortStop().writeAll();
}

} // namespace

void installLastResortHandlers()
{
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    action.sa_handler = onEndingSignal;
    for (const int signalNumber : EndingSignals) {
        installUnlessIgnored(signalNumber, action);
    }
    action.sa_flags = SA_RESTART;
    action.sa_handler = onStoppingSignal;
    for (const int signalNumber : StoppingSignals) {
        installUnlessIgnored(signalNumber, action);
    }
}

void installLastResortExitHandler()
{
    static const bool registered = std::atexit(writeStopsAtExit) == 0;
    static_cast<void>(registered);
}

void endAsSignal(int signalNumber)
{
    setDefault(signalNumber, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Not reached for a signal whose default ends the process; the status says which all the same.
    std::_Exit(128 + signalNumber);
}

} // namespace korvanel
