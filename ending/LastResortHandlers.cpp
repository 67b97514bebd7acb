#include "Ending.h"

#include "LastResortStop.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace korvanel {

namespace {

// Signals whose default action is not to end the process, and the two nobody can catch.
constexpr int LeftAlone[] = {SIGKILL, SIGSTOP, SIGCONT, SIGCHLD, SIGURG, SIGWINCH};
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

template <std::size_t N> bool isOneOf(int signalNumber, const int (&list)[N])
{
    for (const int listed : list) {
        if (listed == signalNumber) {
            return true;
        }
    }
    return false;
}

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
// False when sigaction failed.
bool installUnlessIgnored(int signalNumber, const struct sigaction &action)
{
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0) {
        return false;
    }
    if (current.sa_handler == SIG_IGN) {
        return true;
    }
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

// Only async-signal-safe calls below.
void onEndingSignal(int signalNumber)
{
    endByLastResort(signalNumber);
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

void endByLastResort(int signalNumber) noexcept
{
    lastResortStop().writeAll();
    endAsSignal(signalNumber);
}

std::optional<EndingSetupFailure> installLastResortHandlers()
{
    std::optional<EndingSetupFailure> failure;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (::sigaltstack(&stack, nullptr) != 0) {
        failure = EndingSetupFailure{"sigaltstack", 0, errno};
    }

    struct sigaction ending {};
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_ONSTACK;
    ending.sa_handler = onEndingSignal;
    struct sigaction stopping {};
    sigemptyset(&stopping.sa_mask);
    stopping.sa_flags = SA_ONSTACK | SA_RESTART;
    stopping.sa_handler = onStoppingSignal;

    // The classic signals, then the real-time ones (glibc keeps the first two for itself).
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        if (signalNumber > SIGSYS && signalNumber < SIGRTMIN) {
            continue;
        }
        if (isOneOf(signalNumber, LeftAlone)) {
            continue;
        }
        if (!installUnlessIgnored(signalNumber,
                                  isOneOf(signalNumber, StoppingSignals) ? stopping : ending) &&
            !failure) {
            failure = EndingSetupFailure{"sigaction", signalNumber, errno};
        }
    }
    return failure;
}

std::optional<EndingSetupFailure> installLastResortExitHandler()
{
    static const bool registered = std::atexit(writeStopsAtExit) == 0;
    if (!registered)
        return EndingSetupFailure{"atexit", 0, 0};
    return std::nullopt;
}

void endAsSignal(int signalNumber) noexcept
{
    setDefault(signalNumber, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    // Blocked while a handler for it runs: unblocked, the raised signal ends the process with
    // its default action at once. A fault that returns here faults again, now by default too.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Not reached for a signal whose default ends the process; the status says which all the same.
    std::_Exit(128 + signalNumber);
}

} // namespace korvanel
